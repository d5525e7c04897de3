#pragma once
// Device-independent bitmaps: a holder that checks a BMP file image and decodes it
// (CDIB), and a window that shows one stretched over itself (CDibWnd). Bitmap resources
// are Qt resources ":/regwizard/bitmaps/<NAME>.bmp".
#include <QByteArrayView>
#include <QImage>
#include <QString>
#include <QWidget>

#include "regwizard/engine/regwizard_engine_export.h"

class QPainter;
class QPixmap;

namespace regwizard::engine {

REGWIZARD_ENGINE_EXPORT QString bitmapResourcePath(QByteArrayView name);

class REGWIZARD_ENGINE_EXPORT CDIB {
 public:
  // A file: its 14-byte header must begin with "BM", and the bitmap that follows (the
  // header's file size less 14 bytes) must be whole: a 40- or 12-byte header, its colour
  // table and its pixels. On any failure the holder is empty and errorString() says why.
  bool loadFile(const QString& path);
  bool loadResource(QByteArrayView name);
  bool loadMemory(QByteArrayView fileImage);

  bool isEmpty() const { return image_.isNull(); }
  QSize size() const { return image_.size(); }
  int bitsPerPixel() const { return bitsPerPixel_; }
  // The colour table's entries: the header's count of colours used when set, else 2, 16
  // or 256 for 1, 4 or 8 bits per pixel, else none.
  int paletteEntries() const { return colours_; }

  // Draws the whole bitmap into 0, 0, width, height.
  void draw(QPainter& painter, int width, int height) const;
  // Drawing with the background palette: kept for the callers that ask, the picture is
  // the same.
  void setBackground(bool background) { background_ = background; }
  bool background() const { return background_; }

  const QImage& image() const { return image_; }
  QPixmap pixmap() const;
  QString errorString() const { return error_; }

 private:
  bool fail(const QString& why);

  QImage image_;
  int bitsPerPixel_ = 0;
  int colours_ = 0;
  bool background_ = false;
  QString error_;
};

// A window that owns a bitmap and paints it over its client area.
class REGWIZARD_ENGINE_EXPORT CDibWnd : public QWidget {
 public:
  explicit CDibWnd(QWidget* parent = nullptr);

  CDIB& dib() { return dib_; }
  const CDIB& dib() const { return dib_; }
  // Sizes the parent window to the bitmap.
  void sizeParentToBitmap();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CDIB dib_;
};

}  // namespace regwizard::engine
