/*
 * A calendar control that shows a year, a grid of months and six weeks of days, and lets the user
 * pick a day or a whole week by mouse or keyboard or find a date by drag and drop. The shown month
 * is held in m_calendar and the selection is a cell index into its grid, so a change of month must
 * also set the selection anew. User choices end in PostSelection, whose signal the constructor
 * connects to a message for the notify target. While the mouse is down or a drag is over the days,
 * only a tracked cell or month moves; the selection changes later, if at all.
 */
#include "deskcore/ui/datepicker.h"

#include <QDate>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "deskcore/intltime.h"
#include "deskcore/ui/bitmapbutton.h"
#include "deskcore/ui/bitmaps.h"
#include "deskcore/ui/notifytarget.h"
#include "deskcore/ui/rect3d.h"
#include "deskcore/ui/uimessages.h"
#include "deskcore/ui/windowclass.h"
#include "orvocmn/orvocmn.h"
#include "platform/messagebox.h"

using namespace deskcore::ui;

namespace {

constexpr int kPastButtonId = 101;
constexpr int kFutureButtonId = 102;
constexpr unsigned kLeftArrowBitmap = 314;
constexpr unsigned kRightArrowBitmap = 313;

int weekStartSetting() {
  int32_t value = 0;
  CmnReadSettingInt("Calbook", "WorkWeekBegins", &value, 0);
  return value;
}

// Right and bottom are exclusive: edges(0, 2, 16, 18) is 16 wide, and its right() is 15.
QRect edges(int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); }

bool inDesktopRange(int year) {
  return year >= platform::kFirstDesktopYear && year <= platform::kLastDesktopYear;
}

QDate today() {
  const platform::LocalParts p = platform::splitLocal(platform::currentTime());
  return QDate(p.year, p.month, p.day);
}

}  // namespace

CDatePicker::CDatePicker(QWidget* parent, unsigned style)
    : QWidget(parent), m_calendar(static_cast<short>(weekStartSetting())), m_nStyle(style) {
  const QDate now = today();
  m_calendar.SetDate(now.month(), now.year());
  // Needs the calendar to be on the right month already, since the index is searched in the grid
  // as it stands.
  m_nSelected = GetDayIndex(now.day());
  // In week mode the selection is the first cell of its row. OnWeeks compares row starts with it
  // to notice a click on the week already chosen.
  if (weekMode()) m_nSelected = rowStart(m_nSelected);

  m_fontNormal = font();
  m_fontNormal.setPixelSize(12);
  m_fontNormal.setWeight(QFont::Normal);
  m_fontHeavy = m_fontNormal;
  m_fontHeavy.setWeight(QFont::Black);
  buildNames();

  // The picker takes the focus itself on a click, into the area clicked.
  setFocusPolicy(Qt::TabFocus);
  m_pPast = new COwnerDrawButton(this);
  m_pPast->Create(kPastButtonId, QRect(), this, QString(), kLeftArrowBitmap, kDeskcoreModule);
  m_pFuture = new COwnerDrawButton(this);
  m_pFuture->Create(kFutureButtonId, QRect(), this, QString(), kRightArrowBitmap, kDeskcoreModule);
  // The buttons never hold the focus, so clicking one cannot take the arrow keys away from the
  // picker.
  for (COwnerDrawButton* b : {m_pPast, m_pFuture}) b->setFocusPolicy(Qt::NoFocus);
  connect(m_pPast, &QAbstractButton::clicked, this, &CDatePicker::OnButtonPast);
  connect(m_pFuture, &QAbstractButton::clicked, this, &CDatePicker::OnButtonFuture);
  connect(this, &CDatePicker::dateSelected, this, &CDatePicker::postSelectMessage);
  connect(this, &CDatePicker::doubleClicked, this,
          [this] { platform::PostMessage(NotifyTargetOf(this), WM_DATEPICKER_DBLCLK, 0, 0); });
  // Comes after the buttons are made, because it also sets their geometry.
  CalcRects();
}

CDatePicker::~CDatePicker() = default;

int CDatePicker::RegisterThisClass() {
  return RegisterWindowClass(QStringLiteral("DatePicker"),
                             [](QWidget* parent) { return new CDatePicker(parent); })
             ? 1
             : 0;
}

