// The CondReg* calls: reads of the registry entries into the callers' buffers.
#include "conduitreg/conduitreg.h"
#include "conduitreg/registry.h"
#include "keys.h"
#include "orvocmn/support.h"
#include "platform/settings.h"

#include <atomic>
#include <cstring>

namespace {

using conduitreg::creatorText;
namespace keys = conduitreg::keys;

// The calls below all read and write through this one reference, and nothing they read is kept
// between calls, so each call sees the store's present state.
platform::SettingsStore& st() { return orvocmn::store(); }

// Holds only the last mode handed to CondRegSetMode; none of the reads below consult it. It is
// atomic so that swapping in a new mode and fetching the old one is a single step.
std::atomic<int> g_mode{0};

// The settings key of the entry named by a caller's key text, or an empty text when the
// key names no entry of that list.
QString entryKey(const QString& list, const char* key) {
  uint32_t code = 0;
  if (!keys::codeFromKey(key, &code)) return {};
  const QString k = list + '\\' + keys::entryName(code);
  // An empty text stands for both a malformed key and an unregistered creator, so callers need one
  // isEmpty test and report both as kCmnNotFound.
  return st().keyExists(k) ? k : QString();
}

int readText(const QString& list, const char* key, const QString& name, char* buffer, uint32_t* size) {
  if (!size) return kCmnBadArgument;
  // Damage is tested before the lookup, so an unreadable store gives kCmnStoreFailed and is not
  // mistaken for a missing entry.
  if (orvocmn::storeIsDamaged(st())) {
    orvocmn::clearText(buffer, size);
    return kCmnStoreFailed;
  }
  const QString k = entryKey(list, key);
  // The empty key is tested first, so the store is never asked for a value under an empty key. A
  // missing entry and a missing value give the same result.
  if (k.isEmpty() || !st().contains(k, name)) {
    orvocmn::clearText(buffer, size);
    return kCmnNotFound;
  }
  return orvocmn::copyText(st().readString(k, name), buffer, size);
}

// Writes *out only on success; on failure the caller's number keeps what it held before.
int readNumber(const QString& list, const char* key, const QString& name, int32_t* out) {
  if (!out) return kCmnBadArgument;
  if (orvocmn::storeIsDamaged(st())) return kCmnStoreFailed;
  const QString k = entryKey(list, key);
  if (k.isEmpty()) return kCmnNotFound;
  const std::optional<int32_t> v = st().readIntIfPresent(k, name);
  // An empty optional can mean no value or one that is not a number; contains tells the two apart,
  // giving kCmnWrongType for a value that exists.
  if (!v) return st().contains(k, name) ? kCmnWrongType : kCmnNotFound;
  *out = *v;
  return kCmnOk;
}

// The index-th entry of a list, as its key text.
int entryAt(const QString& list, int index, char* key, uint32_t* size) {
  if (!size) return kCmnBadArgument;
  if (orvocmn::storeIsDamaged(st())) {
    orvocmn::clearText(key, size);
    return kCmnStoreFailed;
  }
  const QStringList names = st().subKeys(list);
  uint32_t code = 0;
  // The range test must come before names.at, which needs a valid index. An entry name that does
  // not decode still takes up its index: with three subkeys and the middle one damaged, index 1
  // gives kCmnNotFound and index 2 still works, so a loop up to the count should skip such a
  // result and not stop there.
  if (index < 0 || index >= names.size() || !keys::codeFromEntryName(names.at(index), &code)) {
    orvocmn::clearText(key, size);
    return kCmnNotFound;
  }
  return orvocmn::copyText(creatorText(code), key, size);
}

// Counts the subkeys without decoding them, damaged names included. A damaged store gives 0, just
// like an empty list.
int entryCount(const QString& list) {
  if (orvocmn::storeIsDamaged(st())) return 0;
  return static_cast<int>(st().subKeys(list).size());
}

// An id other than 0 or 1 gives an empty name, which the callers turn into kCmnNotFound.
QString coreStringName(int id) {
  if (id == 0) return keys::kDirectComPort;
  if (id == 1) return keys::kModemComPort;
  return {};
}

int readCore(const QString& name, char* buffer, uint32_t* size) {
  if (!size) return kCmnBadArgument;
  if (orvocmn::storeIsDamaged(st())) {
    orvocmn::clearText(buffer, size);
    return kCmnStoreFailed;
  }
  if (!st().contains(keys::core(), name)) {
    orvocmn::clearText(buffer, size);
    return kCmnNotFound;
  }
  return orvocmn::copyText(st().readString(keys::core(), name), buffer, size);
}

}  // namespace

