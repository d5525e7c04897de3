/*
 * Loads numbered bitmaps from the Qt resources and draws them with one colour exchanged for
 * another, so that their background blends in. The exchange is an exact match done by
 * replaceColour, which the mapped loader and both drawing functions share.
 */
#include "deskcore/ui/bitmaps.h"

#include <QImage>
#include <QPainter>

QPixmap LoadResourceBitmap(const QString& module, unsigned id) {
  // Id 5 of module "x" is ":/x/bitmaps/5.png"; a missing resource gives a null pixmap, which
  // callers test for.
  return QPixmap(QStringLiteral(":/%1/bitmaps/%2.png").arg(module).arg(id));
}

namespace {
QImage replaceColour(QImage image, QRgb from, QRgb to) {
  // The loop reads each line as 32-bit QRgb values, so the image must have this format first.
  image = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((line[x] & 0xFFFFFF) == (from & 0xFFFFFF) && qAlpha(line[x]) == 255) line[x] = to;
  }
  return image;
}
}  // namespace

QPixmap LoadMappedBitmap(const QString& module, unsigned id, const QColor& buttonFace) {
  const QPixmap plain = LoadResourceBitmap(module, id);
  if (plain.isNull()) return plain;
  return QPixmap::fromImage(replaceColour(plain.toImage(), qRgb(192, 192, 192), buttonFace.rgba()));
}

void DrawTransparentBitmap(QPainter* painter, const QPixmap& bitmap, int x, int y, const QColor& background) {
  if (bitmap.isNull()) return;
  // Only one-bit bitmaps get their white replaced by the background; others are drawn unchanged,
  // with their own transparency.
  if (bitmap.depth() == 1) {
    QImage image = bitmap.toImage().convertToFormat(QImage::Format_ARGB32);
    image = replaceColour(image, qRgb(255, 255, 255), background.rgba());
    painter->drawImage(x, y, image);
    return;
  }
  painter->drawPixmap(x, y, bitmap);
}

void DrawBitmapWithoutBkg(QPainter* painter, int x, int y, int width, int height, const QPixmap& bitmap,
                          int sx, int sy, int sw, int sh, const QColor& fill, const QColor& background) {
  // An all-zero rectangle would make QImage::copy return the whole image.
  if (bitmap.isNull() || sw <= 0 || sh <= 0) return;
  const QImage part = bitmap.toImage().copy(sx, sy, sw, sh);
  // Recoloured before the drawing stretches it, so the match is made on original pixels.
  const QImage shown = replaceColour(part, background.rgb(), fill.rgba());
  painter->drawImage(QRect(x, y, width, height), shown);
}
