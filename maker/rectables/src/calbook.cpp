/*
 * Keeps calendar rows: their file form, their lookup by start time or by the days a series covers,
 * and the record and iterator calls on top. Rows are written and read field by field in one fixed
 * order, so the two sides must change together. The table builds its index on demand and trusts it
 * only while Generation() stays the same; for a few range lookups after a change it scans the rows
 * instead, with the same result. Iterators take their row list from whichever of the two the table
 * offers, then deliver rows from it. Exception days stay sorted and unique throughout, because the
 * searches and the file reader depend on it.
 */
#include "rectables/calbook.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <limits>
#include <utility>

#include "binio.h"
#include "daymath.h"
#include "platform/byteorder.h"
#include "rowdata.h"

namespace rectables {

using detail::BinReader;
using detail::BinWriter;
using detail::CalRow;

// ---------------------------------------------------------------- rows

namespace detail {

namespace {
// Rule layout in files: brand (0 none), interval, end day, week start, two fields.
void writeRule(BinWriter& out, const CRepeateDayInfo* rule) {
  // A row without a rule takes one zero byte here, while a rule takes nine: the brand and eight
  // more. The reader uses the brand byte to tell which follows.
  if (!rule) {
    out.u8(0);
    return;
  }
  out.u8(static_cast<uint8_t>(rule->GetMyBrand()));
  out.u8(static_cast<uint8_t>(rule->GetInterval()));
  out.i32(rule->EndDay());
  out.u8(static_cast<uint8_t>(rule->GetWeekStart()));
  // Both fields start at zero and are written for every brand, so a rule with one field, or none,
  // still fills the same eight bytes after its brand.
  int a = 0, b = 0;
  switch (rule->GetMyBrand()) {
    case eRepDaily:
      a = static_cast<const CDayName*>(rule)->GetDayIndex();
      break;
    case eRepWeekly:
      a = static_cast<const CWeekly*>(rule)->GetWeekDays();
      break;
    case eRepMonthlyByDay:
      // Which value goes into a and which into b has to match the constructor arguments in
      // ruleFrom: here the week number first, then the day index.
      a = static_cast<const CDayOfMonth*>(rule)->GetWeekNum();
      b = static_cast<const CDayOfMonth*>(rule)->GetDayIndex();
      break;
    case eRepMonthlyByDate:
      a = static_cast<const CDateOfMonth*>(rule)->GetDayOfMonth();
      break;
    case eRepYearly:
      a = static_cast<const CDateOfYear*>(rule)->GetMonth();
      b = static_cast<const CDateOfYear*>(rule)->GetDayOfMonth();
      break;
    default:
      break;
  }
  out.u8(static_cast<uint8_t>(a));
  out.u8(static_cast<uint8_t>(b));
}

// A rule from its bytes after the brand (not 0): interval, end day, week start, two fields.
// It is made without an end, which the largest time value gives without a look-up in the
// zone's days (a file holds thousands of rules), and given the file's end day after.
bool ruleFrom(int brand, const char* at, RuleSlot* rule) {
  constexpr TimeValue kNoEnd = std::numeric_limits<TimeValue>::max();
  // The offsets follow writeRule: interval at 0, end day at 1 to 4, week start at 5, the two
  // fields at 6 and 7. The end day lies unaligned, hence readLE.
  const int interval = static_cast<uint8_t>(at[0]);
  const int32_t endDay = platform::readLE<int32_t>(at + 1);
  const int weekStart = static_cast<uint8_t>(at[5]);
  const int a = static_cast<uint8_t>(at[6]);
  const int b = static_cast<uint8_t>(at[7]);
  switch (brand) {
    case eRepDaily:
      rule->reset(new CDayName(a, interval, kNoEnd, weekStart));
      break;
    case eRepWeekly:
      rule->reset(new CWeekly(static_cast<uint8_t>(a), interval, kNoEnd, weekStart));
      break;
    case eRepMonthlyByDay:
      rule->reset(new CDayOfMonth(a, b, interval, kNoEnd, weekStart));
      break;
    case eRepMonthlyByDate:
      rule->reset(new CDateOfMonth(a, interval, kNoEnd, weekStart));
      break;
    case eRepYearly:
      rule->reset(new CDateOfYear(a, b, interval, kNoEnd, weekStart));
      break;
    // An unknown brand fails the whole row, since nothing here could say what its fields mean.
    default:
      return false;
  }
  // kNoDay passes as it is; another end day must lie between -100000 and the last desktop day. The
  // slot already holds the new rule at this point, so after a false return the row must not be
  // used.
  if (endDay != kNoDay && (endDay < -100000 || endDay > lastDesktopDay())) return false;
  (*rule)->SetEndDay(endDay);
  // The validity check comes last so that it sees the finished rule, end day included.
  return (*rule)->IsValid();
}
}  // namespace

// The first five fields make the 22 bytes that readData takes in one piece: 8 + 8 + 1 + 4 + 1. A
// new field among them changes that size and the offsets there.
void CalRow::writeData(BinWriter& out) const {
  writeTime(out, start);
  writeTime(out, end);
  // Bit 1 is untimed and bit 2 is alarm, so an untimed row with an alarm writes 3, the highest
  // value the reader accepts.
  out.u8(static_cast<uint8_t>((untimed ? 1 : 0) | (alarm ? 2 : 0)));
  out.i32(alarmAdvance);
  out.u8(alarmUnit);
  out.textRun(texts.run(kEventDescription));
  out.textRun(texts.run(kEventNote));
  writeRule(out, rule.get());
  out.u32(static_cast<uint32_t>(exceptions.size()));
  // The days go out in their stored order, ascending without repeats, which readData insists on.
  for (const int32_t day : exceptions) out.i32(day);
}

// Fills the row as it goes and returns false at the first short or invalid part, so a failed row
// may be left half filled. The reader itself moves past the row at row.done(), or earlier when a
// field runs out of bytes.
bool CalRow::readData(BinReader& in) {
  RowBytes row(in);
  // The fixed part: start, end, flags, alarm advance and unit.
  const char* fixed = row.take(22);
  if (!fixed) return false;
  start = fileTime(fixed, in.noDate);
  end = fileTime(fixed + 8, in.noDate);
  const uint8_t flags = static_cast<uint8_t>(fixed[16]);
  untimed = flags & 1;
  alarm = flags & 2;
  alarmAdvance = platform::readLE<int32_t>(fixed + 17);
  alarmUnit = static_cast<uint8_t>(fixed[21]);
  // The texts stay in the file's bytes, which the row's block keeps (see BlockKeeps).
  for (size_t i = 0; i < kEventTexts; ++i) {
    const char* run = nullptr;
    if (!row.text(run)) return false;
    texts.setFileRun(i, run);
  }
  // A flag bit above the two known ones, such as a value of 4, or a unit past eAlarmDays marks the
  // row as damaged.
  if (flags > 3 || alarmUnit > eAlarmDays) return false;
  const char* brand = row.take(1);
  if (!brand) return false;
  if (*brand == 0) {
    rule.reset();
  } else {
    const char* ruleBytes = row.take(8);
    if (!ruleBytes || !ruleFrom(static_cast<uint8_t>(*brand), ruleBytes, &rule)) return false;
  }
  // The exception days: a count, then four bytes a day, all there before anything is
  // reserved for them.
  const char* countAt = row.take(4);
  if (!countAt) return false;
  const uint32_t n = platform::readLE<uint32_t>(countAt);
  exceptions.clear();
  // The count is widened before the multiplication, and take() compares the product with the bytes
  // left. A damaged count of 4 billion therefore fails here, before reserve() could ask for that
  // much memory.
  const char* days = row.take(qsizetype(n) * 4);
  if (!days) return false;
  // The reader moves on before the days are checked; the days pointer still refers to the file's
  // bytes, so the loop below can read them.
  row.done();
  if (n == 0) return true;
  exceptions.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    const int32_t day = platform::readLE<int32_t>(days + 4 * i);
    // Kept sorted and unique, so a file that breaks the order is damaged.
    if (!exceptions.empty() && day <= exceptions.back()) return false;
    exceptions.push_back(day);
  }
  return true;
}

}  // namespace detail

