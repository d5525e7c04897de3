#pragma once
// Suite-wide time values: seconds since 1970-01-01 00:00 UTC in 64 bits. A "date" is the
// local midnight that starts a day (or, where clocks skip midnight, the first instant of
// the day). Day arithmetic counts calendar days in local time, so it stays right across
// daylight-saving changes (a day may be 23 or 25 hours long). The local zone is the
// process's TZ as of the last tzset() (tests pin it with testsupport's ZoneGuard).
#include <cstdint>

#include "platform/platform_core_export.h"

namespace platform {

using TimeValue = int64_t;

struct LocalParts {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int weekday = 4;    // 0 = Sunday .. 6 = Saturday
  int yearDay = 0;    // 0..365
  int utcOffset = 0;  // seconds east of UTC
};

PLATFORM_CORE_EXPORT LocalParts splitLocal(TimeValue t);

// Local wall-clock time to a time value. Fields out of range are carried over (month 13
// is January of the next year, day 0 the last day of the month before). A wall-clock
// time that does not exist (inside a spring-forward gap) moves forward by the gap; one
// that occurs twice (when clocks are turned back) is always its first instance, whatever
// was converted before.
PLATFORM_CORE_EXPORT TimeValue makeLocal(int year, int month, int day, int hour = 0, int minute = 0,
                                         int second = 0);

// The local midnight that starts the day holding t.
PLATFORM_CORE_EXPORT TimeValue localMidnight(TimeValue t);

// t moved by whole calendar days, keeping its local wall-clock time; a day's first
// instant moves to the new date's first instant. The result always lies on the intended
// date: a wall-clock time the new date skips moves forward by the change.
PLATFORM_CORE_EXPORT TimeValue addDays(TimeValue t, int days);

// Calendar days from the local date of a to the local date of b (negative when b is
// earlier).
PLATFORM_CORE_EXPORT int daysBetween(TimeValue a, TimeValue b);

// Pure civil-calendar arithmetic (proleptic Gregorian): day numbers count days from
// 1970-01-01 (day 0, a Thursday), whatever the zone.
PLATFORM_CORE_EXPORT int32_t civilDayNumber(int year, int month, int day);  // month 1..12
PLATFORM_CORE_EXPORT void civilDate(int32_t dayNumber, int* year, int* month, int* day);

PLATFORM_CORE_EXPORT bool isLeapYear(int year);
PLATFORM_CORE_EXPORT int daysInMonth(int year, int month);

// The desktop keeps dates from 1970-01-01 to 2031-12-31.
constexpr int kFirstDesktopYear = 1970;
constexpr int kLastDesktopYear = 2031;
PLATFORM_CORE_EXPORT TimeValue firstDesktopDate();   // 1970-01-01 local midnight
PLATFORM_CORE_EXPORT TimeValue lastDesktopMoment();  // 2031-12-31 23:59:59 local
PLATFORM_CORE_EXPORT bool inDesktopRange(TimeValue t);

PLATFORM_CORE_EXPORT TimeValue currentTime();

}  // namespace platform
