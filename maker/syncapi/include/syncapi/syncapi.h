#pragma once
// syncapi, the desktop's synchronisation API: every call the synchronisation manager and
// the conduits make on the connected handheld. Each call is one exchange over the link
// that the transport accepted (docs/wire-protocol.md) and returns a 32-bit result:
// 0 for success, the handheld's code (0x4003 no such database / end of records, 0x400B
// already exists, 0x4013/0x4014 refused for room, ...), or a communication error
// (bit 0x2000; with bit 28 it ends the operation): 0x10006410 the handheld stopped
// answering, 0x10004405 the person cancelled on the handheld, 0x10004411 a relaying
// desktop cancelled.
//
// Records that carry buffers hold a plain pointer and the buffer's size; the caller owns
// the buffer. Texts are the handheld's 8-bit bytes (Windows-1252), NUL-terminated in
// their fields. The calls are made from one thread, one at a time.
#include <cstdint>

#include "syncapi/codes.h"
#include "syncapi/syncapi_export.h"

class CTransportBase;

// ---------------------------------------------------------------- records

// The handheld's user block (156 bytes, byte-exact). Over a network connection the
// password field holds zeros both ways (passwordLength still tells whether the handheld
// has a password): the stored form never crosses the network, the connection's
// handshake proved it (SyncReadLinkAuth), and the handheld keeps its own when the block
// is written back.
struct SyncUserBlock {
  char name[64];  // NUL-terminated
  uint32_t nameLength;
  uint8_t password[64];     // the handheld's stored form
  uint32_t passwordLength;  // 0 = no password
  uint32_t lastSyncTime;    // seconds since 1970
  uint32_t lastPcId;        // 0 = none
  uint32_t userId;          // 0 = the handheld has no user
  uint8_t reserved[8];      // passed back unchanged
};
static_assert(sizeof(SyncUserBlock) == 156);

// Product compatibility information: the version the manager checks (1.0 to 3.0).
struct SyncProdCompInfo {
  uint32_t reserved;
  uint16_t majorVersion;
  uint16_t minorVersion;
  char name[32];
};

// System information: the first value is the ROM version, major number in the top byte
// and minor number in the next (3.0 is 0x03000000).
struct SyncSystemInfo {
  uint32_t romVersion;
  uint32_t locale;
  uint16_t osMajor;
  uint16_t osMinor;
  char productName[32];
};

// One card of the handheld. cardNumber goes in; the rest comes back.
struct SyncCardInfo {
  uint8_t cardNumber;
  uint16_t version;
  uint32_t created;
  uint32_t romSize;
  uint32_t ramSize;
  uint32_t freeRam;
  char name[32];
  char manufacturer[32];
  uint16_t romDbCount;
  uint16_t ramDbCount;
};

// Database attributes and the never-synchronise mark.
constexpr uint16_t kSyncDbResource = 0x0001;
constexpr uint16_t kSyncDbReadOnly = 0x0002;
constexpr uint16_t kSyncDbBackup = 0x0008;
constexpr uint8_t kSyncDbNeverSync = 0x80;  // in miscFlags

// What the handheld's database list tells about one database (the 78-byte record of the
// manager, with the same fields).
struct SyncDbInfo {
  uint32_t card;
  uint16_t attributes;
  uint32_t type;  // four-character code, first character highest
  char name[32];  // NUL-terminated, at most 31 characters
  uint32_t creator;
  uint16_t version;
  uint32_t modificationNumber;
  uint32_t created;  // seconds since 1970
  uint32_t modified;
  uint32_t lastBackup;   // 0 = never
  uint8_t miscFlags;     // top bit: never synchronise or back up
  uint8_t inRom;         // listed under ROM
  uint32_t recordCount;  // filled by the caller that needs it (the backup conduit)
};

// Search block of the find calls: the name, or the type and creator (0 matches any),
// going in; the database found coming back.
struct SyncFindDbBlock {
  uint32_t type;
  uint32_t creator;
  uint8_t searchFlags;
  char name[32];
  uint8_t cardNumber;  // out
  SyncDbInfo info;     // out
};

