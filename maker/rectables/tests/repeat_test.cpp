// Repeat rules and their expansion, in a pinned zone with daylight-saving changes.
#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/localtime.h"
#include "rectables/calbook.h"
#include "tzguard.h"

using namespace rectables;
using platform::makeLocal;

namespace {

// Checks repeat rules by turning them into dates and comparing these with lists written by hand.
// Most tests pin a zone first, since the local times that follow depend on it, then append a blank
// record to a table, give it a start and a rule, and ask CalcNextOccurrance for days. The expand
// helper feeds each found day plus one back into that call, so a rule becomes a list of year,
// month and day values that a table of cases can state. The later tests cover refused rules,
// exceptions, the iterator over repeating events, and zones whose clocks change at midnight.
struct Ymd {
  int y, m, d;
  bool operator==(const Ymd& o) const { return y == o.y && m == o.m && d == o.d; }
};

// gtest finds this by argument lookup and prints readable dates when a comparison of Ymd vectors
// fails.
std::ostream& operator<<(std::ostream& os, const Ymd& v) { return os << v.y << '-' << v.m << '-' << v.d; }

// The result depends on the zone in force when this runs, so call it after the TzGuard has been
// made.
TimeValue day(int y, int m, int d) { return makeLocal(y, m, d); }

// Walks a record's occurrences from..to the way the calendar's month grid does:
// the next occurrence from the day after the last one, exceptions left out.
std::vector<Ymd> expand(const CCalBkRecord& rec, TimeValue from, TimeValue to) {
  std::vector<Ymd> out;
  TimeValue t = from;
  TimeValue occ = 0;
  // Ends either when the rule has no further day or when the next one lies past to; an occurrence
  // exactly at to still counts.
  while (rec.CalcNextOccurrance(t, occ) == RT_OK && occ <= to) {
    const platform::LocalParts p = platform::splitLocal(occ);
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void. The hour must be
    // 0 even when the record starts at 9:30: an occurrence names a day, not the start time.
    EXPECT_EQ(p.hour, 0);
    EXPECT_EQ(p.minute, 0);
    if (!rec.IsException(occ)) out.push_back({p.year, p.month, p.day});
    // A calendar step, not 86400 seconds, so it reaches the next midnight on days of 23 or 25
    // hours too. It also moves past days left out as exceptions.
    t = platform::addDays(occ, 1);
    // Bounds the walk should the calls keep giving days within the range: it stops once 2001 days
    // have been kept.
    if (out.size() > 2000) break;
  }
  return out;
}

// One row of the table. start holds just the date, as the test adds 9:30 to 10:30 itself; from and
// to are both inclusive days.
struct RepeatCase {
  const char* name;
  Ymd start;
  // Hands back the result code of the setter, so the test can stop when a rule is refused.
  std::function<long(CCalBkRecord&)> setRule;
  std::vector<Ymd> exceptions;
  Ymd from;
  Ymd to;
  std::vector<Ymd> expected;
};

// Bit n stands for weekday n counted from Sunday as 0: Tuesday is 1 << 2 = 0x04, and the
// second-Tuesday rule below passes the plain number 2. Monday, Wednesday and Friday together give
// 0x2A.
constexpr uint8_t kSun = 0x01, kMon = 0x02, kTue = 0x04, kWed = 0x08, kThu = 0x10, kFri = 0x20, kSat = 0x40;

// The lambdas run after this function has returned, so they capture none by value; a reference
// would dangle. Months in CDateOfYear count from 0 while Ymd counts from 1: CDateOfYear(1, 29,
// ...) is 29 February and CDateOfYear(2, 5, ...) is 5 March.
std::vector<RepeatCase> repeatCases() {
  const TimeValue none = maxDate();
  // Intervals count from the series start, not from the range: every 4 days from 1 January gives
  // 1, 5, 9, 13, so a range from the 6th begins with the 9th. For every other week, the last
  // argument decides which Sunday belongs to the first week. From Monday (1), the week of 1
  // January runs to Sunday the 7th, which is therefore delivered. From Sunday (0), that week began
  // on 31 December, before the start, so the next Sunday is the 14th.
  return {
      {"daily every day",
       {2024, 3, 1},
       [=](CCalBkRecord& r) { return r.SetRepDaily(CDayName(5, 1, none, 0)); },
       {},
       {2024, 3, 1},
       {2024, 3, 5},
       {{2024, 3, 1}, {2024, 3, 2}, {2024, 3, 3}, {2024, 3, 4}, {2024, 3, 5}}},
      {"daily every third day up to an end date",
       {2024, 1, 1},
       [](CCalBkRecord& r) { return r.SetRepDaily(CDayName(1, 3, day(2024, 1, 10), 0)); },
       {},
       {2024, 1, 1},
       {2024, 2, 1},
       {{2024, 1, 1}, {2024, 1, 4}, {2024, 1, 7}, {2024, 1, 10}}},
      {"daily from a later range start keeps the interval",
       {2024, 1, 1},
       [=](CCalBkRecord& r) { return r.SetRepDaily(CDayName(1, 4, none, 0)); },
       {},
       {2024, 1, 6},
       {2024, 1, 14},
       {{2024, 1, 9}, {2024, 1, 13}}},
      {"daily with exceptions",
       {2024, 5, 1},
       [=](CCalBkRecord& r) { return r.SetRepDaily(CDayName(3, 1, none, 0)); },
       {{2024, 5, 2}, {2024, 5, 4}},
       {2024, 5, 1},
       {2024, 5, 5},
       {{2024, 5, 1}, {2024, 5, 3}, {2024, 5, 5}}},
      {"weekly Monday Wednesday Friday",
       {2024, 1, 1},
       [=](CCalBkRecord& r) { return r.SetRepWeekly(CWeekly(kMon | kWed | kFri, 1, none, 0)); },
       {},
       {2024, 1, 1},
       {2024, 1, 12},
       {{2024, 1, 1}, {2024, 1, 3}, {2024, 1, 5}, {2024, 1, 8}, {2024, 1, 10}, {2024, 1, 12}}},
      {"every other week Tuesday and Thursday",
       {2024, 1, 2},
       [=](CCalBkRecord& r) { return r.SetRepWeekly(CWeekly(kTue | kThu, 2, none, 0)); },
       {},
       {2024, 1, 1},
       {2024, 2, 2},
       {{2024, 1, 2}, {2024, 1, 4}, {2024, 1, 16}, {2024, 1, 18}, {2024, 1, 30}, {2024, 2, 1}}},
      {"every other week Sunday and Monday, weeks from Monday",
       {2024, 1, 1},
       [=](CCalBkRecord& r) { return r.SetRepWeekly(CWeekly(kSun | kMon, 2, none, 1)); },
       {},
       {2024, 1, 1},
       {2024, 1, 29},
       {{2024, 1, 1}, {2024, 1, 7}, {2024, 1, 15}, {2024, 1, 21}, {2024, 1, 29}}},
      {"every other week Sunday and Monday, weeks from Sunday",
       {2024, 1, 1},
       [=](CCalBkRecord& r) { return r.SetRepWeekly(CWeekly(kSun | kMon, 2, none, 0)); },
       {},
       {2024, 1, 1},
       {2024, 1, 29},
       {{2024, 1, 1}, {2024, 1, 14}, {2024, 1, 15}, {2024, 1, 28}, {2024, 1, 29}}},
      {"monthly on the second Tuesday",
       {2024, 1, 9},
       [=](CCalBkRecord& r) { return r.SetRepMonthlyByDay(CDayOfMonth(eSecondWeek, 2, 1, none, 0)); },
       {},
       {2024, 1, 1},
       {2024, 4, 30},
       {{2024, 1, 9}, {2024, 2, 13}, {2024, 3, 12}, {2024, 4, 9}}},
      {"monthly on the last Friday",
       {2024, 1, 26},
       [=](CCalBkRecord& r) { return r.SetRepMonthlyByDay(CDayOfMonth(eLastWeek, 5, 1, none, 0)); },
       {},
       {2024, 1, 1},
       {2024, 5, 1},
       {{2024, 1, 26}, {2024, 2, 23}, {2024, 3, 29}, {2024, 4, 26}}},
      {"every other month on the fourth Thursday",
       {2024, 1, 25},
       [=](CCalBkRecord& r) { return r.SetRepMonthlyByDay(CDayOfMonth(eFourthWeek, 4, 2, none, 0)); },
       {},
       {2024, 1, 1},
       {2024, 6, 30},
       {{2024, 1, 25}, {2024, 3, 28}, {2024, 5, 23}}},
      {"monthly on the 31st skips short months",
       {2024, 1, 31},
       [=](CCalBkRecord& r) { return r.SetRepMonthlyByDate(CDateOfMonth(31, 1, none, 0)); },
       {},
       {2024, 1, 1},
       {2024, 8, 1},
       {{2024, 1, 31}, {2024, 3, 31}, {2024, 5, 31}, {2024, 7, 31}}},
      {"monthly on the 30th passes February",
       {2023, 1, 30},
       [=](CCalBkRecord& r) { return r.SetRepMonthlyByDate(CDateOfMonth(30, 1, none, 0)); },
       {},
       {2023, 1, 1},
       {2023, 4, 1},
       {{2023, 1, 30}, {2023, 3, 30}}},
      {"monthly by date with an end date inside a month",
       {2024, 1, 15},
       [](CCalBkRecord& r) { return r.SetRepMonthlyByDate(CDateOfMonth(15, 1, day(2024, 3, 14), 0)); },
       {},
       {2024, 1, 1},
       {2024, 12, 31},
       {{2024, 1, 15}, {2024, 2, 15}}},
      {"yearly on 29 February only in leap years",
       {2024, 2, 29},
       [=](CCalBkRecord& r) { return r.SetRepYearlyByDate(CDateOfYear(1, 29, 1, none, 0)); },
       {},
       {2024, 1, 1},
       {2031, 12, 31},
       {{2024, 2, 29}, {2028, 2, 29}}},
      {"every fourth year on 5 March",
       {2021, 3, 5},
       [=](CCalBkRecord& r) { return r.SetRepYearlyByDate(CDateOfYear(2, 5, 4, none, 0)); },
       {},
       {2022, 1, 1},
       {2031, 12, 31},
       {{2025, 3, 5}, {2029, 3, 5}}},
      {"a series ends at the end of the desktop range",
       {2031, 12, 29},
       [=](CCalBkRecord& r) { return r.SetRepDaily(CDayName(1, 1, none, 0)); },
       {},
       {2031, 12, 1},
       {2031, 12, 31},
       {{2031, 12, 29}, {2031, 12, 30}, {2031, 12, 31}}},
      {"an end date before the start gives nothing",
       {2024, 6, 10},
       [](CCalBkRecord& r) { return r.SetRepDaily(CDayName(1, 1, day(2024, 6, 1), 0)); },
       {},
       {2024, 6, 1},
       {2024, 6, 30},
       {}},
      // Summer time begins on Sunday 31 March 2024 and ends on Sunday 27 October 2024.
      {"daily through the spring change",
       {2024, 3, 29},
       [=](CCalBkRecord& r) { return r.SetRepDaily(CDayName(5, 1, none, 0)); },
       {},
       {2024, 3, 29},
       {2024, 4, 2},
       {{2024, 3, 29}, {2024, 3, 30}, {2024, 3, 31}, {2024, 4, 1}, {2024, 4, 2}}},
      {"daily through the autumn change",
       {2024, 10, 25},
       [=](CCalBkRecord& r) { return r.SetRepDaily(CDayName(5, 1, none, 0)); },
       {},
       {2024, 10, 25},
       {2024, 10, 29},
       {{2024, 10, 25}, {2024, 10, 26}, {2024, 10, 27}, {2024, 10, 28}, {2024, 10, 29}}},
      {"weekly on Sundays across both changes",
       {2024, 3, 24},
       [=](CCalBkRecord& r) { return r.SetRepWeekly(CWeekly(kSun, 1, none, 0)); },
       {},
       {2024, 3, 24},
       {2024, 4, 7},
       {{2024, 3, 24}, {2024, 3, 31}, {2024, 4, 7}}},
  };
}

}  // namespace

