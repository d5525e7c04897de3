/*
 * Shows one day as a time grid with a single column and turns records dropped on it into events.
 * SetDate is the full rebuild: it discards the column and items, collects the day's events again
 * and lays out a new column. ReloadEvents keeps the column unless its relayout asks for that
 * rebuild. StepDays moves the view's date and leaves the refresh to the pane. A drop takes two
 * registered messages in order: the query stores the source, and the drop reads it to know what it
 * was handed. m_columns owns the column, so m_pColumn is a borrowed pointer into it.
 */
#include "daywnd.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QScrollBar>

#include "addresssidelist.h"
#include "calbookview.h"
#include "calendarevents.h"
#include "datehelpers.h"
#include "daycolumn.h"
#include "daypane.h"
#include "deskcore/ui/rect3d.h"
#include "deskcore/ui/windowclass.h"
#include "eventarrow.h"
#include "eventedit.h"
#include "eventitem.h"
#include "platform/messagebox.h"
#include "rectables/todo.h"
#include "windowmessages.h"

using platform::TimeValue;

uint32_t QueryDropMessage() { return calbook::RegisterWindowMessage(QString::fromLatin1(kQueryDropMessage)); }
uint32_t DoDropMessage() { return calbook::RegisterWindowMessage(QString::fromLatin1(kDoDropMessage)); }
uint32_t DrawEventTrackMessage() {
  return calbook::RegisterWindowMessage(QString::fromLatin1(kDrawEventTrackMessage));
}
uint32_t BeginDragDropMessage() { return calbook::RegisterWindowMessage(QStringLiteral("BEGINDRAGDROP")); }

// Without a view the grid opens on today. CreateGrid must come before SetDate, which already works
// with the grid's arrows and extents.
CDayWnd::CDayWnd(QWidget* parent, CCalbookView* view, CCalbookPane* pane, const QRect& geometry)
    : CEventGrid(parent, view, pane, kPaneTemplate, false) {
  if (!geometry.isNull()) setGeometry(geometry);
  const TimeValue date = view ? view->CurrentDate() : platform::localMidnight(platform::currentTime());
  const platform::LocalParts d = platform::splitLocal(date);
  m_nDay = d.day;
  CreateGrid();
  SetDate(d.year, d.month, d.day, 1);
}

// The column goes before the items, because it was built over plain pointers to them.
CDayWnd::~CDayWnd() {
  m_pColumn = nullptr;
  m_columns.clear();
  DestroyAllItems();
}

bool CDayWnd::RegisterDayWndClass() {
  // A parent that is not a pane gives a null pane and a null view, which the constructor accepts
  // by opening on today's date.
  return deskcore::ui::RegisterWindowClass(QStringLiteral("DayWnd"), [](QWidget* parent) -> QWidget* {
    auto* pane = dynamic_cast<CCalbookPane*>(parent);
    return new CDayWnd(parent, pane ? pane->View() : nullptr, pane);
  });
}

CDayPane* CDayWnd::DayPane() const { return dynamic_cast<CDayPane*>(m_pPane); }

CRect CDayWnd::ColumnRect() const {
  // m_nColumnAreaWidth leaves out the label strip, so the constant brings the right edge back into
  // client coordinates. An area of 500 with a 16 pixel scroll bar ends at 538 when m_nPlatformId
  // is not 0, otherwise at 539.
  const int right = m_nColumnAreaWidth - ScrollBarWidth() + (m_nPlatformId != 0 ? 54 : 55);
  return CRect(kLabelWidth, m_rectClient.top, right, m_rectClient.bottom);
}

// ------------------------------------------------------------------ layout and dates

void CDayWnd::RecalcLayout() {
  const int parentWidth = parentWidget() ? parentWidget()->width() : width();
  // Both widths must be set before the column is placed below, since ColumnRect reads
  // m_nColumnAreaWidth.
  m_nWidth = parentWidth - m_nHMargin;
  m_nColumnAreaWidth = m_nWidth - kLabelWidth;
  CEventGrid::RecalcLayout();
  if (m_pColumn) {
    m_pColumn->SetRect(ColumnRect());
    m_pColumn->Layout();
  }
  // A column area narrower than two pixels leaves nothing to show.
  setVisible(m_nColumnAreaWidth >= 2);
  // The bar starts under the untimed lines. When these fill the whole client area the height would
  // turn negative, so it stops at 0.
  if (ScrollBar())
    ScrollBar()->setGeometry(m_rectClient.right - ScrollBarWidth(), TimedTop(), ScrollBarWidth(),
                             std::max(0, m_rectClient.bottom - TimedTop()));
}

void CDayWnd::Refresh() {
  // The press is forgotten first, as SetDate replaces the column and destroys the items.
  m_pPressed = nullptr;
  SetDate(m_nYear, m_nMonth, m_nDay, 0);
  update();
}