// Open modes.
constexpr uint8_t kSyncModeRead = 0x80;
constexpr uint8_t kSyncModeWrite = 0x40;
constexpr uint8_t kSyncModeExclusive = 0x20;
constexpr uint8_t kSyncModeShowSecret = 0x10;
// SyncCloseDBEx option: the database was backed up (the handheld stamps its date).
constexpr uint8_t kSyncCloseUpdateBackupDate = 0x80;

// Creation block: the handle comes back in it.
struct SyncCreateDbBlock {
  uint32_t creator;
  uint32_t type;
  uint16_t flags;  // database attributes
  uint16_t version;
  uint8_t cardNumber;
  char name[32];
  uint8_t handle;  // out
};

// Record attributes.
constexpr uint8_t kSyncRecDeleted = 0x80;
constexpr uint8_t kSyncRecDirty = 0x40;
constexpr uint8_t kSyncRecBusy = 0x20;
constexpr uint8_t kSyncRecSecret = 0x10;
constexpr uint8_t kSyncRecArchived = 0x08;

// Record block (the 28-byte block of the conduits, with a native pointer). Zero it
// before use. For reads, bufferSize is the room of buffer; a record larger than that
// answers 0x4012 and fills nothing but dataSize.
struct SyncRecordBlock {
  uint8_t handle;
  uint32_t recordId;  // 24 bits on the handheld; 0 = new when writing
  uint16_t index;     // SyncReadRecordAt: in; the other reads: out
  uint8_t attributes;
  uint16_t category;  // 0..15
  uint32_t dataSize;
  uint16_t bufferSize;
  uint8_t* buffer;
};

// Resource block.
struct SyncResourceBlock {
  uint8_t handle;
  uint32_t type;
  uint16_t id;
  uint16_t index;
  uint32_t dataSize;
  uint16_t bufferSize;
  uint8_t* buffer;
};

// Application info or sort info block record (the 44-byte record, native pointer).
struct SyncAppBlock {
  char name[32];
  uint16_t bufferSize;
  uint16_t dataSize;
  uint8_t* buffer;
};

// Application preference block.
struct SyncAppPrefBlock {
  uint32_t creator;
  uint16_t prefId;
  uint16_t version;  // out
  uint8_t backedUp;  // out
  uint16_t bufferSize;
  uint16_t dataSize;  // out
  uint8_t* buffer;
};

// Network settings block (476 bytes, byte-exact).
struct SyncNetSyncInfo {
  uint8_t changeMask;
  uint8_t peerhop;
  char primaryPcName[256];  // "!!" = use the address
  char primaryPcAddress[101];
  char subnetMask[101];
  uint8_t reserved[16];
};
static_assert(sizeof(SyncNetSyncInfo) == 476);

// The handheld's clock: seconds since 1970 and the same moment in this PC's local time.
struct SyncDateTime {
  uint32_t seconds;
  uint16_t year;
  uint8_t month;
  uint8_t day;
  uint8_t hour;
  uint8_t minute;
  uint8_t second;
  uint8_t weekDay;  // 0 Sunday
};

// Remote module call block (at least the 38 bytes of the manager's call).
struct SyncCallRemoteModuleBlock {
  uint32_t creator;
  uint32_t type;
  uint16_t action;
  uint8_t reserved[28];
  uint32_t result;  // out
};

// ---------------------------------------------------------------- the manager's calls