TEST(RepeatExpansion, CaseTable) {
  // Must come before repeatCases() and the rule lambdas, which build local times through day().
  TzGuard tz(kBerlinLikeZone);
  CCalBkTable table;
  for (const RepeatCase& c : repeatCases()) {
    SCOPED_TRACE(c.name);
    // A new row per case, so no rule or exception carries over from the previous one.
    CCalBkRecord rec(table);
    ASSERT_EQ(table.AppendBlankRecord(rec), RT_OK);
    rec.SetStartTime(makeLocal(c.start.y, c.start.m, c.start.d, 9, 30));
    rec.SetEndTime(makeLocal(c.start.y, c.start.m, c.start.d, 10, 30));
    ASSERT_EQ(c.setRule(rec), RT_OK);
    for (const Ymd& e : c.exceptions) ASSERT_EQ(rec.AddException(day(e.y, e.m, e.d)), RT_OK);
    // The end is the last second of the to day, which makes that whole day part of the range.
    EXPECT_EQ(expand(rec, day(c.from.y, c.from.m, c.from.d), makeLocal(c.to.y, c.to.m, c.to.d, 23, 59, 59)),
              c.expected);
  }
}

TEST(RepeatExpansion, OccurrencesAreLocalMidnightsOnBothSidesOfAChange) {
  TzGuard tz(kBerlinLikeZone);
  CCalBkTable table;
  CCalBkRecord rec(table);
  ASSERT_EQ(table.AppendBlankRecord(rec), RT_OK);
  rec.SetStartTime(makeLocal(2024, 10, 26, 0, 0));
  ASSERT_EQ(rec.SetRepDaily(CDayName(6, 1, maxDate(), 0)), RT_OK);
  TimeValue a = 0, b = 0;
  // Asked from noon, the answer is the midnight before it: the day containing the given time still
  // counts.
  ASSERT_EQ(rec.CalcNextOccurrance(makeLocal(2024, 10, 27, 12, 0), a), RT_OK);
  ASSERT_EQ(rec.CalcNextOccurrance(makeLocal(2024, 10, 28, 0, 0), b), RT_OK);
  // 27 October has 25 hours: a fixed 86400-second step would land on the same day.
  EXPECT_EQ(a, makeLocal(2024, 10, 27));
  // 90000 seconds, as the 27th begins in summer time and the 28th in standard time.
  EXPECT_EQ(b - a, 25 * 3600);
}

