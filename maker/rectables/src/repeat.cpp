/*
 * Works out on which days a repeating entry falls, for daily, weekly, monthly and yearly rules.
 * The base class holds the interval, the end day and the first weekday, and each subclass adds its
 * own pattern and a NextDay search. NextDay gives the first matching day not before either the
 * anchor or the given day, counting intervals from the anchor, or -1 when there is none. These
 * searches don't look at the end day; they stop at a fixed limit in 2100. Constructors store the
 * pattern values unchecked, so IsValid tells whether a rule is usable.
 */
#include "rectables/repeat.h"

#include <limits>

#include "daymath.h"

namespace rectables {

using detail::civilFromDay;
using detail::dayFromCivil;
using detail::kNoDay;
using detail::weekdayOf;

namespace {

// No rule looks further than this: an occurrence past the desktop range is no
// occurrence, and the bound keeps every search finite.
const int32_t kSearchLimitDay = dayFromCivil(2100, 1, 1);

int32_t endDayFrom(TimeValue date) {
  // The largest value, the loader's "no end", needs no look-up of the latest date.
  if (date == std::numeric_limits<TimeValue>::max() || date >= maxDate()) return kNoDay;
  // The time of day is dropped here, so two end dates at different times of one day make equal
  // rules.
  const int32_t day = detail::dayOf(date);
  // An end on or after the last desktop day counts as no end at all.
  return day >= detail::lastDesktopDay() ? kNoDay : day;
}

// Month counted from year 0 (January of year y is y * 12).
int monthNumber(int32_t day) {
  int y, m, d;
  civilFromDay(day, &y, &m, &d);
  // March 2024 gives 2024 * 12 + 2 = 24290; dividing by 12 gives back the year, and the remainder
  // plus 1 the month.
  return y * 12 + (m - 1);
}

// First month k * interval months after the anchor month that is not before the month of
// fromDay.
int firstMonthStep(int anchorMonth, int fromMonth, int interval) {
  if (fromMonth <= anchorMonth) return anchorMonth;
  // Rounds up to whole intervals: anchor month 10, from month 15 and interval 2 give (5 + 1) / 2 =
  // 3 steps, so month 16.
  const int steps = (fromMonth - anchorMonth + interval - 1) / interval;
  return anchorMonth + steps * interval;
}

}  // namespace

CRepeateDayInfo::CRepeateDayInfo(int brand, int interval, TimeValue endDay, int weekStart)
    : m_nBrand(brand), m_nInterval(interval), m_nEndDay(endDayFrom(endDay)), m_nWeekStart(weekStart) {}

CRepeateDayInfo::~CRepeateDayInfo() = default;

TimeValue CRepeateDayInfo::GetEndDate() const {
  // No end reads as maxDate(), which endDayFrom turns back into kNoDay, so a value read here can
  // be set again unchanged.
  return m_nEndDay == kNoDay ? maxDate() : detail::midnightOf(m_nEndDay);
}

void CRepeateDayInfo::SetEndDate(TimeValue date) { m_nEndDay = endDayFrom(date); }

bool CRepeateDayInfo::HasEndDate() const { return m_nEndDay != kNoDay; }

bool CRepeateDayInfo::IsValid() const {
  return m_nInterval >= 1 && m_nInterval <= 99 && m_nWeekStart >= 0 && m_nWeekStart <= 6;
}

bool CRepeateDayInfo::operator==(const CRepeateDayInfo& o) const {
  return m_nBrand == o.m_nBrand && m_nInterval == o.m_nInterval && m_nEndDay == o.m_nEndDay &&
         m_nWeekStart == o.m_nWeekStart;
}

// ---- daily

CDayName::CDayName(int weekday, int interval, TimeValue endDay, int weekStart)
    : CRepeateDayInfo(eRepDaily, interval, endDay, weekStart), m_nWeekday(weekday) {}

bool CDayName::IsValid() const { return CRepeateDayInfo::IsValid() && m_nWeekday >= 0 && m_nWeekday <= 6; }

bool CDayName::operator==(const CRepeateDayInfo& o) const {
  // The cast gives null for another kind of rule, so rules of different classes compare unequal
  // even when their base fields match.
  const auto* r = dynamic_cast<const CDayName*>(&o);
  return r && CRepeateDayInfo::operator==(o) && r->m_nWeekday == m_nWeekday;
}

int32_t CDayName::NextDay(int32_t anchor, int32_t from) const {
  if (m_nInterval < 1) return -1;
  if (from <= anchor) return anchor;
  // Rounds up to whole intervals: anchor 100, from 108 and interval 3 give (8 + 2) / 3 = 3 steps,
  // so day 109.
  const int32_t steps = (from - anchor + m_nInterval - 1) / m_nInterval;
  const int64_t day = anchor + static_cast<int64_t>(steps) * m_nInterval;
  return day >= kSearchLimitDay ? -1 : static_cast<int32_t>(day);
}

// ---- weekly

CWeekly::CWeekly(uint8_t dayMask, int interval, TimeValue endDay, int weekStart)
    : CRepeateDayInfo(eRepWeekly, interval, endDay, weekStart), m_nMask(dayMask) {}

// Bits 0 to 6 stand for the weekdays; an empty mask would match no day.
bool CWeekly::IsValid() const { return CRepeateDayInfo::IsValid() && m_nMask != 0 && m_nMask < 0x80; }

bool CWeekly::operator==(const CRepeateDayInfo& o) const {
  const auto* r = dynamic_cast<const CWeekly*>(&o);
  return r && CRepeateDayInfo::operator==(o) && r->m_nMask == m_nMask;
}

int32_t CWeekly::NextDay(int32_t anchor, int32_t from) const {
  if (m_nInterval < 1 || (m_nMask & 0x7F) == 0) return -1;
  if (from < anchor) from = anchor;
  // Steps back to the week's first day. The + 7 keeps the remainder from going negative: weekday 0
  // with week start 1 goes back 6 days.
  auto weekBegin = [this](int32_t day) { return day - (weekdayOf(day) - m_nWeekStart + 7) % 7; };
  const int32_t anchorWeek = weekBegin(anchor);
  int32_t week = weekBegin(from);
  const int32_t weeks = (week - anchorWeek) / 7;
  // Only every m_nInterval-th week from the anchor's week counts. With interval 2 and from 3 weeks
  // on, the search jumps to week (3 / 2 + 1) * 2 = 4 and starts at its first day.
  if (weeks % m_nInterval != 0) {
    week = anchorWeek + ((weeks / m_nInterval) + 1) * m_nInterval * 7;
    from = week;
  }
  while (week < kSearchLimitDay) {
    // The first pass may begin mid-week, which leaves out days before from; later passes cover
    // whole weeks.
    for (int32_t day = from; day < week + 7; ++day) {
      if (m_nMask & (1u << weekdayOf(day))) return day;
    }
    week += m_nInterval * 7;
    from = week;
  }
  return -1;
}

// ---- monthly by weekday

CDayOfMonth::CDayOfMonth(int weekIndex, int weekday, int interval, TimeValue endDay, int weekStart)
    : CRepeateDayInfo(eRepMonthlyByDay, interval, endDay, weekStart),
      m_nWeekIndex(weekIndex),
      m_nWeekday(weekday) {}

bool CDayOfMonth::IsValid() const {
  return CRepeateDayInfo::IsValid() && m_nWeekIndex >= 0 && m_nWeekIndex <= 4 && m_nWeekday >= 0 &&
         m_nWeekday <= 6;
}

bool CDayOfMonth::operator==(const CRepeateDayInfo& o) const {
  const auto* r = dynamic_cast<const CDayOfMonth*>(&o);
  return r && CRepeateDayInfo::operator==(o) && r->m_nWeekIndex == m_nWeekIndex &&
         r->m_nWeekday == m_nWeekday;
}

int32_t CDayOfMonth::NextDay(int32_t anchor, int32_t from) const {
  if (m_nInterval < 1) return -1;
  if (from < anchor) from = anchor;
  // Starts at from's month or the next one on the interval. If that month's day lies before from,
  // the loop moves on by a whole interval.
  for (int month = firstMonthStep(monthNumber(anchor), monthNumber(from), m_nInterval);;
       month += m_nInterval) {
    const int y = month / 12;
    const int m = month % 12 + 1;
    int32_t day;
    if (m_nWeekIndex >= eLastWeek) {
      const int32_t last = dayFromCivil(y, m, detail::daysInMonthOf(y, m));
      // Counts back from the month's last day: if that is weekday 2 and 5 is wanted, (2 - 5 + 7) %
      // 7 = 4 days back.
      day = last - (weekdayOf(last) - m_nWeekday + 7) % 7;
    } else {
      const int32_t first = dayFromCivil(y, m, 1);
      // Finds the first wanted weekday, then adds whole weeks. If the 1st is weekday 3, weekday 1
      // with index 1 gives 5 + 7 = 12 days on, the 13th.
      day = first + (m_nWeekday - weekdayOf(first) + 7) % 7 + 7 * m_nWeekIndex;
    }
    if (day >= kSearchLimitDay) return -1;
    if (day >= from) return day;
  }
}

// ---- monthly by date

CDateOfMonth::CDateOfMonth(int dayOfMonth, int interval, TimeValue endDay, int weekStart)
    : CRepeateDayInfo(eRepMonthlyByDate, interval, endDay, weekStart), m_nDay(dayOfMonth) {}

bool CDateOfMonth::IsValid() const { return CRepeateDayInfo::IsValid() && m_nDay >= 1 && m_nDay <= 31; }

bool CDateOfMonth::operator==(const CRepeateDayInfo& o) const {
  const auto* r = dynamic_cast<const CDateOfMonth*>(&o);
  return r && CRepeateDayInfo::operator==(o) && r->m_nDay == m_nDay;
}

int32_t CDateOfMonth::NextDay(int32_t anchor, int32_t from) const {
  if (m_nInterval < 1 || m_nDay < 1 || m_nDay > 31) return -1;
  if (from < anchor) from = anchor;
  for (int month = firstMonthStep(monthNumber(anchor), monthNumber(from), m_nInterval);;
       month += m_nInterval) {
    const int y = month / 12;
    const int m = month % 12 + 1;
    // Must come before the length test below: day 31 every 12 months from a February never fits,
    // and only this limit ends that search.
    if (dayFromCivil(y, m, 1) >= kSearchLimitDay) return -1;
    // A month too short for the day is passed over, not moved to its last day: day 31 goes from
    // January to March.
    if (m_nDay > detail::daysInMonthOf(y, m)) continue;
    const int32_t day = dayFromCivil(y, m, m_nDay);
    if (day >= from) return day;
  }
}

// ---- yearly

CDateOfYear::CDateOfYear(int month, int dayOfMonth, int interval, TimeValue endDay, int weekStart)
    : CRepeateDayInfo(eRepYearly, interval, endDay, weekStart), m_nMonth(month), m_nDay(dayOfMonth) {}

bool CDateOfYear::IsValid() const {
  if (!CRepeateDayInfo::IsValid() || m_nMonth < 0 || m_nMonth > 11 || m_nDay < 1) return false;
  // 2001 is not a leap year, so February gets its 29 separately; m_nMonth counts from 0.
  return m_nDay <= (m_nMonth == 1 ? 29 : detail::daysInMonthOf(2001, m_nMonth + 1));
}

bool CDateOfYear::operator==(const CRepeateDayInfo& o) const {
  const auto* r = dynamic_cast<const CDateOfYear*>(&o);
  return r && CRepeateDayInfo::operator==(o) && r->m_nMonth == m_nMonth && r->m_nDay == m_nDay;
}

int32_t CDateOfYear::NextDay(int32_t anchor, int32_t from) const {
  if (!IsValid()) return -1;
  if (from < anchor) from = anchor;
  int ay, am, ad, fy, fm, fd;
  civilFromDay(anchor, &ay, &am, &ad);
  civilFromDay(from, &fy, &fm, &fd);
  // Rounds up to whole intervals: anchor 2020, from 2023 and interval 2 give 2024.
  int year = fy <= ay ? ay : ay + ((fy - ay + m_nInterval - 1) / m_nInterval) * m_nInterval;
  for (;; year += m_nInterval) {
    if (year >= 2100) return -1;
    // 29 February falls only in leap years the interval reaches; every 2 years from an odd year it
    // never does, and the search ends at 2100.
    if (m_nDay > detail::daysInMonthOf(year, m_nMonth + 1)) continue;
    const int32_t day = dayFromCivil(year, m_nMonth + 1, m_nDay);
    if (day >= from) return day;
  }
}

}  // namespace rectables
