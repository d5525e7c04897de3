/*
 * Draws the buttons of the time column and tracks the mouse on them. Each button keeps its
 * rectangle and a pressed flag; the tracking methods change only the flag, and the Draw methods
 * turn it into a raised or sunken face. Hour buttons move their own rectangle as they are drawn at
 * a new scroll offset, so hit testing follows what was last painted. The top row button restricts
 * the painter's clip for whatever is drawn after it.
 */
#include "timecolumnbutton.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QRegion>

#include "deskcore/intltime.h"
#include "deskcore/ui/rect3d.h"
#include "eventgrid.h"
#include "module.h"

namespace {

constexpr unsigned kRaised = 0xA4;
constexpr unsigned kPressed = 0xA2;
constexpr unsigned kGlyph = 5104;

void DrawFace(QPainter& painter, CRect frame, bool pressed) {
  CRect3D face(1, pressed ? kPressed : kRaised);
  face.left = frame.left;
  face.top = frame.top;
  face.right = frame.right;
  face.bottom = frame.bottom;
  face.Draw(&painter);
}

}  // namespace

CTimeColumnButton::CTimeColumnButton(int hour, const CRect& rect) : m_rect(rect), m_nHour(hour) {}

CTimeColumnButton::~CTimeColumnButton() = default;

bool CTimeColumnButton::HitTest(int x, int y) const {
  // The right and bottom edges are excluded, so a point on the border of two adjoining buttons
  // hits only one.
  return x >= m_rect.left && x < m_rect.right && y >= m_rect.top && y < m_rect.bottom;
}

QString CTimeColumnButton::GetLabel() const {
  CIntlTime time;
  const QString separator = time.GetTimeSeperator();
  const QString zero = separator + QStringLiteral("00");
  // A 24-hour label has no suffix, as in "15:00". On a 12-hour clock hour 15 gives "3:00" and a
  // space, which holds the place of the letter that noon has; hour 0 gives a bare "12:00".
  if (time.Is24HrFormat()) return QString::number(m_nHour) + zero;
  if (m_nHour == 0) return QStringLiteral("12") + zero;
  if (m_nHour == 12) return QStringLiteral("12") + zero + QLatin1Char('p');
  return QString::number(m_nHour > 12 ? m_nHour - 12 : m_nHour) + zero + QLatin1Char(' ');
}

void CTimeColumnButton::SetDown() { m_bPressed = true; }
void CTimeColumnButton::SetUp() { m_bPressed = false; }

// While the button is held, leaving it lets it up and coming back presses it again. The caller has
// to repaint.
void CTimeColumnButton::TrackMove(int x, int y) {
  const bool over = HitTest(x, y);
  if (m_bPressed && !over)
    SetUp();
  else if (!m_bPressed && over)
    SetDown();
}

int CTimeColumnButton::TrackRelease(int x, int y) {
  // The release counts as a click (1) only over the button, but the button comes up either way.
  const int result = HitTest(x, y) ? 1 : 0;
  SetUp();
  return result;
}

void CHourButton::Draw(QPainter& painter, int lineEndX, int verticalOffset, int firstRowLimit) {
  if (verticalOffset != m_nOffset) {
    // Only the change since the last drawing is applied, so painting twice at one offset moves
    // nothing: going from -30 to -50 shifts the rectangle by -20.
    m_rect.top += verticalOffset - m_nOffset;
    m_rect.bottom += verticalOffset - m_nOffset;
    m_nOffset = verticalOffset;
  }
  painter.save();
  painter.setFont(calbook::ViewFont(1));
  CRect frame = m_rect;
  if (m_bPressed) {
    frame.bottom -= 1;
  } else {
    frame.left += 1;
    frame.top -= 1;
  }
  DrawFace(painter, frame, m_bPressed);
  painter.setPen(QPen(QColor(128, 128, 128), 1));
  gdi::LineThrough(painter, m_rect.right - 1, m_rect.top - 1, lineEndX - 1, m_rect.top - 1);
  painter.setPen(Qt::black);
  QString label = GetLabel();
  const QFontMetrics metrics(painter.font());
  // The text box is centred on the button's middle: a font height of 14 gives a half of 8 and a
  // box of 16 pixels. Its right edge stops 10 pixels short to leave room for the tick mark drawn
  // below.
  const int half = (metrics.height() + 2) / 2;
  const int mid = m_rect.top + (m_rect.bottom - m_rect.top) / 2;
  const QRect text(m_rect.left, mid - half, m_rect.right - 10 - m_rect.left, 2 * half);
  // On a 12-hour clock the first visible row says whether it is morning or afternoon.
  if (!CIntlTime().Is24HrFormat() && m_rect.top >= -3 && m_rect.top <= firstRowLimit) {
    // The letter takes the place of the trailing space, so "3:00 " becomes "3:00p". Noon is left
    // out of both cases because GetLabel has already added its "p".
    if (label.endsWith(QLatin1Char(' '))) label.chop(1);
    if (m_nHour < 12)
      label += QLatin1Char('a');
    else if (m_nHour > 12)
      label += QLatin1Char('p');
  }
  painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, label);
  gdi::LineThrough(painter, m_rect.right - 6, mid, m_rect.right - 2, mid);
  painter.restore();
}

// Unlike the hour buttons, this one does not restore the painter, because its clip has to last. It
// must therefore be drawn before the hour rows, with the same painter.
void CTopRowButton::Draw(QPainter& painter, int lineEndX, int, int) {
  const QPalette palette = QApplication::palette();
  painter.setPen(Qt::black);
  gdi::LineThrough(painter, 0, m_rect.top, lineEndX - 1, m_rect.top);
  // With no grid to ask, a scroll bar width of 16 pixels is assumed.
  const int scrollBar = calbook::LatestGrid() ? calbook::LatestGrid()->ScrollBarWidth() : 16;
  gdi::LineThrough(painter, m_rect.right - 2, m_rect.bottom - 1, lineEndX + scrollBar, m_rect.bottom - 1);
  CRect frame = m_rect;
  frame.left += 1;
  if (m_bPressed)
    frame.bottom -= 1;
  else
    frame.top += 1;
  DrawFace(painter, frame, m_bPressed);
  painter.setPen(gdi::ButtonHighlight(palette));
  gdi::LineThrough(painter, 0, m_rect.bottom - 1, m_rect.right - 1, m_rect.bottom - 1);
  const QPixmap glyph =
      calbook::ModuleMappedBitmap(kGlyph, qRgb(192, 192, 192), gdi::ButtonFace(palette).rgb());
  if (!glyph.isNull())
    painter.drawPixmap(m_rect.left + (m_rect.Width() / 2 - glyph.width() / 2),
                       m_rect.top + (m_rect.Height() / 2 - glyph.height() / 2), glyph);
  // Hour rows scrolled under the band are not painted over it.
  const QRegion base = painter.hasClipping() ? painter.clipRegion() : QRegion(0, 0, 1 << 20, 1 << 20);
  // Subtracting needs a region to start from, so an unclipped painter is given a very large
  // rectangle. The band from the top down to this button's bottom edge is then cut out, up to
  // lineEndX.
  painter.setClipRegion(base.subtracted(QRegion(0, 0, lineEndX, m_rect.bottom)));
}