void CDatePicker::SetStyle(unsigned style) {
  m_nStyle = style;
  // Changing to week mode moves the selection to the start of its row. Leaving week mode keeps
  // that cell.
  if (weekMode()) m_nSelected = rowStart(m_nSelected);
  update();
}

// The height is 187. The day area starts at 64 and keeps 119 pixels inside its two-pixel borders,
// which makes seven rows of 17.
QSize CDatePicker::sizeHint() const { return QSize(182, 64 + 7 * 17 + 4); }

// Fills one array with both sets of names: months at 0 to 11, weekdays at 12 to 18 in column
// order.
void CDatePicker::buildNames() {
  CIntlTime t;
  for (int m = 1; m <= 12; ++m) m_names[m - 1] = t.GetMonthName(m, 1);
  // The grid puts Monday first for any non-zero setting; the names follow it.
  const int shift = weekStartSetting() != 0 ? 1 : 0;
  // With a shift of 1 the first column gets day 2 and the last one wraps round to day 1.
  for (int i = 1; i <= 7; ++i) m_names[11 + i] = t.GetDayName((i - 1 + shift) % 7 + 1, 1);
}

// Const because the hit tests and cell rectangles call it too. It costs only a comparison while
// the size is unchanged.
void CDatePicker::ensureLayout() const {
  // A hidden control gets its resize event only when shown: the layout follows the size.
  if (m_layoutSize != size()) const_cast<CDatePicker*>(this)->CalcRects();
}

void CDatePicker::CalcRects() {
  m_layoutSize = size();
  const int t = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const int R = width(), B = height();
  // The buttons follow the style's scroll bar extent. With 17 and a width of 182, the past button
  // covers x 0 to 15, the future button starts at 166 and the year field runs from 26 for 130
  // pixels. The two pixels taken off each side of the fields leave room for the inset frame that
  // paintEvent draws around them.
  m_rcPast = edges(0, 2, t - 1, t + 1);
  m_rcFuture = edges(R - t + 1, 1, R, t + 1);
  m_rcYear = edges((t - 1) + (t - 1) / 2, 1, m_rcFuture.left() - (t - 1) / 2, t + 4).adjusted(2, 2, -2, -2);
  m_rcMonths = edges(0, t + 9, R, 58).adjusted(2, 2, -2, -2);
  m_rcDays = edges(0, 64, R, B).adjusted(2, 2, -2, -2);
  if (m_pPast) m_pPast->setGeometry(m_rcPast);
  if (m_pFuture) m_pFuture->setGeometry(m_rcFuture);
}

void CDatePicker::resizeEvent(QResizeEvent*) { ensureLayout(); }

QRect CDatePicker::MonthRect(int month) const {
  ensureLayout();
  // Months count from 1 in two rows of six, so month 8 is column 1 of row 1.
  const int column = (month - 1) % 6, row = (month - 1) / 6;
  const int w = m_rcMonths.width() / 6, h = m_rcMonths.height() / 2;
  const int left = m_rcMonths.left() + column * w;
  // The last column takes what the division leaves over: a width of 178 gives five columns of 29
  // and one of 33.
  const int right = column == 5 ? m_rcMonths.left() + m_rcMonths.width() : left + w;
  const int top = m_rcMonths.top() + row * h;
  return edges(left, top, right, top + h);
}

QRect CDatePicker::CellRect(int cell) const {
  ensureLayout();
  // The first row of the area holds the weekday heading.
  const int column = cell % 7, row = cell / 7 + 1;
  const int w = m_rcDays.width() / 7, h = m_rcDays.height() / 7;
  const int left = m_rcDays.left() + column * w;
  // As with the months, the last column takes the remainder. The remainder in height goes to no
  // row; paintEvent fills that strip itself.
  const int right = column == 6 ? m_rcDays.left() + m_rcDays.width() : left + w;
  const int top = m_rcDays.top() + row * h;
  return edges(left, top, right, top + h);
}

int CDatePicker::monthAt(const QPoint& p) const {
  ensureLayout();
  // 0 means no month. An odd height leaves a pixel row at the bottom that belongs to none.
  if (!m_rcMonths.contains(p)) return 0;
  for (int m = 1; m <= 12; ++m)
    if (MonthRect(m).contains(p)) return m;
  return 0;
}

