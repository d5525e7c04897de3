/*
 * Draws 3D rectangles, lines and outlines into small images and judges them by their pixels. The
 * CRect3D tests use a palette of known colours and look up single pixels on the edges, corners and
 * inside. The gdi tests render the same shape twice, once through the helper and once through
 * plain QPainter calls, and require identical images across many pens and transforms. Two local
 * render helpers start every picture from a fresh white image, so a difference can come only from
 * the drawing itself.
 */
#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>
#include <cstdlib>

#include "deskcore/ui/rect3d.h"
#include "testsupport/testenv.h"

namespace {

// Gives the four roles four different colours, so the colour of a pixel tells which role painted
// it. The constants below repeat the first three and must be changed together with them.
QPalette testPalette() {
  QPalette pal;
  pal.setColor(QPalette::Button, QColor(200, 200, 200));
  pal.setColor(QPalette::Dark, QColor(100, 100, 100));
  pal.setColor(QPalette::Light, QColor(255, 255, 255));
  pal.setColor(QPalette::Base, QColor(0, 0, 255));
  return pal;
}

// The background is a colour that no palette role has, so a pixel that was never painted can be
// recognised, as the hollow form needs.
const QColor kFace(200, 200, 200), kShadow(100, 100, 100), kLight(255, 255, 255), kBlack(0, 0, 0),
    kBackground(255, 0, 255);

// The rectangle covers the whole image. At the default 10 by 8 the outer ring is therefore column
// 0 and 9 and row 0 and 7, and the next ring is column 1 and 8 and row 1 and 6.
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

// Uses EXPECT, not ASSERT, so one run lists every wrong pixel of a form with its position.
void expectPixels(const QImage& img, std::initializer_list<PixelCase> cases, const char* what) {
  for (const PixelCase& c : cases)
    EXPECT_EQ(QColor(img.pixel(c.x, c.y)), c.colour) << what << " at " << c.x << "," << c.y;
}

}  // namespace

// The corners where two colours meet are settled by the top and bottom edges: top right (9,0) is
// shadow like the top, bottom left (0,7) is light like the bottom. The black inner line runs along
// the top and left only; opposite it, at (3,6) and (8,3), the face shows.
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

// The outer ring has the face colour and the light and shadow lie one pixel inside it. Shadow wins
// both shared corners, (8,1) and (1,6). At width 2 on a 12 by 12 image the shadow fills columns
// and rows 9 and 10, and light reaches column and row 2.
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

// Button forms put their edge on the outermost ring, with no face-coloured ring around it. Raised,
// black takes the right and bottom including the corners (9,0) and (0,7), with shadow one pixel
// inside; inset, black and then shadow are found at both the top left and the bottom right.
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
    // On a 20 by 20 image the point (10,10) lies well inside the edge rings, so it shows the fill
    // and nothing else.
    const QImage img = draw(c.style, 1, QSize(20, 20));
    EXPECT_EQ(QColor(img.pixel(10, 10)), c.fill) << c.style;
  }
  // The outline pen shows where the edges leave it: the raised form keeps it at the
  // outer ring.
  EXPECT_EQ(QColor(draw(CRect3D::kBlackOutline).pixel(5, 0)), kBlack);
  // The same pixel without the outline style has the face colour, which proves that the black
  // above comes from the style.
  EXPECT_EQ(QColor(draw(0).pixel(5, 0)), kFace);

  // A sheet of the forms for people to look at.
  QImage sheet(4 * 60, 2 * 40, QImage::Format_ARGB32);
  sheet.fill(kFace);
  QPainter p(&sheet);
  const unsigned styles[8] = {0, 2, 0x80, 0x82, 0x01, 0x12, 0x108, 0x42};
  // Places eight forms in two rows of four cells, each 60 by 40. Form 5, for example, is in column
  // 1 of row 1, with its left at 70 and its top at 48.
  for (int i = 0; i < 8; ++i)
    CRect3D(QRect(10 + (i % 4) * 60, 8 + (i / 4) * 40, 44, 26), 2, styles[i]).Draw(&p, testPalette());
  p.end();
  EXPECT_TRUE(sheet.save(testsupport::artifactDir() + "/deskcore_rect3d_forms.png"));
}

