#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

#include "deskcore/ui/rect3d.h"
#include "testsupport/testenv.h"

namespace {

QPalette testPalette() {
  QPalette pal;
  pal.setColor(QPalette::Button, QColor(200, 200, 200));
  pal.setColor(QPalette::Dark, QColor(100, 100, 100));
  pal.setColor(QPalette::Light, QColor(255, 255, 255));
  pal.setColor(QPalette::Base, QColor(0, 0, 255));
  return pal;
}

const QColor kFace(200, 200, 200), kShadow(100, 100, 100), kLight(255, 255, 255), kBlack(0, 0, 0),
    kBackground(255, 0, 255);

QImage draw(unsigned style, int width = 1, QSize size = QSize(10, 8)) {
  QImage img(size, QImage::Format_ARGB32);
  img.fill(kBackground);
  QPainter p(&img);
  CRect3D(QRect(QPoint(0, 0), size), width, style).Draw(&p, testPalette());
  return img;
}

struct PixelCase {
  int x, y;
  QColor colour;
};

void expectPixels(const QImage& img, std::initializer_list<PixelCase> cases, const char* what) {
  for (const PixelCase& c : cases)
    EXPECT_EQ(QColor(img.pixel(c.x, c.y)), c.colour) << what << " at " << c.x << "," << c.y;
}

}  // namespace

TEST(CRect3D, PlainInsetEdges) {
  expectPixels(draw(CRect3D::kInset),
               {{0, 0, kShadow},
                {5, 0, kShadow},
                {0, 3, kShadow},
                {0, 7, kLight},
                {5, 7, kLight},
                {9, 3, kLight},
                {9, 0, kShadow},
                {3, 1, kBlack},
                {1, 3, kBlack},
                {3, 6, kFace},
                {8, 3, kFace},
                {4, 4, kFace}},
               "plain inset");
}

TEST(CRect3D, PlainRaisedEdges) {
  expectPixels(draw(0),
               {{0, 0, kFace},
                {9, 7, kFace},
                {1, 3, kLight},
                {4, 1, kLight},
                {4, 6, kShadow},
                {8, 3, kShadow},
                {8, 1, kShadow},
                {1, 6, kShadow},
                {4, 4, kFace}},
               "plain raised");
  // Width 2: a second ring inside the first.
  expectPixels(draw(0, 2, QSize(12, 12)),
               {{2, 5, kLight}, {5, 2, kLight}, {5, 9, kShadow}, {9, 5, kShadow}, {5, 10, kShadow}},
               "plain raised, width 2");
}

TEST(CRect3D, ButtonForms) {
  expectPixels(draw(CRect3D::kButtonForm),
               {{0, 0, kLight},
                {0, 5, kLight},
                {9, 0, kBlack},
                {0, 7, kBlack},
                {4, 7, kBlack},
                {4, 6, kShadow},
                {8, 3, kShadow},
                {4, 3, kFace}},
               "raised button");
  expectPixels(draw(CRect3D::kButtonForm | CRect3D::kInset),
               {{0, 0, kBlack}, {9, 7, kBlack}, {1, 1, kShadow}, {8, 6, kShadow}, {4, 3, kFace}},
               "inset button");
}

TEST(CRect3D, OutlineAndFills) {
  struct Case {
    unsigned style;
    QColor outline, fill;
  } cases[] = {
      {CRect3D::kInset | CRect3D::kWhiteFill, kShadow, QColor(255, 255, 255)},
      {CRect3D::kInset | CRect3D::kLightGreyFill, kShadow, QColor(192, 192, 192)},
      {CRect3D::kInset | CRect3D::kHollow, kShadow, kBackground},
      {CRect3D::kInset | CRect3D::kWindowFill, kShadow, QColor(0, 0, 255)},
      {CRect3D::kInset, kShadow, kFace},
  };
  for (const Case& c : cases) {
    const QImage img = draw(c.style, 1, QSize(20, 20));
    EXPECT_EQ(QColor(img.pixel(10, 10)), c.fill) << c.style;
  }
  // The outline pen shows where the edges leave it: the raised form keeps it at the
  // outer ring.
  EXPECT_EQ(QColor(draw(CRect3D::kBlackOutline).pixel(5, 0)), kBlack);
  EXPECT_EQ(QColor(draw(0).pixel(5, 0)), kFace);

  // A sheet of the forms for people to look at.
  QImage sheet(4 * 60, 2 * 40, QImage::Format_ARGB32);
  sheet.fill(kFace);
  QPainter p(&sheet);
  const unsigned styles[8] = {0, 2, 0x80, 0x82, 0x01, 0x12, 0x108, 0x42};
  for (int i = 0; i < 8; ++i)
    CRect3D(QRect(10 + (i % 4) * 60, 8 + (i / 4) * 40, 44, 26), 2, styles[i]).Draw(&p, testPalette());
  p.end();
  EXPECT_TRUE(sheet.save(testsupport::artifactDir() + "/deskcore_rect3d_forms.png"));
}