int CDatePicker::cellAt(const QPoint& p) const {
  ensureLayout();
  // -1 stands for no cell. The weekday heading and the strip below the last row also give it,
  // although they lie inside the day area.
  if (monthsOnly() || !m_rcDays.contains(p)) return -1;
  for (int c = 0; c < CCalendar::kCells; ++c)
    if (CellRect(c).contains(p)) return c;
  return -1;
}

int CDatePicker::firstCellOfMonth() const {
  // The first cell showing a 1 starts the shown month, since the cells ahead of it hold the last
  // days of the month before.
  for (int c = 0; c < CCalendar::kCells; ++c)
    if (m_calendar.DayOfCell(c) == 1) return c;
  return 0;
}

bool CDatePicker::cellInMonth(int cell) const { return m_calendar.MonthOfCell(cell) == m_calendar.Month(); }

int CDatePicker::GetDayIndex(int day) const {
  const int first = firstCellOfMonth();
  // Starts at the 1st, so the same number in the month before is not matched. A day the month does
  // not have falls back to the 1st: going from 31 January to February selects 1 February.
  for (int c = first; c < CCalendar::kCells; ++c)
    if (m_calendar.DayOfCell(c) == day) return c;
  return first;
}

QDate CDatePicker::cellDate(int cell) const {
  int d, m, y;
  m_calendar.GetDayAt(cell, d, m, y);
  return QDate(y, m, d);
}

void CDatePicker::showMonth(int month, int year, int day) {
  // The calendar goes first, because GetDayIndex searches the new grid. The year is not checked
  // here; stepMonth and the year buttons do that before they call.
  m_calendar.SetDate(month, year);
  m_nSelected = GetDayIndex(day);
  if (weekMode()) m_nSelected = rowStart(m_nSelected);
}

void CDatePicker::selectDate(const QDate& date) {
  if (date.month() != m_calendar.Month() || date.year() != m_calendar.Year())
    m_calendar.SetDate(date.month(), date.year());
  // The month is given along with the day, as the same day number can stand twice in the grid.
  m_nSelected = m_calendar.GetIndexFromDay(date.day(), date.month());
  if (weekMode()) m_nSelected = rowStart(m_nSelected);
}

bool CDatePicker::stepMonth(int delta, int day) {
  int month = m_calendar.Month() + delta, year = m_calendar.Year();
  // January with -1 gives month 0, which becomes December of the year before. If that year is out
  // of range, the method beeps and returns false with the calendar and the selection untouched.
  while (month < 1) {
    month += 12;
    --year;
  }
  while (month > 12) {
    month -= 12;
    ++year;
  }
  if (!inDesktopRange(year)) {
    beep();
    return false;
  }
  showMonth(month, year, day);
  return true;
}

void CDatePicker::beep() { platform::MessageBeep(platform::MB_OK); }

void CDatePicker::repaintAreas() {
  // A visible picker is painted at once, so a new selection is on the screen before the callers go
  // on to PostSelection.
  if (isVisible())
    repaint();
  else
    update();
}

void CDatePicker::postDate(int year, int month, int day) {
  // A date outside the desktop's years is dropped silently: no signal and so no message.
  if (!inDesktopRange(year)) return;
  emit dateSelected(QDate(year, month, day));
}

void CDatePicker::postSelectMessage(const QDate& date) {
  platform::MessageTarget* target = m_pNotifyWnd ? m_pNotifyWnd : NotifyTargetOf(this);
  // The year goes into wParam, the month into the high word of lParam and the day into the low
  // word, so 15 March gives 0x0003000F. The message is posted, so its handler runs later. A notify
  // window that has been set takes the place of the usual target.
  platform::PostMessage(target, WM_DATEPICKER_SELECT, static_cast<platform::WPARAM>(date.year() & 0xFFFF),
                        static_cast<platform::LPARAM>((date.month() << 16) | (date.day() & 0xFFFF)));
}

void CDatePicker::PostSelection() {
  if (weekMode() && !cellInMonth(m_nSelected)) {
    // A week that begins in the month before is posted by its first day.
    const QDate d = cellDate(m_nSelected);
    postDate(d.year(), d.month(), d.day());
    return;
  }
  // The cell's day is joined to the shown month and year, which is right only for a cell of that
  // month; the branch above takes the others in week mode.
  postDate(m_calendar.Year(), m_calendar.Month(), m_calendar.DayOfCell(m_nSelected));
}

