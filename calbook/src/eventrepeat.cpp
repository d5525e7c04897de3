// How a change made to one occurrence of a repeating event reaches the records: the
// current-or-all question, splitting one occurrence off, ending a series before an
// occurrence and continuing it from there (the forward split), moving a series, writing
// repeat rules, and the Edit Event, note and alarm flows and the application of a drag.
#include <QApplication>

#include "calbookdialogs.h"
#include "calbookstrings.h"
#include "datehelpers.h"
#include "daycolumn.h"
#include "deskcore/ui/noteeditdlg.h"
#include "eventedit.h"
#include "eventgrid.h"
#include "eventitem.h"
#include "module.h"
#include "platform/messagebox.h"
#include "repeattext.h"

using calbook::CompareDays;
using calbook::Dialogs;
using platform::TimeValue;
using rectables::CRepeateDayInfo;

namespace {

void Beep() { platform::MessageBeep(0xFFFFFFFF); }

TimeValue DayOf(TimeValue t) { return platform::localMidnight(t); }

// Keeps the calendar day of date and replaces the clock, with seconds at zero. Hour and minute go
// on unchecked: ApplyTrack can pass minute 60, so 9:60 relies on makeLocal carrying it to 10:00.
TimeValue AtTime(TimeValue date, int hour, int minute) {
  const platform::LocalParts p = platform::splitLocal(date);
  return platform::makeLocal(p.year, p.month, p.day, hour, minute, 0);
}

platform::LocalParts Parts(TimeValue t) { return platform::splitLocal(t); }

// A question through the module's dialogs; a missing dialog beeps and cancels.
int Ask(uint32_t messageId) {
  calbook::CalbookDialogs* dialogs = Dialogs();
  if (!dialogs) {
    Beep();
    return platform::IDCANCEL;
  }
  // Hands back the raw dialog answer, so callers compare with IDCANCEL and the ID_REPEAT_ values.
  // Unlike AskCurrentOrAll it leaves m_bAsked alone and does not check whether the event repeats.
  return dialogs->RepeatChoice(messageId, false);
}

}  // namespace

// The new event of a forward split and what the old series becomes.
struct CEventItem::ForwardSplit {
  bool fromCopy = false;  // the alarm flow: a copy of the occurrence, then the new alarm
  // With fromCopy set, the description, note, isPrivate and untimed fields are not read, because
  // the copy takes them from the occurrence; the alarm, time and rule fields count in both cases.
  QString description;
  QString note;
  int isPrivate = 0;
  int alarm = 0;
  int alarmUnit = 0;
  int alarmAdvance = 0;
  bool untimed = false;
  TimeValue start = 0;
  TimeValue end = 0;
  int kind = 0;
  int interval = 1;
  TimeValue repeatEnd = 0;
  TimeValue ruleDate = 0;  // weekday, day of month and month come from it
  // Bit n stands for weekday n as splitLocal numbers it. Read for weekly rules.
  uint8_t mask = 0;
  // Zero-based week of the month for the monthly-by-day rule: 3 is the fourth such weekday, 4 the
  // last.
  int weekIndex = 0;
  // The last day the old series may still cover. Callers set it to the day before start, so the
  // two series do not overlap.
  TimeValue oldSeriesEnd = 0;
  bool markOldModified = false;
};

// ------------------------------------------------------------------ the question

int CEventItem::AskCurrentOrAll(int repeatKind, bool disableAll) {
  // Without a repetition there is nothing to choose, so no dialog appears. Callers treat kAskedNot
  // like kAskedAll: the change goes to the event itself. A repeatKind of 0 has the same effect on
  // an event that still repeats.
  if (!IsRepeating() || repeatKind == 0) return kAskedNot;
  m_bAsked = 1;
  calbook::CalbookDialogs* dialogs = Dialogs();
  int answer = platform::IDCANCEL;
  if (dialogs)
    answer = dialogs->RepeatChoice(calbook::IDS_ASK_APPLY_CHANGES, disableAll);
  else
    Beep();
  if (answer == platform::IDCANCEL) return kAskedCancel;
  if (answer == calbook::ID_REPEAT_ALL) return kAskedAll;
  if (answer == calbook::ID_REPEAT_CURRENT) return kAskedCurrent;
  // An answer that is none of the known ones counts as if the question had not been put, so the
  // flag set above is taken back.
  m_bAsked = 0;
  return kAskedNot;
}

// ------------------------------------------------------------------ copies and splits

bool CEventItem::CopyToNewEvent(CEventItem*& out) {
  // The grid holds the copy: without one there is nowhere for it to live.
  if (!m_pGrid) return false;
  // The record comes first because the box is built on it. If the box cannot be made, the record
  // is discarded again, so a failure leaves no blank entry in the table.
  auto record = NewAppendedRecord();
  if (!record) return false;
  std::unique_ptr<CEventItem> copy = calbook::MakeEventItem(m_pTable, record);
  if (!copy) {
    m_pTable->DiscardRecordsFrom(record->GetOffset());
    return false;
  }
  copy->SetDescription(GetDescription());
  copy->m_nYOrigin = m_nYOrigin;
  copy->SetPrivate(IsPrivate());
  copy->SetAlarmFlag(IsAlarmSet());
  copy->SetAlarmAdvUnit(GetAlarmAdvUnit());
  copy->SetAlarmAdvTime(m_pRecord ? m_pRecord->GetAlarmAdvance() : m_nAlarmAdv);
  // These are the times of the shown occurrence, not of the series' first day. No repeat rule is
  // copied, so the copy starts as a single event.
  copy->SetTimes(m_timeStart, m_timeEnd);
  copy->SetUntimed(IsUntimed());
  copy->SetNote(GetNote());
  copy->m_pColumn = m_pColumn;
  // Ownership passes to the grid; out is a plain pointer to the box it now holds, and is written
  // on this success path alone.
  out = m_pGrid->AddEventItem(std::move(copy));
  return true;
}

