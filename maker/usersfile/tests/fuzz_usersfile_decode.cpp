// Feeds arbitrary bytes to the users.dat decoder: it must refuse or accept without
// reading past the input, and what it accepts must survive being written and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "usersfile/usersfile.h"

namespace {
bool samePrefs(const std::vector<usersfile::SyncPreference>& a,
               const std::vector<usersfile::SyncPreference>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].creator != b[i].creator || a[i].action != b[i].action) return false;
  return true;
}
bool sameUser(const usersfile::UserRecord& a, const usersfile::UserRecord& b) {
  return a.id == b.id && a.name == b.name && a.folder == b.folder && a.installed == b.installed &&
         a.password == b.password && samePrefs(a.permanent, b.permanent) &&
         samePrefs(a.temporary, b.temporary);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  std::vector<usersfile::UserRecord> users;
  QString error;
  if (!usersfile::decode(bytes, &users, &error)) {
    if (!users.empty() || error.isEmpty()) std::abort();
    return 0;
  }
  std::vector<usersfile::UserRecord> again;
  if (!usersfile::decode(usersfile::encode(users), &again, &error)) std::abort();
  if (again.size() != users.size()) std::abort();
  for (size_t i = 0; i < users.size(); ++i)
    if (!sameUser(users[i], again[i])) std::abort();
  return 0;
}
