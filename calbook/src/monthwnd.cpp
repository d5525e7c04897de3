/*
 * Shows six weeks as 42 cells, each with its date, rectangle and sorted events. SetDate is the
 * centre: it sets up the calendar, empties the cells, tells the view the current date and has
 * LayoutEvents fill the cells again. Mouse and keyboard go through SelectCell, which only moves
 * the highlight inside the month on show, and through ShowDay, which rebuilds the grid for a day
 * before it. After a change of month the pane is told, so that its header follows. Callers of
 * SetDate must repaint.
 */
#include "monthwnd.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include "calbookdoc.h"
#include "calbookpane.h"
#include "calbookstrings.h"
#include "calbookview.h"
#include "calendarevents.h"
#include "datehelpers.h"
#include "deskcore/intltime.h"
#include "deskcore/textutil.h"
#include "deskcore/ui/rect3d.h"
#include "deskcore/ui/textfit.h"
#include "deskcore/ui/windowclass.h"
#include "eventgrid.h"
#include "module.h"
#include "monthpane.h"
#include "platform/messagebox.h"
#include "rectables/calbook.h"

using calbook::Beep;
using platform::TimeValue;

namespace {

bool InDesktopYears(int year) {
  return year >= platform::kFirstDesktopYear && year <= platform::kLastDesktopYear;
}

}  // namespace

// ------------------------------------------------------------------ event line

CMonthEvent::CMonthEvent(std::shared_ptr<rectables::CCalBkRecord> record, int borrowed)
    : m_bBorrowed(borrowed), m_pRecord(std::move(record)) {}

// Hours and minutes as one number: 14:05 gives 1405. AddEvent depends on this order and treats 0
// separately.
int CMonthEvent::GetSortKey() const {
  const platform::LocalParts p = platform::splitLocal(m_pRecord->GetStartTime());
  return p.hour * 100 + p.minute;
}

bool CMonthEvent::IsUntimed() const { return m_pRecord->IsUnTimed(); }

QString CMonthEvent::LineText(bool twentyFourHour) const {
  const QString description = m_pRecord->GetDescription();
  if (IsUntimed()) return QStringLiteral("* ") + description;
  const TimeValue start = m_pRecord->GetStartTime();
  if (twentyFourHour) return CIntlTime(start).FormatTime() + QLatin1Char(' ') + description;
  const platform::LocalParts p = platform::splitLocal(start);
  // Hours 0 and 12 both show as 12: 0:05 reads "12:05a" and 13:30 reads "1:30p". The description
  // is joined on after the placeholders are filled, so a percent sign in it is left alone.
  const int hour = p.hour % 12 == 0 ? 12 : p.hour % 12;
  return QStringLiteral("%1:%2%3 ")
             .arg(hour)
             .arg(p.minute, 2, 10, QLatin1Char('0'))
             .arg(p.hour < 12 ? QLatin1Char('a') : QLatin1Char('p')) +
         description;
}

// ------------------------------------------------------------------ cell

void CMonthCell::AddEvent(std::unique_ptr<CMonthEvent> event, int sorted) {
  // Without sorting the events keep the order in which they are added; an empty cell needs no
  // search either.
  if (!sorted || m_events.empty()) {
    m_events.push_back(std::move(event));
    return;
  }
  const int key = event->GetSortKey();
  if (key == 0) {
    // Untimed events go to the top of the cell, so of several the one added last comes first.
    if (event->IsUntimed())
      m_events.insert(m_events.begin(), std::move(event));
    else
      m_events.push_back(std::move(event));
    return;
  }
  // The new event goes before the first one whose key is not smaller: 930 lands between 900 and
  // 1000. An equal key in the last place is passed over, so the new event follows it.
  for (size_t i = 0; i < m_events.size(); ++i) {
    const int other = m_events[i]->GetSortKey();
    if (other < key) continue;
    if (i + 1 == m_events.size() && other == key) break;
    m_events.insert(m_events.begin() + static_cast<long>(i), std::move(event));
    return;
  }
  m_events.push_back(std::move(event));
}

