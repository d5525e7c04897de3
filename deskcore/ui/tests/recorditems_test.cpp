// The group header and the record items on an image of 100 dots per inch: what each
// takes from the space left, what it answers, what it draws, and that measuring moves the
// rectangle exactly as printing does without drawing.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <functional>

#include "deskcore/ui/printitems.h"
#include "printtest.h"
#include "testsupport/testenv.h"

namespace {

constexpr int kInch = 100;

using printtest::font;
using printtest::hasInk;

QImage page() { return printtest::page(600, 800); }

// Runs one item's Print into `avail` on a fresh page, and its Measure on a copy first on
// another page: the two must move the rectangle alike, and measuring draws nothing.
struct PrintRun {
  long result = -1;
  long measured = -1;
  CRect avail;
  CRect measuredAvail;
  QImage image;
};
PrintRun run(const std::function<long(QPainter*, CRect&, CRect&, int)>& print, const CRect& avail) {
  PrintRun r;
  QImage blank = page();
  {
    QPainter dc(&blank);
    CRect copy = avail, used;
    r.measured = print(&dc, copy, used, 1);
    r.measuredAvail = copy;
  }
  EXPECT_FALSE(hasInk(blank, blank.rect())) << "measuring drew";
  r.image = page();
  QPainter dc(&r.image);
  CRect a = avail, used;
  r.result = print(&dc, a, used, 0);
  r.avail = a;
  return r;
}

class RecordItems : public ::testing::Test {
 protected:
  QFont text = font(16), bold = font(16, true), small = font(10), big = font(30);
  int lineOf(const QFont& f) {
    QImage img = printtest::page(1, 1);
    return QFontMetrics(f, &img).height();
  }
};

}  // namespace

TEST_F(RecordItems, GroupHeaderBand) {
  const int band = lineOf(bold) + lineOf(bold) / 4;
  CGroupHeader header(&bold);
  header.SetHeaderText("Business trips in the first half of the year");
  header.SetHeaderTextBrief("Business");
  PrintRun fits = run([&](QPainter* dc, CRect& a, CRect& u, int m) { return header.Print(dc, a, u, m); },
                      CRect(0, 10, 600, 400));
  EXPECT_EQ(fits.result, 0);
  EXPECT_EQ(fits.avail.top, 10 + band + 1);
  EXPECT_EQ(fits.measuredAvail, fits.avail);
  EXPECT_TRUE(hasInk(fits.image, QRect(0, 10, 600, band)));
  EXPECT_FALSE(hasInk(fits.image, QRect(0, 10 + band + 1, 600, 300)));
  // The brief text in a narrow band: centred, inside the band.
  PrintRun narrow = run([&](QPainter* dc, CRect& a, CRect& u, int m) { return header.Print(dc, a, u, m); },
                        CRect(0, 0, 140, 400));
  EXPECT_EQ(narrow.result, 0);

  // No room for the band: 2, and nothing else fits on the page.
  PrintRun full = run([&](QPainter* dc, CRect& a, CRect& u, int m) { return header.Print(dc, a, u, m); },
                      CRect(0, 0, 600, band));
  EXPECT_EQ(full.result, 2);
  EXPECT_EQ(full.avail.top, full.avail.bottom);
  EXPECT_EQ(full.measuredAvail, full.avail);
  EXPECT_FALSE(hasInk(full.image, full.image.rect()));
  // An empty rectangle is left as it was.
  PrintRun empty = run([&](QPainter* dc, CRect& a, CRect& u, int m) { return header.Print(dc, a, u, m); },
                       CRect(0, 50, 600, 50));
  EXPECT_EQ(empty.result, 2);
  EXPECT_EQ(empty.avail, CRect(0, 50, 600, 50));
}

