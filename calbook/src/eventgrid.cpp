// The time grid: creation, layout, the untimed band, scrolling, the arrows and painting.
#include "eventgrid.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "calbookdoc.h"
#include "calbookpane.h"
#include "calbookview.h"
#include "daycolumn.h"
#include "deskcore/intltime.h"
#include "deskcore/ui/rect3d.h"
#include "eventarrow.h"
#include "eventedit.h"
#include "eventitem.h"
#include "module.h"
#include "platform/messagebox.h"
#include "platform/ui/dialog.h"
#include "timecolumnbutton.h"

using calbook::Beep;

namespace {
// Lines scrolled per second while a drag holds the pointer above or below the hours.
constexpr int kAutoScrollIntervalMs = 40;
}  // namespace

// Only sets up the widget and the timer; the arrows, editor, scroll bar and labels are made by
// CreateGrid.
CEventGrid::CEventGrid(QWidget* parent, CCalbookView* view, CCalbookPane* pane, int paneId, bool hasHeadings)
    : QWidget(parent), m_nPaneId(paneId), m_bHasHeadings(hasHeadings), m_pView(view), m_pPane(pane) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  // Qt no longer clears the background, so painting has to cover the whole update area; Paint
  // fills it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A tick every 40 ms gives up to 25 scroll steps a second while the timer runs.
  m_autoScroll.setInterval(kAutoScrollIntervalMs);
  QObject::connect(&m_autoScroll, &QTimer::timeout, this, [this] { OnAutoScrollTick(); });
}

CEventGrid::~CEventGrid() {
  StopAutoScroll();
  // A pending in-place edit goes into its event before the window goes.
  if (!m_items.empty()) CommitEdit(false);
  // The plain pointers go first, then the columns, which refer to items, and then the items
  // themselves.
  m_pSelected = m_pPressed = nullptr;
  m_pTracking = nullptr;
  m_columns.clear();
  m_items.clear();
  m_labels.clear();
  // Cleared only if it is still this grid, since a grid created later may have taken the place.
  if (calbook::LatestGrid() == this) calbook::SetLatestGrid(nullptr);
  if (calbook::CurrentEditor() == m_pEdit) calbook::SetCurrentEditor(nullptr);
}

rectables::CCalBkTable* CEventGrid::Table() const {
  // Null without a view or document, so callers must be ready for that.
  if (!m_pView || !m_pView->GetDocument()) return nullptr;
  return m_pView->GetDocument()->GetTable();
}

bool CEventGrid::HidePrivate() const { return m_pPane && m_pPane->m_bHidePrivate; }