void CMonthCell::RemoveAll() { m_events.clear(); }

// Uses the same 16-pixel number strip and line height as DrawEvents, and the two must stay in
// step. With top 20, bottom 80 and lines of 13, three events end at 75 and fit; four end at 88 and
// overflow.
bool CMonthCell::Overflows() const {
  const int h = QFontMetrics(calbook::ViewFont(0)).height();
  return !m_events.empty() && m_rect.top + 16 + static_cast<int>(m_events.size()) * h > m_rect.bottom;
}

void CMonthCell::Draw(QPainter& painter, const QWidget* grid, bool focusMark) const {
  const QPalette pal = grid->palette();
  const CRect& R = m_rect;
  const bool shownMonth = m_nMonth == m_nShownMonth;
  const QColor window = gdi::Window(pal);
  // One pixel is left free at the right and bottom for the grid lines. With cells 50 wide the
  // first one fills x 1 to 49, and the line stands at 50.
  painter.fillRect(QRect(R.left, R.top, R.Width() - 1, R.Height() - 1),
                   shownMonth ? window : gdi::ButtonFace(pal));
  const platform::LocalParts now = platform::splitLocal(platform::currentTime());
  // Today is marked only in its own month; as a grey day of a neighbouring month it looks like the
  // others.
  const bool today = shownMonth && m_nDay == now.day && m_nMonth == now.month && m_nYear == now.year;
  const QFont font = calbook::ViewFont(today ? 4 : 3);
  const QFontMetrics metrics(font);
  QColor colour;
  // Today's colour wins over the selection's text colour. Red would vanish on a pure red window
  // background, so yellow is used there.
  if (today)
    colour = window == QColor(255, 0, 0) ? QColor(255, 255, 0) : QColor(255, 0, 0);
  else if (m_bSelected)
    colour = gdi::HighlightText(pal);
  else
    colour = shownMonth ? QColor(Qt::black) : gdi::GrayText(pal);
  const QString number = QString::number(m_nDay);
  const QRect box(R.right - 25, R.top + 1, 24, metrics.height() + 1);
  painter.save();
  // Intersecting keeps the clip set by paintEvent, which protects the frame's bottom edge.
  // Replacing it would let the last row paint over that edge.
  painter.setClipRect(box, Qt::IntersectClip);
  if (m_bSelected) painter.fillRect(box, gdi::Highlight(pal));
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(R.right - metrics.horizontalAdvance(number) - 3, R.top + 1 + metrics.ascent(), number);
  painter.restore();
  // The highlight stays without the keyboard focus; only the dotted frame depends on it. That is
  // why both focus events repaint the selected cell.
  if (m_bSelected && focusMark) gdi::FocusRect(painter, box);
  DrawEvents(painter);
}

void CMonthCell::DrawEvents(QPainter& painter) const {
  const QFont font = calbook::ViewFont(0);
  const QFontMetrics metrics(font);
  const int h = metrics.height();
  const CRect& R = m_rect;
  const bool twentyFourHour = CIntlTime().Is24HrFormat() != 0;
  painter.save();
  painter.setFont(font);
  painter.setPen(Qt::black);
  for (size_t n = 0; n < m_events.size(); ++n) {
    const int top = R.top + 16 + static_cast<int>(n) * h;
    const QRect line(R.left + 2, top, R.right - (R.left + 2), h - 1);
    QString text = m_events[n]->LineText(twentyFourHour);
    // Cut to one line's width first, because the drawing below wraps words and a long text would
    // otherwise run into the next event.
    TruncateText(text, metrics, line.width(), 1);
    // Lines past the cell's bottom are drawn too; the next row covers them.
    painter.drawText(line.adjusted(0, 0, 0, h), Qt::TextWordWrap | Qt::TextExpandTabs, text);
  }
  // A small down arrow in the cell's top left corner tells that there are more events than fit.
  if (Overflows()) {
    const int x0 = R.left + 4, y0 = R.top + 4;
    const QPoint arrow[] = {{x0 + 2, y0},     {x0 + 2, y0 + 4}, {x0, y0 + 4},     {x0 + 4, y0 + 8},
                            {x0 + 4, y0 + 8}, {x0 + 8, y0 + 4}, {x0 + 6, y0 + 4}, {x0 + 6, y0}};
    painter.setBrush(Qt::black);
    painter.drawPolygon(arrow, 8);
  }
  painter.restore();
}

