// The to-do, memo and address tables.

#include "binio.h"
#include "daymath.h"
#include "rectables/address.h"
#include "rectables/memo.h"
#include "rectables/todo.h"
#include "rowdata.h"

namespace rectables {

using detail::AddressRow;
using detail::BinReader;
using detail::BinWriter;
using detail::MemoRow;
using detail::RowBase;
using detail::ToDoRow;

// ---------------------------------------------------------------- rows

namespace detail {

// The field order here is the layout of a to-do row in the file. readData takes the fields back in
// the same order, so a change to one needs the same change in the other.
void ToDoRow::writeData(BinWriter& out) const {
  out.text(description);
  out.text(note);
  out.u8(static_cast<uint8_t>(priority));
  writeTime(out, dueDate);
  out.u8(completed ? 1 : 0);
}

// Reads the whole row before judging it, so the fields are already overwritten when it returns
// false. The accepted priorities, 1 to 5, are the ones SetPriority lets in.
bool ToDoRow::readData(BinReader& in) {
  description = in.text();
  note = in.text();
  priority = in.u8();
  dueDate = readTime(in);
  // The raw byte is kept beside the flag: a 2 would otherwise pass as "not completed", while here
  // it makes the row refused.
  const uint8_t done = in.u8();
  completed = done == 1;
  return in.ok() && priority >= 1 && priority <= 5 && done <= 1;
}

// Hands over the packed text in its stored form, so saving a memo builds no QString.
void MemoRow::writeData(BinWriter& out) const { out.textRun(texts.run(0)); }

bool MemoRow::readData(BinReader& in) {
  RowBytes row(in);
  // The text stays in the file's bytes, which the row's block keeps (see BlockKeeps).
  const char* run = nullptr;
  // A text that cannot be read ends the row here, before the slot is pointed at it.
  if (!row.text(run)) return false;
  texts.setFileRun(0, run);
  row.done();
  return true;
}

void AddressRow::writeData(BinWriter& out) const {
  // The ten plain texts come first. readData lists the same members in the same order, and that
  // order is the only thing that tells them apart in the file.
  for (const QString* s : {&name, &first, &title, &company, &address, &city, &state, &zip, &country, &note})
    out.text(*s);
  // Text and label alternate: phone 1, label 1, phone 2, label 2 and so on.
  for (int k = 0; k < kPhones; ++k) {
    out.text(phones[k]);
    out.u8(static_cast<uint8_t>(phoneLabels[k]));
  }
  out.u8(static_cast<uint8_t>(displayPhone));
  for (const QString& c : customs) out.text(c);
}

// A bad label does not stop the reading. It is remembered in `good`, and the verdict is given once
// at the end together with the reader's own state.
bool AddressRow::readData(BinReader& in) {
  for (QString* s : {&name, &first, &title, &company, &address, &city, &state, &zip, &country, &note})
    *s = in.text();
  bool good = true;
  for (int k = 0; k < kPhones; ++k) {
    phones[k] = in.text();
    phoneLabels[k] = in.u8();
    // Label ids run from 0 to 7, the positions in kPhoneLabels, so this bound has to move together
    // with kPhoneLabelCount. A label of 8 refuses the row.
    good = good && phoneLabels[k] < 8;
  }
  displayPhone = in.u8();
  for (QString& c : customs) c = in.text();
  // displayPhone counts from 1 in the file as in memory: 0 and 6 are both refused.
  return in.ok() && good && displayPhone >= 1 && displayPhone <= kPhones;
}

}  // namespace detail

// ---------------------------------------------------------------- to-do

CToDoTable::CToDoTable() = default;
CToDoTable::~CToDoTable() = default;
detail::Kind CToDoTable::TableKind() const { return detail::Kind::ToDo; }

// The data's own default for the due date is 0, a real time, so a row taken from the block has to
// be given its blank date here.
std::shared_ptr<RowBase> CToDoTable::NewRow() const {
  auto row = BlankRowFromBlock<ToDoRow>();
  row->dueDate = BlankDate();
  return row;
}

namespace {
// The row a record object starts with. It has an allocation of its own because it belongs to no
// table's block.
std::shared_ptr<ToDoRow> blankToDo() {
  auto row = std::make_shared<ToDoRow>();
  row->dueDate = maxDate();
  return row;
}
}  // namespace

CToDoRecord::CToDoRecord(CToDoTable* table, int flag) : CBaseRecord(table, flag, blankToDo()) {}
detail::Kind CToDoRecord::RecordKind() const { return detail::Kind::ToDo; }
// The cast is unchecked and rests on the record holding a to-do row, as the constructor gives it.
ToDoRow& CToDoRecord::todo() const { return static_cast<ToDoRow&>(row()); }

QString CToDoRecord::GetDescription() const { return todo().description; }
void CToDoRecord::SetDescription(QString text) { RT_SET_FIELD(todo(), description, text); }
QString CToDoRecord::GetNote() const { return todo().note; }
void CToDoRecord::SetNote(QString text) { RT_SET_FIELD(todo(), note, text); }
int CToDoRecord::IsNote() const { return !todo().note.isEmpty(); }
int CToDoRecord::GetPriority() const { return todo().priority; }

// The range is tested before the row is touched, so a refused priority leaves value and status as
// they were.
long CToDoRecord::SetPriority(int priority) {
  if (priority < 1 || priority > 5) return RT_ERR_BAD_ARGUMENT;
  RT_SET_FIELD(todo(), priority, priority);
  return RT_OK;
}

TimeValue CToDoRecord::GetDueDate() const { return todo().dueDate; }

// The comparison is made with the clamped value, so a date that clamps to what the row already
// holds does not mark it modified.
void CToDoRecord::SetDueDate(TimeValue date) {
  const TimeValue value = clampToMaxDate(date);
  RT_SET_FIELD(todo(), dueDate, value);
}

int CToDoRecord::IsCompleted() const { return todo().completed; }

// A completion date has no field of its own: it replaces the due date with midnight of the current
// day. This happens even if the task was completed before. Clearing the mark leaves the due date
// alone.
void CToDoRecord::SetCompleted(int completed, int recordCompletionDate) {
  RT_SET_FIELD(todo(), completed, completed != 0);
  if (completed && recordCompletionDate)
    SetDueDate(detail::midnightOf(detail::dayOf(platform::currentTime())));
}

namespace {

int64_t dueKey(const RowBase& r) { return static_cast<const ToDoRow&>(r).dueDate; }
int priorityKey(const RowBase& r) { return static_cast<const ToDoRow&>(r).priority; }

}  // namespace

// Lower numbers come first, and the due date decides between equal priorities. A task without a
// date holds maxDate(), so it follows the dated ones of its priority: (2, 3 May), (2, no date),
// (3, 1 May).
long CToDoIterator::SubSortByPriority() {
  return SetOrder([](const RowBase& a, const RowBase& b) {
    if (priorityKey(a) != priorityKey(b)) return priorityKey(a) < priorityKey(b);
    return dueKey(a) < dueKey(b);
  });
}

long CToDoIterator::SubSortByDueDate() {
  return SetOrder([](const RowBase& a, const RowBase& b) {
    if (dueKey(a) != dueKey(b)) return dueKey(a) < dueKey(b);
    return priorityKey(a) < priorityKey(b);
  });
}

namespace {
// Category order: by name as the table's categories give it, then by index.
std::vector<int> categoryRanks(const CBaseTable* table) {
  // The vector is looked up by category index and gives the place in name order. Indexes the table
  // has no category for keep kMaxCategories and so sort behind the known ones.
  std::vector<int> rank(kMaxCategories, kMaxCategories);
  // Without a table the ranks are equal, and the comparisons that use them fall back to the index.
  if (!table) return rank;
  const CCategoryMgr* mgr = table->GetCategoryManager();
  std::vector<const CCategory*> cats;
  for (int i = 0; i < mgr->GetCount(); ++i) cats.push_back(mgr->GetAt(i));
  // Names that differ only in case compare equal here, and the stable sort leaves them in the
  // manager's order.
  std::stable_sort(cats.begin(), cats.end(), [](const CCategory* a, const CCategory* b) {
    return a->GetName().compare(b->GetName(), Qt::CaseInsensitive) < 0;
  });
  // With "Work" at index 2 and "Home" at index 5, rank[5] becomes 0 and rank[2] becomes 1.
  for (size_t i = 0; i < cats.size(); ++i)
    rank[static_cast<size_t>(cats[i]->GetIndex())] = static_cast<int>(i);
  return rank;
}
}  // namespace

// The ranks are worked out once and copied into the comparison, so a category renamed later does
// not move rows until this is called again.
long CToDoIterator::SubSortByCatDate() {
  auto rank = categoryRanks(Table());
  return SetOrder([rank](const RowBase& a, const RowBase& b) {
    if (rank[a.category] != rank[b.category]) return rank[a.category] < rank[b.category];
    // Two categories unknown to the table share a rank. The index then keeps their rows in
    // separate groups instead of mixing them by date.
    if (a.category != b.category) return a.category < b.category;
    return dueKey(a) < dueKey(b);
  });
}

// Grouped as in SubSortByCatDate, but the due date plays no part: rows of the same category and
// priority count as equal.
long CToDoIterator::SubSortByCatPriority() {
  auto rank = categoryRanks(Table());
  return SetOrder([rank](const RowBase& a, const RowBase& b) {
    if (rank[a.category] != rank[b.category]) return rank[a.category] < rank[b.category];
    if (a.category != b.category) return a.category < b.category;
    return priorityKey(a) < priorityKey(b);
  });
}

// Continues from where the walk stands, so repeated calls give one match after another until
// RT_NOT_FOUND. m_next moves on before the tests, which is why a row passed over or returned is
// not looked at again.
long CToDoIterator::FindByCategoryId(int categoryId, CToDoRecord& record, int skipDeleted) {
  if (!Snapshot(nullptr)) return RT_ERR_BAD_RECORD;
  while (m_next < m_walk.size()) {
    const auto& row = m_walk[m_next++];
    // A row without an owner has left its table although the walk still holds it.
    if (!row->owner || row->category != categoryId) continue;
    if (skipDeleted && row->status == RS_DELETED) continue;
    return BindRow(record, row);
  }
  return RT_NOT_FOUND;
}

// ---------------------------------------------------------------- memo

CMemoTable::CMemoTable() = default;
CMemoTable::~CMemoTable() = default;
detail::Kind CMemoTable::TableKind() const { return detail::Kind::Memo; }
std::shared_ptr<RowBase> CMemoTable::NewRow() const { return BlankRowFromBlock<MemoRow>(); }

CMemoRecord::CMemoRecord(CMemoTable* table, int flag)
    : CBaseRecord(table, flag, std::make_shared<MemoRow>()) {}
detail::Kind CMemoRecord::RecordKind() const { return detail::Kind::Memo; }
QString CMemoRecord::GetMemo() const { return static_cast<MemoRow&>(row()).texts.get(0); }
// Packed texts cannot go through RT_SET_FIELD. Both setters report whether the text changed
// instead, and that decides about Touch.
void CMemoRecord::SetMemo(QString text) {
  auto& texts = static_cast<MemoRow&>(row()).texts;
  // A surrogate without its partner becomes what the memo files have always held for it:
  // the string's own UTF-8 form.
  const bool changed = text.isValidUtf16() ? texts.set(0, text, RowTextArena())
                                           : texts.setUtf8(0, text.toUtf8(), RowTextArena());
  if (changed) Touch();
}
void CMemoRecord::SetMemoUtf8(QByteArrayView utf8) {
  if (static_cast<MemoRow&>(row()).texts.setUtf8(0, utf8, RowTextArena())) Touch();
}

// ---------------------------------------------------------------- address

namespace {
// The position in this list is the id stored with a phone, so reordering it would relabel the
// phones in saved files. New rows have ids 0 to 4, "Work:" to "E-Mail:".
const char* const kPhoneLabels[] = {
    "Work:", "Home:", "Fax:", "Other:", "E-Mail:", "Main:", "Pager:", "Mobile:"};
constexpr int kPhoneLabelCount = 8;
}  // namespace

CAddressTable::CAddressTable() { ResetExtra(); }
CAddressTable::~CAddressTable() = default;
detail::Kind CAddressTable::TableKind() const { return detail::Kind::Address; }
std::shared_ptr<RowBase> CAddressTable::NewRow() const { return BlankRowFromBlock<AddressRow>(); }

int CAddressTable::GetPhoneLabelCount() const { return kPhoneLabelCount; }

QString CAddressTable::GetPhoneLabel(int id) const {
  return id >= 0 && id < kPhoneLabelCount ? QString::fromLatin1(kPhoneLabels[id]) : QString();
}

// Phones count from 1 and label ids from 0: phone 3 gets id 2, "Fax:". This agrees with the
// defaults in AddressData.
int CAddressTable::GetDefaultPhoneLabelID(int k) const { return k >= 1 && k <= detail::kPhones ? k - 1 : -1; }

QString CAddressTable::GetCustomLabel(int k) const {
  return k >= 1 && k <= detail::kCustoms ? m_customLabels[k - 1] : QString();
}

// A label that is too long is cut and still reported as RT_OK. ReadExtra refuses longer ones, so
// the cut keeps the saved file loadable.
long CAddressTable::SetCustomLabel(int k, const QString& label) {
  if (k < 1 || k > detail::kCustoms) return RT_ERR_BAD_ARGUMENT;
  m_customLabels[k - 1] = label.left(kMaxCategoryName);
  return RT_OK;
}

void CAddressTable::WriteExtra(BinWriter& out) const {
  for (const QString& l : m_customLabels) out.text(l);
  out.u8(static_cast<uint8_t>(m_nListBy));
}

// The members are filled before they are checked, so after a false they hold what was read.
bool CAddressTable::ReadExtra(BinReader& in) {
  for (QString& l : m_customLabels) l = in.text();
  const uint8_t listBy = in.u8();
  m_nListBy = listBy;
  for (const QString& l : m_customLabels)
    if (l.size() > kMaxCategoryName) return false;
  return in.ok() && listBy <= 1;
}

void CAddressTable::ResetExtra() {
  for (int k = 0; k < detail::kCustoms; ++k) m_customLabels[k] = QStringLiteral("Custom %1").arg(k + 1);
  m_nListBy = 1;
}

CAddressRecord::CAddressRecord(CAddressTable* table, int flag)
    : CBaseRecord(table, flag, std::make_shared<AddressRow>()) {}
detail::Kind CAddressRecord::RecordKind() const { return detail::Kind::Address; }
AddressRow& CAddressRecord::addr() const { return static_cast<AddressRow&>(row()); }

// Defines a getter that returns a copy and a setter that marks the row modified on a change, both
// for one text member.
#define RT_ADDRESS_FIELD(Getter, Setter, field)                   \
  QString CAddressRecord::Getter() const { return addr().field; } \
  void CAddressRecord::Setter(QString v) { RT_SET_FIELD(addr(), field, v); }

RT_ADDRESS_FIELD(GetName, SetName, name)
RT_ADDRESS_FIELD(GetFirst, SetFirst, first)
RT_ADDRESS_FIELD(GetTitle, SetTitle, title)
RT_ADDRESS_FIELD(GetCompany, SetCompany, company)
RT_ADDRESS_FIELD(GetAddress, SetAddress, address)
RT_ADDRESS_FIELD(GetCity, SetCity, city)
RT_ADDRESS_FIELD(GetState, SetState, state)
RT_ADDRESS_FIELD(GetZipCode, SetZipCode, zip)
RT_ADDRESS_FIELD(GetCountry, SetCountry, country)
RT_ADDRESS_FIELD(GetNote, SetNote, note)

int CAddressRecord::IsNote() const { return !addr().note.isEmpty(); }

QString CAddressRecord::GetPhone(int k) const {
  return k >= 1 && k <= detail::kPhones ? addr().phones[static_cast<size_t>(k - 1)] : QString();
}

// k is checked first because it becomes an array position inside the macro.
long CAddressRecord::SetPhone(int k, QString v) {
  if (k < 1 || k > detail::kPhones) return RT_ERR_BAD_ARGUMENT;
  RT_SET_FIELD(addr(), phones[static_cast<size_t>(k - 1)], v);
  return RT_OK;
}

int CAddressRecord::GetPhoneLabelID(int k) const {
  return k >= 1 && k <= detail::kPhones ? addr().phoneLabels[static_cast<size_t>(k - 1)] : -1;
}

long CAddressRecord::SetPhoneLabelID(int k, int labelId) {
  if (k < 1 || k > detail::kPhones || labelId < 0 || labelId >= kPhoneLabelCount) return RT_ERR_BAD_ARGUMENT;
  RT_SET_FIELD(addr(), phoneLabels[static_cast<size_t>(k - 1)], labelId);
  return RT_OK;
}

int CAddressRecord::GetDisplayPhone() const { return addr().displayPhone; }

long CAddressRecord::SetDisplayPhone(int k) {
  if (k < 1 || k > detail::kPhones) return RT_ERR_BAD_ARGUMENT;
  RT_SET_FIELD(addr(), displayPhone, k);
  return RT_OK;
}

QString CAddressRecord::GetCustom(int k) const {
  return k >= 1 && k <= detail::kCustoms ? addr().customs[static_cast<size_t>(k - 1)] : QString();
}

long CAddressRecord::SetCustom(int k, QString v) {
  if (k < 1 || k > detail::kCustoms) return RT_ERR_BAD_ARGUMENT;
  RT_SET_FIELD(addr(), customs[static_cast<size_t>(k - 1)], v);
  return RT_OK;
}

namespace {
int compareText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive); }
}  // namespace

// A difference in one name decides; a tie passes to the next. Case is ignored, so "smith, Ann"
// comes before "Smith, Bob".
long CAddressIterator::SubSortByLastName() {
  return SetOrder([](const RowBase& ra, const RowBase& rb) {
    const auto& a = static_cast<const AddressRow&>(ra);
    const auto& b = static_cast<const AddressRow&>(rb);
    if (int c = compareText(a.name, b.name)) return c < 0;
    if (int c = compareText(a.first, b.first)) return c < 0;
    return compareText(a.company, b.company) < 0;
  });
}

// Entries without a company come first, since an empty text sorts before a filled one.
long CAddressIterator::SubSortByCompanyLastName() {
  return SetOrder([](const RowBase& ra, const RowBase& rb) {
    const auto& a = static_cast<const AddressRow&>(ra);
    const auto& b = static_cast<const AddressRow&>(rb);
    if (int c = compareText(a.company, b.company)) return c < 0;
    if (int c = compareText(a.name, b.name)) return c < 0;
    return compareText(a.first, b.first) < 0;
  });
}

}  // namespace rectables
