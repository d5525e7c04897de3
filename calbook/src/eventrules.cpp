// The repeat rules an event writes to its record: stopping the repeat, the five kinds of
// rule with their end dates, a rule chosen by kind, moving a series to another date,
// and the weekday mask and week index a moved rule takes.
#include "calbookdialogs.h"
#include "datehelpers.h"
#include "eventitem.h"
#include "module.h"
#include "repeattext.h"

using calbook::Beep;
using calbook::Dialogs;
using platform::TimeValue;

// Without a record nothing happens. Otherwise the rule is removed first, then the box's own start
// and end go through SetTimes, so the single event that remains takes this box's times.
void CEventItem::StopRepeating() {
  if (!m_pRecord) return;
  m_pRecord->StopRepeatingEvt();
  SetTimes(m_timeStart, m_timeEnd);
}

namespace {

// The common steps of the five setters: false when the event stopped repeating or has
// no record; else the rule's end day and its end date.
bool RuleEnds(CEventItem& item, TimeValue endDate, bool daily, TimeValue& endDay, TimeValue& ruleEnd) {
  // Both sides are cut to whole days before they are compared, so a series from the 4th at 09:00
  // with an end date of the 4th at 17:00 counts as ending on its first day and stops repeating
  // instead of getting a rule.
  TimeValue cut = endDate;
  calbook::TruncateToDay(cut);
  TimeValue seriesStart = item.GetStartTime();
  calbook::TruncateToDay(seriesStart);
  if (cut == seriesStart) {
    item.StopRepeating();
    return false;
  }
  // The outputs hold usable values only when the result is true; the setters return at once on
  // false.
  endDay = cut;
  if (!item.Record()) return false;
  // The two groups mark an endless rule differently: a daily rule by a negative end or maxDate,
  // the others by zero or a negative end. A zero passed for a daily rule is taken as a real day.
  if (daily)
    ruleEnd = endDate < 0 || endDate == rectables::maxDate() ? rectables::maxDate() : endDay;
  else
    ruleEnd = endDate <= 0 ? rectables::maxDate() : endDay;
  return true;
}

}  // namespace

void CEventItem::SetRepeatDaily(int weekday, int interval, TimeValue endDate, int weekStart) {
  TimeValue endDay = 0, ruleEnd = 0;
  if (!RuleEnds(*this, endDate, true, endDay, ruleEnd)) return;
  // The constructor gets the plain end day even for an endless rule; SetEndDate then puts in
  // maxDate where RuleEnds chose it, so it must run before the rule is handed to the record. The
  // other four setters follow the same order.
  rectables::CDayName rule(weekday, interval, endDay, weekStart);
  rule.SetEndDate(ruleEnd);
  m_pRecord->SetRepDaily(rule);
}

void CEventItem::SetRepeatWeekly(uint8_t dayMask, int interval, TimeValue endDate, int weekStart) {
  TimeValue endDay = 0, ruleEnd = 0;
  if (!RuleEnds(*this, endDate, false, endDay, ruleEnd)) return;
  rectables::CWeekly rule(dayMask, interval, endDay, weekStart);
  rule.SetEndDate(ruleEnd);
  m_pRecord->SetRepWeekly(rule);
}

void CEventItem::SetRepeatMonthlyByDay(int weekIndex, int weekday, int interval, TimeValue endDate,
                                       int weekStart) {
  TimeValue endDay = 0, ruleEnd = 0;
  if (!RuleEnds(*this, endDate, false, endDay, ruleEnd)) return;
  rectables::CDayOfMonth rule(weekIndex, weekday, interval, endDay, weekStart);
  rule.SetEndDate(ruleEnd);
  m_pRecord->SetRepMonthlyByDay(rule);
}

void CEventItem::SetRepeatMonthlyByDate(int dayOfMonth, int interval, TimeValue endDate, int weekStart) {
  TimeValue endDay = 0, ruleEnd = 0;
  if (!RuleEnds(*this, endDate, false, endDay, ruleEnd)) return;
  rectables::CDateOfMonth rule(dayOfMonth, interval, endDay, weekStart);
  rule.SetEndDate(ruleEnd);
  m_pRecord->SetRepMonthlyByDate(rule);
}

