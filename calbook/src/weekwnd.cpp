/*
 * Builds a week as seven day columns and moves events and the current day between them. SetDate is
 * the full rebuild: it discards columns and items, collects the events from the week's first day
 * on, and gives each enabled column its share. ReloadEvents keeps the columns and swaps just the
 * items, falling back to Refresh when a column's Relayout asks for it. Days outside the supported
 * years stay as disabled columns, so a column's index equals its distance in days from
 * m_timeFirst.
 */
#include "weekwnd.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>

#include "calbookpane.h"
#include "calbookview.h"
#include "calendarevents.h"
#include "datehelpers.h"
#include "daycolumn.h"
#include "deskcore/textutil.h"
#include "deskcore/ui/rect3d.h"
#include "deskcore/ui/windowclass.h"
#include "eventarrow.h"
#include "eventitem.h"
#include "module.h"
#include "platform/messagebox.h"

using calbook::Beep;
using platform::TimeValue;

namespace calbook {

TimeValue FirstDayOfWeek(TimeValue date) {
  // Adding 7 keeps the remainder from going negative: weekday 1 with a week start of 2 gives (1 -
  // 2 + 7) % 7 = 6, so the week began six days earlier.
  const int offset = (platform::splitLocal(date).weekday - WeekStart() + 7) % 7;
  return platform::addDays(platform::localMidnight(date), -offset);
}

}  // namespace calbook

CWeekWnd::CWeekWnd(QWidget* parent, CCalbookView* view, CCalbookPane* pane)
    : CEventGrid(parent, view, pane, 5301, true) {}

CWeekWnd::~CWeekWnd() {
  // The columns go first, because they were built with pointers to the items that are destroyed
  // next.
  m_columns.clear();
  DestroyAllItems();
}

bool CWeekWnd::RegisterThisClass() {
  return deskcore::ui::RegisterWindowClass(QStringLiteral("WeekWnd"), [](QWidget* parent) {
    auto* pane = dynamic_cast<CCalbookPane*>(parent);
    return new CWeekWnd(parent, pane ? pane->View() : nullptr, pane);
  });
}

void CWeekWnd::Create(const QRect& rect) {
  setGeometry(rect);
  CreateGrid();
  const TimeValue now = m_pView ? m_pView->CurrentDate() : platform::currentTime();
  // SetDate replaces this with the view's date when there is a view; without one, the time set
  // here decides the current column.
  m_timeCurrent = now;
  const platform::LocalParts first = platform::splitLocal(calbook::FirstDayOfWeek(now));
  int year = first.year, month = first.month, day = first.day;
  calbook::ClampDate(year, month, day);
  SetDate(year, month, day, 1);
  update();
}

void CWeekWnd::PlaceColumns() {
  for (size_t i = 0; i < m_columns.size(); ++i) {
    const int left = m_nColumnWidth * static_cast<int>(i) + kLabelWidth;
    int right = m_nColumnWidth * static_cast<int>(i + 1) + kLabelWidth;
    if (i + 1 == m_columns.size() && m_nPlatformId != 0) right -= 1;
    m_columns[i]->SetRect(CRect(left, m_rectClient.top, right, m_rectClient.bottom));
    m_columns[i]->Layout();
  }
  if (ScrollBar())
    ScrollBar()->setGeometry(m_rectClient.right - ScrollBarWidth(), TimedTop(), ScrollBarWidth(),
                             std::max(0, m_rectClient.bottom - TimedTop()));
}

void CWeekWnd::RecalcLayout() {
  const int parentWidth = parentWidget() ? parentWidget()->width() : width();
  // The division drops up to six pixels: 353 left for the days gives columns of 50, and m_nWidth
  // then counts 350 for them. A parent that is too narrow gives width 0, which ColumnIndexAt tests
  // for before it divides.
  m_nColumnWidth = std::max(0, (parentWidth - m_nHMargin - ScrollBarWidth() - kLabelWidth) / kColumnCount);
  m_nWidth = kColumnCount * m_nColumnWidth + ScrollBarWidth() + kLabelWidth;
  CEventGrid::RecalcLayout();
  PlaceColumns();
  UpdateExtents();
  UpdateMoreArrows(true);
}

void CWeekWnd::Refresh() {
  // SetDate destroys the items, so a pressed one must not be remembered.
  m_pPressed = nullptr;
  SetDate(m_nYear, m_nMonth, m_nDay, 0);
  update();
}