void CDayWnd::ReloadEvents() {
  // An open edit is committed while its item still exists; DestroyAllItems would take the item
  // away with the text unsaved.
  CommitEdit(true);
  DestroyAllItems();
  if (!m_pColumn) return;
  auto lists = calbook::CalendarEvents::Collect(Table(), m_pColumn->Date(), 1, HidePrivate());
  std::vector<CEventItem*> events;
  if (!lists.empty()) events = AdoptItems(std::move(lists.front()));
  // A true result means the kept column cannot take the new events as it stands, so the day is
  // rebuilt through Refresh, which collects the events a second time.
  if (m_pColumn->Relayout(events)) {
    Refresh();
    return;
  }
  UpdateExtents();
  if (UpArrow()) UpArrow()->Enable(0);
  if (DownArrow()) DownArrow()->Enable(0);
  UpdateMoreArrows(false);
  update();
}

void CDayWnd::SetDate(int year, int month, int day, int initial) {
  m_bButtonDown = false;
  m_nYear = year;
  m_nMonth = month;
  m_nDay = day;
  // The order matters: the edit is committed first, then the column pointers are cleared before
  // the column they point to, and the items go last.
  CommitEdit(true);
  m_pColumn = nullptr;
  m_pCurrentColumn = nullptr;
  m_columns.clear();
  DestroyAllItems();
  m_nColumnAreaWidth = m_rectClient.Width() - kLabelWidth;
  const TimeValue date = platform::makeLocal(year, month, day);
  auto lists = calbook::CalendarEvents::Collect(Table(), date, 1, HidePrivate());
  std::vector<CEventItem*> events;
  // One day was asked for, so the first list is the whole result. AdoptItems takes over the items
  // and returns plain pointers for the column.
  if (!lists.empty()) events = AdoptItems(std::move(lists.front()));
  SetViewDate(date);
  m_columns.push_back(
      std::make_unique<CDayColumn>(this, true, date, ColumnRect(), 0, m_nSlotHeight, m_nLineHeight, events));
  m_pColumn = m_columns.back().get();
  m_pCurrentColumn = m_pColumn;
  UpdateUntimedLines(initial);
  // Items and column must share one scroll origin before Layout runs, or they would be placed
  // against different offsets.
  for (const auto& item : m_items) item->m_nYOrigin = m_nYOrigin;
  m_pColumn->SetDrawingOrigin(m_nYOrigin);
  m_pColumn->Layout();
  UpdateExtents();
  if (UpArrow()) UpArrow()->Enable(0);
  if (DownArrow()) DownArrow()->Enable(0);
  UpdateMoreArrows(true);
}

// Moves by whole days, so Up on the 10th asks for the 3rd. A date outside the supported range
// beeps and leaves the view where it was.
void CDayWnd::StepDays(int days) {
  if (!m_pColumn) return;
  const TimeValue date = platform::addDays(m_pColumn->Date(), days);
  if (!platform::inDesktopRange(date)) {
    platform::MessageBeep(0xFFFFFFFF);
    return;
  }
  SetViewDate(date);
  if (m_pPane) m_pPane->RefreshPane(1, 0, 0);
}

// ------------------------------------------------------------------ the grid's questions

void CDayWnd::GetDragArea(CRect& area) {
  // With a client area from 0 to 600 and a 16 pixel scroll bar, dragging is confined to 56 through
  // 583.
  area = CRect(m_rectClient.left + 56, m_rectClient.top, m_rectClient.right - ScrollBarWidth() - 1,
               m_rectClient.bottom);
}

void CDayWnd::OnSelectionChanged(bool selected) {
  if (CDayPane* pane = DayPane()) pane->EnableEditButton(selected);
}

int CDayWnd::OnDragTrack(CEventItem* item, QPoint* point, CRect* box, CRect* start, uint32_t message) {
  // -1 means no drop date. It is reset on every step, so a date found earlier in the drag does not
  // survive once the pointer moves off it.
  m_timeDropTarget = -1;
  TimeValue dropDate = 0;
  CDayPane* pane = DayPane();
  const int code = pane ? pane->GridDragFeedback(point, message, &dropDate) : 1;
  if (!item) return code;
  // Code 3 stands only for an item with a record; without one the answer becomes 2. A drop date of
  // 0 or less is kept as 0, which stays distinct from -1.
  if (code == 3) {
    if (!item->Record()) return 2;
    m_timeDropTarget = dropDate > 0 ? dropDate : 0;
    return 3;
  }
  if (code == 0 || code == 5) return code;
  // Untimed items have no place on the time scale, so they do not scroll the grid.
  if (!item->IsUntimed() && code != 2) return AutoScroll(point, box, start);
  return code;
}

// With one day on screen, an event sent to another date just leaves the column, so the target date
// is not needed.
void CDayWnd::PlaceEventOnDate(CEventItem* item, int, int, int) {
  if (m_pColumn) m_pColumn->RemoveEvent(item);
  update();
  UpdateExtents();
  UpdateMoreArrows(false);
}

void CDayWnd::MoveEventToColumn(CEventItem* item, CRect*) {
  SelectEvent(nullptr, kRepaint);
  if (m_pColumn) m_pColumn->RemoveEvent(item);
  update();
}

CEventGrid::TimeValue CDayWnd::GetDateAt(CRect*) { return m_pColumn ? m_pColumn->Date() : -1; }

