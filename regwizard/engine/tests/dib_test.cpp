// Bitmaps and the dialog base.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <platform/bytes.h>
#include <platform/messagebox.h>

#include "regwizard/engine/betterdialog.h"
#include "regwizard/engine/dib.h"
#include "regwizard/engine/fields.h"
#include "testsupport/render.h"
#include "testsupport/testenv.h"

namespace regwizard::engine {
namespace {

// A bitmap file image: header form, size, bits per pixel, colours used and the colour
// table entries actually written; the pixels are zero.
struct BitmapSpec {
  int headerSize = 40;
  int width = 4;
  int height = 2;
  int bitsPerPixel = 8;
  // With 0 at 8 bits the loader is expected to count 256 entries. How many are really written is
  // set apart in tableEntries, so that the two can disagree.
  uint32_t coloursUsed = 0;
  int tableEntries = 256;
  QByteArray magic = "BM";
  int pixelBytes = -1;  // -1: as many as the rows need
};

// Writes the part after the 14-byte file header first, because that header holds the total size
// and the pixel offset, which are known only once the rest is complete.
QByteArray bitmapFile(const BitmapSpec& s) {
  platform::ByteWriter dib;
  if (s.headerSize == 12) {
    dib.u32(12);
    // The 12-byte header has 16-bit sizes, where the longer one has 32-bit signed ones.
    dib.u16(uint16_t(s.width));
    dib.u16(uint16_t(s.height));
    dib.u16(1);
    dib.u16(uint16_t(s.bitsPerPixel));
  } else {
    dib.u32(uint32_t(s.headerSize));
    dib.i32(s.width);
    dib.i32(s.height);
    dib.u16(1);
    dib.u16(uint16_t(s.bitsPerPixel));
    dib.u32(0);  // no compression
    dib.u32(0);  // image size 0: computed
    dib.i32(2835);
    dib.i32(2835);
    dib.u32(s.coloursUsed);
    dib.u32(0);
  }
  // An entry takes 3 bytes after the 12-byte header and 4 after the others. All its bytes hold the
  // index, which gives a grey ramp.
  for (int i = 0; i < s.tableEntries; ++i) dib.bytes(QByteArray(s.headerSize == 12 ? 3 : 4, char(i)));
  // Rows are padded to 4 bytes: 4 pixels of 8 bits give (32 + 31) / 32 * 4 = 4 bytes, and 4 pixels
  // of 24 bits give (96 + 31) / 32 * 4 = 12. The 64-bit product keeps the huge widths from
  // overflowing here.
  const qint64 rowBytes = (qint64(s.bitsPerPixel) * s.width + 31) / 32 * 4;
  // Taken before the pixels are added. For the default bitmap this is 14 + 40 + 256 * 4 = 1078.
  const qsizetype bitsAt = 14 + dib.size();
  dib.zeros(s.pixelBytes >= 0 ? s.pixelBytes : rowBytes * s.height);
  platform::ByteWriter file;
  file.bytes(s.magic);
  file.u32(uint32_t(14 + dib.size()));
  file.u32(0);
  file.u32(uint32_t(bitsAt));
  file.bytes(dib.take());
  return file.take();
}

// One image and what the loader must make of it; a refused image has to report 0 entries.
struct DibCase {
  const char* what;
  QByteArray image;
  bool loads;
  int entries;
};

class DibTable : public ::testing::TestWithParam<DibCase> {};

// The cases that load are all 4 by 2, so one size serves them all. A refusal must also leave an
// error text.
TEST_P(DibTable, LoadsWholeBitmapsOnly) {
  const DibCase& c = GetParam();
  CDIB dib;
  EXPECT_EQ(dib.loadMemory(c.image), c.loads) << c.what;
  EXPECT_EQ(dib.isEmpty(), !c.loads) << c.what;
  EXPECT_EQ(dib.paletteEntries(), c.entries) << c.what;
  if (c.loads) {
    EXPECT_EQ(dib.size(), QSize(4, 2)) << c.what;
  } else {
    EXPECT_FALSE(dib.errorString().isEmpty()) << c.what;
  }
}

// The size field in the file header is left as it was, so a cut image claims more bytes than it
// has.
QByteArray cut(const QByteArray& image, qsizetype keep) { return image.left(keep); }

// The file size follows the two magic bytes, hence offset 2. The image must have at least 6 bytes.
QByteArray withFileSize(QByteArray image, uint32_t size) {
  qToLittleEndian<quint32>(size, image.data() + 2);
  return image;
}

// The image cut to 30 bytes gets a matching file size, so that the refusal has to come from the
// incomplete header. A colour count of 0x40000000 times 4 bytes is 2^32, which would wrap to 0 in
// 32 bits and look like an empty table. The image without a table claims 256 entries, or 1024
// bytes, while only 8 pixel bytes follow its header.
INSTANTIATE_TEST_SUITE_P(
    Bitmaps, DibTable,
    ::testing::Values(
        DibCase{"8 bits with 0 colours used: 256 entries", bitmapFile({}), true, 256},
        DibCase{"8 bits with 16 colours used", bitmapFile({.coloursUsed = 16, .tableEntries = 16}), true, 16},
        DibCase{"24 bits: no colour table", bitmapFile({.bitsPerPixel = 24, .tableEntries = 0}), true, 0},
        DibCase{"the 12-byte header", bitmapFile({.headerSize = 12, .bitsPerPixel = 4, .tableEntries = 16}),
                true, 16},
        DibCase{"BX is not a bitmap file", bitmapFile({.magic = "BX"}), false, 0},
        DibCase{"cut short in the pixels", cut(bitmapFile({}), bitmapFile({}).size() - 1), false, 0},
        DibCase{"cut short in the header", withFileSize(cut(bitmapFile({}), 30), 30), false, 0},
        DibCase{"shorter than the file header", QByteArray("BM\x10"), false, 0},
        DibCase{"a file size past the end", withFileSize(bitmapFile({}), 1u << 30), false, 0},
        DibCase{"a file size below the header", withFileSize(bitmapFile({}), 3), false, 0},
        DibCase{"a colour count past the end", bitmapFile({.coloursUsed = 0x40000000, .tableEntries = 16}),
                false, 0},
        DibCase{"a colour table missing", bitmapFile({.tableEntries = 0}), false, 0},
        DibCase{"sizes whose product overflows",
                bitmapFile({.width = 0x7FFFFFFF,
                            .height = -0x7FFFFFFF,
                            .bitsPerPixel = 32,
                            .tableEntries = 0,
                            .pixelBytes = 64}),
                false, 0},
        DibCase{"an unknown header size", bitmapFile({.headerSize = 20}), false, 0},
        DibCase{"a bit count that does not exist", bitmapFile({.bitsPerPixel = 7, .tableEntries = 0}), false,
                0}));

TEST(Dib, AFailedLoadLeavesTheHolderEmpty) {
  CDIB dib;
  ASSERT_TRUE(dib.loadMemory(bitmapFile({})));
  // A good bitmap is in the holder at this point; the refused one must not leave it standing.
  EXPECT_FALSE(dib.loadMemory(bitmapFile({.magic = "BX"})));
  EXPECT_TRUE(dib.isEmpty());
  EXPECT_EQ(dib.paletteEntries(), 0);
  EXPECT_FALSE(dib.loadFile("/nonexistent/file.bmp"));
  EXPECT_TRUE(dib.errorString().contains("/nonexistent/file.bmp"));
  EXPECT_FALSE(dib.loadResource("NOSUCHBITMAP"));
}

TEST(Dib, ResourceDrawsStretched) {
  CDIB dib;
  ASSERT_TRUE(dib.loadResource("LOGO")) << qPrintable(dib.errorString());
  EXPECT_EQ(dib.size(), QSize(64, 32));
  EXPECT_EQ(dib.bitsPerPixel(), 24);
  QImage canvas(128, 64, QImage::Format_RGB32);
  // No part of the expected picture is green, so a pixel the drawing missed would show.
  canvas.fill(Qt::green);
  QPainter painter(&canvas);
  dib.draw(painter, 128, 64);
  // The painter has to let go of the canvas before its pixels are read.
  painter.end();
  // At twice the size (10, 5) falls on bitmap pixel (5, 2) and (120, 60) on (60, 30). Red at the
  // top left and blue at the bottom right also prove that the rows are not upside down.
  EXPECT_EQ(canvas.pixelColor(10, 5), QColor(204, 0, 0));
  EXPECT_EQ(canvas.pixelColor(120, 60), QColor(0, 0, 204));
  EXPECT_EQ(dib.pixmap().size(), QSize(64, 32));

  CDibWnd window;
  QWidget parent;
  CDibWnd child(&parent);
  ASSERT_TRUE(child.dib().loadResource("LOGO"));
  child.sizeParentToBitmap();
  EXPECT_EQ(parent.size(), QSize(64, 32));
}

// A dialog with a label whose text names a bitmap and a second label lying over it, to show which
// labels turn into pictures and how they stack.
class Placeholders : public BetterDialog {
 public:
  Placeholders() : BetterDialog(2100) {
    resize(200, 120);
    auto* placeholder = new QLabel(QStringLiteral("BMP_LOGO"), this);
    placeholder->setObjectName("placeholder");
    placeholder->setGeometry(10, 10, 64, 32);
    // Blank text leaves no ink on the pixels the test reads, and the yellow background would cover
    // the picture if it were painted.
    auto* caption = new QLabel(QStringLiteral("   "), this);
    caption->setObjectName("caption");
    caption->setAutoFillBackground(true);
    QPalette palette = caption->palette();
    palette.setColor(QPalette::Window, Qt::yellow);
    caption->setPalette(palette);
    caption->setGeometry(20, 20, 30, 10);
    makeButton("OK", platform::IDOK, true)->setGeometry(10, 80, 50, 24);
    makeButton("Cancel", platform::IDCANCEL)->setGeometry(70, 80, 50, 24);
    makeButton("Four", kEndWithFour)->setGeometry(130, 80, 50, 24);
  }
};

TEST(BetterDialogs, APlaceholderBecomesItsPicture) {
  Placeholders dialog;
  // Set before Create(), together with the icon; the window type checked below depends on it.
  dialog.setTaskbarEntry(true);
  QPixmap iconPicture(16, 16);
  iconPicture.fill(Qt::red);
  dialog.setIcon(QIcon(iconPicture));
  ASSERT_TRUE(dialog.Create());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  auto* placeholder = dialog.findChild<QLabel*>("placeholder");
  // Only the label reading "BMP_LOGO" yields a picture; the blank caption does not.
  ASSERT_EQ(dialog.pictures().size(), 1u);
  CDibWnd* picture = dialog.pictures()[0];
  EXPECT_TRUE(placeholder->isHidden());
  EXPECT_EQ(picture->geometry(), placeholder->geometry());
  EXPECT_EQ(picture->windowTitle(), "BMap");
  EXPECT_EQ(platform::controlId(picture), BetterDialog::kPictureId);
  EXPECT_EQ(dialog.GetDlgItem(333), picture);
  EXPECT_FALSE(picture->isEnabled());
  EXPECT_EQ(picture->dib().size(), QSize(64, 32));
  // Just behind the placeholder: the caption made after it stays in front of the picture.
  const QObjectList order = dialog.children();
  // Among sibling widgets a later child is drawn in front, so the place directly before the
  // placeholder is the one directly behind it.
  EXPECT_EQ(order.indexOf(picture) + 1, order.indexOf(placeholder));
  EXPECT_EQ(dialog.windowType(), Qt::Window);
  EXPECT_FALSE(dialog.windowIcon().isNull());

  QString saved;
  const QImage shot = testsupport::renderWidget(&dialog, "regwizard_betterdialog_placeholder", &saved);
  EXPECT_FALSE(saved.isEmpty());
  // The picture starts at (10, 10), so this is its pixel (2, 2). The next point lies inside the
  // caption, which covers x 20 to 49 and y 20 to 29.
  EXPECT_EQ(shot.pixelColor(12, 12), QColor(204, 0, 0));  // the picture
  EXPECT_EQ(shot.pixelColor(22, 21), QColor(204, 0, 0));  // through the caption's background
  EXPECT_EQ(shot.pixelColor(60, 38), QColor(0, 0, 204));
}

TEST(BetterDialogs, OkCancelAndFourEndWithTheirNumbers) {
  // The first pair fixes the element type, which lets the other two be plain braces. Each turn
  // builds a new dialog, since a click ends it.
  for (const auto& [id, result] : {std::pair{platform::IDOK, 1}, {platform::IDCANCEL, 2}, {4, 4}}) {
    Placeholders dialog;
    ASSERT_TRUE(dialog.Create());
    QTest::mouseClick(dialog.item<QPushButton>(id), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), result);
    EXPECT_FALSE(dialog.isVisible());
  }
}

TEST(CNoErase, PaintsItsTextOverWhatIsBehind) {
  QWidget back;
  back.resize(100, 30);
  QPalette palette = back.palette();
  palette.setColor(QPalette::Window, Qt::cyan);
  back.setPalette(palette);
  back.setAutoFillBackground(true);
  CNoErase text(QStringLiteral("Hello"), &back);
  text.setGeometry(0, 0, 100, 30);
  EXPECT_EQ(text.font().family(), "MS Sans Serif");
  EXPECT_EQ(text.text(), "Hello");
  const QImage shot = testsupport::renderWidget(&back, "regwizard_noerase");
  // Far from the text, so the parent's cyan must show through.
  EXPECT_EQ(shot.pixelColor(98, 28), QColor(Qt::cyan));
  bool inked = false;
  // Where the glyphs fall depends on the font installed, so any pixel in the top left corner that
  // is not cyan counts as ink.
  for (int x = 0; x < 40 && !inked; ++x)
    for (int y = 0; y < 15 && !inked; ++y) inked = shot.pixelColor(x, y) != QColor(Qt::cyan);
  EXPECT_TRUE(inked);
}

}  // namespace
}  // namespace regwizard::engine
