// The calendar table's start-time order (FindFirstFrom) and series-span index
// (FindFirstRepEvent): what they find, and that they follow every change of the table.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "platform/localtime.h"
#include "rectables/calbook.h"
#include "tzguard.h"

using namespace rectables;
using platform::makeLocal;

namespace {

TimeValue day(int y, int m, int d, int h = 0) { return makeLocal(y, m, d, h); }

void addSingle(CCalBkTable& t, const QString& text, TimeValue start) {
  CCalBkRecord r(t);
  ASSERT_EQ(t.AppendBlankRecord(r), RT_OK);
  r.SetDescription(text);
  r.SetStartTime(start);
  r.SetEndTime(start + 3600);
}

void addDaily(CCalBkTable& t, const QString& text, TimeValue start, TimeValue end) {
  CCalBkRecord r(t);
  ASSERT_EQ(t.AppendBlankRecord(r), RT_OK);
  r.SetDescription(text);
  r.SetStartTime(start);
  r.SetEndTime(start + 3600);
  ASSERT_EQ(r.SetRepDaily(CDayName(0, 1, end, 0)), RT_OK);
}

std::vector<QString> walkFrom(CCalBkTable& t, TimeValue from, int skipDeleted = 1) {
  std::vector<QString> out;
  CCalBkIterator it(t);
  CCalBkRecord r(t);
  for (long rc = it.FindFirstFrom(r, from, skipDeleted); rc == RT_OK; rc = it.FindNext(r, skipDeleted))
    out.push_back(r.GetDescription());
  return out;
}

std::vector<QString> seriesIn(CCalBkTable& t, TimeValue from, TimeValue to) {
  std::vector<QString> out;
  CRepeateEventIterator it(t);
  CCalBkRecord r(t);
  TimeValue occ = 0;
  for (long rc = it.FindFirstRepEvent(r, from, to, occ); rc == RT_OK;
       rc = it.FindNextRepEvent(r, from, to, occ))
    out.push_back(r.GetDescription());
  return out;
}

using Names = std::vector<QString>;

}  // namespace

TEST(TimeIndex, FindFirstFromWalksInStartOrderFromATime) {
  TzGuard zone(kBerlinLikeZone);
  CCalBkTable t;
  EXPECT_EQ(walkFrom(t, 0), Names{});
  addSingle(t, "c", day(2024, 3, 12, 9));
  addSingle(t, "a", day(2024, 3, 10, 9));
  addSingle(t, "b1", day(2024, 3, 11, 9));
  addSingle(t, "b2", day(2024, 3, 11, 9));  // a tie keeps table order
  addSingle(t, "d", day(2024, 3, 13, 9));

  EXPECT_EQ(walkFrom(t, 0), (Names{"a", "b1", "b2", "c", "d"}));
  EXPECT_EQ(walkFrom(t, day(2024, 3, 11)), (Names{"b1", "b2", "c", "d"}));
  EXPECT_EQ(walkFrom(t, day(2024, 3, 11, 9)), (Names{"b1", "b2", "c", "d"}));  // "at or after"
  EXPECT_EQ(walkFrom(t, day(2024, 3, 11, 9) + 1), (Names{"c", "d"}));
  EXPECT_EQ(walkFrom(t, day(2024, 4, 1)), Names{});

  // The order follows changes made after it was first used: a start moved, a record
  // added, one deleted (skipped unless asked for) and the deleted ones purged.
  {
    CCalBkIterator it(t);
    CCalBkRecord r(t);
    ASSERT_EQ(it.FindFirstFrom(r, day(2024, 3, 13)), RT_OK);
    ASSERT_EQ(r.GetDescription(), "d");
    r.SetStartTime(day(2024, 3, 1));
  }
  addSingle(t, "e", day(2024, 3, 11, 12));
  EXPECT_EQ(walkFrom(t, 0), (Names{"d", "a", "b1", "b2", "e", "c"}));
  {
    CCalBkIterator it(t);
    CCalBkRecord r(t);
    ASSERT_EQ(it.FindFirstFrom(r, day(2024, 3, 12)), RT_OK);
    ASSERT_EQ(r.GetDescription(), "c");
    r.SetStatus(RS_DELETED);
  }
  EXPECT_EQ(walkFrom(t, day(2024, 3, 11, 10)), Names{"e"});
  EXPECT_EQ(walkFrom(t, day(2024, 3, 11, 10), 0), (Names{"e", "c"}));
  t.PurgeDeletedRecords();
  EXPECT_EQ(walkFrom(t, day(2024, 3, 11, 10), 0), Names{"e"});
  // A walk begun before a change goes on over the rows it started with, without the
  // purged ones.
  CCalBkIterator it(t);
  CCalBkRecord r(t);
  ASSERT_EQ(it.FindFirstFrom(r, 0), RT_OK);
  EXPECT_EQ(r.GetDescription(), "d");
  t.DiscardRecordsFrom(3);  // drops "d" and "e"
  ASSERT_EQ(it.FindNext(r), RT_OK);
  EXPECT_EQ(r.GetDescription(), "a");
  ASSERT_EQ(it.FindNext(r), RT_OK);
  ASSERT_EQ(it.FindNext(r), RT_OK);
  EXPECT_EQ(r.GetDescription(), "b2");
  EXPECT_EQ(it.FindNext(r), RT_NOT_FOUND);
}