// ---------------------------------------------------------------- table

// The rows by start time, and the repeating rows by the days their series cover, sorted
// by first day in blocks that know the latest end day among them.
struct CCalBkTable::TimeIndex {
  // One repeating row with the first and last day its series can cover. The days are copies taken
  // when the index is made, and the shared pointer keeps the row alive as long as the index.
  struct Span {
    int32_t firstDay;
    int32_t endDay;
    std::shared_ptr<detail::RowBase> row;
  };
  // Spans per block. With 200 spans there are four blocks, the last one holding 8.
  static constexpr size_t kBlock = 64;

  // The table's Generation() when this index was made; a different value there means the index is
  // out of date.
  uint64_t generation = 0;
  std::shared_ptr<const detail::RowList> startOrder;
  std::vector<Span> spans;
  // One entry per block: entry k is the latest endDay among the spans from k * 64 up to the next
  // block.
  std::vector<int32_t> blockLastEnd;

  // The rows whose span meets [fromDay, toDay], in table order.
  detail::RowList SeriesMeeting(int32_t fromDay, int32_t toDay) const {
    detail::RowList out;
    for (size_t block = 0; block * kBlock < spans.size(); ++block) {
      const size_t begin = block * kBlock;
      // Spans are sorted by first day, so once a block begins after toDay, no later block can meet
      // the range.
      if (spans[begin].firstDay > toDay) break;
      // Even the longest-lasting series of this block ends before the range, so its spans need no
      // look.
      if (blockLastEnd[block] < fromDay) continue;
      const size_t end = std::min(spans.size(), begin + kBlock);
      for (size_t i = begin; i < end && spans[i].firstDay <= toDay; ++i)
        if (spans[i].endDay >= fromDay) out.push_back(spans[i].row);
    }
    // The spans were met by first day; sorting by position gives the same order as
    // ScanSeriesMeeting, so callers see no difference between index and scan.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->position < b->position; });
    return out;
  }
};

