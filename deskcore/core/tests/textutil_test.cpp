#include <gtest/gtest.h>

#include <array>

#include "deskcore/textutil.h"
#include "platform/localtime.h"
#include "rectables/calbook.h"
#include "testsupport/zoneguard.h"

using testsupport::ZoneGuard;

TEST(TextHelpers, LinesAndWords) {
  EXPECT_EQ(IsMultiline("a\r\nb"), 1);
  EXPECT_EQ(IsMultiline("a\nb"), 0);
  QString text = "first\r\nsecond\r\nthird", line;
  GetFirstLine(text, line);
  EXPECT_EQ(line, "first");
  EXPECT_EQ(text, "second\r\nthird");
  text = "single";
  GetFirstLine(text, line);
  EXPECT_EQ(line, "single");
  EXPECT_TRUE(text.isEmpty());

  QString word;
  text = "the quick fox";
  GetLastWord(text, word);
  EXPECT_EQ(word, " fox");
  EXPECT_EQ(text, "the quick");
  text = "fox";
  GetLastWord(text, word);
  EXPECT_EQ(word, "fox");
  EXPECT_TRUE(text.isEmpty());
}

TEST(TextHelpers, CompareStrings) {
  struct Case {
    const char* what;
    const char* text;
    int matchCase, wholeWords, notAtStart;
    int pos;
  } cases[] = {
      {"cat", "concatenate the cat", 0, 1, 0, 16},
      {"cat", "concatenate the cat", 0, 0, 0, 3},
      {"CAT", "concatenate the cat", 1, 0, 0, -1},
      {"Cat", "the Cat sat", 1, 1, 0, 4},
      {"cat", "cat", 0, 1, 0, 0},
      {"cat", "cat", 0, 1, 1, -1},  // not at the start: position 0 is inside a word
      {"cat", "cats cat", 0, 1, 0, 5},
      {"cat", "cat9 cat_", 0, 1, 0, 5},
      {"cat", "(cat)", 0, 1, 0, 1},
      {"dog", "concatenate", 0, 0, 0, -1},
      {"a", "aa a", 0, 1, 0, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CompareStrings(c.what, c.text, c.matchCase, c.wholeWords, c.notAtStart), c.pos)
        << c.what << " in '" << c.text << "'";
}

TEST(IncrDate, KeepsLocalTimeAcrossDaylightSavingChanges) {
  ZoneGuard zone("Europe/Berlin");
  struct Case {
    int y, mo, d, h, mi;
    int days;
    int ey, emo, ed, eh, emi;
  } cases[] = {
      {2026, 3, 28, 0, 0, 2, 2026, 3, 30, 0, 0},  // over the spring-forward day
      {2026, 3, 28, 0, 0, 1, 2026, 3, 29, 0, 0},  // onto it
      {2026, 3, 30, 0, 0, -2, 2026, 3, 28, 0, 0},
      {2026, 10, 24, 0, 0, 2, 2026, 10, 26, 0, 0},  // over the fall-back day
      {2026, 10, 26, 0, 0, -1, 2026, 10, 25, 0, 0},
      // No change lies between: a late evening or an early morning stays where it is.
      {2026, 6, 10, 23, 30, 1, 2026, 6, 11, 23, 30},
      {2026, 6, 10, 1, 0, 1, 2026, 6, 11, 1, 0},
      {2026, 10, 24, 23, 30, 7, 2026, 10, 31, 23, 30},
      {1970, 1, 1, 12, 0, 365, 1971, 1, 1, 12, 0},
  };
  for (const Case& c : cases) {
    platform::TimeValue t = platform::makeLocal(c.y, c.mo, c.d, c.h, c.mi);
    EXPECT_EQ(IncrDate(t, c.days), 1);
    const platform::LocalParts p = platform::splitLocal(t);
    EXPECT_EQ((std::array<int, 5>{p.year, p.month, p.day, p.hour, p.minute}),
              (std::array<int, 5>{c.ey, c.emo, c.ed, c.eh, c.emi}))
        << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << " + " << c.days;
  }
}

TEST(IncrDate, HeldWithinTheDesktopRange) {
  ZoneGuard zone("UTC");
  platform::TimeValue t = platform::makeLocal(2031, 12, 30);
  EXPECT_EQ(IncrDate(t, 1), 1);
  EXPECT_EQ(t, platform::makeLocal(2031, 12, 31));
  EXPECT_EQ(IncrDate(t, 1), 0);
  EXPECT_EQ(t, 1956527999);
  t = 3600;
  EXPECT_EQ(IncrDate(t, -1), 0);
  EXPECT_EQ(t, 0);
  t = 86400;
  EXPECT_EQ(IncrDate(t, -1), 1);
  EXPECT_EQ(t, 0);
}

namespace {
// Zones whose clocks change at midnight: on the spring day the day starts at 01:00, on
// the autumn day the hour before midnight (or after it) comes twice.
constexpr const char* kMidnightChangeZones[] = {"America/Havana", "America/Santiago", "Asia/Beirut"};

// The first instant of a calendar day: midnight, or the end of a gap that swallows it.
platform::TimeValue dayStart(int32_t dayNumber) {
  int y = 0, m = 0, d = 0;
  platform::civilDate(dayNumber, &y, &m, &d);
  return platform::makeLocal(y, m, d);
}

int32_t dayNumberOf(platform::TimeValue t) {
  const platform::LocalParts p = platform::splitLocal(t);
  return platform::civilDayNumber(p.year, p.month, p.day);
}
}  // namespace

TEST(IncrDate, WholeDaysLandOnTheIntendedDateWhereClocksChangeAtMidnight) {
  {
    ZoneGuard zone("America/Havana");
    platform::TimeValue t = platform::makeLocal(2028, 3, 11);
    ASSERT_EQ(IncrDate(t, 1), 1);
    const platform::LocalParts p = platform::splitLocal(t);
    EXPECT_EQ((std::array<int, 4>{p.month, p.day, p.hour, p.minute}), (std::array<int, 4>{3, 12, 1, 0}))
        << "midnight does not exist that day: the day starts at 01:00";
  }
  const int32_t first = platform::civilDayNumber(2028, 1, 1);
  const int32_t last = platform::civilDayNumber(2029, 1, 1);
  for (const char* name : kMidnightChangeZones) {
    ZoneGuard zone(name);
    SCOPED_TRACE(name);
    // Forward and back a day at a time over a year: each step is the next (previous)
    // date's first instant.
    platform::TimeValue t = dayStart(first);
    for (int32_t day = first + 1; day <= last; ++day) {
      ASSERT_EQ(IncrDate(t, 1), 1);
      ASSERT_EQ(t, dayStart(day)) << "forward onto day " << day;
    }
    for (int32_t day = last - 1; day >= first; --day) {
      ASSERT_EQ(IncrDate(t, -1), 1);
      ASSERT_EQ(t, dayStart(day)) << "back onto day " << day;
    }
    // A week at a time from a late evening keeps the evening.
    t = platform::makeLocal(2028, 1, 1, 22, 30);
    for (int32_t day = first + 7; day <= last; day += 7) {
      ASSERT_EQ(IncrDate(t, 7), 1);
      const platform::LocalParts p = platform::splitLocal(t);
      ASSERT_EQ((std::array<int, 3>{dayNumberOf(t), p.hour, p.minute}), (std::array<int, 3>{day, 22, 30}));
    }
  }
}

// The calendar's month grid walks a repeating event this way: from an occurrence, a day
// on, then the next occurrence from there.
TEST(IncrDate, AWalkOfDaysAndOccurrencesEndsAndAdvances) {
  for (const char* name : kMidnightChangeZones) {
    ZoneGuard zone(name);
    SCOPED_TRACE(name);
    rectables::CCalBkTable table;
    rectables::CCalBkRecord event(table);
    ASSERT_EQ(table.AppendBlankRecord(event), rectables::RT_OK);
    event.SetStartTime(platform::makeLocal(2027, 12, 31, 9, 0));
    ASSERT_EQ(event.SetRepDaily(rectables::CDayName(5, 1, rectables::maxDate(), 0)), rectables::RT_OK);
    platform::TimeValue occurrence = 0;
    ASSERT_EQ(event.CalcNextOccurrance(platform::makeLocal(2028, 1, 1), occurrence), rectables::RT_OK);
    const platform::TimeValue end = platform::makeLocal(2028, 12, 31, 23, 59, 59);
    int32_t expectedDay = platform::civilDayNumber(2028, 1, 1);
    int found = 0;
    for (int step = 0; step < 400 && occurrence <= end; ++step) {
      ASSERT_EQ(dayNumberOf(occurrence), expectedDay) << "occurrence " << found;
      ASSERT_EQ(occurrence, dayStart(expectedDay));
      ++found;
      ++expectedDay;
      platform::TimeValue t = occurrence;
      ASSERT_EQ(IncrDate(t, 1), 1);
      platform::TimeValue next = 0;
      ASSERT_EQ(event.CalcNextOccurrance(t, next), rectables::RT_OK);
      ASSERT_GE(next, t) << "an occurrence before the time asked from";
      occurrence = next;
    }
    EXPECT_EQ(found, 366) << "every day of 2028 once, and the walk ended";
  }
}