void CWeekWnd::ReloadEvents() {
  // An open edit is committed before its item is destroyed and before the table is read, so that
  // the collected lists include what it stored.
  CommitEdit(true);
  DestroyAllItems();
  auto lists = calbook::CalendarEvents::Collect(Table(), m_timeFirst, kColumnCount, HidePrivate());
  for (size_t i = 0; i < lists.size() && i < m_columns.size(); ++i) {
    std::vector<CEventItem*> events;
    if (m_columns[i]->IsEnabled()) events = AdoptItems(std::move(lists[i]));
    // A true result calls for a full rebuild. Refresh replaces the columns this loop runs over, so
    // the loop has to stop here.
    if (m_columns[i]->Relayout(events)) {
      Refresh();
      return;
    }
  }
  UpdateExtents();
  if (UpArrow()) UpArrow()->Enable(0);
  if (DownArrow()) DownArrow()->Enable(0);
  UpdateMoreArrows(false);
  update();
}

void CWeekWnd::SetDate(int year, int month, int day, int initial) {
  // Kept as given, so that Refresh can build the same week again.
  m_nYear = year;
  m_nMonth = month;
  m_nDay = day;
  CommitEdit(true);
  m_timeFirst = calbook::FirstDayOfWeek(platform::makeLocal(year, month, day));
  if (m_pView) m_timeCurrent = m_pView->CurrentDate();
  m_columns.clear();
  DestroyAllItems();
  m_pCurrentColumn = nullptr;
  auto lists = calbook::CalendarEvents::Collect(Table(), m_timeFirst, kColumnCount, HidePrivate());
  CDayColumn* current = nullptr;
  for (int i = 0; i < kColumnCount; ++i) {
    // Days are stepped as calendar days, so a week with a clock change keeps its columns.
    TimeValue date = platform::addDays(m_timeFirst, i);
    platform::LocalParts p = platform::splitLocal(date);
    const bool enabled = calbook::ClampDate(p.year, p.month, p.day) != 0;
    // 1 January 1970 was a Thursday, so a week that begins on Monday 29 December 1969 has three
    // disabled columns, each holding 1 January 1970 and no events.
    if (!enabled) date = platform::makeLocal(p.year, p.month, p.day);
    std::vector<CEventItem*> events;
    if (enabled) events = AdoptItems(std::move(lists[static_cast<size_t>(i)]));
    m_columns.push_back(std::make_unique<CDayColumn>(this, enabled, date, CRect(), m_nHeadingHeight,
                                                     m_nSlotHeight, m_nLineHeight, events));
    // The enabled test matters: disabled columns carry a clamped date, which would also match a
    // current day of 1 January 1970.
    if (enabled && calbook::CompareDays(date, m_timeCurrent) == 0) current = m_columns.back().get();
  }
  if (current) {
    m_pCurrentColumn = current;
    current->SetSelected(true);
  }
  UpdateUntimedLines(initial);
  for (const auto& item : m_items) item->m_nYOrigin = m_nYOrigin;
  for (const auto& column : m_columns) column->SetDrawingOrigin(m_nYOrigin);
  PlaceColumns();
  UpdateExtents();
  UpdateMoreArrows(true);
}

void CWeekWnd::GetDragArea(CRect& area) {
  area = CRect(kLabelWidth, m_rectClient.top, m_rectClient.right - 4 - ScrollBarWidth(), m_rectClient.bottom);
}

int CWeekWnd::OnDragTrack(CEventItem* item, QPoint* point, CRect* box, CRect* start, uint32_t) {
  m_timeDropTarget = -1;
  if (!item || item->IsUntimed()) return 1;
  return AutoScroll(point, box, start);
}

int CWeekWnd::ColumnIndexAt(const CRect& rect) const {
  if (m_nColumnWidth <= 0) return -1;
  // For a width of 50 and a rectangle from 40 to 100 past the labels, the middle is 70 and the
  // index 1. A negative middle is refused before the division, which would round -20 / 50 to
  // column 0.
  const int centre = (rect.left + rect.right) / 2 - kLabelWidth;
  if (centre < 0) return -1;
  const int index = centre / m_nColumnWidth;
  return index < static_cast<int>(m_columns.size()) ? index : -1;
}

CDayColumn* CWeekWnd::Column(int index) const {
  return index >= 0 && index < static_cast<int>(m_columns.size())
             ? m_columns[static_cast<size_t>(index)].get()
             : nullptr;
}

void CWeekWnd::PlaceEventOnDate(CEventItem* item, int year, int month, int day) {
  if (item->m_pColumn) item->m_pColumn->RemoveEvent(item);
  // Counted in calendar days: a week with a clock change has a day of 23 or 25 hours.
  const int index = platform::daysBetween(m_timeFirst, platform::makeLocal(year, month, day));
  // A date outside the shown week has no column, so the event is then left in none.
  if (CDayColumn* column = Column(index)) column->AddEvent(item);
  update();
}

void CWeekWnd::MoveEventToColumn(CEventItem* item, CRect* rect) {
  CDayColumn* target = Column(ColumnIndexAt(*rect));
  if (item->m_pColumn && target) {
    item->m_pColumn->RemoveEvent(item);
    target->AddEvent(item);
    update();
  }
  UpdateExtents();
  UpdateMoreArrows(false);
}

