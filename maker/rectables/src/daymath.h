#pragma once
// Calendar-day arithmetic for repeat expansion. A day number counts civil days from
// 1970-01-01 (day 0, a Thursday); rules work on day numbers, so a day with a
// daylight-saving change is still one step. Conversions to and from time values go
// through a table of local midnights, made anew when the process's zone (TZ) changes and
// worked out by blocks of days as they are first needed.
#include <cstddef>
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

// Sets up the midnight table for the current zone if it changed.
void primeDayTable();

// Where the process's TZ entry stood at the last look. The environment changes only by an
// entry's pointer being replaced, an entry added at the end, or entries moved down over
// one removed, and the text behind an entry's pointer never changes; so a look-up that
// finds the place unchanged gives the same answer without a scan.
struct ZonePlace {
  char** env = nullptr;
  size_t index = 0;             // of the TZ entry, or of the list's end
  const char* entry = nullptr;  // the TZ entry, or the last entry before the end
  bool found = false;
};
// The TZ value (null without one); the same pointer as long as TZ stays the same.
const char* zoneVariable(ZonePlace& place);

// maxDate(), kept by a table: asked for every blank row, and looked up again only when
// the zone changed.
struct LatestDate {
  ZonePlace place;
  const char* zone = nullptr;
  bool known = false;
  TimeValue value = 0;
};

}  // namespace rectables::detail
