#include "platform/localtime.h"

#include <ctime>

namespace platform {

LocalParts splitLocal(TimeValue t) {
  const time_t tt = static_cast<time_t>(t);
  struct tm tm {};
  localtime_r(&tt, &tm);
  LocalParts p;
  p.year = tm.tm_year + 1900;
  p.month = tm.tm_mon + 1;
  p.day = tm.tm_mday;
  p.hour = tm.tm_hour;
  p.minute = tm.tm_min;
  p.second = tm.tm_sec;
  p.weekday = tm.tm_wday;
  p.yearDay = tm.tm_yday;
  p.utcOffset = static_cast<int>(tm.tm_gmtoff);
  return p;
}

namespace {
// Seconds east of UTC in force at t.
long offsetAt(TimeValue t) {
  const time_t tt = static_cast<time_t>(t);
  struct tm tm {};
  localtime_r(&tt, &tm);
  return tm.tm_gmtoff;
}
}  // namespace

TimeValue makeLocal(int year, int month, int day, int hour, int minute, int second) {
  // The wall-clock time counted in seconds as if the zone were UTC, fields carried over.
  const int64_t months = int64_t(year) * 12 + (month - 1);
  const int64_t y = months >= 0 ? months / 12 : (months - 11) / 12;
  const int m = static_cast<int>(months - y * 12) + 1;
  const int64_t local = (int64_t(civilDayNumber(static_cast<int>(y), m, 1)) + day - 1) * 86400 +
                        int64_t(hour) * 3600 + int64_t(minute) * 60 + second;
  // mktime() would pick between the two instances of a time that occurs twice by what
  // it converted before; this picks the first one, always. Zone offsets change at most
  // once near a given time, so the time is local - offset for the offset in force a day
  // before or the one a day after. Read with the offset before, when that fits, it is
  // the first instance: another one could only come later, after the change.
  const long before = offsetAt(local - 86400);
  if (offsetAt(local - before) == before) return local - before;
  const long after = offsetAt(local + 86400);
  if (offsetAt(local - after) == after) return local - after;
  // Inside a gap: read with the offset before it, which lands as far past the gap's
  // start as the time asked for was.
  return local - before;
}

TimeValue localMidnight(TimeValue t) {
  const LocalParts p = splitLocal(t);
  return makeLocal(p.year, p.month, p.day);
}

TimeValue addDays(TimeValue t, int days) {
  const LocalParts p = splitLocal(t);
  // A day's first instant stands for its date (where clocks change at midnight it reads
  // 01:00): it moves to the first instant of the new date. A wall clock at 00:00 needs
  // no check, it moves to 00:00 or the first instant after it either way.
  if ((p.hour | p.minute | p.second) != 0 && t == makeLocal(p.year, p.month, p.day))
    return makeLocal(p.year, p.month, p.day + days);
  return makeLocal(p.year, p.month, p.day + days, p.hour, p.minute, p.second);
}

int32_t civilDayNumber(int y, int m, int d) {
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civilDate(int32_t z, int* year, int* month, int* day) {
  z += 719468;
  const int era = (z >= 0 ? z : z - 146096) / 146097;
  const int doe = z - era * 146097;
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  const int d = doy - (153 * mp + 2) / 5 + 1;
  const int m = mp < 10 ? mp + 3 : mp - 9;
  *year = yoe + era * 400 + (m <= 2);
  *month = m;
  *day = d;
}

int daysBetween(TimeValue a, TimeValue b) {
  const LocalParts pa = splitLocal(a);
  const LocalParts pb = splitLocal(b);
  return civilDayNumber(pb.year, pb.month, pb.day) - civilDayNumber(pa.year, pa.month, pa.day);
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

TimeValue firstDesktopDate() { return makeLocal(kFirstDesktopYear, 1, 1); }

TimeValue lastDesktopMoment() { return makeLocal(kLastDesktopYear, 12, 31, 23, 59, 59); }

bool inDesktopRange(TimeValue t) {
  // East of Greenwich the local 1970-01-01 midnight lies before the epoch.
  return t >= firstDesktopDate() && t <= lastDesktopMoment();
}

TimeValue currentTime() { return static_cast<TimeValue>(time(nullptr)); }

}  // namespace platform