CCalBkTable::CCalBkTable() = default;
CCalBkTable::~CCalBkTable() = default;

namespace {

// Orders keys by their bits from `low` up to `high`, keeping the order of keys equal there
// (a radix sort, eleven bits a pass): linear in the keys, where comparing sorts are not.
void sortByHighBits(std::vector<uint64_t>& keys, int low, int high) {
  constexpr int kDigitBits = 11;
  constexpr size_t kDigits = size_t(1) << kDigitBits;
  std::vector<uint64_t> sorted(keys.size());
  std::vector<size_t> next(kDigits);
  // Goes from the lowest digit to the highest, so a 40-bit range takes four passes. The last digit
  // may reach beyond `high`, which is harmless for the caller here because its keys have only
  // zeros there.
  for (int shift = low; shift < high; shift += kDigitBits) {
    std::fill(next.begin(), next.end(), 0);
    for (uint64_t key : keys) ++next[(key >> shift) & (kDigits - 1)];
    size_t place = 0;
    // Turns the counts into the first place of each digit: counts 2, 0, 3 become 0, 2, 2.
    for (size_t& n : next) place += std::exchange(n, place);
    // Taking the keys in their present order keeps equal digits in that order. Without this, a
    // pass would undo the work of the passes before it.
    for (uint64_t key : keys) sorted[next[(key >> shift) & (kDigits - 1)]++] = key;
    keys.swap(sorted);
  }
}

}  // namespace

