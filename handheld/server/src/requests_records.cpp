// Requests on records and resources: reads (with read-ahead by index), writes, deletes,
// purges and sync flags.
#include "server_p.h"
#include "wire/commands.h"

namespace handheld {

namespace {

// The same code writable() gives for an unknown handle, so reads and writes fail alike.
constexpr quint32 kNoFilesOpen = 0x400D;
// The record's data is larger than the room the desktop stated in its request.
constexpr quint32 kBufferTooSmall = 0x4012;
// A record request met a resource database, or the other way round.
constexpr quint32 kBadOperation = 0x400E;

// Only the data is measured against the room, not the fields or the index sent with it, so a
// record of exactly that size still goes.
Answer oneRecord(const Record& rec, int index, uint32_t room) {
  if (static_cast<uint32_t>(rec.data.size()) > room) return Answer::error(kBufferTooSmall);
  wire::PayloadWriter w(rec.data.size() + 12);
  wire::put(w, rec.id, rec.attributes, rec.category, rec.data.constData(), rec.data.size());
  w.u16(static_cast<uint16_t>(index));
  return ok(w);
}

}  // namespace

// Counts every index in the fault plan itself, because handle() leaves these two types uncounted.
// The answer is a count, the entries, and the code that ended the run. With first 5, maxCount 10
// and records up to index 7, it holds three entries and kNotFound; an end of 0 means the batch
// stopped without an error to report.
Answer SyncServer::Impl::readAhead(uint8_t type, wire::PayloadReader& r) {
  const bool resources = type == wire::cmd::kReadResourceAt;
  const uint8_t handle = r.u8();
  const uint16_t first = r.u16();
  const uint16_t maxCount = r.u16();
  const uint32_t budget = r.u32();
  const uint32_t room = r.u32();
  if (!r.ok()) return Answer::error(code::kBadArgument);
  OpenDb* o = openDb(handle);
  if (!o) return Answer::error(kNoFilesOpen);
  if (o->db->isResourceDb() != resources) return Answer::error(kBadOperation);
  const char* name = wire::cmd::callName(type);

  wire::PayloadWriter entries;
  uint16_t count = 0;
  quint32 end = 0;
  bool drop = false;
  // An int can step past 0xFFFF and end the loop, where a 16-bit index would wrap to 0. The limits
  // below apply only once something is gathered, so the first index is tried even with a maxCount
  // or budget of 0.
  for (int index = first; index <= 0xFFFF; ++index) {
    const QByteArray* data = nullptr;
    const Record* rec = resources ? nullptr : o->db->recordAt(index);
    const Resource* res = resources ? o->db->resourceAt(index) : nullptr;
    if (rec) data = &rec->data;
    if (res) data = &res->data;
    // Stop before a call that would not fit; that index is asked for again.
    if (count > 0 &&
        (count >= maxCount || (data && static_cast<uint32_t>(entries.size() + data->size()) > budget)))
      break;
    // This index is one call of the request, for the fault plan.
    const quint32 f = fault(name);
    // A crash throws away the entries gathered so far, while a planned drop still lets them go out
    // first.
    if (f == kCrash) {
      Answer a;
      a.drop = a.crash = true;
      return a;
    }
    if (f == kDropLine) {
      drop = true;
      break;
    }
    // The entries before this index stay valid and the planned code travels behind them as the
    // end. A planned cancel comes this way too, after fault() has set the cancelled flag.
    if (f != 0) {
      end = f;
      break;
    }
    // Tested after the fault plan, so an index past the end counts as a call and a planned fault
    // there wins over kNotFound.
    if (!data) {
      end = code::kNotFound;
      break;
    }
    if (static_cast<uint32_t>(data->size()) > room) {
      end = kBufferTooSmall;
      break;
    }
    // From here data is set, so exactly one of rec and res is non-null and the other branch may
    // use res.
    if (rec) {
      wire::put(entries, rec->id, rec->attributes, rec->category, rec->data.constData(), rec->data.size());
    } else {
      wire::ResourceMsg m;
      m.type = res->type;
      m.id = res->id;
      m.data = res->data.constData();
      m.size = res->data.size();
      wire::put(entries, m);
    }
    ++count;
  }
  // With nothing gathered there is no answer to send first, so the line dies on this request.
  if (drop && count == 0) {
    Answer a;
    a.drop = true;
    return a;
  }
  // A first index that answers a failure is answered as that failure.
  if (count == 0 && end != 0) return Answer::error(end);
  // The gathered entries go out with an end of 0, and run() then drops the line on the next
  // request without handling it.
  if (drop) dropAtNextRequest = true;
  wire::PayloadWriter w(entries.size() + 8);
  w.u16(count);
  w.raw(entries.constData(), entries.size());
  w.u32(end);
  return ok(w);
}

// The first record is the call the request was counted as (in handle()); the records
// after it go only while they are found, fit the room and the byte budget, and their
// calls would fire no planned fault. The read that meets the end, a record too large or
// a fault is so always a request of its own, answered as an unbatched read was.
Answer SyncServer::Impl::readNext(uint8_t type, wire::PayloadReader& r) {
  const uint8_t handle = r.u8();
  const uint8_t category = type == wire::cmd::kReadNextInCategory ? r.u8() : 0;
  const uint16_t maxCount = r.u16();
  const uint32_t budget = r.u32();
  const uint32_t room = r.u32();
  // The first record goes out whatever the limits say, so a maxCount of 0 could not be honoured.
  if (!r.ok() || category > 15 || maxCount == 0) return Answer::error(code::kBadArgument);
  OpenDb* o = openDb(handle);
  if (!o) return Answer::error(kNoFilesOpen);
  // Both the first search and the later ones go through here, so a batch keeps to one filter. A
  // negative result means no further match.
  const auto next = [&](int from) {
    return type == wire::cmd::kReadNextChanged ? o->db->nextModified(from)
                                               : o->db->nextInCategory(from, category);
  };
  int index = next(o->cursor);
  if (index < 0) return Answer::error(code::kNotFound);
  const Record* rec = o->db->recordAt(index);
  // The cursor has not moved yet, so a repeat of the request with more room finds the same record.
  if (static_cast<uint32_t>(rec->data.size()) > room) return Answer::error(kBufferTooSmall);

  const char* name = wire::cmd::callName(type);
  NextBatch batch;
  batch.handle = handle;
  batch.request = name;
  // Taken after handle() counted the first record and before the calls for the others, so
  // handBackNext() can return here and count again only what was kept.
  batch.trackerBefore = tracker;
  batch.callsBefore = calls;
  // How many records may follow the first. With maxCount 10, a fault planned for the fourth call
  // and one call counted, callsBeforeFault() gives 2, so three records go out and the fourth call
  // is a request of its own.
  const int free = qMin<int>(maxCount - 1, callsBeforeFault(QString::fromLatin1(name)));
  wire::PayloadWriter entries(rec->data.size() + 12);
  for (;;) {
    wire::put(entries, rec->id, rec->attributes, rec->category, rec->data.constData(), rec->data.size());
    // The index goes with each record because these reads skip records that do not match, so the
    // desktop cannot work it out from the position.
    entries.u16(static_cast<uint16_t>(index));
    batch.indexes.append(index);
    // Moves only past records that are in the answer. One that fails the size test below is found
    // again by the next request.
    o->cursor = index + 1;
    if (batch.indexes.size() > free) break;
    index = next(o->cursor);
    if (index < 0) break;
    rec = o->db->recordAt(index);
    const uint32_t size = static_cast<uint32_t>(rec->data.size());
    // The first record never meets the budget, only the room; the budget limits what is added to
    // it.
    if (size > room || static_cast<uint32_t>(entries.size()) + size > budget) break;
    // One call of the request each; none fires, as counted above.
    fault(name);
  }
  wire::PayloadWriter w(entries.size() + 2);
  w.u16(static_cast<uint16_t>(batch.indexes.size()));
  w.raw(entries.constData(), entries.size());
  // A lone record was the request itself and cannot be given back, so nextBatch stays inactive as
  // handle() left it.
  if (batch.indexes.size() > 1) {
    batch.active = true;
    nextBatch = std::move(batch);
  }
  return ok(w);
}

// The desktop handed out only the first `taken` records of the last next-read answer:
// the cursor goes back to after the last of them, and the calls of the others are
// uncounted.
Answer SyncServer::Impl::handBackNext(wire::PayloadReader& r) {
  const uint8_t handle = r.u8();
  const uint16_t taken = r.u16();
  // At least the first record must be kept, and at least one must be returned, so a batch of three
  // accepts only 1 or 2.
  if (!r.ok() || !nextBatch.active || nextBatch.handle != handle || taken == 0 ||
      taken >= nextBatch.indexes.size())
    return Answer::error(code::kBadArgument);
  OpenDb* o = openDb(handle);
  if (!o) return Answer::error(kNoFilesOpen);
  // A batch can be handed back once; a second attempt is refused by the test above.
  nextBatch.active = false;
  // With indexes 2, 5 and 9 and taken 2, the cursor becomes 6, so the record at 9 is found again.
  o->cursor = nextBatch.indexes[taken - 1] + 1;
  tracker = nextBatch.trackerBefore;
  calls = nextBatch.callsBefore;
  // Starts at 1 because the restored counts already include the first record. The results can be
  // ignored: these same calls fired nothing when they were first counted.
  for (int i = 1; i < taken; ++i) fault(nextBatch.request);
  return ok();
}

// Grants the desktop a number of writes and a run of ids for them, which writeRecords() then holds
// it to. An answer of 0 and 0 grants nothing and is still a success.
Answer SyncServer::Impl::reserveWrites(wire::PayloadReader& r) {
  const uint8_t handle = r.u8();
  const uint16_t wanted = r.u16();
  if (!r.ok()) return Answer::error(code::kBadArgument);
  quint32 c = 0;
  OpenDb* o = writable(handle, &c);
  if (!o) return Answer::error(c);
  if (o->db->isResourceDb()) return Answer::error(kBadOperation);
  // Promise no write that would be refused: none past a planned fault, none past the
  // 65535 records a database holds. The ids are the database's own fresh ones, never
  // handed out before.
  const qint64 room = 0xFFFF - o->db->entryCount();
  const qint64 limit = qMin(qMin(qint64(wanted), qint64(callsBeforeFault("SyncWriteRemoteRecord"))), room);
  // With 100 wanted, two calls before a planned fault and 65500 entries in the database, the
  // smallest of 100, 2 and 35 is granted: 2.
  int granted = int(qBound(qint64(0), limit, qint64(0xFFFF)));
  const quint32 first = granted > 0 ? o->db->reserveIds(granted) : 0;
  // An id of 0 means none were reserved, and writeRecords() refuses such an id, so the grant falls
  // to nothing.
  if (first == 0) granted = 0;
  wire::PayloadWriter w;
  w.u16(static_cast<uint16_t>(granted));
  w.u24(first);
  if (granted > 0) grant = Grant{true, handle, granted};
  return ok(w);
}

// Reads the whole batch before it changes anything, then writes record by record. An error partway
// leaves the records before it written.
Answer SyncServer::Impl::writeRecords(wire::PayloadReader& r) {
  const uint8_t handle = r.u8();
  const uint16_t count = r.u16();
  QList<Record> records;
  for (uint16_t i = 0; i < count && r.ok(); ++i) {
    wire::RecordMsg m;
    if (!wire::get(r, &m)) break;
    Record rec;
    rec.id = m.id;
    rec.attributes = m.attributes;
    rec.category = m.category;
    // Copies the bytes, so the record owns its data.
    rec.data = QByteArray(m.data, m.size);
    records.append(rec);
  }
  // A batch that is cut short, or has bytes left over, is refused before the grant or the database
  // is touched.
  if (!r.ok() || !r.atEnd() || records.size() != count) return Answer::error(code::kBadArgument);
  // Only writes that were promised, on the handle they were promised for.
  if (!grant.active || grant.handle != handle || count > grant.left) return Answer::error(code::kBadArgument);
  quint32 c = 0;
  OpenDb* o = writable(handle, &c);
  if (!o) return Answer::error(c);
  // The batch is charged in full before the first write, so one that fails midway still uses up
  // its share. A grant of 10 has 6 left after a batch of 4.
  grant.left -= count;
  uint16_t done = 0;
  for (Record& rec : records) {
    if (rec.id == 0) return Answer::error(code::kBadArgument);
    // This name must match the one reserveWrites() passes to callsBeforeFault(), or the grant
    // would be measured against another count.
    const quint32 f = fault("SyncWriteRemoteRecord");
    if (f == kDropLine || f == kCrash) {
      Answer a;
      a.drop = true;
      a.crash = f == kCrash;
      return a;
    }
    if (f != 0) return Answer::error(f);
    if (const quint32 e = o->db->writeRecord(rec)) return Answer::error(e);
    ++done;
  }
  wire::PayloadWriter w;
  w.u16(done);
  return ok(w);
}

// The last family handle() tries. Each case reads its fields in wire order and checks them before
// it looks up the handle.
Answer SyncServer::Impl::recordRequest(uint8_t type, wire::PayloadReader& r, bool* known) {
  *known = true;
  wire::PayloadWriter w;
  switch (type) {
    case wire::cmd::kReserveWrites:
      return reserveWrites(r);
    case wire::cmd::kWriteRecords:
      return writeRecords(r);
    case wire::cmd::kReadRecordAt:
    case wire::cmd::kReadResourceAt:
      return readAhead(type, r);
    case wire::cmd::kReadRecordById: {
      const uint8_t handle = r.u8();
      const uint32_t id = r.u24();
      const uint32_t room = r.u32();
      if (!r.ok()) return Answer::error(code::kBadArgument);
      OpenDb* o = openDb(handle);
      if (!o) return Answer::error(kNoFilesOpen);
      int index = -1;
      // A read by id leaves the cursor alone, so it does not disturb a run of next reads.
      const Record* rec = o->db->recordById(id, &index);
      if (!rec) return Answer::error(code::kNotFound);
      return oneRecord(*rec, index, room);
    }
    case wire::cmd::kReadNextChanged:
    case wire::cmd::kReadNextInCategory:
      return readNext(type, r);
    case wire::cmd::kHandBackNext:
      return handBackNext(r);
    case wire::cmd::kWriteRecord: {
      const uint8_t handle = r.u8();
      Record rec;
      rec.id = r.u24();
      rec.attributes = r.u8();
      rec.category = r.u8();
      // No length is sent: the data is whatever remains of the payload, possibly nothing.
      const qsizetype size = r.remaining();
      const char* data = r.raw(size);
      if (!r.ok() || rec.category > 15) return Answer::error(code::kBadArgument);
      rec.data = QByteArray(data, size);
      quint32 c = 0;
      OpenDb* o = writable(handle, &c);
      if (!o) return Answer::error(c);
      if (o->db->isResourceDb()) return Answer::error(kBadOperation);
      if (const quint32 e = o->db->writeRecord(rec)) return Answer::error(e);
      w.u24(rec.id);
      return ok(w);
    }
    case wire::cmd::kWriteResource: {
      const uint8_t handle = r.u8();
      Resource res;
      res.type = r.u32();
      res.id = r.u16();
      const qsizetype size = r.remaining();
      const char* data = r.raw(size);
      if (!r.ok()) return Answer::error(code::kBadArgument);
      res.data = QByteArray(data, size);
      quint32 c = 0;
      OpenDb* o = writable(handle, &c);
      if (!o) return Answer::error(c);
      if (!o->db->isResourceDb()) return Answer::error(kBadOperation);
      // The database's code is passed straight on; a code of 0 makes this a success with an empty
      // payload.
      return Answer::error(o->db->writeResource(res));
    }
    case wire::cmd::kDeleteRecord: {
      const uint8_t handle = r.u8();
      const uint32_t id = r.u24();
      if (!r.ok()) return Answer::error(code::kBadArgument);
      quint32 c = 0;
      OpenDb* o = writable(handle, &c);
      if (!o) return Answer::error(c);
      // Removing a record can shift the ones after it, so the change runs inside keepCursors().
      keepCursors(o->db, [&] { c = o->db->removeRecord(id); });
      return Answer::error(c);
    }
    case wire::cmd::kDeleteAllRecords:
    case wire::cmd::kPurgeDeleted:
    case wire::cmd::kClearSyncFlags:
    case wire::cmd::kPurgeCategory: {
      const uint8_t handle = r.u8();
      // Only a category purge carries this byte; reading it for the others would run past their
      // payload.
      const uint8_t category = type == wire::cmd::kPurgeCategory ? r.u8() : 0;
      if (!r.ok() || category > 15) return Answer::error(code::kBadArgument);
      quint32 c = 0;
      OpenDb* o = writable(handle, &c);
      if (!o) return Answer::error(c);
      Database* db = o->db;
      keepCursors(db, [&] {
        switch (type) {
          case wire::cmd::kDeleteAllRecords:
            c = db->removeAllRecords();
            break;
          case wire::cmd::kPurgeDeleted:
            c = db->purgeDeleted();
            break;
          case wire::cmd::kClearSyncFlags:
            c = db->clearSyncFlags();
            break;
          // The outer cases let in four types, so only kPurgeCategory can get here.
          default:
            c = db->purgeCategory(category);
            break;
        }
      });
      return Answer::error(c);
    }
    default:
      *known = false;
      return {};
  }
}

}  // namespace handheld