// Turns the shown occurrence into a single event of its own. The copy is made before the
// occurrence is excluded, so if copying fails the series stays whole and the caller gets null.
CEventItem* CEventItem::SplitOff() {
  if (!m_pRecord) return nullptr;
  CEventItem* copy = nullptr;
  if (CopyToNewEvent(copy)) ExcludeOccurrence();
  return copy;
}

// Creates the continuing series first and shortens the old one last, so each early return leaves
// the old series as it was. A result of 0 lets EditEventSteps and ApplyTrack fall back to changing
// the whole series; 1 means the split is done.
int CEventItem::SplitForward(const ForwardSplit& s, CEventItem** made) {
  if (!m_pGrid) return 0;  // the grid holds the new series' box
  CEventItem* item = nullptr;
  if (s.fromCopy) {
    if (!CopyToNewEvent(item) || !item) return 0;
    item->WriteAlarm(s.alarm, s.alarmUnit, s.alarmAdvance);
  } else {
    auto record = NewAppendedRecord();
    if (!record) return 0;
    std::unique_ptr<CEventItem> box = calbook::MakeEventItem(m_pTable, record);
    if (!box) {
      // Nothing may stay of the split: the blank record goes again.
      m_pTable->DiscardRecordsFrom(record->GetOffset());
      // Not 0, because callers that test for a nonzero result then stop instead of applying the
      // change to the whole series.
      return 2;
    }
    box->SetDescription(s.description);
    box->m_nYOrigin = m_nYOrigin;
    box->SetPrivate(s.isPrivate);
    box->WriteAlarm(s.alarm, s.alarmUnit, s.alarmAdvance);
    box->SetUntimed(s.untimed);
    box->SetNote(s.note);
    box->m_pColumn = m_pColumn;
    item = m_pGrid->AddEventItem(std::move(box));
  }
  // The times must be in place before the rule: RuleEnds compares the rule's end day with the
  // start of the item. If both fall on the same day, the new event ends up as a single one.
  item->SetTimes(s.start, s.end);
  item->SetRepeatKind(s.kind, s.ruleDate, s.interval, s.repeatEnd, s.mask, s.weekIndex, calbook::WeekStart());
  SetRepeatEndDate(s.oldSeriesEnd);
  if (s.markOldModified && m_pRecord) m_pRecord->SetStatus(rectables::RS_MODIFIED);
  if (EditorActive()) PlaceEditor();
  if (made) *made = item;
  return 1;
}

// ------------------------------------------------------------------ repeat rules

void CEventItem::StopRepeating() {
  if (!m_pRecord) return;
  m_pRecord->StopRepeatingEvt();
  SetTimes(m_timeStart, m_timeEnd);
}