TEST(RepeatExpansion, SameRulesInAnotherZone) {
  TzGuard tz(kNewYorkLikeZone);
  CCalBkTable table;
  CCalBkRecord rec(table);
  ASSERT_EQ(table.AppendBlankRecord(rec), RT_OK);
  // The event starts at 23:00, yet the walk from midnight of the 8th must deliver the 8th, because
  // the start counts by its day. The range below ends exactly at midnight of the 12th, which is
  // included.
  rec.SetStartTime(makeLocal(2024, 3, 8, 23, 0));
  ASSERT_EQ(rec.SetRepDaily(CDayName(5, 1, maxDate(), 0)), RT_OK);
  // Summer time begins here on 10 March 2024.
  EXPECT_EQ(expand(rec, day(2024, 3, 8), day(2024, 3, 12)),
            (std::vector<Ymd>{{2024, 3, 8}, {2024, 3, 9}, {2024, 3, 10}, {2024, 3, 11}, {2024, 3, 12}}));
}

TEST(RepeatRules, RuleFieldsAndValidation) {
  TzGuard tz(kBerlinLikeZone);
  CCalBkTable table;
  CCalBkRecord rec(table);
  ASSERT_EQ(table.AppendBlankRecord(rec), RT_OK);
  rec.SetStartTime(makeLocal(2024, 1, 25, 8, 0));

  // The closures capture rec by reference, so the bad rules are tried one after another on the
  // same record.
  struct Bad {
    const char* name;
    std::function<long()> set;
  } bad[] = {
      {"interval 0", [&] { return rec.SetRepDaily(CDayName(4, 0, maxDate(), 0)); }},
      {"empty weekday mask", [&] { return rec.SetRepWeekly(CWeekly(0, 1, maxDate(), 0)); }},
      {"week index 5", [&] { return rec.SetRepMonthlyByDay(CDayOfMonth(5, 4, 1, maxDate(), 0)); }},
      {"day of month 32", [&] { return rec.SetRepMonthlyByDate(CDateOfMonth(32, 1, maxDate(), 0)); }},
      {"30 February", [&] { return rec.SetRepYearlyByDate(CDateOfYear(1, 30, 1, maxDate(), 0)); }},
      {"month 12", [&] { return rec.SetRepYearlyByDate(CDateOfYear(12, 1, 1, maxDate(), 0)); }},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    EXPECT_EQ(b.set(), RT_ERR_BAD_ARGUMENT);
    // The record had no rule before the loop, so this shows that a refused rule leaves nothing
    // behind.
    EXPECT_FALSE(rec.IsRepeatingEvt());
  }

  // The values differ from one another where possible (interval 3, weekday 4, week start 1), so
  // that mixed-up fields would show in the checks below.
  ASSERT_EQ(rec.SetRepMonthlyByDay(CDayOfMonth(eFourthWeek, 4, 3, day(2024, 12, 31), 1)), RT_OK);
  const CRepeateDayInfo* rule = nullptr;
  ASSERT_EQ(rec.GetRepeateInfo(rule), RT_OK);
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->GetMyBrand(), eRepMonthlyByDay);
  EXPECT_EQ(rule->GetInterval(), 3);
  EXPECT_EQ(rule->GetEndDate(), day(2024, 12, 31));
  EXPECT_EQ(rule->GetWeekStart(), 1);
  // GetMyBrand tells which derived rule stands behind the base pointer; the cast relies on it
  // being eRepMonthlyByDay.
  EXPECT_EQ(static_cast<const CDayOfMonth*>(rule)->GetWeekNum(), eFourthWeek);

  // An end date on the last desktop day, and maxDate(), both mean no end.
  CDateOfMonth open(25, 1, day(2031, 12, 31), 0);
  EXPECT_FALSE(open.HasEndDate());
  EXPECT_EQ(open.GetEndDate(), maxDate());

  rec.StopRepeatingEvt();
  EXPECT_FALSE(rec.IsRepeatingEvt());
  TimeValue next = 0;
  // The record's start, 25 January, lies after the time asked from, so the error comes from the
  // lack of a rule and not from a lack of later days.
  EXPECT_EQ(rec.CalcNextOccurrance(day(2024, 1, 1), next), RT_ERR_NOT_REPEATING);
  EXPECT_EQ(rec.GetRepeateInfo(rule), RT_ERR_NOT_REPEATING);
}

