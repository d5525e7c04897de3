#pragma once
// The conduit interface: what crosses between the synchronisation manager and a conduit
// library. The manager loads a conduit by path, looks its entry points up by name, calls
// them and frees the library again. Both sides include this header and nothing else of
// each other.
//
// SyncProperties carries native pointers (the remote names and the database list) and is
// valid only during the OpenConduit call. The records without pointers keep their fixed
// byte layouts (32-bit little-endian integers, NUL-terminated single-byte texts), pinned
// below at compile time.
#include <cstddef>
#include <cstdint>

#include "syncapi/syncapi.h"

namespace vexlink {

// ---------------------------------------------------------------- sync types

// The sync type handed to a conduit (SyncProperties::syncType, the configuration records).
enum class SyncType : int32_t {
  FastSync = 0,               // only changed records
  SlowSync = 1,               // all records compared
  CopyHandheldToDesktop = 2,  // handheld overwrites desktop
  CopyDesktopToHandheld = 3,  // desktop overwrites handheld
  InstallRestore = 4,
  Backup = 5,
  DoNothing = 6,
  ProfileInstall = 7,  // install into a profile's own install folder
};

// The stored sync preference of a user for a creator.
enum class SyncPreference : int32_t {
  Synchronize = 0,
  DesktopOverwritesHandheld = 1,
  HandheldOverwritesDesktop = 2,
  DoNothing = 3,
};

// A preference as a sync type, where a record takes one: 0 -> 0, 1 -> 3, 2 -> 2, anything
// else -> 6. (Choosing fast or slow for "synchronize" is the manager's business.)
constexpr int32_t syncTypeFromPreference(int32_t preference) {
  switch (preference) {
    case 0:
      return static_cast<int32_t>(SyncType::FastSync);
    case 1:
      return static_cast<int32_t>(SyncType::CopyDesktopToHandheld);
    case 2:
      return static_cast<int32_t>(SyncType::CopyHandheldToDesktop);
    default:
      return static_cast<int32_t>(SyncType::DoNothing);
  }
}

// The manager's verbose line for a sync type.
constexpr const char* syncTypeLogLine(int32_t type) {
  switch (type) {
    case 0:
      return "   Sync type is Fast";
    case 1:
      return "   Sync type is Slow";
    case 2:
      return "   Sync type is handheld overwrites Desktop";
    case 3:
      return "   Sync type is Desktop overwrites handheld";
    case 4:
      return "   Sync type is Install-Restore";
    case 5:
      return "   Sync type is Backup";
    case 6:
      return "   Sync type is Do Nothing";
    default:
      return "   Sync type is unknown";
  }
}

// First-operation kind (SyncProperties::firstOperation).
constexpr int32_t kFirstOperationNone = 0;
constexpr int32_t kFirstOperationDesktopUser = 1;  // the desktop user's first operation
constexpr int32_t kFirstOperationHandheld = 2;     // the handheld's first operation

// The folders below a user's folder where the backup conduit keeps the handheld's
// databases as images (in flash mode the second), and from which a handheld that lost
// its data gets them back: one spelling for the manager and every conduit.
inline constexpr char kBackupFolderName[] = "Backup";
inline constexpr char kFlashBackupFolderName[] = "FlashBackup";

// ---------------------------------------------------------------- records

constexpr int kMaxRemoteNames = 32;
constexpr int kMaxRemoteNameLength = 31;  // without the terminator
constexpr int kPathFieldSize = 256;
constexpr uint32_t kRegistryRootCurrentUser = 0x80000001;
constexpr uint32_t kDatabaseTypeData = 0x44415441;  // 'DATA'

// Filled by the manager for each conduit call; valid only during OpenConduit. Conduits
// copy the whole record. Texts are NUL-terminated within their fields.
struct SyncProperties {
  int32_t syncType;
  char localFolder[kPathFieldSize];  // ends with "/"; for a restore the backup folder
  char localFile[kPathFieldSize];    // the conduit's desktop file ("NONE" for installers)
  char userName[kPathFieldSize];
  // Slot i names the i-th remote database (at most 31 characters), or is null.
  const char* remoteNames[kMaxRemoteNames];
  // The handheld's database information records, or null.
  const SyncDbInfo* const* databaseList;
  int32_t remoteCount;  // names given (see RemoteNameAt)
  uint32_t creator;
  uint16_t cardNumber;    // 0
  uint32_t databaseType;  // always 'DATA'
  uint8_t zero[8];
  int32_t firstOperation;            // kFirstOperation*
  int32_t connection;                // 0 over the network, else 1
  char registryKey[kPathFieldSize];  // empty when none
  uint32_t registryRoot;             // kRegistryRootCurrentUser with a key, else 0
  uint32_t reserved;
};

// The i-th remote database name, or null: from the database list when there is one,
// else from the name slots; never past remoteCount nor past the 32 slots.
inline const char* RemoteNameAt(const SyncProperties* props, int i) {
  if (!props || i < 0 || i >= props->remoteCount) return nullptr;
  if (props->databaseList) return props->databaseList[i] ? props->databaseList[i]->name : nullptr;
  if (i >= kMaxRemoteNames) return nullptr;
  return props->remoteNames[i];
}

// GetConduitInfo type 0 in-record (80 bytes).
struct ConduitInfoRequest {
  int32_t version;  // 1
  int32_t size;     // 80
  uint32_t creator;
  uint32_t userId;
  char userName[64];
};
static_assert(sizeof(ConduitInfoRequest) == 80);
static_assert(offsetof(ConduitInfoRequest, creator) == 8);
static_assert(offsetof(ConduitInfoRequest, userId) == 12);
static_assert(offsetof(ConduitInfoRequest, userName) == 16);

// CfgConduit configuration record (352 bytes).
struct ConduitConfigRecord {
  int32_t version;  // 1
  int32_t size;     // 352
  uint32_t creator;
  uint32_t userId;
  char userName[64];
  char text[256];               // the folder text of the preference record
  int32_t permanentPreference;  // as a sync type; 0 when the user has none
  int32_t currentPreference;    // as a sync type
  int32_t syncType;             // in: as currentPreference; out: the chosen type
  int32_t scope;                // in: 2; out: 1 keep as default, 2 this operation only
};
static_assert(sizeof(ConduitConfigRecord) == 352);
static_assert(offsetof(ConduitConfigRecord, userName) == 16);
static_assert(offsetof(ConduitConfigRecord, text) == 80);
static_assert(offsetof(ConduitConfigRecord, permanentPreference) == 336);
static_assert(offsetof(ConduitConfigRecord, currentPreference) == 340);
static_assert(offsetof(ConduitConfigRecord, syncType) == 344);
static_assert(offsetof(ConduitConfigRecord, scope) == 348);

// What the Custom dialog hands to ConfigureConduit (524 bytes).
struct SyncPreferenceRecord {
  char folder[256];       // the user's folder under the desktop root
  char registryKey[256];  // the conduit's registry key text
  uint32_t registryRoot;  // kRegistryRootCurrentUser
  int32_t scope;          // in: 0 no permanent one, 1 the permanent one shown, 2 a temporary one; out: 1 or 2
  int32_t syncType;       // in and out
};
static_assert(sizeof(SyncPreferenceRecord) == 524);
static_assert(offsetof(SyncPreferenceRecord, registryKey) == 256);
static_assert(offsetof(SyncPreferenceRecord, registryRoot) == 512);
static_assert(offsetof(SyncPreferenceRecord, scope) == 516);
static_assert(offsetof(SyncPreferenceRecord, syncType) == 520);

constexpr int32_t kConduitInfoRequestVersion = 1;
constexpr int32_t kConduitConfigVersion = 1;
constexpr int32_t kConduitScopeDefault = 1;
constexpr int32_t kConduitScopeThisOperation = 2;

// ---------------------------------------------------------------- entry points

// The manager's progress callback: returns 0 and takes no action.
using ProgressCallback = int (*)(const char* text);

// GetConduitInfo types.
constexpr int32_t kInfoDisplayName = 0;      // out: text, buffer size 261
constexpr int32_t kInfoLibraryVersion = 1;   // out: 32-bit
constexpr int32_t kInfoDefaultSyncType = 2;  // out: 32-bit
constexpr int32_t kDisplayNameBufferSize = 261;
constexpr int32_t kConduitNameBufferSize = 260;

// Versions: the interface versions the manager runs, the suite's conduits' own, and the
// class-library versions (the older interface when GetConduitInfo gives none).
constexpr uint32_t kConduitVersion = 0x101;
constexpr uint32_t kConduitVersionLowest = 0x101;
constexpr uint32_t kConduitVersionHighest = 0x200;
constexpr uint32_t kLibraryVersionCurrent = 0x600;
constexpr uint32_t kLibraryVersionOlder = 0x410;

constexpr bool conduitVersionRuns(uint32_t version) {
  return version >= kConduitVersionLowest && version <= kConduitVersionHighest;
}

// OpenConduit results besides the conduits' own failure codes.
constexpr int32_t kConduitOk = 0;
constexpr int32_t kConduitNotRun = -1;  // null callback, no memory
constexpr int32_t kConduitSyncTypeNotHandled = 4114;

// Errors of GetConduitInfo and CfgConduit.
constexpr int32_t kInfoTypeNotHandled = 4208;
constexpr int32_t kInfoNoOutBuffer = 4209;
constexpr int32_t kInfoSizeNot4 = 4211;
constexpr int32_t kInfoNoRecord = 4212;  // also CfgConduit: no record
constexpr int32_t kInfoBadRequest = 4213;
constexpr int32_t kInfoNoName = 4214;
constexpr int32_t kInfoNoSizePointer = 4215;
constexpr int32_t kCfgNoSizePointer = 4216;
constexpr int32_t kCfgRequestNotZero = 4217;
constexpr int32_t kCfgSizeNot352 = 4218;
constexpr int32_t kCfgVersionNot1 = 4219;

// Export names and signatures.
inline constexpr char kOpenConduitExport[] = "OpenConduit";
inline constexpr char kGetConduitNameExport[] = "GetConduitName";
inline constexpr char kGetConduitVersionExport[] = "GetConduitVersion";
inline constexpr char kGetConduitInfoExport[] = "GetConduitInfo";
inline constexpr char kConfigureConduitExport[] = "ConfigureConduit";
inline constexpr char kCfgConduitExport[] = "CfgConduit";
inline constexpr char kGetMFCVersionExport[] = "GetMFCVersion";
inline constexpr char kSynchronize41ConduitExport[] = "Synchronize41Conduit";
inline constexpr char kConfigure41ConduitExport[] = "Configure41Conduit";

extern "C" {
typedef int32_t (*OpenConduitFn)(ProgressCallback callback, SyncProperties* properties);
typedef int32_t (*GetConduitNameFn)(char* buffer, int32_t size);
typedef uint32_t (*GetConduitVersionFn)(void);
typedef int32_t (*GetConduitInfoFn)(int32_t infoType, void* in, void* out, int32_t* size);
typedef int32_t (*ConfigureConduitFn)(SyncPreferenceRecord* record);
typedef int32_t (*CfgConduitFn)(int32_t request, ConduitConfigRecord* record, int32_t* size);
typedef uint32_t (*GetMFCVersionFn)(void);
// The adapter for conduits of the older interface: the last argument names the
// conduit's own library file.
typedef int32_t (*Synchronize41ConduitFn)(ProgressCallback callback, SyncProperties* properties,
                                          const char* conduitLibrary);
typedef int32_t (*Configure41ConduitFn)(SyncPreferenceRecord* record, const char* conduitLibrary);
}

}  // namespace vexlink