SYNCAPI_EXPORT int32_t SyncGetAPIVersion(int32_t* major, int32_t* minor);
// The debug level given on this program's command line as "--debug-level=N" (decimal or
// 0x hexadecimal); 0 without one.
SYNCAPI_EXPORT int32_t ProcessCmdLineParameters();
SYNCAPI_EXPORT int32_t SyncInit(CTransportBase* transport);
SYNCAPI_EXPORT int32_t SyncDeInit(int32_t reserved = 0);
SYNCAPI_EXPORT int32_t SyncEndOfSync(int16_t status);
// Over a network connection a block whose user name or id is not the one the handshake
// proved (or the last one written) breaks the protocol (0x10002002).
SYNCAPI_EXPORT int32_t SyncReadUserBlock(SyncUserBlock* block);
SYNCAPI_EXPORT int32_t SyncWriteUserBlock(const SyncUserBlock* block);
SYNCAPI_EXPORT int32_t SyncReadProdCompInfo(SyncProdCompInfo* info);
SYNCAPI_EXPORT int32_t SyncReadSingleCardInfo(SyncCardInfo* card);
// card 0 or 1; ram 0 = the ROM list, 1 = the RAM list; *count: room in, count out.
SYNCAPI_EXPORT int32_t SyncReadDbList(uint8_t card, uint8_t flags, uint8_t ram, SyncDbInfo* records,
                                      uint16_t* count);
// Low 16 bits: the handheld OS major version, bits 16-23 the minor; 0 when it cannot be read.
SYNCAPI_EXPORT int32_t SyncGetHHOSVersion(int32_t reserved = 0);
SYNCAPI_EXPORT int32_t SyncFindDbByName(SyncFindDbBlock* block);
SYNCAPI_EXPORT int32_t SyncFindDbByTypeCreator(SyncFindDbBlock* block);
SYNCAPI_EXPORT int32_t SyncReadFeature(uint32_t creator, uint16_t number, uint32_t* value);
SYNCAPI_EXPORT int32_t SyncReadNetSyncInfo(SyncNetSyncInfo* info);
SYNCAPI_EXPORT int32_t SyncWriteNetSyncInfo(const SyncNetSyncInfo* info);
SYNCAPI_EXPORT int32_t SyncReadSysDateTime(SyncDateTime* dateTime);
// At most 256 characters a call; 0x4014 when the handheld's log is full.
SYNCAPI_EXPORT int32_t SyncWriteHandheldLog(const char* text);
SYNCAPI_EXPORT int32_t SyncCallRemoteModule(SyncCallRemoteModuleBlock* call);
SYNCAPI_EXPORT int32_t SyncRebootSystem();
// How the connection to the handheld was opened, for the password check:
constexpr int32_t kSyncLinkLine = 0;             // a serial, modem or pseudo-terminal line: the
                                                 // user block carries the stored form
constexpr int32_t kSyncLinkPasswordMatched = 1;  // network: the handshake proved the user's password
constexpr int32_t kSyncLinkNoPassword = 2;       // network: neither side has a password
constexpr int32_t kSyncLinkNotMatched = 3;       // network: refused (see CTransportBase::GetLinkAuth)
SYNCAPI_EXPORT int32_t SyncReadLinkAuth(int32_t* auth);
// Relay: checks one command received from the Primary PC (type byte and payload) before
// it is sent on to the handheld; 0 when it may go.
SYNCAPI_EXPORT int32_t SyncPreSendCmd(const uint8_t* buffer, uint32_t length);

// ---------------------------------------------------------------- the conduits' calls