void CDatePicker::SetSelection(int year, int month, int day, int notify) {
  showMonth(month, year, day);
  repaintAreas();
  // With notify at 0 the picker shows the date without telling anyone.
  if (notify) PostSelection();
}

void CDatePicker::GetSelection(int& year, int& month, int& day) const {
  year = m_calendar.Year();
  month = m_calendar.Month();
  day = m_calendar.DayOfCell(m_nSelected);
}

// Keeps the picker at the parent's right edge and its height in place: a parent 600 wide puts a
// picker of 182 at x 418.
void CDatePicker::ParentResized(unsigned, int cx, int) { move(cx - width(), y()); }

void CDatePicker::SetFocusLocation(int area) {
  if (area == m_nFocusArea) return;
  m_nFocusArea = area;
  repaintAreas();
}

platform::TimeValue CDatePicker::DetermineDate(const QPoint& point) const {
  const int cell = cellAt(point);
  // 0 means no date, both for a point on no cell and for a day outside the desktop's years.
  if (cell < 0) return 0;
  const QDate d = cellDate(cell);
  if (!inDesktopRange(d.year())) return 0;
  return platform::makeLocal(d.year(), d.month(), d.day());
}

// ---- painting -------------------------------------------------------------------------

void CDatePicker::paintEvent(QPaintEvent*) {
  ensureLayout();
  QPainter p(this);
  const QPalette pal = palette();
  p.fillRect(rect(), gdi::ButtonFace(pal));

  // Year.
  CRect3D(m_rcYear.adjusted(-2, -2, 2, 2), 1, CRect3D::kInset).Draw(&p, pal);
  p.fillRect(m_rcYear, gdi::Window(pal));
  p.setFont(m_fontHeavy);
  p.setPen(gdi::WindowText(pal));
  p.drawText(m_rcYear, Qt::AlignCenter | Qt::TextSingleLine, QString::number(m_calendar.Year()));
  if (m_nFocusArea == kYear) gdi::FocusRect(p, m_rcYear);

  // Months.
  CRect3D(m_rcMonths.adjusted(-2, -2, 2, 2), 1, CRect3D::kInset).Draw(&p, pal);
  p.setFont(m_fontNormal);
  // While the mouse is down over the months, the highlight follows the pointer although the
  // calendar has not changed yet.
  const int shownMonth = m_nTracking == kMonths ? m_nTracked : m_calendar.Month();
  for (int m = 1; m <= 12; ++m) {
    const QRect r = MonthRect(m);
    const bool current = m == shownMonth;
    p.fillRect(r, current ? gdi::Highlight(pal) : gdi::Window(pal));
    p.setPen(current ? gdi::HighlightText(pal) : gdi::WindowText(pal));
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, m_names[m - 1].left(3));
    if (current && m_nFocusArea == kMonths) gdi::FocusRect(p, r.adjusted(1, 1, -1, -1));
  }
  p.setPen(QPen(gdi::WindowText(pal), 0));
  const int mRight = m_rcMonths.left() + m_rcMonths.width();
  const int mMiddle = m_rcMonths.top() + m_rcMonths.height() / 2;
  gdi::Line(p, m_rcMonths.left(), mMiddle, mRight, mMiddle);
  for (int i = 1; i < 6; ++i) {
    const int x = MonthRect(i + 1).left();
    gdi::Line(p, x, m_rcMonths.top(), x, m_rcMonths.top() + m_rcMonths.height());
  }

  if (monthsOnly()) return;

  // Days.
  CRect3D(m_rcDays.adjusted(-2, -2, 2, 2), 1, CRect3D::kInset).Draw(&p, pal);
  p.fillRect(m_rcDays, gdi::Window(pal));
  const int rowHeight = m_rcDays.height() / 7;
  const QRect heading(m_rcDays.left(), m_rcDays.top(), m_rcDays.width(), rowHeight);
  if (!weekMode()) p.fillRect(heading, gdi::ButtonFace(pal));
  p.setFont(m_fontHeavy);
  p.setPen(gdi::WindowText(pal));
  for (int c = 0; c < 7; ++c) {
    // The rectangles of the first row of cells, moved up one row, give the heading the same column
    // widths as the days.
    const QRect r = CellRect(c).translated(0, -rowHeight);
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, m_names[12 + c].left(1));
  }

  const int selected = m_nTracking == kDays ? m_nTracked : m_nSelected;
  const QDate now = today();
  // Today is drawn in red, which would vanish on a red window background, so yellow is used there.
  const bool redWindow = gdi::Window(pal) == QColor(255, 0, 0);
  if (weekMode()) {
    // In week mode the highlight is one band across the row, painted before the loop so that the
    // day numbers land on top. The loop then changes only their ink.
    const QRect row = CellRect(rowStart(selected)).united(CellRect(rowStart(selected) + 6));
    p.fillRect(row, gdi::Highlight(pal));
    if (m_nFocusArea == kDays) gdi::FocusRect(p, row.adjusted(1, 1, -1, -1));
  }
  for (int c = 0; c < CCalendar::kCells; ++c) {
    const QRect r = CellRect(c);
    const bool inMonth = cellInMonth(c);
    const bool isSelected = weekMode() ? rowStart(c) == rowStart(selected) : c == selected;
    QColor ink = inMonth ? gdi::WindowText(pal) : gdi::GrayText(pal);
    if (isSelected && !weekMode()) {
      p.fillRect(r, gdi::Window(pal));
      const QRect mark = r.adjusted(4, 1, -4, -1);
      p.fillRect(mark, gdi::Highlight(pal));
      if (inMonth && m_nFocusArea == kDays) gdi::FocusRect(p, mark.adjusted(1, 1, -1, -1));
    }
    if (isSelected) ink = gdi::HighlightText(pal);
    const QDate date = cellDate(c);
    const bool isToday = inMonth && date == now;
    // Set after the selection's ink, so today keeps its own colour even when it is selected.
    if (isToday) ink = redWindow ? QColor(255, 255, 0) : QColor(255, 0, 0);
    p.setFont(isToday ? m_fontHeavy : m_fontNormal);
    p.setPen(ink);
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, QString::number(m_calendar.DayOfCell(c)));
  }
  // The strip the row division leaves below the last row.
  const int gridBottom = CellRect(41).bottom() + 1;
  const int areaBottom = m_rcDays.top() + m_rcDays.height();
  if (areaBottom > gridBottom)
    p.fillRect(QRect(m_rcDays.left(), gridBottom, m_rcDays.width(), areaBottom - gridBottom),
               gdi::Window(pal));
}