TEST(RepeatRules, ExceptionsByDate) {
  TzGuard tz(kBerlinLikeZone);
  CCalBkTable table;
  CCalBkRecord rec(table);
  ASSERT_EQ(table.AppendBlankRecord(rec), RT_OK);
  rec.SetStartTime(makeLocal(2024, 3, 1, 9, 0));
  ASSERT_EQ(rec.SetRepDaily(CDayName(5, 1, maxDate(), 0)), RT_OK);
  // Any time of the day names the day.
  ASSERT_EQ(rec.AddException(makeLocal(2024, 3, 31, 14, 45)), RT_OK);
  ASSERT_EQ(rec.AddException(day(2024, 3, 5)), RT_OK);
  ASSERT_EQ(rec.AddException(day(2024, 3, 5)), RT_OK);
  // Adding 5 March twice succeeds both times but is stored once: three calls, two days.
  EXPECT_EQ(rec.GetExceptionCount(), 2);
  EXPECT_TRUE(rec.IsException(makeLocal(2024, 3, 31, 23, 30)));
  EXPECT_FALSE(rec.IsException(day(2024, 4, 1)));
  TimeValue first = 0;
  ASSERT_EQ(rec.FindFirstException(first), RT_OK);
  // The earliest day comes first, although 31 March was added before it.
  EXPECT_EQ(first, day(2024, 3, 5));
  // Removing the first one until none is left, as the event item does.
  int removed = 0;
  // Each removal shortens the list, which is what ends the loop. ASSERT leaves the test if a
  // removal fails; otherwise the same day would be found again without end.
  while (rec.FindFirstException(first) == RT_OK) {
    ASSERT_EQ(rec.RemoveException(first), RT_OK);
    ++removed;
  }
  EXPECT_EQ(removed, 2);
  EXPECT_EQ(rec.RemoveException(day(2024, 3, 5)), RT_NOT_FOUND);
  // With all of them gone it is the same series as one that never had any; a copy's days
  // are its own.
  CCalBkRecord plain(table);
  ASSERT_EQ(table.AppendBlankRecord(plain), RT_OK);
  plain.SetStartTime(makeLocal(2024, 3, 1, 9, 0));
  ASSERT_EQ(plain.SetRepDaily(CDayName(5, 1, maxDate(), 0)), RT_OK);
  // The two records are different rows, so equality compares contents. The check after the next
  // two additions shows that exception days are part of it.
  EXPECT_TRUE(rec == plain);
  ASSERT_EQ(rec.AddException(day(2024, 3, 11)), RT_OK);
  ASSERT_EQ(plain.AddException(day(2024, 3, 12)), RT_OK);
  EXPECT_FALSE(rec == plain);
  CCalBkRecord copy(table);
  ASSERT_EQ(table.AppendDuplicateRecord(rec, copy, 1), RT_OK);
  ASSERT_EQ(copy.RemoveException(day(2024, 3, 11)), RT_OK);
  ASSERT_EQ(copy.AddException(day(2024, 3, 12)), RT_OK);
  EXPECT_TRUE(rec.IsException(day(2024, 3, 11)));
  EXPECT_FALSE(rec.IsException(day(2024, 3, 12)));
  // The copy swapped the 11th for the 12th and now matches plain, while rec kept the 11th.
  EXPECT_TRUE(copy == plain);
}

