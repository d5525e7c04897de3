// What OK in Edit Event does to an event: the new description, times, date, alarm,
// private mark, note and repeat rule, each asked once for a repeating event (this
// occurrence or all of them) and written to the series, a split-off occurrence or a
// forward split; the answer tells the grid what to redraw.
#include "calbookdialogs.h"
#include "datehelpers.h"
#include "daycolumn.h"
#include "eventedit.h"
#include "eventgrid.h"
#include "eventitem.h"
#include "forwardsplit.h"
#include "module.h"

using calbook::AtTime;
using calbook::Beep;
using calbook::CompareDays;
using calbook::Dialogs;
using platform::TimeValue;

struct CEventItem::EditState {
  calbook::EventDialogResult res;
  TimeValue occStart0 = 0;  // the occurrence start before the edit
  TimeValue firstDay = 0;   // the series' first day
  // The new start, without its seconds, and the new end as the dialog gave them. Step 17 may move
  // ns to another day.
  TimeValue ns = 0;
  TimeValue ne = 0;
  bool dateChanged = false;
  bool timeChanged = false;
  bool becameUntimed = false;
  bool alarmChanged = false;
  bool privateChanged = false;
  bool wasRepeating = false;
  // The answer of AskCurrentOrAll, written only by ask(); it means something only once asked is
  // true.
  int r = 0;
  bool asked = false;
  // Set only if the series has a real end date that the dialog left alone; 0 means no length to
  // keep. A series from the 1st to the 11th gives 10, so moved to the 5th it ends on the 15th.
  int lengthDays = 0;  // the series' length in days, to keep when it moves
  // The kEdit flags gathered by the steps and returned to the caller.
  int bits = 0;
  // Becomes kEditChangedInPlace in step 19, but only where no repeat rule is or was involved.
  bool changed = false;
  // The single occurrence cut out of the series, made by the first step that needs it and shared
  // by the later ones.
  CEventItem* split = nullptr;
};