// ---- mouse ----------------------------------------------------------------------------

void CDatePicker::trackTo(const QPoint& pos) {
  ensureLayout();
  if (m_nTracking == kMonths) {
    const int m = monthAt(pos);
    // Off the months the highlight returns to where the press began.
    m_nTracked = m ? m : m_nTrackOrigin;
  } else if (m_nTracking == kDays) {
    if (m_rcDays.contains(pos)) {
      const int c = cellAt(pos);
      // On the heading or the bottom strip no cell is hit, and the last tracked one stays.
      if (c >= 0) m_nTracked = weekMode() ? rowStart(c) : c;
    } else {
      m_nTracked = m_nTrackOrigin;
    }
  }
  repaintAreas();
}

void CDatePicker::mousePressEvent(QMouseEvent* e) {
  ensureLayout();
  if (e->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(e);
    return;
  }
  const QPoint pos = e->position().toPoint();
  if (m_rcMonths.contains(pos)) {
    m_nFocusArea = kMonths;
    m_nTracking = kMonths;
    m_nTrackOrigin = m_nTracked = m_calendar.Month();
    trackTo(pos);
  } else if (!monthsOnly() && m_rcDays.contains(pos)) {
    m_nFocusArea = kDays;
    m_nTracking = kDays;
    m_nTrackOrigin = m_nTracked = m_nSelected;
    trackTo(pos);
  } else {
    m_nFocusArea = kYear;
    repaintAreas();
  }
  // Comes after the focus area is set. focusInEvent chooses an area only when there is none, so
  // the one clicked is kept.
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
}

void CDatePicker::mouseMoveEvent(QMouseEvent* e) {
  if (m_nTracking != kNone) trackTo(e->position().toPoint());
}