TEST_F(RecordItems, RecordHeader) {
  const int label = lineOf(bold), half = label / 2, data = lineOf(text);
  struct Case {
    const char* what;
    bool showLabel;
    QString data;
    CRect avail;
    long result;
    int top;  // A.top after
  };
  const Case cases[] = {
      {"label and data", true, "Dinner with the team", CRect(0, 0, 600, 400), 0,
       half + std::max(label, data) + 1},
      {"data only, in the label font", false, "Dinner", CRect(0, 0, 600, 400), 0, half + label + 1},
      {"two lines of data", true, "Dinner\r\nwith the team", CRect(0, 0, 600, 400), 0, half + 2 * data + 1},
      {"empty data still takes the gap", true, "", CRect(0, 0, 600, 400), 0, half},
      {"no room for the gap", true, "", CRect(0, 0, 600, label), 0, 0},
      {"too low for the data", true, "Dinner", CRect(0, 0, 600, half + data - 1), 2, half + data - 1},
      {"an empty rectangle", true, "Dinner", CRect(0, 30, 600, 30), 2, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRecHeaderPrintItem item(&text, &bold, c.showLabel ? SHOW_LABEL : NO_LABEL);
    item.SetLabel("Event");
    item.SetData(c.data);
    EXPECT_EQ(item.IsDataEmpty(), c.data.isEmpty() ? 1 : 0);
    PrintRun r =
        run([&](QPainter* dc, CRect& a, CRect& u, int m) { return item.Print(dc, a, u, m); }, c.avail);
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.measured, c.result);
    EXPECT_EQ(r.avail.top, c.top);
    EXPECT_EQ(r.measuredAvail, r.avail);
    // A header that does not fit draws nothing: it starts the next column whole.
    const bool drawn = hasInk(r.image, r.image.rect());
    EXPECT_EQ(drawn, c.result == 0 && !c.data.isEmpty());
    if (drawn && c.showLabel) {
      EXPECT_TRUE(hasInk(r.image, QRect(0, 0, kInch, 400)));            // the label column
      EXPECT_TRUE(hasInk(r.image, QRect(kInch * 9 / 8, 0, 400, 400)));  // the data
    }
  }
}

TEST_F(RecordItems, RecordFieldFitsOrSpills) {
  const int line = lineOf(text);
  const QString note = QStringLiteral("one two three four five six seven eight nine ten eleven twelve ") +
                       QStringLiteral("thirteen fourteen fifteen sixteen seventeen eighteen nineteen twenty");
  struct Case {
    const char* what;
    eSpillOverPages spill;
    QString data;
    int height;  // of the space left
    long result;
    bool rest;  // part of the data kept for the next page
  };
  const Case cases[] = {
      {"fits", SPILL_OVER_PAGES, "Taxi to the airport", 400, 0, false},
      {"empty data", SPILL_OVER_PAGES, "", 400, 0, false},
      {"two lines left, spilling", SPILL_OVER_PAGES, note, 2 * line + 3, 1, true},
      {"two lines left, no spilling", NO_SPILL, note, 2 * line + 3, 2, false},
      {"less than a line", SPILL_OVER_PAGES, note, line - 1, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRecFieldPrintItem field(&text, &bold, SHOW_LABEL, BOLD_LABEL, c.spill);
    field.SetLabel("Note");
    field.SetData(c.data);
    // The field is narrow (300 units): the note takes several lines.
    PrintRun r = run([&](QPainter* dc, CRect& a, CRect& u, int m) { return field.Print(dc, a, u, m); },
                     CRect(0, 0, 300, c.height));
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.measured, c.result);
    EXPECT_EQ(r.measuredAvail, r.avail);
    if (c.result == 0 && !c.data.isEmpty()) {
      EXPECT_EQ(r.avail.top, line + 1);
    }
    if (c.result == 0 && c.data.isEmpty()) {
      EXPECT_EQ(r.avail.top, 0);
    }
    if (c.result != 0) {
      EXPECT_EQ(r.avail.top, r.avail.bottom);
    }
    EXPECT_EQ(field.IsPartiallyPrinted(), c.rest ? 1 : 0);
    EXPECT_EQ(field.m_strData != c.data, c.rest);
    if (c.rest) {
      EXPECT_TRUE(c.data.endsWith(field.m_strData));
      EXPECT_LT(field.m_strData.size(), c.data.size());
    }
    EXPECT_EQ(hasInk(r.image, r.image.rect()), c.result != 2 && !c.data.isEmpty());
  }
}

