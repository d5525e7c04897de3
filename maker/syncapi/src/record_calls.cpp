// The conduits' record and resource calls. Reads by index fetch the records that follow
// in the same answer and serve the next calls from them, until anything that changes
// records is sent; the handheld counts each record so fetched as one call of its own
// (for its fault plan), and stops a fetch at the first record that does not answer 0,
// whose result is given when that index is asked for.
#include <algorithm>
#include <cstring>

#include "session.h"
#include "wire/messages.h"

using namespace syncapi;

namespace {

constexpr uint16_t kMaxAhead = 512;
// Bytes of records fetched in one answer: smaller on a serial line, where a damaged
// frame is sent again whole.
constexpr uint32_t kAheadBytesStream = 32768;
constexpr uint32_t kAheadBytesSerial = 4096;

bool validBuffer(const void* buffer, uint16_t size) { return size == 0 || buffer != nullptr; }

int32_t fillRecord(SyncRecordBlock* b, uint32_t id, uint8_t attributes, uint8_t category, const char* data,
                   qsizetype size) {
  b->dataSize = static_cast<uint32_t>(size);
  if (size > b->bufferSize) return kSyncErrBufferTooSmall;
  b->recordId = id;
  b->attributes = attributes;
  b->category = category;
  if (size > 0) std::memcpy(b->buffer, data, static_cast<size_t>(size));
  return 0;
}

int32_t fillResource(SyncResourceBlock* b, uint32_t type, uint16_t id, const char* data, qsizetype size) {
  b->dataSize = static_cast<uint32_t>(size);
  if (size > b->bufferSize) return kSyncErrBufferTooSmall;
  b->type = type;
  b->id = id;
  if (size > 0) std::memcpy(b->buffer, data, static_cast<size_t>(size));
  return 0;
}

uint32_t aheadBytes() {
  const Session& s = session();
  return s.link && s.link->channel()->reliable() ? kAheadBytesStream : kAheadBytesSerial;
}

// What the read-ahead holds for this index: 1 = an entry, 2 = the stored result of the
// index after the entries, 0 = nothing.
int lookUp(ReadAhead& ra, bool resources, uint16_t index, uint16_t room) {
  if (!ra.valid || ra.resources != resources || ra.room != room || index < ra.first) return 0;
  const size_t offset = index - ra.first;
  if (offset < ra.entries.size()) return 1;
  if (offset == ra.entries.size() && ra.endStatus != 0) return 2;
  return 0;
}

// Asks for entries from index on. 0 with ra filled (at least one entry), or the result.
int32_t fetch(uint8_t command, uint8_t handle, uint16_t index, uint16_t room, ReadAhead* ra) {
  wire::PayloadWriter w;
  w.u8(handle);
  w.u16(index);
  w.u16(kMaxAhead);
  w.u32(aheadBytes());
  w.u32(room);
  QByteArray answer;
  if (int32_t r = call(command, w.take(), &answer)) return r;
  const bool resources = command == wire::cmd::kReadResourceAt;
  wire::PayloadReader rd(answer);
  const uint16_t count = rd.u16();
  if (!rd.ok() || count > kMaxAhead || static_cast<uint32_t>(index) + count > 0xFFFF) return badAnswer();
  ra->valid = true;
  ra->resources = resources;
  ra->first = index;
  ra->room = room;
  ra->entries.assign(count, {});
  for (uint16_t i = 0; i < count; ++i) {
    CachedEntry& e = ra->entries[i];
    if (resources) {
      wire::ResourceMsg m;
      if (!wire::get(rd, &m) || m.size > room) return badAnswer();
      e.type = m.type;
      e.id = m.id;
      e.data = QByteArray(m.data, m.size);
    } else {
      wire::RecordMsg m;
      if (!wire::get(rd, &m) || m.size > room) return badAnswer();
      e.id = m.id;
      e.attributes = m.attributes;
      e.category = m.category;
      e.data = QByteArray(m.data, m.size);
    }
  }
  ra->endStatus = static_cast<int32_t>(rd.u32());
  if (!rd.ok() || !rd.atEnd()) return badAnswer();
  if (count == 0) {
    const int32_t r = ra->endStatus;
    ra->valid = false;
    return r != 0 ? r : badAnswer();
  }
  return 0;
}

// A single record in an answer: the record and its index.
int32_t readOne(uint8_t command, const QByteArray& request, SyncRecordBlock* b) {
  QByteArray answer;
  if (int32_t r = call(command, request, &answer)) return r;
  wire::PayloadReader rd(answer);
  wire::RecordMsg m;
  wire::get(rd, &m);
  const uint16_t index = rd.u16();
  if (!rd.ok() || !rd.atEnd()) return badAnswer();
  b->index = index;
  return fillRecord(b, m.id, m.attributes, m.category, m.data, m.size);
}

}  // namespace