// Returns 0 if there is no dialog or it was cancelled, -1 if the description could not be stored,
// kEditDeleteEmpty for an event left empty, and otherwise what EditEventSteps returns.
int CEventItem::EditEvent() {
  calbook::CalbookDialogs* dialogs = Dialogs();
  if (!dialogs) {
    Beep();
    return 0;
  }
  CEventEdit* editor = Editor();
  // 1. What the in-place editor holds goes into the event first.
  if (editor && (!m_pRecord ? !editor->GetWindowText().isEmpty() : editor->IsActive())) {
    // The grid has one editor for its events, so for an event with a record its text counts only
    // while it is active; without a record any text in it is enough.
    const QString text = editor->GetWindowText();
    if (text != GetDescription() && SetDescription(text) == -1) return -1;
  }
  EditState s;
  // Kept now because the steps move m_timeStart, and step 16 still needs the old day to shift the
  // weekdays.
  s.occStart0 = m_timeStart;
  s.firstDay = platform::localMidnight(GetStartTime());
  calbook::EventDialogRequest request;
  request.item = this;
  request.existing = 1;
  request.date = platform::localMidnight(m_timeStart);
  request.description = GetDescription();
  if (!dialogs->EditEvent(request, s.res)) {
    // A cancel undoes nothing from step 1: the text taken from the editor stays in the event.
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

// Runs once the event has a record. The order matters: later steps read times, rule and flags that
// earlier ones have changed. Returns 1 if the user cancels the question about the occurrences.
int CEventItem::EditEventSteps(EditState& s) {
  const calbook::EventDialogResult& res = s.res;
  // 4.-5. What changed.
  s.ns = res.start - platform::splitLocal(res.start).second;
  s.ne = res.end;
  const platform::LocalParts occStart = platform::splitLocal(m_timeStart),
                             occEnd = platform::splitLocal(m_timeEnd);
  const platform::LocalParts nsParts = platform::splitLocal(s.ns), neParts = platform::splitLocal(s.ne);
  // Compared with the edited occurrence, not with the first day of the series.
  s.dateChanged = CompareDays(s.ns, m_timeStart) != 0;
  if (!res.noTime)
    s.timeChanged = IsUntimed() || nsParts.hour != occStart.hour || nsParts.minute != occStart.minute ||
                    neParts.hour != occEnd.hour || neParts.minute != occEnd.minute;
  s.becameUntimed = !IsUntimed() && res.noTime;
  s.alarmChanged = res.alarm != IsAlarmSet() || res.alarmUnit != GetAlarmAdvUnit() ||
                   res.alarmAdvance != GetAlarmAdvTime();
  s.privateChanged = (res.isPrivate != 0) != (IsPrivate() != 0);
  // Remembered because step 16 may take the rule away, and the grid must then still reload.
  s.wasRepeating = IsRepeating();
  const int K = res.repeatKind;
  // Asks at most once; later calls repeat the first answer. False means cancelled, and the caller
  // returns at once.
  auto ask = [&]() {
    if (s.asked) return true;
    s.r = AskCurrentOrAll(K, false);
    s.asked = true;
    return s.r != kAskedCancel;
  };
  // An event for which no choice was needed is handled like a whole series.
  auto all = [&] { return s.r == kAskedAll || s.r == kAskedNot; };
  auto current = [&] { return s.r == kAskedCurrent; };
  // Gives null if no copy could be made; the callers test this and then leave the occurrence
  // alone.
  auto splitCopy = [&]() {
    if (!s.split) s.split = SplitOff();
    return s.split;
  };
  // 6.
  if (s.dateChanged || s.timeChanged || s.becameUntimed || s.alarmChanged || s.privateChanged) {
    // Comes before the first write of these steps, so a cancel here leaves the event as it was.
    if (!ask()) return 1;
  }
  // 7. The series' length, kept when the series moves.
  if (IsRepeating() && s.dateChanged &&
      platform::localMidnight(GetRepeatEndDate()) < platform::localMidnight(rectables::maxDate()) &&
      !res.endDateChanged)
    s.lengthDays = platform::daysBetween(s.firstDay, GetRepeatEndDate());
  // 8. A change for all occurrences from a later one: the series ends before it.
  if (IsRepeating() && !current() && !s.dateChanged &&
      (K != GetRepeatKind() || res.ruleChanged || s.timeChanged || s.alarmChanged)) {
    // The edited day lies after the first day, so earlier occurrences must keep the old rule: the
    // old series is cut and a new one starts at ns.
    if (s.firstDay < platform::localMidnight(s.ns)) {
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
        // WeekOfMonth counts from one and weekIndex from zero: the third week gives n = 3 and
        // index 2.
        calbook::WeekOfMonth(n, s.ns);
        f.weekIndex = n - 1;
      }
      // The old series ends the day before the new one starts: with ns on the 15th at 14:00, its
      // end is midnight of the 14th.
      f.oldSeriesEnd = platform::addDays(platform::localMidnight(s.ns), -1);
      f.markOldModified = true;
      const int done = SplitForward(f, nullptr);
      // The new series already holds all the changes, so the steps below must not apply them to
      // the old one as well.
      if (done != 0) {
        if (EditorActive()) PlaceEditor();
        return kEditReload;
      }
      // No record for the new series: the series itself takes the change.
      s.bits |= kEditReload;
    }
    // Not a date the user changed: the flag makes steps 11 and 16 write the date and the rule
    // again. Step 7 has already passed, so lengthDays is 0 and the end comes from the dialog.
    s.dateChanged = true;
  }
  // 9. Description.
  if (res.description != GetDescription()) {
    // The open editor gets the same text, because the next EditEvent would write its content back
    // into the event.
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
      // The copy has its new date and times now, which is why step 11 leaves out events that
      // became untimed.
      s.split->SetTimes(s.ns, s.ne);
    }
    s.changed = true;
  }
  // 11. Another date.
  if (s.dateChanged) {
    const platform::LocalParts d = platform::splitLocal(s.ns);
    if (all() && IsRepeating()) {
      MoveToDate(d.year, d.month, d.day);
      if (s.lengthDays) SetRepeatEndDate(platform::addDays(platform::localMidnight(s.ns), s.lengthDays));
      // The exceptions belong to days of the old series and mean nothing once it has moved.
      RemoveAllExceptions();
      s.bits |= kEditReload | kEditDateMoved;
    } else if (all()) {
      PlaceOnDate(d.year, d.month, d.day);
      s.bits |= kEditDateMoved;
    } else if (current() && !s.split && !s.becameUntimed && splitCopy()) {
      // Reached only if no copy existed yet, so a change of date alone also splits off the
      // occurrence.
      s.split->SetTimes(s.ns, s.ne);
    }
  }
  // 12. Other times.
  if (s.timeChanged && !s.becameUntimed) {
    if (all()) {
      if (IsUntimed()) {
        SetUntimed(0);
        // One event fewer in the column's untimed band; step 20 does the opposite.
        if (m_pColumn) m_pColumn->AdjustUntimedCount(-1);
      }
      // Sets only the hours and minutes, the date being settled by step 11.
      SetTimeOfDay(nsParts.hour, nsParts.minute, neParts.hour, neParts.minute);
      s.changed = true;
    } else if (current() && splitCopy()) {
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
    // On or off is settled above; this also writes a change of unit or advance time alone.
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
    // Step 6 does not look at the note, so this can be the first time the question comes up.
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
  // Read before step 16 writes the rule, so that step 18 can still tell whether the end date is
  // new.
  const TimeValue oldEnd = GetRepeatEndDate();
  if (ruleStep) {
    // Step 11 has already moved m_timeStart, so the kept length is counted from the new first day.
    const TimeValue E =
        s.lengthDays ? platform::addDays(platform::localMidnight(m_timeStart), s.lengthDays) : res.repeatEnd;
    uint8_t mask = res.dayMask;
    int weekIndex = res.weekIndex;
    if (res.dateChanged && s.r == kAskedAll) {
      // The weekdays follow the move, from the old day of the occurrence to the present one.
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
    // Searching from midnight lets the day of ns itself count. If the rule allows only Wednesdays
    // and ns is Monday the 1st, next is the 3rd and the series moves there.
    TimeValue next = 0;
    if (m_pRecord->CalcNextOccurrance(platform::localMidnight(s.ns), next) == rectables::RT_OK &&
        CompareDays(next, s.ns) != 0) {
      const platform::LocalParts n = platform::splitLocal(next);
      MoveToDate(n.year, n.month, n.day);
      RemoveAllExceptions();
      s.bits |= kEditReload | kEditDateMoved;
      s.ns = AtTime(next, nsParts.hour, nsParts.minute);
    }
  }
  // 18. A new end date of a changed rule.
  if (K != 0 && res.ruleChanged && res.repeatEnd != oldEnd) {
    // With dateChanged set, step 11 has already dealt with the date.
    if (!s.dateChanged) {
      const platform::LocalParts d = platform::splitLocal(s.ns);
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
    if (EditorActive()) Editor()->SetActive(0);
    // The count must go up first: AddUntimedLine compares it with the lines there are, and Layout
    // then places the box in the band.
    m_pColumn->AdjustUntimedCount(1);
    if (m_pGrid) m_pGrid->AddUntimedLine();
    m_pColumn->Layout();
    if (m_pGrid) m_pGrid->update(m_pColumn->Rect().ToQRect().adjusted(-1, -1, 1, 1));
  }
  if (s.split && m_pColumn) {
    // The new times are in the split copy, not in this item, so its box is set from the dialog's
    // hours.
    m_pColumn->YFromTime(nsParts.hour, nsParts.minute, m_rect.top);
    m_pColumn->YFromTime(neParts.hour, neParts.minute, m_rect.bottom);
  }
  // Last, so that the editor is placed over the final box.
  if (EditorActive()) PlaceEditor();
  return s.bits;
}
