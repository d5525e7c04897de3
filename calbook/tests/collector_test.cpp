// The event collector: which boxes a run of days gets from the calendar table.
#include <gtest/gtest.h>

#include <QStringList>
#include <functional>

#include "calendarevents.h"
#include "eventitem.h"
#include "rectables/calbook.h"
#include "testsupport/zoneguard.h"

using namespace calbook;
using platform::makeLocal;
using platform::TimeValue;
using rectables::CCalBkRecord;
using rectables::CCalBkTable;

namespace {

// Appends a blank record to the table, then fills it through its setters. The record lives on the
// heap in keep, so the returned reference stays valid when the vector grows, and callers use it to
// add a repeat rule, exceptions or flags.
CCalBkRecord& Add(CCalBkTable& table, std::vector<std::unique_ptr<CCalBkRecord>>& keep, const QString& text,
                  TimeValue start, TimeValue end, bool untimed = false) {
  keep.push_back(std::make_unique<CCalBkRecord>(&table));
  CCalBkRecord& r = *keep.back();
  // EXPECT and not ASSERT, since ASSERT returns without a value and does not compile in a function
  // that returns a reference.
  EXPECT_EQ(table.AppendBlankRecord(r), rectables::RT_OK);
  r.SetDescription(text);
  r.SetStartTime(start);
  r.SetEndTime(end);
  r.SetUnTimed(untimed);
  return r;
}

// Per day, the descriptions in the order the collector gives them.
std::vector<QStringList> Texts(const std::vector<CalendarEvents::DayList>& days) {
  std::vector<QStringList> out;
  for (const auto& day : days) {
    QStringList texts;
    for (const auto& item : day) texts << item->GetDescription();
    out.push_back(texts);
  }
  return out;
}

using Week = std::vector<QStringList>;

// One table and the week expected from it. fill gets an empty table, and expected has one list per
// day, starting at firstDay.
struct CollectCase {
  const char* name;
  std::function<void(CCalBkTable&, std::vector<std::unique_ptr<CCalBkRecord>>&)> fill;
  TimeValue firstDay;
  bool hidePrivate;
  Week expected;
};

}  // namespace