// Returns the cached index while it is current, otherwise makes a new one. The old index is
// replaced, not changed, so a caller still holding it keeps a consistent view.
std::shared_ptr<const CCalBkTable::TimeIndex> CCalBkTable::Index() const {
  if (m_index && m_index->generation == Generation()) return m_index;
  auto index = std::make_shared<TimeIndex>();
  index->generation = Generation();
  // Ordered by keys, (start, place) in one number when the starts' range leaves room for
  // the place, and gathered after; rows that start together keep their table order.
  const auto& rows = Rows();
  const auto startOf = [&rows](size_t i) { return static_cast<const CalRow&>(*rows[i]).start; };
  std::vector<size_t> places;
  places.reserve(rows.size());
  if (!rows.empty()) {
    TimeValue first = startOf(0), last = first;
    for (size_t i = 1; i < rows.size(); ++i) {
      first = std::min(first, startOf(i));
      last = std::max(last, startOf(i));
    }
    // Enough bits for any place in the table: 1000 rows need 10, which leaves 54 for the starts.
    const int placeBits = static_cast<int>(std::bit_width(rows.size()));
    // Subtracted as unsigned numbers, because the distance between two far-apart signed times
    // could overflow.
    const uint64_t span = static_cast<uint64_t>(last) - static_cast<uint64_t>(first);
    const int spanBits = static_cast<int>(std::bit_width(span));
    if (placeBits < 64 && spanBits <= 64 - placeBits) {
      // For starts 500, 200, 500 the place takes 2 bits and the keys are 300 * 4 + 0, 0 * 4 + 1
      // and 300 * 4 + 2, that is 1200, 1 and 1202. Sorted, their low bits give the places 1, 0, 2.
      std::vector<uint64_t> keys(rows.size());
      for (size_t i = 0; i < rows.size(); ++i)
        keys[i] = ((static_cast<uint64_t>(startOf(i)) - static_cast<uint64_t>(first)) << placeBits) | i;
      // Only the start's bits are sorted. The places already ascend and the sort is stable, so
      // rows with equal starts stay in table order without extra passes.
      sortByHighBits(keys, placeBits, placeBits + spanBits);
      const uint64_t placeMask = (uint64_t(1) << placeBits) - 1;
      for (uint64_t key : keys) places.push_back(static_cast<size_t>(key & placeMask));
    } else {
      // When start and place don't fit in 64 bits together, pairs give the same order: by start,
      // then by place.
      std::vector<std::pair<TimeValue, size_t>> keys(rows.size());
      for (size_t i = 0; i < rows.size(); ++i) keys[i] = {startOf(i), i};
      std::sort(keys.begin(), keys.end());
      for (const auto& key : keys) places.push_back(key.second);
    }
  }
  auto order = std::make_shared<detail::RowList>();
  order->reserve(rows.size());
  for (size_t place : places) order->push_back(rows[place]);
  index->startOrder = std::move(order);
  const int32_t lastDay = detail::lastDesktopDay();
  for (const auto& row : Rows()) {
    const auto& r = static_cast<const CalRow&>(*row);
    if (!r.rule) continue;
    // The end is cut to the last desktop day, the same limit nextOccurrenceDay applies.
    index->spans.push_back({detail::dayOf(r.start), std::min(r.rule->EndDay(), lastDay), row});
  }
  std::stable_sort(index->spans.begin(), index->spans.end(),
                   [](const auto& a, const auto& b) { return a.firstDay < b.firstDay; });
  for (size_t begin = 0; begin < index->spans.size(); begin += TimeIndex::kBlock) {
    int32_t last = INT32_MIN;
    for (size_t i = begin; i < std::min(index->spans.size(), begin + TimeIndex::kBlock); ++i)
      last = std::max(last, index->spans[i].endDay);
    index->blockLastEnd.push_back(last);
  }
  m_index = index;
  return m_index;
}

// A pass over the rows that picks a range costs about a tenth of making the index (which
// visits every row too, then orders them all); walks over ranges stay with passes until
// they have cost that much since the last change, and then the index is made.
constexpr int kPassesPerIndex = 8;

// Returns null to tell the caller to scan the rows itself. After a change the first eight calls
// get null and the ninth makes the index, unless Index() was called for another reason before;
// then it is used at once.
std::shared_ptr<const CCalBkTable::TimeIndex> CCalBkTable::IndexForRange() const {
  if (m_index && m_index->generation == Generation()) return m_index;
  // The count belongs to one generation, so each change of the table starts it again.
  if (m_scanGeneration != Generation()) {
    m_scanGeneration = Generation();
    m_scans = 0;
  }
  if (++m_scans > kPassesPerIndex) return Index();
  return nullptr;
}

// Both ends are included. Sorting by start and then by place gives the order the index would give.
CCalBkTable::RowList CCalBkTable::ScanStartingBetween(TimeValue from, TimeValue to) const {
  const auto& rows = Rows();
  std::vector<std::pair<TimeValue, size_t>> found;
  for (size_t i = 0; i < rows.size(); ++i) {
    const TimeValue start = static_cast<const CalRow&>(*rows[i]).start;
    if (start >= from && start <= to) found.emplace_back(start, i);
  }
  std::sort(found.begin(), found.end());
  RowList out;
  out.reserve(found.size());
  for (const auto& [start, place] : found) out.push_back(rows[place]);
  return out;
}