CEventGrid::TimeValue CWeekWnd::GetDateAt(CRect* rect) {
  const CDayColumn* column = Column(ColumnIndexAt(*rect));
  return column ? column->Date() : -1;
}

int CWeekWnd::CanDropAt(CRect* rect) {
  const CDayColumn* column = Column(ColumnIndexAt(*rect));
  if (!column || column->IsEnabled()) return 1;
  Beep();
  return 0;
}

void CWeekWnd::StepColumn(int step) {
  const auto it = std::find_if(m_columns.begin(), m_columns.end(),
                               [this](const auto& column) { return column.get() == m_pCurrentColumn; });
  if (it == m_columns.end()) return;
  const long index = (it - m_columns.begin()) + step;
  if (index >= 0 && index < static_cast<long>(m_columns.size())) {
    CDayColumn* next = m_columns[static_cast<size_t>(index)].get();
    if (next->IsEnabled())
      MakeCurrentColumn(next);
    else
      Beep();
    return;
  }
  // Read before GoToDate, which rebuilds the columns and so ends the life of the old current
  // column and of the iterator.
  TimeValue date = m_pCurrentColumn->Date();
  IncrDate(date, step);
  const platform::LocalParts p = platform::splitLocal(date);
  if (m_pPane) m_pPane->GoToDate(p.year, p.month, p.day, 0, 0);
  m_timeCurrent = date;
  if (m_columns.empty()) return;
  // The view keeps its weekday when the week changes, so a step right from the seventh day could
  // select the seventh again; the first column is chosen here instead.
  CDayColumn* column = step < 0 ? m_columns.back().get() : m_columns.front().get();
  if (column->IsEnabled())
    MakeCurrentColumn(column);
  else
    Beep();
}

void CWeekWnd::OnKeyLeft() { StepColumn(-1); }

void CWeekWnd::OnKeyRight() { StepColumn(1); }

void CWeekWnd::OnTabKey() {
  CancelEdit(false);
  CEventItem* next = m_pCurrentColumn ? m_pCurrentColumn->NextEvent() : nullptr;
  if (!next) {
    // Past the last event the pane is asked to move on to its next control. OnShiftTabKey has no
    // such step and stays in the grid.
    if (m_pPane) platform::SendMessage(m_pPane, WM_PANE_NEXTCTL, 0, 0);
    return;
  }
  if (!next->IsUntimed()) ScrollIntoView(&next->m_rect, false);
  SelectEvent(next, kSelect | kRepaint | kStartEdit);
}

void CWeekWnd::OnShiftTabKey() {
  CancelEdit(false);
  CEventItem* previous = m_pCurrentColumn ? m_pCurrentColumn->PrevEvent() : nullptr;
  if (!previous) return;
  if (!previous->IsUntimed()) ScrollIntoView(&previous->m_rect, false);
  SelectEvent(previous, kSelect | kRepaint | kStartEdit);
}

void CWeekWnd::OnLButtonDown(QPoint point, Qt::KeyboardModifiers modifiers) {
  if (point.y() < m_nHeadingHeight) {
    for (const auto& column : m_columns) {
      // HitTest gives 0 for a hit. A click on a heading ends here and does not reach the base
      // class.
      if (column->HitTest(point.x(), point.y()) != 0) continue;
      if (column->IsEnabled())
        MakeCurrentColumn(column.get());
      else
        Beep();
      return;
    }
  }
  CEventGrid::OnLButtonDown(point, modifiers);
}

void CWeekWnd::OnLButtonDblClk(QPoint point) {
  if (m_pCurrentColumn && point.y() < m_nHeadingHeight &&
      m_pCurrentColumn->HitTest(point.x(), point.y()) == 0) {
    SetViewDate(m_pCurrentColumn->Date());
    if (m_pView && m_pView->Folder()) m_pView->Folder()->SelectPane(kDayPaneId);
  }
  CEventGrid::OnLButtonDblClk(point);
}

void CWeekWnd::Paint(QPainter& painter, const QRect& update) {
  const QPalette pal = QApplication::palette();
  // Painted from back to front: backgrounds, time labels, the columns that meet the update area,
  // then the frame lines over them.
  painter.fillRect(update, gdi::ButtonFace(pal));
  for (const auto& column : m_columns) {
    const CRect r = column->Rect();
    painter.fillRect(QRect(r.left - 1, m_nHeadingHeight, r.Width() + 2, r.bottom - m_nHeadingHeight),
                     gdi::Window(pal));
  }
  DrawTimeLabels(painter, m_nYOrigin);
  for (const auto& column : m_columns) {
    const CRect r = column->Rect();
    if (QRect(r.left - 1, r.top, r.Width() + 2, r.Height()).intersects(update))
      column->Draw(painter, m_nYOrigin, 0);
  }
  DrawFrameLines(painter);
}
