/*
 * Lays out one month as a grid of day cells, filled up with days of the neighbouring months, by
 * the Julian leap rule up to 1752 and the Gregorian one after. Setting a date runs SetupArrays,
 * which places day 1 by its weekday in a Sunday-first grid and then shifts the cells when the week
 * start is non-zero. The lookups at the end read that grid, so a date has to be set before them.
 */
#include "deskcore/calendar.h"

#include <algorithm>

namespace {
constexpr int kMonthLength[2][13] = {
    {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};
// The month the calendar reform cut short: 2 September was followed by 14 September.
constexpr int kReformMonth = 9;
constexpr int kReformYear = 1752;
// Day numbers from which the Gregorian weekday rule applies, and the lost days between.
constexpr int kFirstLostDay = 639787;
constexpr int kFirstGregorianDay = 639798;
}  // namespace

CCalendar::CCalendar() { SetupArrays(1, 1971); }

CCalendar::CCalendar(short weekStart) : m_nWeekStart(weekStart) {}

CCalendar::CCalendar(int month, int year, short weekStart) { SetDate(month, year, weekStart); }

void CCalendar::SetDate(int month, int year, short weekStart) {
  // Must be stored first: SetupArrays reads it to decide on the shift.
  m_nWeekStart = weekStart;
  SetupArrays(month, year);
}

void CCalendar::SetDate(int month, int year) { SetupArrays(month, year); }

int CCalendar::leap_year(int year) const {
  // Julian rule: 1700 is a leap year here, while 1800 below is not.
  if (year <= kReformYear) return year % 4 == 0;
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int CCalendar::centuries_since_1700(int year) const { return year > 1700 ? year / 100 - 17 : 0; }

int CCalendar::quad_centuries_since_1700(int year) const { return year > 1600 ? (year - 1600) / 400 : 0; }

int CCalendar::leap_years_since_year_1(int year) const {
  // Every fourth year, less the centuries after 1700, plus those divisible by 400: for 2000 that
  // is 500 - 3 + 1 = 498.
  return year / 4 - centuries_since_1700(year) + quad_centuries_since_1700(year);
}

int CCalendar::DaysInMonth(int month, int year) const {
  if (month < 1 || month > 12) return 0;
  return kMonthLength[leap_year(year) ? 1 : 0][month];
}

int CCalendar::DayInYear(int day, int month, int year) const {
  const int leap = leap_year(year) ? 1 : 0;
  for (int m = 1; m < month && m <= 12; ++m) day += kMonthLength[leap][m];
  return day;
}

int CCalendar::DayInWeek(int day, int month, int year) const {
  // Days of the full years before plus those of this year. 1 January 2000 gives 729635 + 497 + 1 =
  // 730133, and (730133 - 6) % 7 = 6, a Saturday, since 0 is Sunday.
  const long n =
      static_cast<long>(year - 1) * 365 + leap_years_since_year_1(year - 1) + DayInYear(day, month, year);
  if (n < kFirstLostDay) return static_cast<int>((n + 5) % 7);
  if (n >= kFirstGregorianDay) return static_cast<int>((n - 6) % 7);
  return 4;
}

void CCalendar::SetupArrays(int month, int year) {
  if (month == kReformMonth && year == kReformYear) {
    // Fixed table; shown month, year and the month grid keep their values.
    static constexpr int kTable[21] = {-1, -1, 1,  2,  14, 15, 16, 17, 18, 19, 20,
                                       21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
    for (int i = 0; i < kCells; ++i) m_nDays[i] = i < 21 ? kTable[i] : -1;
    return;
  }
  m_nMonth = month;
  m_nYear = year;
  const int prev = month == 1 ? 12 : month - 1;
  const int next = month == 12 ? 1 : month + 1;
  const int leap = leap_year(year) ? 1 : 0;
  const int length = kMonthLength[leap][month];
  // December's length does not depend on the year, so the shown year's table serves.
  const int prevLength = kMonthLength[leap][prev];

  const int s = DayInWeek(1, month, year);
  int cell = 0;
  for (; cell < s; ++cell) {
    // With s = 3 and a previous month of 31 days, the cells get 29, 30 and 31.
    m_nDays[cell] = prevLength - (s - 1 - cell);
    m_nMonths[cell] = prev;
  }
  for (int d = 1; d <= length && cell < kCells; ++d, ++cell) {
    m_nDays[cell] = d;
    m_nMonths[cell] = month;
  }
  for (int d = 1; cell < kCells; ++d, ++cell) {
    m_nDays[cell] = d;
    m_nMonths[cell] = next;
  }

  if (m_nWeekStart != 0) {
    if (m_nDays[0] == 1) {
      // The month begins on a Sunday: it starts a row later, after a week of the month before.
      std::copy_backward(m_nDays, m_nDays + 36, m_nDays + kCells);
      std::copy_backward(m_nMonths, m_nMonths + 36, m_nMonths + kCells);
      for (int i = 0; i < 6; ++i) {
        m_nDays[i] = prevLength - 5 + i;
        m_nMonths[i] = prev;
      }
    } else {
      std::copy(m_nDays + 1, m_nDays + kCells, m_nDays);
      std::copy(m_nMonths + 1, m_nMonths + kCells, m_nMonths);
      // The copy leaves the last cell's month as it was, already the next month, so only its day
      // needs setting.
      m_nDays[kCells - 1] = m_nDays[kCells - 2] + 1;
    }
  }
}

// The month is needed because a day number can occur twice in the grid. Test for kCells (not
// found) before calling GetDayAt, which would take it as cell 0.
int CCalendar::GetIndexFromDay(int day, int month) const {
  for (int i = 0; i < kCells; ++i)
    if (m_nDays[i] == day && m_nMonths[i] == month) return i;
  return kCells;
}

void CCalendar::GetDayAt(int cell, int& day, int& month, int& year) const {
  if (cell < 0 || cell >= kCells) cell = 0;
  day = m_nDays[cell];
  month = m_nMonths[cell];
  year = m_nYear;
  // Cells carry no year: December shown around January belongs to the year before, January around
  // December to the year after.
  if (m_nMonth == 1 && month == 12) --year;
  if (m_nMonth == 12 && month == 1) ++year;
}