namespace {

// The entry for an index, from what was read ahead or from a new fetch; 0 with *entry
// set, or the index's result.
int32_t entryAt(uint8_t command, uint8_t handle, uint16_t index, uint16_t room, const CachedEntry** entry) {
  Session& s = session();
  if (!s.link) return kSyncErrNotInitialised;
  const bool resources = command == wire::cmd::kReadResourceAt;
  ReadAhead& ra = s.readAhead[handle];
  int found = lookUp(ra, resources, index, room);
  if (found == 0) {
    if (int32_t r = fetch(command, handle, index, room, &ra)) {
      s.readAhead.erase(handle);
      return r;
    }
    found = 1;
  }
  if (found == 2) {
    const int32_t r = ra.endStatus;
    s.readAhead.erase(handle);
    return r;
  }
  *entry = &ra.entries[index - ra.first];
  return 0;
}

}  // namespace

int32_t SyncReadRecordAt(SyncRecordBlock* b) {
  if (!b || !validBuffer(b->buffer, b->bufferSize)) return kSyncErrLocalParameter;
  const CachedEntry* e = nullptr;
  if (int32_t r = entryAt(wire::cmd::kReadRecordAt, b->handle, b->index, b->bufferSize, &e)) return r;
  return fillRecord(b, e->id, e->attributes, e->category, e->data.constData(), e->data.size());
}

int32_t SyncReadResRecordByIndex(SyncResourceBlock* b) {
  if (!b || !validBuffer(b->buffer, b->bufferSize)) return kSyncErrLocalParameter;
  const CachedEntry* e = nullptr;
  if (int32_t r = entryAt(wire::cmd::kReadResourceAt, b->handle, b->index, b->bufferSize, &e)) return r;
  return fillResource(b, e->type, static_cast<uint16_t>(e->id), e->data.constData(), e->data.size());
}

int32_t SyncReadRecordById(SyncRecordBlock* b) {
  if (!b || !validBuffer(b->buffer, b->bufferSize)) return kSyncErrLocalParameter;
  if (b->recordId > 0xFFFFFF) return kSyncErrBadArgument;
  wire::PayloadWriter w;
  w.u8(b->handle);
  w.u24(b->recordId);
  w.u32(b->bufferSize);
  return readOne(wire::cmd::kReadRecordById, w.take(), b);
}