namespace {

// The common steps of the five setters: false when the event stopped repeating or has
// no record; else the rule's end day and its end date.
bool RuleEnds(CEventItem& item, TimeValue endDate, bool daily, TimeValue& endDay, TimeValue& ruleEnd) {
  // Both dates are cut to midnight so that clock times do not matter. A series ending on its first
  // day has one occurrence and becomes a single event: start 3 March 09:00 with end 3 March 18:00
  // stops the repetition.
  TimeValue cut = endDate;
  calbook::TruncateToDay(cut);
  TimeValue seriesStart = item.GetStartTime();
  calbook::TruncateToDay(seriesStart);
  if (cut == seriesStart) {
    item.StopRepeating();
    return false;
  }
  endDay = cut;
  if (!item.Record()) return false;
  // Open-ended rules are stored with maxDate as their end. For a daily rule a negative date or
  // maxDate itself means open-ended; for the other rules zero or a negative date does, while a
  // daily rule takes zero as a real day.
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
  rectables::CDayName rule(weekday, interval, endDay, weekStart);
  // The constructor got the plain truncated day, which for an open end is not yet maxDate. This
  // call puts in the end worked out by RuleEnds; the other setters below follow the same two
  // steps.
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

void CEventItem::SetRepeatYearlyByDate(int month, int dayOfMonth, int interval, TimeValue endDate,
                                       int weekStart) {
  TimeValue endDay = 0, ruleEnd = 0;
  if (!RuleEnds(*this, endDate, false, endDay, ruleEnd)) return;
  rectables::CDateOfYear rule(month, dayOfMonth, interval, endDay, weekStart);
  rule.SetEndDate(ruleEnd);
  m_pRecord->SetRepYearlyByDate(rule);
}

// The date on supplies the weekday, day of month or month, whichever the kind needs. dayMask
// matters for weekly rules and weekIndex for monthly-by-day rules; an unknown kind, 0 included,
// ends the repetition.
void CEventItem::SetRepeatKind(int kind, TimeValue on, int interval, TimeValue endDate, uint8_t dayMask,
                               int weekIndex, int weekStart) {
  const platform::LocalParts d = Parts(on);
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
      // The yearly rule takes a month one lower than splitLocal gives it, so 3 is passed as 2.
      SetRepeatYearlyByDate(d.month - 1, d.day, interval, endDate, weekStart);
      break;
    default:
      StopRepeating();
      break;
  }
}

namespace calbook {

// Shifts a weekly rule when its event moves from one weekday to another. With mask 0x0A (bits 1
// and 3), moving from 1 to 2 gives 0x0C. Moving from 1 to 3 leaves 0x0A: the target day is already
// in the rule, so the old day is kept as well.
void MoveWeekday(uint8_t* dayMask, TimeValue from, TimeValue to) {
  const int a = Parts(from).weekday, b = Parts(to).weekday;
  if (!(*dayMask & (1u << b))) *dayMask = static_cast<uint8_t>(*dayMask & ~(1u << a));
  *dayMask = static_cast<uint8_t>(*dayMask | (1u << b));
}

// The result is zero-based and may come from a question to the user, so callers should call it
// once per change and keep the value.
int GetMonthlyWeekIndex(TimeValue date) {
  bool fourthIsLast = false;
  const int week = MonthlyWeekOf(date, &fourthIsLast);
  // For example, a weekday on the 24th of a 30-day month is the fourth, and the next one would
  // fall on the 31st, so it is the last too.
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

// Keeps both clock times and the number of days between start and end. An event from the 10th at
// 23:00 to the 11th at 01:00 has span 1; moved to the 31st, its end is given as day 32, which
// makeLocal has to carry into the next month.
void CEventItem::MoveToDate(int year, int month, int day) {
  const platform::LocalParts start = Parts(m_timeStart);
  const platform::LocalParts end = Parts(m_timeEnd);
  const int span = platform::daysBetween(m_timeStart, m_timeEnd);
  SetTimes(platform::makeLocal(year, month, day, start.hour, start.minute, 0),
           platform::makeLocal(year, month, day + span, end.hour, end.minute, 0));
}

// ------------------------------------------------------------------ times with the question

int CEventItem::SetStartTime(TimeValue t, bool ask) {
  // With ask false, or without a record, the value is written straight through. This is also how
  // the copy below gets its time without a second question.
  if (!ask || !m_pRecord) {
    if (m_pRecord) m_pRecord->SetStartTime(t);
    m_timeStart = t;
    return 1;
  }
  const int r = AskCurrentOrAll(GetRepeatKind(), false);
  if (r == kAskedCancel) return kAskedCancel;  // the occurrence keeps its times
  if (r == kAskedCurrent) {
    // The caller may have built t on the first day of the series, so the copy takes just the hour
    // and minute from it and keeps its own date.
    if (CEventItem* copy = SplitOff()) {
      const platform::LocalParts p = Parts(t);
      copy->SetStartTime(AtTime(copy->m_timeStart, p.hour, p.minute), false);
    }
    return 2;
  }
  // For the whole series t is stored as it stands, date included.
  m_pRecord->SetStartTime(t);
  m_timeStart = t;
  return 1;
}

// Works like SetStartTime. A result of 2 tells ApplyTrack that the change was directed at a
// split-off copy, so this box is not changed any further.
int CEventItem::SetEndTime(TimeValue t, bool ask) {
  if (!ask || !m_pRecord) {
    if (m_pRecord) m_pRecord->SetEndTime(t);
    m_timeEnd = t;
    return 1;
  }
  const int r = AskCurrentOrAll(GetRepeatKind(), false);
  if (r == kAskedCancel) return kAskedCancel;
  if (r == kAskedCurrent) {
    // ApplyTrack builds t from the end date in the record, which can be far from this occurrence;
    // the copy therefore keeps its own end date and takes the clock time.
    if (CEventItem* copy = SplitOff()) {
      const platform::LocalParts p = Parts(t);
      copy->SetEndTime(AtTime(copy->m_timeEnd, p.hour, p.minute), false);
    }
    return 2;
  }
  m_pRecord->SetEndTime(t);
  m_timeEnd = t;
  return 1;
}

// ------------------------------------------------------------------ Edit Event

struct CEventItem::EditState {
  calbook::EventDialogResult res;
  TimeValue occStart0 = 0;  // the occurrence start before the edit
  TimeValue firstDay = 0;   // the series' first day
  // The start and end from the dialog, the start without its seconds. Step 17 can move ns to
  // another day.
  TimeValue ns = 0;
  TimeValue ne = 0;
  // Step 8 also sets this when the day is the same, to force the move and the rewriting of the
  // rule.
  bool dateChanged = false;
  bool timeChanged = false;
  bool becameUntimed = false;
  bool alarmChanged = false;
  bool privateChanged = false;
  bool wasRepeating = false;
  int r = 0;
  // Keeps the question to one per edit: the answer in r then holds for all later steps.
  bool asked = false;
  // Zero means the end is not shifted, for instance because the series is open-ended or the user
  // entered a new end.
  int lengthDays = 0;  // the series' length in days, to keep when it moves
  int bits = 0;
  bool changed = false;
  // The copy of a single occurrence, made by the first step that needs it and shared by the later
  // ones.
  CEventItem* split = nullptr;
};

// Commits the in-place text, runs the dialog and hands the result to EditEventSteps. Returns 0
// when nothing was applied from the dialog, -1 when the description could not be stored, otherwise
// kEditDeleteEmpty or the result of the steps.
int CEventItem::EditEvent() {
  calbook::CalbookDialogs* dialogs = Dialogs();
  if (!dialogs) {
    Beep();
    return 0;
  }
  CEventEdit* editor = Editor();
  // 1. What the in-place editor holds goes into the event first.
  if (editor && (!m_pRecord ? !editor->GetWindowText().isEmpty() : editor->IsActive())) {
    // Stored before the request is filled, so the dialog shows the typed text. It also stays in
    // the event if the dialog is then cancelled.
    const QString text = editor->GetWindowText();
    if (text != GetDescription() && SetDescription(text) == -1) return -1;
  }
  EditState s;
  // Taken before any step moves the event: later steps need the old weekday and the old first day.
  s.occStart0 = m_timeStart;
  s.firstDay = DayOf(GetStartTime());
  calbook::EventDialogRequest request;
  request.item = this;
  request.existing = 1;
  request.date = DayOf(m_timeStart);
  request.description = GetDescription();
  if (!dialogs->EditEvent(request, s.res)) {
    if (EditorActive()) PlaceEditor();
    return 0;
  }
  // An event that has no record yet gets one before anything else changes; left with
  // neither description nor note it is the grid's to delete.
  if (!m_pRecord) {
    if (s.res.description.isEmpty() && s.res.note.isEmpty()) return kEditDeleteEmpty;
    if (SetDescription(s.res.description) == -1) return -1;
    if (EditorActive()) Editor()->SetWindowText(s.res.description);
  }
  return EditEventSteps(s);
}

// Compares the dialog's result with the event and applies the differences step by step, each to
// the whole series or to one split-off copy. The order matters: later steps read the times, flags
// and rule that earlier ones have written. Returns 1 on a cancelled question, otherwise the kEdit
// bits for the grid.
int CEventItem::EditEventSteps(EditState& s) {
  const calbook::EventDialogResult& res = s.res;
  // 4.-5. What changed.
  s.ns = res.start - Parts(res.start).second;
  s.ne = res.end;
  const platform::LocalParts occStart = Parts(m_timeStart), occEnd = Parts(m_timeEnd);
  const platform::LocalParts nsParts = Parts(s.ns), neParts = Parts(s.ne);
  s.dateChanged = CompareDays(s.ns, m_timeStart) != 0;
  if (!res.noTime)
    s.timeChanged = IsUntimed() || nsParts.hour != occStart.hour || nsParts.minute != occStart.minute ||
                    neParts.hour != occEnd.hour || neParts.minute != occEnd.minute;
  s.becameUntimed = !IsUntimed() && res.noTime;
  s.alarmChanged = res.alarm != IsAlarmSet() || res.alarmUnit != GetAlarmAdvUnit() ||
                   res.alarmAdvance != GetAlarmAdvTime();
  s.privateChanged = (res.isPrivate != 0) != (IsPrivate() != 0);
  s.wasRepeating = IsRepeating();
  const int K = res.repeatKind;
  auto ask = [&]() {
    if (s.asked) return true;
    // The kind passed is the new one from the dialog. If the user has turned the repetition off, K
    // is 0, no question appears and the changes go to the whole event.
    s.r = AskCurrentOrAll(K, false);
    s.asked = true;
    return s.r != kAskedCancel;
  };
  auto all = [&] { return s.r == kAskedAll || s.r == kAskedNot; };
  auto current = [&] { return s.r == kAskedCurrent; };
  auto splitCopy = [&]() {
    // SplitOff also excludes the occurrence from the series, so it must not run again for a second
    // change in the same edit.
    if (!s.split) s.split = SplitOff();
    return s.split;
  };
  // 6.
  if (s.dateChanged || s.timeChanged || s.becameUntimed || s.alarmChanged || s.privateChanged) {
    if (!ask()) return 1;
  }
  // 7. The series' length, kept when the series moves.
  if (IsRepeating() && s.dateChanged && DayOf(GetRepeatEndDate()) < DayOf(rectables::maxDate()) &&
      !res.endDateChanged)
    s.lengthDays = platform::daysBetween(s.firstDay, GetRepeatEndDate());
  // 8. A change for all occurrences from a later one: the series ends before it.
  if (IsRepeating() && !current() && !s.dateChanged &&
      (K != GetRepeatKind() || res.ruleChanged || s.timeChanged || s.alarmChanged)) {
    // On the first occurrence there is nothing earlier to preserve, so the series is changed
    // directly by the steps below.
    if (s.firstDay < DayOf(s.ns)) {
      ForwardSplit f;
      f.description = res.description;
      f.note = res.note;
      f.isPrivate = res.isPrivate;
      f.alarm = res.alarm;
      f.alarmUnit = res.alarmUnit;
      f.alarmAdvance = res.alarmAdvance;
      f.untimed = res.noTime;
      f.start = s.ns;
      f.end = s.ne;
      f.kind = K;
      f.interval = res.interval;
      f.repeatEnd = res.repeatEnd;
      f.ruleDate = s.ns;
      f.mask = res.dayMask;
      if (K == rectables::eRepWeekly) calbook::MoveWeekday(&f.mask, s.firstDay, s.ns);
      f.weekIndex = res.weekIndex;
      if (res.dateChanged && s.r == kAskedAll) {
        int n = 0;
        calbook::WeekOfMonth(n, s.ns);
        // WeekOfMonth counts from 1, weekIndex from 0.
        f.weekIndex = n - 1;
      }
      // If the edited occurrence is on 15 May, the old series ends on 14 May and the new one
      // begins on the 15th.
      f.oldSeriesEnd = platform::addDays(DayOf(s.ns), -1);
      f.markOldModified = true;
      const int done = SplitForward(f, nullptr);
      // The new series already carries the dialog's values, so the remaining steps must not run on
      // the old one as well.
      if (done != 0) {
        if (EditorActive()) PlaceEditor();
        return kEditReload;
      }
      // No record for the new series: the series itself takes the change.
      s.bits |= kEditReload;
    }
    // Reached when the series itself takes the change. Marking the date as changed makes steps 11
    // and 16 set its start and rewrite its rule. lengthDays was settled before and stays 0, so the
    // end from the dialog is used.
    s.dateChanged = true;
  }
  // 9. Description.
  if (res.description != GetDescription()) {
    // Written without a question to the event itself. Copies are split off in later steps, so they
    // carry the new text too.
    if (EditorActive()) Editor()->SetWindowText(res.description);
    SetDescription(res.description);
    s.bits |= kEditReload;
    s.changed = true;
  }
  // 10. No time any more.
  if (s.becameUntimed) {
    if (all()) {
      SetUntimed(1);
    } else if (current() && splitCopy()) {
      s.split->SetUntimed(1);
      s.split->SetTimes(s.ns, s.ne);
    }
    s.changed = true;
  }
  // 11. Another date.
  if (s.dateChanged) {
    const platform::LocalParts d = Parts(s.ns);
    if (all() && IsRepeating()) {
      MoveToDate(d.year, d.month, d.day);
      // The end moves along with the start. A series from 1 May to 11 May has length 10; moved to
      // 4 May it ends on 14 May.
      if (s.lengthDays) SetRepeatEndDate(platform::addDays(DayOf(s.ns), s.lengthDays));
      RemoveAllExceptions();
      s.bits |= kEditReload | kEditDateMoved;
    } else if (all()) {
      PlaceOnDate(d.year, d.month, d.day);
      s.bits |= kEditDateMoved;
    } else if (current() && !s.split && !s.becameUntimed && splitCopy()) {
      // A copy made in step 10 already has the new times, which is why an existing copy is left
      // out here.
      s.split->SetTimes(s.ns, s.ne);
    }
  }
  // 12. Other times.
  if (s.timeChanged && !s.becameUntimed) {
    if (all()) {
      if (IsUntimed()) {
        // The box leaves the untimed area, so the flag and the column's count of untimed boxes
        // have to change together.
        SetUntimed(0);
        if (m_pColumn) m_pColumn->AdjustUntimedCount(-1);
      }
      SetTimeOfDay(nsParts.hour, nsParts.minute, neParts.hour, neParts.minute);
      s.changed = true;
    } else if (current() && splitCopy()) {
      // The copy inherited the untimed flag from the occurrence, so it is cleared before real
      // times are set.
      if (s.split->IsUntimed()) s.split->SetUntimed(0);
      s.split->SetTimes(s.ns, s.ne);
    }
  }
  // 13. Alarm.
  if ((res.alarm != 0) != (IsAlarmSet() != 0)) {
    if (!ask()) return 1;
    if (all())
      WriteAlarm(res.alarm, res.alarmUnit, res.alarmAdvance);
    else if (current() && splitCopy())
      s.split->WriteAlarm(res.alarm, res.alarmUnit, res.alarmAdvance);
    s.bits |= kEditReload;
    s.changed = true;
  }
  if (all()) {
    // An alarm that stays on gets its unit and advance here, because the block above runs just
    // when the alarm is switched on or off.
    if (IsAlarmSet()) WriteAlarm(1, res.alarmUnit, res.alarmAdvance);
  } else if (current() && s.alarmChanged && splitCopy() && s.split->IsAlarmSet()) {
    s.split->WriteAlarm(1, res.alarmUnit, res.alarmAdvance);
  }
  // 14. Private.
  if (s.privateChanged) {
    if (!ask()) return 1;
    if (all())
      SetPrivate(res.isPrivate);
    else if (current() && splitCopy())
      s.split->SetPrivate(res.isPrivate);
    s.bits |= kEditReload;
  }
  // 15. Note.
  if (res.note != GetNote()) {
    // The note is not among the changes that ask in step 6, so this can be the first place where
    // the question appears.
    if (!ask()) return 1;
    if (all())
      SetNote(res.note);
    else if (current() && splitCopy())
      s.split->SetNote(res.note);
    s.bits |= kEditReload;
    s.changed = true;
  }
  // 16. The repeat rule.
  const bool ruleStep = !(K == GetRepeatKind() && !res.ruleChanged && !s.dateChanged && !res.endDateChanged);
  // Read before the rule is rewritten, because step 18 compares the dialog's end with it.
  const TimeValue oldEnd = GetRepeatEndDate();
  if (ruleStep) {
    // After a move of the whole series m_timeStart already lies on the new day, so counting the
    // old length from it gives the shifted end.
    const TimeValue E = s.lengthDays ? platform::addDays(DayOf(m_timeStart), s.lengthDays) : res.repeatEnd;
    uint8_t mask = res.dayMask;
    int weekIndex = res.weekIndex;
    if (res.dateChanged && s.r == kAskedAll) {
      // occStart0 is the start before the edit and m_timeStart the one after step 11; together
      // they give the weekday to replace.
      if (K == rectables::eRepWeekly) calbook::MoveWeekday(&mask, s.occStart0, m_timeStart);
      if (K == rectables::eRepMonthlyByDay) {
        int n = 0;
        calbook::WeekOfMonth(n, s.ns);
        weekIndex = n - 1;
      }
    }
    SetRepeatKind(K, m_timeStart, res.interval, E, mask, weekIndex, calbook::WeekStart());
  }
  // 17. The series starts on an occurrence of its rule.
  if (IsRepeating() && !current()) {
    TimeValue next = 0;
    // A weekly rule for Tuesday and Thursday with a start on Monday gives Tuesday as the next
    // occurrence, so the series is moved there. If the start already matches the rule, nothing
    // happens.
    if (m_pRecord->CalcNextOccurrance(DayOf(s.ns), next) == rectables::RT_OK &&
        CompareDays(next, s.ns) != 0) {
      const platform::LocalParts n = Parts(next);
      MoveToDate(n.year, n.month, n.day);
      RemoveAllExceptions();
      s.bits |= kEditReload | kEditDateMoved;
      // Step 18 may move the series to ns again, so ns has to follow to the corrected day with the
      // clock time from the dialog.
      s.ns = AtTime(next, nsParts.hour, nsParts.minute);
    }
  }
  // 18. A new end date of a changed rule.
  if (K != 0 && res.ruleChanged && res.repeatEnd != oldEnd) {
    // With a changed date, step 11 has already dealt with the move.
    if (!s.dateChanged) {
      const platform::LocalParts d = Parts(s.ns);
      MoveToDate(d.year, d.month, d.day);
      RemoveAllExceptions();
      s.bits |= kEditReload | kEditDateMoved;
    }
    SetRepeatEndDate(res.repeatEnd);
  }
  // 19. What the grid does.
  if (K != 0 || s.wasRepeating || (!ruleStep && s.privateChanged))
    s.bits |= kEditReload;
  else if (s.changed)
    s.bits |= kEditChangedInPlace;
  // 20. The box follows.
  if (s.becameUntimed && !(s.bits & kEditDateMoved) && m_pColumn) {
    // The editor is deactivated before the layout changes under it. The count and the extra
    // untimed line must be in place before Layout runs, since the column arranges its boxes anew
    // there.
    if (EditorActive()) Editor()->SetActive(0);
    m_pColumn->AdjustUntimedCount(1);
    if (m_pGrid) m_pGrid->AddUntimedLine();
    m_pColumn->Layout();
    if (m_pGrid) m_pGrid->update(m_pColumn->Rect().ToQRect().adjusted(-1, -1, 1, 1));
  }
  if (s.split && m_pColumn) {
    m_pColumn->YFromTime(nsParts.hour, nsParts.minute, m_rect.top);
    m_pColumn->YFromTime(neParts.hour, neParts.minute, m_rect.bottom);
  }
  if (EditorActive()) PlaceEditor();
  return s.bits;
}

// ------------------------------------------------------------------ note and alarm

int CEventItem::EditNote(QWidget* parent) {
  CNoteEditDlg dialog(GetNoteTitle(), parent);
  dialog.m_strNote = GetNote();
  int attach = 0;
  // A first note on a repeating event is asked about before the dialog opens; changes to an
  // existing note are asked about afterwards. attach stays 0 when this question was not put.
  if (IsRepeating() && GetNote().isEmpty()) {
    attach = Ask(calbook::IDS_ASK_ATTACH_NOTE);
    if (attach == platform::IDCANCEL) return 4;
  }
  if (dialog.DoModal() != platform::IDOK || dialog.m_strNote == GetNote()) return 0;
  const QString note = dialog.m_strNote;
  auto onCopy = [&](const QString& text) {
    if (CEventItem* copy = SplitOff()) copy->SetNote(text);
    return 2;
  };
  if (!note.isEmpty()) {
    if (!IsRepeating() || attach == calbook::ID_REPEAT_ALL) {
      SetNote(note);
      return 3;
    }
    if (attach == calbook::ID_REPEAT_CURRENT) return onCopy(note);
    // A nonzero attach at this point is an unknown answer, so nothing is stored. Past this line
    // the event had a note before.
    if (attach != 0) return 0;
    const int r = Ask(calbook::IDS_ASK_CHANGE_NOTE);
    if (r == platform::IDCANCEL) return 4;
    if (r == calbook::ID_REPEAT_ALL) {
      SetNote(note);
      return 3;
    }
    return r == calbook::ID_REPEAT_CURRENT ? onCopy(note) : 0;
  }
  // An empty text here means an existing note was cleared: with no note before, the comparison
  // after the dialog would have returned already.
  if (!IsRepeating()) {
    SetNote(QString());
    return 1;
  }
  const int r = Ask(calbook::IDS_ASK_DELETE_NOTE);
  if (r == platform::IDCANCEL) return 4;
  if (r == calbook::ID_REPEAT_ALL) {
    SetNote(QString());
    return 3;
  }
  return r == calbook::ID_REPEAT_CURRENT ? onCopy(QString()) : 0;
}

// Returns 0 when nothing changed, 1 for a single event, 2 when the change was directed at a copy,
// and 3 after a change to the series. A cancelled question gives 4, as does a rule that cannot be
// read.
int CEventItem::ChangeAlarm() {
  calbook::CalbookDialogs* dialogs = Dialogs();
  if (!dialogs) {
    Beep();
    return 0;
  }
  calbook::AlarmDialogResult res;
  if (!dialogs->AlarmSettings(this, res)) return 0;
  if ((res.alarm != 0) == (IsAlarmSet() != 0) && res.unit == GetAlarmAdvUnit() &&
      res.advance == GetAlarmAdvTime())
    return 0;
  if (!IsRepeating()) {
    WriteAlarm(res.alarm, res.unit, res.advance);
    return 1;
  }
  const int r = Ask(calbook::IDS_ASK_CHANGE_ALARM);
  if (r == platform::IDCANCEL) return 4;
  if (r == calbook::ID_REPEAT_CURRENT) {
    if (CEventItem* copy = SplitOff()) copy->WriteAlarm(res.alarm, res.unit, res.advance);
    return 2;
  }
  if (r != calbook::ID_REPEAT_ALL) return 0;
  const TimeValue firstDay = DayOf(GetStartTime());
  const TimeValue occurrenceDay = DayOf(m_timeStart);
  // Nothing lies before the first occurrence that would have to keep the old alarm, so the series
  // takes the new one without a split.
  if (occurrenceDay <= firstDay) {
    WriteAlarm(res.alarm, res.unit, res.advance);
    return 3;
  }
  const CRepeateDayInfo* rule = nullptr;
  ForwardSplit f;
  f.fromCopy = true;
  f.alarm = res.alarm;
  f.alarmUnit = res.unit;
  f.alarmAdvance = res.advance;
  const platform::LocalParts seriesStart = Parts(GetStartTime());
  // The continuing series takes its clock time from the start of the series and its day from the
  // occurrence.
  f.start = AtTime(occurrenceDay, seriesStart.hour, seriesStart.minute);
  f.end = m_timeEnd;
  f.ruleDate = f.start;
  // The old series ends the day before this occurrence (a calendar day, also across a
  // change of daylight-saving time).
  f.oldSeriesEnd = platform::addDays(occurrenceDay, -1);
  if (GetRepeatInfo(rule) != rectables::RT_OK || !rule) {
    // The copy stays a single event with the new alarm; the series keeps its end.
    CEventItem* copy = nullptr;
    if (CopyToNewEvent(copy) && copy) copy->WriteAlarm(res.alarm, res.unit, res.advance);
    return 4;
  }
  f.kind = rule->GetMyBrand();
  f.interval = rule->GetInterval();
  // Kind, interval and end are taken from the rule before SplitForward shortens the old series, so
  // the new one runs on to the original end.
  f.repeatEnd = rule->GetEndDate();
  if (f.kind == rectables::eRepWeekly) {
    f.mask = static_cast<const rectables::CWeekly*>(rule)->GetWeekDays();
    calbook::MoveWeekday(&f.mask, GetStartTime(), f.start);
  }
  if (f.kind == rectables::eRepMonthlyByDay) f.weekIndex = calbook::GetMonthlyWeekIndex(occurrenceDay);
  SplitForward(f, nullptr);
  return 3;
}

// ------------------------------------------------------------------ a finished drag

int CEventItem::ApplyTrack(CRect box, TimeValue targetDate) {
  CEventEdit* editor = Editor();
  const bool editorWasActive = editor && editor->IsActive();
  if (editorWasActive) editor->SetActive(0);
  if (!m_pColumn || !m_pGrid) return kApplyNothing;
  const bool wasRepeating = IsRepeating();
  const TimeValue firstDay = DayOf(GetStartTime());
  bool startMoved = false, endMoved = false;
  bool converted = false;
  CEventItem* split = nullptr;
  auto finish = [&](int result) {
    if (editorWasActive && editor) {
      PlaceEditor();
      editor->SetActive(1);
    }
    // The next drag is measured against this rectangle.
    m_rectSaved = box;
    return result;
  };
  // An event that repeated when the drag began reports 2, even if a step has since changed its
  // rule, because wasRepeating was read at the start. Otherwise repainting the column can be
  // enough.
  auto step9 = [&]() {
    if (wasRepeating) return finish(2);
    if (targetDate != -1 && m_pGrid->PaneId() == 5300) return finish(2);
    if (m_pColumn) m_pColumn->Invalidate(true);
    return finish(1);
  };

  const platform::LocalParts occStart = Parts(m_timeStart);
  // 1. A resize: only the end moves.
  if (box.Height() != m_rectSaved.Height()) {
    int hour = 0, minute = 0;
    m_pColumn->TimeFromY(box.bottom, hour, minute);
    // The bottom at or past the end of the day (where TimeFromY holds the hour at 23).
    int dayEnd = 0;
    m_pColumn->YFromTime(24, 0, dayEnd);
    // Keeps the end from going before the hour of the start. With a start at 9:30 and the bottom
    // dragged to 8:15, the result is 9:60, which means 10:00.
    if (hour < occStart.hour) {
      hour = occStart.hour;
      minute = 60;
    } else if (box.bottom >= dayEnd || hour * 100 + minute > 2355) {
      // 23:55 is the latest end a drag can set. The test writes the time as hour times 100 plus
      // minute, so 23:58 becomes 2358 and is over 2355.
      hour = 23;
      minute = 55;
    }
    if (m_pRecord) {
      // SetEndTime puts the question itself. The date comes from the record because the value is
      // stored whole when it goes to the series.
      const int r = SetEndTime(AtTime(m_pRecord->GetEndTime(), hour, minute), true);
      if (r == 2) return 2;
      if (r == kAskedCancel) {
        // Cancel: nothing changes, the box goes back.
        m_rect = m_rectSaved;
        return kApplyNothing;
      }
    } else {
      m_timeEnd = AtTime(m_timeStart, hour, minute);
    }
  } else {
    // 2. A move.
    if (!m_pGrid->CanDropAt(&box)) return kApplyNothing;
    int nh = 0, nm = 0;
    m_pColumn->TimeFromY(box.top, nh, nm);
    const TimeValue S = GetStartTime();
    // Built on the first day of the series, so that it can be stored for all occurrences; a
    // split-off copy gets the same clock time on its own date.
    const TimeValue N = AtTime(S, nh, nm);
    startMoved = nh != occStart.hour || nm != occStart.minute;
    const TimeValue E = GetEndTime();
    const platform::LocalParts e = Parts(E);
    const platform::LocalParts occEnd = Parts(m_timeEnd);
    TimeValue NE = 0;
    // The box kept its start, but the stored end has another clock time than the one shown; the
    // stored end, without its seconds, is then set again in step 6.
    if (!startMoved && (e.hour != occEnd.hour || e.minute != occEnd.minute)) {
      endMoved = true;
      NE = E - e.second;
    }
    // 3.
    const int r = AskCurrentOrAll(GetRepeatKind(), false);
    if (r == kAskedCancel) {
      m_rect = m_rectSaved;
      return kApplyNothing;
    }
    // Measured before anything moves. Zero leaves the end of the series where it is.
    int lengthDays = 0;
    if (IsRepeating() && DayOf(GetRepeatEndDate()) < DayOf(rectables::maxDate()))
      lengthDays = platform::daysBetween(firstDay, GetRepeatEndDate());
    // 4.
    int endHour = e.hour, endMinute = e.minute;
    const bool toAll = r == kAskedAll || r == kAskedNot;
    if (IsUntimed() && box.top >= m_pGrid->TimedTop()) {
      if (toAll) {
        SetUntimed(0);
        // An untimed box dropped into the timed area has no length to keep, so it starts and ends
        // at the drop time. The converted flag stops later steps from setting a calculated end
        // over it.
        SetTimes(N, N);
        converted = true;
      } else if (r == kAskedCurrent) {
        split = SplitOff();
        if (split) {
          split->SetUntimed(0);
          const TimeValue t = AtTime(split->m_timeStart, nh, nm);
          split->SetTimes(t, t);
        }
      }
      m_pColumn->AdjustUntimedCount(-1);
    } else if (IsUntimed()) {
      if (r == kAskedCurrent) {
        split = SplitOff();
        if (split) {
          const TimeValue d = DayOf(split->m_timeStart);
          split->SetTimes(d, d);
          split->SetUntimed(1);
        }
      }
    } else {
      const platform::LocalParts sp = Parts(S);
      // How much earlier the box now starts; the end shifts by the same amount. Moving 9:30 to
      // 11:15 so that it starts at 10:45 gives -1 and -15, hence an end of 12:30. Moving 9:30 to
      // 10:00 so that it starts at 9:05 gives minute -25, which borrows an hour and becomes 9:35.
      const int dh = sp.hour - nh, dm = sp.minute - nm;
      if (dh != 0 || dm != 0) {
        endHour = e.hour - dh;
        endMinute = e.minute - dm;
        // An event in the last hour can end no later than 23:55, so its full hour is restored when
        // it moves away: 23:00 to 23:55, moved to 10:00, ends at 10:60, which is 11:00.
        if (sp.hour == 23 && endHour != 23 && endMinute == 55) {
          endMinute = 60;
        } else if (endMinute < 0) {
          endHour -= 1;
          endMinute += 60;
        }
        // The end stays within the day: 22:00 to 23:30, moved to 23:00, would end at 24:30 and is
        // held at 23:55.
        if (endHour * 100 + endMinute > 2355) {
          endHour = 23;
          endMinute = 55;
        }
      }
      if (r == kAskedCurrent) {
        split = SplitOff();
        if (split)
          split->SetTimes(AtTime(split->m_timeStart, nh, nm), AtTime(split->m_timeStart, endHour, endMinute));
      }
    }
    // 5. The day.
    const int centre = (box.left + box.right) / 2;
    const bool inColumn = centre >= m_pColumn->Rect().left && centre < m_pColumn->Rect().right;
    if (targetDate == -1 && inColumn && !startMoved && !endMoved) return step9();
    if (targetDate == -1) targetDate = m_pGrid->GetDateAt(&box);
    const bool realTarget = targetDate != -1;
    if (IsRepeating() && toAll) {
      // 6. All occurrences.
      const TimeValue D = DayOf(m_pColumn->Date());
      // Dropped on its own day, a later occurrence has changed its time alone, so the earlier
      // occurrences keep theirs and a new series begins here. On the first day, or on another day,
      // the whole series is changed below.
      if (realTarget && CompareDays(targetDate, D) == 0 && firstDay < D) {
        ForwardSplit f;
        f.description = GetDescription();
        f.note = GetNote();
        f.isPrivate = IsPrivate();
        f.alarm = IsAlarmSet();
        f.alarmUnit = GetAlarmAdvUnit();
        f.alarmAdvance = GetAlarmAdvTime();
        f.untimed = IsUntimed();
        const platform::LocalParts seriesStart = Parts(S);
        f.start = startMoved ? AtTime(D, nh, nm) : AtTime(D, seriesStart.hour, seriesStart.minute);
        f.end = AtTime(D, endHour, endMinute);
        const CRepeateDayInfo* rule = nullptr;
        if (GetRepeatInfo(rule) != rectables::RT_OK || !rule) return kApplyNothing;
        f.kind = rule->GetMyBrand();
        f.interval = rule->GetInterval();
        f.repeatEnd = rule->GetEndDate();
        f.ruleDate = targetDate;
        if (f.kind == rectables::eRepWeekly) {
          f.mask = static_cast<const rectables::CWeekly*>(rule)->GetWeekDays();
          calbook::MoveWeekday(&f.mask, firstDay, targetDate);
        }
        f.weekIndex = f.kind == rectables::eRepMonthlyByDay ? calbook::GetMonthlyWeekIndex(targetDate) : 0;
        f.oldSeriesEnd = platform::addDays(D, -1);
        const int done = SplitForward(f, nullptr);
        if (done != 0) return 2;
        // Without a record for the new series the whole series moves.
      }
      // Kept for the weekday change below, which needs the day the event had before MoveToDate.
      const TimeValue before = m_timeStart;
      if (startMoved && !converted) SetTimes(N, AtTime(N, endHour, endMinute));
      if (endMoved) SetTimes(m_timeStart, NE);
      const CRepeateDayInfo* rule = nullptr;
      if (GetRepeatInfo(rule) != rectables::RT_OK || !rule) return kApplyNothing;
      if (!realTarget) return 1;
      // The old values are still needed after the series has been moved, so they are read from a
      // copy and not from the rule inside the event.
      const std::unique_ptr<CRepeateDayInfo> old(rule->Clone());
      const platform::LocalParts t = Parts(targetDate);
      MoveToDate(t.year, t.month, t.day);
      RemoveAllExceptions();
      const TimeValue end = lengthDays ? platform::addDays(DayOf(targetDate), lengthDays) : old->GetEndDate();
      uint8_t mask = 0;
      if (old->GetMyBrand() == rectables::eRepWeekly) {
        mask = static_cast<const rectables::CWeekly&>(*old).GetWeekDays();
        calbook::MoveWeekday(&mask, before, m_timeStart);
      }
      const int weekIndex =
          old->GetMyBrand() == rectables::eRepMonthlyByDay ? calbook::GetMonthlyWeekIndex(targetDate) : 0;
      // Comes after the move because RuleEnds compares the end with the new start; the other way
      // round, a series could stop repeating by mistake.
      SetRepeatKind(old->GetMyBrand(), targetDate, old->GetInterval(), end, mask, weekIndex,
                    calbook::WeekStart());
    } else if (IsRepeating() && r == kAskedCurrent) {
      // 7. This occurrence.
      if (!realTarget) return 1;
      const platform::LocalParts t = Parts(targetDate);
      // The copy already got its clock times in step 4, so just its day is changed here.
      if (split)
        split->PlaceOnDate(t.year, t.month, t.day);
      else
        MoveToDate(t.year, t.month, t.day);
    } else {
      // 8. A single event.
      if (startMoved && !converted) SetTimes(N, AtTime(N, endHour, endMinute));
      m_pGrid->MoveEventToColumn(this, &box);
    }
  }
  return step9();
}