int CEventGrid::ScrollBarWidth() const {
  // Before CreateGrid has made the bar, the style's usual width stands in.
  return m_pScroll ? m_pScroll->sizeHint().width() : style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

void CEventGrid::SetViewDate(TimeValue date) {
  if (m_pView) m_pView->SetCurrentDate(date);
}

// ------------------------------------------------------------------ creation

void CEventGrid::CreateGrid() {
  m_pUpArrow = new CEventArrow(0, this);
  m_pDownArrow = new CEventArrow(1, this);
  // Our platform takes the branch of the window systems that report a platform id.
  m_nPlatformId = 2;
  calbook::SetLatestGrid(this);
  m_pEdit = new CEventEdit(this);
  m_pEdit->installEventFilter(this);
  calbook::SetCurrentEditor(m_pEdit);
  m_b24Hour = CIntlTime().Is24HrFormat() != 0;

  m_nLineHeight = QFontMetrics(calbook::ViewFont(0)).height() + 4;
  m_nUntimedHeight = m_nLineHeight * m_nUntimedLines;
  m_nSlotHeight = 2 * m_nLineHeight;
  m_nHeadingHeight = m_bHasHeadings ? QFontMetrics(calbook::ViewFont(1)).height() + 2 : 0;

  m_rectClient = CRect(rect());
  m_nWidth = width();
  m_nHeight = height();
  m_pScroll = new QScrollBar(Qt::Vertical, this);
  platform::setControlId(m_pScroll, kGridScrollBarId);
  // At first the bar covers the full height; UpdateScrollRange later starts it below the untimed
  // band.
  m_pScroll->setGeometry(m_rectClient.right - ScrollBarWidth(), m_rectClient.top, ScrollBarWidth(),
                         m_rectClient.Height());
  // actionTriggered comes before the bar takes its new value, so OnScrollBarAction can decide on
  // the position itself.
  QObject::connect(m_pScroll, &QScrollBar::actionTriggered, this,
                   [this](int action) { OnScrollBarAction(action); });

  int y = m_nHeadingHeight;
  // Label 0 belongs to the untimed band and label hour + 1 to each hour; MoveLabels relies on this
  // order.
  m_labels.push_back(std::make_unique<CTopRowButton>(-1, CRect(0, y, kLabelWidth, y + m_nUntimedHeight)));
  y += m_nUntimedHeight;
  for (int hour = 0; hour < m_nSlotCount; ++hour) {
    m_labels.push_back(std::make_unique<CHourButton>(hour, CRect(0, y, kLabelWidth, y + m_nSlotHeight)));
    y += m_nSlotHeight;
  }

  if (QWidget* parent = parentWidget()) {
    // The space the parent keeps around the grid; RecalcLayout subtracts the vertical part when
    // the parent changes its height.
    m_nHMargin = parent->width() - width();
    m_nVMargin = parent->height() - height();
  }

  const int total = m_nSlotHeight * m_nSlotCount + m_nUntimedHeight;
  const int start = m_nSlotHeight * calbook::DayStart();
  if (!m_bHasHeadings) {
    const int page = m_nHeight - m_nHeadingHeight;
    // Starts at the beginning of the work day, but no further down than the last full page, and
    // never below 0 when everything fits.
    SetScrollInfo(0, total, page, std::max(0, std::min(start, total - page)));
  } else {
    SetScrollInfo(0, m_rectClient.Height(), 0, start);
  }
  // A rule kept throughout: the origin is the band height minus the scroll position. A band of 18
  // scrolled by 288 gives -270. Whatever changes either value must set the origin and call
  // FollowOrigin.
  m_nYOrigin = m_nUntimedHeight - m_si.pos;
}

// ------------------------------------------------------------------ layout

void CEventGrid::RecalcLayout() {
  // Editing ends first, because the boxes are about to move away from under the editor.
  CommitEdit(false);
  update();
  int height = m_nHeight;
  if (QWidget* parent = parentWidget()) height = parent->height() - m_nVMargin;
  // No taller than its content, so no empty space appears below the last hour.
  height = std::min(height, m_nHeadingHeight + m_nSlotHeight * m_nSlotCount + m_nUntimedHeight);
  if (m_nWidth <= 0) m_nWidth = width();
  m_nHeight = std::max(height, 0);
  resize(m_nWidth, m_nHeight);
  // Set here as well as in resizeEvent, which does not run when the size stays the same.
  m_rectClient = CRect(0, 0, m_nWidth, m_nHeight);
  const int total = m_nSlotHeight * m_nSlotCount + m_nUntimedHeight;
  const int page = std::max(0, m_nHeight - m_nHeadingHeight);
  // Keeps the present position as far as the new height allows, unlike UpdateScrollRange, which
  // returns to the work day.
  SetScrollInfo(0, total, page, std::max(0, std::min(m_si.pos, total - page)));
  m_nYOrigin = m_nUntimedHeight - m_si.pos;
  FollowOrigin();
  UpdateMoreArrows(true);
}

void CEventGrid::SetDate(int, int, int, int) {}
void CEventGrid::GetDragArea(CRect&) {}
void CEventGrid::OnSelectionChanged(bool) {}
int CEventGrid::OnDragTrack(CEventItem*, QPoint*, CRect*, CRect*, uint32_t) { return 1; }
void CEventGrid::PlaceEventOnDate(CEventItem*, int, int, int) {}
void CEventGrid::MoveEventToColumn(CEventItem*, CRect*) {}
CEventGrid::TimeValue CEventGrid::GetDateAt(CRect*) { return -1; }
int CEventGrid::CanDropAt(CRect*) { return 1; }

// ------------------------------------------------------------------ the untimed band

int CEventGrid::LargestUntimedCount() const {
  // 0 if there are no columns or no untimed events.
  int largest = 0;
  for (const auto& column : m_columns) largest = std::max(largest, column->UntimedCount());
  return largest;
}

void CEventGrid::MoveLabels(int dy) {
  // Skips label 0, whose top stays in place. Its bottom is taken from m_nUntimedHeight, so callers
  // must change that height before calling.
  for (size_t i = 1; i < m_labels.size(); ++i) {
    m_labels[i]->Rect().top += dy;
    m_labels[i]->Rect().bottom += dy;
  }
  if (!m_labels.empty()) m_labels.front()->Rect().bottom = m_nHeadingHeight + m_nUntimedHeight;
}

void CEventGrid::AddUntimedLine() {
  // An empty line is already there for the new event: it is used up and the band does not grow.
  if (m_bEmptyLine) {
    m_bEmptyLine = false;
    return;
  }
  // The column must have counted the new event before this call. At most one line is added per
  // call.
  if (LargestUntimedCount() <= m_nUntimedLines) return;
  ++m_nUntimedLines;
  m_nUntimedHeight += m_nLineHeight;
  MoveLabels(m_nLineHeight);
  UpdateScrollRange(0);
  update();
  UpdateExtents();
  UpdateMoreArrows(true);
}

void CEventGrid::RemoveUntimedLine() {
  const int largest = LargestUntimedCount();
  // At least one line stays, and never fewer than the fullest column needs: three lines with at
  // most two events shrink to two.
  if (m_nUntimedLines <= 1 || m_nUntimedLines <= largest) return;
  --m_nUntimedLines;
  m_nUntimedHeight -= m_nLineHeight;
  MoveLabels(-m_nLineHeight);
  UpdateScrollRange(0);
  update();
  UpdateExtents();
  UpdateMoreArrows(true);
  // The last line holds no event now, so the next AddUntimedLine takes it instead of adding
  // another.
  if (m_nUntimedLines == 1 && largest == 0) m_bEmptyLine = true;
}

void CEventGrid::UpdateUntimedLines(int initial) {
  const int largest = LargestUntimedCount();
  const int before = m_nUntimedLines;
  bool apply = true;
  // Goes to the needed number in one step, up or down. A band with an empty line noted does not
  // shrink here, but the note itself is cleared at the end.
  if (largest > m_nUntimedLines)
    m_nUntimedLines = largest;
  else if (!m_bEmptyLine)
    m_nUntimedLines = std::max(largest, 1);
  else
    apply = false;
  if (apply) {
    m_nUntimedHeight = m_nUntimedLines * m_nLineHeight;
    // Negative when the band shrinks: from four lines to two at 18 pixels each, the hours move up
    // by 36.
    MoveLabels((m_nUntimedLines - before) * m_nLineHeight);
    UpdateScrollRange(initial);
    update();
  }
  m_bEmptyLine = false;
}

void CEventGrid::UpdateScrollRange(int) {
  const int top = m_nHeadingHeight + m_nUntimedHeight;
  if (m_pScroll)
    m_pScroll->setGeometry(m_rectClient.right - ScrollBarWidth(), top, ScrollBarWidth(),
                           std::max(0, m_rectClient.bottom - top));
  // The band changed: the grid goes back to the start of the work day.
  const int total = m_nSlotHeight * m_nSlotCount + m_nUntimedHeight;
  const int page = std::max(0, m_nHeight - m_nHeadingHeight);
  const int start = m_nSlotHeight * calbook::DayStart();
  // With a total of 882, a start of 288 and a page of 500 the limit is 382 and the position 288;
  // with a page of 700 the limit is 182 and wins.
  SetScrollInfo(0, total, page, std::max(0, std::min(start, total - page)));
  m_nYOrigin = m_nUntimedHeight - m_si.pos;
  FollowOrigin();
}

void CEventGrid::FollowOrigin() {
  // The boxes move with the origin at once (not only when drawn), so that hit tests
  // after a scroll find them where they are shown.
  for (const auto& item : m_items) {
    // Untimed boxes stay in the band. Each timed item remembers the origin its box was placed for,
    // so only the difference is added and a second call changes nothing: from -270 to -306 the box
    // moves up by 36.
    if (item->IsUntimed() || item->m_nYOrigin == m_nYOrigin) continue;
    const int dy = m_nYOrigin - item->m_nYOrigin;
    item->m_rect.top += dy;
    item->m_rect.bottom += dy;
    item->m_rectSaved.top += dy;
    item->m_rectSaved.bottom += dy;
    item->m_nYOrigin = m_nYOrigin;
  }
  // The columns get the same origin, so that they draw in line with the boxes.
  for (const auto& column : m_columns) column->SetDrawingOrigin(m_nYOrigin);
}

// ------------------------------------------------------------------ scrolling

void CEventGrid::SetScrollInfo(int min, int max, int page, int pos) {
  // m_si holds the true scroll state; the bar only shows it.
  m_si = {min, max, page, pos};
  SyncScrollBar();
}

void CEventGrid::SyncScrollBar() {
  if (!m_pScroll) return;
  // setSliderPosition triggers a SliderMove action of its own; without this flag it would come
  // back through OnScrollBarAction as a scroll by the user.
  m_bSyncingBar = true;
  // Qt's maximum is the last position, not the end of the content, so the page is taken off: 882
  // with a page of 500 gives 383. A page of 0 counts as 1.
  m_pScroll->setRange(m_si.min, std::max(m_si.min, m_si.max - std::max(m_si.page, 1) + 1));
  m_pScroll->setPageStep(std::max(m_si.page, 1));
  m_pScroll->setSingleStep(std::max(m_nSlotHeight, 1));
  m_pScroll->setSliderPosition(m_si.pos);
  m_pScroll->setValue(m_si.pos);
  m_bSyncingBar = false;
}

void CEventGrid::OnScrollBarAction(int action) {
  if (m_bSyncingBar) return;
  const int track = m_pScroll->sliderPosition();
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
      OnVScroll(SB_LINEUP);
      break;
    case QAbstractSlider::SliderSingleStepAdd:
      OnVScroll(SB_LINEDOWN);
      break;
    case QAbstractSlider::SliderPageStepSub:
      OnVScroll(SB_PAGEUP);
      break;
    case QAbstractSlider::SliderPageStepAdd:
      OnVScroll(SB_PAGEDOWN);
      break;
    case QAbstractSlider::SliderMove:
      OnVScroll(SB_THUMBTRACK, track);
      break;
    default:
      break;
  }
  // The bar shows where the grid is, whatever the slider asked for.
  m_bSyncingBar = true;
  // Qt takes the slider position as the new value after this handler, so a refused or rounded step
  // must be put right here.
  m_pScroll->setSliderPosition(m_si.pos);
  m_bSyncingBar = false;
}