void CDatePicker::mouseReleaseEvent(QMouseEvent* e) {
  ensureLayout();
  if (e->button() != Qt::LeftButton || m_nTracking == kNone) return;
  const int area = m_nTracking;
  // Cleared before the handlers run, so that their repaint shows the real selection again and not
  // the tracked one.
  m_nTracking = kNone;
  const QPoint pos = e->position().toPoint();
  // Only a release on a month or a cell makes a choice. Anywhere else the repaint drops the
  // highlight, and nothing has to be undone because only the tracked value had moved.
  if (area == kMonths && monthAt(pos)) {
    OnMonths(monthAt(pos));
  } else if (area == kDays && cellAt(pos) >= 0) {
    OnDayWeek(cellAt(pos));
  } else {
    repaintAreas();
  }
}

void CDatePicker::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // The first press and release have already made the selection. Qt's default would run the press
  // handler again here, which would start tracking a second time.
  emit doubleClicked();
}

void CDatePicker::OnMonths(int month) {
  // The month already shown is not posted again, but the repaint is needed to clear the tracking
  // highlight.
  if (month == m_calendar.Month()) {
    repaintAreas();
    return;
  }
  showMonth(month, m_calendar.Year(), m_calendar.DayOfCell(m_nSelected));
  repaintAreas();
  PostSelection();
}

void CDatePicker::OnDayWeek(int cell) {
  if (weekMode())
    OnWeeks(cell);
  else
    OnDays(cell);
}

void CDatePicker::OnDays(int cell) {
  if (cell == m_nSelected) {
    repaintAreas();
    return;
  }
  const int day = m_calendar.DayOfCell(cell);
  if (cellInMonth(cell)) {
    m_nSelected = cell;
  } else {
    // A day of a neighbouring month turns the page and keeps its number: clicking the 31 ahead of
    // 1 April shows March with the 31st selected.
    const bool before = cellDate(cell) < QDate(m_calendar.Year(), m_calendar.Month(), 1);
    if (!stepMonth(before ? -1 : 1, day)) {
      repaintAreas();
      return;
    }
  }
  repaintAreas();
  PostSelection();
}

void CDatePicker::OnWeeks(int cell) {
  const int start = rowStart(cell);
  // A row counts as the shown month's when at least one of its seven days does, so a week across
  // two months is chosen without turning the page.
  bool holdsShownMonth = false;
  for (int c = start; c < start + 7; ++c) holdsShownMonth = holdsShownMonth || cellInMonth(c);
  if (holdsShownMonth) {
    if (start == m_nSelected) {
      repaintAreas();
      return;
    }
    m_nSelected = start;
    if (start == 0 && !cellInMonth(0) && m_calendar.Month() == 1 &&
        m_calendar.Year() == platform::kFirstDesktopYear) {
      // December 1969 cannot be chosen: the week is taken from 1 January.
      m_nSelected = GetDayIndex(1);
      repaintAreas();
      postDate(platform::kFirstDesktopYear, 1, 1);
      return;
    }
    repaintAreas();
    PostSelection();
    return;
  }
  // A row of the next month only.
  const QDate first = cellDate(start);
  // Turns the month and checks the range; selectDate then puts the selection on the week itself.
  if (!stepMonth(1, first.day())) {
    repaintAreas();
    return;
  }
  selectDate(first);
  repaintAreas();
  PostSelection();
}

// ---- keyboard -------------------------------------------------------------------------

void CDatePicker::OnButtonPast() {
  // The year is checked before anything changes. From 29 February a year without that day gives 1
  // February, through the fallback in GetDayIndex.
  if (!inDesktopRange(m_calendar.Year() - 1)) {
    beep();
  } else {
    showMonth(m_calendar.Month(), m_calendar.Year() - 1, m_calendar.DayOfCell(m_nSelected));
    repaintAreas();
    PostSelection();
  }
  setFocus();
}

void CDatePicker::OnButtonFuture() {
  if (!inDesktopRange(m_calendar.Year() + 1)) {
    beep();
  } else {
    showMonth(m_calendar.Month(), m_calendar.Year() + 1, m_calendar.DayOfCell(m_nSelected));
    repaintAreas();
    PostSelection();
  }
  setFocus();
}

