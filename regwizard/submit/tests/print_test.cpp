// The printed form: where each text goes, and a real print into a PDF file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

#include <regwizard/submit/printform.h>

#include "submitrun.h"

namespace regwizard::submit {
namespace {

// Makes F001, F002 and so on, each with the value "v". longAt counts from 1, so its default of 0
// picks no field; the chosen field gets 40 characters instead.
data::FieldList numberedFields(int n, int longAt = 0) {
  data::FieldList fields;
  for (int i = 1; i <= n; ++i)
    fields.set(QString::asprintf("F%03d", i).toLatin1(), i == longAt ? QByteArray(40, 'x') : QByteArray("v"));
  return fields;
}

// Returns the first item whose text begins with start, or null. The pointer goes into the caller's
// vector and is valid as long as that is unchanged.
const PrintItem* itemOf(const std::vector<PrintItem>& items, const QString& start) {
  for (const PrintItem& item : items)
    if (item.text.startsWith(start)) return &item;
  return nullptr;
}

// Three heading lines and 60 fields make 63 items. y falls by 18 a row from -100, so F049 ends the
// first column at -964, and F050 starts again at the top, 250 further right.
TEST(PrintLayout, FaxFormHeadsTheListAndStartsANewColumnAfter49) {
  engine::WizardContext context;
  const std::vector<PrintItem> items = printLayout(PrintMode::Fax, numberedFields(60), context);
  ASSERT_EQ(items.size(), 63u);
  EXPECT_EQ(items[0], (PrintItem{420, -30, "Please fax this form to +1 555 555 0149.", true}));
  EXPECT_EQ(items[1].y, -48);
  EXPECT_EQ(items[2],
            (PrintItem{420, -66, "Do not send a cover sheet or other correspondence to this number.", true}));
  const struct {
    const char* tag;
    int x, y;
  } cases[] = {{"<F001>  v", 50, -100},
               {"<F002>", 50, -118},
               {"<F049>", 50, -100 - 18 * 48},
               {"<F050>", 300, -100},
               {"<F060>", 300, -100 - 18 * 10}};
  for (const auto& c : cases) {
    const PrintItem* item = itemOf(items, c.tag);
    ASSERT_NE(item, nullptr) << c.tag;
    EXPECT_EQ(item->x, c.x) << c.tag;
    EXPECT_EQ(item->y, c.y) << c.tag;
    EXPECT_FALSE(item->centred);
  }
}

// The text of F001 runs across the second and third columns, so both lose their first row and
// begin at -388. They hold 33 fields each instead of 34: F035 to F067 fill the second, down to the
// same last row at -964.
TEST(PrintLayout, ALongValueKeepsTheRowsItRunsIntoFree) {
  engine::WizardContext context;
  const std::vector<PrintItem> items = printLayout(PrintMode::Post, numberedFields(70, 1), context);
  EXPECT_EQ(itemOf(items, "<F001>")->text, "<F001>  " + QString(40, 'x'));
  // 34 rows a column from -370: F035 would start the second column but the value of F001
  // still covers that row, and the same in the third column.
  const struct {
    const char* tag;
    int x, y;
  } cases[] = {{"<F034>", 50, -370 - 18 * 33},
               {"<F035>", 300, -388},
               {"<F067>", 300, -370 - 18 * 33},
               {"<F068>", 550, -388}};
  for (const auto& c : cases) {
    const PrintItem* item = itemOf(items, c.tag);
    ASSERT_NE(item, nullptr) << c.tag;
    EXPECT_EQ(std::pair(item->x, item->y), std::pair(c.x, c.y)) << c.tag;
  }
}

// Left-out fields take up no row: LNAM is the fourth field set, yet it stands in the first row,
// right after the three heading lines.
TEST(PrintLayout, InternalFieldsAreNeverPrinted) {
  engine::WizardContext context;
  data::FieldList fields;
  for (const char* tag : {";MTH", "_CAL", "dlpr", "LNAM", "snCR"}) fields.set(tag, "value");
  const std::vector<PrintItem> items = printLayout(PrintMode::Fax, fields, context);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[3], (PrintItem{50, -100, "<LNAM>  value"}));
}

// The address blocks start at -50 and -200 in columns 50 and 420, and the field list begins below
// them at -370 in the page font. Several blocks begin with the same words, so the first case
// relies on itemOf() taking the earliest match.
TEST(PrintLayout, ThePostFormShowsTheAddressesInTwoColumns) {
  engine::WizardContext context;
  const std::vector<PrintItem> items = printLayout(PrintMode::Post, numberedFields(1), context);
  using Font = PrintItem::Font;
  EXPECT_EQ(items.front(),
            (PrintItem{50, -20, "Please mail your registration information to the address closest to you.",
                       false, Font::Address}));
  const struct {
    const char* start;
    int x, y;
  } cases[] = {{"Enrolmaster Registration", 50, -50},
               {"and all other countries not listed", 50, -70},
               {"PO Box 4100", 50, -90},
               {"Enrolmaster Registration Europe", 50, -200},
               {"Enrolmaster Registration UK", 420, -50},
               {"Enrolmaster Registration Asia Pacific", 420, -200},
               {"<F001>", 50, -370}};
  for (const auto& c : cases) {
    const PrintItem* item = itemOf(items, c.start);
    ASSERT_NE(item, nullptr) << c.start;
    EXPECT_EQ(std::pair(item->x, item->y), std::pair(c.x, c.y)) << c.start;
  }
  EXPECT_EQ(itemOf(items, "<F001>")->font, Font::Page);
}

TEST(PrintForm, PrintsIntoAPdfAndACancelledDialogPrintsNothing) {
  test::SubmitRun s;
  s.record().userFields.set("LNAM", "Smith");
  const QString pdf = s.run.env.path("printed/form.pdf");
  bool answer = true;
  // The runner is replaced for the whole process and holds references to locals of this test, so
  // the previous one is put back at the end.
  const platform::PrintDialogRunner previous =
      platform::setPrintDialogRunner([&](QPrinter& printer, platform::PrintInfo&, QWidget*) {
        // Without a printer the dialog proposes a file, in a folder that exists.
        if (QPrinterInfo::availablePrinterNames().isEmpty()) {
          const QFileInfo proposed(printer.outputFileName());
          EXPECT_EQ(proposed.fileName(), "Registration.pdf");
          EXPECT_TRUE(proposed.dir().exists()) << proposed.filePath().toStdString();
        }
        // Sends the output to a file whatever printers the machine has, so nothing goes to paper.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return answer;
      });
  CPrintMeView view(s.wizard().context());
  EXPECT_TRUE(submitByPrint(s.wizard(), view, PrintMode::Post));
  EXPECT_FALSE(view.cancelled());
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  // The character after "/Page" is part of each pattern, so the "/Pages" node of the page tree is
  // not counted as a page.
  EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page>") +
                bytes.count("/Type /Page "),
            1);
  file.close();
  // Removed so that a file found after the second run could come from that run alone.
  QFile::remove(pdf);
  answer = false;
  // The same view is used again, so cancelled() has to change from false to true here.
  EXPECT_FALSE(submitByPrint(s.wizard(), view, PrintMode::Fax));
  EXPECT_TRUE(view.cancelled());
  EXPECT_FALSE(QFile::exists(pdf));
  platform::setPrintDialogRunner(previous);
}

}  // namespace
}  // namespace regwizard::submit
