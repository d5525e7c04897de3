// A finished drag of an event box: a resize moves the end, a move the start and the
// day; a repeating event asks whether this occurrence or all of them move (all of them
// from a later occurrence is a forward split).
#include <memory>

#include "datehelpers.h"
#include "daycolumn.h"
#include "eventedit.h"
#include "eventgrid.h"
#include "eventitem.h"
#include "forwardsplit.h"
#include "module.h"

using calbook::AtTime;
using calbook::CompareDays;
using platform::TimeValue;
using rectables::CRepeateDayInfo;

// Tells a resize from a move by the height alone: a box as high as m_rectSaved has been moved. A
// move takes the new start from the box's top, gets the answer for a repeating event, works out
// the new end, and then places the day for the series, the split-off occurrence or the single
// event. Only paths that end in step9 store the box in m_rectSaved.
int CEventItem::ApplyTrack(CRect box, TimeValue targetDate) {
  CEventEdit* editor = Editor();
  const bool editorWasActive = editor && editor->IsActive();
  if (editorWasActive) editor->SetActive(0);
  if (!m_pColumn || !m_pGrid) return kApplyNothing;
  // Both values are taken before any change: step9 goes by what the event was, and the series'
  // length is measured from its old first day.
  const bool wasRepeating = IsRepeating();
  const TimeValue firstDay = platform::localMidnight(GetStartTime());
  bool startMoved = false, endMoved = false;
  bool converted = false;
  CEventItem* split = nullptr;
  auto finish = [&](int result) {
    if (editorWasActive && editor) {
      PlaceEditor();
      editor->SetActive(1);
    }
    m_rectSaved = box;
    return result;
  };
  // targetDate is captured by reference, so a date found by GetDateAt further down counts here
  // too.
  auto step9 = [&]() {
    if (wasRepeating) return finish(2);
    if (targetDate != -1 && m_pGrid->PaneId() == 5300) return finish(2);
    if (m_pColumn) m_pColumn->Invalidate(true);
    return finish(1);
  };

  const platform::LocalParts occStart = platform::splitLocal(m_timeStart);
  // 1. A resize: only the end moves.
  if (box.Height() != m_rectSaved.Height()) {
    int hour = 0, minute = 0;
    m_pColumn->TimeFromY(box.bottom, hour, minute);
    // The bottom at or past the end of the day (where TimeFromY holds the hour at 23).
    int dayEnd = 0;
    m_pColumn->YFromTime(24, 0, dayEnd);
    if (hour < occStart.hour) {
      // With a start at 10:15 and a bottom at 9:40, AtTime gets hour 10 and minute 60.
      hour = occStart.hour;
      minute = 60;
    } else if (box.bottom >= dayEnd || hour * 100 + minute > 2355) {
      hour = 23;
      minute = 55;
    }
    if (m_pRecord) {
      // Keeps the date of the stored end and replaces its time of day.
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
    // The dropped time on the day of the stored start; for a series that is its first day, not the
    // day of the dragged occurrence.
    const TimeValue N = AtTime(S, nh, nm);
    startMoved = nh != occStart.hour || nm != occStart.minute;
    const TimeValue E = GetEndTime();
    const platform::LocalParts e = platform::splitLocal(E);
    const platform::LocalParts occEnd = platform::splitLocal(m_timeEnd);
    TimeValue NE = 0;
    // The start stayed, but the stored end has another time of day than this occurrence: NE is the
    // stored end without its seconds.
    if (!startMoved && (e.hour != occEnd.hour || e.minute != occEnd.minute)) {
      endMoved = true;
      NE = E - e.second;
    }
    // 3.
    const int r = AskCurrentOrAll(GetRepeatKind(), false);
    // The answer comes before any change to the event, so a cancel has only the box to put back.
    if (r == kAskedCancel) {
      m_rect = m_rectSaved;
      return kApplyNothing;
    }
    // Stays 0 for a series without an end before maxDate; step 6 then keeps the old end date.
    int lengthDays = 0;
    if (IsRepeating() &&
        platform::localMidnight(GetRepeatEndDate()) < platform::localMidnight(rectables::maxDate()))
      lengthDays = platform::daysBetween(firstDay, GetRepeatEndDate());
    // 4.
    int endHour = e.hour, endMinute = e.minute;
    const bool toAll = r == kAskedAll || r == kAskedNot;
    if (IsUntimed() && box.top >= m_pGrid->TimedTop()) {
      if (toAll) {
        SetUntimed(0);
        // A converted event starts and ends at the dropped time. The converted flag keeps the
        // later steps from giving it an end worked out from its untimed hours.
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
          const TimeValue d = platform::localMidnight(split->m_timeStart);
          split->SetTimes(d, d);
          split->SetUntimed(1);
        }
      }
    } else {
      const platform::LocalParts sp = platform::splitLocal(S);
      // The end shifts by as much as the start: 9:30 to 10:15 dropped at 11:00 gives 12:-15, which
      // the borrow turns into 11:45. Minutes above 59 are not carried here but go to AtTime as
      // they are.
      const int dh = sp.hour - nh, dm = sp.minute - nm;
      if (dh != 0 || dm != 0) {
        endHour = e.hour - dh;
        endMinute = e.minute - dm;
        // An end at 23:55 may stand for midnight, so away from hour 23 it counts as the full hour:
        // 23:00 to 23:55 dropped at 10:00 ends at 10:60.
        if (sp.hour == 23 && endHour != 23 && endMinute == 55) {
          endMinute = 60;
        } else if (endMinute < 0) {
          endHour -= 1;
          endMinute += 60;
        }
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
      const TimeValue D = platform::localMidnight(m_pColumn->Date());
      // Only the time changed, on a later occurrence. Earlier days keep the old times: a daily
      // series from the 1st, dragged on the 10th, ends on the 9th and a new one starts on the
      // 10th. A drop on another day moves the whole series instead.
      if (realTarget && CompareDays(targetDate, D) == 0 && firstDay < D) {
        ForwardSplit f;
        f.description = GetDescription();
        f.note = GetNote();
        f.isPrivate = IsPrivate();
        f.alarm = IsAlarmSet();
        f.alarmUnit = GetAlarmAdvUnit();
        f.alarmAdvance = GetAlarmAdvTime();
        f.untimed = IsUntimed();
        const platform::LocalParts seriesStart = platform::splitLocal(S);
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
      // The weekday shift below needs the occurrence's start from before SetTimes and MoveToDate.
      const TimeValue before = m_timeStart;
      if (startMoved && !converted) SetTimes(N, AtTime(N, endHour, endMinute));
      if (endMoved) SetTimes(m_timeStart, NE);
      const CRepeateDayInfo* rule = nullptr;
      if (GetRepeatInfo(rule) != rectables::RT_OK || !rule) return kApplyNothing;
      if (!realTarget) return 1;
      // A copy, because the old kind, interval, end and weekdays are still read after the event
      // has been moved.
      const std::unique_ptr<CRepeateDayInfo> old(rule->Clone());
      const platform::LocalParts t = platform::splitLocal(targetDate);
      MoveToDate(t.year, t.month, t.day);
      RemoveAllExceptions();
      // The series keeps its length: first day the 3rd and end the 17th make 14 days, so a target
      // on the 5th ends it on the 19th.
      const TimeValue end =
          lengthDays ? platform::addDays(platform::localMidnight(targetDate), lengthDays) : old->GetEndDate();
      uint8_t mask = 0;
      if (old->GetMyBrand() == rectables::eRepWeekly) {
        mask = static_cast<const rectables::CWeekly&>(*old).GetWeekDays();
        // Must follow MoveToDate, as m_timeStart is read here as the new day.
        calbook::MoveWeekday(&mask, before, m_timeStart);
      }
      const int weekIndex =
          old->GetMyBrand() == rectables::eRepMonthlyByDay ? calbook::GetMonthlyWeekIndex(targetDate) : 0;
      SetRepeatKind(old->GetMyBrand(), targetDate, old->GetInterval(), end, mask, weekIndex,
                    calbook::WeekStart());
    } else if (IsRepeating() && r == kAskedCurrent) {
      // 7. This occurrence.
      if (!realTarget) return 1;
      // Step 4 has already set the split-off event's times, so only its day is left. If SplitOff
      // gave nothing, this event itself moves.
      const platform::LocalParts t = platform::splitLocal(targetDate);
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
