/*
 * Draws lines, rectangles and bevelled frames on a QPainter in whole pixels, with right and bottom
 * edges lying one past the last pixel. CRect3D::Draw sets pen and brush from the style bits, fills
 * the rectangle, then lets one of four edge routines paint the bevel over it. Those routines go
 * through the gdi helpers, which replace straight lines by filled rectangles when the painter's
 * state gives the same pixels. Colours come from the palette, and the painter's state is saved and
 * restored around a frame.
 */
#include "deskcore/ui/rect3d.h"

#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace gdi {

namespace {

// Whether a straight line of the painter's pen covers just the row or column of pixels
// between its ends (a solid pen one pixel wide, not smoothed, moved by whole pixels at
// most): such a line is filled as a rectangle, the raster engine's quickest way to the
// same pixels (custom-drawn controls draw hundreds of them in their first picture).
bool lineIsAFill(const QPainter& p) {
  // A width of 0 passes as well: Qt draws it one pixel wide at any scale, and it is the width
  // CRect3D gives its pens.
  const QPen& pen = p.pen();
  if (pen.style() != Qt::SolidLine || pen.brush().style() != Qt::SolidPattern || pen.widthF() > 1)
    return false;
  // QPen has a square cap unless told otherwise, so pens made here without naming a cap pass this
  // test.
  if (pen.capStyle() != Qt::SquareCap || p.testRenderHint(QPainter::Antialiasing)) return false;
  const QTransform& t = p.worldTransform();
  // Scaling or rotation, or a shift such as 0.5, would spread the line over other pixels, so those
  // cases go to drawLine.
  return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy());
}

}  // namespace

// A horizontal or vertical line leaves out its end point, whichever way it runs: from x 2 to 6 it
// covers 2 to 5, and from 6 to 2 it covers 6 to 3. Swapping the ends therefore changes the pixels.
// A line of no length draws nothing.
void Line(QPainter& p, int x1, int y1, int x2, int y2) {
  if (x1 == x2 && y1 == y2) return;
  if (y1 == y2) {
    const int end = x2 > x1 ? x2 - 1 : x2 + 1;
    if (lineIsAFill(p))
      p.fillRect(QRect(QPoint(std::min(x1, end), y1), QPoint(std::max(x1, end), y1)), p.pen().color());
    else
      p.drawLine(x1, y1, end, y1);
  } else if (x1 == x2) {
    const int end = y2 > y1 ? y2 - 1 : y2 + 1;
    if (lineIsAFill(p))
      p.fillRect(QRect(QPoint(x1, std::min(y1, end)), QPoint(x1, std::max(y1, end))), p.pen().color());
    else
      p.drawLine(x1, y1, x1, end);
  } else {
    p.drawLine(x1, y1, x2, y2);
  }
}

// Unlike Line, this covers both ends: from x 2 to 6 it fills 2 to 6. The first test sends single
// points and slanted lines to the painter, since just one pair of coordinates may be equal for a
// fill.
void LineThrough(QPainter& p, int x1, int y1, int x2, int y2) {
  if ((x1 == x2) == (y1 == y2) || !lineIsAFill(p))
    p.drawLine(x1, y1, x2, y2);
  else
    p.fillRect(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2))),
               p.pen().color());
}

void Pixel(QPainter& p, int x, int y) { p.drawPoint(x, y); }

