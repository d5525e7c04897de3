// The view's find: the module's own Find dialog and the program's find across modules
// both run through FindNextEvent over the calendar table in start order, which also
// shows the found event in the current pane; go-to of a found item.
#include <QApplication>

#include "calbookdialogs.h"
#include "calbookdoc.h"
#include "calbookpane.h"
#include "calbookstrings.h"
#include "calbookview.h"
#include "deskcore/deskmessages.h"
#include "deskcore/globalfind.h"
#include "deskcore/intltime.h"
#include "deskcore/options.h"
#include "deskcore/strings.h"
#include "deskcore/textutil.h"
#include "deskcore/ui/uistrings.h"
#include "eventgrid.h"
#include "module.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "rectables/calbook.h"

using platform::TimeValue;
using rectables::CCalBkRecord;

namespace {

// Restores the cursor on every way out of a search. Override cursors are stacked, so a copy would
// restore once too often; copying is therefore deleted.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// OnFind and ResetGlobalFind store this answer in m_bFindHidePrivate, so one search keeps the same
// rule even if the option changes while it runs.
int HidePrivateNow() {
  const CDesktopOptions* options = DeskGetOptions();
  return options && !options->IsShowingPrivate() ? 1 : 0;
}

// The date with the event's start time of day.
TimeValue AtStartTime(TimeValue date, const CCalBkRecord& record) {
  // Built from local date parts instead of adding seconds to midnight, so the clock time survives
  // a daylight saving change: 3 May with an event first held on 1 January at 14:30 gives 3 May
  // 14:30.
  const platform::LocalParts d = platform::splitLocal(date);
  const platform::LocalParts t = platform::splitLocal(record.GetStartTime());
  return platform::makeLocal(d.year, d.month, d.day, t.hour, t.minute, t.second);
}

// The word of the repetition for the global find's detail line.
QString RepeatWord(const CCalBkRecord& record) {
  const rectables::CRepeateDayInfo* rule = nullptr;
  if (record.GetRepeateInfo(rule) != rectables::RT_OK || !rule) return QString();
  // Two pairs of kinds share a word: 3 and 4 are both monthly, 5 and 6 both yearly.
  switch (rule->GetMyBrand()) {
    case 1:
      return calbook::Text(calbook::IDS_REPEAT_DAILY);
    case 2:
      return calbook::Text(calbook::IDS_REPEAT_WEEKLY);
    case 3:
    case 4:
      return calbook::Text(calbook::IDS_REPEAT_MONTHLY);
    case 5:
    case 6:
      return calbook::Text(calbook::IDS_REPEAT_YEARLY);
    default:
      return QString();
  }
}

}  // namespace

// m_findWindow guards the dialog pointer: once it is empty the result is null, whatever m_pFindDlg
// still holds.
calbook::CalbookFindDialog* CCalbookView::FindDialog() const { return m_findWindow ? m_pFindDlg : nullptr; }

// Without a table both pointers stay null. The record count is kept so that FindNextEvent can
// notice added or removed records and start over.
void CCalbookView::MakeFindIterator() {
  m_pFindIter.reset();
  m_pFindRecord.reset();
  rectables::CCalBkTable* table = GetTable();
  if (!table) return;
  m_pFindIter = std::make_unique<rectables::CCalBkIterator>(table);
  m_pFindIter->SortByStartDate();
  m_pFindRecord = std::make_unique<CCalBkRecord>(table);
  m_nFindCount = table->GetRecordCount();
}

void CCalbookView::DropFindIterator() {
  m_pFindIter.reset();
  m_pFindRecord.reset();
}

void CCalbookView::OnFind() {
  if (calbook::CalbookFindDialog* open = FindDialog()) {
    open->Window()->activateWindow();
    open->Window()->setFocus(Qt::OtherFocusReason);
    return;
  }
  MakeFindIterator();
  // Kept apart from m_timeCurrent because ShowFoundEvent moves that date during the search, and
  // GetShownOccurrence needs a fixed starting day.
  m_timeFindStart = m_timeCurrent;
  m_bFindHidePrivate = HidePrivateNow();
  calbook::CalbookDialogs* dialogs = calbook::Dialogs();
  calbook::CalbookFindDialog* dialog = nullptr;
  {
    // The module's resources are in force only while the dialog is being opened; the block ends
    // that before the result is examined.
    CDllResourceHandler resources(calbook::Resources());
    if (dialogs) dialog = dialogs->OpenFind(this);
  }
  if (!dialog || !dialog->Window()) {
    platform::MessageBeep(0xFFFFFFFF);
    DropFindIterator();
    return;
  }
  m_pFindDlg = dialog;
  m_findWindow = dialog->Window();
}