// Turns the code into a step in pixels, limits it, then moves origin, pixels, boxes and bar
// together. trackPos is a position for SB_THUMBTRACK and a signed distance for SB_BY_PIXELS; the
// other codes ignore it.
void CEventGrid::OnVScroll(int code, int trackPos) {
  int step = 0;
  const int pos = m_si.pos;
  switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP: {
      if (pos <= m_si.min) {
        Beep();
        return;
      }
      int target = std::max(0, pos - (code == SB_LINEUP ? 1 : 3) * m_nSlotHeight);
      // Scrolling up stops on a full hour. With slots of 36, one line up from 300 aims at 264,
      // which is rounded up to 288, so the first step only makes up the odd 12 pixels.
      if (m_nSlotHeight > 0 && target % m_nSlotHeight != 0)
        target = (target / m_nSlotHeight + 1) * m_nSlotHeight;
      step = target - pos;
      break;
    }
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
      if (pos >= m_si.max - m_si.page) {
        Beep();
        return;
      }
      // One hour, or three for a page; the limit further down cuts it short at the end.
      step = (code == SB_LINEDOWN ? 1 : 3) * m_nSlotHeight;
      break;
    case SB_THUMBTRACK: {
      const int delta = trackPos - pos;
      const int half = std::max(m_nSlotHeight / 2, 1);
      const bool pastEnd = trackPos + m_si.page > m_si.max;
      // Dragging moves in steps of half an hour. Smaller movements are ignored, except past the
      // end, where the remaining distance is taken so that the last position can be reached.
      if (std::abs(delta) < half) {
        if (!pastEnd) return;
        step = delta;
        break;
      }
      const int n = std::abs(delta) / half;
      if (delta > 0) {
        // Only whole half hours count: with half = 18, a drag of 50 scrolls 36.
        step = pastEnd ? delta : n * half;
      } else {
        int target = pos - n * half;
        // Upwards the target is also brought to a half hour: from 290 with two halves, 254 becomes
        // 270.
        if (target % half != 0) target = (target / half + 1) * half;
        step = target - pos;
      }
      break;
    }
    case SB_BY_PIXELS:
      step = trackPos;
      break;
    default:
      return;
  }
  if (step == 0) return;
  // The editor is a widget of its own that scroll() does not move here, so the edit ends before
  // the hours shift.
  if (m_pSelected && m_pEdit && m_pEdit->IsActive()) SelectEvent(m_pSelected, kRepaint | kEndEdit);
  const int target = std::clamp(pos + step, m_si.min, std::max(m_si.min, m_si.max - m_si.page));
  // What is left after the limit. Everything below must use this value, or origin and position
  // would drift apart.
  step = target - pos;
  if (step == 0) return;
  m_nYOrigin -= step;
  // The arrows lie over the area whose pixels are shifted, so they are hidden meanwhile. During
  // automatic scrolling AutoScroll has already hidden them and StopAutoScroll updates them.
  const bool upShown = m_pUpArrow && m_pUpArrow->Applies() && m_pUpArrow->Shown();
  const bool downShown = m_pDownArrow && m_pDownArrow->Applies() && m_pDownArrow->Shown();
  if (!m_bAutoScrolling) {
    if (upShown) m_pUpArrow->Show(0);
    if (downShown) m_pDownArrow->Show(0);
  }
  const int timedTop = TimedTop();
  // Leaves out the headings, the band, the scroll bar and the frame lines at the left and bottom,
  // which must stay where they are.
  const QRect scrolled(m_rectClient.left + 1, timedTop, m_rectClient.Width() - ScrollBarWidth() - 1,
                       m_rectClient.bottom - 1 - timedTop);
  scroll(0, -step, scrolled);
  // The boxes follow the shifted pixels at once; m_nYOrigin must be set by now.
  FollowOrigin();
  // Must come before SyncScrollBar and UpdateMoreArrows, as both read it.
  m_si.pos = target;
  SyncScrollBar();
  if (!m_bAutoScrolling) {
    if (upShown) m_pUpArrow->Show(1);
    if (downShown) m_pDownArrow->Show(1);
    UpdateMoreArrows(false);
  }
  // The label at the top of the timed area carries the a/p mark of a 12-hour clock.
  if (!m_b24Hour) update(QRect(0, timedTop, kLabelWidth, m_nSlotHeight + (step < 0 ? -step : 0)));
}

