#pragma once
// Rows as the tables keep them. Record objects share a row with the table while bound
// and keep it alone once it leaves the table.
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "packedtext.h"
#include "platform/byteorder.h"
#include "platform/filebuffer.h"
#include "platform/largememory.h"
#include "rectables/basetable.h"
#include "rectables/repeat.h"
#include "rowmemory.h"

namespace rectables {
class CBaseTable;
}

namespace rectables::detail {

class BinWriter;
class BinReader;

enum class Kind : uint8_t { Any, Calendar, ToDo, Address, Memo, Expense };

// What a block of rows keeps alive for its rows' texts: the loaded file they came from
// and the arena of the table they were made for.
struct BlockKeeps {
  platform::FileBuffer file;
  std::shared_ptr<TextArena> arena;
};

struct RowBase {
  virtual ~RowBase() = default;
  virtual Kind kind() const { return Kind::Any; }

  // Copies id, state and flags, and the data when other is of the same kind. `arena` is
  // that of the table the row is in (null for none): copied texts go there.
  void assignFrom(const RowBase& other, TextArena* arena) {
    recordId = other.recordId;
    category = other.category;
    status = other.status;
    archived = other.archived;
    isPrivate = other.isPrivate;
    if (other.kind() == kind()) copyData(other, arena);
  }
  bool sameData(const RowBase& other) const {
    return other.kind() == kind() && category == other.category && isPrivate == other.isPrivate &&
           dataEquals(other);
  }
  virtual void copyData(const RowBase&, TextArena*) {}
  virtual bool dataEquals(const RowBase&) const { return true; }
  virtual void writeData(BinWriter&) const {}
  virtual bool readData(BinReader&) { return true; }
  // Appends n blank rows of this kind for the loader to fill (see makeRowBlocks).
  virtual void makeRowsLike(size_t n, const BlockKeeps& keeps, RowList& out) const;

  uint32_t recordId = 0;
  uint8_t category = 0;
  uint8_t status = 0;
  bool archived = false;
  bool isPrivate = false;
  // While the row is in a table: that table and the row's position in it.
  const CBaseTable* owner = nullptr;
  long position = -1;
};

// Rows are made in blocks, so that a large table costs a few allocations instead of one
// or two per row, and its rows lie in memory mapped in large pages (platform/largememory.h)
// instead of costing a page fault for every few rows. Every row shares its block's
// lifetime: a record object that outlives its table keeps at most one block of old rows
// alive. A table that keeps appending gets ever larger blocks, up to a few megabytes.
constexpr size_t kFirstBlockRows = 64;
constexpr size_t kLargestBlockBytes = size_t(4) << 20;
template <class Row>
constexpr size_t largestBlockRows() {
  // Room left for the block's shared count, so that the block fills its pages.
  return (kLargestBlockBytes - 256) / sizeof(Row);
}

// A block of rows, with what their texts need.
template <class Row>
struct RowBlock {
  BlockKeeps keeps;
  std::vector<Row, RowAllocator<Row>> rows;
};

template <class Row>
std::shared_ptr<RowBlock<Row>> makeRowBlock(size_t rows, const BlockKeeps& keeps) {
  const auto block = std::make_shared<RowBlock<Row>>();
  block->keeps = keeps;
  block->rows.resize(rows);
  return block;
}

// Rows for a file being loaded: as few blocks as the size allows.
template <class Row>
void makeRowBlocks(size_t n, const BlockKeeps& keeps, RowList& out) {
  while (n > 0) {
    const size_t take = std::min(n, largestBlockRows<Row>());
    const auto block = makeRowBlock<Row>(take, keeps);
    for (Row& row : block->rows) out.emplace_back(block, &row);
    n -= take;
  }
}

// A kind's data copied whole. Data with packed texts keeps its other fields in a base
// `Fields`: those are copied as a value, the texts into the arena when there is one (a
// copy into a row of a table then costs no allocation a text).
template <class Data>
void copyRowData(Data& to, const Data& from, TextArena* arena) {
  if constexpr (requires { typename Data::Fields; }) {
    static_cast<typename Data::Fields&>(to) = from;
    to.texts.assign(from.texts, arena);
  } else {
    to = from;
  }
}

// A row of one kind: the state every row has, and the kind's data, which is a plain
// value copied and compared as a whole.
template <class Self, Kind K, class Data>
struct RowOf : RowBase, Data {
  Kind kind() const override { return K; }
  // Called for rows of the same kind only.
  void copyData(const RowBase& o, TextArena* arena) override {
    copyRowData(data(), static_cast<const Self&>(o).data(), arena);
  }
  bool dataEquals(const RowBase& o) const override { return data() == static_cast<const Self&>(o).data(); }
  void makeRowsLike(size_t n, const BlockKeeps& keeps, RowList& out) const override {
    makeRowBlocks<Self>(n, keeps, out);
  }
  Data& data() { return *this; }
  const Data& data() const { return *this; }
};

// A calendar row's repeat rule: copied by cloning, equal when both are absent or both
// hold equal rules.
class RuleSlot {
 public:
  RuleSlot() = default;
  RuleSlot(const RuleSlot& o) : rule_(o.clone()) {}
  RuleSlot& operator=(const RuleSlot& o) {
    if (this != &o) rule_.reset(o.clone());
    return *this;
  }
  RuleSlot(RuleSlot&&) noexcept = default;
  RuleSlot& operator=(RuleSlot&&) noexcept = default;
  bool operator==(const RuleSlot& o) const {
    return rule_ && o.rule_ ? *rule_ == *o.rule_ : rule_ == o.rule_;
  }
  bool operator==(std::nullptr_t) const { return !rule_; }

