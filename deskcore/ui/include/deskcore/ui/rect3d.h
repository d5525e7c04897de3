#pragma once
// The 3-D frame painter of the shared controls: a rectangle outlined and filled by its
// style bits, then given an inset or raised edge of the given width, in plain or
// push-button form. Coordinates are the window system's: right and bottom lie just
// outside the rectangle, and lines are drawn without their end point.
#include <QPalette>
#include <QRect>

#include "deskcore/deskcore_ui_export.h"

class QPainter;

class DESKCORE_UI_EXPORT CRect3D {
 public:
  // Style bits.
  static constexpr unsigned kBlackOutline = 0x01;  // else an outline in the button face
  static constexpr unsigned kInset = 0x02;         // else raised
  static constexpr unsigned kLightGreyFill = 0x08;
  static constexpr unsigned kWhiteFill = 0x10;
  static constexpr unsigned kHollow = 0x40;
  static constexpr unsigned kButtonForm = 0x80;
  static constexpr unsigned kWindowFill = 0x100;  // else the button face

  CRect3D(int width, unsigned style);
  CRect3D(const QRect& rect, int width, unsigned style);

  void SetRect(const QRect& rect);
  QRect Rect() const { return QRect(left, top, right - left, bottom - top); }

  // Draws with the colours of the palette (the application's by default).
  void Draw(QPainter* painter) const;
  void Draw(QPainter* painter, const QPalette& palette) const;
  void DrawInset(QPainter* painter, const QPalette& palette) const;
  void DrawRaised(QPainter* painter, const QPalette& palette) const;
  void DrawInsetBtn(QPainter* painter, const QPalette& palette) const;
  void DrawRaisedBtn(QPainter* painter, const QPalette& palette) const;

  int left = 0, top = 0, right = 0, bottom = 0;
  int m_nWidth = 1;
  unsigned m_nStyle = 0;
};

// Drawing in the window system's manner, shared by the custom-drawn controls.
namespace gdi {
// A horizontal or vertical line from (x1, y1) towards (x2, y2), without the end point.
DESKCORE_UI_EXPORT void Line(QPainter& p, int x1, int y1, int x2, int y2);
// A line through both ends, the pixels QPainter::drawLine gives; quicker for a straight
// line of a plain one-pixel pen.
DESKCORE_UI_EXPORT void LineThrough(QPainter& p, int x1, int y1, int x2, int y2);
DESKCORE_UI_EXPORT void Pixel(QPainter& p, int x, int y);
// Outline and fill of a rectangle given with an outside right and bottom edge; a null
// pen or brush leaves that part out.
DESKCORE_UI_EXPORT void Rectangle(QPainter& p, int l, int t, int r, int b);
// The dotted focus frame inside a rectangle.
DESKCORE_UI_EXPORT void FocusRect(QPainter& p, const QRect& rect);
// System colours.
DESKCORE_UI_EXPORT QColor ButtonFace(const QPalette& pal);
DESKCORE_UI_EXPORT QColor ButtonShadow(const QPalette& pal);
DESKCORE_UI_EXPORT QColor ButtonHighlight(const QPalette& pal);
DESKCORE_UI_EXPORT QColor Window(const QPalette& pal);
DESKCORE_UI_EXPORT QColor WindowText(const QPalette& pal);
DESKCORE_UI_EXPORT QColor Highlight(const QPalette& pal);
DESKCORE_UI_EXPORT QColor HighlightText(const QPalette& pal);
DESKCORE_UI_EXPORT QColor GrayText(const QPalette& pal);
}  // namespace gdi
