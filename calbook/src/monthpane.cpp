/*
 * Keeps three things on the same date: the month grid, the header text and the pane's own date.
 * Paging and the Today request do not move the grid directly; they post a date message, and
 * OnDatePicked then sets grid, header and pane date together. When the grid changes month by
 * itself it calls OnDateChanged, which brings the other two along. The grid pointer can be null,
 * and the methods that use it check first.
 */
#include "monthpane.h"

#include "calbookview.h"
#include "dateheader.h"
#include "datehelpers.h"
#include "deskcore/ui/uimessages.h"
#include "eventgrid.h"
#include "monthwnd.h"
#include "platform/messagebox.h"
#include "selectdatedlgs.h"

using platform::TimeValue;

CMonthPane::CMonthPane(QWidget* folder, CCalbookView* view)
    : CPagedPane(folder, view, CDateHeader::kMonthStyle) {
  // The cast gives null when MakeGrid returns nothing or a widget of another class.
  m_pMonthGrid =
      dynamic_cast<CMonthWnd*>(MakeGrid(QStringLiteral("MonthWnd"), kMonthGridId, QRect(5, 19, 371, 301)));
  // Create measures the margins between grid and pane, which FitToParent needs later, so it has to
  // run while the grid still has its initial rectangle.
  if (m_pMonthGrid) m_pMonthGrid->Create(m_pMonthGrid->geometry());
  const TimeValue date = m_pView ? m_pView->CurrentDate() : platform::localMidnight(platform::currentTime());
  const platform::LocalParts d = platform::splitLocal(date);
  if (m_pHeader) m_pHeader->SetHeaderDate(d.year, d.month, d.day, 0);
  SetPaneDate(date);
  if (m_pMonthGrid) m_pMonthGrid->SetDate(d.year, d.month, d.day);
}

CMonthPane::~CMonthPane() = default;

void CMonthPane::FitGrid() {
  if (m_pMonthGrid) m_pMonthGrid->FitToParent();
}

void CMonthPane::RefreshPane(int reloadDate, int, int) {
  if (!m_pMonthGrid) return;
  // Without a date to reload, or without a view to ask, the grid just rebuilds the date it already
  // has; header and pane date need no change then.
  if (!reloadDate || !m_pView) {
    m_pMonthGrid->Refresh();
    return;
  }
  const TimeValue date = m_pView->CurrentDate();
  const platform::LocalParts d = platform::splitLocal(date);
  m_pMonthGrid->SetDate(d.year, d.month, d.day);
  if (m_pHeader) {
    m_pHeader->SetHeaderDate(d.year, d.month, d.day, 0);
    m_pHeader->update();
  }
  SetPaneDate(date);
  m_pMonthGrid->update();
}

void CMonthPane::ReloadPaneEvents() {
  if (m_pMonthGrid) m_pMonthGrid->Refresh();
}

void CMonthPane::GoToDate(int year, int month, int day, int, int) {
  if (!m_pMonthGrid) return;
  // The year takes part only in the clamping; SelectDay looks for month and day among the cells on
  // show.
  calbook::ClampDate(year, month, day);
  m_pMonthGrid->SelectDay(month, day);
}

void CMonthPane::GetDateRange(TimeValue& first, TimeValue& last) {
  if (m_pMonthGrid) m_pMonthGrid->GetDateRange(first, last);
}

void CMonthPane::ShowMonthOf(int year, int month, int) {
  // The month sits in the upper 16 bits and 0xFFFF in the lower ones means today's day: May
  // travels as 0x5FFFF. Being posted, the message is handled after the present handler has
  // returned.
  platform::PostMessage(this, deskcore::ui::WM_DATEPICKER_SELECT, static_cast<platform::WPARAM>(year),
                        static_cast<platform::LPARAM>((month << 16) | 0xFFFF));
  FocusGrid();
}

// Must not set the grid's date: the grid calls this after its own SetDate and has already laid out
// its cells.
void CMonthPane::OnDateChanged(TimeValue date) {
  const platform::LocalParts d = platform::splitLocal(date);
  if (m_pHeader) {
    m_pHeader->SetHeaderDate(d.year, d.month, d.day, 0);
    m_pHeader->update();
  }
  SetPaneDate(date);
}

void CMonthPane::Page(int direction) {
  const platform::LocalParts d = platform::splitLocal(PaneDate());
  // Handles a step of one month: back from January gives month 0, which becomes December of the
  // year before; on from December gives 13, which becomes January of the next.
  int month = d.month + direction, year = d.year;
  if (month < 1) month = 12, --year;
  if (month > 12) month = 1, ++year;
  // Checked before anything is posted, so at either end of the range the pane stays on its month
  // and just beeps.
  if (year < platform::kFirstDesktopYear || year > platform::kLastDesktopYear) {
    platform::MessageBeep(0xFFFFFFFF);
    return;
  }
  platform::PostMessage(this, deskcore::ui::WM_DATEPICKER_SELECT, static_cast<platform::WPARAM>(year),
                        static_cast<platform::LPARAM>((month << 16) | d.day));
  FocusGrid();
}

void CMonthPane::OnPrevious() { Page(-1); }

void CMonthPane::OnNext() { Page(1); }

void CMonthPane::OnGoto() {
  CSelectMonthDlg dialog(PaneDate(), this);
  dialog.DoModal();
  FocusGrid();
}

void CMonthPane::OnDatePicked(int year, int month, int dayPart) {
  if (!m_pMonthGrid) return;
  // The day part is only compared with 0xFFFF. For other values the day comes from the view, or
  // from the pane's date when there is no view.
  const int day = dayPart == 0xFFFF ? platform::splitLocal(platform::currentTime()).day
                                    : platform::splitLocal(m_pView ? m_pView->CurrentDate() : PaneDate()).day;
  // 31 February runs on into March: the grid shows February with that day selected.
  const platform::LocalParts t = platform::splitLocal(platform::makeLocal(year, month, day));
  // In a common year 31 February runs on to 3 March, so t.day is 3 and 3 February is selected.
  // Year and month are taken from the request, not from t.
  m_pMonthGrid->SetDate(year, month, t.day);
  if (m_pHeader) {
    m_pHeader->SetHeaderDate(year, month, t.day, 0);
    m_pHeader->update();
  }
  // Read back from the grid, so that the pane holds the very date the grid has set.
  SetPaneDate(m_pMonthGrid->CurrentDate());
  m_pMonthGrid->update();
}

platform::LRESULT CMonthPane::OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  // The grid's popup sends its commands here. Without a grid they fall through to the base pane
  // like other messages.
  if (msg == platform::WM_COMMAND && m_pMonthGrid) {
    switch (wParam) {
      case ID_MONTH_DAY_VIEW:
        m_pMonthGrid->OnDayView();
        return 0;
      case ID_MONTH_WEEK_VIEW:
        m_pMonthGrid->OnWeekView();
        return 0;
      case ID_NEW_EVENT:
        NewEvent();
        return 0;
      default:
        break;
    }
  }
  return CPagedPane::OnMessage(msg, wParam, lParam);
}
