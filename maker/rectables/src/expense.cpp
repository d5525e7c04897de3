/*
 * Stores expenses as rows, gives them their fixed lists of types, payments and currencies, and
 * saves them in a compact binary form. The table makes blank rows with its default currency and
 * keeps the settings that WriteExtra and ReadExtra carry in the file; a record edits one row,
 * bringing codes into range before they are stored. Type, payment and currency are plain positions
 * in the lists, so rows and settings depend on the order of those lists. The iterator sorts by
 * packed integer keys, using the type ranks that InitializeStrings works out.
 */
#include "rectables/expense.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "binio.h"
#include "daymath.h"
#include "keyorder.h"
#include "rowdata.h"

namespace rectables {

using detail::BinReader;
using detail::BinWriter;
using detail::ExpenseRow;
using detail::LengthPrefix;
using detail::RowBase;
using detail::RunView;
using detail::viewRun;

namespace {

// A row stores the position in this list as its type, so moving an entry would change the meaning
// of saved rows.
const char* const kTypeNames[kExpenseTypeCount] = {
    "Airfare", "Breakfast", "Bus",     "Business Meals", "Car Rental",  "Dinner",  "Entertainment",
    "Fax",     "Gas",       "Gifts",   "Hotel",          "Incidentals", "Laundry", "Limo",
    "Lodging", "Lunch",     "Mileage", "Other",          "Parking",     "Postage", "Snack",
    "Subway",  "Supplies",  "Taxi",    "Telephone",      "Tips",        "Tolls",   "Train"};

// The position is the payment code saved in rows; -1 is also accepted there and has no name.
const char* const kPaymentNames[kPaymentTypeCount] = {"American Express", "Cash",    "Check", "Credit Card",
                                                      "MasterCard",       "Prepaid", "VISA",  "Unfiled"};

// GetCurrencyInfo reads country as Latin-1 but symbol as UTF-8, which the yen, pound and euro
// signs need.
struct StandardCurrency {
  const char* country;
  const char* symbol;
  int langId;
};

// Countries of the standard list, then the euro. Index 23 (United States) is the
// default currency of a new table.
const StandardCurrency kStandard[] = {
    {"Australia", "$", 3081},
    {"Austria", "S", 3079},
    {"Belgium", "BF", 2060},
    {"Brazil", "R$", 1046},
    {"Canada", "$", 4105},
    {"Denmark", "Dkr", 1030},
    {"Finland", "Mk", 1035},
    {"France", "FF", 1036},
    {"Germany", "DM", 1031},
    {"Hong Kong", "$", 3076},
    {"India", "Rs", 16393},
    {"Italy", "L", 1040},
    {"Japan", "\u00a5", 1041},
    {"Korea", "W", 1042},
    {"Mexico", "$", 2058},
    {"Netherlands", "F", 1043},
    {"New Zealand", "$", 5129},
    {"Norway", "Kr", 1044},
    {"P.R.C.", "\u00a5", 2052},
    {"Spain", "Pts", 3082},
    {"Sweden", "Kr", 1053},
    {"Switzerland", "Fr.", 2055},
    {"United Kingdom", "\u00a3", 2057},
    {"United States", "$", 1033},
    {"EU", "\u20ac", 1031},
};
// The list has 25 entries, so standard currencies are 0 to 24 and the first custom one is 25.
// Adding a country would shift the custom indexes that are already saved.
constexpr int kStandardCount = static_cast<int>(sizeof(kStandard) / sizeof(kStandard[0]));
constexpr int kDefaultCurrency = 23;
// 25 + 5 is exactly 30, so one more standard entry stops the build.
static_assert(kStandardCount + 5 <= 30, "the report keeps at most 30 currencies");

// The distance currency has an index of its own, tested apart from the continuous run of standard
// and custom ones. -1 is not accepted here; callers that allow it test for it first.
bool validCurrencyIndex(int index) {
  return (index >= 0 && index < kStandardCount + kCustomCurrencyCount) || index == kDistanceCurrency;
}

// The name of a fixed list's entry by its code, and the code of a name in any case
// (-1 when no entry has it).
template <size_t N>
QString nameOfCode(const QString (&names)[N], int code) {
  // A code outside the list, such as -1, gives a null string instead of reading past the array.
  return code >= 0 && code < int(N) ? names[code] : QString();
}
template <size_t N>
int codeOfName(const QString (&names)[N], const QString& text) {
  for (size_t i = 0; i < N; ++i)
    if (names[i].compare(text, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

}  // namespace

// ---------------------------------------------------------------- rows

namespace detail {

// Both paths below must give the same layout, since readData knows only one: 8 bytes of date, 1 of
// type, 4 of payment, 4 of currency, then the texts in slot order.
void ExpenseRow::writeData(BinWriter& out) const {
  // Nearly every row's texts are short (a length byte, then the bytes): the row goes out
  // in one piece, its texts as they are stored.
  constexpr qsizetype kFixed = 17;
  // Counts the exact size first: a text of 5 bytes adds 6 with its length byte, and an absent one
  // adds 1 for a zero length.
  qsizetype size = kFixed;
  for (size_t i = 0; i < kExpenseTexts; ++i) {
    const char* run = texts.run(i);
    const auto n = run ? static_cast<unsigned char>(run[0]) : 0;
    // A first byte of 0xFF means that the length does not fit in that one byte, so the whole row
    // takes the general path.
    if (n == 0xFF) {
      size = -1;
      break;
    }
    size += 1 + n;
  }
  if (size < 0) {
    writeTime(out, date);
    out.u8(static_cast<uint8_t>(expenseType));
    out.i32(paymentType);
    out.i32(currency);
    for (size_t i = 0; i < kExpenseTexts; ++i) out.textRun(texts.run(i));
    return;
  }
  // The room is asked for once and must be filled to the last byte, so the steps of the loop below
  // have to agree with the sizes counted above.
  char* at = out.extend(size);
  platform::writeLE<int64_t>(at, fileTimeValue(date, out.noDate));
  at[8] = static_cast<char>(static_cast<uint8_t>(expenseType));
  platform::writeLE<int32_t>(at + 9, paymentType);
  platform::writeLE<int32_t>(at + 13, currency);
  at += kFixed;
  for (size_t i = 0; i < kExpenseTexts; ++i) {
    const char* run = texts.run(i);
    // The count includes the length byte, so 0 stands only for an absent text; a present but empty
    // one has 1.
    const size_t n = run ? static_cast<unsigned char>(run[0]) + size_t(1) : 0;
    if (n == 0) {
      *at++ = 0;
      continue;
    }
    std::memcpy(at, run, n);
    at += n;
  }
}

bool ExpenseRow::readData(BinReader& in) {
  RowBytes row(in);
  // The fixed part: date, type, payment and currency.
  const char* fixed = row.take(17);
  // A false return can leave the row half filled: the date and texts are set before the codes are
  // checked, so the row is usable only after true.
  if (!fixed) return false;
  date = fileTime(fixed, in.noDate);
  // Read as unsigned, so a byte such as 200 stays 200 and the upper limit alone rejects it; as a
  // signed value it would be -56.
  const int type = static_cast<uint8_t>(fixed[8]);
  const int32_t payment = platform::readLE<int32_t>(fixed + 9);
  const int32_t currencyIndex = platform::readLE<int32_t>(fixed + 13);
  // The texts stay in the file's bytes, which the row's block keeps (see BlockKeeps).
  for (size_t i = 0; i < kExpenseTexts; ++i) {
    const char* run = nullptr;
    if (!row.text(run)) return false;
    texts.setFileRun(i, run);
  }
  row.done();
  // The checks use the full 32-bit values, before the narrowing below: a currency of 65559 would
  // otherwise shrink to 23 and pass as a valid one.
  if (type >= kExpenseTypeCount || payment < -1 || payment >= kPaymentTypeCount ||
      (currencyIndex != -1 && !validCurrencyIndex(currencyIndex)))
    return false;
  expenseType = static_cast<int8_t>(type);
  paymentType = static_cast<int8_t>(payment);
  currency = static_cast<int16_t>(currencyIndex);
  return true;
}

}  // namespace detail

// ---------------------------------------------------------------- table

CExpenseTable::CExpenseTable() {
  ResetExtra();
  InitializeStrings();
}

CExpenseTable::~CExpenseTable() = default;

detail::Kind CExpenseTable::TableKind() const { return detail::Kind::Expense; }

// The blank row starts with the table's default currency at the time of the call; a later
// SetDefaultCurrency does not change rows already made.
std::shared_ptr<RowBase> CExpenseTable::NewRow() const {
  auto row = BlankRowFromBlock<ExpenseRow>();
  row->date = BlankDate();
  row->currency = static_cast<int16_t>(m_nDefaultCurrency);
  return row;
}

void CExpenseTable::InitializeStrings() {
  for (int i = 0; i < kExpenseTypeCount; ++i) m_typeNames[i] = QString::fromLatin1(kTypeNames[i]);
  for (int i = 0; i < kPaymentTypeCount; ++i) m_paymentNames[i] = QString::fromLatin1(kPaymentNames[i]);
  // Rank = place of the type's name in alphabetical order; codes without a type sort
  // after every type.
  std::vector<int> order(kExpenseTypeCount);
  // Sorts the codes by name, then turns the result round: order maps rank to code, the sort table
  // maps code to rank. If order[5] is 2, entry 2 becomes 5.
  for (int i = 0; i < kExpenseTypeCount; ++i) order[static_cast<size_t>(i)] = i;
  std::stable_sort(order.begin(), order.end(),
                   [this](int a, int b) { return m_typeNames[a].localeAwareCompare(m_typeNames[b]) < 0; });
  for (int32_t& entry : m_expenseTypeSortTable) entry = kExpenseTypeCount;
  for (int rank = 0; rank < kExpenseTypeCount; ++rank)
    m_expenseTypeSortTable[order[static_cast<size_t>(rank)]] = rank;
}

int CExpenseTable::GetStandardCurrencyCount() const { return kStandardCount; }

bool CExpenseTable::IsValidCurrency(int index) const { return validCurrencyIndex(index); }

// Covers the standard, custom and distance ranges in turn. With any other index out is left as it
// was, so the return value has to be checked before out is used.
long CExpenseTable::GetCurrencyInfo(int index, CCurInfo& out) const {
  if (index >= 0 && index < kStandardCount) {
    const auto& c = kStandard[index];
    out = CCurInfo(QString::fromLatin1(c.country), QString::fromUtf8(c.symbol), c.langId);
    return RT_OK;
  }
  if (index >= kStandardCount && index < kStandardCount + kCustomCurrencyCount) {
    out = m_custom[index - kStandardCount];
    return RT_OK;
  }
  if (index == kDistanceCurrency) {
    // The distance entry is made on each call, because its symbol follows the current unit: 1
    // gives km, anything else mi.
    out = CCurInfo(QStringLiteral("Distance"),
                   m_nDistanceUnit == 1 ? QStringLiteral("km") : QStringLiteral("mi"), 1033);
    return RT_OK;
  }
  return RT_ERR_BAD_ARGUMENT;
}

// Replaces the entry but leaves its dirty flag alone; a caller that wants the change marked calls
// SetCustomDirtyFlag too.
long CExpenseTable::SetCustomCurrency(int i, const CCurInfo& info) {
  if (i < 0 || i >= kCustomCurrencyCount) return RT_ERR_BAD_ARGUMENT;
  m_custom[i] = info;
  return RT_OK;
}

int CExpenseTable::GetCustomDirtyFlag(int i) const {
  return i >= 0 && i < kCustomCurrencyCount ? m_customDirty[i] : 0;
}

void CExpenseTable::SetCustomDirtyFlag(int i, int dirty) {
  // Any nonzero value is stored as 1, and an index outside the custom range is ignored.
  if (i >= 0 && i < kCustomCurrencyCount) m_customDirty[i] = dirty != 0;
}

long CExpenseTable::GetViewerCustomCurrency(int i, QString& country, QString& symbol) const {
  if (i < 0 || i >= kCustomCurrencyCount) return RT_ERR_BAD_ARGUMENT;
  country = m_viewerCountry[i];
  symbol = m_viewerSymbol[i];
  return RT_OK;
}

// The viewer's country and symbol are held apart from m_custom, so setting them changes nothing
// that GetCurrencyInfo or FindCurrencySymbol returns.
long CExpenseTable::SetViewerCustomCurrency(int i, const QString& country, const QString& symbol) {
  if (i < 0 || i >= kCustomCurrencyCount) return RT_ERR_BAD_ARGUMENT;
  m_viewerCountry[i] = country;
  m_viewerSymbol[i] = symbol;
  return RT_OK;
}

long CExpenseTable::SetDefaultCurrency(int index) {
  // Narrower than validCurrencyIndex: the distance currency cannot be the default for new rows.
  if (index < 0 || index >= kStandardCount + kCustomCurrencyCount) return RT_ERR_BAD_ARGUMENT;
  m_nDefaultCurrency = index;
  return RT_OK;
}

// The first match wins, and the comparison minds case: "$" gives 0 (Australia) though the United
// States at 23 has it too. Custom entries come after the standard ones, and distance is not
// searched.
int CExpenseTable::FindCurrencySymbol(const QString& symbol) const {
  // An empty text would otherwise match the first custom entry with a blank symbol.
  if (symbol.isEmpty()) return -1;
  for (int i = 0; i < kStandardCount + kCustomCurrencyCount; ++i) {
    CCurInfo info;
    GetCurrencyInfo(i, info);
    if (info.GetSymbolString() == symbol) return i;
  }
  return -1;
}

QString CExpenseTable::GetExpenseTypeString(int code) const { return nameOfCode(m_typeNames, code); }

int CExpenseTable::FindExpenseTypeString(const QString& text) const { return codeOfName(m_typeNames, text); }

QString CExpenseTable::GetPaymentTypeString(int code) const { return nameOfCode(m_paymentNames, code); }

int CExpenseTable::FindPaymentTypeString(const QString& text) const {
  return codeOfName(m_paymentNames, text);
}

void CExpenseTable::GetDefaultSelection(QString& flags, QString& top) const {
  flags = m_strSelectionFlags;
  top = m_strSelectionTop;
}

void CExpenseTable::SetDefaultSelection(const QString& flags, const QString& top) {
  m_strSelectionFlags = flags;
  m_strSelectionTop = top;
}

// The values go out in a fixed order with no tags between them, so a change of order or width here
// needs the same change in ReadExtra.
void CExpenseTable::WriteExtra(BinWriter& out) const {
  for (int i = 0; i < kCustomCurrencyCount; ++i) {
    out.text(m_custom[i].GetCountryString());
    out.text(m_custom[i].GetSymbolString());
    out.i32(m_custom[i].GetLangID());
    out.text(m_viewerCountry[i]);
    out.text(m_viewerSymbol[i]);
    out.u8(m_customDirty[i] ? 1 : 0);
  }
  out.i32(m_nDefaultCurrency);
  out.i32(m_nDefaultCategory);
  out.text(m_strSelectionFlags);
  out.text(m_strSelectionTop);
  out.u8(static_cast<uint8_t>(m_nDistanceUnit));
  out.u8(static_cast<uint8_t>(m_nShowCurrency));
  out.u8(static_cast<uint8_t>(m_nListBy));
  out.i32(m_nConvert);
}

bool CExpenseTable::ReadExtra(BinReader& in) {
  bool good = true;
  for (int i = 0; i < kCustomCurrencyCount; ++i) {
    // Each value is read in a statement of its own because C++ does not fix the order in which
    // call arguments are evaluated; reads placed inside the constructor call could swap country
    // and symbol.
    const QString country = in.text();
    const QString symbol = in.text();
    const int lang = in.i32();
    m_custom[i] = CCurInfo(country, symbol, lang);
    m_viewerCountry[i] = in.text();
    m_viewerSymbol[i] = in.text();
    const uint8_t dirty = in.u8();
    m_customDirty[i] = dirty == 1;
    // A flag other than 0 or 1 fails the whole read, but the loop goes on and the verdict comes at
    // the end.
    good = good && dirty <= 1;
  }
  m_nDefaultCurrency = in.i32();
  m_nDefaultCategory = in.i32();
  m_strSelectionFlags = in.text();
  m_strSelectionTop = in.text();
  const uint8_t unit = in.u8();
  const uint8_t show = in.u8();
  const uint8_t listBy = in.u8();
  m_nConvert = in.i32();
  m_nDistanceUnit = unit;
  m_nShowCurrency = show;
  m_nListBy = listBy;
  // The members hold the values read by now, even when the result is false. m_nConvert may be -1,
  // a valid currency or the number just past the last custom currency.
  return in.ok() && good && unit <= 1 && show <= 1 && listBy <= 1 && m_nDefaultCategory >= -1 &&
         m_nDefaultCategory < kMaxCategories && m_nDefaultCurrency >= 0 &&
         m_nDefaultCurrency < kStandardCount + kCustomCurrencyCount &&
         (m_nConvert == -1 || validCurrencyIndex(m_nConvert) ||
          m_nConvert == kStandardCount + kCustomCurrencyCount);
}

// The numbers set here all pass the range checks of ReadExtra, so the settings of a reset table
// can be saved and read back. The type and payment names are not touched.
void CExpenseTable::ResetExtra() {
  for (int i = 0; i < kCustomCurrencyCount; ++i) {
    m_custom[i] = CCurInfo();
    m_viewerCountry[i].clear();
    m_viewerSymbol[i].clear();
    m_customDirty[i] = false;
  }
  m_nDefaultCurrency = kDefaultCurrency;
  m_nDefaultCategory = -1;
  m_strSelectionFlags.clear();
  m_strSelectionTop.clear();
  m_nDistanceUnit = 0;
  m_nShowCurrency = 0;
  m_nListBy = 0;
  m_nConvert = -1;
}

// ---------------------------------------------------------------- record

namespace {
// Works without a table as well, falling back to the built-in default currency, 23.
std::shared_ptr<ExpenseRow> blankExpense(const CExpenseTable* table) {
  auto row = std::make_shared<ExpenseRow>();
  row->date = maxDate();
  row->currency = static_cast<int16_t>(table ? table->GetDefaultCurrency() : kDefaultCurrency);
  return row;
}
}  // namespace

CExpenseRecord::CExpenseRecord(CExpenseTable* table, int flag)
    : CBaseRecord(table, flag, blankExpense(table)) {}

detail::Kind CExpenseRecord::RecordKind() const { return detail::Kind::Expense; }
// The cast is unchecked and relies on the record's row being an ExpenseRow, as the one passed in
// by the constructor is.
ExpenseRow& CExpenseRecord::exp() const { return static_cast<ExpenseRow&>(row()); }

#define RT_SET_EXP(field, value) RT_SET_FIELD(exp(), field, value)

TimeValue CExpenseRecord::GetDate() const { return exp().date; }

void CExpenseRecord::SetDate(TimeValue date) {
  const TimeValue value = clampToMaxDate(date);
  RT_SET_EXP(date, value);
}

int CExpenseRecord::GetExpenseType() const { return exp().expenseType; }

void CExpenseRecord::SetExpenseType(int type) {
  // A type outside the list is not reported as an error; it becomes kNoTypeChosen.
  const int value = type >= 0 && type < kExpenseTypeCount ? type : kNoTypeChosen;
  RT_SET_EXP(expenseType, value);
}

int CExpenseRecord::GetPaymentType() const { return exp().paymentType; }

void CExpenseRecord::SetPaymentType(int type) {
  // Every negative code becomes -1, so -7 is stored as -1, and codes above kDefaultPayment come
  // down to it.
  const int value = type < 0 ? -1 : std::min(type, kDefaultPayment);
  RT_SET_EXP(paymentType, value);
}

int CExpenseRecord::GetCurrency() const { return exp().currency; }

void CExpenseRecord::SetCurrency(int index) {
  int value = index;
  if (index != -1 && !validCurrencyIndex(index)) {
    // The table may be null or of another kind; the checked cast gives null in both cases and the
    // built-in default is used.
    const auto* table = dynamic_cast<const CExpenseTable*>(GetTable());
    value = table ? table->GetDefaultCurrency() : kDefaultCurrency;
  }
  RT_SET_EXP(currency, value);
}

void CExpenseRecord::SetText(size_t which, QStringView text) {
  // Touch runs only when the text store returns true. The QString setters below all pass through
  // here.
  if (exp().texts.set(which, text, RowTextArena())) Touch();
}

QString CExpenseRecord::GetAmount() const { return exp().texts.get(detail::kAmountText); }
void CExpenseRecord::SetAmount(QString v) { SetText(detail::kAmountText, v); }
QString CExpenseRecord::GetVendor() const { return exp().texts.get(detail::kVendorText); }
void CExpenseRecord::SetVendor(QString v) { SetText(detail::kVendorText, v); }
QString CExpenseRecord::GetCity() const { return exp().texts.get(detail::kCityText); }
void CExpenseRecord::SetCity(QString v) { SetText(detail::kCityText, v); }
QString CExpenseRecord::GetAttendees() const { return exp().texts.get(detail::kAttendeesText); }
void CExpenseRecord::SetAttendees(QString v) { SetText(detail::kAttendeesText, v); }
QString CExpenseRecord::GetNote() const { return exp().texts.get(detail::kNoteText); }
void CExpenseRecord::SetNote(QString v) { SetText(detail::kNoteText, v); }
int CExpenseRecord::IsNote() const { return !exp().texts.isEmpty(detail::kNoteText); }

void CExpenseRecord::SetTextUtf8(ExpenseText which, QByteArrayView utf8) {
  if (exp().texts.setUtf8(static_cast<size_t>(which), utf8, RowTextArena())) Touch();
}

// First half of a pair for writing a text in place: fill at most this many bytes, then give
// EndTextUtf8 the same limit, the pointer returned here and the number of bytes used.
char* CExpenseRecord::BeginTextUtf8(qsizetype most) {
  return detail::roomForWrittenText(RowTextArena(), most);
}

void CExpenseRecord::EndTextUtf8(ExpenseText which, qsizetype most, char* out, qsizetype used) {
  if (detail::keepWrittenText(exp().texts, static_cast<size_t>(which), RowTextArena(), most, out, used))
    Touch();
}

QByteArrayView CExpenseRecord::GetTextUtf8(ExpenseText which) const {
  // The functions here use an ExpenseText value directly as a slot number, so the two numberings
  // must agree.
  static_assert(int(ExpenseText::Note) == detail::kNoteText &&
                int(ExpenseText::Amount) == detail::kAmountText);
  const char* const run = exp().texts.run(static_cast<size_t>(which));
  if (!run) return {};
  const RunView v = viewRun(run);
  // This is a view that owns no bytes, so it should not be kept across a change to the text or
  // past the row's life.
  return QByteArrayView(v.bytes, static_cast<qsizetype>(v.size));
}

// ---------------------------------------------------------------- iterator

namespace {

// The day of a row's date and the sort rank of its type (the low 16 bits of its entry,
// signed), each as an unsigned number in the same order, to be packed into one key.
uint64_t dayKey(const ExpenseRow& row) {
  // Flipping the top bit keeps negative days in front: day -1 becomes 0x7FFFFFFF and day 0 becomes
  // 0x80000000.
  return static_cast<uint32_t>(detail::dayOf(row.date)) ^ 0x80000000u;
}
uint64_t rankKey(const std::vector<int>& rank, const ExpenseRow& row) {
  // The mask turns a negative type into an index inside the 256 entries, -1 into 255. The flipped
  // bit makes rank 3 into 0x8003.
  return static_cast<uint16_t>(static_cast<int16_t>(rank[row.expenseType & 0xFF])) ^ 0x8000u;
}

}  // namespace

long CExpenseIterator::SubSortByDate() {
  auto* table = static_cast<CExpenseTable*>(Table());
  if (!table) return RT_ERR_BAD_RECORD;
  const int32_t* ranks = table->m_expenseTypeSortTable;
  // The key function holds its own copy of the ranks, so it does not depend on the table's array
  // after this call.
  std::vector<int> rank(ranks, ranks + 256);
  return SetOrder(detail::KeyOrder{[rank](const RowBase& r) {
    const auto& row = static_cast<const ExpenseRow&>(r);
    // The day sits above the 16 bits of the rank: day 1 with rank 3 gives 0x800000018003. The time
    // of day is not in the key, so rows of one day are ordered by type.
    return dayKey(row) << 16 | rankKey(rank, row);
  }});
}

long CExpenseIterator::SubSortByType() {
  auto* table = static_cast<CExpenseTable*>(Table());
  if (!table) return RT_ERR_BAD_RECORD;
  const int32_t* ranks = table->m_expenseTypeSortTable;
  std::vector<int> rank(ranks, ranks + 256);
  return SetOrder(detail::KeyOrder{[rank](const RowBase& r) {
    const auto& row = static_cast<const ExpenseRow&>(r);
    // Here the rank leads and moves up by 32 bits to clear the full width of the day: rank 3 on
    // day 1 gives 0x800380000001.
    return rankKey(rank, row) << 32 | dayKey(row);
  }});
}

}  // namespace rectables