// Finds the same rows as TimeIndex::SeriesMeeting, in table order, without needing an index.
CCalBkTable::RowList CCalBkTable::ScanSeriesMeeting(int32_t fromDay, int32_t toDay) const {
  // A series' first day is at most toDay when it starts before the next day's midnight.
  const TimeValue before = detail::midnightOf(toDay + 1);
  const int32_t lastDay = detail::lastDesktopDay();
  RowList out;
  for (const auto& row : Rows()) {
    const auto& r = static_cast<const CalRow&>(*row);
    if (r.rule && r.start < before && std::min(r.rule->EndDay(), lastDay) >= fromDay) out.push_back(row);
  }
  return out;
}

detail::Kind CCalBkTable::TableKind() const { return detail::Kind::Calendar; }

std::shared_ptr<detail::RowBase> CCalBkTable::NewRow() const { return BlankRowFromBlock<CalRow>(); }

// ---------------------------------------------------------------- record

CCalBkRecord::CCalBkRecord(CCalBkTable* table, int flag)
    : CBaseRecord(table, flag, std::make_shared<CalRow>()) {}

detail::Kind CCalBkRecord::RecordKind() const { return detail::Kind::Calendar; }

// The cast is unchecked, so this record must be bound only to calendar rows; the constructor
// starts it with one.
CalRow& CCalBkRecord::cal() const { return static_cast<CalRow&>(row()); }

#define RT_SET(field, value) RT_SET_FIELD(cal(), field, value)

TimeValue CCalBkRecord::GetStartTime() const { return cal().start; }
void CCalBkRecord::SetStartTime(TimeValue t) { RT_SET(start, t); }
TimeValue CCalBkRecord::GetEndTime() const { return cal().end; }
void CCalBkRecord::SetEndTime(TimeValue t) { RT_SET(end, t); }
int CCalBkRecord::IsUnTimed() const { return cal().untimed; }
void CCalBkRecord::SetUnTimed(int untimed) { RT_SET(untimed, untimed != 0); }
QString CCalBkRecord::GetDescription() const { return cal().texts.get(detail::kEventDescription); }
void CCalBkRecord::SetDescription(QString text) {
  if (cal().texts.set(detail::kEventDescription, text, RowTextArena())) Touch();
}
QString CCalBkRecord::GetNote() const { return cal().texts.get(detail::kEventNote); }
void CCalBkRecord::SetNote(QString text) {
  if (cal().texts.set(detail::kEventNote, text, RowTextArena())) Touch();
}
int CCalBkRecord::IsNote() const { return !cal().texts.isEmpty(detail::kEventNote); }
int CCalBkRecord::IsAlarm() const { return cal().alarm; }
void CCalBkRecord::SetAlarm(int on) { RT_SET(alarm, on != 0); }
int CCalBkRecord::GetAlarmAdvance() const { return cal().alarmAdvance; }
void CCalBkRecord::SetAlarmAdvance(int advance) { RT_SET(alarmAdvance, advance); }
int CCalBkRecord::GetAlarmUnit() const { return cal().alarmUnit; }

void CCalBkRecord::SetAlarmUnit(int unit) {
  // A unit outside the range is ignored without a word to the caller, which keeps out values that
  // readData would refuse.
  if (unit >= eAlarmMinutes && unit <= eAlarmDays) RT_SET(alarmUnit, static_cast<uint8_t>(unit));
}

int CCalBkRecord::IsRepeatingEvt() const { return cal().rule != nullptr; }

// The pointer handed out still belongs to the row: replacing or stopping the rule ends its life.
// It is null when the row doesn't repeat.
long CCalBkRecord::GetRepeateInfo(const CRepeateDayInfo*& rule) const {
  rule = cal().rule.get();
  return rule ? RT_OK : RT_ERR_NOT_REPEATING;
}

// An invalid rule is refused before anything changes, and an equal one returns without Touch().
// Otherwise the row takes its own clone, and its exception days stay as they are.
long CCalBkRecord::SetRule(const CRepeateDayInfo& rule) {
  if (!rule.IsValid()) return RT_ERR_BAD_ARGUMENT;
  auto& r = cal();
  if (r.rule && *r.rule == rule) return RT_OK;
  r.rule.reset(rule.Clone());
  Touch();
  return RT_OK;
}

long CCalBkRecord::SetRepDaily(const CDayName& rule) { return SetRule(rule); }
long CCalBkRecord::SetRepWeekly(const CWeekly& rule) { return SetRule(rule); }
long CCalBkRecord::SetRepMonthlyByDay(const CDayOfMonth& rule) { return SetRule(rule); }
long CCalBkRecord::SetRepMonthlyByDate(const CDateOfMonth& rule) { return SetRule(rule); }
long CCalBkRecord::SetRepYearlyByDate(const CDateOfYear& rule) { return SetRule(rule); }

