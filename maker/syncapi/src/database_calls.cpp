// The conduits' calls on whole databases: open, create, close, delete, information,
// application and sort blocks, categories, counts, preferences.
#include <cstring>

#include "platform/byteorder.h"
#include "session.h"
#include "wire/messages.h"

using namespace syncapi;

namespace {

// Turns the conduits' operations on a whole database into single exchanges: arguments are checked,
// packed with a PayloadWriter, sent through call(), and the answer is unpacked with a
// PayloadReader. A nonzero result of call() goes straight back to the caller, and an answer that
// is too short or too long ends in badAnswer(). A handle comes from SyncOpenRemoteDb or
// SyncCreateRemoteDb, goes into the other calls that take one, and is given up through
// SyncCloseDBEx. Opening also touches the session's read-ahead store, which is kept by handle
// number.
int32_t readBlock(uint8_t command, uint8_t handle, SyncAppBlock* block) {
  if (!block || (block->bufferSize > 0 && !block->buffer)) return kSyncErrLocalParameter;
  wire::PayloadWriter w;
  w.u8(handle);
  QByteArray answer;
  if (int32_t r = call(command, w.take(), &answer)) return r;
  wire::PayloadReader rd(answer);
  qsizetype size = 0;
  const char* data = rd.blobView(wire::kMaxBlockData, &size);
  if (!rd.ok() || !rd.atEnd()) return badAnswer();
  // The size is stored before the room is checked, so that after kSyncErrBufferTooSmall the caller
  // knows what to allocate. With room for 100 bytes and a block of 300, dataSize becomes 300 and
  // the buffer stays untouched.
  block->dataSize = static_cast<uint16_t>(size);
  if (size > block->bufferSize) return kSyncErrBufferTooSmall;
  if (size > 0) std::memcpy(block->buffer, data, static_cast<size_t>(size));
  return 0;
}

// Sends a request whose whole payload is the handle and expects no data back; the calls that act
// on a database as a whole share it.
int32_t handleOnly(uint8_t command, uint8_t handle) {
  wire::PayloadWriter w;
  w.u8(handle);
  return call(command, w.take());
}

}  // namespace

int32_t SyncOpenRemoteDb(const char* name, uint8_t card, uint8_t* handle, uint8_t mode) {
  if (!name || !handle) return kSyncErrLocalParameter;
  const QByteArray n = fieldText(name, 32);
  // An empty or overlong name is refused here, before anything is sent.
  if (n.isEmpty() || n.size() > wire::kDbNameMax) return kSyncErrBadArgument;
  wire::PayloadWriter w;
  w.u8(card);
  w.u8(mode);
  w.text(n);
  QByteArray answer;
  if (int32_t r = call(wire::cmd::kOpenDb, w.take(), &answer)) return r;
  wire::PayloadReader rd(answer);
  const uint8_t h = rd.u8();
  // Handle 0 counts as a broken answer, so a successful open hands out a nonzero handle.
  if (!rd.ok() || !rd.atEnd() || h == 0) return badAnswer();
  *handle = h;
  // Whatever was read ahead under this handle number belongs to an earlier opening. Left in place,
  // it could be served as records of the database just opened.
  session().readAhead.erase(h);
  return 0;
}

int32_t SyncCreateRemoteDb(SyncCreateDbBlock* block) {
  if (!block) return kSyncErrLocalParameter;
  const QByteArray n = fieldText(block->name, sizeof block->name);
  if (n.isEmpty() || n.size() > wire::kDbNameMax) return kSyncErrBadArgument;
  wire::PayloadWriter w;
  w.u8(block->cardNumber);
  w.u32(block->creator);
  w.u32(block->type);
  w.u16(block->flags);
  w.u16(block->version);
  w.text(n);
  QByteArray answer;
  if (int32_t r = call(wire::cmd::kCreateDb, w.take(), &answer)) return r;
  wire::PayloadReader rd(answer);
  const uint8_t h = rd.u8();
  if (!rd.ok() || !rd.atEnd() || h == 0) return badAnswer();
  block->handle = h;
  return 0;
}

// Closes with no options, so the backup date is not stamped; a backup has to use SyncCloseDBEx
// with kSyncCloseUpdateBackupDate.
int32_t SyncCloseRemoteDb(uint8_t handle) { return SyncCloseDBEx(handle, 0); }

int32_t SyncCloseDBEx(uint8_t handle, uint8_t options) {
  wire::PayloadWriter w;
  w.u8(handle);
  w.u8(options);
  return call(wire::cmd::kCloseDb, w.take());
}

int32_t SyncDeleteRemoteDb(const char* name, uint8_t card) {
  if (!name) return kSyncErrLocalParameter;
  const QByteArray n = fieldText(name, 32);
  if (n.isEmpty() || n.size() > wire::kDbNameMax) return kSyncErrBadArgument;
  wire::PayloadWriter w;
  w.u8(card);
  w.text(n);
  return call(wire::cmd::kDeleteDb, w.take());
}

int32_t SyncReadOpenDbInfo(uint8_t handle, SyncDbInfo* info) {
  if (!info) return kSyncErrLocalParameter;
  wire::PayloadWriter w;
  w.u8(handle);
  QByteArray answer;
  if (int32_t r = call(wire::cmd::kReadOpenDbInfo, w.take(), &answer)) return r;
  wire::PayloadReader rd(answer);
  wire::DbInfoMsg m;
  if (!wire::get(rd, &m) || !rd.atEnd()) return badAnswer();
  fillDbInfo(info, m);
  return 0;
}

int32_t SyncReadAppBlock(uint8_t handle, SyncAppBlock* block) {
  return readBlock(wire::cmd::kReadAppBlock, handle, block);
}

