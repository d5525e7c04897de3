/*
 * Maps a command byte to the name of the call it is counted as. The mapping is not one to one:
 * batched and reserved writes share the single record write's name, and handing back read-ahead
 * records shares the name of the read. A name therefore cannot be turned back into its command.
 */
#include "wire/commands.h"

namespace wire::cmd {

// The result is a string literal, so the caller does not free it and may keep the pointer. Check
// it for null before making a string of it.
const char* callName(uint8_t command) {
  switch (command) {
    case kInit:
      return "SyncInit";
    case kEndOfSync:
      return "SyncEndOfSync";
    case kYield:
      return "SyncYieldCycles";
    case kReadUserBlock:
      return "SyncReadUserBlock";
    case kWriteUserBlock:
      return "SyncWriteUserBlock";
    case kReadProdCompInfo:
      return "SyncReadProdCompInfo";
    case kReadSystemInfo:
      return "SyncReadSystemInfo";
    // The names do not follow the constants word for word, here with an added "Single", so they
    // are spelled out and cannot be derived.
    case kReadCardInfo:
      return "SyncReadSingleCardInfo";
    case kReadDbList:
      return "SyncReadDbList";
    case kGetOsVersion:
      return "SyncGetHHOSVersion";
    case kFindDbByName:
      return "SyncFindDbByName";
    case kFindDbByTypeCreator:
      return "SyncFindDbByTypeCreator";
    case kReadFeature:
      return "SyncReadFeature";
    case kReadNetSyncInfo:
      return "SyncReadNetSyncInfo";
    case kWriteNetSyncInfo:
      return "SyncWriteNetSyncInfo";
    case kReadSysDateTime:
      return "SyncReadSysDateTime";
    case kWriteHandheldLog:
      return "SyncWriteHandheldLog";
    case kCallRemoteModule:
      return "SyncCallRemoteModule";
    case kRebootSystem:
      return "SyncRebootSystem";
    case kConduitBegin:
      return "SyncConduitBegin";
    case kConduitEnd:
      return "SyncConduitEnd";
    case kOpenDb:
      return "SyncOpenRemoteDb";
    case kCreateDb:
      return "SyncCreateRemoteDb";
    case kCloseDb:
      return "SyncCloseRemoteDb";
    case kDeleteDb:
      return "SyncDeleteRemoteDb";
    case kReadOpenDbInfo:
      return "SyncReadOpenDbInfo";
    case kReadAppBlock:
      return "SyncReadAppBlock";
    case kWriteAppBlock:
      return "SyncWriteAppBlock";
    case kReadSortBlock:
      return "SyncReadDBSortInfoBlock";
    case kChangeCategory:
      return "SyncChangeCategory";
    case kGetRecordCount:
      return "SyncGetDBRecordCount";
    case kReadPositionMap:
      return "SyncReadPositionXMap";
    case kReadAppPreference:
      return "SyncReadAppPreference";
    case kResetRecordIndex:
      return "SyncResetRecordIndex";
    case kReadRecordAt:
      return "SyncReadRecordAt";
    case kReadRecordById:
      return "SyncReadRecordById";
    case kReadNextChanged:
      return "SyncReadNextChanged";
    case kReadNextInCategory:
      return "SyncReadNextRecInCategory";
    case kReadResourceAt:
      return "SyncReadResRecordByIndex";
    case kWriteRecord:
      return "SyncWriteRemoteRecord";
    case kWriteResource:
      return "SyncWriteRemoteResource";
    case kDeleteRecord:
      return "SyncDeleteRemoteRecord";
    case kDeleteAllRecords:
      return "SyncDeleteAllRecords";
    case kPurgeDeleted:
      return "SyncPurgeDeleted";
    case kPurgeCategory:
      return "SyncPurgeAllRecsInCategory";
    case kClearSyncFlags:
      return "SyncClearSyncFlags";
    // Batched writes count as one SyncWriteRemoteRecord per record (see the server).
    case kWriteRecords:
      return "SyncWriteRemoteRecord";
    // A reservation goes under the same name as the writes, so a tally by name does not show it
    // apart.
    case kReserveWrites:
      return "SyncWriteRemoteRecord";
    // Undoes part of a read-ahead of the next reads; no call of its own either.
    case kHandBackNext:
      return "SyncReadNextChanged";
    // A command added without a case here ends up as null. The switch runs over a plain byte and
    // has this default, so the compiler does not point out the gap.
    default:
      return nullptr;
  }
}

}  // namespace wire::cmd