// ------------------------------------------------------------------ grid

CMonthWnd::CMonthWnd(QWidget* parent, CCalbookView* view, CMonthPane* pane)
    : QWidget(parent), m_calendar(static_cast<short>(calbook::WeekStart())), m_pView(view), m_pPane(pane) {
  setFocusPolicy(Qt::StrongFocus);
  // Qt does not clear the background before a repaint, so paintEvent has to cover the area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The vector keeps this size; the loops over kCells index it without a further check.
  m_cells.resize(kCells);
  const platform::LocalParts today = platform::splitLocal(platform::currentTime());
  m_nDay = today.day;
  m_nMonth = today.month;
  m_nYear = today.year;
  m_calendar.SetupArrays(m_nMonth, m_nYear);
}

CMonthWnd::~CMonthWnd() = default;

bool CMonthWnd::RegisterThisClass() {
  // A parent that is no CMonthPane gives a grid without pane and view. The methods therefore test
  // both pointers before using them.
  return deskcore::ui::RegisterWindowClass(QStringLiteral("MonthWnd"), [](QWidget* parent) {
    auto* pane = dynamic_cast<CMonthPane*>(parent);
    return new CMonthWnd(parent, pane ? pane->View() : nullptr, pane);
  });
}

void CMonthWnd::Create(const QRect& rect) {
  setGeometry(rect);
  // The month grid is no time grid: the view's edit commands have none to act on.
  calbook::SetLatestGrid(nullptr);
  m_rectClient = CRect(0, 0, rect.width(), rect.height());
  m_timeCurrent = m_pView ? m_pView->CurrentDate() : platform::localMidnight(platform::currentTime());
  if (QWidget* pane = parentWidget()) {
    // The space around the grid at creation is kept as a fixed margin. In a pane 400 wide, a grid
    // of 371 leaves 29, and FitToParent subtracts it from each later pane width.
    m_nHMargin = pane->width() - m_rectClient.right;
    m_nVMargin = pane->height() - m_rectClient.bottom;
  }
  m_nGridWidth = m_rectClient.right;
  m_nGridHeight = m_rectClient.bottom;
}

rectables::CCalBkTable* CMonthWnd::Table() const { return m_pView ? m_pView->GetTable() : nullptr; }

bool CMonthWnd::HidePrivate() const { return m_pPane && m_pPane->m_bHidePrivate; }

TimeValue CMonthWnd::CellDate(int index) const {
  int day = 1, month = 1, year = 1970;
  m_calendar.GetDayAt(index, day, month, year);
  return platform::makeLocal(year, month, day);
}

// Index 10 is row 1, column 3. The extra pixel leaves the grid line at the cell's left and top
// uncovered, and each right edge equals the next cell's left edge.
CRect CMonthWnd::CellRect(int index) const {
  const int row = index / 7, column = index % 7;
  return CRect(column * m_nCellWidth + 1, kHeaderHeight + row * m_nCellHeight + 1,
               (column + 1) * m_nCellWidth + 1, kHeaderHeight + (row + 1) * m_nCellHeight + 1);
}