void CCalBkRecord::StopRepeatingEvt() {
  auto& r = cal();
  // Exceptions are checked too, since AddException accepts them on a row that has no rule.
  if (!r.rule && r.exceptions.empty()) return;
  r.rule.reset();
  r.exceptions.clear();
  Touch();
}

int CCalBkRecord::IsException(TimeValue date) const {
  const auto& ex = cal().exceptions;
  if (ex.empty()) return 0;
  // Whole days are compared, so any time on an excepted day matches.
  return std::binary_search(ex.begin(), ex.end(), detail::dayOf(date));
}

long CCalBkRecord::AddException(TimeValue date) {
  auto& ex = cal().exceptions;
  const int32_t day = detail::dayOf(date);
  // lower_bound gives the place that keeps the days sorted: adding 15 to 10, 20 inserts before the
  // 20. Adding 20 again finds it there and returns RT_OK without Touch().
  auto it = std::lower_bound(ex.begin(), ex.end(), day);
  if (it != ex.end() && *it == day) return RT_OK;
  ex.insert(it, day);
  Touch();
  return RT_OK;
}

long CCalBkRecord::RemoveException(TimeValue date) {
  auto& ex = cal().exceptions;
  const int32_t day = detail::dayOf(date);
  auto it = std::lower_bound(ex.begin(), ex.end(), day);
  if (it == ex.end() || *it != day) return RT_NOT_FOUND;
  ex.erase(it);
  Touch();
  return RT_OK;
}

long CCalBkRecord::FindFirstException(TimeValue& date) const {
  const auto& ex = cal().exceptions;
  if (ex.empty()) return RT_NOT_FOUND;
  // The days are sorted, so the front one is the earliest.
  date = detail::midnightOf(ex.front());
  return RT_OK;
}

int CCalBkRecord::GetExceptionCount() const { return static_cast<int>(cal().exceptions.size()); }

namespace {
// First occurrence day on or after fromDay within the series' end, or -1.
int32_t nextOccurrenceDay(const CalRow& r, int32_t anchor, int32_t fromDay) {
  // The search never begins before the anchor, the series' own first day, even when the caller
  // asks from an earlier one.
  const int32_t day = r.rule->NextDay(anchor, std::max(fromDay, anchor));
  if (day < 0 || day > r.rule->EndDay() || day > detail::lastDesktopDay()) return -1;
  return day;
}
}  // namespace

// Works in whole days: an occurrence on the day of `from` counts even if `from` is later that day,
// and the result is that day's midnight, not the start time. Exception days are not considered
// here, unlike in FindNextRepEvent.
long CCalBkRecord::CalcNextOccurrance(TimeValue from, TimeValue& next) const {
  const auto& r = cal();
  if (!r.rule) return RT_ERR_NOT_REPEATING;
  const int32_t day = nextOccurrenceDay(r, detail::dayOf(r.start), detail::dayOf(from));
  if (day < 0) return RT_NOT_FOUND;
  next = detail::midnightOf(day);
  return RT_OK;
}

void CCalBkRecord::Assign(const CBaseRecord& other) { CBaseRecord::Assign(other); }

// ---------------------------------------------------------------- iterators

long CCalBkIterator::SortByStartDate() {
  CBaseTable* table = Table();
  if (!table) return RT_ERR_BAD_RECORD;
  SetOrder([](const detail::RowBase& a, const detail::RowBase& b) {
    return static_cast<const CalRow&>(a).start < static_cast<const CalRow&>(b).start;
  });
  // The order is set for an empty table as well; the return value just reports that there is
  // nothing to sort.
  return table->GetRecordCount() == 0 ? RT_SORT_EMPTY : RT_OK;
}

long CCalBkIterator::FindFirstFrom(CCalBkRecord& record, TimeValue from, int skipDeleted) {
  const auto* table = static_cast<const CCalBkTable*>(Table());
  if (!table) return RT_ERR_BAD_RECORD;
  // Uses the full index at once, without the pass counting of IndexForRange, because the walk
  // needs the ordered rows from here to the end.
  const auto index = table->Index();
  const auto& order = *index->startOrder;
  const auto first = std::lower_bound(order.begin(), order.end(), from, [](const auto& row, TimeValue t) {
    return static_cast<const CalRow&>(*row).start < t;
  });
  WalkShared(index->startOrder, static_cast<size_t>(first - order.begin()));
  return Deliver(record, skipDeleted);
}