TEST(RepeatEventIterator, DeliversFirstOccurrenceInRangeAndSkipsExceptions) {
  TzGuard tz(kBerlinLikeZone);
  CCalBkTable table;
  // Appends a series, or a single event when mask is 0. The day of the month serves as the
  // description, so results can be told apart: "2" is the Tuesday series. The lambda returns a
  // value, hence EXPECT instead of ASSERT.
  auto add = [&](int d, uint8_t mask) {
    CCalBkRecord rec(table);
    EXPECT_EQ(table.AppendBlankRecord(rec), RT_OK);
    rec.SetStartTime(makeLocal(2024, 1, d, 8, 0));
    rec.SetDescription(QString::number(d));
    if (mask) {
      EXPECT_EQ(rec.SetRepWeekly(CWeekly(mask, 1, maxDate(), 0)), RT_OK);
    }
    return rec.GetOffset();
  };
  // The order of these calls fixes the row numbers used by GetAt below: row 0 is the Monday series
  // and row 4 the Thursday one. It is deliberately not the order of the start dates.
  add(1, kMon);   // Mondays from 1 January
  add(3, 0);      // a single event: never delivered
  add(2, kTue);   // Tuesdays from 2 January
  add(20, kSat);  // Saturdays from 20 January: none in the range
  add(4, kThu);   // Thursdays from 4 January; deleted below
  {
    CCalBkRecord rec(table);
    CCalBkIterator it(table);
    ASSERT_EQ(it.GetAt(rec, 0), RT_OK);
    ASSERT_EQ(rec.AddException(day(2024, 1, 8)), RT_OK);  // the Monday in the range
    ASSERT_EQ(it.GetAt(rec, 4), RT_OK);
    // Marks the row but leaves it in the table, so a walk that does not skip deleted records still
    // meets it.
    rec.SetStatus(RS_DELETED);
  }

  CRepeateEventIterator it(table);
  ASSERT_EQ(it.SortByStartDate(), RT_OK);
  CCalBkRecord rec(table);
  TimeValue occ = 0;
  std::vector<std::pair<QString, TimeValue>> got;
  for (long rc = it.FindFirstRepEvent(rec, day(2024, 1, 8), makeLocal(2024, 1, 15, 23, 59, 59), occ, 1);
       rc == RT_OK;
       rc = it.FindNextRepEvent(rec, day(2024, 1, 8), makeLocal(2024, 1, 15, 23, 59, 59), occ, 1))
    got.emplace_back(rec.GetDescription(), occ);
  // ASSERT, because the next lines index got[0] and got[1].
  ASSERT_EQ(got.size(), 2u);
  // With the 8th an exception, the Monday series moves on to the 15th. It still comes before
  // Tuesday the 9th, as the order follows the start of the series, not the occurrence found.
  EXPECT_EQ(got[0], std::make_pair(QString("1"), day(2024, 1, 15)));
  EXPECT_EQ(got[1], std::make_pair(QString("2"), day(2024, 1, 9)));

  // With 0 the deleted series is walked too.
  int withDeleted = 0;
  for (long rc = it.FindFirstRepEvent(rec, day(2024, 1, 8), day(2024, 1, 15), occ, 0); rc == RT_OK;
       rc = it.FindNextRepEvent(rec, day(2024, 1, 8), day(2024, 1, 15), occ, 0))
    ++withDeleted;
  // Mondays, Tuesdays and the deleted Thursdays. This range ends at midnight of the 15th, which
  // still takes in the Monday occurrence there.
  EXPECT_EQ(withDeleted, 3);
}