// The right and bottom edges are not part of the rectangle: l 0 and r 10 cover columns 0 to 9. The
// inside is filled first, so the outline lies on top of it.
void Rectangle(QPainter& p, int l, int t, int r, int b) {
  if (r <= l || b <= t) return;
  if (p.brush().style() != Qt::NoBrush) p.fillRect(QRect(l, t, r - l, b - t), p.brush());
  if (r - l > 2 && b - t > 2 && lineIsAFill(p)) {
    // The outline's four edges, each pixel once (a translucent pen blends as the
    // painter's outline does); thinner rectangles are left to the painter, which draws
    // them its own way.
    const QColor colour = p.pen().color();
    p.fillRect(QRect(l, t, r - l, 1), colour);
    p.fillRect(QRect(l, b - 1, r - l, 1), colour);
    // The side edges leave out the top and bottom rows. A 10 by 10 outline is 10 + 10 + 8 + 8 = 36
    // pixels.
    p.fillRect(QRect(l, t + 1, 1, b - t - 2), colour);
    p.fillRect(QRect(r - 1, t + 1, 1, b - t - 2), colour);
    return;
  }
  if (p.pen().style() != Qt::NoPen) {
    const QBrush saved = p.brush();
    p.setBrush(Qt::NoBrush);
    // With a one-pixel pen, Qt's outline reaches one pixel beyond the given width and height,
    // hence the 1 taken off each. The brush is put aside because the inside is already filled.
    p.drawRect(QRect(l, t, r - l - 1, b - t - 1));
    p.setBrush(saved);
  }
}

void FocusRect(QPainter& p, const QRect& rect) {
  if (rect.width() <= 0 || rect.height() <= 0) return;
  p.save();
  QPen pen(Qt::black, 1, Qt::DotLine);
  // A cosmetic pen keeps the dots one pixel wide when the painter is scaled.
  pen.setCosmetic(true);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawRect(rect.adjusted(0, 0, -1, -1));
  p.restore();
}

// These colours are read from the active group, so a control looks the same in an inactive window.
// GrayText alone reads the disabled group.
QColor ButtonFace(const QPalette& pal) { return pal.color(QPalette::Active, QPalette::Button); }
QColor ButtonShadow(const QPalette& pal) { return pal.color(QPalette::Active, QPalette::Dark); }
QColor ButtonHighlight(const QPalette& pal) { return pal.color(QPalette::Active, QPalette::Light); }
QColor Window(const QPalette& pal) { return pal.color(QPalette::Active, QPalette::Base); }
QColor WindowText(const QPalette& pal) { return pal.color(QPalette::Active, QPalette::Text); }
QColor Highlight(const QPalette& pal) { return pal.color(QPalette::Active, QPalette::Highlight); }
QColor HighlightText(const QPalette& pal) { return pal.color(QPalette::Active, QPalette::HighlightedText); }
QColor GrayText(const QPalette& pal) { return pal.color(QPalette::Disabled, QPalette::Text); }

}  // namespace gdi

CRect3D::CRect3D(int width, unsigned style) : m_nWidth(width), m_nStyle(style) {}

CRect3D::CRect3D(const QRect& rect, int width, unsigned style) : m_nWidth(width), m_nStyle(style) {
  SetRect(rect);
}

void CRect3D::SetRect(const QRect& rect) {
  left = rect.left();
  top = rect.top();
  // QRect::right() is one less than left plus width, so it cannot be used here: a rectangle from 0
  // with width 10 needs a right of 10, not 9.
  right = rect.left() + rect.width();
  bottom = rect.top() + rect.height();
}

void CRect3D::Draw(QPainter* painter) const { Draw(painter, QGuiApplication::palette()); }

void CRect3D::Draw(QPainter* p, const QPalette& pal) const {
  p->save();
  // Smoothing would also make lineIsAFill refuse every edge.
  p->setRenderHint(QPainter::Antialiasing, false);
  QPen pen(m_nStyle & kBlackOutline ? QColor(Qt::black) : gdi::ButtonFace(pal), 0);
  p->setPen(pen);
  // The first fill bit that is set wins, in this order; with none set, the button face is used.
  if (m_nStyle & kWhiteFill)
    p->setBrush(Qt::white);
  else if (m_nStyle & kLightGreyFill)
    p->setBrush(QColor(192, 192, 192));
  else if (m_nStyle & kHollow)
    p->setBrush(Qt::NoBrush);
  else if (m_nStyle & kWindowFill)
    p->setBrush(gdi::Window(pal));
  else
    p->setBrush(gdi::ButtonFace(pal));
  gdi::Rectangle(*p, left, top, right, bottom);
  if (m_nStyle & kInset) {
    if (m_nStyle & kButtonForm)
      DrawInsetBtn(p, pal);
    else
      DrawInset(p, pal);
  } else {
    if (m_nStyle & kButtonForm)
      DrawRaisedBtn(p, pal);
    else
      DrawRaised(p, pal);
  }
  p->restore();
}