int CDayWnd::CanDropAt(CRect*) { return 1; }

void CDayWnd::OnTabKey() {
  CancelEdit(false);
  CEventItem* next = m_pCurrentColumn ? m_pCurrentColumn->NextEvent() : nullptr;
  if (!next) {
    if (m_pPane) platform::SendMessage(m_pPane, WM_PANE_NEXTCTL, 0, 0);
    return;
  }
  // Timed events may lie outside the scrolled range and must be visible before their edit opens.
  // Untimed ones sit above the scrolling part.
  if (!next->IsUntimed()) ScrollIntoView(&next->m_rect, false);
  SelectEvent(next, kSelect | kRepaint | kStartEdit);
}

void CDayWnd::OnShiftTabKey() {
  // Focus on the grid itself means no event edit holds it, so the step leaves for the pane's
  // previous control. Stepping back past the first event puts the focus here, and the next
  // Shift+Tab then goes out.
  if (hasFocus()) {
    if (m_pPane) platform::SendMessage(m_pPane, WM_PANE_PREVCTL, 0, 0);
    return;
  }
  CancelEdit(false);
  CEventItem* previous = m_pCurrentColumn ? m_pCurrentColumn->PrevEvent() : nullptr;
  if (!previous) {
    setFocus(Qt::OtherFocusReason);
    return;
  }
  if (!previous->IsUntimed()) ScrollIntoView(&previous->m_rect, false);
  SelectEvent(previous, kSelect | kRepaint | kStartEdit);
}

void CDayWnd::focusInEvent(QFocusEvent* event) {
  CDayPane* pane = DayPane();
  // A mouse press is excluded, because the click decides for itself what gets selected.
  if (!m_bButtonDown && pane && pane->FocusLeftToday() && m_pColumn) {
    // Shift+Tab from Today: the day's last event opens for editing.
    CEventItem* previous = m_pColumn->PrevEvent();
    if (previous) {
      if (!previous->IsUntimed()) ScrollIntoView(&previous->m_rect, false);
      SelectEvent(previous, kSelect | kRepaint | kStartEdit);
    }
  }
  CEventGrid::focusInEvent(event);
}

void CDayWnd::TrackFinished(CEventItem* item, int result) {
  if (CDayPane* pane = DayPane()) pane->DroppedEventTracked(item, result);
}

// ------------------------------------------------------------------ drops

void CDayWnd::CreateDroppedEvent(QPoint point, const QString& text) {
  CEventItem* item = CreateEventAt(m_pColumn, point.x(), point.y(), false, true);
  if (!item) return;
  item->SetDescription(text);
  if (m_pColumn) m_pColumn->Invalidate(false);
  SelectEvent(nullptr, kRepaint);
  update();
}

int CDayWnd::OnQueryDrop(int source) {
  m_nDropSource = source;
  return 1;
}

// Relies on OnQueryDrop having stored the source. For 6152 the pointer must be a CToDoRecord; for
// other sources it is only tested for null and the text comes from the address list's drag.
int CDayWnd::OnDoDrop(const QPoint* screenPoint, void* item) {
  if (!item || !screenPoint) return 1;
  const QString text = m_nDropSource == 6152 ? static_cast<rectables::CToDoRecord*>(item)->GetDescription()
                                             : CAddressSideList::DragText();
  CreateDroppedEvent(mapFromGlobal(*screenPoint), text);
  return 1;
}

int CDayWnd::OnDrawEventTrack(Qt::KeyboardModifiers flags, const QPoint* screenPoint) {
  if (SelectedEvent() && screenPoint) TrackEvent(SelectedEvent(), flags, mapFromGlobal(*screenPoint));
  return 0;
}

platform::LRESULT CDayWnd::OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  // The numbers are known only at run time, so a switch cannot be used. The screen point travels
  // in wParam for the drop but in lParam for the tracking message.
  if (msg == QueryDropMessage()) return OnQueryDrop(int(wParam));
  if (msg == DoDropMessage())
    return OnDoDrop(reinterpret_cast<const QPoint*>(wParam), reinterpret_cast<void*>(lParam));
  if (msg == DrawEventTrackMessage())
    return OnDrawEventTrack(Qt::KeyboardModifiers(int(wParam)), reinterpret_cast<const QPoint*>(lParam));
  return CEventGrid::OnMessage(msg, wParam, lParam);
}

// ------------------------------------------------------------------ painting

void CDayWnd::Paint(QPainter& painter, const QRect& update) {
  const QPalette pal = QApplication::palette();
  painter.fillRect(update, gdi::Window(pal));
  const int right = m_rectClient.right;
  // The scroll bar begins below the untimed lines, so the corner above it is filled here. Frame
  // lines are drawn last to stay on top of the labels and the column.
  painter.fillRect(QRect(right - ScrollBarWidth(), 0, ScrollBarWidth(), m_nUntimedHeight),
                   gdi::ButtonFace(pal));
  DrawTimeLabels(painter, m_nYOrigin);
  if (m_pColumn) m_pColumn->Draw(painter, m_nYOrigin, 0);
  DrawFrameLines(painter);
}