void CEventGrid::ScrollIntoView(CRect* rect, bool keepIfSelected) {
  // With the flag off, OnVScroll takes care of the arrows itself.
  m_bAutoScrolling = false;
  if (!rect) return;
  CRect r = *rect;
  // A box without height counts as half an hour.
  if (r.Height() == 0) r.bottom = r.top + m_nSlotHeight / 2;
  const int timedTop = TimedTop();
  // With keepIfSelected set, a box that begins above the visible hours does not scroll the grid
  // up.
  if (r.top < timedTop && !keepIfSelected) {
    OnVScroll(SB_BY_PIXELS, r.top - timedTop);
  } else if (r.bottom > m_rectClient.bottom) {
    // A box that fits is brought up until its bottom is 4 pixels above the edge: with the edge at
    // 500 and a bottom of 516, the step is 20. One too tall for the hours but not for the window
    // gets its top aligned, and a still taller one does not move.
    if (r.Height() <= m_rectClient.bottom - timedTop)
      OnVScroll(SB_BY_PIXELS, r.bottom - (m_rectClient.bottom - 4));
    else if (r.Height() < m_rectClient.Height())
      OnVScroll(SB_BY_PIXELS, r.top - timedTop);
  }
}

// Returns 1 if there is nothing to scroll, 0 while the timer scrolls, and 4 after the last line
// when the button was released.
int CEventGrid::AutoScroll(QPoint* point, CRect* box, CRect* start) {
  if (!point || point->x() < m_rectClient.left || point->x() >= m_rectClient.right) return 1;
  if (box && start && box->bottom > m_rectClient.bottom && box->bottom + m_si.pos >= m_si.max) {
    if (box->top == start->top) box->bottom = m_rectClient.bottom;
    const int height = box->Height();
    // The end of the last hour in window coordinates: without headings, a max of 882 at position
    // 382 gives 500. The box is moved to end there and keeps its height.
    box->bottom = m_nHeadingHeight - m_si.pos + m_si.max;
    box->top = box->bottom - height;
  }
  // Scrolls only if the pointer is past the edge and there is something left in that direction.
  const bool up = point->y() < TimedTop() && m_si.pos > 0;
  const bool down = point->y() > m_rectClient.Height() && m_si.pos + m_si.page < m_si.max;
  if (!up && !down) {
    StopAutoScroll();
    return 1;
  }
  m_nAutoScrollCode = up ? SB_LINEUP : SB_LINEDOWN;
  if (m_bReleasing) {
    // The button came up above or below the hours: one more line, and the drag ends.
    OnVScroll(m_nAutoScrollCode);
    StopAutoScroll();
    return 4;
  }
  m_ptAutoScroll = *point;
  m_bAutoScrolling = true;
  // Hidden once for the whole scroll, as OnVScroll leaves the arrows alone while m_bAutoScrolling
  // is set.
  if (m_pUpArrow && m_pUpArrow->Applies()) m_pUpArrow->Show(0);
  if (m_pDownArrow && m_pDownArrow->Applies()) m_pDownArrow->Show(0);
  // Scrolling goes on from a timer while the pointer stays there; every other event is
  // delivered as usual meanwhile.
  if (!m_autoScroll.isActive()) m_autoScroll.start();
  return 0;
}

