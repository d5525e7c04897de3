// Requests on whole databases: open, create, close, delete, information, blocks,
// categories, counts, position map, preferences.
#include "server_p.h"
#include "wire/commands.h"

namespace handheld {

namespace {

constexpr uint8_t kModeRead = 0x80;
constexpr uint8_t kModeWrite = 0x40;
constexpr uint8_t kModeExclusive = 0x20;
constexpr uint8_t kCloseUpdateBackupDate = 0x80;
constexpr quint32 kTooManyFiles = 0x10004403;
constexpr quint32 kNoFilesOpen = 0x400D;

}  // namespace

// Null for a handle that is not open. The pointer leads into handles, so it is good only until
// that handle is erased.
OpenDb* SyncServer::Impl::openDb(uint8_t handle) {
  const auto it = handles.find(handle);
  return it == handles.end() ? nullptr : &it->second;
}

// The gate for requests that change a database: the handle must be open, opened with the write
// bit, and its database must not be in ROM. On null, code holds the answer to send; otherwise it
// is 0.
OpenDb* SyncServer::Impl::writable(uint8_t handle, quint32* code) {
  OpenDb* o = openDb(handle);
  if (!o) {
    *code = kNoFilesOpen;
    return nullptr;
  }
  if (!(o->mode & kModeWrite) || o->db->isInRom()) {
    *code = code::kReadOnly;
    return nullptr;
  }
  *code = 0;
  return o;
}

// Runs a change that may remove records while keeping each open handle's reading place. With the
// cursor at 3 after ids 10, 11 and 12, a change that removes 11 leaves two of them, so the cursor
// becomes 2 and the next record is neither skipped nor repeated. The change must not close a
// handle on this database, because before holds pointers into handles.
void SyncServer::Impl::keepCursors(Database* db, const std::function<void()>& change) {
  // Ids of the records before each cursor on this database; afterwards the cursor is
  // the number of them that are left.
  std::map<OpenDb*, QList<quint32>> before;
  for (auto& [h, o] : handles) {
    if (o.db != db) continue;
    QList<quint32>& ids = before[&o];
    for (int i = 0; i < o.cursor; ++i) {
      if (const Record* rec = db->recordAt(i)) ids.append(rec->id);
    }
  }
  change();
  for (auto& [o, ids] : before) {
    int kept = 0;
    for (quint32 id : ids) kept += db->recordById(id) ? 1 : 0;
    o->cursor = kept;
  }
}

// Answers the requests on databases and clears known for a type it does not handle, so the caller
// can tell that from a real answer. Each case reads all its fields and checks r.ok() before it
// touches the device, so a truncated request changes nothing. Open and create hand out the handle
// that the later requests name.
Answer SyncServer::Impl::dbRequest(uint8_t type, wire::PayloadReader& r, bool* known) {
  *known = true;
  wire::PayloadWriter w;
  switch (type) {
    case wire::cmd::kOpenDb: {
      const uint8_t card = r.u8();
      const uint8_t mode = r.u8();
      const QByteArray name = r.text(wire::kDbNameMax);
      // At least one of read and write must be asked for; the exclusive bit alone (0x20) is
      // refused.
      if (!r.ok() || !(mode & (kModeRead | kModeWrite))) return Answer::error(code::kBadArgument);
      Database* db = device.findDatabase(name, card);
      if (!db) return Answer::error(code::kNotFound);
      if ((mode & kModeWrite) && db->isInRom()) return Answer::error(code::kReadOnly);
      for (const auto& [h, o] : handles) {
        // Exclusive works both ways: an exclusive holder keeps out any newcomer, and an exclusive
        // newcomer is refused while any handle is on the database. Plain opens can share it, each
        // with its own cursor.
        if (o.db == db && ((o.mode & kModeExclusive) || (mode & kModeExclusive)))
          return Answer::error(code::kAlreadyOpen);
      }
      // Takes the lowest free handle from 1 up. The uint8_t wraps from 255 to 0 when all are
      // taken, so 0 means none is free and is never given out as a handle.
      uint8_t handle = 1;
      while (handle != 0 && handles.count(handle)) ++handle;
      if (handle == 0) return Answer::error(kTooManyFiles);
      handles[handle] = OpenDb{db, mode, 0};
      w.u8(handle);
      return ok(w);
    }
    case wire::cmd::kCreateDb: {
      DatabaseInfo info;
      info.card = r.u8();
      info.creator = r.u32();
      info.type = r.u32();
      info.attributes = r.u16();
      info.version = r.u16();
      info.name = r.text(wire::kDbNameMax);
      if (!r.ok()) return Answer::error(code::kBadArgument);
      // The handle is found before the database is created, so running out of handles leaves no
      // new database behind.
      uint8_t handle = 1;
      while (handle != 0 && handles.count(handle)) ++handle;
      if (handle == 0) return Answer::error(kTooManyFiles);
      quint32 c = 0;
      Database* db = device.createDatabase(info, &c);
      if (!db) return Answer::error(c ? c : code::kBadArgument);
      // A new database is held exclusively, so opening it again is refused until this handle is
      // closed.
      handles[handle] = OpenDb{db, static_cast<uint8_t>(kModeRead | kModeWrite | kModeExclusive), 0};
      w.u8(handle);
      return ok(w);
    }
    case wire::cmd::kCloseDb: {
      const uint8_t handle = r.u8();
      const uint8_t options = r.u8();
      if (!r.ok()) return Answer::error(code::kBadArgument);
      OpenDb* o = openDb(handle);
      if (!o) return Answer::error(kNoFilesOpen);
      // The date has to be set before the erase, which ends the life of what o points to.
      if ((options & kCloseUpdateBackupDate) && !o->db->isInRom()) o->db->setLastBackup(device.now());
      handles.erase(handle);
      return ok();
    }
    case wire::cmd::kDeleteDb: {
      const uint8_t card = r.u8();
      const QByteArray name = r.text(wire::kDbNameMax);
      if (!r.ok()) return Answer::error(code::kBadArgument);
      Database* db = device.findDatabase(name, card);
      if (!db) return Answer::error(code::kNotFound);
      for (const auto& [h, o] : handles) {
        // Any open handle blocks the deletion, because handles keep raw pointers to their
        // databases.
        if (o.db == db) return Answer::error(code::kAlreadyOpen);
      }
      return Answer::error(device.deleteDatabase(name, card));
    }
    case wire::cmd::kReadOpenDbInfo: {
      const uint8_t handle = r.u8();
      if (!r.ok()) return Answer::error(code::kBadArgument);
      OpenDb* o = openDb(handle);
      if (!o) return Answer::error(kNoFilesOpen);
      // Passes the entry count along with the description; the list and search requests call
      // putDbInfo without one.
      putDbInfo(w, *o->db, static_cast<quint32>(o->db->entryCount()));
      return ok(w);
    }
    case wire::cmd::kReadAppBlock:
    case wire::cmd::kReadSortBlock: {
      const uint8_t handle = r.u8();
      if (!r.ok()) return Answer::error(code::kBadArgument);
      OpenDb* o = openDb(handle);
      if (!o) return Answer::error(kNoFilesOpen);
      w.blob(type == wire::cmd::kReadAppBlock ? o->db->appInfo() : o->db->sortInfo());
      return ok(w);
    }
    case wire::cmd::kWriteAppBlock: {
      const uint8_t handle = r.u8();
      const QByteArray block = r.blob(wire::kMaxBlockData);
      if (!r.ok()) return Answer::error(code::kBadArgument);
      quint32 c = 0;
      OpenDb* o = writable(handle, &c);
      if (!o) return Answer::error(c);
      // The code from the database is the whole answer, so success and failure leave by the same
      // path.
      return Answer::error(o->db->setAppInfo(block));
    }
    case wire::cmd::kChangeCategory: {
      const uint8_t handle = r.u8();
      const uint8_t from = r.u8();
      const uint8_t to = r.u8();
      // Categories run from 0 to 15.
      if (!r.ok() || from > 15 || to > 15) return Answer::error(code::kBadArgument);
      quint32 c = 0;
      OpenDb* o = writable(handle, &c);
      if (!o) return Answer::error(c);
      return Answer::error(o->db->changeCategory(from, to));
    }
    case wire::cmd::kGetRecordCount: {
      const uint8_t handle = r.u8();
      if (!r.ok()) return Answer::error(code::kBadArgument);
      OpenDb* o = openDb(handle);
      if (!o) return Answer::error(kNoFilesOpen);
      // Capped, not wrapped: 70000 entries are reported as 65535, where a bare cast would give
      // 4464.
      w.u16(static_cast<uint16_t>(qMin(o->db->entryCount(), 0xFFFF)));
      return ok(w);
    }
    case wire::cmd::kReadPositionMap: {
      const uint8_t handle = r.u8();
      const uint16_t start = r.u16();
      const uint16_t count = r.u16();
      if (!r.ok()) return Answer::error(code::kBadArgument);
      OpenDb* o = openDb(handle);
      if (!o) return Answer::error(kNoFilesOpen);
      // The map is made of record ids, so resource databases are refused before recordAt is used.
      if (o->db->isResourceDb()) return Answer::error(code::kBadArgument);
      // With 20 entries, start 15 and count 10 give 5 ids. A start of 30 gives -10, raised to 0,
      // so asking past the end is answered with an empty map and not an error. The bound also
      // keeps recordAt below within the entries.
      const int n = qBound(0, o->db->entryCount() - start, int(count));
      w.u16(static_cast<uint16_t>(n));
      for (int i = 0; i < n; ++i) w.u24(o->db->recordAt(start + i)->id);
      return ok(w);
    }
    case wire::cmd::kReadAppPreference: {
      const uint32_t creator = r.u32();
      const uint16_t id = r.u16();
      if (!r.ok()) return Answer::error(code::kBadArgument);
      const AppPreference* p = device.preference(creator, id);
      if (!p) return Answer::error(code::kNotFound);
      w.u16(p->version);
      w.u8(p->backedUp ? 1 : 0);
      // Longer data is cut to the block limit without an error code.
      w.blob(p->data.left(wire::kMaxBlockData));
      return ok(w);
    }
    case wire::cmd::kResetRecordIndex: {
      const uint8_t handle = r.u8();
      if (!r.ok()) return Answer::error(code::kBadArgument);
      OpenDb* o = openDb(handle);
      if (!o) return Answer::error(kNoFilesOpen);
      // Only this handle's cursor goes back to the start; other handles on the same database keep
      // theirs.
      o->cursor = 0;
      return ok();
    }
    default:
      *known = false;
      return {};
  }
}

}  // namespace handheld
