/*
 * Shows seven day cells side by side and lets a click turn each one on or off. SetDays and GetDays
 * translate between the mask used outside and the display order kept in m_nSelection, so painting
 * and clicking never need to know the week start. Both take their cells from GetCellRect, which
 * works from m_rectCells, and a resize therefore has only that rectangle to refresh. A click runs
 * from mousePressEvent to OnClick, which flips the bit, repaints the cell and emits the translated
 * mask.
 */
#include "pickdays.h"

#include <QMouseEvent>
#include <QPainter>

#include "datehelpers.h"
#include "deskcore/intltime.h"
#include "deskcore/ui/rect3d.h"
#include "deskcore/ui/windowclass.h"
#include "module.h"
#include "platform/ui/dialog.h"

namespace {

constexpr uint16_t kLastCell = 0x40;

}  // namespace

CPickDays::CPickDays(QWidget* parent)
    : QWidget(parent), m_font(calbook::MakeLogFont(QStringLiteral("MS Sans Serif"), 12, 400)) {
  platform::setControlId(this, kControlId);
  setCursor(Qt::ArrowCursor);
  CIntlTime names;
  const int first = calbook::WeekStart();
  for (int i = 1; i <= 7; ++i) {
    // With a week start of 1 this asks for days 2 to 7 and then 8, which wraps to 1, so Sunday's
    // name comes last.
    int day = first + i;
    if (day == 8) day = 1;
    m_names << names.GetDayName(day, 1);
  }
  m_rectCells = CRect(rect());
}

CPickDays::~CPickDays() = default;

bool CPickDays::RegisterThisClass() {
  return deskcore::ui::RegisterWindowClass(QStringLiteral("PickDays"),
                                           [](QWidget* parent) { return new CPickDays(parent); });
}

void CPickDays::SetDays(uint16_t weekdayMask) {
  if (calbook::WeekStart() != 0) {
    // Sunday moves from the lowest bit to the last cell: Sunday and Monday, 0x03, become 0x01 |
    // 0x40 = 0x41.
    uint16_t display = weekdayMask >> 1;
    if (weekdayMask & 0x01) display |= kLastCell;
    m_nSelection = display;
  } else {
    m_nSelection = weekdayMask;
  }
  update();
}

uint16_t CPickDays::GetDays() const {
  if (calbook::WeekStart() == 0) return m_nSelection;
  // The reverse of SetDays: 0x41 loses its last cell, shifts to 0x02 and gains Sunday's bit,
  // giving 0x03.
  uint16_t mask = static_cast<uint16_t>((m_nSelection & ~kLastCell) << 1);
  if (m_nSelection & kLastCell) mask |= 0x01;
  return mask;
}

CRect CPickDays::Inner() const {
  return CRect(m_rectCells.left + 2, m_rectCells.top + 2, m_rectCells.right - 2, m_rectCells.bottom - 2);
}

void CPickDays::GetCellRect(int n, CRect& rect) const {
  const CRect inner = Inner();
  const int w = (inner.right - inner.left) / 7;
  // Adding 7 keeps the index positive for n below 1: n = 0 gives 6, the last cell.
  const int i = ((n - 1) % 7 + 7) % 7;
  rect.left = inner.left + i * w;
  // The last cell takes what the division leaves over: an inner width of 100 gives six cells of 14
  // and one of 16.
  rect.right = i == 6 ? inner.right : rect.left + w;
  rect.top = inner.top;
  rect.bottom = inner.bottom;
}

void CPickDays::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) OnClick(event->position().toPoint().x());
}

// The second press of a double click arrives as a press of its own before this.
void CPickDays::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void CPickDays::OnClick(int x) {
  for (int i = 0; i < 7; ++i) {
    CRect cell;
    GetCellRect(i + 1, cell);
    // Both comparisons are strict, so a click on a dividing line, which lies on a cell's left
    // edge, changes nothing.
    if (!(cell.left < x && x < cell.right)) continue;
    const uint16_t bit = static_cast<uint16_t>(1u << i);
    if (m_nSelection == bit) return;  // the only selected day stays
    m_nSelection ^= bit;
    update(cell.ToQRect());
    emit daysChanged(static_cast<uint8_t>(GetDays()));
    return;
  }
}

void CPickDays::resizeEvent(QResizeEvent* event) {
  // Layouts resize the control: the cells follow.
  m_rectCells = CRect(rect());
  QWidget::resizeEvent(event);
}

void CPickDays::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setFont(m_font);
  CRect3D frame(m_rectCells.ToQRect(), 1, CRect3D::kInset | CRect3D::kWhiteFill);
  frame.Draw(&painter, palette());
  const QPalette& colours = palette();
  for (int i = 0; i < 7; ++i) {
    CRect cell;
    GetCellRect(i + 1, cell);
    const bool selected = m_nSelection & (1u << i);
    painter.fillRect(cell.ToQRect(), colours.color(selected ? QPalette::Highlight : QPalette::Base));
    painter.setPen(colours.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter.drawText(cell.ToQRect(), Qt::AlignCenter | Qt::TextSingleLine, m_names.value(i).left(1));
  }
  const CRect inner = Inner();
  const int w = (inner.right - inner.left) / 7;
  // The dividers come after the cells because the fills would cover them.
  painter.setPen(Qt::black);
  for (int k = 1; k <= 6; ++k) {
    const int x = inner.left + k * w;
    painter.drawLine(x, inner.top, x, inner.bottom - 1);
  }
}