extern "C" {

int CondRegVersion(void) { return 2; }

int CondRegSetMode(int mode) { return g_mode.exchange(mode); }

int CondRegModuleCount(void) { return entryCount(keys::moduleList()); }

int CondRegModuleAt(int index, char* key, uint32_t* size) {
  return entryAt(keys::moduleList(), index, key, size);
}

// Modules and conduits keep the library path under the same value name; only the list passed here
// decides which entry is read.
int CondRegModuleDll(const char* key, char* buffer, uint32_t* size) {
  return readText(keys::moduleList(), key, keys::kFile, buffer, size);
}

int CondRegModuleDirectory(const char* key, char* buffer, uint32_t* size) {
  return readText(keys::moduleList(), key, keys::kDirectory, buffer, size);
}

int CondRegModuleExtra(const char* key, char* buffer, uint32_t* size) {
  return readText(keys::moduleList(), key, keys::kExtra, buffer, size);
}

int CondRegConduitCount(void) { return entryCount(keys::conduitList()); }

int CondRegCreatorAt(int index, char* key, uint32_t* size) {
  return entryAt(keys::conduitList(), index, key, size);
}

int CondRegCreatorList(char* buffer, uint32_t* size) {
  if (!size) return kCmnBadArgument;
  if (orvocmn::storeIsDamaged(st())) return kCmnStoreFailed;
  const QStringList names = st().subKeys(keys::conduitList());
  QByteArray packed;
  int count = 0;
  for (const QString& name : names) {
    uint32_t code = 0;
    // Undecodable names are left out here, so the result can be lower than CondRegConduitCount.
    if (!keys::codeFromEntryName(name, &code)) continue;
    QByteArray slot = creatorText(code);
    // Zero padding gives fixed 12-byte steps: 'addr' becomes its four characters and eight zeros,
    // so every slot is also a terminated text.
    slot.resize(12, '\0');
    packed += slot;
    ++count;
  }
  // Nothing is copied unless the whole list fits: three keys need 36 bytes, so a size of 35 gives
  // kCmnTooSmall with *size set to 36. A null buffer takes the same path and so serves to ask for
  // the size, even when the list is empty and the answer is 0.
  if (!buffer || static_cast<uint64_t>(packed.size()) > *size) {
    *size = static_cast<uint32_t>(packed.size());
    return kCmnTooSmall;
  }
  std::memcpy(buffer, packed.constData(), packed.size());
  *size = static_cast<uint32_t>(packed.size());
  return count;
}

int CondRegDirectoryByCode(uint32_t code, char* key, uint32_t* size) {
  if (!size) return kCmnBadArgument;
  if (orvocmn::storeIsDamaged(st())) {
    orvocmn::clearText(key, size);
    return kCmnStoreFailed;
  }
  // The creator is validated first, so a code that is not four allowed characters is never looked
  // up in the store.
  if (!conduitreg::isValidCreator(creatorText(code)) ||
      !st().keyExists(keys::conduitList() + '\\' + keys::entryName(code))) {
    orvocmn::clearText(key, size);
    return kCmnNotFound;
  }
  return orvocmn::copyText(creatorText(code), key, size);
}

int CondRegConduitKind(const char* key) {
  int32_t kind = 0;
  const int r = readNumber(keys::conduitList(), key, keys::kKind, &kind);
  // Kind and failure share the return value, so failures leave here before the stored number is
  // looked at. Kinds above 1 are passed on as stored.
  if (r != kCmnOk) return r;
  // A stored negative kind must not read as one of the failure results.
  return kind < 0 ? kCmnWrongType : kind;
}

int CondRegListedFlag(const char* key, int32_t* flag) {
  // Cleared up front so that a caller who ignores the result sees 0 after any failure;
  // CondRegPriority, by contrast, leaves its output alone.
  if (flag) *flag = 0;
  return readNumber(keys::conduitList(), key, keys::kListed, flag);
}

int CondRegPriority(const char* key, int32_t* priority) {
  return readNumber(keys::conduitList(), key, keys::kPriority, priority);
}

int CondRegCreatorCode(const char* key, uint32_t* code) {
  if (!code) return kCmnBadArgument;
  if (orvocmn::storeIsDamaged(st())) return kCmnStoreFailed;
  // Either list will do, since both name their entries by creator; kCmnNotFound needs the key to
  // be absent from both.
  if (entryKey(keys::conduitList(), key).isEmpty() && entryKey(keys::moduleList(), key).isEmpty())
    return kCmnNotFound;
  // The result can be dropped: entryKey gave a non-empty text above only because this same key had
  // already decoded.
  keys::codeFromKey(key, code);
  return kCmnOk;
}

int CondRegProgramPath(const char* key, char* buffer, uint32_t* size) {
  return readText(keys::conduitList(), key, keys::kProgram, buffer, size);
}

int CondRegDllName(const char* key, char* buffer, uint32_t* size) {
  return readText(keys::conduitList(), key, keys::kFile, buffer, size);
}

int CondRegDirectory(const char* key, char* buffer, uint32_t* size) {
  return readText(keys::conduitList(), key, keys::kDirectory, buffer, size);
}

int CondRegDisplayName(const char* key, char* buffer, uint32_t* size) {
  return readText(keys::conduitList(), key, keys::kName, buffer, size);
}

int CondRegArguments(const char* key, char* buffer, uint32_t* size) {
  return readText(keys::conduitList(), key, keys::kArguments, buffer, size);
}

int CondRegRemoteDbName(const char* key, char* buffer, uint32_t* size) {
  return readText(keys::conduitList(), key, keys::kRemote, buffer, size);
}

int CondRegHandheldDbNames(const char* key, char* buffer, uint32_t* size) {
  return readText(keys::conduitList(), key, keys::kHandheld, buffer, size);
}

int CondRegKeyName(const char* key, char* buffer, uint32_t* size) {
  if (!size) return kCmnBadArgument;
  if (orvocmn::storeIsDamaged(st())) {
    orvocmn::clearText(buffer, size);
    return kCmnStoreFailed;
  }
  const QString k = entryKey(keys::conduitList(), key);
  if (k.isEmpty()) {
    orvocmn::clearText(buffer, size);
    return kCmnNotFound;
  }
  // Gives the path of the settings key itself, the list's path, a backslash and the entry name,
  // not a value stored under it.
  return orvocmn::copyText(k, buffer, size);
}

int CondRegInfoText(const char* key, char* buffer, uint32_t* size) {
  return readText(keys::conduitList(), key, keys::kInfo, buffer, size);
}

int CondRegDesktopRoot(char* buffer, uint32_t* size) {
  if (!size) return kCmnBadArgument;
  if (orvocmn::storeIsDamaged(st())) {
    orvocmn::clearText(buffer, size);
    return kCmnStoreFailed;
  }
  // There is no kCmnNotFound here, because desktopRoot supplies a folder even when none is stored.
  return orvocmn::copyText(orvocmn::desktopRoot(), buffer, size);
}

int CondRegBackupDll(char* buffer, uint32_t* size) {
  const int r = readCore(keys::kBackupConduit, buffer, size);
  // No backup conduit is an empty name, not a failure.
  if (r == kCmnNotFound) return orvocmn::copyText(QByteArray(), buffer, size);
  return r;
}

int CondRegHelpDirectory(char* buffer, uint32_t* size) { return readCore(keys::kHelpFile, buffer, size); }

int CondRegReadCoreString(int id, char* buffer, uint32_t* size) {
  const QString name = coreStringName(id);
  if (name.isEmpty()) {
    orvocmn::clearText(buffer, size);
    return size ? kCmnNotFound : kCmnBadArgument;
  }
  return readCore(name, buffer, size);
}

int CondRegWriteCoreString(int id, const char* text) {
  const QString name = coreStringName(id);
  // The id is judged before the text, so an unknown id with a null text gives kCmnNotFound.
  if (name.isEmpty()) return kCmnNotFound;
  if (!text) return kCmnBadArgument;
  if (!st().writeString(keys::core(), name, orvocmn::fromC(text))) {
    orvocmn::storeIsDamaged(st());
    return kCmnStoreFailed;
  }
  return kCmnOk;
}

// A damaged store, a missing value and a stored -1 all read as -1, so callers cannot tell them
// apart.
int32_t CondRegReadPcId(void) {
  if (orvocmn::storeIsDamaged(st())) return -1;
  return st().readInt(keys::core(), keys::kPcId, -1);
}

int CondRegWritePcId(int32_t id) {
  if (!st().writeInt(keys::core(), keys::kPcId, id)) {
    orvocmn::storeIsDamaged(st());
    return kCmnStoreFailed;
  }
  return kCmnOk;
}

}  // extern "C"