TEST(Collector, DaysOfAWeekAsATable) {
  // makeLocal works in local time, and the two clock-change cases below hold only where the clocks
  // change on 31 March and 27 October 2024.
  testsupport::ZoneGuard zone("Europe/Berlin");
  // Used as the end date of a series that has no end, and below also as the start of an event at
  // the very end of the range.
  const TimeValue none = rectables::maxDate();
  const TimeValue monday = makeLocal(2024, 3, 11);
  const CollectCase cases[] = {
      {"a daily series whose first occurrence in the week is an exception keeps its other six",
       [&](CCalBkTable& t, auto& keep) {
         auto& r = Add(t, keep, "daily", makeLocal(2024, 3, 1, 9), makeLocal(2024, 3, 1, 10));
         r.SetRepDaily(rectables::CDayName(5, 1, none, 1));
         // 11 March is the first day of the collected week. Losing that occurrence must not lose
         // the series: it goes on with the 12th, and the second exception leaves a gap on the
         // 14th.
         r.AddException(makeLocal(2024, 3, 11));
         r.AddException(makeLocal(2024, 3, 14));
       },
       monday,
       false,
       {{}, {"daily"}, {"daily"}, {}, {"daily"}, {"daily"}, {"daily"}}},
      {"weekly on Monday and Wednesday, monthly on the second Tuesday, yearly on 14 March",
       [&](CCalBkTable& t, auto& keep) {
         // In the mask bit 0 is Sunday, so 0x02 is Monday and 0x08 is Wednesday: 11 and 13 March.
         Add(t, keep, "weekly", makeLocal(2024, 1, 1, 8), makeLocal(2024, 1, 1, 9))
             .SetRepWeekly(rectables::CWeekly(0x02 | 0x08, 1, none, 1));
         // The series starts on the second Tuesday of November 2023; the second Tuesday of March
         // 2024 is the 12th, day 1 of the week.
         Add(t, keep, "monthly", makeLocal(2023, 11, 14, 8), makeLocal(2023, 11, 14, 9))
             .SetRepMonthlyByDay(rectables::CDayOfMonth(1, 2, 1, none, 1));
         // Months count from 0 here, so 2 is March, unlike makeLocal, where March is 3.
         Add(t, keep, "yearly", makeLocal(2000, 3, 14), makeLocal(2000, 3, 14), true)
             .SetRepYearlyByDate(rectables::CDateOfYear(2, 14, 1, none, 1));
         // This series ends on 10 March, the day before the week begins, and so gives nothing.
         Add(t, keep, "ended", makeLocal(2024, 1, 1, 8), makeLocal(2024, 1, 1, 9))
             .SetRepDaily(rectables::CDayName(1, 1, makeLocal(2024, 3, 10), 1));
       },
       monday,
       false,
       {{"weekly"}, {"monthly"}, {"weekly"}, {"yearly"}, {}, {}, {}}},
      {"single events go to the day they start on, in start order",
       [&](CCalBkTable& t, auto& keep) {
         // Added before the earlier event, so the expected order can come only from the start
         // times and not from the order in the table.
         Add(t, keep, "late", makeLocal(2024, 3, 12, 20), makeLocal(2024, 3, 12, 21));
         Add(t, keep, "early", makeLocal(2024, 3, 12, 7), makeLocal(2024, 3, 12, 8));
         // Runs into Monday until 1:00 but starts on Sunday. An event is filed under its start day
         // alone, so this one is not in the week.
         Add(t, keep, "before", makeLocal(2024, 3, 10, 23, 59), makeLocal(2024, 3, 11, 1));
         // Starts at the midnight that closes the seventh day. The end of the range is exclusive:
         // this event is out, while the next one, a second earlier, is in on Sunday.
         Add(t, keep, "after", makeLocal(2024, 3, 18), makeLocal(2024, 3, 18), true);
         Add(t, keep, "last moment", makeLocal(2024, 3, 17, 23, 59, 59), makeLocal(2024, 3, 17, 23, 59, 59));
         auto& gone = Add(t, keep, "deleted", makeLocal(2024, 3, 13, 9), makeLocal(2024, 3, 13, 10));
         gone.SetStatus(rectables::RS_DELETED);
       },
       monday,
       false,
       {{}, {"early", "late"}, {}, {}, {}, {}, {"last moment"}}},
      {"private records are left out while they are hidden",
       [&](CCalBkTable& t, auto& keep) {
         Add(t, keep, "secret", makeLocal(2024, 3, 11, 9), makeLocal(2024, 3, 11, 10)).SetPrivate(1);
         auto& series = Add(t, keep, "secret series", makeLocal(2024, 3, 1, 9), makeLocal(2024, 3, 1, 10));
         // Hiding must work on the path for series as well as on the one for single events, so the
         // table has a private record of both kinds.
         series.SetRepDaily(rectables::CDayName(5, 3, none, 1));
         series.SetPrivate(1);
         Add(t, keep, "open", makeLocal(2024, 3, 11, 11), makeLocal(2024, 3, 11, 12));
       },
       monday,
       true,
       {{"open"}, {}, {}, {}, {}, {}, {}}},
      {"private records are shown when they are not hidden",
       [&](CCalBkTable& t, auto& keep) {
         Add(t, keep, "secret", makeLocal(2024, 3, 11, 9), makeLocal(2024, 3, 11, 10)).SetPrivate(1);
         auto& series = Add(t, keep, "secret series", makeLocal(2024, 3, 1, 9), makeLocal(2024, 3, 1, 10));
         // A step of 3 days from 1 March gives the 4th, 7th, 10th, 13th and 16th. The last two
         // fall in the week, on Wednesday and Saturday.
         series.SetRepDaily(rectables::CDayName(5, 3, none, 1));
         series.SetPrivate(1);
       },
       monday,
       false,
       {{"secret"}, {}, {"secret series"}, {}, {}, {"secret series"}, {}}},
      {"archived records are left out",
       [&](CCalBkTable& t, auto& keep) {
         // Archived records stay out although hidePrivate is false: the two conditions are
         // independent.
         Add(t, keep, "archived", makeLocal(2024, 3, 11, 9), makeLocal(2024, 3, 11, 10)).SetArchiveBit(1);
         auto& series = Add(t, keep, "archived series", makeLocal(2024, 3, 1, 9), makeLocal(2024, 3, 1, 10));
         series.SetRepDaily(rectables::CDayName(5, 1, none, 1));
         series.SetArchiveBit(1);
       },
       monday,
       false,
       {{}, {}, {}, {}, {}, {}, {}}},
      {"the last week of the desktop's dates, with an occurrence on 31 December 2031",
       [&](CCalBkTable& t, auto& keep) {
         // Month 11 is December, counted from 0. The week runs on to 4 January 2032, and the days
         // after 31 December stay empty.
         Add(t, keep, "new year's eve", makeLocal(2020, 12, 31, 20), makeLocal(2020, 12, 31, 23))
             .SetRepYearlyByDate(rectables::CDateOfYear(11, 31, 1, none, 1));
         Add(t, keep, "at the end", none, none);
       },
       makeLocal(2031, 12, 29),
       false,
       {{}, {}, {"at the end", "new year's eve"}, {}, {}, {}, {}}},
      {"the spring-forward week: each day exactly once",
       [&](CCalBkTable& t, auto& keep) {
         // The Sunday of this week has only 23 hours. Seven times 24 hours from Monday midnight
         // would reach 1:00 on 1 April and take in that day's 0:30 occurrence as well.
         Add(t, keep, "every day", makeLocal(2024, 3, 1, 0, 30), makeLocal(2024, 3, 1, 2, 30))
             .SetRepDaily(rectables::CDayName(5, 1, none, 1));
         // Single events are listed before those of a series whatever their time: "night 25" at
         // 23:30 stands ahead of "every day" at 0:30.
         for (int d = 25; d <= 31; ++d)
           Add(t, keep, QStringLiteral("night %1").arg(d), makeLocal(2024, 3, d, 23, 30),
               makeLocal(2024, 3, d, 23, 55));
       },
       makeLocal(2024, 3, 25),
       false,
       {{"night 25", "every day"},
        {"night 26", "every day"},
        {"night 27", "every day"},
        {"night 28", "every day"},
        {"night 29", "every day"},
        {"night 30", "every day"},
        {"night 31", "every day"}}},
      {"the fall-back week: each day exactly once",
       [&](CCalBkTable& t, auto& keep) {
         Add(t, keep, "every day", makeLocal(2024, 10, 1, 0, 0), makeLocal(2024, 10, 1, 1, 0))
             .SetRepDaily(rectables::CDayName(2, 1, none, 1));
         // 27 October has 25 hours. Seven times 24 hours from Monday midnight would stop at 23:00
         // on that Sunday and lose "night 27" at 23:30.
         for (int d = 21; d <= 27; ++d)
           Add(t, keep, QStringLiteral("night %1").arg(d), makeLocal(2024, 10, d, 23, 30),
               makeLocal(2024, 10, d, 23, 55));
       },
       makeLocal(2024, 10, 21),
       false,
       {{"night 21", "every day"},
        {"night 22", "every day"},
        {"night 23", "every day"},
        {"night 24", "every day"},
        {"night 25", "every day"},
        {"night 26", "every day"},
        {"night 27", "every day"}}},
  };
  for (const CollectCase& c : cases) {
    CCalBkTable table;
    // Declared after the table, so the records are destroyed before the table they were made for.
    std::vector<std::unique_ptr<CCalBkRecord>> keep;
    c.fill(table, keep);
    const auto days = CalendarEvents::Collect(&table, c.firstDay, 7, c.hidePrivate);
    EXPECT_EQ(Texts(days), c.expected) << c.name;
  }
}