// A straight line drawn by gdi::Line covers exactly the pixels the painter's own line
// from the start to the pixel before the end covers, and one drawn by gdi::LineThrough
// what the painter's line between the same ends covers, for every pen, transform and
// direction the controls use (a solid one-pixel pen takes a faster way to the same pixels).
TEST(Gdi, StraightLinesCoverWhatThePaintersLineCovers) {
  struct Line {
    int x1, y1, x2, y2;
  };
  // Each line is horizontal or vertical, as the expected picture below shortens it along one axis
  // only. Both directions occur, as do lines one unit long and lines on the image border. The
  // farthest coordinate, 36, becomes 54 when scaled by 1.5 and stays inside the 60 pixel image.
  const Line lines[] = {{2, 5, 30, 5}, {30, 6, 2, 6}, {7, 1, 7, 33}, {8, 33, 8, 1},
                        {3, 3, 4, 3},  {3, 9, 3, 10}, {0, 0, 36, 0}, {36, 36, 0, 36}};
  struct Pen {
    const char* what;
    QPen pen;
  };
  auto pen = [](QColor colour, qreal width, Qt::PenCapStyle cap, Qt::PenStyle style = Qt::SolidLine) {
    QPen p(QBrush(colour), width, style, cap);
    return p;
  };
  // A pen of width 0 is cosmetic in Qt and stays one device pixel wide under scaling, while a
  // width of 1 grows to 1.5. The translucent pen reveals pixels painted twice, which an opaque one
  // would hide.
  const Pen pens[] = {
      {"cosmetic square", pen(Qt::black, 0, Qt::SquareCap)},
      {"one pixel square", pen(QColor(10, 120, 200), 1, Qt::SquareCap)},
      {"one pixel flat", pen(Qt::red, 1, Qt::FlatCap)},
      {"cosmetic flat", pen(Qt::darkGreen, 0, Qt::FlatCap)},
      {"one pixel round", pen(Qt::blue, 1, Qt::RoundCap)},
      {"translucent", pen(QColor(0, 0, 255, 128), 1, Qt::SquareCap)},
      {"two pixels", pen(Qt::black, 2, Qt::SquareCap)},
      {"dotted", pen(Qt::black, 1, Qt::SquareCap, Qt::DotLine)},
  };
  struct Transform {
    const char* what;
    QTransform transform;
  };
  // A whole-pixel move keeps coordinates on the grid; the half move and the scaling do not: 5
  // becomes 5.5 or 7.5.
  const Transform transforms[] = {{"none", QTransform()},
                                  {"moved", QTransform::fromTranslate(3, 2)},
                                  {"half moved", QTransform::fromTranslate(0.5, 0.5)},
                                  {"scaled", QTransform::fromScale(1.5, 1.5)}};
  auto render = [](const QPen& pen, const QTransform& transform, bool antialiased, auto&& draw) {
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setTransform(transform);
    p.setRenderHint(QPainter::Antialiasing, antialiased);
    p.setPen(pen);
    draw(p);
    return image;
  };
  for (const Line& l : lines) {
    for (const Pen& pn : pens) {
      for (const Transform& t : transforms) {
        for (const bool antialiased : {false, true}) {
          SCOPED_TRACE(testing::Message()
                       << "line " << l.x1 << "," << l.y1 << " to " << l.x2 << "," << l.y2 << ", pen "
                       << pn.what << ", transform " << t.what << (antialiased ? ", antialiased" : ""));
          const QImage drawn = render(pn.pen, t.transform, antialiased,
                                      [&](QPainter& p) { gdi::Line(p, l.x1, l.y1, l.x2, l.y2); });
          // Draws up to the pixel before the end, whichever way the line runs: from 2 to 30 it
          // stops at 29, from 30 to 2 it stops at 3. A line from 3 to 4 shrinks to the single
          // point 3.
          const QImage expected = render(pn.pen, t.transform, antialiased, [&](QPainter& p) {
            if (l.y1 == l.y2)
              p.drawLine(l.x1, l.y1, l.x2 > l.x1 ? l.x2 - 1 : l.x2 + 1, l.y1);
            else
              p.drawLine(l.x1, l.y1, l.x1, l.y2 > l.y1 ? l.y2 - 1 : l.y2 + 1);
          });
          EXPECT_TRUE(drawn == expected);
          // The comparison compares lines, not two empty pictures.
          if (std::abs(l.x2 - l.x1) + std::abs(l.y2 - l.y1) > 2) {
            // The two one-unit lines are exempt, since their expected line begins and ends at the
            // same point and need not leave a mark with every pen.
            EXPECT_FALSE(drawn == render(pn.pen, t.transform, antialiased, [](QPainter&) {}));
          }
          // A line through both ends is the painter's own line.
          EXPECT_TRUE(render(pn.pen, t.transform, antialiased, [&](QPainter& p) {
                        gdi::LineThrough(p, l.x1, l.y1, l.x2, l.y2);
                      }) == render(pn.pen, t.transform, antialiased, [&](QPainter& p) {
                        p.drawLine(l.x1, l.y1, l.x2, l.y2);
                      }));
        }
      }
    }
  }
}