void CEventGrid::OnAutoScrollTick() {
  const bool up = m_nAutoScrollCode == SB_LINEUP;
  // Checked before scrolling, since OnVScroll would beep at either end.
  if ((up && m_si.pos <= 0) || (!up && m_si.pos + m_si.page >= m_si.max)) {
    StopAutoScroll();
    return;
  }
  OnVScroll(m_nAutoScrollCode);
}

void CEventGrid::StopAutoScroll() {
  m_autoScroll.stop();
  if (m_bAutoScrolling) {
    // Cleared before the arrows are updated; if no automatic scroll was running, they are left
    // alone.
    m_bAutoScrolling = false;
    UpdateMoreArrows(false);
  }
}

// ------------------------------------------------------------------ the arrows

void CEventGrid::UpdateExtents() {
  // Starting values that any box replaces; without timed boxes the minimum stays too large for the
  // up arrow to apply.
  m_nMinBottom = 0x0FFFFFFF;
  m_nMaxTop = 0;
  for (const auto& item : m_items) {
    if (item->IsUntimed() || !item->m_pColumn) continue;
    // Stored relative to the origin, so the extents stay valid while the grid scrolls.
    NoteBoxExtents(item->m_rect.bottom - m_nYOrigin, item->m_rect.top - m_nYOrigin);
  }
}