void CDatePicker::keyYear(int key) {
  // Left and Down go back a year, Right and Up go forward.
  if (key == Qt::Key_Left || key == Qt::Key_Down)
    OnButtonPast();
  else
    OnButtonFuture();
}

void CDatePicker::keyMonths(int key) {
  const int day = m_calendar.DayOfCell(m_nSelected);
  const int month = m_calendar.Month();
  bool changed = false;
  switch (key) {
    case Qt::Key_Left:
      changed = stepMonth(-1, day);
      break;
    case Qt::Key_Right:
      changed = stepMonth(1, day);
      break;
    case Qt::Key_Down:
      // Down and Up move between the two rows of six and stop at the edge without a beep, while
      // Left and Right run on into the neighbouring year.
      if (month <= 6) {
        showMonth(month + 6, m_calendar.Year(), day);
        changed = true;
      }
      break;
    case Qt::Key_Up:
      if (month >= 7) {
        showMonth(month - 6, m_calendar.Year(), day);
        changed = true;
      }
      break;
  }
  if (changed) {
    repaintAreas();
    PostSelection();
  }
}

void CDatePicker::keyDays(int key) {
  // Day steps are date steps: into the month before or after where the grid ends.
  const int step = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : key == Qt::Key_Up ? -7 : 7;
  // Right from 31 January gives 1 February, and Up from 3 March 2024 gives 25 February; selectDate
  // then turns the month as needed.
  const QDate target = cellDate(m_nSelected).addDays(step);
  if (!inDesktopRange(target.year())) {
    beep();
    return;
  }
  selectDate(target);
  repaintAreas();
  PostSelection();
}

void CDatePicker::keyWeeks(int key) {
  const int row = m_nSelected / 7;
  const bool firstJanuary1970 = m_calendar.Month() == 1 && m_calendar.Year() == platform::kFirstDesktopYear;
  if (key == Qt::Key_Left || key == Qt::Key_Up) {
    if (row > 0) {
      const int start = (row - 1) * 7;
      if (start == 0 && !cellInMonth(0) && firstJanuary1970) {
        beep();
        return;
      }
      m_nSelected = start;
    } else {
      const QDate target = cellDate(0).addDays(-7);
      // stepMonth and selectDate change both the calendar and the selection before the start of
      // the week can be checked, so both are kept for putting back.
      const CCalendar before = m_calendar;
      const int selectedBefore = m_nSelected;
      // Day 1 is only a passing value here, as selectDate sets the selection right after.
      if (!stepMonth(-1, 1)) return;
      selectDate(target);
      if (!inDesktopRange(cellDate(m_nSelected).year())) {
        m_calendar = before;  // the week would begin in December 1969
        m_nSelected = selectedBefore;
        beep();
        return;
      }
    }
  } else {
    // If the next row begins in the shown month, the selection just moves down. If it begins in
    // the following month, the page turns and the same week is selected there.
    if (row < 5 && cellInMonth((row + 1) * 7)) {
      m_nSelected = (row + 1) * 7;
    } else if (row < 5) {
      const QDate target = cellDate((row + 1) * 7);
      if (!stepMonth(1, 1)) return;
      selectDate(target);
    } else {
      if (!stepMonth(1, 1)) return;
      // The last row is also the first row of the next month's grid, so the week after it starts
      // at cell 7. If it begins on the 30th of a month with 31 days, row 0 of the next grid holds
      // that same week.
      m_nSelected = 7;
    }
  }
  repaintAreas();
  PostSelection();
}

void CDatePicker::keyPressEvent(QKeyEvent* e) {
  const int key = e->key();
  const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
  // Arrows are used up here once an area has the focus, even when the date cannot move.
  if (arrow && m_nFocusArea != kNone) {
    switch (m_nFocusArea) {
      case kYear:
        keyYear(key);
        break;
      case kMonths:
        keyMonths(key);
        break;
      case kDays:
        if (weekMode())
          keyWeeks(key);
        else
          keyDays(key);
        break;
    }
    return;
  }
  const QString text = e->text();
  if (m_nFocusArea == kMonths && text.size() == 1 && text[0].isLetter()) {
    for (int i = 1; i <= 12; ++i) {
      // The search starts after the shown month and comes back to it last. With English names, J
      // goes from January to June, then July, then January again.
      const int m = (m_calendar.Month() - 1 + i) % 12 + 1;
      if (m_names[m - 1].startsWith(text, Qt::CaseInsensitive)) {
        showMonth(m, m_calendar.Year(), m_calendar.DayOfCell(m_nSelected));
        repaintAreas();
        PostSelection();
        break;
      }
    }
    return;
  }
  QWidget::keyPressEvent(e);
}

