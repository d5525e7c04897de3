/*
 * Holds the records or resources of one database in memory and carries out the reads and changes
 * asked of it. A change first checks for ROM, kind and limits, then edits the lists in Impl, and
 * last calls changed() or touched(), which mark the database and its device as modified and note
 * the change for the journal. Lookups by id go through idIndex, a map from record id to position
 * that is built when first needed; code that shifts or drops records must either correct it or
 * mark it invalid.
 */
#include "device_p.h"
#include "journal.h"

namespace handheld {

namespace {
constexpr quint32 kMaxUniqueId = 0xFFFFFF;
}

// Const because lookups such as recordById need it, so it may run during a plain read. Positions
// are stored, not pointers, so an entry is right only while the order of records stays the same.
void Database::Impl::rebuildIndex() const {
  idIndex.clear();
  idIndex.reserve(records.size());
  for (qsizetype i = 0; i < records.size(); ++i) idIndex.insert(records[i].id, i);
  idIndexValid = true;
}

// For changes that count as a modification of the contents. Number and date are set first, so that
// they are already in place when touched() passes this Impl to the journal.
void Database::Impl::changed(Change what, quint32 arg) {
  info.modificationNumber++;
  info.modified = owner->now();
  touched(what, arg);
}

void Database::Impl::touched(Change what, quint32 arg) {
  dirty = true;
  DeviceImpl* d = DeviceAccess::of(owner);
  d->modified = true;
  // A change of kind Whole cannot be told as a journal entry and asks for a full save. Once one is
  // pending, smaller changes are not noted any more, since that save writes them too.
  if (what == Change::Whole) {
    d->unkeptWhole = true;
  } else if (!d->unkeptWhole) {
    journal::noteDatabaseChange(*this, what, arg);
  }
}

// Replaces the record with the same id at its position, or appends it. It sets neither the
// modification number nor the journal note; writeRecord does that afterwards through changed().
void Database::Impl::put(const Record& record) {
  if (!idIndexValid) rebuildIndex();
  const auto it = idIndex.constFind(record.id);
  if (it != idIndex.constEnd()) {
    records[*it] = record;
    return;
  }
  idIndex.insert(record.id, records.size());
  records.append(record);
}

bool Database::Impl::erase(quint32 id) {
  if (!idIndexValid) rebuildIndex();
  const auto it = idIndex.constFind(id);
  if (id == 0 || it == idIndex.constEnd()) return false;
  const qsizetype index = *it;
  records.removeAt(index);
  // Keep the index instead of rebuilding it: a desktop deleting many records one by one
  // would otherwise rebuild it for every record.
  idIndex.remove(id);
  // Records behind the removed one moved down by one: after removing position 2 of 5, entries 3
  // and 4 become 2 and 3.
  for (auto i = idIndex.begin(); i != idIndex.end(); ++i) {
    if (*i > index) --*i;
  }
  return true;
}

bool Database::Impl::clearDirty() {
  bool any = false;
  for (Record& r : records) {
    if (r.attributes & recattr::kDirty) {
      r.attributes &= quint8(~recattr::kDirty);
      any = true;
    }
  }
  return any;
}

// Many positions can shift at once here, so the index is dropped and the next lookup by id
// rebuilds it.
qsizetype Database::Impl::removeWhere(const std::function<bool(const Record&)>& pick) {
  const qsizetype removed = records.removeIf(pick);
  if (removed > 0) idIndexValid = false;
  return removed;
}

bool Database::Impl::moveCategory(int from, int to) {
  bool any = false;
  for (Record& r : records) {
    if (r.category == from) {
      r.category = quint8(to);
      any = true;
    }
  }
  return any;
}

quint32 Database::Impl::freshId() {
  if (!idIndexValid) rebuildIndex();
  // Ids count up and wrap; one in use is passed over. The 24-bit space cannot be full
  // because a database holds at most 65535 entries in an image.
  for (;;) {
    // With the counter at 7 and ids 7 and 8 in use, this returns 9 and leaves the counter at 10.
    // After 0xFFFFFF it goes on at 1, as 0 means no id.
    quint32 id = nextUniqueId;
    nextUniqueId = id >= kMaxUniqueId ? 1 : id + 1;
    if (id != 0 && !idIndex.contains(id)) return id;
  }
}

Database::Database(Device* owner) : d(std::make_unique<Impl>()) { d->owner = owner; }
Database::~Database() = default;

const DatabaseInfo& Database::info() const { return d->info; }
bool Database::isResourceDb() const { return (d->info.attributes & dbattr::kResource) != 0; }
bool Database::isInRom() const { return d->info.inRom; }

int Database::entryCount() const { return int(isResourceDb() ? d->resources.size() : d->records.size()); }

int Database::liveRecordCount() const {
  int n = 0;
  for (const Record& r : d->records) {
    if (!(r.attributes & recattr::kDeleted)) ++n;
  }
  return n;
}

const Record* Database::recordAt(int index) const {
  if (index < 0 || index >= d->records.size()) return nullptr;
  return &d->records[index];
}

// The pointer leads into the record list, so it must not be kept across a change that adds or
// removes records. When nothing is found, index is left as it was.
const Record* Database::recordById(quint32 id, int* index) const {
  if (!d->idIndexValid) d->rebuildIndex();
  const auto it = d->idIndex.constFind(id);
  if (id == 0 || it == d->idIndex.constEnd()) return nullptr;
  if (index) *index = int(*it);
  return &d->records[*it];
}

// A caller walks through all dirty records by passing the last result plus one. A negative start
// counts as 0, and one past the end gives -1.
int Database::nextModified(int from) const {
  for (qsizetype i = qMax(0, from); i < d->records.size(); ++i) {
    if (d->records[i].attributes & recattr::kDirty) return int(i);
  }
  return -1;
}

int Database::nextInCategory(int from, int category) const {
  for (qsizetype i = qMax(0, from); i < d->records.size(); ++i) {
    if (d->records[i].category == category) return int(i);
  }
  return -1;
}

quint32 Database::writeRecord(Record& record) {
  if (d->info.inRom) return code::kReadOnly;
  if (isResourceDb() || record.category >= kMaxCategories || record.id > kMaxUniqueId) {
    return code::kBadArgument;
  }
  if (record.data.size() > kMaxRecordSize) return code::kRemoteMemory;
  // The limit stops only new records. With 65535 held, an existing id can still be replaced, while
  // id 0 is never found and is refused.
  if (d->records.size() >= 0xFFFF && !recordById(record.id)) return code::kInsufficientSpace;
  Record stored = record;
  stored.attributes &= recattr::kAll;
  // With the counter at 5, a new record with id 9 moves it to 10, while one with id 3 leaves it at
  // 5. This must come before put(), after which the id would no longer look new.
  if (stored.id == 0) {
    stored.id = d->freshId();
  } else if (!recordById(stored.id) && stored.id >= d->nextUniqueId) {
    // An id from outside counts as handed out: the counter passes it.
    d->nextUniqueId = stored.id >= kMaxUniqueId ? 1 : stored.id + 1;
  }
  d->put(stored);
  record.id = stored.id;
  d->changed(Change::PutRecord, stored.id);
  return code::kOk;
}

quint32 Database::reserveIds(int count) {
  if (count <= 0 || d->info.inRom || isResourceDb()) return 0;
  const quint32 first = d->nextUniqueId;
  // The run must fit below the end of the id space without wrapping: from 10, a count of 3 returns
  // 10 and moves the counter to 13, but from 0xFFFFFE it returns 0 and reserves nothing. The sum
  // is taken in 64 bits so it cannot overflow.
  if (quint64(first) + quint64(count) - 1 > kMaxUniqueId) return 0;
  d->nextUniqueId = first + quint32(count) > kMaxUniqueId ? 1 : first + quint32(count);
  d->touched(Change::Header);
  return first;
}

quint32 Database::removeRecord(quint32 id) {
  if (d->info.inRom) return code::kReadOnly;
  if (!d->erase(id)) return code::kNotFound;
  d->changed(Change::RemoveRecord, id);
  return code::kOk;
}

quint32 Database::removeAllRecords() {
  if (d->info.inRom) return code::kReadOnly;
  if (isResourceDb()) return code::kBadArgument;
  // The id counter is left alone, so new records do not start again at the ids just removed.
  d->records.clear();
  d->idIndexValid = false;
  d->changed(Change::RemoveAll);
  return code::kOk;
}

namespace {
bool isDeleted(const Record& r) { return (r.attributes & recattr::kDeleted) != 0; }
}  // namespace

quint32 Database::purgeDeleted() {
  if (isResourceDb()) return code::kBadArgument;
  if (d->info.inRom) return code::kReadOnly;
  // When nothing matched, the modification number and date stay as they are and nothing is noted.
  if (d->removeWhere(isDeleted) > 0) d->changed(Change::PurgeDeleted);
  return code::kOk;
}

quint32 Database::purgeCategory(int category) {
  if (isResourceDb() || category < 0 || category >= kMaxCategories) return code::kBadArgument;
  if (d->info.inRom) return code::kReadOnly;
  if (d->removeWhere([category](const Record& r) { return r.category == category; }) > 0)
    d->changed(Change::PurgeCategory, quint32(category));
  return code::kOk;
}

quint32 Database::changeCategory(int from, int to) {
  if (d->info.inRom) return code::kReadOnly;
  if (isResourceDb() || from < 0 || from >= kMaxCategories || to < 0 || to >= kMaxCategories) {
    return code::kBadArgument;
  }
  // Both categories travel in one argument, the source in the high byte: moving 3 to 1 gives
  // 0x0301.
  if (d->moveCategory(from, to)) d->changed(Change::MoveCategory, quint32(from) << 8 | quint32(to));
  return code::kOk;
}

quint32 Database::clearSyncFlags() {
  if (d->info.inRom) return code::kReadOnly;
  if (isResourceDb()) return code::kBadArgument;
  // Uses touched(), so clearing the flags is kept but leaves the modification number and date
  // alone.
  if (d->clearDirty()) d->touched(Change::ClearDirty);
  return code::kOk;
}

quint32 Database::userAdd(const QByteArray& data, int category, bool secret) {
  Record r;
  r.data = data;
  r.category = quint8(category);
  // The range is checked on the int, because 256 cast to quint8 is 0 and would pass the check in
  // writeRecord.
  if (category < 0 || category >= kMaxCategories) return 0;
  r.attributes = recattr::kDirty | (secret ? recattr::kSecret : 0);
  return writeRecord(r) == code::kOk ? r.id : 0;
}

namespace {
// A record a person can still change on the handheld.
Record* editable(DbImpl* d, const Database* db, quint32 id, quint32* result) {
  // The checks run in the order ROM, unknown id, marked deleted, and the first that applies sets
  // the result. On success the caller edits the record in place through the pointer and then
  // reports it with changed(); nothing may add or remove records in between.
  int index = -1;
  if (d->info.inRom) {
    *result = code::kReadOnly;
  } else if (!db->recordById(id, &index)) {
    *result = code::kNotFound;
  } else if (d->records[index].attributes & recattr::kDeleted) {
    *result = code::kRecordDeleted;
  } else {
    *result = code::kOk;
    return &d->records[index];
  }
  return nullptr;
}
}  // namespace

quint32 Database::userEdit(quint32 id, const QByteArray& data) {
  quint32 result;
  Record* r = editable(d.get(), this, id, &result);
  if (!r) return result;
  // Checked before the record is touched, so a refused edit leaves data and flags as they were.
  if (data.size() > kMaxRecordSize) return code::kRemoteMemory;
  r->data = data;
  r->attributes |= recattr::kDirty;
  d->changed(Change::PutRecord, id);
  return code::kOk;
}

quint32 Database::userSetCategory(quint32 id, int category) {
  if (category < 0 || category >= kMaxCategories) return code::kBadArgument;
  quint32 result;
  Record* r = editable(d.get(), this, id, &result);
  if (!r) return result;
  r->category = quint8(category);
  r->attributes |= recattr::kDirty;
  d->changed(Change::PutRecord, id);
  return code::kOk;
}

quint32 Database::userSetSecret(quint32 id, bool secret) {
  quint32 result;
  Record* r = editable(d.get(), this, id, &result);
  if (!r) return result;
  if (secret) {
    r->attributes |= recattr::kSecret;
  } else {
    r->attributes &= quint8(~recattr::kSecret);
  }
  r->attributes |= recattr::kDirty;
  d->changed(Change::PutRecord, id);
  return code::kOk;
}

// The record keeps its id and position, so nextModified still finds it; purgeDeleted is what takes
// it out. A second delete gives kRecordDeleted.
quint32 Database::userDelete(quint32 id) {
  quint32 result;
  Record* r = editable(d.get(), this, id, &result);
  if (!r) return result;
  r->data.clear();
  r->attributes |= recattr::kDeleted | recattr::kDirty;
  d->changed(Change::PutRecord, id);
  return code::kOk;
}

quint32 Database::userArchive(quint32 id) {
  quint32 result;
  Record* r = editable(d.get(), this, id, &result);
  if (!r) return result;
  // With kDeleted set as well, an archived record is no longer live or editable, and purgeDeleted
  // removes it with its data.
  r->attributes |= recattr::kDeleted | recattr::kArchived | recattr::kDirty;
  d->changed(Change::PutRecord, id);
  return code::kOk;
}

const Resource* Database::resourceAt(int index) const {
  if (index < 0 || index >= d->resources.size()) return nullptr;
  return &d->resources[index];
}

const Resource* Database::resource(quint32 type, quint16 id, int* index) const {
  for (qsizetype i = 0; i < d->resources.size(); ++i) {
    if (d->resources[i].type == type && d->resources[i].id == id) {
      if (index) *index = int(i);
      return &d->resources[i];
    }
  }
  return nullptr;
}

quint32 Database::writeResource(const Resource& res) {
  if (d->info.inRom) return code::kReadOnly;
  if (!isResourceDb()) return code::kBadArgument;
  if (res.data.size() > kMaxRecordSize) return code::kRemoteMemory;
  int index = -1;
  if (resource(res.type, res.id, &index)) {
    d->resources[index] = res;
  } else {
    if (d->resources.size() >= 0xFFFF) return code::kInsufficientSpace;
    d->resources.append(res);
  }
  // Resource changes are reported as Whole, so they are kept by a full save and not by a journal
  // entry.
  d->changed(Change::Whole);
  return code::kOk;
}

quint32 Database::removeResource(quint32 type, quint16 id) {
  if (d->info.inRom) return code::kReadOnly;
  int index = -1;
  if (!resource(type, id, &index)) return code::kNotFound;
  d->resources.removeAt(index);
  d->changed(Change::Whole);
  return code::kOk;
}

QByteArray Database::appInfo() const { return d->appInfo; }

// Works for record and resource databases alike. The block is replaced as a whole, and an empty
// one leaves the database without any.
quint32 Database::setAppInfo(const QByteArray& block) {
  if (d->info.inRom) return code::kReadOnly;
  if (block.size() > kMaxRecordSize) return code::kRemoteMemory;
  d->appInfo = block;
  d->changed(Change::SetAppInfo);
  return code::kOk;
}

QByteArray Database::sortInfo() const { return d->sortInfo; }

quint32 Database::setSortInfo(const QByteArray& block) {
  if (d->info.inRom) return code::kReadOnly;
  if (block.size() > kMaxRecordSize) return code::kRemoteMemory;
  d->sortInfo = block;
  d->changed(Change::SetSortInfo);
  return code::kOk;
}

// Like the other header setters below, this reports through touched(), so the modification number
// and date do not move.
void Database::setLastBackup(quint32 when) {
  d->info.lastBackup = when;
  d->touched(Change::Header);
}

// Setting 0x0008 on a resource database gives 0x0009, and setting 0x0009 on a record database
// gives 0x0008.
void Database::setAttributes(quint16 attributes) {
  // The resource bit decides the kind of the contents and cannot change.
  d->info.attributes = quint16((attributes & ~dbattr::kResource) | (d->info.attributes & dbattr::kResource));
  d->touched(Change::Header);
}

void Database::setVersion(quint16 version) {
  d->info.version = version;
  d->touched(Change::Header);
}

void Database::setMiscFlags(quint8 flags) {
  d->info.miscFlags = flags;
  d->touched(Change::Header);
}

}  // namespace handheld