namespace {

// Next reads ahead: the first fetch asks for one record, each fetch that follows a batch
// read to its end asks for twice as many, up to this; a batch that has to be given back
// starts it over (reads mixed with other requests then cost what they did unbatched).
constexpr uint16_t kMaxNextAhead = 512;

// "Next changed" and "next in category": from the batch fetched ahead, or a new fetch.
// The handheld fetches only records whose reads would succeed and fire no planned fault,
// so the call that meets the end (0x4003), a record too large for the room, or a fault
// is always asked of the handheld itself, as before.
int32_t readNext(uint8_t command, uint8_t category, SyncRecordBlock* b) {
  Session& s = session();
  if (!s.link) return kSyncErrNotInitialised;
  NextAhead& n = s.next;
  const bool same = n.valid && n.command == command && n.handle == b->handle && n.category == category &&
                    n.room == b->bufferSize;
  if (same && n.taken < n.entries.size()) {
    // What the call would have answered had it gone out now.
    if (s.link->failed()) return s.link->failure();
    if (s.link->cancelledByRelay()) return kSyncErrDesktopCancelled;
    const CachedEntry& e = n.entries[n.taken++];
    b->index = e.index;
    return fillRecord(b, e.id, e.attributes, e.category, e.data.constData(), e.data.size());
  }
  if (same) n.most = static_cast<uint16_t>(std::min<int>(n.most * 2, kMaxNextAhead));
  const uint16_t most = n.most;
  wire::PayloadWriter w;
  w.u8(b->handle);
  if (command == wire::cmd::kReadNextInCategory) w.u8(category);
  w.u16(most);
  w.u32(aheadBytes());
  w.u32(b->bufferSize);
  QByteArray answer;
  // Gives back any other batch first.
  if (int32_t r = call(command, w.take(), &answer)) return r;
  wire::PayloadReader rd(answer);
  const uint16_t count = rd.u16();
  if (!rd.ok() || count == 0 || count > most) return badAnswer();
  std::vector<CachedEntry> entries(count);
  int last = -1;
  for (CachedEntry& e : entries) {
    wire::RecordMsg m;
    const bool got = wire::get(rd, &m);
    const uint16_t index = rd.u16();
    // The cursor only moves on: indexes rise.
    if (!got || !rd.ok() || m.size > b->bufferSize || index <= last) return badAnswer();
    last = index;
    e.id = m.id;
    e.index = index;
    e.attributes = m.attributes;
    e.category = m.category;
    e.data = QByteArray(m.data, m.size);
  }
  if (!rd.atEnd()) return badAnswer();
  n.valid = true;
  n.command = command;
  n.handle = b->handle;
  n.category = category;
  n.room = b->bufferSize;
  n.entries = std::move(entries);
  n.taken = 1;
  const CachedEntry& e = n.entries.front();
  b->index = e.index;
  return fillRecord(b, e.id, e.attributes, e.category, e.data.constData(), e.data.size());
}

}  // namespace

int32_t SyncReadNextChanged(SyncRecordBlock* b) {
  if (!b || !validBuffer(b->buffer, b->bufferSize)) return kSyncErrLocalParameter;
  return readNext(wire::cmd::kReadNextChanged, 0, b);
}

int32_t SyncReadNextRecInCategory(SyncRecordBlock* b) {
  if (!b || !validBuffer(b->buffer, b->bufferSize)) return kSyncErrLocalParameter;
  if (b->category > 15) return kSyncErrBadArgument;
  return readNext(wire::cmd::kReadNextInCategory, static_cast<uint8_t>(b->category), b);
}

namespace {

// Writes asked for in one grant, and the bytes held before they go out.
constexpr uint16_t kGrantWanted = 512;

int32_t writeNow(SyncRecordBlock* b) {
  wire::PayloadWriter w(static_cast<qsizetype>(b->dataSize) + 8);
  w.u8(b->handle);
  w.u24(b->recordId);
  w.u8(b->attributes);
  w.u8(static_cast<uint8_t>(b->category));
  w.raw(reinterpret_cast<const char*>(b->buffer), static_cast<qsizetype>(b->dataSize));
  QByteArray answer;
  if (int32_t r = call(wire::cmd::kWriteRecord, w.take(), &answer)) return r;
  wire::PayloadReader rd(answer);
  const uint32_t id = rd.u24();
  if (!rd.ok() || !rd.atEnd() || id == 0 || (b->recordId != 0 && id != b->recordId)) return badAnswer();
  b->recordId = id;
  return 0;
}

// Asks the handheld how many writes to this handle it will take without a refusal, and
// for ids for the new records among them. False when it promises none.
bool askForGrant(uint8_t handle) {
  Session& s = session();
  wire::PayloadWriter w;
  w.u8(handle);
  w.u16(kGrantWanted);
  QByteArray answer;
  if (call(wire::cmd::kReserveWrites, w.take(), &answer) != 0) return false;
  wire::PayloadReader rd(answer);
  const uint16_t granted = rd.u16();
  const uint32_t firstId = rd.u24();
  if (!rd.ok() || !rd.atEnd() || granted > kGrantWanted || (granted > 0 && firstId == 0) ||
      firstId + granted > 0x1000000) {
    badAnswer();
    return false;
  }
  if (granted == 0) return false;
  WriteBehind& wb = s.writes;
  wb.active = true;
  wb.handle = handle;
  wb.grantLeft = granted;
  wb.nextId = firstId;
  wb.idsLeft = granted;
  wb.count = 0;
  wb.batch = wire::PayloadWriter();
  return true;
}

}  // namespace

