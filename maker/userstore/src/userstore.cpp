/*
 * Maps the ids of the C interface to settings stores and passes reads and writes on to them.
 * UserStoreOpen turns a folder into an id and remembers it as the last opened; the other calls go
 * through storeFor, which resolves an id to a folder and then to the one store kept for it. All of
 * them share the Stores object, whose mutex guards its maps and counters. Stores are created on
 * first need and stay in the map, so their pointers remain usable.
 */
#include "userstore/userstore.h"
#include "userstore/store.h"

#include "instqueue/users.h"
#include "orvocmn/support.h"
#include "platform/settings.h"

#include <QDir>
#include <QFileInfo>
#include <map>
#include <memory>
#include <mutex>

namespace {

constexpr uint32_t kFirstLocalId = 0x80000000u;

struct Stores {
  // Guards every other member here, not the work done on a store after it has been handed out.
  std::mutex mutex;
  // One store per folder, so that every id naming a folder shares its view of the file.
  std::map<QString, std::unique_ptr<platform::SettingsStore>> byFolder;
  // Folders that are no desktop user's, by the ids handed out for them.
  std::map<uint32_t, QString> localFolders;
  // Only counts up; a folder keeps its number for as long as the process runs.
  uint32_t nextLocal = kFirstLocalId;
  // This value means that nothing has been opened yet.
  uint32_t last = kUserStoreLastOpened;
};

Stores& stores() {
  static Stores s;
  return s;
}

// Resolves links, dots and trailing slashes, so that one folder gives one map key. The result is
// empty when the path does not exist, which callers must check.
QString canonical(const QString& folder) { return QFileInfo(folder).canonicalFilePath(); }

// Must be called with the mutex held.
platform::SettingsStore* storeOfFolder(Stores& s, const QString& canonicalFolder) {
  auto it = s.byFolder.find(canonicalFolder);
  if (it == s.byFolder.end())
    it = s.byFolder
             .emplace(canonicalFolder,
                      std::make_unique<platform::SettingsStore>(canonicalFolder + "/sync.ini"))
             .first;
  return it->second.get();
}

}  // namespace

// A desktop user's id is looked up in users.dat at every call, so a user whose folder
// moved is followed.
platform::SettingsStore* userstore::storeFor(uint32_t id) {
  Stores& s = stores();
  {
    // The lock ends with this block, so the users.dat lookup below runs without it; it is taken
    // again for the store map.
    std::lock_guard guard(s.mutex);
    if (id == kUserStoreLastOpened) id = s.last;
    // Still the special value after the replacement: no folder has been opened.
    if (id == kUserStoreLastOpened) return nullptr;
    auto local = s.localFolders.find(id);
    if (local != s.localFolders.end()) return storeOfFolder(s, local->second);
  }
  const std::optional<instqueue::DesktopUser> user = instqueue::findUserById(id);
  if (!user || user->folder.isEmpty()) return nullptr;
  const QString dir = canonical(user->folder);
  if (dir.isEmpty() || !QFileInfo(dir).isDir()) return nullptr;
  std::lock_guard guard(s.mutex);
  return storeOfFolder(s, dir);
}

namespace {

using userstore::storeFor;

int damaged(platform::SettingsStore* store) {
  return orvocmn::storeIsDamaged(*store) ? kCmnStoreFailed : kCmnOk;
}

bool validName(const char* text) { return text && *text; }

}  // namespace

extern "C" {

int UserStoreOpen(const char* folder, uint32_t* id) {
  if (!id || !folder || !*folder) return kCmnBadArgument;
  const QString dir = canonical(orvocmn::fromC(folder));
  if (dir.isEmpty() || !QFileInfo(dir).isDir()) return kCmnNotFound;

  // The folder of a desktop user is that user's store.
  std::vector<instqueue::DesktopUser> users;
  instqueue::desktopUsers(&users);
  std::optional<uint32_t> userId;
  // Both sides are canonical, so a link or trailing slash makes no difference. If two users share
  // the folder, the later one gives the id.
  for (const instqueue::DesktopUser& u : users)
    if (!u.folder.isEmpty() && canonical(u.folder) == dir) userId = u.id;

  Stores& s = stores();
  std::lock_guard guard(s.mutex);
  uint32_t newId = 0;
  if (userId) {
    newId = *userId;
  } else {
    // A folder opened before keeps its number. 0 can stand for "not found" because local numbers
    // start at 0x80000000.
    for (const auto& [localId, localDir] : s.localFolders)
      if (localDir == dir) newId = localId;
    if (newId == 0) {
      newId = s.nextLocal++;
      s.localFolders[newId] = dir;
    }
  }
  platform::SettingsStore* store = storeOfFolder(s, dir);
  s.last = newId;
  *id = newId;
  // The id is set and remembered even when the file is damaged, so a caller can get
  // kCmnStoreFailed together with a usable id.
  return damaged(store);
}

int UserStoreReadString(uint32_t id, const char* section, const char* key, char* buffer, uint32_t* size,
                        const char* defaultValue) {
  if (!size) return kCmnBadArgument;
  // Reading accepts an empty key but not a null one; writing below refuses both.
  platform::SettingsStore* store = validName(section) && key ? storeFor(id) : nullptr;
  if (!store) {
    // The caller's buffer gets the default even when the arguments are bad or the id names no
    // store.
    orvocmn::copyText(QByteArray(defaultValue ? defaultValue : ""), buffer, size);
    return validName(section) && key ? kCmnNotFound : kCmnBadArgument;
  }
  return orvocmn::readStringValue(*store, orvocmn::fromC(section), orvocmn::fromC(key), buffer, size,
                                  defaultValue);
}

int UserStoreReadInt(uint32_t id, const char* section, const char* key, int32_t* value,
                     int32_t defaultValue) {
  if (!value) return kCmnBadArgument;
  platform::SettingsStore* store = validName(section) && key ? storeFor(id) : nullptr;
  if (!store) {
    *value = defaultValue;
    return validName(section) && key ? kCmnNotFound : kCmnBadArgument;
  }
  return orvocmn::readIntValue(*store, orvocmn::fromC(section), orvocmn::fromC(key), value, defaultValue);
}

int UserStoreWriteString(uint32_t id, const char* section, const char* key, const char* text) {
  if (!validName(section) || !validName(key) || !text) return kCmnBadArgument;
  platform::SettingsStore* store = storeFor(id);
  if (!store) return kCmnNotFound;
  if (!store->writeString(orvocmn::fromC(section), orvocmn::fromC(key), orvocmn::fromC(text))) {
    orvocmn::storeIsDamaged(*store);
    return kCmnStoreFailed;
  }
  return kCmnOk;
}

}  // extern "C"