long CCalBkIterator::FindFirstBetween(CCalBkRecord& record, TimeValue from, TimeValue to, int skipDeleted) {
  const auto* table = static_cast<const CCalBkTable*>(Table());
  if (!table) return RT_ERR_BAD_RECORD;
  if (const auto index = table->IndexForRange()) {
    const auto& order = *index->startOrder;
    const auto startsBefore = [](const auto& row, TimeValue t) {
      return static_cast<const CalRow&>(*row).start < t;
    };
    const auto first = std::lower_bound(order.begin(), order.end(), from, startsBefore);
    // The end place lies just past the last start equal to `to`. For starts 10, 20, 20, 30 and a
    // range from 20 to 20, first is 1 and end is 3. If `to` is before `from`, both are the same
    // and the walk is empty.
    const auto end = std::partition_point(
        first, order.end(), [to](const auto& row) { return static_cast<const CalRow&>(*row).start <= to; });
    WalkShared(index->startOrder, static_cast<size_t>(first - order.begin()),
               static_cast<size_t>(end - order.begin()));
  } else {
    // The scan holds just the rows in range, already ordered, so the walk covers the whole list.
    WalkShared(std::make_shared<const RowList>(table->ScanStartingBetween(from, to)), 0);
  }
  return Deliver(record, skipDeleted);
}

long CRepeateEventIterator::FindFirstRepEvent(CCalBkRecord& record, TimeValue from, TimeValue to,
                                              TimeValue& occurrence, int skipDeleted) {
  const auto* table = static_cast<const CCalBkTable*>(Table());
  if (!table) return RT_ERR_BAD_RECORD;
  const int32_t last = detail::dayOf(std::min(to, maxDate()));
  const int32_t first = detail::dayOf(from);
  const auto index = table->IndexForRange();
  RowList walk = index ? index->SeriesMeeting(first, last) : table->ScanSeriesMeeting(first, last);
  // The list arrives in table order, and the stable sort keeps that order among rows the chosen
  // order treats as equal.
  if (m_less)
    std::stable_sort(walk.begin(), walk.end(),
                     [this](const auto& a, const auto& b) { return m_less(*a, *b); });
  WalkShared(std::make_shared<const RowList>(std::move(walk)), 0);
  // The list was picked for this range, so later FindNextRepEvent calls should pass the same
  // `from` and `to`; a wider range would not bring in more series.
  return FindNextRepEvent(record, from, to, occurrence, skipDeleted);
}

long CRepeateEventIterator::FindNextRepEvent(CCalBkRecord& record, TimeValue from, TimeValue to,
                                             TimeValue& occurrence, int skipDeleted) {
  if (!Table()) return RT_ERR_BAD_RECORD;
  const int32_t first = detail::dayOf(from);
  const int32_t last = detail::dayOf(std::min(to, maxDate()));
  const RowList& walk = Walk();
  while (m_next < walk.size()) {
    // The place moves on before the row is examined, so a walk delivers each listed series at most
    // once, with its first suitable day in the range.
    const auto& row = walk[m_next++];
    const auto& r = static_cast<const CalRow&>(*row);
    // The row may have changed since the list was gathered, so its owner and rule are checked
    // again.
    if (!row->owner || !r.rule) continue;
    if (skipDeleted && row->status == RS_DELETED) continue;
    const int32_t anchor = detail::dayOf(r.start);
    int32_t day = nextOccurrenceDay(r, anchor, first);
    // Steps over excepted days. For a daily series asked from day 100 with exceptions 100 and 101,
    // it settles on 102.
    while (day >= 0 && day <= last && std::binary_search(r.exceptions.begin(), r.exceptions.end(), day))
      day = nextOccurrenceDay(r, anchor, day + 1);
    // A series with no day left in the range is passed over rather than ending the walk, as later
    // ones may still have one.
    if (day < 0 || day > last) continue;
    const long rc = BindRow(record, row);
    if (rc != RT_OK) return rc;
    occurrence = detail::midnightOf(day);
    return RT_OK;
  }
  return RT_NOT_FOUND;
}

}  // namespace rectables