// The order against a stable sort of the rows by start, on random starts with many ties:
// a year of half hours, and starts far apart (any time value a record can hold).
TEST(TimeIndex, TheStartOrderIsTheStableOrderOfTheStarts) {
  std::mt19937_64 random(42);
  const TimeValue base = makeLocal(2026, 1, 1);
  const struct {
    const char* what;
    std::function<TimeValue()> start;
  } cases[] = {
      {"a year of half hours", [&] { return base + TimeValue(random() % (365 * 48)) * 1800; }},
      {"ages apart",
       [&] {
         const TimeValue far[] = {-(TimeValue(1) << 50), 0, base, TimeValue(1) << 50};
         return far[random() % std::size(far)] + TimeValue(random() % 4);
       }},
      {"as far apart as time values go",
       [&] {
         const TimeValue far[] = {
             std::numeric_limits<TimeValue>::min(), -(TimeValue(1) << 50), 0, base, TimeValue(1) << 50,
             std::numeric_limits<TimeValue>::max()};
         return far[random() % std::size(far)];
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CCalBkTable t;
    std::vector<std::pair<TimeValue, QString>> expected;
    for (int i = 0; i < 3000; ++i) {
      const TimeValue start = c.start();
      CCalBkRecord r(t);
      ASSERT_EQ(t.AppendBlankRecord(r), RT_OK);
      r.SetDescription(QString::number(i));
      r.SetStartTime(start);
      expected.emplace_back(start, QString::number(i));
    }
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    Names order;
    for (const auto& e : expected) order.push_back(e.second);
    EXPECT_EQ(walkFrom(t, std::numeric_limits<TimeValue>::min()), order);
  }
}

TEST(TimeIndex, SeriesAreFoundOnlyWhereTheirDaysMeetTheRange) {
  TzGuard zone(kBerlinLikeZone);
  CCalBkTable t;
  const TimeValue none = maxDate();
  addDaily(t, "ended before", day(2024, 1, 1, 8), day(2024, 2, 1));
  addDaily(t, "open", day(2023, 6, 1, 8), none);
  addSingle(t, "single", day(2024, 3, 11, 8));
  addDaily(t, "ends on monday", day(2024, 3, 1, 8), day(2024, 3, 11));
  addDaily(t, "starts sunday", day(2024, 3, 17, 8), none);
  addDaily(t, "starts after", day(2024, 3, 18, 8), none);
  // Enough series to fill more than one block of the index.
  for (int i = 0; i < 200; ++i) addDaily(t, "old", day(2020, 1, 1 + i % 28, 8), day(2020, 2, 1));

  const TimeValue weekStart = day(2024, 3, 11), weekEnd = day(2024, 3, 17, 23);
  EXPECT_EQ(seriesIn(t, weekStart, weekEnd), (Names{"open", "ends on monday", "starts sunday"}));

  // An end date moved into the range brings a series in; a start moved out of it takes
  // one out.
  {
    CRepeateEventIterator it(t);
    CCalBkRecord r(t);
    TimeValue occ = 0;
    ASSERT_EQ(it.FindFirstRepEvent(r, day(2024, 1, 10), day(2024, 1, 10), occ), RT_OK);
    ASSERT_EQ(r.GetDescription(), "ended before");
    r.SetRepDaily(CDayName(1, 1, day(2024, 3, 12), 0));
    CCalBkIterator find(t);
    ASSERT_EQ(find.FindFirstFrom(r, day(2024, 3, 17)), RT_OK);
    ASSERT_EQ(r.GetDescription(), "starts sunday");
    r.SetStartTime(day(2024, 3, 20, 8));
  }
  EXPECT_EQ(seriesIn(t, weekStart, weekEnd), (Names{"ended before", "open", "ends on monday"}));
  // Sorted by start date, the series come in that order.
  CRepeateEventIterator sorted(t);
  ASSERT_EQ(sorted.SortByStartDate(), RT_OK);
  CCalBkRecord r(t);
  TimeValue occ = 0;
  Names inOrder;
  for (long rc = sorted.FindFirstRepEvent(r, weekStart, weekEnd, occ); rc == RT_OK;
       rc = sorted.FindNextRepEvent(r, weekStart, weekEnd, occ))
    inOrder.push_back(r.GetDescription());
  EXPECT_EQ(inOrder, (Names{"open", "ended before", "ends on monday"}));
}

TEST(TimeIndex, GenerationMovesWithEveryChangeOfTheRows) {
  CCalBkTable t;
  uint64_t g = t.Generation();
  auto moved = [&] {
    const bool changed = t.Generation() != g;
    g = t.Generation();
    return changed;
  };
  CCalBkRecord r(t);
  ASSERT_EQ(t.AppendBlankRecord(r), RT_OK);
  EXPECT_TRUE(moved());
  r.SetStartTime(100);
  EXPECT_TRUE(moved());
  r.SetStartTime(100);  // the same value changes nothing
  EXPECT_FALSE(moved());
  r.SetRepDaily(CDayName(4, 2, maxDate(), 0));
  EXPECT_TRUE(moved());
  CCalBkRecord other(t);
  ASSERT_EQ(t.AppendBlankRecord(other), RT_OK);
  moved();
  other.Assign(r);
  EXPECT_TRUE(moved());
  r.SetStatus(RS_DELETED);
  t.PurgeDeletedRecords();
  EXPECT_TRUE(moved());
  t.DiscardRecordsFrom(0);
  EXPECT_TRUE(moved());
  CCalBkRecord loose(&t);  // not in the table: its changes are its own
  loose.SetStartTime(5);
  EXPECT_FALSE(moved());
}

// A walk over a range finds the same records whether it is answered by a pass over the
// rows (the first walks after a load or change) or by the index (made by an open-ended
// walk, or once passes have cost as much): the records that start in the range in start
// order, and the series with an occurrence there in table order.
TEST(TimeIndex, RangesGiveTheSameRecordsWithOrWithoutTheIndex) {
  TzGuard zone(kBerlinLikeZone);
  std::mt19937_64 random(7);
  const TimeValue base = day(2026, 1, 1);
  CCalBkTable t;
  struct Event {
    TimeValue start;
    QString name;
  };
  std::vector<Event> events;  // in table order
  auto addRandom = [&](int i) {
    // Starts at one of four hours of a day of the year, so that many records start together.
    const TimeValue start =
        base + TimeValue(random() % 365) * 86400 + TimeValue(8 + 2 * (random() % 4)) * 3600;
    const QString name = QString::number(i);
    switch (random() % 4) {
      case 0:
        addDaily(t, name, start, start + TimeValue(random() % 60) * 86400);
        break;
      case 1: {
        CCalBkRecord r(t);
        ASSERT_EQ(t.AppendBlankRecord(r), RT_OK);
        r.SetDescription(name);
        r.SetStartTime(start);
        ASSERT_EQ(
            r.SetRepWeekly(CWeekly(static_cast<uint8_t>(1 + random() % 127), 1 + random() % 3, maxDate(), 0)),
            RT_OK);
        r.AddException(platform::addDays(platform::localMidnight(start), 7 * int(random() % 4)));
        break;
      }
      default:
        addSingle(t, name, start);
    }
    events.push_back({start, name});
  };
  for (int i = 0; i < 2000; ++i) addRandom(i);

  auto startingBetween = [&](TimeValue from, TimeValue to) {
    Names out;
    CCalBkIterator it(t);
    CCalBkRecord r(t);
    for (long rc = it.FindFirstBetween(r, from, to); rc == RT_OK; rc = it.FindNext(r))
      out.push_back(r.GetDescription());
    return out;
  };
  auto expectedStarting = [&](TimeValue from, TimeValue to) {
    std::vector<Event> in;
    for (const Event& e : events)
      if (e.start >= from && e.start <= to) in.push_back(e);
    std::stable_sort(in.begin(), in.end(), [](const Event& a, const Event& b) { return a.start < b.start; });
    Names out;
    for (const Event& e : in) out.push_back(e.name);
    return out;
  };
  // Series with an occurrence that is not an exception on a day of the range.
  auto expectedSeries = [&](TimeValue from, TimeValue to) {
    Names out;
    CCalBkIterator it(t);
    CCalBkRecord r(t);
    for (long rc = it.FindFirst(r); rc == RT_OK; rc = it.FindNext(r)) {
      TimeValue next = 0;
      long found = r.CalcNextOccurrance(from, next);
      while (found == RT_OK && next <= to && r.IsException(next))
        found = r.CalcNextOccurrance(platform::addDays(next, 1), next);
      if (found == RT_OK && next <= to) out.push_back(r.GetDescription());
    }
    return out;
  };
  struct Range {
    TimeValue from, to;
  };
  std::vector<Range> ranges;
  for (int i = 0; i < 12; ++i) {
    const TimeValue from = platform::addDays(base, int(random() % 380) - 10);
    ranges.push_back({from, platform::addDays(from, 1 + int(random() % 40)) - 1});
  }
  ranges.push_back({base + 7 * 1800, base + 7 * 1800});  // one instant

  auto checkAll = [&](const char* when) {
    SCOPED_TRACE(when);
    for (const Range& r : ranges) {
      EXPECT_EQ(startingBetween(r.from, r.to), expectedStarting(r.from, r.to));
      EXPECT_EQ(seriesIn(t, r.from, r.to), expectedSeries(r.from, r.to));
    }
  };
  checkAll("just made, then after as many walks as make the index worth making");
  walkFrom(t, 0);  // makes the index
  checkAll("with the index");
  for (int i = 2000; i < 2100; ++i) addRandom(i);
  checkAll("after a change");
  EXPECT_EQ(startingBetween(base + 1, base), Names{});  // an empty range
}