bool CDatePicker::focusNextPrevChild(bool next) {
  // Tab walks through the year, the months and the days before it leaves the picker, and Shift+Tab
  // goes the other way. The days are passed over in the months-only style.
  if (!hasFocus()) return QWidget::focusNextPrevChild(next);
  int area = m_nFocusArea;
  if (next) {
    if (area == kNone)
      area = kYear;
    else if (area == kYear)
      area = kMonths;
    else if (area == kMonths && !monthsOnly())
      area = kDays;
    else
      area = kNone;
  } else {
    if (area == kNone)
      area = monthsOnly() ? kMonths : kDays;
    else if (area == kDays)
      area = kMonths;
    else if (area == kMonths)
      area = kYear;
    else
      area = kNone;
  }
  // Past the last area Qt moves the focus on, and focusOutEvent then clears the area.
  if (area == kNone) return QWidget::focusNextPrevChild(next);
  m_nFocusArea = area;
  repaintAreas();
  return true;
}

void CDatePicker::focusInEvent(QFocusEvent* e) {
  if (m_nFocusArea == kNone) {
    // Coming back with Shift+Tab lands on the last area.
    if (e->reason() == Qt::BacktabFocusReason)
      m_nFocusArea = monthsOnly() ? kMonths : kDays;
    else
      m_nFocusArea = kYear;
  }
  repaintAreas();
  QWidget::focusInEvent(e);
}

void CDatePicker::focusOutEvent(QFocusEvent* e) {
  m_nFocusArea = kNone;
  // Also ends a press that is still under way; the release that follows finds no tracking and
  // selects nothing.
  m_nTracking = kNone;
  repaintAreas();
  QWidget::focusOutEvent(e);
}

// ---- messages -------------------------------------------------------------------------

platform::LRESULT CDatePicker::OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  ensureLayout();
  auto pointOf = [&] {
    // The point comes in screen coordinates, x in the low word and y in the high word. The signed
    // cast keeps positions left of or above the main screen: 0xFFF6 is -10.
    const auto x = static_cast<int16_t>(platform::LOWORD(static_cast<std::uintptr_t>(lParam)));
    const auto y = static_cast<int16_t>(platform::HIWORD(static_cast<std::uintptr_t>(lParam)));
    return mapFromGlobal(QPoint(x, y));
  };
  switch (msg) {
    case WM_DATEPICKER_DRAGOVER: {
      const QPoint pt = pointOf();
      if (!monthsOnly() && m_rcDays.contains(pt)) {
        // A drag borrows the mouse tracking to highlight the day under it. The origin is taken
        // only when the drag enters the days, not on each message.
        if (m_nTracking != kDays) {
          m_nTracking = kDays;
          m_nTrackOrigin = m_nTracked = m_nSelected;
        }
        const int c = cellAt(pt);
        if (c >= 0) m_nTracked = weekMode() ? rowStart(c) : c;
      } else {
        m_nTracking = kNone;
      }
      repaintAreas();
      return 0;
    }
    case WM_DATEPICKER_DRAGEND:
      m_nTracking = kNone;
      repaintAreas();
      return 0;
    case WM_DATEPICKER_DROP:
      m_nTracking = kNone;
      repaintAreas();
      // The date under the drop is the message's result, with 0 for none. The picker's own
      // selection does not change.
      return static_cast<platform::LRESULT>(DetermineDate(pointOf()));
    case platform::WM_TIMECHANGE:
      // paintEvent reads today's date afresh, so a repaint is enough to move the mark.
      repaintAreas();
      return 0;
    case platform::WM_COMMAND:
      if (platform::LOWORD(wParam) == kPastButtonId)
        OnButtonPast();
      else if (platform::LOWORD(wParam) == kFutureButtonId)
        OnButtonFuture();
      return 0;
    default:
      return MessageTarget::OnMessage(msg, wParam, lParam);
  }
}