TEST(Collector, OneRecordPerSeriesOwnedByItsFirstBoxAndOccurrenceTimes) {
  testsupport::ZoneGuard zone("Europe/Berlin");
  CCalBkTable table;
  std::vector<std::unique_ptr<CCalBkRecord>> keep;
  auto& series = Add(table, keep, "daily", makeLocal(2024, 3, 1, 9, 15), makeLocal(2024, 3, 1, 10, 45));
  series.SetRepDaily(rectables::CDayName(5, 1, rectables::maxDate(), 1));
  // The exception falls on the first day asked for, so the first box of the series is the one on
  // Tuesday the 26th, d = 1.
  series.AddException(makeLocal(2024, 3, 25));
  Add(table, keep, "single", makeLocal(2024, 3, 27, 9), makeLocal(2024, 3, 27, 10));
  // Cleared after the setters have run, so that the check at the end sees only what Collect does
  // to the record.
  series.SetStatus(rectables::RS_NONE);
  const auto days = CalendarEvents::Collect(&table, makeLocal(2024, 3, 25), 7, false);
  const CEventItem* first = nullptr;
  for (int d = 0; d < 7; ++d) {
    for (const auto& item : days[d]) {
      if (item->GetDescription() != QLatin1String("daily")) {
        EXPECT_EQ(item->m_bShared, 0);
        EXPECT_FALSE(item->IsRepeating());
        continue;
      }
      if (!first) {
        // Days are visited in order, so this is the earliest box of the series, the one the others
        // are compared with.
        first = item.get();
        EXPECT_EQ(d, 1) << "the exception day has no box";
        EXPECT_EQ(item->m_bShared, 0);
      } else {
        EXPECT_EQ(item->Record(), first->Record());
        // Later boxes refer to the record of the first one and are marked as shared; the first box
        // is the one that counts as its owner.
        EXPECT_EQ(item->m_bShared, 1);
      }
      // The occurrence keeps the series' times of day on its own date, also on the day
      // the clocks go forward (31 March).
      EXPECT_EQ(item->m_timeStart, makeLocal(2024, 3, 25 + d, 9, 15));
      EXPECT_EQ(item->m_timeEnd, makeLocal(2024, 3, 25 + d, 10, 45));
      // The record keeps the series' first occurrence.
      EXPECT_EQ(item->GetStartTime(), makeLocal(2024, 3, 1, 9, 15));
    }
  }
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(series.GetStatus(), rectables::RS_NONE) << "showing a series does not change it";
  // Without a table there is still one list per day, so a caller can index the result without
  // checking for null first.
  EXPECT_TRUE(CalendarEvents::Collect(nullptr, makeLocal(2024, 3, 25), 7, false)[3].empty());
}