// A write is answered at once when the handheld has promised to take it (it refuses
// only for a bad handle, a full database or a planned fault, which it knows in advance);
// the writes so answered go out together before any other request, and a handheld that
// then refuses one breaks the link. Otherwise the write is one exchange.
int32_t SyncWriteRemoteRecord(SyncRecordBlock* b) {
  if (!b || (b->dataSize > 0 && !b->buffer)) return kSyncErrLocalParameter;
  if (b->recordId > 0xFFFFFF || b->category > 15) return kSyncErrBadArgument;
  // The handheld takes no record this large; it would say the same.
  if (b->dataSize > static_cast<uint32_t>(wire::kMaxRecordData)) return kSyncErrRemoteMemory;
  Session& s = session();
  if (!s.link) return kSyncErrNotInitialised;
  if (s.link->failed()) return s.link->failure();
  if (s.link->cancelledByRelay()) return kSyncErrDesktopCancelled;
  WriteBehind& wb = s.writes;
  if (wb.active && wb.handle != b->handle) {
    if (int32_t r = endWriteBehind()) return r;
  }
  const bool needId = b->recordId == 0;
  if (!wb.active || wb.grantLeft == 0 || (needId && wb.idsLeft == 0)) {
    if (int32_t r = endWriteBehind()) return r;
    if (!askForGrant(b->handle)) {
      if (s.link->failed()) return s.link->failure();
      return writeNow(b);
    }
  }
  s.readAhead.erase(b->handle);
  // A record written with an id among those still held for new records would meet one
  // of them later: they are given up, and the next new record asks for fresh ones.
  if (!needId && b->recordId >= wb.nextId && b->recordId < wb.nextId + wb.idsLeft) wb.idsLeft = 0;
  const uint32_t id = needId ? wb.nextId++ : b->recordId;
  if (needId) --wb.idsLeft;
  --wb.grantLeft;
  wire::put(wb.batch, id, b->attributes, static_cast<uint8_t>(b->category),
            reinterpret_cast<const char*>(b->buffer), static_cast<qsizetype>(b->dataSize));
  ++wb.count;
  b->recordId = id;
  if (static_cast<uint32_t>(wb.batch.size()) >= aheadBytes() || wb.grantLeft == 0) return flushWrites();
  return 0;
}

int32_t SyncWriteRemoteResource(const SyncResourceBlock* b) {
  if (!b || (b->dataSize > 0 && !b->buffer)) return kSyncErrLocalParameter;
  if (b->dataSize > static_cast<uint32_t>(wire::kMaxRecordData)) return kSyncErrRemoteMemory;
  wire::PayloadWriter w(static_cast<qsizetype>(b->dataSize) + 8);
  w.u8(b->handle);
  w.u32(b->type);
  w.u16(b->id);
  w.raw(reinterpret_cast<const char*>(b->buffer), static_cast<qsizetype>(b->dataSize));
  return call(wire::cmd::kWriteResource, w.take());
}

int32_t SyncDeleteRemoteRecord(uint8_t handle, uint32_t recordId) {
  if (recordId == 0 || recordId > 0xFFFFFF) return kSyncErrBadArgument;
  wire::PayloadWriter w;
  w.u8(handle);
  w.u24(recordId);
  return call(wire::cmd::kDeleteRecord, w.take());
}

int32_t SyncDeleteRemoteRecord(const SyncRecordBlock* b) {
  if (!b) return kSyncErrLocalParameter;
  return SyncDeleteRemoteRecord(b->handle, b->recordId);
}