// With width 2 in a 20 by 20 rectangle, the inner black lines lie on row 2 and column 2 and the
// face-coloured ones on row 17 and column 17. The loop then paints the rings 0 and 1 outside them.
void CRect3D::DrawInset(QPainter* p, const QPalette& pal) const {
  const int w = m_nWidth;
  p->setPen(QPen(Qt::black, 0));
  gdi::Line(*p, left + w, top + w, right - w - 1, top + w);
  gdi::Line(*p, left + w, top + w, left + w, bottom - w - 1);
  p->setPen(QPen(gdi::ButtonFace(pal), 0));
  gdi::Line(*p, left + w, bottom - w - 1, right - w, bottom - w - 1);
  gdi::Line(*p, right - w - 1, top + w, right - w - 1, bottom - w);
  for (int i = 0; i < w; ++i) {
    p->setPen(QPen(gdi::ButtonShadow(pal), 0));
    gdi::Line(*p, left + i, top + i, left + i, bottom - w + 1);
    gdi::Line(*p, left + i, top + i, right - i, top + i);
    p->setPen(QPen(gdi::ButtonHighlight(pal), 0));
    gdi::Line(*p, left + i, bottom - i - 1, right - i, bottom - i - 1);
    // Running upwards, the line stops one pixel below row top + i, so the shadow keeps the top
    // right corner.
    gdi::Line(*p, right - i - 1, bottom - 1, right - i - 1, top + i);
  }
}

void CRect3D::DrawRaised(QPainter* p, const QPalette& pal) const {
  const int w = m_nWidth;
  // Counting from 1 leaves the outermost ring as Draw outlined it.
  for (int i = 1; i <= w; ++i) {
    p->setPen(QPen(gdi::ButtonHighlight(pal), 0));
    gdi::Line(*p, left + i, top + i, left + i, bottom - 1);
    gdi::Line(*p, left + i, top + i, right - 1, top + i);
    p->setPen(QPen(gdi::ButtonShadow(pal), 0));
    gdi::Line(*p, left + i, bottom - i - 1, right - 1, bottom - i - 1);
    gdi::Line(*p, right - i - 1, bottom - 2, right - i - 1, top + i - 1);
  }
  p->setPen(QPen(gdi::ButtonFace(pal), 0));
  // The four corner pixels go back to the face colour, which takes the corners off a black
  // outline.
  gdi::Pixel(*p, left, top);
  gdi::Pixel(*p, right - 1, top);
  gdi::Pixel(*p, left, bottom - 1);
  gdi::Pixel(*p, right - 1, bottom - 1);
}

void CRect3D::DrawInsetBtn(QPainter* p, const QPalette& pal) const {
  // Without this, each Rectangle call would fill again with the brush set in Draw. The button
  // forms do not use m_nWidth.
  p->setBrush(Qt::NoBrush);
  p->setPen(QPen(Qt::black, 0));
  gdi::Rectangle(*p, left, top, right, bottom);
  p->setPen(QPen(gdi::ButtonShadow(pal), 0));
  gdi::Rectangle(*p, left + 1, top + 1, right - 1, bottom - 1);
}

void CRect3D::DrawRaisedBtn(QPainter* p, const QPalette& pal) const {
  p->setPen(QPen(gdi::ButtonHighlight(pal), 0));
  gdi::Line(*p, left, top, left, bottom - 1);
  gdi::Line(*p, left, top, right - 1, top);
  p->setPen(QPen(gdi::ButtonShadow(pal), 0));
  gdi::Line(*p, left + 1, bottom - 2, right - 1, bottom - 2);
  gdi::Line(*p, right - 2, bottom - 2, right - 2, top);
  p->setPen(QPen(Qt::black, 0));
  gdi::Line(*p, left, bottom - 1, right, bottom - 1);
  gdi::Line(*p, right - 1, bottom, right - 1, top - 1);
}