// The walk the month grid and printing use: per day the record, the occurrence's start
// and whether the entry is its record's first.
TEST(Collector, OccurrencesOfAMonthGridAndOfTheFirstDesktopMonth) {
  testsupport::ZoneGuard zone("Europe/Berlin");
  const TimeValue none = rectables::maxDate();
  CCalBkTable table;
  std::vector<std::unique_ptr<CCalBkRecord>> keep;
  // Weekly on Tuesday since January; its first Tuesday in the grid (27 February) is an
  // exception, and so is 12 March.
  auto& weekly = Add(table, keep, "weekly", makeLocal(2024, 1, 2, 18), makeLocal(2024, 1, 2, 19));
  weekly.SetRepWeekly(rectables::CWeekly(0x04, 1, none, 1));
  weekly.AddException(makeLocal(2024, 2, 27));
  weekly.AddException(makeLocal(2024, 3, 12));
  // Monthly on the 5th, starting on an exception.
  auto& monthly = Add(table, keep, "monthly", makeLocal(2024, 3, 5), makeLocal(2024, 3, 5), true);
  monthly.SetRepMonthlyByDate(rectables::CDateOfMonth(5, 1, none, 1));
  monthly.AddException(makeLocal(2024, 3, 5));
  Add(table, keep, "single", makeLocal(2024, 3, 12, 8), makeLocal(2024, 3, 12, 9));

  // The grid of March 2024 with weeks from Monday: 26 February .. 7 April.
  const TimeValue first = makeLocal(2024, 2, 26);
  // Six rows of seven days. Day 0 is 26 February and, as 2024 is a leap year, 1 March is day 4, 12
  // March day 15 and 5 April day 39.
  const auto days = CalendarEvents::Occurrences(&table, first, 42, false);
  ASSERT_EQ(days.size(), 42u);
  std::vector<int> weeklyDays, monthlyDays;
  const CCalBkRecord* weeklyRecord = nullptr;
  for (int d = 0; d < 42; ++d) {
    for (const auto& o : days[d]) {
      // An entry is listed under the calendar day it starts on. Whole days are counted, since the
      // grid contains the short day of 31 March.
      EXPECT_EQ(platform::daysBetween(first, o.start), d);
      if (o.record->GetDescription() == QLatin1String("weekly")) {
        // weeklyDays is empty until the first entry has been pushed below, so exactly the first
        // entry must own the record.
        EXPECT_EQ(o.ownsRecord, weeklyDays.empty());
        if (!weeklyRecord) weeklyRecord = o.record.get();
        EXPECT_EQ(o.record.get(), weeklyRecord) << "a series' entries share one record";
        // The day may run past the end of February and is carried over: 26 + 8 = 34 February is 5
        // March.
        EXPECT_EQ(o.start, makeLocal(2024, 2, 26 + d, 18));
        weeklyDays.push_back(d);
      } else if (o.record->GetDescription() == QLatin1String("monthly")) {
        // The only monthly date left in the grid is 5 April, so that entry is also its record's
        // first.
        EXPECT_TRUE(o.ownsRecord);
        monthlyDays.push_back(d);
      } else {
        EXPECT_EQ(d, 15);
        EXPECT_EQ(o.start, makeLocal(2024, 3, 12, 8));
      }
    }
  }
  // 5, 19 and 26 March and 2 April; 27 February and 12 March are exceptions.
  EXPECT_EQ(weeklyDays, (std::vector<int>{8, 22, 29, 36}));
  // 5 March is an exception: 5 April remains.
  EXPECT_EQ(monthlyDays, (std::vector<int>{39}));
  // On 12 March the single event is listed and the series is not.
  ASSERT_EQ(days[15].size(), 1u);

  // January 1970 from Monday 29 December 1969: nothing before the first desktop day.
  CCalBkTable early;
  std::vector<std::unique_ptr<CCalBkRecord>> keepEarly;
  // A daily series with a step of 7 from Thursday 1 January 1970. That is day 3 of a grid from 29
  // December, followed by days 10, 17, 24, 31 and 38.
  Add(early, keepEarly, "new year", makeLocal(1970, 1, 1), makeLocal(1970, 1, 1), true)
      .SetRepDaily(rectables::CDayName(4, 7, none, 1));
  Add(early, keepEarly, "first", makeLocal(1970, 1, 1, 0, 0), makeLocal(1970, 1, 1, 1, 0));
  const auto january = CalendarEvents::Occurrences(&early, makeLocal(1969, 12, 29), 42, false);
  for (int d = 0; d < 3; ++d) EXPECT_TRUE(january[d].empty()) << d;
  ASSERT_EQ(january[3].size(), 2u);
  // Both events start at midnight on the same day; the single one comes first, although the series
  // was added before it.
  EXPECT_EQ(january[3][0].record->GetDescription(), QStringLiteral("first"));
  EXPECT_EQ(january[3][1].start, makeLocal(1970, 1, 1));
  for (int d : {10, 17, 24, 31, 38}) EXPECT_EQ(january[d].size(), 1u) << d;
}
