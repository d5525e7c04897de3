/*
 * Keeps a table's rows as shared pointers in one list, reads and writes that list as a checksummed
 * file, and lets records and iterators work on the rows in place. A record shares its row with the
 * table, so a row can outlive its place there; a null owner and position -1 then mark it as
 * detached. Iterators share the list itself where they can, and EditRows copies it before a change
 * so that a running walk is not disturbed. OpenFrom empties the table before it parses, and a
 * failed load is remembered so that SaveTo refuses to write over that file. The id index is built
 * on first use, and whatever moves rows or changes ids must update or drop it.
 */
#include "rectables/basetable.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <algorithm>
#include <atomic>

#include "binio.h"
#include "daymath.h"
#include "idindex.h"
#include "keyorder.h"
#include "platform/atomicfile.h"
#include "platform/byteorder.h"
#include "platform/filebuffer.h"
#include "rowdata.h"

namespace rectables {

using detail::BinReader;
using detail::BinWriter;
using detail::LengthPrefix;
using detail::RowBase;

namespace {

Q_LOGGING_CATEGORY(lcRecTables, "orvo.rectables")

const QByteArray kFormatName = "Orvo record table";
// Parse refuses version 0 as damage and any version above this one as newer.
constexpr uint32_t kFormatVersion = 1;
std::atomic<int> gYieldDisabled{0};

// The states are powers of two but do not combine: 3 (added and modified) is refused. SetStatus
// ignores such a value, while ReadBody rejects the whole file for it.
bool validStatus(int s) {
  return s == RS_NONE || s == RS_ADDED || s == RS_MODIFIED || s == RS_DELETED || s == RS_PENDING;
}

// Bytes a record takes at least in a file: id, category, status, flags.
constexpr uint32_t kMinRecordBytes = 7;

}  // namespace

// One second before the midnight that ends the last desktop day. Going through the next midnight
// gives 23:59:59 local time whatever the length of that day.
TimeValue maxDate() { return detail::midnightOf(detail::lastDesktopDay() + 1) - 1; }

void basetable_DisableYield(int disable) { gYieldDisabled = disable != 0; }
int basetable_IsYieldDisabled() { return gYieldDisabled; }

void InitTables5DLL() { detail::primeDayTable(); }

namespace detail {

// out.noDate must hold maxDate() before the first call. A time at or past it is stored as the
// marker, so the zone-dependent value itself never reaches the file.
void writeTime(BinWriter& out, TimeValue t) { out.i64(t >= out.noDate ? kNoDateMarker : t); }

// Turns the marker into in.noDate, the value for the zone of the reading program. Other values are
// passed on as they stand, without clamping.
TimeValue readTime(BinReader& in) {
  const int64_t v = in.i64();
  return v == kNoDateMarker ? in.noDate : v;
}

void RowBase::makeRowsLike(size_t n, const BlockKeeps& keeps, detail::RowList& out) const {
  makeRowBlocks<RowBase>(n, keeps, out);
}

}  // namespace detail

// ---------------------------------------------------------------- table

CBaseTable::CBaseTable()
    : m_rows(std::make_shared<RowList>()),
      m_alive(std::make_shared<int>(0)),
      m_textArena(std::make_shared<detail::TextArena>()) {}

// Records may still hold rows, so these must lose their owner before the table goes. Iterators
// notice the same event through the expired m_alive.
CBaseTable::~CBaseTable() { DetachAll(); }

// Gives maxDate() from a cache that is recomputed only when the zone variable differs from the one
// it was computed under, which spares repeated day look-ups.
TimeValue CBaseTable::BlankDate() const {
  if (!m_latestDate) m_latestDate = std::make_unique<detail::LatestDate>();
  detail::LatestDate& latest = *m_latestDate;
  const char* const zone = detail::zoneVariable(latest.place);
  if (!latest.known || zone != latest.zone) {
    latest.value = maxDate();
    latest.zone = zone;
    latest.known = true;
  }
  return latest.value;
}

// Takes every row out of the table. Records that still hold one then report themselves unbound and
// give -1 as their offset.
void CBaseTable::DetachAll() {
  InvalidateIdIndex();
  NoteChange();
  if (m_rows.use_count() > 1) {
    // A walk keeps the rows; they leave the table all the same.
    for (const auto& row : *m_rows) {
      row->owner = nullptr;
      row->position = -1;
    }
    // The old list is left filled because a walk is still stepping through it by index; Deliver
    // passes over its ownerless rows. The table goes on with a list of its own.
    m_rows = std::make_shared<RowList>();
    return;
  }
  // One pass: each row is let go while it is still in the cache from being detached.
  for (auto& row : *m_rows) {
    row->owner = nullptr;
    row->position = -1;
    row.reset();
  }
  m_rows->clear();
}

// Every change to the list's membership goes through here. Only the pointers are copied, not the
// rows, so a running walk misses appended rows but still sees changed fields. The reference goes
// stale once the table takes another list, so don't keep it.
CBaseTable::RowList& CBaseTable::EditRows() {
  if (m_rows.use_count() > 1) m_rows = std::make_shared<RowList>(*m_rows);
  return *m_rows;
}

void CBaseTable::StartNewRows() {
  // The next rows write to an arena of their own and come from blocks that keep it; the
  // old arena goes with the last of the old rows.
  m_textArena = std::make_shared<detail::TextArena>();
  m_rowBlock.reset();
  m_rowBlockSize = 0;
  m_rowBlockLeft = 0;
  m_rowsPromised = 0;
}

// Makes room only; the record count stays as it is. A negative count becomes 0, and with 999990
// records a request for 100 is cut to 10. The upper bound can't fall below 0 because
// AppendBlankRecord and ReadBody both stop at kMaxRecords.
void CBaseTable::ReserveRecords(long count) {
  const long room = std::clamp(count, 0L, kMaxRecords - GetRecordCount());
  RowList& rows = EditRows();
  rows.reserve(rows.size() + static_cast<size_t>(room));
  m_rowsPromised = static_cast<size_t>(room);
}

// Needed after rows have been removed from the middle of the list. The id index stores positions,
// so it is dropped too and rebuilt at the next look-up.
void CBaseTable::Renumber() {
  InvalidateIdIndex();
  NoteChange();
  long pos = 0;
  for (const auto& row : *m_rows) row->position = pos++;
}

// The first look-up pays for one pass over all rows; later ones reuse the index. It relies on each
// row's position matching its place in the list.
const detail::RowIdIndex& CBaseTable::IdIndex() const {
  if (!m_idIndex) {
    m_idIndex = std::make_unique<detail::RowIdIndex>();
    m_idIndex->reset(m_rows->size());
    for (const auto& row : *m_rows) m_idIndex->add(row->recordId, row->position);
  }
  return *m_idIndex;
}

// Call after the row has its new id and while its position is unchanged; oldId is the id it is
// still filed under. With no index there is nothing to do, as the next build reads the new id.
void CBaseTable::IndexIdChange(const RowBase& row, uint32_t oldId) {
  if (!m_idIndex || row.recordId == oldId) return;
  m_idIndex->remove(oldId, row.position);
  m_idIndex->add(row.recordId, row.position);
}

void CBaseTable::InvalidateIdIndex() { m_idIndex.reset(); }

// Hooks for data that a kind of table keeps between the categories and the record count. ReadExtra
// must consume exactly what WriteExtra wrote, or the count is read from the wrong place.
void CBaseTable::WriteExtra(BinWriter&) const {}
bool CBaseTable::ReadExtra(BinReader&) { return true; }
void CBaseTable::ResetExtra() {}

// The record takes a share of the row, not a copy, so its setters change the table directly. A
// record of kind Any accepts every row; others need their own kind.
long CBaseTable::Bind(CBaseRecord& record, const std::shared_ptr<RowBase>& row) const {
  const detail::Kind want = record.RecordKind();
  if (want != detail::Kind::Any && want != row->kind()) return RT_ERR_BAD_RECORD;
  record.m_row = row;
  return RT_OK;
}

// Kind and room are checked before anything is made, so a refusal leaves both the table and the
// record's current row untouched.
long CBaseTable::AppendBlankRecord(CBaseRecord& record) {
  const detail::Kind want = record.RecordKind();
  if (want != detail::Kind::Any && want != TableKind()) return RT_ERR_BAD_RECORD;
  if (GetRecordCount() >= kMaxRecords) return RT_ERR_TABLE_FULL;
  auto row = NewRow();
  row->status = RS_ADDED;
  row->owner = this;
  RowList& rows = EditRows();
  // Taken before the push: with three rows in the list the new one gets position 3.
  row->position = static_cast<long>(rows.size());
  rows.push_back(row);
  // The index is extended rather than dropped, so alternating appends and look-ups do not rebuild
  // it each time.
  if (m_idIndex) m_idIndex->add(row->recordId, row->position);
  NoteChange();
  record.m_row = std::move(row);
  return RT_OK;
}

long CBaseTable::AppendDuplicateRecord(const CBaseRecord& source, CBaseRecord& newRecord, int) {
  // Source and newRecord may be the same object: its row is held across the append.
  const std::shared_ptr<const RowBase> from = source.m_row;
  const long rc = AppendBlankRecord(newRecord);
  if (rc != RT_OK) return rc;
  // The arena passed is this table's own, even when the source row belongs to another table.
  newRecord.m_row->assignFrom(*from, m_textArena.get());
  // The append filed the blank row under its blank id, taken here to be 0; this files it under the
  // copied one.
  IndexIdChange(*newRecord.m_row, 0);
  return RT_OK;
}

// Unlinks the rows marked deleted and closes the gaps in one pass, keeping the order. Records that
// hold a purged row keep it, detached.
long CBaseTable::PurgeDeletedRecords() {
  RowList& rows = EditRows();
  // keep never runs ahead of row. With A, a deleted D, and B, B moves to slot 1 and slot 2 is
  // erased. Before the first deleted row a pointer is moved onto itself, which shared_ptr's move
  // assignment survives.
  auto keep = rows.begin();
  for (auto& row : rows) {
    if (row->status == RS_DELETED) {
      row->owner = nullptr;
      row->position = -1;
    } else {
      *keep++ = std::move(row);
    }
  }
  rows.erase(keep, rows.end());
  Renumber();
  return RT_OK;
}

// Cuts the tail off: with five records and position 3, records 0 to 2 stay. A position at or past
// the end changes nothing and still succeeds.
long CBaseTable::DiscardRecordsFrom(long position) {
  if (position < 0) return RT_ERR_BAD_ARGUMENT;
  if (position >= GetRecordCount()) return RT_OK;
  RowList& rows = EditRows();
  for (auto it = rows.begin() + position; it != rows.end(); ++it) {
    (*it)->owner = nullptr;
    (*it)->position = -1;
  }
  rows.erase(rows.begin() + position, rows.end());
  // The remaining rows keep their positions, so no renumbering is needed, but the index still
  // lists the dropped ones.
  InvalidateIdIndex();
  NoteChange();
  return RT_OK;
}

// Only the rows go. Categories, the table string and the extra data stay, and so does the memory
// of a failed load, so SaveTo still refuses that path.
long CBaseTable::PurgeAllRecords() {
  DetachAll();
  StartNewRows();
  return RT_OK;
}

QByteArray CBaseTable::Serialize() const {
  // One buffer for the whole file: the header goes first with room for the body's size
  // and checksum, which are filled in once the body is written.
  BinWriter out;
  // Set before the body is written, because writeTime compares every time with it.
  out.noDate = maxDate();
  // 96 bytes a record is only a first estimate to save reallocations.
  out.reserve(static_cast<qsizetype>(GetRecordCount()) * 96 + 1024);
  out.u32(FileMagic());
  out.block(LengthPrefix::ArchiveString, kFormatName);
  out.block(LengthPrefix::ArchiveString, FileKindName());
  out.u32(kFormatVersion);
  const qsizetype sizeAt = out.size();
  // Two placeholders of 8 bytes each: the body size at sizeAt and the checksum at sizeAt + 8.
  out.i64(0);
  out.i64(0);
  const qsizetype bodyAt = out.size();
  WriteBody(out);
  const qsizetype bodySize = out.size() - bodyAt;
  out.patch<int64_t>(sizeAt, bodySize);
  out.patch<uint64_t>(sizeAt + 8, detail::checksum(out.constData() + bodyAt, bodySize));
  return out.take();
}

// The order and widths here are the format; ReadBody must take the same fields in the same order.
void CBaseTable::WriteBody(BinWriter& body) const {
  body.text(m_strTable);
  body.u8(static_cast<uint8_t>(m_categories.GetCount()));
  for (int i = 0; i < m_categories.GetCount(); ++i) {
    const CCategory* c = m_categories.GetAt(i);
    body.u8(static_cast<uint8_t>(c->GetIndex()));
    body.u8(static_cast<uint8_t>(c->GetID()));
    body.u8(c->GetNameDirty() ? 1 : 0);
    body.text(c->GetName());
  }
  WriteExtra(body);
  body.u32(static_cast<uint32_t>(m_rows->size()));
  for (const auto& row : *m_rows) {
    body.u32(row->recordId);
    body.u8(row->category);
    body.u8(row->status);
    // Bit 0 is archived and bit 1 private, so a row with both gives 3, the highest value ReadBody
    // accepts.
    body.u8(static_cast<uint8_t>((row->archived ? 1 : 0) | (row->isPrivate ? 2 : 0)));
    row->writeData(body);
  }
}

// Checks the header from the general to the particular, so that the error names the real cause,
// then reads the body into locals. The rows, categories and table string are replaced only once
// everything has proved good.
long CBaseTable::Parse(const platform::FileBuffer& bytes, const QString& path) {
  BinReader head(bytes.data(), bytes.size());
  const uint32_t magic = head.u32();
  if (!head.ok()) {
    m_strError = QStringLiteral("%1 is too short to be a record table file.").arg(path);
    return RT_ERR_CORRUPT;
  }
  if (magic != FileMagic()) {
    m_strError = QStringLiteral("%1 is not a %2 file.").arg(path, QString::fromLatin1(FileKindName()));
    return RT_ERR_FOREIGN;
  }
  const QByteArray format = head.block(LengthPrefix::ArchiveString);
  const QByteArray kind = head.block(LengthPrefix::ArchiveString);
  // The ok() test comes first because a header that ends early also yields names that don't match;
  // such a file is reported below as cut short, not as foreign.
  if (head.ok() && (format != kFormatName || kind != FileKindName())) {
    m_strError = QStringLiteral("%1 is not a %2 file.").arg(path, QString::fromLatin1(FileKindName()));
    return RT_ERR_FOREIGN;
  }
  const uint32_t version = head.u32();
  const int64_t bodySize = head.i64();
  const auto sum = static_cast<uint64_t>(head.i64());
  if (!head.ok()) {
    m_strError = QStringLiteral("%1 is cut short.").arg(path);
    return RT_ERR_CORRUPT;
  }
  // Tested before the length, so that a newer file is called newer rather than damaged.
  if (version > kFormatVersion) {
    m_strError = QStringLiteral("%1 was written by a newer version (format %2; this program reads up to %3).")
                     .arg(path)
                     .arg(version)
                     .arg(kFormatVersion);
    return RT_ERR_NEWER_VERSION;
  }
  // The body must fill the rest of the file exactly, so trailing bytes are refused as well as
  // missing ones. A negative size fails here too, before it is used to find the body.
  if (version == 0 || bodySize != head.remaining()) {
    m_strError = QStringLiteral("%1 is damaged: its length does not match its header.").arg(path);
    return RT_ERR_CORRUPT;
  }
  const char* bodyData = bytes.data() + (bytes.size() - bodySize);
  // The checksum is taken while the body is read (its multiply chain then runs beside
  // the parsing), and settled before anything read is kept. The reader is bounds-checked,
  // so reading a damaged body first is safe.
  detail::Checksum checksum(bodyData, bodySize);
  BinReader in(bodyData, bodySize);
  in.noDate = maxDate();
  in.file = &bytes;
  QString tableString;
  CCategoryMgr cats;
  detail::RowList rows;
  const bool good = ReadBody(in, checksum, tableString, cats, rows);
  // Finished even when ReadBody gave up early, so that a checksum mismatch can be told from an
  // intact body holding a bad value.
  const uint64_t found = checksum.finish();
  const bool intact = found == sum;
  if (!intact || !good) {
    // The user learns that the file is damaged; where it is damaged is for debugging.
    if (!intact)
      qCDebug(lcRecTables).noquote() << path << "body checksum" << Qt::hex << found << "stored" << sum;
    else
      qCDebug(lcRecTables).noquote() << path << "refused at byte" << (bytes.size() - bodySize + in.offset())
                                     << (in.ok() ? QStringLiteral("(a value out of range)")
                                                 : in.errorString());
    // ReadBody has already named this table as the owner of the rows it read, although they never
    // entered its list.
    for (auto& row : rows) row->owner = nullptr;
    // ReadExtra writes into the table itself, unlike the rest of the body, which went to locals,
    // so it has to be undone.
    ResetExtra();
    m_strError = !intact
                     ? QStringLiteral("%1 is damaged: its contents do not match their checksum.").arg(path)
                     : QStringLiteral("%1 is damaged: a value is missing or out of range.").arg(path);
    return RT_ERR_CORRUPT;
  }
  m_rows = std::make_shared<RowList>(std::move(rows));
  InvalidateIdIndex();
  NoteChange();
  m_categories = cats;
  m_strTable = tableString;
  return RT_OK;
}

// Returns false at the first value that is missing or out of range and leaves the clean-up to
// Parse, which discards the partly filled arguments.
bool CBaseTable::ReadBody(BinReader& in, detail::Checksum& checksum, QString& tableString, CCategoryMgr& cats,
                          detail::RowList& rows) {
  tableString = in.text();
  // The file's categories replace whatever a new manager starts with.
  cats.DeleteAllCategories();
  const int catCount = in.u8();
  if (!in.ok() || catCount > kMaxCategories) return false;
  for (int i = 0; i < catCount; ++i) {
    const int index = in.u8();
    const int id = in.u8();
    const int dirty = in.u8();
    const QString name = in.text();
    if (!in.ok() || index >= kMaxCategories || dirty > 1 || name.isEmpty() || name.size() > kMaxCategoryName)
      return false;
    auto* cat = new CCategory(index, id, name);
    cat->SetNameDirty(dirty);
    if (cats.Add(cat) != CatOK) return false;
  }
  if (!ReadExtra(in)) return false;
  const uint32_t count = in.count(LengthPrefix::U32, kMinRecordBytes);
  // Settled before any row is made, so a damaged count can't ask for more than kMaxRecords rows.
  if (!in.ok() || count > static_cast<uint32_t>(kMaxRecords)) return false;
  rows.reserve(count);
  // One row of the table's kind serves as the pattern from which all the others are made in
  // blocks; the loop below relies on finding count rows in the list.
  NewRow()->makeRowsLike(count, detail::BlockKeeps{*in.file, m_textArena}, rows);
  for (uint32_t i = 0; i < count; ++i) {
    RowBase* row = rows[i].get();
    // Id, category, status and flags in one bounds check.
    const char* head = in.view(kMinRecordBytes);
    if (!head) return false;
    // Layout of the 7 bytes: id in 0 to 3, category in 4, status in 5, flags in 6.
    row->recordId = platform::readLE<uint32_t>(head);
    row->category = static_cast<uint8_t>(head[4]);
    row->status = static_cast<uint8_t>(head[5]);
    const uint8_t flags = static_cast<uint8_t>(head[6]);
    row->archived = flags & 1;
    row->isPrivate = flags & 2;
    if (row->category >= kMaxCategories || !validStatus(row->status) || flags > 3 || !row->readData(in) ||
        !in.ok())
      return false;
    row->owner = this;
    row->position = static_cast<long>(i);
    // Lets the checksum follow the reader up to the end of this record.
    checksum.advance(in.offset());
  }
  // Bytes left over after the last record count as damage too.
  return in.ok() && in.atEnd();
}

// The table is emptied before the file is looked at, so every failure leaves an empty table, not
// the previous contents.
long CBaseTable::OpenFrom(const QString& path, int) {
  DetachAll();
  StartNewRows();
  m_categories.Reset();
  m_strTable.clear();
  ResetExtra();
  m_strError.clear();
  m_strFailedPath.clear();
  m_bLoaded = true;
  const QFileInfo info(path);
  // A link whose target is missing does not exist but is still a link. It falls through to the
  // read error instead of passing for a new table.
  if (!info.exists() && !info.isSymLink()) return RT_NEW_TABLE;
  platform::FileBuffer bytes;
  QString error;
  long rc = RT_OK;
  if (!info.isFile() || !platform::readWholeFile(path, &bytes, &error)) {
    m_strError = error.isEmpty() ? QStringLiteral("%1 cannot be read.").arg(path) : error;
    rc = RT_ERR_READ;
  } else {
    rc = Parse(bytes, path);
  }
  if (rc != RT_OK) {
    // Kept as an absolute path so that SaveTo recognises the file when it is given relative to the
    // working directory. A new table returned above and counts as loaded.
    m_bLoaded = false;
    m_strFailedPath = info.absoluteFilePath();
  }
  return rc;
}

// After a failed load the table is empty, and saving it would destroy the unread file. Only that
// path is refused; saving under another name goes ahead.
long CBaseTable::SaveTo(const QString& path) {
  if (!m_bLoaded && QFileInfo(path).absoluteFilePath() == m_strFailedPath) {
    m_strError =
        QStringLiteral("%1 was not loaded, so it is not overwritten; it is kept as it is.").arg(path);
    return RT_ERR_NOT_LOADED;
  }
  QString error;
  if (!platform::writeFileAtomically(path, Serialize(), &error)) {
    m_strError = error.isEmpty() ? QStringLiteral("%1 could not be written.").arg(path) : error;
    return RT_ERR_WRITE;
  }
  m_strError.clear();
  return RT_OK;
}

// On failure the same text goes to message and to the table's error; on success message is empty.
long CBaseTable::ExportTo(const QString& path, QString& message) {
  message.clear();
  QString error;
  if (!platform::writeFileAtomically(path, Serialize(), &error)) {
    m_strError = error.isEmpty() ? QStringLiteral("%1 could not be written.").arg(path) : error;
    message = m_strError;
    return RT_ERR_WRITE;
  }
  return RT_OK;
}

// ---------------------------------------------------------------- record

namespace {
std::shared_ptr<RowBase> genericRow() { return std::make_shared<RowBase>(); }
}  // namespace

// The table is not used here: a new record is not in any table. It starts on a blank row of its
// own, so m_row is never null and the getters need no check.
CBaseRecord::CBaseRecord(CBaseTable* table, int flag) : CBaseRecord(table, flag, genericRow()) {}

CBaseRecord::CBaseRecord(CBaseTable*, int flag, std::shared_ptr<RowBase> blank)
    : m_row(std::move(blank)), m_nFlag(flag) {}

CBaseRecord::~CBaseRecord() = default;

detail::Kind CBaseRecord::RecordKind() const { return detail::Kind::Any; }

bool CBaseRecord::IsBound() const { return m_row->owner != nullptr; }

// Null for a detached row, which has no table whose arena could take its texts.
detail::TextArena* CBaseRecord::RowTextArena() const {
  return m_row->owner ? m_row->owner->m_textArena.get() : nullptr;
}

// Rows store their owner as const, but it is set only from non-const members of the table, so
// casting the const away is valid.
CBaseTable* CBaseRecord::GetTable() const { return const_cast<CBaseTable*>(m_row->owner); }

uint32_t CBaseRecord::GetRecordId() const { return m_row->recordId; }
// The old id is saved first because the index can find the row only under that one.
void CBaseRecord::SetRecordId(uint32_t id) {
  const uint32_t old = m_row->recordId;
  m_row->recordId = id;
  if (m_row->owner) const_cast<CBaseTable*>(m_row->owner)->IndexIdChange(*m_row, old);
}
int CBaseRecord::GetCategoryId() const { return m_row->category; }

void CBaseRecord::SetCategoryId(int id) {
  // Slots are 0..15; anything else files the record as Unfiled rather than keeping an
  // index no category can have.
  const auto value = static_cast<uint8_t>(id >= 0 && id < kMaxCategories ? id : 0);
  // Touch is called only for a real change: giving -1 to a record already in slot 0 does nothing.
  if (value != m_row->category) {
    m_row->category = value;
    Touch();
  }
}

int CBaseRecord::GetStatus() const { return m_row->status; }

// An unknown or combined state is ignored and the old one stays.
void CBaseRecord::SetStatus(int status) {
  if (validStatus(status)) m_row->status = static_cast<uint8_t>(status);
}

// Set without Touch, unlike the private flag.
void CBaseRecord::SetArchiveBit(int archive) { m_row->archived = archive != 0; }
int CBaseRecord::IsArchived() const { return m_row->archived; }
int CBaseRecord::IsPrivate() const { return m_row->isPrivate; }

void CBaseRecord::SetPrivate(int priv) {
  if (m_row->isPrivate != (priv != 0)) {
    m_row->isPrivate = priv != 0;
    Touch();
  }
}

long CBaseRecord::GetOffset() const { return m_row->owner ? m_row->position : -1; }

void CBaseRecord::Assign(const CBaseRecord& other) {
  // Two record objects can be bound to the same row, and then there is nothing to copy.
  if (&other == this || other.m_row == m_row) return;
  // Read before assignFrom, which may overwrite the id the index knows.
  const uint32_t old = m_row->recordId;
  m_row->assignFrom(*other.m_row, RowTextArena());
  if (m_row->owner) {
    m_row->owner->NoteChange();
    const_cast<CBaseTable*>(m_row->owner)->IndexIdChange(*m_row, old);
  }
}

bool CBaseRecord::operator==(const CBaseRecord& other) const { return m_row->sameData(*other.m_row); }

// ---------------------------------------------------------------- iterator

namespace {
// True when the rows' keys never fall in table order.
bool keysAscend(const detail::RowList& rows, const detail::KeyOrder& order) {
  // 0 is the least key, so the first row passes whatever it holds. Equal neighbours pass as well:
  // 0, 1, 1, 3 ascends, while 0, 2, 1 does not.
  uint64_t last = 0;
  for (const auto& row : rows) {
    const uint64_t key = order.key(*row);
    if (key < last) return false;
    last = key;
  }
  return true;
}
}  // namespace

// A null table is allowed: m_alive then stays empty, which reads as expired, and calls that need
// the table return an error code.
CBaseIterator::CBaseIterator(CBaseTable* table) : m_table(table) {
  if (table) m_alive = table->m_alive;
}

CBaseIterator::~CBaseIterator() = default;

// The raw pointer is handed out only while the table's token lives, so an iterator may outlast its
// table.
CBaseTable* CBaseIterator::Table() const { return m_alive.expired() ? nullptr : m_table; }

// Takes effect at the next snapshot; a walk already under way keeps its order.
long CBaseIterator::SetOrder(Less less) {
  if (!Table()) return RT_ERR_BAD_RECORD;
  m_less = std::move(less);
  return RT_OK;
}

// Fixes which rows a walk visits and in what order. The previous walk is let go first, even if the
// table is gone, and sharing or copying is chosen by whether the table's own order will do.
bool CBaseIterator::Snapshot(const std::function<bool(const RowBase&)>& filter) {
  CBaseTable* table = Table();
  m_walk.clear();
  m_shared.reset();
  m_next = 0;
  // No limit of its own; Deliver cuts it to the length of the list.
  m_end = SIZE_MAX;
  m_current.reset();
  if (!table) return false;
  if (!filter && !m_less) {
    // Table order: the walk shares the table's list, which the table copies only if it
    // changes it while the walk holds it.
    m_shared = table->m_rows;
    return true;
  }
  // target() finds a KeyOrder only when that very type was stored. For a plain comparison it gives
  // null, and the stable sort below is used.
  const auto* keyed = m_less.target<detail::KeyOrder>();
  if (!filter && keyed && keysAscend(*table->m_rows, *keyed)) {
    // Already in order (rows of equal keys keep table order): nothing to sort or copy.
    m_shared = table->m_rows;
    return true;
  }
  if (filter) {
    for (const auto& row : *table->m_rows)
      if (filter(*row)) m_walk.push_back(row);
  } else {
    m_walk = *table->m_rows;
  }
  if (keyed) {
    // Sorted as (key, place) pairs: the place keeps table order among equal keys.
    std::vector<std::pair<uint64_t, size_t>> order;
    order.reserve(m_walk.size());
    for (size_t i = 0; i < m_walk.size(); ++i) order.emplace_back(keyed->key(*m_walk[i]), i);
    std::sort(order.begin(), order.end());
    RowList sorted;
    sorted.reserve(m_walk.size());
    // Each place occurs once, so no moved-out pointer is read again.
    for (const auto& [key, place] : order) sorted.push_back(std::move(m_walk[place]));
    m_walk = std::move(sorted);
  } else if (m_less) {
    // Stable, so rows that compare equal stay in table order.
    std::stable_sort(m_walk.begin(), m_walk.end(),
                     [this](const std::shared_ptr<RowBase>& a, const std::shared_ptr<RowBase>& b) {
                       return m_less(*a, *b);
                     });
  }
  return true;
}

// Walks a list ordered beforehand, from first up to but not including end, without sorting or
// copying.
void CBaseIterator::WalkShared(std::shared_ptr<const RowList> order, size_t first, size_t end) {
  m_walk.clear();
  m_shared = std::move(order);
  m_next = first;
  m_end = end;
  m_current.reset();
}

// The current row changes only when the binding succeeds, so it is always the last row actually
// handed out.
long CBaseIterator::BindRow(CBaseRecord& record, const std::shared_ptr<RowBase>& row) {
  CBaseTable* table = Table();
  if (!table) return RT_ERR_BAD_RECORD;
  const long rc = table->Bind(record, row);
  if (rc == RT_OK) m_current = row;
  return rc;
}

long CBaseIterator::Deliver(CBaseRecord& record, int skipDeleted) {
  if (!Table()) return RT_ERR_BAD_RECORD;
  const RowList& walk = Walk();
  const size_t end = std::min(m_end, walk.size());
  while (m_next < end) {
    // Stepped on before binding, so a row of the wrong kind gives an error once and the next call
    // goes on behind it.
    const auto& row = walk[m_next++];
    // Rows purged since the walk began are gone from the table.
    if (!row->owner) continue;
    // The state is read now, not at the snapshot: a row marked deleted during the walk is skipped
    // as well.
    if (skipDeleted && row->status == RS_DELETED) continue;
    return BindRow(record, row);
  }
  return RT_NOT_FOUND;
}

long CBaseIterator::FindFirst(CBaseRecord& record, int skipDeleted) {
  if (!Snapshot(nullptr)) return RT_ERR_BAD_RECORD;
  return Deliver(record, skipDeleted);
}

long CBaseIterator::FindNext(CBaseRecord& record, int skipDeleted) { return Deliver(record, skipDeleted); }

// The position counts in table order, whatever sort is set, and deleted rows are delivered too.
// The walk's own place does not move, only the current row.
long CBaseIterator::GetAt(CBaseRecord& record, long position) {
  CBaseTable* table = Table();
  if (!table) return RT_ERR_BAD_RECORD;
  if (position < 0 || position >= table->GetRecordCount()) return RT_NOT_FOUND;
  return BindRow(record, (*table->m_rows)[static_cast<size_t>(position)]);
}

long CBaseIterator::FindByRecordId(uint32_t id, CBaseRecord& record, int skipDeleted) {
  CBaseTable* table = Table();
  if (!table) return RT_ERR_BAD_RECORD;
  const auto& rows = *table->m_rows;
  // Ids may repeat. The test runs on the candidates, so a deleted row does not hide a live one
  // with the same id.
  const long position = table->IdIndex().first(
      id, [&](long at) { return !skipDeleted || rows[static_cast<size_t>(at)]->status != RS_DELETED; });
  if (position < 0) return RT_NOT_FOUND;
  return BindRow(record, rows[static_cast<size_t>(position)]);
}

// Reads the row's present position: if two rows before position 5 are purged, it gives 3. A row
// that has left the table gives RT_NOT_FOUND.
long CBaseIterator::GetCurrentRowPosition(long& position) const {
  if (!Table() || !m_current || !m_current->owner) return RT_NOT_FOUND;
  position = m_current->position;
  return RT_OK;
}

long CBaseIterator::SortByRecordId() {
  return SetOrder([](const RowBase& a, const RowBase& b) { return a.recordId < b.recordId; });
}

long CBaseIterator::SortByCatId() {
  return SetOrder([](const RowBase& a, const RowBase& b) { return a.category < b.category; });
}

long CBaseIterator::SortByRecordStatus() {
  // A rank a row: a table just synchronised is all of one rank, in order as it stands.
  return SetOrder(detail::KeyOrder{[](const RowBase& r) -> uint64_t {
    // The archive flag is tested first, so an archived row ranks 0 even when it is also modified.
    if (r.archived || r.status == RS_DELETED || r.status == RS_PENDING) return 0;
    if (r.status == RS_ADDED) return 1;
    if (r.status == RS_MODIFIED) return 2;
    return 3;
  }});
}

}  // namespace rectables