// Right and bottom edges are exclusive, so a point on a shared edge belongs to one cell only. The
// weekday band and the space outside the cells give -1.
int CMonthWnd::CellAt(QPoint point) const {
  for (int i = 0; i < kCells; ++i) {
    const CRect& r = m_cells[static_cast<size_t>(i)].m_rect;
    if (point.x() >= r.left && point.x() < r.right && point.y() >= r.top && point.y() < r.bottom) return i;
  }
  return -1;
}

void CMonthWnd::SetDate(int year, int month, int day) {
  m_nDay = day;
  m_nMonth = month;
  m_nYear = year;
  // The week start is passed each time, so a changed setting takes effect at the next SetDate or
  // Refresh.
  m_calendar.SetDate(month, year, static_cast<short>(calbook::WeekStart()));
  // LayoutEvents adds to whatever the cells hold, so leaving this out would show each event twice
  // after a refresh.
  for (CMonthCell& cell : m_cells) cell.RemoveAll();
  // Must be set before LayoutEvents, which finds the selected cell by comparing dates with it.
  m_timeCurrent = platform::makeLocal(year, month, day);
  if (m_pView) m_pView->SetCurrentDate(m_timeCurrent);
  LayoutEvents();
}

void CMonthWnd::Refresh() {
  SetDate(m_nYear, m_nMonth, m_nDay);
  update();
}

void CMonthWnd::LayoutEvents() {
  for (int i = 0; i < kCells; ++i) {
    CMonthCell& cell = m_cells[static_cast<size_t>(i)];
    cell.m_rect = CellRect(i);
    m_calendar.GetDayAt(i, cell.m_nDay, cell.m_nMonth, cell.m_nYear);
    cell.m_nShownMonth = m_nMonth;
    // The year is tested first, so a cell outside the desktop's years is never turned into a time
    // or selected. If no cell matches, m_nSelected keeps its old value.
    const bool selected = InDesktopYears(cell.m_nYear) &&
                          platform::makeLocal(cell.m_nYear, cell.m_nMonth, cell.m_nDay) == m_timeCurrent;
    cell.m_bSelected = selected ? 1 : 0;
    if (selected) m_nSelected = i;
  }
  // The walk of the 42 days (stepped as calendar days) with each series' exceptions left
  // out day by day, also when one is its first occurrence in the month.
  const auto days = calbook::CalendarEvents::Occurrences(Table(), CellDate(0), kCells, HidePrivate());
  for (size_t i = 0; i < days.size(); ++i)
    for (const auto& o : days[i])
      m_cells[i].AddEvent(std::make_unique<CMonthEvent>(o.record, o.ownsRecord ? 0 : 1), 1);
}

// Indexes outside the grid are ignored, so callers may pass m_nSelected even when nothing is
// selected.
void CMonthWnd::UpdateCell(int index) {
  if (index < 0 || index >= kCells) return;
  update(m_cells[static_cast<size_t>(index)].m_rect.ToQRect());
}

// The old mark is removed first, and each way out that keeps the old day has to put it back. A
// cell of the shown month just takes the highlight; one of a neighbouring month makes that month
// the one on show.
void CMonthWnd::SelectCell(int index) {
  if (index == m_nSelected) {
    update();
    return;
  }
  if (m_nSelected >= 0 && m_nSelected < kCells) {
    m_cells[static_cast<size_t>(m_nSelected)].m_bSelected = 0;
    UpdateCell(m_nSelected);
  }
  if (index >= 0) {
    if (index >= kCells) return;
    int day = 1, month = 1, year = 1970;
    m_calendar.GetDayAt(index, day, month, year);
    // The month alone is enough to compare: 42 days in a row cannot reach the same month of
    // another year.
    if (month == m_nMonth) {
      m_nDay = day;
      m_nSelected = index;
      m_timeCurrent = platform::makeLocal(year, month, day);
      if (m_pView) m_pView->SetCurrentDate(m_timeCurrent);
    } else if (!InDesktopYears(year)) {
      Beep();
      // The move is refused, so the mark taken off above returns to the old cell.
      if (m_nSelected >= 0) m_cells[static_cast<size_t>(m_nSelected)].m_bSelected = 1;
      UpdateCell(m_nSelected);
      return;
    } else {
      SetDate(year, month, day);
      // The index passed in belonged to the old layout; after SetDate the same day lies in another
      // cell, so its place is looked up again.
      m_nSelected = m_calendar.GetIndexFromDay(day, month);
      if (m_pPane) m_pPane->OnDateChanged(m_timeCurrent);
      update();
    }
  } else {
    // Back before the grid: counted in calendar days.
    ShowDay(platform::addDays(m_timeCurrent, index));
    return;
  }
  if (m_nSelected >= 0 && m_nSelected < kCells) {
    m_cells[static_cast<size_t>(m_nSelected)].m_bSelected = 1;
    UpdateCell(m_nSelected);
  }
}