// A rectangle's outline drawn by gdi::Rectangle covers what the painter's outline of the
// same rectangle covers, each pixel once, for every pen and transform, with and without
// a fill.
TEST(Gdi, RectangleOutlinesCoverWhatThePaintersOutlineCovers) {
  // The small sizes are those where opposite sides coincide or touch and a corner could be painted
  // twice. The largest, 40, becomes 60 when scaled and fits the 70 pixel image.
  const QRect rects[] = {QRect(2, 3, 20, 10), QRect(5, 5, 1, 1), QRect(5, 5, 2, 1),  QRect(5, 5, 1, 7),
                         QRect(4, 4, 2, 2),   QRect(4, 4, 3, 3), QRect(0, 0, 40, 40)};
  const QPen pens[] = {QPen(QBrush(Qt::black), 0),
                       QPen(QBrush(QColor(10, 120, 200)), 1),
                       QPen(QBrush(QColor(0, 0, 255, 128)), 1),
                       QPen(QBrush(Qt::red), 1, Qt::SolidLine, Qt::FlatCap),
                       QPen(QBrush(Qt::black), 2),
                       QPen(Qt::NoPen)};
  const QTransform transforms[] = {QTransform(), QTransform::fromTranslate(3, 2),
                                   QTransform::fromScale(1.5, 1.5)};
  const QBrush brushes[] = {QBrush(Qt::NoBrush), QBrush(QColor(250, 200, 0))};
  auto render = [](const QPen& pen, const QBrush& brush, const QTransform& transform, auto&& draw) {
    QImage image(70, 70, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setTransform(transform);
    p.setPen(pen);
    p.setBrush(brush);
    draw(p);
    return image;
  };
  int compared = 0;
  for (const QRect& r : rects) {
    for (const QPen& pen : pens) {
      for (const QTransform& t : transforms) {
        for (const QBrush& brush : brushes) {
          SCOPED_TRACE(testing::Message()
                       << "rect " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height()
                       << ", pen width " << pen.widthF() << " style " << pen.style() << ", transform "
                       << t.m11() << "/" << t.dx() << ", brush " << brush.style());
          const QImage drawn = render(pen, brush, t, [&](QPainter& p) {
            // The right and bottom passed here are one past the last pixel: the first rectangle,
            // 20 wide from 2, passes 22, whereas QRect::right() would give 21.
            gdi::Rectangle(p, r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
          });
          const QImage expected = render(pen, brush, t, [&](QPainter& p) {
            // The fill goes first and covers the whole rectangle, so a translucent outline blends
            // with it. The brush is then cleared, or drawRect would fill a second time, and the
            // size is reduced by one because drawRect's outline reaches one pixel beyond the width
            // and height it is given.
            if (brush.style() != Qt::NoBrush) p.fillRect(r, brush);
            if (pen.style() != Qt::NoPen) {
              p.setBrush(Qt::NoBrush);
              p.drawRect(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1));
            }
          });
          EXPECT_TRUE(drawn == expected);
          ++compared;
        }
      }
    }
  }
  // Seven rectangles, six pens, three transforms and two brushes make 252 comparisons. Adding an
  // entry to a table means changing its factor here.
  EXPECT_EQ(compared, 7 * 6 * 3 * 2);
}