void CEventGrid::NoteBoxExtents(int bottom, int top) {
  // Can only widen the extents; after a box is removed or moved inwards, UpdateExtents must start
  // afresh.
  m_nMinBottom = std::min(m_nMinBottom, bottom);
  m_nMaxTop = std::max(m_nMaxTop, top);
}

void CEventGrid::UpdateMoreArrows(bool reposition) {
  if (!m_pUpArrow || !m_pDownArrow) return;
  if (reposition) {
    const int x = m_rectClient.right - 13 - ScrollBarWidth();
    m_pUpArrow->move(x, TimedTop());
    m_pDownArrow->move(x, m_rectClient.bottom - 10);
  }
  // The top of the visible hours in the same origin-free coordinates. At position 288 with a band
  // of 18 and no headings, a box whose bottom is at y = 10 has 10 + 270 = 280, below 288, so it
  // lies hidden above.
  const bool up = m_nMinBottom < m_nHeadingHeight + m_si.pos;
  // The same for the lower edge: a box counts as hidden below when fewer than three pixels of it
  // would show.
  const bool down = m_nMaxTop + 3 > m_nHeadingHeight - m_nUntimedHeight + m_si.pos + m_si.page;
  m_pUpArrow->SetActive(up);
  m_pDownArrow->SetActive(down);
  if (up && !m_pUpArrow->Shown()) m_pUpArrow->Show(1);
  if (down && !m_pDownArrow->Shown()) m_pDownArrow->Show(1);
}