TEST_F(RecordItems, ASpilledFieldGoesOnWithoutItsLabelUntilNothingIsLost) {
  const int line = lineOf(text);
  QString note;
  for (int i = 0; i < 40; ++i) note += QStringLiteral("word%1 ").arg(i);
  note += QStringLiteral("\r\nlast line");
  CRecFieldPrintItem field(&text, &bold, SHOW_LABEL, BOLD_LABEL, SPILL_OVER_PAGES);
  field.SetLabel("A label far too long for its column");
  field.SetData(note);
  QString printed;
  int pages = 0;
  for (long result = 1; result == 1; ++pages) {
    ASSERT_LT(pages, 50);
    const QString before = field.m_strData;
    QImage img = page();
    QPainter dc(&img);
    CRect avail(0, 0, 300, 3 * line + 2), used;
    result = field.Print(&dc, avail, used, 0);
    dc.end();
    ASSERT_NE(result, 2);
    printed += result == 0 ? before : before.left(before.size() - field.m_strData.size());
    // The label only on the first page, cut to its column (1/4 to 1 inch).
    EXPECT_EQ(hasInk(img, QRect(kInch / 4, 0, kInch * 3 / 4, 3 * line)), pages == 0);
    EXPECT_FALSE(hasInk(img, QRect(kInch, 0, kInch / 8, 400)));
    if (pages == 0) img.save(testsupport::artifactDir() + "/deskcore-record-field-first-page.png");
  }
  EXPECT_GT(pages, 2);
  EXPECT_EQ(printed, note);
}

TEST_F(RecordItems, AFieldThatCannotDrawACharacterDoesNotFit) {
  // The label's line fits, but not one line of the (larger) data font: spilling would
  // print nothing and ask for the next page for ever.
  CRecFieldPrintItem field(&big, &small, SHOW_LABEL, BOLD_LABEL, SPILL_OVER_PAGES);
  field.SetLabel("Note");
  field.SetData("Data in a large font");
  PrintRun r = run([&](QPainter* dc, CRect& a, CRect& u, int m) { return field.Print(dc, a, u, m); },
                   CRect(0, 0, 600, lineOf(small) + 2));
  EXPECT_EQ(r.result, 2);
  EXPECT_EQ(r.measured, 2);
  EXPECT_EQ(field.m_strData, "Data in a large font");
  EXPECT_EQ(field.IsPartiallyPrinted(), 0);
  EXPECT_FALSE(hasInk(r.image, r.image.rect()));
}

TEST_F(RecordItems, FieldWithoutLabelStartsAtTheLabelIndent) {
  CRecFieldPrintItem field(&text, &bold, NO_LABEL, PLAIN_LABEL, NO_SPILL);
  field.SetData("Plain text");
  PrintRun r = run([&](QPainter* dc, CRect& a, CRect& u, int m) { return field.Print(dc, a, u, m); },
                   CRect(0, 0, 600, 400));
  EXPECT_EQ(r.result, 0);
  EXPECT_FALSE(hasInk(r.image, QRect(0, 0, kInch / 4 - 1, 400)));
  EXPECT_TRUE(hasInk(r.image, QRect(kInch / 4, 0, kInch, 400)));
  EXPECT_EQ(r.avail.top, lineOf(text) + 1);
  // An empty rectangle: 2, left as it was.
  PrintRun empty = run([&](QPainter* dc, CRect& a, CRect& u, int m) { return field.Print(dc, a, u, m); },
                       CRect(10, 10, 10, 400));
  EXPECT_EQ(empty.result, 2);
  EXPECT_EQ(empty.avail, CRect(10, 10, 10, 400));
}