SYNCAPI_EXPORT int32_t SyncConduitBegin(uint32_t* session);
SYNCAPI_EXPORT int32_t SyncConduitEnd(uint32_t session = 0);
SYNCAPI_EXPORT int32_t SyncReadSystemInfo(SyncSystemInfo* info);
SYNCAPI_EXPORT int32_t SyncOpenRemoteDb(const char* name, uint8_t card, uint8_t* handle, uint8_t mode);
SYNCAPI_EXPORT int32_t SyncCreateRemoteDb(SyncCreateDbBlock* block);
SYNCAPI_EXPORT int32_t SyncCloseRemoteDb(uint8_t handle);
SYNCAPI_EXPORT int32_t SyncCloseDBEx(uint8_t handle, uint8_t options);
SYNCAPI_EXPORT int32_t SyncDeleteRemoteDb(const char* name, uint8_t card);
SYNCAPI_EXPORT int32_t SyncReadOpenDbInfo(uint8_t handle, SyncDbInfo* info);
SYNCAPI_EXPORT int32_t SyncReadAppBlock(uint8_t handle, SyncAppBlock* block);
SYNCAPI_EXPORT int32_t SyncWriteAppBlock(uint8_t handle, const SyncAppBlock* block);
SYNCAPI_EXPORT int32_t SyncReadDBSortInfoBlock(uint8_t handle, SyncAppBlock* block);
SYNCAPI_EXPORT int32_t SyncChangeCategory(uint8_t handle, uint8_t fromCategory, uint8_t toCategory);
SYNCAPI_EXPORT int32_t SyncReadRecordAt(SyncRecordBlock* block);
SYNCAPI_EXPORT int32_t SyncReadRecordById(SyncRecordBlock* block);
SYNCAPI_EXPORT int32_t SyncReadNextChanged(SyncRecordBlock* block);
// The next record of block->category after the record index (see SyncResetRecordIndex).
SYNCAPI_EXPORT int32_t SyncReadNextRecInCategory(SyncRecordBlock* block);
SYNCAPI_EXPORT int32_t SyncResetRecordIndex(uint8_t handle);
SYNCAPI_EXPORT int32_t SyncReadResRecordByIndex(SyncResourceBlock* block);
SYNCAPI_EXPORT int32_t SyncWriteRemoteRecord(SyncRecordBlock* block);
SYNCAPI_EXPORT int32_t SyncWriteRemoteResource(const SyncResourceBlock* block);
SYNCAPI_EXPORT int32_t SyncDeleteRemoteRecord(uint8_t handle, uint32_t recordId);
SYNCAPI_EXPORT int32_t SyncDeleteRemoteRecord(const SyncRecordBlock* block);
SYNCAPI_EXPORT int32_t SyncDeleteAllRecords(uint8_t handle);
SYNCAPI_EXPORT int32_t SyncPurgeDeleted(uint8_t handle);
SYNCAPI_EXPORT int32_t SyncPurgeAllRecsInCategory(uint8_t handle, uint8_t category);
SYNCAPI_EXPORT int32_t SyncClearSyncFlags(uint8_t handle);
// Counts every record the database holds, records marked deleted and not yet purged
// included.
SYNCAPI_EXPORT int32_t SyncGetDBRecordCount(uint8_t handle, uint16_t* count);
SYNCAPI_EXPORT int32_t SyncReadAppPreference(SyncAppPrefBlock* block);
// The ids of the first count records, 4 bytes each, most significant byte first.
SYNCAPI_EXPORT int32_t SyncReadPositionXMap(uint8_t handle, uint16_t count, uint8_t* ids);
// Keeps the line alive between long steps of the desktop.
SYNCAPI_EXPORT int32_t SyncYieldCycles(uint16_t cycles);

// ---------------------------------------------------------------- timing lines

// Timing lines of the operation ("Vexlink duration: 12.345 s"), written to the logging
// category "orvo.syncapi" (information) when the level is above 0.
class SYNCAPI_EXPORT CProfileClock {
 public:
  explicit CProfileClock(int level = 0);
  static void SetLogLevel(int level);
  void StartClock(const char* label);
  void PauseClock(const char* label);
  void ResumeClock(const char* label);
  void EndClock(const char* label);
  // Seconds counted so far (pauses left out).
  double Elapsed() const;

 private:
  void line(const char* label, const char* what) const;
  int64_t startNs_ = 0;
  int64_t pausedNs_ = 0;
  int64_t pauseStartNs_ = 0;
  bool running_ = false;
  bool paused_ = false;
};

// ---------------------------------------------------------------- link helpers

// Called about every 20 ms while a call waits for the handheld, so that a user interface
// stays alive (Cancel). Null for none.
SYNCAPI_EXPORT void SyncSetWaitCallback(void (*callback)());
// Bytes and frames moved since SyncInit (for measurements and traces).
struct SyncLinkCounters {
  int64_t bytesOut;
  int64_t bytesIn;
  int64_t framesOut;
  int64_t framesIn;
  int64_t resends;
};
SYNCAPI_EXPORT void SyncGetLinkCounters(SyncLinkCounters* counters);