// ------------------------------------------------------------------ items

CEventItem* CEventGrid::AddEventItem(std::unique_ptr<CEventItem> item) {
  // The grid takes ownership; the returned pointer is valid until the item is destroyed.
  if (!item) return nullptr;
  item->m_pGrid = this;
  item->m_nMinHeight = m_nSlotHeight / 2;
  m_items.push_back(std::move(item));
  return m_items.back().get();
}

std::vector<CEventItem*> CEventGrid::AdoptItems(std::vector<std::unique_ptr<CEventItem>> items) {
  std::vector<CEventItem*> adopted;
  adopted.reserve(items.size());
  for (auto& item : items) {
    item->m_pGrid = this;
    item->m_nMinHeight = m_nSlotHeight / 2;
    // The boxes are taken as placed for the present origin, so FollowOrigin moves them only for
    // later scrolls.
    item->m_nYOrigin = m_nYOrigin;
    // The pointer is read before the move, which leaves item empty.
    adopted.push_back(item.get());
    m_items.push_back(std::move(item));
  }
  return adopted;
}

void CEventGrid::DestroyAllItems() {
  if (m_pTracking) m_pTracking = nullptr;
  m_pSelected = m_pPressed = nullptr;
  // The columns are given an empty list so that they drop their pointers before the items are
  // freed.
  for (const auto& column : m_columns) column->Relayout({});
  m_items.clear();
}

void CEventGrid::DestroyItem(CEventItem* item) {
  if (!item) return;
  // Every reference to the item is dropped before the erase at the end frees it; callers must not
  // use the pointer afterwards.
  if (item->m_pColumn) item->m_pColumn->RemoveEvent(item);
  if (m_pSelected == item) m_pSelected = nullptr;
  if (m_pPressed == item) m_pPressed = nullptr;
  if (m_pTracking == item) m_pTracking = nullptr;
  const auto it =
      std::find_if(m_items.begin(), m_items.end(), [item](const auto& p) { return p.get() == item; });
  if (it != m_items.end()) m_items.erase(it);
}

// ------------------------------------------------------------------ painting

void CEventGrid::DrawTimeLabels(QPainter& painter, int origin) {
  painter.save();
  const int lineEnd = m_nWidth - ScrollBarWidth() - (m_nPlatformId != 0 ? 1 : 0);
  // The labels keep unscrolled positions. The offset passed is minus the scroll position: an
  // origin of -270 less a band of 18 is -288.
  for (const auto& label : m_labels)
    label->Draw(painter, lineEnd, origin - m_nUntimedHeight, m_nHeadingHeight + m_nUntimedHeight);
  painter.restore();
}

