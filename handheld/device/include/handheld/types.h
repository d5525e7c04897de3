#pragma once
// Plain values of the simulated handheld: result codes, attribute bits, records,
// database information, the user block, system, card and network information.
#include <QByteArray>
#include <QtGlobal>

#include "platform/bytes.h"

namespace handheld {

// Result codes the handheld answers with (0 = success).
namespace code {
constexpr quint32 kOk = 0;
constexpr quint32 kNotFound = 0x4003;   // no such database / record; end of records
constexpr quint32 kNotOpened = 0x4004;  // the database could not be opened
constexpr quint32 kRecordInUse = 0x4006;
constexpr quint32 kRecordDeleted = 0x4007;
constexpr quint32 kReadOnly = 0x4009;
constexpr quint32 kAlreadyExists = 0x400B;
constexpr quint32 kAlreadyOpen = 0x400C;
constexpr quint32 kBadArgument = 0x400F;
constexpr quint32 kRemoteMemory = 0x4013;       // record refused: too large
constexpr quint32 kInsufficientSpace = 0x4014;  // no room (also: handheld log full)
constexpr quint32 kNotSupported = 0x4019;
constexpr quint32 kHandheldCancelled = 0x10004405;
constexpr quint32 kNoAnswer = 0x10006410;  // the handheld stopped answering
}  // namespace code

using platform::fourCC;

// Record attributes (the high four bits travel in images; archived does not).
namespace recattr {
constexpr quint8 kDeleted = 0x80;
constexpr quint8 kDirty = 0x40;
constexpr quint8 kBusy = 0x20;
constexpr quint8 kSecret = 0x10;
constexpr quint8 kArchived = 0x08;
constexpr quint8 kAll = 0xF8;
}  // namespace recattr

// Database attributes.
namespace dbattr {
constexpr quint16 kResource = 0x0001;
constexpr quint16 kReadOnly = 0x0002;
constexpr quint16 kAppInfoDirty = 0x0004;
constexpr quint16 kBackup = 0x0008;
constexpr quint16 kInstallNewer = 0x0010;
constexpr quint16 kResetAfterInstall = 0x0020;
}  // namespace dbattr

// Top bit of the information record's byte 66: never synchronise or back up.
constexpr quint8 kNeverSyncFlag = 0x80;

// Largest record or resource the handheld takes (an image entry must stay below 65521).
constexpr int kMaxRecordSize = 0xFFF0;
// Longest database name (without the terminating NUL).
constexpr int kMaxDbNameLength = 31;
constexpr int kMaxCategories = 16;

struct Record {
  quint32 id = 0;         // unique id, 24 bits, 0 = none yet
  quint8 attributes = 0;  // recattr bits
  quint8 category = 0;    // 0..15
  QByteArray data;
};

struct Resource {
  quint32 type = 0;
  quint16 id = 0;
  QByteArray data;
};

// What the handheld's database list tells about one database.
struct DatabaseInfo {
  QByteArray name;         // 1..31 bytes
  int card = 0;            // 0 or 1
  bool inRom = false;      // a ROM database: listed under ROM, read-only
  quint16 attributes = 0;  // dbattr bits
  quint16 version = 0;
  quint32 type = 0;
  quint32 creator = 0;
  quint32 modificationNumber = 0;
  quint32 created = 0;  // seconds since 1970 (the device clock)
  quint32 modified = 0;
  quint32 lastBackup = 0;  // 0 = never
  quint8 miscFlags = 0;    // byte 66; kNeverSyncFlag
};

// The user block as the handheld keeps it.
struct UserBlock {
  QByteArray name;      // up to 63 bytes
  QByteArray password;  // the shared stored form (password::scramble), empty = none
  quint32 lastSyncTime = 0;
  quint32 lastPcId = 0;  // 0 = none
  quint32 userId = 0;    // 0 = no user
  QByteArray reserved;   // 8 bytes passed back unchanged (zero when empty)
};

struct SystemInfo {
  quint8 romMajor = 3;  // ROM version: first value of the system information
  quint8 romMinor = 0;
  quint16 osMajor = 3;  // handheld OS version
  quint16 osMinor = 0;
  quint16 productMajor = 2;  // product compatibility version (1.0..3.0 accepted)
  quint16 productMinor = 0;
  quint32 locale = 0;
  QByteArray productName = "Orvo Handheld";
};

struct CardInfo {
  int cardNumber = 0;
  quint16 version = 1;
  quint32 created = 0;
  quint32 romSize = 2 * 1024 * 1024;
  quint32 ramSize = 8 * 1024 * 1024;
  quint32 freeRam = 0;  // filled from the databases held on reading
  QByteArray name = "Internal";
  QByteArray manufacturer = "Orvo";
  quint16 romDbCount = 0;  // filled on reading
  quint16 ramDbCount = 0;
};

struct NetworkSettings {
  quint8 changeMask = 0;
  bool peerhop = false;
  QByteArray primaryPcName;  // "!!" = use the address
  QByteArray primaryPcAddress;
  QByteArray subnetMask;
};

struct AppPreference {
  quint32 creator = 0;
  quint16 id = 0;
  quint16 version = 0;
  bool backedUp = true;
  QByteArray data;
};

// The handheld's clock: a fixed time (for repeatable runs) or the host clock moved by
// an offset.
struct ClockSetting {
  bool fixed = false;
  quint32 fixedTime = 0;
  qint64 offset = 0;  // seconds added to the host clock when not fixed
};

// What the desktop left on the handheld in the last synchronisation, kept for tests
// and for the reboot.
struct SessionState {
  int lastEndStatus = -1;  // SyncEndOfSync status, -1 = none yet
  quint32 lastEndTime = 0;
  bool rebootRequested = false;
  int remoteModuleCalls = 0;     // 'fins' module calls received
  quint16 lastRemoteAction = 0;  // action of the last remote module call
};

// Values for a new device.
struct DeviceSetup {
  SystemInfo system;
  UserBlock user;
  bool secondCard = false;
  int logCapacity = 4096;
  ClockSetting clock;
  bool networkFeature = true;  // feature 'netl' 0
};

}  // namespace handheld
