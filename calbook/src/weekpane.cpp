/*
 * Keeps the view's current date, the grid with its header, and the pane date on the same week.
 * GoToDate sets them together; a picked date goes straight there, and a reload or a new event gets
 * there through RefreshPane. Paging moves the pane date first and then posts the new date to the
 * pane as a picker selection, so the grid follows when that message is handled. The week's first
 * day is clamped for display, so in the first week of 1970 the shown start can lie inside the
 * week.
 */
#include "weekpane.h"

#include "calbookview.h"
#include "dateheader.h"
#include "datehelpers.h"
#include "deskcore/textutil.h"
#include "deskcore/ui/uimessages.h"
#include "platform/messagebox.h"
#include "rectables/rtypes.h"
#include "selectdatedlgs.h"
#include "weekwnd.h"

using platform::TimeValue;

namespace {

// The date clamped into the desktop's years, as parts.
platform::LocalParts Clamped(TimeValue date) {
  platform::LocalParts p = platform::splitLocal(date);
  calbook::ClampDate(p.year, p.month, p.day);
  return p;
}

}  // namespace

CWeekPane::CWeekPane(QWidget* folder, CCalbookView* view)
    : CPagedPane(folder, view, CDateHeader::kWeekStyle) {
  // A result of another type, or none, leaves the pointer null, which the methods test before they
  // use the grid.
  m_pWeekGrid =
      dynamic_cast<CWeekWnd*>(MakeGrid(QStringLiteral("WeekWnd"), kWeekGridId, QRect(5, 19, 371, 302)));
  if (m_pWeekGrid) m_pWeekGrid->Create(m_pWeekGrid->geometry());
  const TimeValue viewDate = m_pView ? m_pView->CurrentDate() : platform::currentTime();
  const platform::LocalParts first = Clamped(calbook::FirstDayOfWeek(viewDate));
  if (m_pHeader) m_pHeader->SetHeaderDate(first.year, first.month, first.day, 0);
  SetPaneDate(platform::makeLocal(first.year, first.month, first.day));
}

CWeekPane::~CWeekPane() = default;

void CWeekPane::FitGrid() {
  if (m_pWeekGrid) m_pWeekGrid->RecalcLayout();
}

void CWeekPane::EndGridEdit() {
  if (m_pWeekGrid) m_pWeekGrid->CommitEdit(true);
}

void CWeekPane::RefreshPane(int reloadDate, int, int noUpdate) {
  if (!m_pWeekGrid) return;
  // Going to the view's date rebuilds the columns as well; without a view just the events are read
  // again.
  if (reloadDate && m_pView) {
    const platform::LocalParts d = platform::splitLocal(m_pView->CurrentDate());
    GoToDate(d.year, d.month, d.day, 1, noUpdate);
    return;
  }
  m_pWeekGrid->ReloadEvents();
  m_pWeekGrid->update();
}

void CWeekPane::ReloadPaneEvents() {
  if (!m_pWeekGrid) return;
  m_pWeekGrid->ReloadEvents();
  m_pWeekGrid->update();
}

void CWeekPane::GoToDate(int year, int month, int day, int, int noUpdate) {
  if (!m_pWeekGrid) return;
  calbook::ClampDate(year, month, day);
  const TimeValue first = calbook::FirstDayOfWeek(platform::makeLocal(year, month, day));
  if (m_pView) {
    // The view's date keeps its weekday and moves into the week of the date.
    const int place = calbook::WeekdayColumn(m_pView->CurrentDate());
    // The place counts from 1, so a view on the third day of its week lands on first + 2. This
    // comes before the grid's SetDate, which reads the date back from the view to pick the current
    // column.
    const platform::LocalParts kept = Clamped(platform::addDays(first, place - 1));
    m_pView->SetCurrentDate(platform::makeLocal(kept.year, kept.month, kept.day));
  }
  const platform::LocalParts shown = Clamped(first);
  m_pWeekGrid->SetDate(shown.year, shown.month, shown.day, 0);
  if (m_pHeader) m_pHeader->SetHeaderDate(shown.year, shown.month, shown.day, 0);
  SetPaneDate(platform::makeLocal(shown.year, shown.month, shown.day));
  if (m_pHeader) m_pHeader->update();
  if (!noUpdate) repaint();
  m_pWeekGrid->update();
}

void CWeekPane::GetDateRange(TimeValue& first, TimeValue& last) {
  if (!m_pView) return;
  const TimeValue date = m_pView->CurrentDate();
  // Column 5 goes back four days. The range is not clamped here, so it can begin in 1969.
  first = platform::addDays(date, -(calbook::WeekdayColumn(date) - 1));
  const platform::LocalParts end = platform::splitLocal(platform::addDays(first, 6));
  last = platform::makeLocal(end.year, end.month, end.day, 23, 59, 59);
}

void CWeekPane::NewEvent() {
  if (!m_pWeekGrid || !m_pView) return;
  TimeValue first = 0, last = 0;
  GetDateRange(first, last);
  if (m_pWeekGrid->NewEventDialog(m_pView->CurrentDate(), first, last)) RefreshPane(1, 0, 0);
}

void CWeekPane::TypeNewEvent(QChar ch) {
  if (!m_pWeekGrid || !m_pView) return;
  TimeValue first = 0, last = 0;
  GetDateRange(first, last);
  if (m_pWeekGrid->NewEventFromChar(ch, m_pView->CurrentDate(), first, last)) RefreshPane(1, 0, 0);
}

bool CWeekPane::StepWeek(int direction) {
  const TimeValue pane = PaneDate();
  // A pane date of 1 January 1970 is 0 days on and stops here; 5 January is 4 days on and passes,
  // and GoToDate clamps the date that results.
  if (direction < 0 && platform::daysBetween(platform::firstDesktopDate(), pane) < 1) {
    platform::MessageBeep(0xFFFFFFFF);
    return false;
  }
  if (direction > 0 && platform::addDays(pane, 7) > rectables::maxDate()) {
    platform::MessageBeep(0xFFFFFFFF);
    return false;
  }
  TimeValue moved = pane;
  IncrDate(moved, 7 * direction);
  SetPaneDate(moved);
  return true;
}

void CWeekPane::Page(int direction) {
  if (StepWeek(direction)) {
    const platform::LocalParts d = platform::splitLocal(PaneDate());
    // The month goes into the high 16 bits and the day into the low ones, so 14 March travels as
    // 0x0003000E.
    platform::PostMessage(this, deskcore::ui::WM_DATEPICKER_SELECT, static_cast<platform::WPARAM>(d.year),
                          static_cast<platform::LPARAM>((d.month << 16) | d.day));
  }
  FocusGrid();
}

void CWeekPane::OnPrevious() { Page(-1); }

void CWeekPane::OnNext() { Page(1); }

void CWeekPane::OnGoto() {
  CSelectWeekDlg dialog(PaneDate(), this);
  dialog.DoModal();
  FocusGrid();
}

void CWeekPane::OnDatePicked(int year, int month, int day) { GoToDate(year, month, day, 1, 0); }