int32_t SyncReadDBSortInfoBlock(uint8_t handle, SyncAppBlock* block) {
  return readBlock(wire::cmd::kReadSortBlock, handle, block);
}

// An empty block may come with a null buffer: dataSize 0 sends a blob of no bytes.
int32_t SyncWriteAppBlock(uint8_t handle, const SyncAppBlock* block) {
  if (!block || (block->dataSize > 0 && !block->buffer)) return kSyncErrLocalParameter;
  // The sizes are compared only when bufferSize is filled in. A block with dataSize 40 and
  // bufferSize 0 passes, one with dataSize 40 and bufferSize 20 does not.
  if (block->dataSize > block->bufferSize && block->bufferSize > 0) return kSyncErrLocalParameter;
  wire::PayloadWriter w(block->dataSize + 8);
  w.u8(handle);
  w.blob(reinterpret_cast<const char*>(block->buffer), block->dataSize);
  return call(wire::cmd::kWriteAppBlock, w.take());
}

int32_t SyncChangeCategory(uint8_t handle, uint8_t fromCategory, uint8_t toCategory) {
  // Categories run from 0 to 15; a larger number is refused without an exchange.
  if (fromCategory > 15 || toCategory > 15) return kSyncErrBadArgument;
  wire::PayloadWriter w;
  w.u8(handle);
  w.u8(fromCategory);
  w.u8(toCategory);
  return call(wire::cmd::kChangeCategory, w.take());
}

int32_t SyncGetDBRecordCount(uint8_t handle, uint16_t* count) {
  if (!count) return kSyncErrLocalParameter;
  wire::PayloadWriter w;
  w.u8(handle);
  QByteArray answer;
  if (int32_t r = call(wire::cmd::kGetRecordCount, w.take(), &answer)) return r;
  wire::PayloadReader rd(answer);
  const uint16_t n = rd.u16();
  if (!rd.ok() || !rd.atEnd()) return badAnswer();
  *count = n;
  return 0;
}

// Fetches the ids in pieces, each request starting at the position reached so far. For 10000 ids
// it asks for 8192 from position 0, and after a full answer for 1808 from position 8192. The
// buffer must hold 4 * count bytes. On an error it may already hold the ids of earlier pieces.
int32_t SyncReadPositionXMap(uint8_t handle, uint16_t count, uint8_t* ids) {
  if (count > 0 && !ids) return kSyncErrLocalParameter;
  uint16_t got = 0;
  while (got < count) {
    wire::PayloadWriter w;
    w.u8(handle);
    w.u16(got);
    w.u16(static_cast<uint16_t>(qMin<int>(count - got, 8192)));
    QByteArray answer;
    if (int32_t r = call(wire::cmd::kReadPositionMap, w.take(), &answer)) return r;
    wire::PayloadReader rd(answer);
    const uint16_t n = rd.u16();
    // Keeps got + n within count, and so the writes below within the caller's buffer.
    if (!rd.ok() || n > count - got) return badAnswer();
    // An id takes three bytes on the wire and four in the map: 0x012345 is stored as 00 01 23 45.
    for (uint16_t i = 0; i < n; ++i) {
      // The caller's map holds each id in four bytes, high byte first.
      platform::writeBE<uint32_t>(ids + 4 * (got + i), rd.u24());
    }
    if (!rd.ok() || !rd.atEnd()) return badAnswer();
    got = static_cast<uint16_t>(got + n);
    // An empty piece means that the database has no more records. Without this the loop would ask
    // for the same position forever.
    if (n == 0) break;
  }
  // Fewer records than asked for: the rest of the buffer holds no ids.
  if (got < count) std::memset(ids + 4 * got, 0, 4 * static_cast<size_t>(count - got));
  return 0;
}

// Works like readBlock, with the version and the backed-up mark ahead of the data. These two and
// dataSize are filled in even when the buffer is too small, so the caller can allocate dataSize
// bytes and ask again.
int32_t SyncReadAppPreference(SyncAppPrefBlock* block) {
  if (!block || (block->bufferSize > 0 && !block->buffer)) return kSyncErrLocalParameter;
  wire::PayloadWriter w;
  w.u32(block->creator);
  w.u16(block->prefId);
  QByteArray answer;
  if (int32_t r = call(wire::cmd::kReadAppPreference, w.take(), &answer)) return r;
  wire::PayloadReader rd(answer);
  const uint16_t version = rd.u16();
  const uint8_t backedUp = rd.u8();
  qsizetype size = 0;
  const char* data = rd.blobView(wire::kMaxBlockData, &size);
  if (!rd.ok() || !rd.atEnd()) return badAnswer();
  block->version = version;
  block->backedUp = backedUp;
  block->dataSize = static_cast<uint16_t>(size);
  if (size > block->bufferSize) return kSyncErrBufferTooSmall;
  if (size > 0) std::memcpy(block->buffer, data, static_cast<size_t>(size));
  return 0;
}

int32_t SyncDeleteAllRecords(uint8_t handle) { return handleOnly(wire::cmd::kDeleteAllRecords, handle); }
int32_t SyncPurgeDeleted(uint8_t handle) { return handleOnly(wire::cmd::kPurgeDeleted, handle); }
int32_t SyncClearSyncFlags(uint8_t handle) { return handleOnly(wire::cmd::kClearSyncFlags, handle); }
int32_t SyncResetRecordIndex(uint8_t handle) { return handleOnly(wire::cmd::kResetRecordIndex, handle); }

// The same range check as in SyncChangeCategory; the category travels as one byte after the
// handle.
int32_t SyncPurgeAllRecsInCategory(uint8_t handle, uint8_t category) {
  if (category > 15) return kSyncErrBadArgument;
  wire::PayloadWriter w;
  w.u8(handle);
  w.u8(category);
  return call(wire::cmd::kPurgeCategory, w.take());
}
