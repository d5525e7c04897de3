/*
 * Drives one conduit library: works out how it should sync, fills the properties it receives,
 * calls its exports, and keeps what it says of itself. Probe loads the library once and stores its
 * version, name and default type, so later questions can mostly be answered without loading.
 * ChooseSyncType, FillRemoteNames and FillFolder each prepare part of a run and can refuse by
 * returning false; Open then makes the call. The install and backup variants replace the choice of
 * type and the database list, and give typeFromDefault their own fallback.
 */
#include "vexlink/conduitdll.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "deskcore/usermgr.h"
#include "syncapi/syncapi.h"
#include "vexlink/handheldtext.h"
#include "vexlink/handhelduser.h"
#include "vexlink/strings.h"
#include "vexlink/synctask.h"

namespace vexlink {

// A non-empty ORVO_LIB_DIR wins; otherwise the folder is ../lib beside the program's own folder,
// so it does not depend on the working directory.
QString programLibraryFolder() {
  const QString env = qEnvironmentVariable("ORVO_LIB_DIR");
  if (!env.isEmpty()) return env;
  return QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib")).absolutePath();
}

QString adapterLibraryPath() { return programLibraryFolder() + QStringLiteral("/liborvo41.so"); }

QString ownBackupLibraryPath() {
  return programLibraryFolder() + QLatin1Char('/') + QLatin1String(kOwnBackupLibrary);
}

namespace {

// A text a conduit wrote into a buffer of `size` bytes (UTF-8, maybe unterminated).
QString bufferText(const char* buffer, int size) {
  // The length is bounded by strnlen because a conduit that fills the whole buffer leaves no
  // terminator to stop at.
  return QString::fromUtf8(buffer, qsizetype(strnlen(buffer, size_t(size))));
}

// A conduit's folder or file name: one plain name, and no control character either.
bool isPlainPrintableName(const QString& name) {
  return platform::isPlainName(name) && !hasControlCharacter(name);
}

void copyUtf8(char* field, size_t width, const QString& text) { setFieldBytes(field, width, text.toUtf8()); }

// The record conduits' translation of a preference: fast on the same PC, else slow.
bool recordTypeFromPreference(uint32_t preference, bool samePc, int32_t& type) {
  switch (preference) {
    // The numbers do not map one to one: preference 1 (desktop overwrites) becomes type 3, while
    // preference 2 (handheld overwrites) stays type 2.
    case 0:
      type = samePc ? 0 : 1;
      return true;
    case 1:
      type = 3;
      return true;
    case 2:
      type = 2;
      return true;
    case 3:
      type = 6;
      return true;
    // An unknown preference leaves `type` as the caller set it, so the result must be checked
    // before `type` is used.
    default:
      return false;
  }
}

}  // namespace

CConduitDLL::CConduitDLL(const Entry& entry) : entry_(entry) {}

CConduitDLL::~CConduitDLL() = default;

bool CConduitDLL::LocalFileName(int index, QString& text) const {
  if (index < 0 || index >= entry_.localFiles.size()) return false;
  text = entry_.localFiles[index];
  return true;
}

// A temporary preference beats a permanent one, and both beat the library's default. False comes
// back only for a stored preference outside 0 to 3; type 6 still returns true here, unlike in the
// install and backup variants.
bool CConduitDLL::ChooseSyncType(CHandheldUser& handheld, CUser& user, const CSyncTask*, int32_t& type) {
  const bool samePc = handheld.IsSamePc();
  UserSyncAction action{};
  if (user.FindTempSyncPreference(entry_.creator, action) >= 0) {
    // A temporary preference is used up by this one choice. The user's preferences have now
    // changed, which the handheld object records through its list-changed flag.
    user.RemoveTempSyncPreference(entry_.creator);
    handheld.SetListChanged();
    return recordTypeFromPreference(action, samePc, type);
  }
  if (user.FindPermSyncPreference(entry_.creator, action) >= 0)
    return recordTypeFromPreference(action, samePc, type);
  int32_t d = 0;
  DefaultSyncType(d);
  // Only a default of 0 or 1 is adapted to the user's situation in most branches below; a library
  // that asks for another type, say 6, keeps it.
  const bool fastOrSlow = d == 0 || d == 1;
  if (user.IsProfile()) {
    type = fastOrSlow ? 3 : d;
  } else if (handheld.UserId() == 0) {
    // A handheld without a user id but with a PC id carries profile data, and gets type 1 whatever
    // the library's default is.
    type = handheld.LastPcId() != 0 ? 1 : d;
  } else if (handheld.AccountCreated()) {
    type = fastOrSlow ? 2 : d;
  } else {
    // With default 0 or 1, the same PC gives type 0 and another PC gives type 1, so a default of 1
    // still becomes 0 on the same PC.
    type = fastOrSlow ? (samePc ? 0 : 1) : d;
  }
  return true;
}

// Fills the list from the task's databases when there are some, else from the registry's names.
// The pointers put into `p` are borrowed from the task or from nameStorage_, so the task's list
// must stay unchanged, and this method must not run again, while `p` is in use.
bool CConduitDLL::FillRemoteNames(const CSyncTask* task, SyncProperties& p, QStringList* dropped) {
  std::fill(std::begin(p.remoteNames), std::end(p.remoteNames), nullptr);
  p.databaseList = nullptr;
  p.remoteCount = 0;
  if (task && !task->Databases().empty()) {
    const auto& list = task->Databases();
    p.databaseList = list.data();
    // The count covers the task's whole list, including databases whose name did not get a slot,
    // so a slot below remoteCount may be null.
    p.remoteCount = int32_t(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      const char* name = list[i]->name;
      const size_t length = strnlen(name, sizeof list[i]->name);
      // A name filling its whole field has no terminator and cannot be passed as a C string. Such
      // a name, or one past the last slot, is reported in `dropped` while its database stays in
      // databaseList.
      if (i < size_t(kMaxRemoteNames) && length < sizeof list[i]->name) {
        p.remoteNames[i] = name;
      } else if (dropped) {
        dropped->append(fieldText(name, sizeof list[i]->name));
      }
    }
    return true;
  }
  nameStorage_.clear();
  for (const QString& name : entry_.remoteNames) {
    const QByteArray bytes = name.toUtf8();
    if (bytes.isEmpty()) continue;
    // Unlike above, a name left out here takes no slot and is not counted, so the filled slots
    // have no gaps.
    if (bytes.size() > kMaxRemoteNameLength || p.remoteCount >= kMaxRemoteNames) {
      if (dropped) dropped->append(name);
      continue;
    }
    // The stored bytes keep the pointer alive after the loop's local copy is gone; QByteArray
    // keeps its data in place when the container moves it.
    nameStorage_.push_back(bytes);
    p.remoteNames[p.remoteCount++] = nameStorage_.back().constData();
  }
  // Without a task's databases, at least one usable registry name is needed for success.
  return p.remoteCount > 0;
}

// Both folder names are checked before anything is created, so a refused name leaves the disk
// untouched. With an empty entry_.folder the conduit works directly in the user's folder.
bool CConduitDLL::FillFolder(const CUserMgr& users, const CUser& user, SyncProperties& p, bool makeFolder) {
  const QString userFolder = users.SafeUserFolderPath(user.GetDirectory());
  if (userFolder.isEmpty() || (!entry_.folder.isEmpty() && !isPlainPrintableName(entry_.folder)))
    return false;
  QString folder = entry_.folder.isEmpty() ? userFolder : userFolder + QLatin1Char('/') + entry_.folder;
  QString file;
  if (LocalFileName(0, file)) {
    const QByteArray bytes = QFile::encodeName(file);
    // The file name is one plain name inside the conduit's folder.
    if (!bytes.isEmpty() && bytes.size() < kPathFieldSize && isPlainPrintableName(file))
      copyUtf8(p.localFile, sizeof p.localFile, file);
  }
  // An existing folder is accepted as it is; creation is tried only when makeFolder is set, and
  // only its failure makes the call fail.
  if (makeFolder && !QFileInfo(folder).isDir() && !platform::makePrivateFolder(folder)) return false;
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  const QByteArray bytes = QFile::encodeName(folder);
  if (bytes.size() < kPathFieldSize) setFieldBytes(p.localFolder, sizeof p.localFolder, bytes);
  return true;
}

// Returns the library's default type, asking for it only while no value of 0 or more is stored. A
// failed load returns the fallback without storing it, so a later call tries again; a loaded
// library that gives no usable answer gets the fallback stored.
int32_t CConduitDLL::typeFromDefault(int32_t fallback) {
  if (defaultSyncType_ >= 0) return defaultSyncType_;
  const bool wasLoaded = library_.isLoaded();
  if (!wasLoaded && !Load()) return fallback;
  int32_t value = 0;
  int32_t size = sizeof value;
  const auto info = library_.function<GetConduitInfoFn>(kGetConduitInfoExport);
  defaultSyncType_ =
      info && info(kInfoDefaultSyncType, nullptr, &value, &size) == 0 && size == 4 ? value : fallback;
  // Unloads only what this call loaded, so that a caller already using the library keeps it.
  if (!wasLoaded) Free();
  return defaultSyncType_;
}

int CConduitDLL::DefaultSyncType(int32_t& type) {
  type = typeFromDefault(0);
  return 1;
}

// Turns a sync type back into a preference index: types 3, 4 and 7 all become 1, types 2 and 5
// become 2. Index 4 stands for an unknown type, which ActionLabel answers with its unknown text.
int CConduitDLL::DefaultActionIndex(int& index) {
  int32_t type = 0;
  DefaultSyncType(type);
  switch (type) {
    case 0:
    case 1:
      index = 0;
      break;
    case 3:
    case 4:
    case 7:
      index = 1;
      break;
    case 2:
    case 5:
      index = 2;
      break;
    case 6:
      index = 3;
      break;
    default:
      index = 4;
  }
  return 1;
}

bool CConduitDLL::ActionLabel(int preference, QString& text) const {
  const bool known = preference >= 0 && preference <= 3;
  // The four labels have consecutive ids in preference order: preference 2 gives 20099 + 2 =
  // 20101, the handheld-overwrites text.
  text = VexlinkString(known ? kStrActionSynchronize + uint32_t(preference) : kStrActionUnknown);
  return known;
}

// Returns 0 only when the library cannot be loaded. Otherwise it returns 1 and `result` holds the
// conduit's answer, or -1 when no configuration export was found.
int CConduitDLL::Configure(const CUser& user, SyncPreferenceRecord& record, int& result) {
  result = -1;
  const bool wasLoaded = library_.isLoaded();
  if (!wasLoaded && !Load()) return 0;
  // The version has to be asked after loading, since GetMfcVersion reports an unloaded library as
  // older unless it already has a stored value.
  if (GetMfcVersion() == kLibraryVersionOlder) {
    platform::Library adapter(adapterLibraryPath());
    const auto fn = adapter.function<Configure41ConduitFn>(kConfigure41ConduitExport);
    const QByteArray path = QFile::encodeName(entry_.library);
    result = fn ? fn(&record, path.constData()) : -1;
  } else if (const auto cfg = library_.function<CfgConduitFn>(kCfgConduitExport)) {
    ConduitConfigRecord c{};
    c.version = kConduitConfigVersion;
    c.size = sizeof c;
    c.creator = entry_.creator;
    c.userId = user.GetID();
    const QByteArray name = user.GetName().toUtf8();
    // A name of 64 bytes or more is left out whole instead of being cut, which could split a UTF-8
    // character.
    if (name.size() < 64) setFieldBytes(c.userName, sizeof c.userName, name);
    std::memcpy(c.text, record.folder, sizeof c.text);
    c.text[sizeof c.text - 1] = 0;
    UserSyncAction action{};
    const bool hasPerm = user.FindPermSyncPreference(entry_.creator, action) >= 0;
    c.permanentPreference = hasPerm ? syncTypeFromPreference(int32_t(action)) : 0;
    // The current preference starts from the permanent one and is replaced by a temporary one if
    // present: permanent 1 with temporary 2 reports both separately. The temporary preference is
    // only read here, not used up as in ChooseSyncType.
    UserSyncAction current = action;
    if (user.FindTempSyncPreference(entry_.creator, current) >= 0 || hasPerm)
      c.currentPreference = syncTypeFromPreference(int32_t(current));
    c.syncType = c.currentPreference;
    c.scope = kConduitScopeThisOperation;
    int32_t size = sizeof c;
    result = cfg(0, &c, &size);
    // The caller's record takes the new choice only when the conduit reports success.
    if (result == 0) {
      record.syncType = c.syncType;
      record.scope = c.scope;
    }
  } else if (const auto configure = library_.function<ConfigureConduitFn>(kConfigureConduitExport)) {
    result = configure(&record);
  }
  if (!wasLoaded) Free();
  return 1;
}

bool CConduitDLL::Load() {
  if (library_.isLoaded()) return true;
  return library_.load(entry_.library);
}

void CConduitDLL::Free() { library_.unload(); }

// Returns kConduitNotRun when the library does not load or has no matching export. The library is
// still loaded on return, so unloading it is left to the caller.
int32_t CConduitDLL::Open(ProgressCallback callback, SyncProperties* properties) {
  if (!Load()) return kConduitNotRun;
  CProfileClock clock;
  const QByteArray label = "Time spent in " + entry_.library.toUtf8();
  clock.StartClock(label.constData());
  int32_t result = kConduitNotRun;
  if (GetMfcVersion() == kLibraryVersionOlder) {
    // An older library is run by the adapter, which receives its path, so this object's own handle
    // is dropped first. Load afterwards restores the loaded state that the direct branch also
    // leaves.
    Free();
    platform::Library adapter(adapterLibraryPath());
    const auto fn = adapter.function<Synchronize41ConduitFn>(kSynchronize41ConduitExport);
    const QByteArray path = QFile::encodeName(entry_.library);
    if (fn) result = fn(callback, properties, path.constData());
    adapter.unload();
    Load();
  } else if (const auto open = library_.function<OpenConduitFn>(kOpenConduitExport)) {
    result = open(callback, properties);
  }
  clock.EndClock(label.constData());
  return result;
}

uint32_t CConduitDLL::GetVersion() {
  const auto fn = library_.function<GetConduitVersionFn>(kGetConduitVersionExport);
  return fn ? fn() : 0xFFFFFFFFu;
}

uint32_t CConduitDLL::GetMfcVersion() {
  // All bits set means not asked yet. An unloaded library is answered as older without storing
  // that, so a call made too early does not fix the wrong value.
  if (mfcVersion_ != 0xFFFFFFFFu) return mfcVersion_;
  if (!library_.isLoaded()) return kLibraryVersionOlder;
  uint32_t value = 0;
  int32_t size = sizeof value;
  const auto info = library_.function<GetConduitInfoFn>(kGetConduitInfoExport);
  mfcVersion_ = info && info(kInfoLibraryVersion, nullptr, &value, &size) == 0 ? value : kLibraryVersionOlder;
  return mfcVersion_;
}

// Takes the name from the registry entry, then the info export, then the older name export, then a
// generic text. Whatever is found is kept in entry_.displayName, and nameAsked_ stops the library
// being asked twice.
QString CConduitDLL::GetDisplayName(const ConduitInfoRequest* request) {
  if (!entry_.displayName.isEmpty() || nameAsked_) return entry_.displayName;
  nameAsked_ = true;
  char buffer[kDisplayNameBufferSize] = {};
  if (const auto info = library_.function<GetConduitInfoFn>(kGetConduitInfoExport)) {
    ConduitInfoRequest in{};
    if (request) in = *request;
    // Version and size are set even on a caller's request, because they must describe the
    // structure passed here; the creator is filled in only when there was no request.
    in.version = kConduitInfoRequestVersion;
    in.size = sizeof in;
    if (!request) in.creator = entry_.creator;
    int32_t size = sizeof buffer;
    if (info(kInfoDisplayName, &in, buffer, &size) == 0)
      entry_.displayName = bufferText(buffer, sizeof buffer);
  }
  if (entry_.displayName.isEmpty()) {
    if (const auto name = library_.function<GetConduitNameFn>(kGetConduitNameExport)) {
      // Clears whatever the failed first call may have written, so that it cannot mix with the
      // second answer.
      std::memset(buffer, 0, sizeof buffer);
      if (name(buffer, kConduitNameBufferSize) == 0)
        entry_.displayName = bufferText(buffer, kConduitNameBufferSize);
    }
  }
  if (entry_.displayName.isEmpty()) entry_.displayName = VexlinkString(kStrComponent);
  return entry_.displayName;
}

// Leaves the library unloaded even if it was loaded before the call, so it does not belong in the
// middle of a run. An empty name means that loading failed.
QString CConduitDLL::DisplayNameWithLoad() {
  if (!Load()) return {};
  const QString name = GetDisplayName();
  Free();
  return name;
}

bool CConduitDLL::Probe() {
  if (!Load()) return false;
  // These questions share one load. The version comes while the library is loaded, as only then is
  // the answer stored.
  GetMfcVersion();
  GetDisplayName();
  int32_t type = 0;
  DefaultSyncType(type);
  Free();
  return true;
}

// ---------------------------------------------------------------- install handler

bool CInstallConduitDLL::LocalFileName(int index, QString& text) const {
  // Only index 0 has a file name, a fixed text that does not depend on entry_.localFiles.
  if (index != 0) return false;
  text = QStringLiteral("NONE");
  return true;
}

bool CInstallConduitDLL::ChooseSyncType(CHandheldUser& handheld, CUser& user, const CSyncTask*,
                                        int32_t& type) {
  UserSyncAction action{};
  if (user.FindTempSyncPreference(entry_.creator, action) >= 0) {
    user.RemoveTempSyncPreference(entry_.creator);
    handheld.SetListChanged();
    // Every preference except do-nothing means install, type 4.
    type = action == UserSyncDoNothing ? 6 : 4;
  } else if (user.FindPermSyncPreference(entry_.creator, action) >= 0) {
    type = action == UserSyncDoNothing ? 6 : 4;
  } else {
    DefaultSyncType(type);
  }
  // Applies to a default of 4 as well as to a preference: a profile user with permanent preference
  // 2 gets 4, then 7.
  if (type == 4 && user.IsProfile()) type = 7;
  lastType_ = type;
  return type != 6;
}

bool CInstallConduitDLL::FillRemoteNames(const CSyncTask*, SyncProperties& p, QStringList*) {
  std::fill(std::begin(p.remoteNames), std::end(p.remoteNames), nullptr);
  p.databaseList = nullptr;
  p.remoteCount = 0;
  // Success with an empty list is intended: the base class would return false without databases,
  // but an install handler is given none.
  return true;
}

int CInstallConduitDLL::DefaultSyncType(int32_t& type) {
  type = typeFromDefault(4);
  return 1;
}

bool CInstallConduitDLL::ActionLabel(int preference, QString& text) const {
  if (preference == 1) {
    text = VexlinkString(kStrActionEnabled);
    return true;
  }
  return CConduitDLL::ActionLabel(preference, text);
}

// ---------------------------------------------------------------- backup conduit

bool CBackupConduitDLL::ChooseSyncType(CHandheldUser& handheld, CUser& user, const CSyncTask*,
                                       int32_t& type) {
  // Synchronize has no meaning here: it falls to the default case, which returns false and leaves
  // `type` unset. Do-nothing also returns false, but sets type 6.
  auto translate = [&type](UserSyncAction action) {
    switch (action) {
      case UserSyncDesktopOverwritesHandheld:
        type = 4;
        return true;
      case UserSyncHandheldOverwritesDesktop:
        type = 5;
        return true;
      case UserSyncDoNothing:
        type = 6;
        return false;
      default:
        return false;
    }
  };
  UserSyncAction action{};
  if (user.FindTempSyncPreference(entry_.creator, action) >= 0) {
    user.RemoveTempSyncPreference(entry_.creator);
    handheld.SetListChanged();
    return translate(action);
  }
  if (user.FindPermSyncPreference(entry_.creator, action) >= 0) return translate(action);
  DefaultSyncType(type);
  return type != 6;
}

// Passes databases only through databaseList, with every name slot null. The registry's names are
// not consulted, so a missing or empty task returns false.
bool CBackupConduitDLL::FillRemoteNames(const CSyncTask* task, SyncProperties& p, QStringList*) {
  std::fill(std::begin(p.remoteNames), std::end(p.remoteNames), nullptr);
  p.databaseList = task && !task->Databases().empty() ? task->Databases().data() : nullptr;
  p.remoteCount = task ? int32_t(task->Databases().size()) : 0;
  return p.remoteCount > 0;
}

int CBackupConduitDLL::DefaultSyncType(int32_t& type) {
  type = typeFromDefault(5);
  return 1;
}

}  // namespace vexlink