// Shows a day that may lie outside the cells, by rebuilding the whole grid around it. The selected
// cell follows from LayoutEvents.
void CMonthWnd::ShowDay(TimeValue date) {
  const platform::LocalParts p = platform::splitLocal(date);
  if (!InDesktopYears(p.year)) {
    Beep();
    // SelectCell may have cleared the mark before calling here, so a refused move restores it.
    if (m_nSelected >= 0) m_cells[static_cast<size_t>(m_nSelected)].m_bSelected = 1;
    return;
  }
  SetDate(p.year, p.month, p.day);
  if (m_pPane) m_pPane->OnDateChanged(m_timeCurrent);
  update();
}

void CMonthWnd::SelectDay(int month, int day) {
  const int index = m_calendar.GetIndexFromDay(day, month);
  // Tested here because SelectCell removes the old mark before it looks at the upper limit; an
  // index past the cells thus leaves the selection alone.
  if (index < kCells) SelectCell(index);
}

// Covers all 42 cells, including the days of the neighbouring months, up to the last second of the
// last day. Clamping matters in the first and last months of the range, where outer cells can lie
// beyond it.
void CMonthWnd::GetDateRange(TimeValue& first, TimeValue& last) const {
  int day = 1, month = 1, year = 1970;
  m_calendar.GetDayAt(0, day, month, year);
  calbook::ClampDate(year, month, day);
  first = platform::makeLocal(year, month, day);
  m_calendar.GetDayAt(kCells - 1, day, month, year);
  calbook::ClampDate(year, month, day);
  last = platform::makeLocal(year, month, day, 23, 59, 59);
}

void CMonthWnd::FitToParent() {
  const QWidget* pane = parentWidget();
  if (!pane) return;
  // Division drops the remainder so that the columns are equally wide: a pane of 545 with a margin
  // of 29 gives 516 / 7 = 73, a grid of 511 and 5 pixels unused. A pane smaller than its margins
  // gives 0, not a negative width.
  m_nCellWidth = std::max(0, (pane->width() - m_nHMargin - m_rectClient.left) / 7);
  m_nGridWidth = 7 * m_nCellWidth;
  m_nCellHeight = std::max(0, (pane->height() - m_nVMargin - kHeaderHeight - m_rectClient.top) / 6);
  m_nGridHeight = kHeaderHeight + 6 * m_nCellHeight;
  m_rectGrid = CRect(m_rectClient.left, m_rectClient.top + kHeaderHeight, m_rectClient.left + m_nGridWidth,
                     m_rectClient.top + m_nGridHeight);
  for (int i = 0; i < kCells; ++i) m_cells[static_cast<size_t>(i)].m_rect = CellRect(i);
  resize(m_nGridWidth + 1, m_nGridHeight + 1);
  update();
}

