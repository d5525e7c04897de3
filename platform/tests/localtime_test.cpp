#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>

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

TEST(LocalTime, ATimeThatOccursTwiceIsAlwaysItsFirstInstanceWhateverCameBefore) {
  struct Case {
    const char* zone;
    int y, m, d, h, mi;
    TimeValue firstInstance;  // the daylight-saving one
  } cases[] = {
      {"Europe/Berlin", 2026, 10, 25, 2, 30, 1792888200},
      {"America/New_York", 2026, 11, 1, 1, 30, 1793511000},
      {"Australia/Sydney", 2026, 4, 5, 2, 30, 1775316600},
  };
  for (const Case& c : cases) {
    ZoneGuard zone(c.zone);
    // A conversion in summer, then one in winter, then one in the other overlap hour:
    // none of them may change the answer.
    for (const int primeMonth : {1, 7, 1, 10}) {
      SCOPED_TRACE(std::string(c.zone) + " after a conversion in month " + std::to_string(primeMonth));
      makeLocal(c.y, primeMonth, 15, 12, 0);
      if (primeMonth == 10) makeLocal(c.y, c.m, c.d, c.h, 59);
      const TimeValue t = makeLocal(c.y, c.m, c.d, c.h, c.mi);
      EXPECT_EQ(t, c.firstInstance);
      // The same wall-clock time an hour later: t is the first of the two.
      const LocalParts first = splitLocal(t), second = splitLocal(t + 3600);
      EXPECT_EQ(std::make_pair(first.hour, first.minute), std::make_pair(c.h, c.mi));
      EXPECT_EQ(std::make_pair(second.hour, second.minute), std::make_pair(c.h, c.mi));
      EXPECT_GT(first.utcOffset, second.utcOffset);
    }
  }
}

TEST(LocalTime, ATimeInASpringGapMovesForwardWhateverCameBefore) {
  struct Case {
    const char* zone;
    int y, m, d, h, mi;
    int expectedHour;
  } cases[] = {
      {"Europe/Berlin", 2026, 3, 29, 2, 30, 3},
      {"America/Havana", 2028, 3, 12, 0, 0, 1},  // midnight itself is skipped
      {"Australia/Sydney", 2026, 10, 4, 2, 15, 3},
  };
  for (const Case& c : cases) {
    ZoneGuard zone(c.zone);
    for (const int primeMonth : {1, 7}) {
      SCOPED_TRACE(std::string(c.zone) + " after a conversion in month " + std::to_string(primeMonth));
      makeLocal(c.y, primeMonth, 15, 12, 0);
      const LocalParts p = splitLocal(makeLocal(c.y, c.m, c.d, c.h, c.mi));
      EXPECT_EQ((std::array<int, 4>{p.month, p.day, p.hour, p.minute}),
                (std::array<int, 4>{c.m, c.d, c.expectedHour, c.mi}));
    }
  }
}

TEST(LocalTime, EveryWallClockTimeOfAYearComesBackToItsFirstInstance) {
  // Zones with changes at 02:00, at midnight, and by half an hour (Lord Howe).
  for (const char* name :
       {"Europe/Berlin", "America/Havana", "America/Santiago", "Asia/Beirut", "Australia/Lord_Howe", "UTC"}) {
    ZoneGuard zone(name);
    SCOPED_TRACE(name);
    int twice = 0;
    for (TimeValue t = 1830297600; t < 1830297600 + 366 * 86400; t += 900) {  // 2028, quarter hours
      const LocalParts p = splitLocal(t);
      const TimeValue back = makeLocal(p.year, p.month, p.day, p.hour, p.minute, p.second);
      if (back == t) continue;
      // Only the second instance of a time that occurs twice may come back elsewhere:
      // to the first one, earlier by the change.
      const LocalParts q = splitLocal(back);
      ASSERT_LT(back, t) << t;
      ASSERT_GE(back, t - 3600) << t;
      ASSERT_EQ((std::array<int, 5>{q.month, q.day, q.hour, q.minute, q.utcOffset > p.utcOffset}),
                (std::array<int, 5>{p.month, p.day, p.hour, p.minute, 1}))
          << t;
      ++twice;
    }
    // Each zone but UTC turns its clocks back once in 2028.
    EXPECT_EQ(twice > 0, std::string(name) != "UTC");
  }
}