// The month counts from 0 here, unlike the day of the month, which counts from 1.
void CEventItem::SetRepeatYearlyByDate(int month, int dayOfMonth, int interval, TimeValue endDate,
                                       int weekStart) {
  TimeValue endDay = 0, ruleEnd = 0;
  if (!RuleEnds(*this, endDate, false, endDay, ruleEnd)) return;
  rectables::CDateOfYear rule(month, dayOfMonth, interval, endDay, weekStart);
  rule.SetEndDate(ruleEnd);
  m_pRecord->SetRepYearlyByDate(rule);
}

// The date supplies the weekday, day or month the chosen rule needs. The day mask matters only to
// the weekly kind and the week index only to monthly by day; a kind outside these five ends the
// repeat.
void CEventItem::SetRepeatKind(int kind, TimeValue on, int interval, TimeValue endDate, uint8_t dayMask,
                               int weekIndex, int weekStart) {
  const platform::LocalParts d = platform::splitLocal(on);
  switch (kind) {
    case rectables::eRepDaily:
      SetRepeatDaily(d.weekday, interval, endDate, weekStart);
      break;
    case rectables::eRepWeekly:
      SetRepeatWeekly(dayMask, interval, endDate, weekStart);
      break;
    case rectables::eRepMonthlyByDay:
      SetRepeatMonthlyByDay(weekIndex, d.weekday, interval, endDate, weekStart);
      break;
    case rectables::eRepMonthlyByDate:
      SetRepeatMonthlyByDate(d.day, interval, endDate, weekStart);
      break;
    case rectables::eRepYearly:
      // LocalParts counts months from 1, so 15 March is passed as month 2, day 15.
      SetRepeatYearlyByDate(d.month - 1, d.day, interval, endDate, weekStart);
      break;
    default:
      StopRepeating();
      break;
  }
}

namespace calbook {

// The old weekday leaves the mask unless the new one was already in it. With 0x2A (bits 1, 3 and
// 5), a move from weekday 1 to 2 gives 0x2C, while a move from 1 to 3 leaves 0x2A.
void MoveWeekday(uint8_t* dayMask, TimeValue from, TimeValue to) {
  const int a = platform::splitLocal(from).weekday, b = platform::splitLocal(to).weekday;
  if (!(*dayMask & (1u << b))) *dayMask = static_cast<uint8_t>(*dayMask & ~(1u << a));
  *dayMask = static_cast<uint8_t>(*dayMask | (1u << b));
}

// May open a dialog, so it suits interactive flows. The index counts from 0: 3 is the fourth week,
// 4 the last. The 24th of a 30-day month is such a doubtful date, as no 31st follows it.
int GetMonthlyWeekIndex(TimeValue date) {
  bool fourthIsLast = false;
  const int week = MonthlyWeekOf(date, &fourthIsLast);
  if (!fourthIsLast) return week;
  // The fourth such weekday is also the last: the user says which is meant.
  CalbookDialogs* dialogs = Dialogs();
  if (!dialogs) {
    Beep();
    return 3;
  }
  return dialogs->MonthlyRepeatLastWeek() ? 4 : 3;
}

}  // namespace calbook

// Times of day and the number of days spanned are kept: 22:00 to 02:00 the next day has a span of
// 1 and still ends on the following day. The end day is passed as day + span, so makeLocal has to
// carry it past a month's end.
void CEventItem::MoveToDate(int year, int month, int day) {
  const platform::LocalParts start = platform::splitLocal(m_timeStart);
  const platform::LocalParts end = platform::splitLocal(m_timeEnd);
  const int span = platform::daysBetween(m_timeStart, m_timeEnd);
  SetTimes(platform::makeLocal(year, month, day, start.hour, start.minute, 0),
           platform::makeLocal(year, month, day + span, end.hour, end.minute, 0));
}