// The order matters: band, frame, names and lines come first, the cells last. Cells are drawn from
// the top row down, so a lower row covers event text that runs out of the row above.
void CMonthWnd::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  const QPalette pal = palette();
  const QRect update = event->rect();
  p.fillRect(QRect(0, 0, m_nGridWidth + 1, kHeaderHeight), gdi::ButtonFace(pal));
  const QRect frame = m_rectGrid.ToQRect().adjusted(-1, -1, 1, 1);
  CRect3D(frame, 1, CRect3D::kBlackOutline | CRect3D::kInset | CRect3D::kHollow).Draw(&p, pal);
  CIntlTime names;
  p.setFont(calbook::ViewFont(3));
  p.setPen(Qt::black);
  for (int c = 0; c < 7; ++c) {
    if (c != 6)
      gdi::Line(p, m_nCellWidth * (c + 1), kHeaderHeight, m_nCellWidth * (c + 1), m_rectGrid.bottom);
    // Day names are numbered from 1 for Sunday. With a Monday start the first column asks for 2,
    // and the last one reaches 8, which wraps to 1.
    int weekday = calbook::WeekStart() + c + 1;
    if (weekday == 8) weekday = 1;
    const QString name = names.GetDayName(weekday, 0);
    p.drawText(QRect(m_nCellWidth * c, m_rectClient.top, m_nCellWidth, 18), Qt::AlignCenter, name);
  }
  for (int r = 1; r <= 5; ++r)
    gdi::Line(p, 0, kHeaderHeight + r * m_nCellHeight, m_rectGrid.right, kHeaderHeight + r * m_nCellHeight);
  // The frame's bottom edge survives the cells.
  QRegion clip(rect());
  clip -= QRegion(m_rectGrid.left, m_rectGrid.bottom - 1, m_rectGrid.Width(), 2);
  // The event's region stays in the clip, so when a single cell is repainted its overlong event
  // list cannot spill over neighbours that are not redrawn.
  p.setClipRegion(clip & event->region());
  const bool focusMark = hasFocus();
  for (const CMonthCell& cell : m_cells)
    if (cell.m_rect.ToQRect().intersects(update)) cell.Draw(p, this, focusMark);
}

// Refusing Qt's own focus change lets Tab and Backtab arrive in keyPressEvent, which passes them
// to the pane.
bool CMonthWnd::focusNextPrevChild(bool) { return false; }

void CMonthWnd::keyPressEvent(QKeyEvent* event) {
  // Arrows on the numeric keypad carry an extra modifier; without masking it Alt with a keypad
  // arrow would not equal plain Alt.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  if (mods == Qt::AltModifier && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
    if (m_pPane) {
      if (event->key() == Qt::Key_Left)
        m_pPane->GoPrevious();
      else
        m_pPane->GoNext();
    }
    return;
  }
  switch (event->key()) {
    case Qt::Key_Left:
      // From cell 0 this passes -1, which SelectCell takes as one day before the current date.
      SelectCell(m_nSelected - 1);
      return;
    case Qt::Key_Right:
      SelectCell(m_nSelected + 1);
      return;
    case Qt::Key_Up:
      // In the top row there is no cell above, so the date seven days earlier is shown through a
      // rebuilt grid.
      if (m_nSelected - 7 >= 0)
        SelectCell(m_nSelected - 7);
      else
        ShowDay(platform::addDays(m_timeCurrent, -7));
      return;
    case Qt::Key_Down:
      if (m_nSelected >= 0 && m_nSelected + 7 < kCells) {
        SelectCell(m_nSelected + 7);
      } else {
        // A copy is stepped, so m_timeCurrent stays unchanged when the step fails or passes the
        // latest date allowed.
        TimeValue later = m_timeCurrent;
        if (!IncrDate(later, 7) || later > rectables::maxDate())
          Beep();
        else
          ShowDay(later);
      }
      return;
    case Qt::Key_Tab:
      if (m_pPane) platform::SendMessage(m_pPane, WM_PANE_NEXTCTL, 0, 0);
      return;
    case Qt::Key_Backtab:
      if (m_pPane) platform::SendMessage(m_pPane, WM_PANE_PREVCTL, 0, 0);
      return;
    default:
      break;
  }
  // A typed letter, digit or punctuation mark starts a new event on the selected day.
  const QString text = event->text();
  // Shift is let through for capitals and signs, while Ctrl and Alt combinations are left to
  // others. Keys that are not used end in ignore(), so Qt offers them to the parent.
  if (!(mods & (Qt::ControlModifier | Qt::AltModifier)) && text.size() == 1) {
    const QChar ch = text.front();
    if (ch.isLetterOrNumber() || ch.isPunct() || ch.isSymbol()) {
      if (m_pPane) m_pPane->NewEventFromKey(ch);
      return;
    }
  }
  event->ignore();
}

