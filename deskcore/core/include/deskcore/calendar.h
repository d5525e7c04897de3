#pragma once
// Month-grid arithmetic of the desktop side: one month laid out as 6 rows of 7 days with
// the trailing days of the month before and the leading days of the month after, and
// day-of-year / day-of-week answers by a calendar that is Julian up to 1752 and
// Gregorian after (September 1752 lost eleven days).
#include <cstdint>

#include "deskcore/deskcore_core_export.h"

class DESKCORE_CORE_EXPORT CCalendar {
 public:
  static constexpr int kCells = 42;

  // Week start Sunday and the grid of January 1971.
  CCalendar();
  // Sets the week start only (0 Sunday, anything else Monday); the grid is filled later.
  explicit CCalendar(short weekStart);
  CCalendar(int month, int year, short weekStart);

  void SetDate(int month, int year, short weekStart);
  // Refills the grid; the week start stays as it was.
  void SetDate(int month, int year);
  void SetupArrays(int month, int year);

  // The first cell whose day and month both match; 42 when there is none.
  int GetIndexFromDay(int day, int month) const;
  // Day, month and year of a cell; neighbouring months across a year end get the year
  // before or after the shown one.
  void GetDayAt(int cell, int& day, int& month, int& year) const;

  int DayInYear(int day, int month, int year) const;
  // 0 Sunday .. 6 Saturday.
  int DayInWeek(int day, int month, int year) const;

  int leap_year(int year) const;
  int centuries_since_1700(int year) const;
  int quad_centuries_since_1700(int year) const;
  int leap_years_since_year_1(int year) const;

  int Month() const { return m_nMonth; }
  int Year() const { return m_nYear; }
  short WeekStart() const { return m_nWeekStart; }
  // Day number (-1 for the blank cells of September 1752) and month of a cell.
  int DayOfCell(int cell) const { return m_nDays[cell]; }
  int MonthOfCell(int cell) const { return m_nMonths[cell]; }
  // The month length table the grid uses: 28 or 29 days in February by leap_year.
  int DaysInMonth(int month, int year) const;

 private:
  int32_t m_nDays[kCells] = {};
  int32_t m_nMonths[kCells] = {};
  int32_t m_nMonth = 1;
  int32_t m_nYear = 1971;
  int16_t m_nWeekStart = 0;
};