// Where clocks change at midnight a day may start at 01:00, or its last hour may come
// twice. An occurrence is the first instant of its day, and never lies on a day before
// the time asked from.
TEST(RepeatExpansion, OccurrencesWhereClocksChangeAtMidnight) {
  for (const char* zone : {"America/Havana", "America/Santiago", "Asia/Beirut"}) {
    // These names are looked up in the system's zone database, unlike the rule strings the other
    // tests use. The guard is made before the record, so its times are built in the zone being
    // tried.
    TzGuard tz(zone);
    SCOPED_TRACE(zone);
    CCalBkTable table;
    CCalBkRecord rec(table);
    ASSERT_EQ(table.AppendBlankRecord(rec), RT_OK);
    // Starts one day before the year that is walked, so that 1 January 2028 is already inside the
    // series.
    rec.SetStartTime(makeLocal(2027, 12, 31, 9, 0));
    ASSERT_EQ(rec.SetRepDaily(CDayName(5, 1, maxDate(), 0)), RT_OK);
    int startsLate = 0;
    // Counts civil day numbers, which clock changes do not affect, through the 366 days of 2028.
    for (int32_t dn = platform::civilDayNumber(2028, 1, 1); dn <= platform::civilDayNumber(2028, 12, 31);
         ++dn) {
      int y = 0, m = 0, d = 0;
      platform::civilDate(dn, &y, &m, &d);
      const TimeValue start = makeLocal(y, m, d);
      // d + 1 may run past the month, as in 32 January, and relies on makeLocal carrying it into
      // the next one.
      const TimeValue nextStart = makeLocal(y, m, d + 1);
      // start is the first instant of the day.
      ASSERT_EQ(platform::splitLocal(start).day, d);
      // One second earlier must be another day; this is what lets a start at 01:00 pass as the
      // beginning of its day.
      ASSERT_NE(platform::splitLocal(start - 1).day, d);
      startsLate += platform::splitLocal(start).hour != 0;
      // The day's beginning, half an hour in, noon and its last second. The last is taken from the
      // next day's start, since start + 86399 would be wrong on a day of 23 or 25 hours.
      for (const TimeValue from : {start, start + 1800, makeLocal(y, m, d, 12, 0), nextStart - 1}) {
        TimeValue occ = 0;
        ASSERT_EQ(rec.CalcNextOccurrance(from, occ), RT_OK);
        ASSERT_EQ(occ, start) << y << "-" << m << "-" << d << " from " << from;
      }
    }
    // Only the change that skips the hour after midnight makes a day start late; setting clocks
    // back repeats an hour and leaves the first instant at 00:00.
    EXPECT_EQ(startsLate, 1) << "one day of 2028 starts at 01:00";
  }
}
