/*
 * Turns each request of the calendar into a dialog: the request's values are copied into the
 * dialog's members, DoModal runs it, and the members are copied out into the result. Edit Event,
 * Alarm Settings and Purge Events write the result only after OK, so a cancel leaves the caller's
 * values alone. Find is the exception: it is modeless, outlives the call and reports through a
 * signal.
 */
#include "moduledialogs.h"

#include <memory>

#include "alarmsettingsdlg.h"
#include "calbookview.h"
#include "calendarfinddlg.h"
#include "editeventdlg.h"
#include "eventgrid.h"
#include "eventitem.h"
#include "module.h"
#include "purgeeventsdlg.h"
#include "repeatscopedlg.h"
#include "timeedit.h"

namespace calbook {

namespace {

// Finds the parent window for an item's dialog. No item, or an item that is in no grid, gives
// null, and the dialog then runs without a parent.
QWidget* GridOf(const CEventItem* item) {
  return item && item->m_pGrid ? static_cast<QWidget*>(item->m_pGrid) : nullptr;
}

}  // namespace

int ModuleDialogs::RepeatChoice(uint32_t messageId, bool disableAll) {
  CRepeatScopeDlg dialog(messageId, disableAll ? 1 : 0);
  return dialog.DoModal();
}

int ModuleDialogs::MonthlyRepeatLastWeek() {
  // Whatever way the question ends, its choice counts ("4th week" unless changed).
  CMonthlyRepeatDlg dialog;
  dialog.DoModal();
  return dialog.m_nChoice;
}

bool ModuleDialogs::EditEvent(const EventDialogRequest& request, EventDialogResult& result) {
  CEditEventDlg dialog(request.item, request.existing, GridOf(request.item));
  // These must be set before DoModal, which works on the dialog's members while it runs.
  dialog.m_strDescription = request.description;
  dialog.m_lNewEventDate = request.date;
  dialog.m_bSelectAllOnOpen = request.keepSelection ? 1 : 0;
  if (dialog.DoModal() != platform::IDOK) return false;
  result.description = dialog.m_strDescription;
  result.note = dialog.m_strNote;
  result.start = dialog.Start();
  result.end = dialog.End();
  // An hour of -1 is how the dialog says that no start time was given. The start and end values
  // are copied in that case too, so callers must look at noTime before they use the hour.
  result.noTime = dialog.StartHour() == -1;
  result.alarm = dialog.m_bAlarm;
  result.alarmAdvance = dialog.m_nAlarmAdvance;
  result.alarmUnit = dialog.m_nAlarmUnit;
  result.isPrivate = dialog.m_bPrivate;
  result.repeatKind = dialog.m_nRepeatKind;
  result.interval = dialog.m_nInterval;
  result.repeatEnd = dialog.m_lRepeatEndDate;
  result.dayMask = dialog.m_nWeekdayMask;
  result.weekIndex = dialog.m_nMonthlyWeek;
  result.dateChanged = dialog.m_bDateChanged != 0;
  result.ruleChanged = dialog.m_bRepeatChanged != 0;
  result.endDateChanged = dialog.m_bEndDateChanged != 0;
  // The date as entered is split into calendar parts and travels beside start and end, so the
  // caller can check or apply the day separately from the times.
  const platform::LocalParts date = platform::splitLocal(dialog.EnteredDate());
  result.year = date.year;
  result.month = date.month;
  result.day = date.day;
  result.validDate = true;
  return true;
}

bool ModuleDialogs::AlarmSettings(CEventItem* item, AlarmDialogResult& result) {
  CAlarmSettingsDlg dialog(item, GridOf(item));
  if (dialog.DoModal() != platform::IDOK) return false;
  result.alarm = dialog.m_bAlarm;
  result.unit = dialog.m_nUnit;
  result.advance = dialog.m_nAdvance;
  return true;
}

bool ModuleDialogs::PurgeEvents(int archive, int archiveOpen, PurgeDialogResult& result) {
  CPurgeEventsDlg dialog;
  // Both flags are inputs to the dialog, but only the archive choice is read back, together with
  // the age index.
  dialog.m_bArchive = archive;
  dialog.m_bHideArchive = archiveOpen;
  if (dialog.DoModal() != platform::IDOK) return false;
  result.archive = dialog.m_bArchive;
  result.ageIndex = dialog.m_nAgeIndex;
  return true;
}

CalbookFindDialog* ModuleDialogs::OpenFind(CCalbookView* view) {
  auto dialog = std::make_unique<CCalendarFindDlg>();
  CCalendarFindDlg* find = dialog.get();
  // The view is the connection's context, so the link ends when the view is destroyed. The dialog
  // is the sender, so the captured pointer cannot be used after the dialog is gone. Each signal is
  // turned into a fresh FindRequest holding the dialog's state at that moment.
  QObject::connect(find, &COrvoFindReplaceDlg::findReplace, view, [view, find] {
    FindRequest request;
    request.findNext = find->FindNext();
    request.closing = find->IsTerminating();
    request.text = find->GetFindString();
    request.matchCase = find->MatchCase();
    request.wholeWord = find->MatchWholeWord();
    view->OnFindRequest(request);
  });
  // Until Create succeeds the unique_ptr still owns the dialog, so the early return destroys it
  // and its connection. Ownership is let go only after that.
  if (!find->Create(true, QString(), QString(),
                    COrvoFindReplaceDlg::FR_DOWN | COrvoFindReplaceDlg::FR_HIDEUPDOWN, view))
    return nullptr;
  // Shown, the dialog belongs to the view and deletes itself when it closes; the view
  // forgets it on the closing request.
  return dialog.release();
}

}  // namespace calbook
