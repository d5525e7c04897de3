#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/localtime.h"
#include "testsupport/zoneguard.h"

using namespace platform;

using testsupport::ZoneGuard;

TEST(LocalTime, DayArithmeticKeepsWallClockAcrossDaylightSavingChanges) {
  ZoneGuard zone("Europe/Berlin");
  struct Case {
    int y, m, d, h, mi;
    int days;
    int ey, em, ed;
    int64_t elapsedHours;
  } cases[] = {
      {2026, 3, 28, 9, 30, 1, 2026, 3, 29, 23},    // spring forward: a 23-hour day
      {2026, 10, 24, 9, 30, 1, 2026, 10, 25, 25},  // fall back: a 25-hour day
      {2026, 3, 29, 9, 30, -1, 2026, 3, 28, -23}, {2026, 3, 1, 0, 0, 31, 2026, 4, 1, 743},
      {2028, 2, 28, 12, 0, 1, 2028, 2, 29, 24},   {2027, 12, 31, 23, 0, 1, 2028, 1, 1, 24},
  };
  for (const Case& c : cases) {
    const TimeValue from = makeLocal(c.y, c.m, c.d, c.h, c.mi);
    const TimeValue to = addDays(from, c.days);
    const LocalParts p = splitLocal(to);
    EXPECT_EQ(p.year, c.ey);
    EXPECT_EQ(p.month, c.em);
    EXPECT_EQ(p.day, c.ed);
    EXPECT_EQ(p.hour, c.h);
    EXPECT_EQ(p.minute, c.mi);
    EXPECT_EQ((to - from) / 3600, c.elapsedHours) << c.m << "/" << c.d;
    EXPECT_EQ(daysBetween(from, to), c.days);
  }
}

TEST(LocalTime, MidnightsAndDayCountsOnShortAndLongDays) {
  ZoneGuard zone("America/New_York");
  const TimeValue springEvening = makeLocal(2026, 3, 8, 22, 0);
  EXPECT_EQ(localMidnight(springEvening), makeLocal(2026, 3, 8));
  EXPECT_EQ(springEvening - localMidnight(springEvening), 21 * 3600);  // one hour skipped
  const TimeValue fallEvening = makeLocal(2026, 11, 1, 22, 0);
  EXPECT_EQ(fallEvening - localMidnight(fallEvening), 23 * 3600);
  EXPECT_EQ(daysBetween(makeLocal(2026, 3, 8, 23, 59), makeLocal(2026, 3, 9, 0, 1)), 1);
  EXPECT_EQ(daysBetween(makeLocal(2026, 11, 1), makeLocal(2026, 11, 2)), 1);
  // A wall-clock time inside the spring gap moves forward.
  EXPECT_EQ(splitLocal(makeLocal(2026, 3, 8, 2, 30)).hour, 3);
}

TEST(LocalTime, CalendarFactsAndTheDesktopRange) {
  ZoneGuard zone("Asia/Tokyo");
  EXPECT_TRUE(isLeapYear(2000));
  EXPECT_FALSE(isLeapYear(2100));
  EXPECT_TRUE(isLeapYear(2028));
  EXPECT_EQ(daysInMonth(2028, 2), 29);
  EXPECT_EQ(daysInMonth(2027, 2), 28);
  EXPECT_EQ(daysInMonth(2027, 13), 0);
  EXPECT_EQ(splitLocal(makeLocal(2026, 12, 17)).weekday, 4);  // a Thursday
  EXPECT_TRUE(inDesktopRange(makeLocal(1970, 1, 1)));         // before the epoch in UTC
  EXPECT_LT(firstDesktopDate(), 0);
  EXPECT_FALSE(inDesktopRange(makeLocal(1969, 12, 31, 23, 59, 59)));
  EXPECT_TRUE(inDesktopRange(makeLocal(2031, 12, 31, 23, 59, 59)));
  EXPECT_FALSE(inDesktopRange(makeLocal(2032, 1, 1)));
  EXPECT_EQ(makeLocal(2026, 13, 1), makeLocal(2027, 1, 1));
  EXPECT_EQ(makeLocal(2026, 3, 0), makeLocal(2026, 2, 28));
}

TEST(LocalTime, CivilDayNumbersRoundTripAndKnowTheirWeekdays) {
  EXPECT_EQ(civilDayNumber(1970, 1, 1), 0);
  EXPECT_EQ(civilDayNumber(1969, 12, 31), -1);
  EXPECT_EQ(civilDayNumber(2000, 3, 1), 11017);
  EXPECT_EQ(civilDayNumber(2031, 12, 31), 22644);
  for (int32_t dn = -400; dn < 23000; ++dn) {
    int y = 0, m = 0, d = 0;
    civilDate(dn, &y, &m, &d);
    ASSERT_EQ(civilDayNumber(y, m, d), dn);
    ASSERT_GE(d, 1);
    ASSERT_LE(d, daysInMonth(y, m));
  }
}
