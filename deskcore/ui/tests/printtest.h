#pragma once
// What the print item tests print on: white pages of 100 dots per inch, fonts by pixel
// size, and whether anything was drawn in a part of a page.
#include <QFont>
#include <QImage>
#include <QRect>

namespace printtest {

inline QImage page(int w = 800, int h = 1000) {
  QImage img(w, h, QImage::Format_RGB32);
  img.setDotsPerMeterX(3937);
  img.setDotsPerMeterY(3937);
  img.fill(Qt::white);
  return img;
}

inline QFont font(int pixels, bool bold = false) {
  QFont f(QStringLiteral("Sans Serif"));
  f.setPixelSize(pixels);
  f.setBold(bold);
  return f;
}

inline bool hasInk(const QImage& img, const QRect& area) {
  const QRect r = area.intersected(img.rect());
  for (int y = r.top(); y <= r.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = r.left(); x <= r.right(); ++x)
      if ((line[x] & 0xFFFFFF) != 0xFFFFFF) return true;
  }
  return false;
}

}  // namespace printtest