void CCalbookView::OnFindRequest(const calbook::FindRequest& request) {
  // Closing is handled before anything else and clears the dialog pointers, the iterator and the
  // text, so the next OnFind begins from nothing.
  if (request.closing) {
    m_pFindDlg = nullptr;
    m_findWindow.clear();
    DropFindIterator();
    m_strLastFind.clear();
    return;
  }
  if (!request.findNext || request.text.isEmpty()) return;
  int restart = 0;
  // Only a different text restarts the search. Changing just the case or whole-word setting
  // continues after the last found event.
  if (request.text != m_strLastFind) {
    m_strLastFind = request.text;
    restart = 1;
  }
  const int result = FindNextEvent(request.matchCase ? 1 : 0, request.wholeWord ? 1 : 0, restart);
  if (result == 1) return;
  const QString text =
      result == 2 ? calbook::Text(calbook::IDS_NOT_FOUND, {request.text})
                  : platform::FormatString(deskcore::ui::LoadUiString(deskcore::ui::IDS_NO_MORE_OCCURRENCES),
                                           {request.text});
  if (calbook::CalbookFindDialog* dialog = FindDialog()) dialog->ShowNotFound(text);
  // The next Find Next starts again from the first event.
  m_strLastFind.clear();
}

// Searches for m_strLastFind, which the caller must set first. Returns 1 when an event was found
// and shown, 2 when a search from the first event found nothing, and 3 when a continued one found
// no more. The iterator stays on the found record, so the next call carries on behind it.
int CCalbookView::FindNextEvent(int matchCase, int wholeWord, int restart) {
  WaitCursor wait;
  rectables::CCalBkTable* table = GetTable();
  if (!table) return 2;
  if (!m_pFindIter || table->GetRecordCount() != m_nFindCount) {
    // A search over a changed table starts again from the first event.
    MakeFindIterator();
    restart = 1;
  }
  CCalBkRecord& record = *m_pFindRecord;
  long rc = restart ? m_pFindIter->FindFirst(record) : m_pFindIter->FindNext(record);
  TimeValue shown = 0;
  bool found = false;
  for (; rc == rectables::RT_OK; rc = m_pFindIter->FindNext(record)) {
    if (record.IsArchived() || (m_bFindHidePrivate && record.IsPrivate())) continue;
    const bool matches =
        CompareStrings(m_strLastFind, record.GetDescription(), matchCase, wholeWord, 0) >= 0 ||
        CompareStrings(m_strLastFind, record.GetNote(), matchCase, wholeWord, 0) >= 0;
    if (!matches) continue;
    // A single event is shown at its own start. A matching series counts as found only if it has
    // an occurrence to show; otherwise the loop goes on to the next record.
    if (!record.IsRepeatingEvt()) {
      shown = record.GetStartTime();
      found = true;
      break;
    }
    TimeValue occurrence = 0;
    if (GetShownOccurrence(record, occurrence)) {
      shown = AtStartTime(occurrence, record);
      found = true;
      break;
    }
  }
  calbook::CalbookFindDialog* dialog = FindDialog();
  if (!found) {
    if (dialog) {
      dialog->SetDescription(QString());
      dialog->SetNote(QString());
      dialog->SetEventTime(-1, -1);
    }
    return restart ? 2 : 3;
  }
  // The record's end time belongs to the first occurrence, so the length is added to the shown
  // start instead: 14:00 to 15:30 in January, shown on 3 May at 14:00, ends on 3 May at 15:30.
  if (dialog) {
    if (record.IsUnTimed())
      dialog->SetEventTime(-1, shown);
    else
      dialog->SetEventTime(shown, shown + (record.GetEndTime() - record.GetStartTime()));
    dialog->SetDescription(record.GetDescription());
    dialog->SetNote(record.GetNote());
  }
  ShowFoundEvent(record, shown);
  return 1;
}

bool CCalbookView::GetShownOccurrence(const CCalBkRecord& record, TimeValue& occurrence) const {
  // Starting a day early keeps the start day itself among the candidates.
  TimeValue from = record.GetStartTime();
  IncrDate(from, -1);
  TimeValue next = 0;
  // The first occurrence that is no exception is the fallback.
  for (;;) {
    // Failure here means that no occurrence is left that is not an exception, so the series cannot
    // be shown at all.
    if (record.CalcNextOccurrance(from, next) != rectables::RT_OK) return false;
    if (!record.IsException(next)) break;
    from = platform::addDays(next, 1);
  }
  // Take a series on Mondays the 1st, 8th and 15th and a search begun on the 10th: the fallback is
  // the 1st, the loop starts at midnight of the 10th and returns the 15th. Had the series ended on
  // the 8th, the loop would find nothing and the 1st would be returned.
  const TimeValue fallback = next;
  // The first one from the day the search began on.
  for (from = std::max(next, platform::localMidnight(m_timeFindStart));
       record.CalcNextOccurrance(from, next) == rectables::RT_OK && next < rectables::maxDate();
       from = platform::addDays(next, 1)) {
    if (!record.IsException(next) && next >= m_timeFindStart) {
      occurrence = next;
      return true;
    }
  }
  occurrence = fallback;
  return true;
}

