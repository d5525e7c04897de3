/*
 * Reads users.dat into DesktopUser values and finds one by name or id. Both lookups go through
 * desktopUsers(), which loads the file anew, so nothing outlives a call except the set of warnings
 * already logged. A user whose stored folder name is not plain stays in the list with an empty
 * folder, which callers must check before they build a path from it.
 */
#include "instqueue/users.h"

#include "orvocmn/support.h"
#include "platform/codepage.h"
#include "platform/paths.h"
#include "usersfile/usersfile.h"

#include <QLoggingCategory>
#include <QSet>
#include <mutex>

namespace instqueue {
namespace {

Q_LOGGING_CATEGORY(lcInstqueue, "orvo.instqueue")

void warnOnce(const QString& message) {
  // The file is read on nearly each call, so without this set one damaged file would fill the log.
  // The mutex guards the set against calls from several threads.
  static std::mutex mutex;
  static QSet<QString> told;
  std::lock_guard guard(mutex);
  if (told.contains(message)) return;
  told.insert(message);
  qCWarning(lcInstqueue, "%s", qPrintable(message));
}

}  // namespace

QString usersFilePath() { return orvocmn::desktopRoot() + QStringLiteral("/users.dat"); }

UsersStatus desktopUsers(std::vector<DesktopUser>* users) {
  // Emptied first, so a refusal leaves no users of an earlier call behind.
  users->clear();
  const QString root = orvocmn::desktopRoot();
  std::vector<usersfile::UserRecord> records;
  QString error;
  switch (usersfile::readUsersFile(root + QStringLiteral("/users.dat"), &records, &error)) {
    case usersfile::LoadResult::Missing:
      return UsersStatus::Missing;
    case usersfile::LoadResult::Damaged:
      warnOnce(error);
      return UsersStatus::Damaged;
    case usersfile::LoadResult::Ok:
      break;
  }
  for (const usersfile::UserRecord& r : records) {
    DesktopUser u;
    u.id = r.id;
    u.name = platform::fromCp1252(r.name);
    u.folderName = platform::fromCp1252(r.folder);
    // The folder must stay one folder below the desktop root, as the desktop keeps it.
    if (platform::isPlainName(u.folderName)) u.folder = root + '/' + u.folderName;
    users->push_back(std::move(u));
  }
  return UsersStatus::Ok;
}

std::optional<DesktopUser> findUser(const QString& name, UsersStatus* status) {
  std::vector<DesktopUser> users;
  const UsersStatus s = desktopUsers(&users);
  // Set before the first return, so that an empty result with Ok means there is no such user.
  if (status) *status = s;
  if (name.isEmpty()) return std::nullopt;
  // Names may differ only in case: the user of exactly that name comes first, so that a
  // caller never reaches another user's folder.
  for (DesktopUser& u : users)
    if (u.name == name) return std::move(u);
  // Runs only after no name matched exactly; among names that differ in case the first in the file
  // wins.
  for (DesktopUser& u : users)
    if (u.name.compare(name, Qt::CaseInsensitive) == 0) return std::move(u);
  return std::nullopt;
}

std::optional<DesktopUser> findUserById(uint32_t id, UsersStatus* status) {
  std::vector<DesktopUser> users;
  const UsersStatus s = desktopUsers(&users);
  if (status) *status = s;
  for (DesktopUser& u : users)
    if (u.id == id) return std::move(u);
  return std::nullopt;
}

}  // namespace instqueue
