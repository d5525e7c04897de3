/*
 * Reads BMP files from disk, Qt resources or memory and paints them stretched to a given size.
 * loadFile and loadResource both end in loadMemory, which checks the headers, the colour table and
 * the extent of the pixels against the real length before Qt decodes them. A load either fills the
 * image, depth and colour count together or goes through fail, which empties them and keeps the
 * reason as the error text. CDibWnd is the widget that paints one such bitmap over its whole area.
 */
#include "regwizard/engine/dib.h"

#include <platform/bytes.h>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <cstdint>
#include <cstdlib>

namespace regwizard::engine {
namespace {

constexpr qsizetype kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3;

}  // namespace

QString bitmapResourcePath(QByteArrayView name) {
  return QStringLiteral(":/regwizard/bitmaps/") + QString::fromLatin1(name) + QStringLiteral(".bmp");
}

// Returns false so that a caller can report and leave in one statement. A failed load also
// discards the bitmap of an earlier successful one.
bool CDIB::fail(const QString& why) {
  image_ = QImage();
  bitsPerPixel_ = 0;
  colours_ = 0;
  error_ = why;
  return false;
}

bool CDIB::loadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
  const QByteArray image = file.readAll();
  if (loadMemory(image)) return true;
  // loadMemory has already set error_; the new text is built from it before fail overwrites it,
  // giving "path: reason".
  return fail(QStringLiteral("%1: %2").arg(path, error_));
}

bool CDIB::loadResource(QByteArrayView name) { return loadFile(bitmapResourcePath(name)); }

bool CDIB::loadMemory(QByteArrayView fileImage) {
  platform::ByteReader file(fileImage.data(), fileImage.size());
  const QByteArray magic = file.bytes(2);
  const qint64 fileSize = file.u32();
  file.skip(4);
  const qint64 pixelOffset = file.u32();
  if (!file.ok() || magic != "BM") return fail(QStringLiteral("not a bitmap file"));
  // The lower bound keeps the length given to the second reader from going negative; the upper one
  // keeps it inside the buffer. Bytes after the stated size are ignored.
  if (fileSize < kFileHeaderSize || fileSize > fileImage.size())
    return fail(QStringLiteral("the file is shorter than its header says"));

  // The bitmap: the header, the colour table and the pixels.
  platform::ByteReader dib(fileImage.data() + kFileHeaderSize, fileSize - kFileHeaderSize);
  const uint32_t headerSize = dib.u32();
  qint64 width = 0, height = 0;
  uint32_t bitsPerPixel = 0, compression = kRgb, imageSize = 0, coloursUsed = 0;
  // Colour table entries take 4 bytes, but 3 after the 12-byte header.
  qint64 entrySize = 4;
  if (headerSize == kCoreHeaderSize) {
    width = dib.u16();
    height = dib.u16();
    dib.skip(2);  // planes
    bitsPerPixel = dib.u16();
    entrySize = 3;
  } else if (headerSize == kInfoHeaderSize) {
    width = dib.i32();
    height = dib.i32();
    dib.skip(2);  // planes
    bitsPerPixel = dib.u16();
    compression = dib.u32();
    imageSize = dib.u32();
    dib.skip(8);  // resolution
    coloursUsed = dib.u32();
    dib.skip(4);  // important colours
  } else {
    return fail(QStringLiteral("unknown bitmap header size %1").arg(headerSize));
  }
  if (!dib.ok()) return fail(QStringLiteral("the bitmap header is cut short"));
  height = std::llabs(height);  // negative: rows from the top
  if (width <= 0 || height == 0) return fail(QStringLiteral("the bitmap has no size"));
  const bool known = (bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 16 ||
                      bitsPerPixel == 24 || bitsPerPixel == 32) &&
                     (compression == kRgb || (compression == kRle8 && bitsPerPixel == 8) ||
                      (compression == kRle4 && bitsPerPixel == 4) ||
                      (compression == kBitfields && (bitsPerPixel == 16 || bitsPerPixel == 32)));
  if (!known)
    return fail(QStringLiteral("unsupported bitmap form (%1 bits, compression %2)")
                    .arg(bitsPerPixel)
                    .arg(compression));

  qint64 colours = coloursUsed;
  // Zero means the full table for depths up to 8 bits, e.g. 16 colours at 4 bits; above that it
  // means no table.
  if (colours == 0 && bitsPerPixel <= 8) colours = qint64(1) << bitsPerPixel;
  const qint64 masks = compression == kBitfields ? 12 : 0;
  // Rows are padded to 4 bytes: 5 pixels at 24 bits give (120 + 31) / 32 * 4 = 16 bytes for 15
  // bytes of colour.
  const qint64 rowBytes = (bitsPerPixel * width + 31) / 32 * 4;
  // Dividing the remaining bytes by the entry size refuses a huge colour count before anything is
  // skipped.
  if (!dib.skip(masks) || colours > dib.remaining() / entrySize || !dib.skip(colours * entrySize))
    return fail(QStringLiteral("the colour table runs past the end of the file"));
  // The pixels follow the colour table unless the file header places them further on.
  if (pixelOffset > kFileHeaderSize + dib.offset()) dib.seek(pixelOffset - kFileHeaderSize);
  // Without an image size in the header it is the rows' size (compared by division, so
  // that no product of header values can overflow).
  const bool fits = imageSize != 0 ? imageSize <= dib.remaining() : rowBytes <= dib.remaining() / height;
  if (!dib.ok() || !fits) return fail(QStringLiteral("the pixels run past the end of the file"));

  QImage image;
  if (!image.loadFromData(fileImage.first(fileSize), "BMP"))
    return fail(QStringLiteral("the pixels cannot be decoded"));
  image_ = std::move(image);
  bitsPerPixel_ = static_cast<int>(bitsPerPixel);
  colours_ = static_cast<int>(colours);
  error_.clear();
  return true;
}

void CDIB::draw(QPainter& painter, int width, int height) const {
  if (!isEmpty()) painter.drawImage(QRect(0, 0, width, height), image_);
}

QPixmap CDIB::pixmap() const { return QPixmap::fromImage(image_); }

CDibWnd::CDibWnd(QWidget* parent) : QWidget(parent) {}

void CDibWnd::sizeParentToBitmap() {
  if (parentWidget() && !dib_.isEmpty()) parentWidget()->resize(dib_.size());
}

void CDibWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  dib_.draw(painter, width(), height());
}

}  // namespace regwizard::engine
