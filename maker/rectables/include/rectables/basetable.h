#pragma once
// The record table, its record objects and its iterator.
//
// A table keeps rows. A record object (CBaseRecord and the kinds derived from it) is a
// handle: once an iterator has loaded a row into it, or AppendBlankRecord has put a new
// row under it, its getters read that row and its setters change it at once. A data
// setter on an unchanged row marks it modified. A record object stays usable for as
// long as it lives: when its row is purged, or its table reloaded or destroyed, it
// keeps the last data of the row and no longer reaches any table.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/largememory.h"
#include "rectables/category.h"
#include "rectables/rectables_export.h"
#include "rectables/rtypes.h"

namespace platform {
class FileBuffer;
}

namespace rectables {

namespace detail {
struct RowBase;
struct LatestDate;
struct CalRow;
struct ToDoRow;
struct AddressRow;
struct MemoRow;
struct ExpenseRow;
class BinWriter;
class BinReader;
class Checksum;
class TextArena;
class RowIdIndex;
enum class Kind : uint8_t;
// A table's rows in order. A big table's list lies in memory mapped in large pages: made
// at once when a file loads, in ordinary pages it would cost a page fault every 256 rows.
using RowList = std::vector<std::shared_ptr<RowBase>, platform::LargeAllocator<std::shared_ptr<RowBase>>>;
}  // namespace detail

class CBaseRecord;
class CBaseIterator;

class RECTABLES_EXPORT CBaseTable {
 public:
  virtual ~CBaseTable();
  CBaseTable(const CBaseTable&) = delete;
  CBaseTable& operator=(const CBaseTable&) = delete;

  // 0 when loaded; RT_NEW_TABLE when there is no file (a new, empty table). Any other
  // result leaves the table empty and not loaded (IsLoaded() false), and SaveTo then
  // refuses to write over that file.
  long OpenFrom(const QString& path, int flags = 0);
  // Writes the whole table atomically: on failure the previous file stays as it was.
  long SaveTo(const QString& path);
  // Writes an archive file (same layout as the data file). On failure message holds a
  // text for the user.
  long ExportTo(const QString& path, QString& message);

  long PurgeDeletedRecords();
  long PurgeAllRecords();
  // Drops the rows at and after a position (the rows appended since then, so that an
  // import can be taken back whole); their record objects keep their data and leave the
  // table. A position at or past the end drops nothing; a negative one is refused.
  long DiscardRecordsFrom(long position);
  long GetRecordCount() const { return static_cast<long>(m_rows->size()); }
  CCategoryMgr* GetCategoryManager() { return &m_categories; }
  const CCategoryMgr* GetCategoryManager() const { return &m_categories; }
  void GetTableString(QString& out) const { out = m_strTable; }
  QString GetTableString() const { return m_strTable; }
  void SetTableString(const QString& text) { m_strTable = text; }

  // Appends a new blank row (state added, Unfiled) and binds record to it.
  virtual long AppendBlankRecord(CBaseRecord& record);
  // Room for `count` more rows, for one that knows how many it is about to append (an
  // import): their rows and their places in the table are then made at once.
  void ReserveRecords(long count);

  // Appends a copy of source (data and state) and binds newRecord to it.
  long AppendDuplicateRecord(const CBaseRecord& source, CBaseRecord& newRecord, int flags = 1);

  bool IsLoaded() const { return m_bLoaded; }
  // Text of the last load or save failure, naming the file.
  QString errorString() const { return m_strError; }

  // Changes with every change of the table's rows (a row added, removed or reloaded, a
  // field of a row set), so that an index made from the rows knows when to be made
  // again.
  uint64_t Generation() const { return m_generation; }

 protected:
  using RowList = detail::RowList;
  CBaseTable();
  const RowList& Rows() const { return *m_rows; }
  void NoteChange() const { ++m_generation; }
  virtual detail::Kind TableKind() const = 0;
  virtual std::shared_ptr<detail::RowBase> NewRow() const = 0;
  // A blank row for NewRow, taken from a block of rows made at once: appending a record
  // costs no allocation of its own.
  template <class Row>
  std::shared_ptr<Row> BlankRowFromBlock() const;
  // maxDate(), the date a blank row holds; kept until the zone changes.
  TimeValue BlankDate() const;
  virtual uint32_t FileMagic() const = 0;
  virtual QByteArray FileKindName() const = 0;
  // Settings kept with the table beyond categories and table text.
  virtual void WriteExtra(detail::BinWriter& out) const;
  virtual bool ReadExtra(detail::BinReader& in);
  virtual void ResetExtra();

 private:
  friend class CBaseRecord;
  friend class CBaseIterator;
  QByteArray Serialize() const;
  void WriteBody(detail::BinWriter& body) const;
  long Parse(const platform::FileBuffer& bytes, const QString& path);
  bool ReadBody(detail::BinReader& in, detail::Checksum& checksum, QString& tableString, CCategoryMgr& cats,
                RowList& rows);
  void DetachAll();
  // The row list to change: a walk that shares it (see CBaseIterator::FindFirst) keeps the
  // rows it began with, so the table changes a copy of its own then.
  RowList& EditRows();
  // After every row has left: the next rows come from new blocks and a new arena.
  void StartNewRows();
  void Renumber();
  // The rows by record id, made when first needed.
  const detail::RowIdIndex& IdIndex() const;
  void IndexIdChange(const detail::RowBase& row, uint32_t oldId);
  void InvalidateIdIndex();
  long Bind(CBaseRecord& record, const std::shared_ptr<detail::RowBase>& row) const;

