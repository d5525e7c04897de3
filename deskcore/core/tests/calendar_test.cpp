/*
 * Tests the 42-cell month grid of CCalendar and its date arithmetic, against QDate for the modern
 * range and against fixed values around the calendar change of 1752. The grid tests turn cells
 * into QDate values through cellDate, so that an independent calendar judges them. Both week
 * starts are covered, 0 for Sunday and 1 for Monday.
 */
#include <gtest/gtest.h>
#include <QDate>
#include <array>

#include "deskcore/calendar.h"

namespace {

QDate cellDate(const CCalendar& c, int cell) {
  // GetDayAt fills day, month, year, while QDate takes them the other way round.
  int d, m, y;
  c.GetDayAt(cell, d, m, y);
  return QDate(y, m, d);
}

}  // namespace

TEST(CCalendar, DefaultIsJanuary1971SundayFirst) {
  CCalendar c;
  EXPECT_EQ(c.Month(), 1);
  EXPECT_EQ(c.Year(), 1971);
  EXPECT_EQ(c.WeekStart(), 0);
  // 1 January 1971 was a Friday: cells 0-4 hold 27-31 December.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(c.DayOfCell(i), 27 + i);
    EXPECT_EQ(c.MonthOfCell(i), 12);
  }
  EXPECT_EQ(c.DayOfCell(5), 1);
  EXPECT_EQ(c.MonthOfCell(5), 1);
  EXPECT_EQ(cellDate(c, 0), QDate(1970, 12, 27));
  // Cells 5 to 35 hold January, so cell 36 is 1 February and cell 41 the 6th.
  EXPECT_EQ(cellDate(c, 41), QDate(1971, 2, 6));
}

TEST(CCalendar, MondayFirstMonthThatBeginsOnSunday) {
  // 1 August 2027 is a Sunday, the last column here, which gives the longest run of days from the
  // month before: six.
  CCalendar c(8, 2027, 1);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(c.DayOfCell(i), 26 + i) << i;
    EXPECT_EQ(c.MonthOfCell(i), 7) << i;
  }
  EXPECT_EQ(c.DayOfCell(6), 1);
  EXPECT_EQ(c.MonthOfCell(6), 8);
  EXPECT_EQ(cellDate(c, 41), QDate(2027, 9, 5));
}

// Every grid the desktop can show, in both week starts: 42 consecutive days whose first
// column is the week start and which hold the whole shown month.
TEST(CCalendar, GridsOfTheDesktopRangeAreConsecutiveDays) {
  for (short weekStart : {0, 1}) {
    for (int year = 1970; year <= 2031; ++year) {
      for (int month = 1; month <= 12; ++month) {
        CCalendar c(month, year, weekStart);
        const QDate first = cellDate(c, 0);
        // QDate counts Monday as 1 and Sunday as 7.
        ASSERT_EQ(first.dayOfWeek(), weekStart ? 1 : 7) << year << "-" << month;
        for (int i = 0; i < CCalendar::kCells; ++i)
          ASSERT_EQ(cellDate(c, i), first.addDays(i)) << year << "-" << month << " cell " << i;
        const int at = c.GetIndexFromDay(1, month);
        // The 1st lies in the first row, so even 31 days from cell 6 end at cell 36, inside the
        // grid.
        ASSERT_LT(at, 7);
        ASSERT_EQ(cellDate(c, at), QDate(year, month, 1));
      }
    }
  }
}

TEST(CCalendar, LeapYearsJulianUpTo1752) {
  CCalendar c;
  struct {
    int year;
    int februaryDays;
  } cases[] = {{2000, 29}, {1900, 28}, {1700, 29}, {1752, 29}, {1800, 28}, {2024, 29}, {2031, 28}};
  for (auto& k : cases) {
    EXPECT_EQ(c.DaysInMonth(2, k.year), k.februaryDays) << k.year;
    c.SetDate(2, k.year);
    // The grid of February runs from its 1st to 1 March without a gap.
    EXPECT_EQ(c.GetIndexFromDay(1, 3) - c.GetIndexFromDay(1, 2), k.februaryDays) << k.year;
  }
}

TEST(CCalendar, DayInWeekAcrossTheCalendarReform) {
  CCalendar c;
  struct {
    // Weekdays run from 0 for Sunday to 6 for Saturday.
    int d, m, y, weekday;
  } cases[] = {
      {1, 1, 1970, 4}, {14, 9, 1752, 4}, {1, 10, 1752, 0}, {31, 12, 2031, 3},
      {1, 1, 2000, 6}, {29, 2, 2000, 2}, {1, 1, 1, 6},     {25, 12, 1969, 4},
  };
  for (auto& k : cases) EXPECT_EQ(c.DayInWeek(k.d, k.m, k.y), k.weekday) << k.d << "." << k.m << "." << k.y;
  // 31 + 29 + 1 = 61.
  EXPECT_EQ(c.DayInYear(1, 3, 2000), 61);
  EXPECT_EQ(c.DayInYear(31, 12, 1999), 365);
  // 499 multiples of four, less 1800 and 1900.
  EXPECT_EQ(c.leap_years_since_year_1(1999), 1999 / 4 - 2 + 0);
  EXPECT_EQ(c.centuries_since_1700(1700), 0);
  EXPECT_EQ(c.quad_centuries_since_1700(2000), 1);
}

TEST(CCalendar, September1752IsAFixedTableAndLeavesTheRestAlone) {
  // Starts from another month, so that the last checks can show that SetDate left month, year and
  // cell months alone.
  CCalendar c(6, 1990, 0);
  const int monthOfCell10 = c.MonthOfCell(10);
  c.SetDate(9, 1752);
  // The 2nd is followed by the 14th, as eleven days were dropped. The 1st was a Tuesday, hence two
  // empty cells before it.
  const int expected[21] = {-1, -1, 1, 2, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
  for (int i = 0; i < 21; ++i) EXPECT_EQ(c.DayOfCell(i), expected[i]) << i;
  for (int i = 21; i < 42; ++i) EXPECT_EQ(c.DayOfCell(i), -1) << i;
  EXPECT_EQ(c.Month(), 6);
  EXPECT_EQ(c.Year(), 1990);
  EXPECT_EQ(c.MonthOfCell(10), monthOfCell10);
}

TEST(CCalendar, IndexLookupAndYearsOfNeighbouringMonths) {
  CCalendar jan(1, 1970, 0);
  EXPECT_EQ(jan.GetIndexFromDay(1, 1), 4);  // Thursday
  EXPECT_EQ(jan.GetIndexFromDay(31, 12), 3);
  // A day outside the grid gives 42, one past the last cell.
  EXPECT_EQ(jan.GetIndexFromDay(15, 3), 42);
  int d, m, y;
  jan.GetDayAt(0, d, m, y);
  // Four days before 1 January 1970, so the year has to step back as well.
  EXPECT_EQ((std::array<int, 3>{d, m, y}), (std::array<int, 3>{28, 12, 1969}));

  CCalendar dec(12, 2031, 1);
  dec.GetDayAt(41, d, m, y);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(y, 2032);
  // Changing the grid keeps the week start.
  dec.SetDate(2, 2026);
  EXPECT_EQ(dec.WeekStart(), 1);
  EXPECT_EQ(cellDate(dec, 0).dayOfWeek(), 1);
}
