// The note and alarm of an event from the grid's commands: the note dialog and the
// Alarm Settings dialog, with the questions a repeating event asks (attach, change or
// delete the note; change the alarm for this occurrence or all of them).
#include "calbookdialogs.h"
#include "calbookstrings.h"
#include "datehelpers.h"
#include "deskcore/ui/noteeditdlg.h"
#include "eventitem.h"
#include "forwardsplit.h"
#include "module.h"
#include "platform/messagebox.h"

using calbook::AtTime;
using calbook::Beep;
using calbook::Dialogs;
using platform::TimeValue;
using rectables::CRepeateDayInfo;

namespace {

// A question through the module's dialogs; a missing dialog beeps and cancels.
int Ask(uint32_t messageId) {
  calbook::CalbookDialogs* dialogs = Dialogs();
  if (!dialogs) {
    Beep();
    return platform::IDCANCEL;
  }
  return dialogs->RepeatChoice(messageId, false);
}

}  // namespace

int CEventItem::EditNote(QWidget* parent) {
  CNoteEditDlg dialog(GetNoteTitle(), parent);
  dialog.m_strNote = GetNote();
  int attach = 0;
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
    if (attach != 0) return 0;
    const int r = Ask(calbook::IDS_ASK_CHANGE_NOTE);
    if (r == platform::IDCANCEL) return 4;
    if (r == calbook::ID_REPEAT_ALL) {
      SetNote(note);
      return 3;
    }
    return r == calbook::ID_REPEAT_CURRENT ? onCopy(note) : 0;
  }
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
  const TimeValue firstDay = platform::localMidnight(GetStartTime());
  const TimeValue occurrenceDay = platform::localMidnight(m_timeStart);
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
  const platform::LocalParts seriesStart = platform::splitLocal(GetStartTime());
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
  f.repeatEnd = rule->GetEndDate();
  if (f.kind == rectables::eRepWeekly) {
    f.mask = static_cast<const rectables::CWeekly*>(rule)->GetWeekDays();
    calbook::MoveWeekday(&f.mask, GetStartTime(), f.start);
  }
  if (f.kind == rectables::eRepMonthlyByDay) f.weekIndex = calbook::GetMonthlyWeekIndex(occurrenceDay);
  SplitForward(f, nullptr);
  return 3;
}