  // Never null; shared with the walks in table order.
  std::shared_ptr<RowList> m_rows;
  CCategoryMgr m_categories;
  QString m_strTable;
  bool m_bLoaded = true;
  QString m_strFailedPath;
  QString m_strError;
  std::shared_ptr<int> m_alive;
  // Kept up to date as rows are appended and ids change, so that look-ups by id stay
  // logarithmic while a pass appends; made again after rows are removed or reloaded.
  mutable std::unique_ptr<detail::RowIdIndex> m_idIndex;
  // Bumped by NoteChange(); record objects reach it through their row's owner.
  mutable uint64_t m_generation = 0;
  // The block of rows BlankRowFromBlock hands out, its size, and how many it has not
  // handed out yet.
  mutable std::shared_ptr<void> m_rowBlock;
  mutable size_t m_rowBlockSize = 0;
  mutable size_t m_rowBlockLeft = 0;
  // Rows promised by ReserveRecords and not appended yet: the next block holds them.
  mutable size_t m_rowsPromised = 0;
  // Where texts set on the rows go (see packedtext.h); a new one with every new set of
  // rows, and every block of rows keeps the one its rows write to.
  std::shared_ptr<detail::TextArena> m_textArena;
  mutable std::unique_ptr<detail::LatestDate> m_latestDate;
};

class RECTABLES_EXPORT CBaseRecord {
 public:
  CBaseRecord(CBaseTable* table, int flag = 1);
  CBaseRecord(CBaseTable& table, int flag = 1) : CBaseRecord(&table, flag) {}
  virtual ~CBaseRecord();
  CBaseRecord(const CBaseRecord&) = delete;
  CBaseRecord& operator=(const CBaseRecord&) = delete;

  uint32_t GetRecordId() const;
  void SetRecordId(uint32_t id);
  int GetCategoryId() const;
  void SetCategoryId(int id);
  int GetStatus() const;
  void SetStatus(int status);
  int IsNone() const { return GetStatus() == RS_NONE; }
  int IsAdded() const { return GetStatus() == RS_ADDED; }
  int IsModified() const { return GetStatus() == RS_MODIFIED; }
  int IsDeleted() const { return GetStatus() == RS_DELETED; }
  int IsPending() const { return GetStatus() == RS_PENDING; }
  void SetArchiveBit(int archive);
  int IsArchived() const;
  int IsPrivate() const;
  void SetPrivate(int priv);

  // Position of the row in its table (the go-to key and GetAt position); -1 when the
  // record is not in a table.
  long GetOffset() const;
  long GetPlacementPos() const { return GetOffset(); }

  // Copies every field of other, its id and state included; the binding stays.
  virtual void Assign(const CBaseRecord& other);
  // True when both hold the same data (id, state and archive bit are not compared).
  virtual bool operator==(const CBaseRecord& other) const;
  bool operator!=(const CBaseRecord& other) const { return !(*this == other); }
  // True when both stand on the same row.
  bool IsSameRecord(const CBaseRecord& other) const { return m_row == other.m_row; }
  // True while the record stands on a row of a live table.
  bool IsBound() const;
  CBaseTable* GetTable() const;

 protected:
  CBaseRecord(CBaseTable* table, int flag, std::shared_ptr<detail::RowBase> blank);
  virtual detail::Kind RecordKind() const;
  detail::RowBase& row() const { return *m_row; }
  // The arena of the table the record's row is in; null when it is in none.
  detail::TextArena* RowTextArena() const;
  // Marks an unchanged bound row modified after a data change (inline with the rows:
  // every setter calls it).
  inline void Touch();

 private:
  friend class CBaseTable;
  friend class CBaseIterator;
  std::shared_ptr<detail::RowBase> m_row;
  int m_nFlag;
};

class RECTABLES_EXPORT CBaseIterator {
 public:
  explicit CBaseIterator(CBaseTable* table);
  explicit CBaseIterator(CBaseTable& table) : CBaseIterator(&table) {}
  virtual ~CBaseIterator();

  // Loads the first / next record into record. With skipDeleted non-zero, records in
  // the deleted state are passed over; with 0 every record is visited. 0 while a
  // record was loaded, RT_NOT_FOUND at the end.
  long FindFirst(CBaseRecord& record, int skipDeleted = 1);
  long FindNext(CBaseRecord& record, int skipDeleted = 1);
  // Loads the record at a table position (0 .. GetRecordCount() - 1).
  long GetAt(CBaseRecord& record, long position);
  long FindByRecordId(uint32_t id, CBaseRecord& record, int skipDeleted = 0);
  // Table position of the record last loaded.
  long GetCurrentRowPosition(long& position) const;

  // Orders for the walk. Ties keep table order.
  long SortByRecordId();
  long SortByCatId();
  // Archived, deleted and pending first, then added, then modified, then unchanged.
  long SortByRecordStatus();

 protected:
  using Less = std::function<bool(const detail::RowBase&, const detail::RowBase&)>;
  using RowList = detail::RowList;
  long SetOrder(Less less);
  CBaseTable* Table() const;
  // Builds the walk: the table's rows that pass filter, in the chosen order.
  bool Snapshot(const std::function<bool(const detail::RowBase&)>& filter);
  // Walks an order the table keeps (shared, not copied) from the row at `first` up to
  // the one before `end`.
  void WalkShared(std::shared_ptr<const RowList> order, size_t first, size_t end = SIZE_MAX);
  const RowList& Walk() const { return m_shared ? *m_shared : m_walk; }
  long Deliver(CBaseRecord& record, int skipDeleted);
  long BindRow(CBaseRecord& record, const std::shared_ptr<detail::RowBase>& row);

  CBaseTable* m_table;
  std::weak_ptr<int> m_alive;
  Less m_less;
  RowList m_walk;
  std::shared_ptr<const RowList> m_shared;
  size_t m_next = 0;
  size_t m_end = SIZE_MAX;
  std::shared_ptr<detail::RowBase> m_current;
};

}  // namespace rectables
