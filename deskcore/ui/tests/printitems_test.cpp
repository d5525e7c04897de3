/*
 * Paints headers, footers and blank lines on an in-memory page and compares the rectangles they
 * report and the pixels they leave. A print call receives the space left and an output rectangle:
 * on success it cuts its band off the first, reports the band in the second and returns 0, while 2
 * means it did not fit. Expected heights are derived from the font metrics of the same image, so
 * the tests hold whichever font the machine supplies. Text shortening is checked separately, on
 * plain strings and widths.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "deskcore/strings.h"
#include "deskcore/ui/printitems.h"
#include "printtest.h"
#include "testsupport/testenv.h"

namespace {

using printtest::font;
using printtest::hasInk;
using printtest::page;

// Supplies fixed texts through the two overrides that the base class calls for its left and right
// sides. Only the left side has a brief form, used for any option other than FULL_LABEL.
class Header : public CPageHeader {
 public:
  Header(QFont* l, QFont* r, QString left, QString leftBrief, QString right)
      : CPageHeader(l, r), left_(left), leftBrief_(leftBrief), right_(right) {}
  QString GetLeftText(eBriefOption o) override { return o == FULL_LABEL ? left_ : leftBrief_; }
  QString GetRightText(eBriefOption) override { return right_; }

 private:
  QString left_, leftBrief_, right_;
};

}  // namespace

TEST(PrintItems, TextFitsFullThenBriefThenCutWithDots) {
  QFont f = font(20);
  QFontMetrics fm(f);
  const QString full = QStringLiteral("Zizu Vore for Johnathan Smithers");
  const QString brief = QStringLiteral("Johnathan Smithers");
  EXPECT_EQ(FitPrintText(full, brief, fm, 10000), full);
  // A width exactly equal to the brief text still counts as fitting, so the limit is inclusive.
  EXPECT_EQ(FitPrintText(full, brief, fm, fm.horizontalAdvance(brief)), brief);
  const int narrow = fm.horizontalAdvance(QStringLiteral("Johnat..."));
  const QString cut = FitPrintText(full, brief, fm, narrow);
  EXPECT_TRUE(cut.endsWith("...")) << cut.toStdString();
  EXPECT_LE(fm.horizontalAdvance(cut), narrow);
  EXPECT_TRUE(brief.startsWith(cut.chopped(3)));
  // However narrow, at least 4 characters are kept.
  const QString tiny = FitPrintText(full, brief, fm, 1);
  EXPECT_EQ(tiny.size(), 4);
  // A text that already has four characters comes back whole and without dots, even at a width of
  // 1.
  EXPECT_EQ(FitPrintText(full, QStringLiteral("Abcd"), fm, 1), "Abcd");
}

TEST(PrintItems, HeaderTakesOneBandFromTheTopAndMeasuresAlike) {
  QImage img = page();
  QPainter dc(&img);
  QFont title = font(30, true), sub = font(20, true);
  Header header(&title, &sub, "Left text", "Left", "Right side text");
  const int h = QFontMetrics(title, &img).height();
  // The band is the title font's line height plus a quarter, in whole numbers: a height of 36
  // would give 45, so the band would run from 50 to 95 and the space left would start at 96.
  const int band = h + h / 4;

  CRect measured(50, 50, 750, 950), usedMeasured;
  EXPECT_EQ(header.Measure(&dc, measured, usedMeasured), 0);
  EXPECT_FALSE(hasInk(img, img.rect())) << "measuring draws nothing";

  CRect avail(50, 50, 750, 950), used;
  EXPECT_EQ(header.Print(&dc, avail, used, 0), 0);
  EXPECT_EQ(used, CRect(50, 50, 750, 50 + band));
  EXPECT_EQ(avail, CRect(50, 50 + band + 1, 750, 950));
  EXPECT_EQ(measured, avail);
  EXPECT_EQ(usedMeasured, used);
  EXPECT_TRUE(hasInk(img, QRect(60, 52, 100, band - 4)));
  EXPECT_FALSE(hasInk(img, QRect(50, 50 + band + 2, 700, 100)));

  // A band must be strictly lower than what is left.
  CRect tight(0, 0, 700, band), none;
  // The space is exactly one band high, which is refused. The rectangle is also used up, top moved
  // to bottom, so nothing further can be placed on that page.
  EXPECT_EQ(header.Print(&dc, tight, none, 1), 2);
  EXPECT_EQ(tight.top, tight.bottom);
  CRect empty(0, 10, 700, 10);
  // A rectangle that has no height to begin with is refused too, but keeps its coordinates.
  EXPECT_EQ(header.Print(&dc, empty, none, 0), 2);
  EXPECT_EQ(empty, CRect(0, 10, 700, 10));
}

TEST(PrintItems, RightHeaderTextOfFourCharactersOrFewerIsNotDrawn) {
  QFont title = font(30, true), sub = font(20, true);
  QImage four = page(), five = page();
  for (auto [img, text] :
       {std::pair{&four, QStringLiteral("Abcd")}, std::pair{&five, QStringLiteral("Abcde")}}) {
    QPainter dc(img);
    Header header(&title, &sub, "L", "L", text);
    CRect avail(0, 0, 800, 500), used;
    header.Print(&dc, avail, used, 0);
  }
  // Text pixels are neither the band's grey nor white.
  auto textInk = [](const QImage& img) {
    // Looks only at the right part of the band, x 500 to 794. Black counts as text only left of x
    // 790, so black at the band's right end is not mistaken for a letter.
    for (int y = 6; y < 30; ++y)
      for (int x = 500; x < 795; ++x) {
        const QColor c = img.pixelColor(x, y);
        if (c != QColor(192, 192, 192) && c != QColor(Qt::white) && c != QColor(Qt::black)) return true;
        if (c == QColor(Qt::black) && x < 790) return true;
      }
    return false;
  };
  EXPECT_FALSE(textInk(four));
  EXPECT_TRUE(textInk(five));
}

TEST(PrintItems, FooterTakesOneLineFromTheBottom) {
  testsupport::TestEnvironment env;
  InitDeskcore5DLL();
  QImage img = page();
  QPainter dc(&img);
  QFont small = font(12);
  CPageFooter footer(&small, CIntlTime(2020, 1, 2, 13, 45, 0), 3, "archive.dba");
  const int h = QFontMetrics(small, &img).height();
  // With a height of 16 the line would be 20: the footer would take 930 to 950 and the space left
  // would end at 929.
  const int line = h + h / 4;
  CRect avail(50, 50, 750, 950), used;
  EXPECT_EQ(footer.Print(&dc, avail, used, 0), 0);
  EXPECT_EQ(used, CRect(50, 950 - line, 750, 950));
  EXPECT_EQ(avail, CRect(50, 50, 750, 950 - line - 1));
  EXPECT_TRUE(hasInk(img, used.ToQRect()));
  // The area stops 10 pixels above the footer's band, so it tests the body of the page and not the
  // band's edge.
  EXPECT_FALSE(hasInk(img, QRect(50, 50, 700, 950 - line - 60)));
  // The rest of a page, for a person to look at.
  CRect top(50, 50, 750, avail.bottom), band;
  QFont title = font(24, true), sub = font(16, true);
  Header header(&title, &sub, "Zizu Vore for Ann Lee", "Ann Lee", "1/2/2020 - 1/9/2020");
  header.Print(&dc, top, band, 0);
  dc.end();
  EXPECT_TRUE(img.save(testsupport::artifactDir() + "/deskcore-page-header-footer.png"));
}

TEST(PrintItems, BlankLineAndTheRecordBase) {
  QImage img = page();
  QPainter dc(&img);
  QFont text = font(16), bold = font(16, true), large = font(24, true);
  CRecordPrintItem item(&text, &bold, &large);
  const int h = QFontMetrics(text, &img).height();
  CRect avail(0, 0, 500, 100), used;
  // The base Print draws nothing of its own and takes no space; it just records the rectangle it
  // was given, which is why the blank line below still starts at 0.
  EXPECT_EQ(item.Print(&dc, avail, used, 0), 0);
  EXPECT_EQ(item.GetItemRect(), CRect(0, 0, 500, 100));
  EXPECT_EQ(item.PrintTruncated(&dc, avail, used), 0);
  EXPECT_EQ(item.AddBlankLine(&dc, avail, used), 0);
  EXPECT_EQ(used, CRect(0, 0, 500, h));
  EXPECT_EQ(avail.top, h);
  CRect low(0, 0, 500, h - 1);
  // One unit short of a line gives 2, but unlike the header the blank line leaves the remaining
  // space untouched.
  EXPECT_EQ(item.AddBlankLine(&dc, low, used), 2);
  EXPECT_EQ(low, CRect(0, 0, 500, h - 1));
}