  CRepeateDayInfo* get() const { return rule_.get(); }
  CRepeateDayInfo* operator->() const { return rule_.get(); }
  CRepeateDayInfo& operator*() const { return *rule_; }
  explicit operator bool() const { return rule_ != nullptr; }
  void reset(CRepeateDayInfo* rule = nullptr) { rule_.reset(rule); }

 private:
  CRepeateDayInfo* clone() const { return rule_ ? rule_->Clone() : nullptr; }
  std::unique_ptr<CRepeateDayInfo> rule_;
};

// The texts of an event, in the order the files keep them.
enum EventText : size_t { kEventDescription, kEventNote, kEventTexts };

struct CalFields {
  TimeValue start = 0;
  TimeValue end = 0;
  bool untimed = false;
  bool alarm = false;
  uint8_t alarmUnit = 0;  // eAlarmUnit; a byte beside the flags keeps the row small
  int32_t alarmAdvance = -1;
  RuleSlot rule;
  std::vector<int32_t> exceptions;  // sorted day numbers
  bool operator==(const CalFields&) const = default;
};

struct CalData : CalFields {
  using Fields = CalFields;
  // A big calendar is a hundred thousand events: their texts are packed.
  PackedTexts<kEventTexts> texts;
  bool operator==(const CalData&) const = default;
};

struct CalRow final : RowOf<CalRow, Kind::Calendar, CalData> {
  void writeData(BinWriter& out) const override;
  bool readData(BinReader& in) override;
};

struct ToDoData {
  QString description;
  QString note;
  int32_t priority = 1;
  TimeValue dueDate = 0;  // set to maxDate() when made
  bool completed = false;
  bool operator==(const ToDoData&) const = default;
};

struct ToDoRow final : RowOf<ToDoRow, Kind::ToDo, ToDoData> {
  void writeData(BinWriter& out) const override;
  bool readData(BinReader& in) override;
};

constexpr int kPhones = 5;
constexpr int kCustoms = 4;

struct AddressData {
  QString name, first, title, company, address, city, state, zip, country, note;
  std::array<QString, kPhones> phones;
  std::array<int32_t, kPhones> phoneLabels{0, 1, 2, 3, 4};
  int32_t displayPhone = 1;
  std::array<QString, kCustoms> customs;
  bool operator==(const AddressData&) const = default;
};

struct AddressRow final : RowOf<AddressRow, Kind::Address, AddressData> {
  void writeData(BinWriter& out) const override;
  bool readData(BinReader& in) override;
};

struct MemoFields {
  bool operator==(const MemoFields&) const = default;
};

struct MemoData : MemoFields {
  using Fields = MemoFields;
  // A memo is one text, packed like the texts of expenses and events.
  PackedTexts<1> texts;
  bool operator==(const MemoData&) const = default;
};

struct MemoRow final : RowOf<MemoRow, Kind::Memo, MemoData> {
  void writeData(BinWriter& out) const override;
  bool readData(BinReader& in) override;
};

// The texts of an expense, in the order the files keep them.
enum ExpenseText : size_t { kAmountText, kVendorText, kCityText, kAttendeesText, kNoteText, kExpenseTexts };

struct ExpenseFields {
  TimeValue date = 0;  // set to maxDate() when made
  // Codes as the setters and the loader keep them: a type 0..27, a payment -1..7, a
  // currency -1..31 or 254 (narrow, so that a row of a big table stays small).
  int8_t expenseType = 17;
  int8_t paymentType = 7;
  int16_t currency = 0;
  bool operator==(const ExpenseFields&) const = default;
};

struct ExpenseData : ExpenseFields {
  using Fields = ExpenseFields;
  // An import or a big file brings a hundred thousand expenses: their texts are packed.
  PackedTexts<kExpenseTexts> texts;
  bool operator==(const ExpenseData&) const = default;
};

struct ExpenseRow final : RowOf<ExpenseRow, Kind::Expense, ExpenseData> {
  void writeData(BinWriter& out) const override;
  bool readData(BinReader& in) override;
};

// Sets a field of a record's row and marks the row modified when the value changed. The
// setters take texts by value and move them in: a text made for the record (an import
// makes one for every field of every record) then costs no reference count.
#define RT_SET_FIELD(rowref, field, value) \
  do {                                     \
    auto& r_ = (rowref);                   \
    if (!(r_.field == (value))) {          \
      r_.field = std::move(value);         \
      Touch();                             \
    }                                      \
  } while (0)

// Times in files: the no-date value is kept as a marker so that it means "no date" in
// any zone.
constexpr int64_t kNoDateMarker = INT64_MAX;
void writeTime(BinWriter& out, TimeValue t);
TimeValue readTime(BinReader& in);
// A time from eight bytes the caller has bounds-checked.
inline TimeValue fileTime(const char* at, TimeValue noDate) {
  const int64_t v = platform::readLE<int64_t>(at);
  return v == kNoDateMarker ? noDate : v;
}

}  // namespace rectables::detail

namespace rectables {

inline void CBaseRecord::Touch() {
  if (!m_row->owner) return;
  m_row->owner->NoteChange();
  if (m_row->status == RS_NONE) m_row->status = RS_MODIFIED;
}

template <class Row>
std::shared_ptr<Row> CBaseTable::BlankRowFromBlock() const {
  if (m_rowBlockLeft == 0) {
    if (m_rowsPromised > 0)
      m_rowBlockSize = std::min(m_rowsPromised, detail::largestBlockRows<Row>());
    else
      m_rowBlockSize = m_rowBlockSize == 0 ? detail::kFirstBlockRows
                                           : std::min(2 * m_rowBlockSize, detail::largestBlockRows<Row>());
    m_rowBlock = detail::makeRowBlock<Row>(m_rowBlockSize, detail::BlockKeeps{{}, m_textArena});
    m_rowBlockLeft = m_rowBlockSize;
  }
  auto* const block = static_cast<detail::RowBlock<Row>*>(m_rowBlock.get());
  Row* const row = block->rows.data() + (m_rowBlockSize - m_rowBlockLeft--);
  if (m_rowsPromised > 0) --m_rowsPromised;
  return std::shared_ptr<Row>(m_rowBlock, row);
}

}  // namespace rectables