void CMonthWnd::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
    setFocus(Qt::MouseFocusReason);
    const int index = CellAt(point);
    // The right button selects too, so the menu opened on release acts on the day under the
    // pointer. A click outside the cells keeps the selection.
    if (index >= 0) SelectCell(index);
  }
}

void CMonthWnd::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) ShowPopup(event->position().toPoint());
}

// The first press of the double click has already selected the cell, so only the band has to be
// ruled out here.
void CMonthWnd::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The weekday band holds no day.
  if (event->position().toPoint().y() >= m_rectClient.top + kHeaderHeight && m_nSelected >= 0)
    ShowSelectedIn(kDayPaneId);
}

// The view's date is set before the pane is switched. SelectPane comes last because it may replace
// this grid, and no member may be touched after it.
void CMonthWnd::ShowSelectedIn(int paneId) {
  if (m_nSelected < 0 || !m_pView) return;
  m_pView->SetCurrentDate(CellDate(m_nSelected));
  if (CalbookFolder* folder = m_pView->Folder()) folder->SelectPane(paneId);
}

void CMonthWnd::OnDayView() { ShowSelectedIn(kDayPaneId); }

void CMonthWnd::OnWeekView() { ShowSelectedIn(kWeekPaneId); }

void CMonthWnd::ShowPopup(QPoint point) {
  // Not a child of the grid: a command may replace the pane, and the grid with it.
  QMenu menu;
  const auto add = [&menu](uint32_t text, uint32_t id) { menu.addAction(calbook::Text(text))->setData(id); };
  add(calbook::IDS_MENU_DAY_VIEW, ID_MONTH_DAY_VIEW);
  add(calbook::IDS_MENU_WEEK_VIEW, ID_MONTH_WEEK_VIEW);
  menu.addSeparator();
  add(calbook::IDS_MENU_NEW_EVENT_DOTS, ID_NEW_EVENT);
  // exec runs its own event loop, in which the grid can be destroyed. The guarded pointer then
  // turns null, and the method leaves before touching a member.
  QPointer<CMonthWnd> self(this);
  m_pPopup = &menu;
  QAction* chosen = menu.exec(mapToGlobal(point));
  if (!self) return;
  m_pPopup = nullptr;
  // The pane owns the menu's commands.
  if (chosen && m_pPane) platform::SendMessage(m_pPane, platform::WM_COMMAND, chosen->data().toUInt(), 0);
}

// Day View and Week View also work when sent straight to the grid; New Event does not, as the pane
// handles it.
platform::LRESULT CMonthWnd::OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  if (msg == platform::WM_COMMAND) {
    if (wParam == ID_MONTH_DAY_VIEW) {
      OnDayView();
      return 0;
    }
    if (wParam == ID_MONTH_WEEK_VIEW) {
      OnWeekView();
      return 0;
    }
  }
  return platform::MessageTarget::OnMessage(msg, wParam, lParam);
}

void CMonthWnd::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  UpdateCell(m_nSelected);
}

void CMonthWnd::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  UpdateCell(m_nSelected);
}