void CEventGrid::DrawFrameLines(QPainter& painter) {
  painter.save();
  // Drops the caller's clip so that it does not cut the lines; restore() brings it back.
  painter.setClipping(false);
  painter.setPen(QPen(Qt::black, 1));
  const int right = m_nWidth - ScrollBarWidth() - (m_nPlatformId != 0 ? 1 : 0);
  gdi::LineThrough(painter, 0, m_rectClient.bottom - 1, right - 1, m_rectClient.bottom - 1);
  gdi::LineThrough(painter, 0, m_nHeadingHeight, 0, m_rectClient.bottom - 1);
  painter.restore();
}

void CEventGrid::Paint(QPainter& painter, const QRect& update) {
  painter.fillRect(update, palette().window());
}

void CEventGrid::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setClipRegion(event->region());
  Paint(painter, event->rect());
  // The drag frame: a light yellow band three pixels wide, never over the headings (nor
  // over the untimed band for a timed event).
  if (m_pTracking && !m_pTracking->TrackerFrame().IsRectEmpty()) {
    const CRect f = m_pTracking->TrackerFrame();
    const int top = m_nHeadingHeight + (m_pTracking->IsUntimed() ? 0 : m_nUntimedHeight);
    // Drawn after the contents so that the frame lies on top, with a narrower clip that protects
    // the headings and the band.
    painter.setClipRegion(event->region().intersected(QRect(0, top, width(), height() - top)));
    QPainterPath frame;
    frame.addRect(QRectF(f.ToQRect()));
    frame.addRect(QRectF(f.ToQRect().adjusted(3, 3, -3, -3)));
    // The inner rectangle is covered twice and so left out by the odd-even rule; only the ring
    // between the two is filled.
    frame.setFillRule(Qt::OddEvenFill);
    painter.fillPath(frame, QColor(255, 255, 128));
  }
}

void CEventGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only the client rectangle follows here; the scroll range and arrows are worked out again by
  // RecalcLayout.
  m_rectClient = CRect(rect());
}

// ------------------------------------------------------------------ messages

platform::LRESULT CEventGrid::OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  switch (msg) {
    case WM_EVENTARROW_UP:
    case WM_EVENTARROW_DOWN: {
      // The open edit is ended first, so that the boxes compared below are settled.
      CommitEdit(false);
      CEventItem* found = nullptr;
      const bool up = msg == WM_EVENTARROW_UP;
      // Looks for the hidden box nearest to the edge: the lowest bottom above the hours, or the
      // highest top below them. Boxes 5000 pixels away or more are not found.
      int best = up ? -5000 : 5000;
      for (const auto& item : m_items) {
        if (item->IsUntimed() || !item->m_pColumn) continue;
        if (up && item->m_rect.bottom < TimedTop() && item->m_rect.bottom > best) {
          best = item->m_rect.bottom;
          found = item.get();
        } else if (!up && item->m_rect.top + 3 > m_rectClient.bottom && item->m_rect.top < best) {
          best = item->m_rect.top;
          found = item.get();
        }
      }
      if (found) {
        // A copy, because scrolling shifts the item's own m_rect; it is moved one pixel outwards
        // so that the box ends up just inside the edge.
        CRect target = found->m_rect;
        target.top += up ? -1 : 1;
        target.bottom += up ? -1 : 1;
        ScrollIntoView(&target, false);
      }
      UpdateMoreArrows(false);
      return 0;
    }
    case WM_EVENTEDIT_KILLFOCUS:
      return 0;
    case platform::WM_COMMAND:
      // The command id is in the low word of wParam.
      OnCommand(platform::LOWORD(wParam));
      return 0;
    default:
      return MessageTarget::OnMessage(msg, wParam, lParam);
  }
}
