#pragma once
// Request numbers of the link (the TYPE of a request frame) and the synchronisation call
// each serves. The payload of each is given in docs/wire-protocol.md.
#include <cstdint>

#include "wire/wire_export.h"

namespace wire::cmd {

enum : uint8_t {
  kInit = 0x01,
  kEndOfSync = 0x02,
  kYield = 0x03,
  kReadUserBlock = 0x04,
  kWriteUserBlock = 0x05,
  kReadProdCompInfo = 0x06,
  kReadSystemInfo = 0x07,
  kReadCardInfo = 0x08,
  kReadDbList = 0x09,
  kGetOsVersion = 0x0A,
  kFindDbByName = 0x0B,
  kFindDbByTypeCreator = 0x0C,
  kReadFeature = 0x0D,
  kReadNetSyncInfo = 0x0E,
  kWriteNetSyncInfo = 0x0F,
  kReadSysDateTime = 0x10,
  kWriteHandheldLog = 0x11,
  kCallRemoteModule = 0x12,
  kRebootSystem = 0x13,
  kConduitBegin = 0x14,
  kConduitEnd = 0x15,

  kOpenDb = 0x20,
  kCreateDb = 0x21,
  kCloseDb = 0x22,
  kDeleteDb = 0x23,
  kReadOpenDbInfo = 0x24,
  kReadAppBlock = 0x25,
  kWriteAppBlock = 0x26,
  kReadSortBlock = 0x27,
  kChangeCategory = 0x28,
  kGetRecordCount = 0x29,
  kReadPositionMap = 0x2A,
  kReadAppPreference = 0x2B,
  kResetRecordIndex = 0x2C,

  kReadRecordAt = 0x30,
  kReadRecordById = 0x31,
  kReadNextChanged = 0x32,
  kReadNextInCategory = 0x33,
  kReadResourceAt = 0x34,
  kWriteRecord = 0x35,
  kWriteResource = 0x36,
  kDeleteRecord = 0x37,
  kDeleteAllRecords = 0x38,
  kPurgeDeleted = 0x39,
  kPurgeCategory = 0x3A,
  kClearSyncFlags = 0x3B,
  kWriteRecords = 0x3C,
  kReserveWrites = 0x3D,
  // Gives back records a read-ahead of 0x32/0x33 fetched but the desktop did not hand out.
  kHandBackNext = 0x3E,
};

// The synchronisation call a request serves ("SyncReadRecordAt"), as fault plans name
// them; null for a number that is no request.
WIRE_EXPORT const char* callName(uint8_t command);

}  // namespace wire::cmd
