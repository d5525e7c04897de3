#pragma once
// Calendar-day arithmetic for repeat expansion. A day number counts civil days from
// 1970-01-01 (day 0, a Thursday); rules work on day numbers, so a day with a
// daylight-saving change is still one step. Conversions to and from time values go
// through a table of local midnights, rebuilt when the process's zone (TZ) changes.
#include <cstdint>

#include "platform/localtime.h"

namespace rectables::detail {

using TimeValue = platform::TimeValue;

constexpr int32_t kNoDay = INT32_MAX;

// Pure civil-calendar arithmetic (proleptic Gregorian).
int32_t dayFromCivil(int year, int month, int day);  // month 1..12
void civilFromDay(int32_t dn, int* year, int* month, int* day);
inline int weekdayOf(int32_t dn) { return static_cast<int>(((dn % 7) + 11) % 7); }  // 0 = Sunday
int daysInMonthOf(int year, int month);

// Local time conversions.
int32_t dayOf(TimeValue t);        // local calendar day holding t
TimeValue midnightOf(int32_t dn);  // local 00:00 of that day (first instant of the day)
int32_t lastDesktopDay();          // 2031-12-31

// Rebuild the midnight table for the current zone if it changed.
void primeDayTable();

}  // namespace rectables::detail
