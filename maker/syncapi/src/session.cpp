/*
 * Holds the process's one sync session and carries requests to the handheld over its link.
 * Ordinary requests go through call(), which first hands back unread next-record batches, then
 * sends held writes, then drops the indexed read-ahead if the command may change records. The
 * first two steps talk to the link directly. An answer that breaks the protocol ends in
 * badAnswer(), which discards this local state and fails the link.
 */
#include "session.h"

#include <cstring>

#include "wire/messages.h"

namespace syncapi {

namespace {

Session gSession;

// Requests that leave every record as it was; the others drop the read-ahead.
bool keepsRecords(uint8_t command) {
  switch (command) {
    case wire::cmd::kYield:
    case wire::cmd::kReadUserBlock:
    case wire::cmd::kReadProdCompInfo:
    case wire::cmd::kReadSystemInfo:
    case wire::cmd::kReadCardInfo:
    case wire::cmd::kReadDbList:
    case wire::cmd::kGetOsVersion:
    case wire::cmd::kFindDbByName:
    case wire::cmd::kFindDbByTypeCreator:
    case wire::cmd::kReadFeature:
    case wire::cmd::kReadNetSyncInfo:
    case wire::cmd::kReadSysDateTime:
    case wire::cmd::kWriteHandheldLog:
    case wire::cmd::kOpenDb:
    case wire::cmd::kReadOpenDbInfo:
    case wire::cmd::kReadAppBlock:
    case wire::cmd::kWriteAppBlock:
    case wire::cmd::kReadSortBlock:
    case wire::cmd::kGetRecordCount:
    case wire::cmd::kReadPositionMap:
    case wire::cmd::kReadAppPreference:
    case wire::cmd::kResetRecordIndex:
    // The indexed reads must stay listed: their fetch keeps a reference into readAhead across
    // call(), and clearing it would leave that reference dangling.
    case wire::cmd::kReadRecordAt:
    case wire::cmd::kReadRecordById:
    case wire::cmd::kReadNextChanged:
    case wire::cmd::kReadNextInCategory:
    case wire::cmd::kReadResourceAt:
      return true;
    default:
      return false;
  }
}

}  // namespace

Session& session() { return gSession; }

// Forgets the batch without telling the handheld; settleNextReads is the one that hands unread
// records back.
void dropNextReads() {
  NextAhead& n = gSession.next;
  n.valid = false;
  n.entries.clear();
  n.taken = 0;
  n.most = 1;
}

int32_t settleNextReads() {
  Session& s = gSession;
  NextAhead& n = s.next;
  if (!n.valid) return 0;
  n.valid = false;
  const size_t left = n.entries.size() - n.taken;
  const uint16_t taken = static_cast<uint16_t>(n.taken);
  const uint8_t handle = n.handle;
  n.entries.clear();
  n.taken = 0;
  // A batch read to its end owes nothing. Returning before most is reset lets readNext grow its
  // fetches: 1, 2, 4 and so on up to 512.
  if (left == 0) return 0;
  // Something other than reading on came between: start small again.
  n.most = 1;
  if (!s.link) return kSyncErrNotInitialised;
  wire::PayloadWriter w;
  w.u8(handle);
  w.u16(taken);
  QByteArray answer;
  s.lastExchange.start();
  const int32_t r = s.link->transact(wire::cmd::kHandBackNext, w.take(), &answer);
  if (s.link->failed()) return s.link->failure();
  // A handheld that does not take them back would skip records at the next read.
  if (r != 0 || !answer.isEmpty()) return badAnswer();
  return 0;
}

// Sends the held writes as one request and, on success, leaves the grant open so more may follow.
// Going through call() would close it.
int32_t flushWrites() {
  Session& s = gSession;
  WriteBehind& wb = s.writes;
  if (!wb.active || wb.count == 0) return 0;
  if (!s.link) return kSyncErrNotInitialised;
  wire::PayloadWriter w(wb.batch.size() + 4);
  w.u8(wb.handle);
  w.u16(wb.count);
  w.raw(wb.batch.constData(), wb.batch.size());
  const uint16_t sent = wb.count;
  wb.batch = wire::PayloadWriter();
  wb.count = 0;
  QByteArray answer;
  s.lastExchange.start();
  const int32_t r = s.link->transact(wire::cmd::kWriteRecords, w.take(), &answer);
  if (r != 0) {
    wb.active = false;
    // The handheld refused writes it had promised to take: they were answered 0 here.
    return s.link->failed() ? r : badAnswer();
  }
  wire::PayloadReader rd(answer);
  const uint16_t done = rd.u16();
  // The callers were already told 0 for these writes, so 11 done out of 12 sent is a failure of
  // the whole link, not a partial success.
  if (!rd.ok() || !rd.atEnd() || done != sent) {
    wb.active = false;
    return badAnswer();
  }
  return 0;
}

// Closes the grant even when the flush fails; its unused writes and reserved ids are given up.
int32_t endWriteBehind() {
  const int32_t r = flushWrites();
  gSession.writes.active = false;
  return r;
}

int32_t call(uint8_t command, const QByteArray& payload, QByteArray* response) {
  Session& s = gSession;
  if (!s.link) return kSyncErrNotInitialised;
  // Next-read records fetched ahead and not handed out go back before anything else.
  if (int32_t r = settleNextReads()) return r;
  if (int32_t r = endWriteBehind()) return r;
  if (!keepsRecords(command)) s.readAhead.clear();
  // Tested after the settling steps, so held writes are still handed to the link on a cancelled
  // sync. kEndOfSync passes so that the sync can be closed.
  if (s.link->cancelledByRelay() && command != wire::cmd::kEndOfSync) return kSyncErrDesktopCancelled;
  QByteArray scratch;
  s.lastExchange.start();
  const int32_t result = s.link->transact(command, payload, response ? response : &scratch);
  if (s.link->cancelledByRelay() && command != wire::cmd::kEndOfSync) return kSyncErrDesktopCancelled;
  return result;
}

int32_t badAnswer() {
  Session& s = gSession;
  s.readAhead.clear();
  dropNextReads();
  s.writes.active = false;
  return s.link ? s.link->fail(kSyncErrBadAnswer) : kSyncErrBadAnswer;
}

void fillDbInfo(SyncDbInfo* out, const wire::DbInfoMsg& m) {
  std::memset(out, 0, sizeof *out);
  out->card = m.card;
  out->attributes = m.attributes;
  out->type = m.type;
  copyText(out->name, sizeof out->name, m.name);
  out->creator = m.creator;
  out->version = m.version;
  out->modificationNumber = m.modificationNumber;
  out->created = m.created;
  out->modified = m.modified;
  out->lastBackup = m.lastBackup;
  out->miscFlags = m.miscFlags;
  out->inRom = m.inRom ? 1 : 0;
  out->recordCount = m.recordCount;
}

// Cuts the text to leave room for a terminator and zeroes the rest: a 32-byte field keeps at most
// 31 bytes. A size of 0 must return early, or size - 1 would wrap round.
void copyText(char* field, size_t size, const QByteArray& text) {
  if (size == 0) return;
  const size_t n = std::min(static_cast<size_t>(text.size()), size - 1);
  std::memcpy(field, text.constData(), n);
  std::memset(field + n, 0, size - n);
}

QByteArray fieldText(const char* field, size_t size) {
  if (!field) return {};
  // strnlen stops at size, so a field filled to its last byte needs no terminator.
  return QByteArray(field, static_cast<qsizetype>(strnlen(field, size)));
}

}  // namespace syncapi