void CCalbookView::ShowFoundEvent(const CCalBkRecord& record, TimeValue date) {
  if (!m_pPane) return;
  // 0 and -1 form an empty range. A pane that does not fill it in fails the test below for every
  // date and is refreshed each time.
  TimeValue first = 0, last = -1;
  m_pPane->GetDateRange(first, last);
  if (date < first || date > last) {
    m_timeCurrent = platform::localMidnight(date);
    m_pPane->RefreshPane(1, 0, 0);
  }
  // Asked for after the refresh, so the event is selected in the grid that shows the new dates.
  // Without a grid the pane just goes to the day.
  if (CEventGrid* grid = calbook::LatestGrid()) {
    grid->SelectRecordBox(record, date);
    return;
  }
  const platform::LocalParts d = platform::splitLocal(date);
  m_pPane->GoToDate(d.year, d.month, d.day, 0, 0);
}

// The position -1 makes the next GlobalFind take its text and starting day anew. Iterator, record
// and text are shared with the Find dialog, so this resets its search as well.
void CCalbookView::ResetGlobalFind() {
  m_nGlobalFindPos = -1;
  DropFindIterator();
  m_strLastFind.clear();
  MakeFindIterator();
  m_bFindHidePrivate = HidePrivateNow();
}

int CCalbookView::GlobalFind(CGlobalFindInfo* info, const QString& text, int matchCase, int wholeWord) {
  // An edit still open in a grid is ended first, before the search reads the table.
  if (m_pPane) m_pPane->EndGridEdit();
  int restart = 0;
  // The text is taken only on the first call of a run; later calls continue with m_strLastFind and
  // do not look at their own text argument.
  if (m_nGlobalFindPos == -1) {
    m_nGlobalFindPos = 0;
    m_strLastFind = text;
    m_timeFindStart = m_timeCurrent;
    restart = 1;
  }
  if (FindNextEvent(matchCase, wholeWord, restart) != 1 || !info) {
    ResetGlobalFind();
    return 0;
  }
  const CCalBkRecord& record = *m_pFindRecord;
  info->m_lItemId = record.GetOffset();
  const QString description = record.GetDescription();
  // Only the first line goes into the result: "Lunch\rRoom 2" gives "Lunch".
  const qsizetype cr = description.indexOf(QLatin1Char('\r'));
  info->m_strText = cr < 0 ? description : description.left(cr);
  TimeValue date = record.GetStartTime();
  TimeValue occurrence = 0;
  // m_timeFindStart has not changed since FindNextEvent, so this yields the same occurrence that
  // was just shown.
  if (record.IsRepeatingEvt() && GetShownOccurrence(record, occurrence))
    date = AtStartTime(occurrence, record);
  CIntlTime when(date);
  QString detail = when.FormatDate(SHORT_DATE) + QLatin1Char(' ');
  if (!record.IsUnTimed()) detail += when.FormatTime();
  if (record.IsRepeatingEvt()) detail += QLatin1Char(' ') + RepeatWord(record);
  info->m_strDetail = detail;
  return 1;
}

int CCalbookView::GotoItem() {
  rectables::CCalBkTable* table = GetTable();
  if (!table || m_lGotoItem < 0) return 0;
  CCalBkRecord record(table);
  rectables::CCalBkIterator it(table);
  if (it.GetAt(record, m_lGotoItem) != rectables::RT_OK) return 0;
  // A series with no occurrence to show falls back to its original start date, so the user still
  // gets to a day.
  TimeValue date = record.GetStartTime();
  bool shown = true;
  if (record.IsRepeatingEvt()) {
    TimeValue occurrence = 0;
    shown = GetShownOccurrence(record, occurrence);
    if (shown) date = AtStartTime(occurrence, record);
  }
  // With no pane open yet, the day pane is selected in the folder and created first, as
  // ShowFoundEvent does nothing without a pane.
  if (!m_pPane) {
    if (m_pFolder) m_pFolder->SelectPane(kDayPaneId);
    SwitchPane(kDayPaneId);
  }
  ShowFoundEvent(record, date);
  // A series without an occurrence to show keeps its go-to for the next activation.
  if (shown) SetGotoItem(-1, static_cast<const char*>(nullptr));
  return 1;
}
