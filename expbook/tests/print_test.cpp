// Printing from the expense view: the report and the item details through the print
// cycle onto a recording device (texts and their pages), the expense page of the Print
// dialog, a whole job into a PDF and the preview.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "expbook/currencydlgs.h"
#include "expbook/expensereport.h"
#include "printoptionspage.h"
#include "printrecorder.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"
#include "viewtest.h"

namespace {

using expbooktest::day;
using expbooktest::PrintedText;
using expbooktest::RecordingDevice;
using P = CExpensePrintOptionsPage;

// These are currency indexes as the expense table numbers them. The type codes in kTrip are a
// separate numbering, so the 23 of a taxi row has nothing to do with the 23 of dollars.
constexpr int kDollar = 23, kDM = 8;

// Two weeks (Sunday 3 March 2024 on): dollars, marks and a distance expense.
const std::vector<expbooktest::Expense> kTrip = {
    {.date = day(2024, 3, 4),
     .type = 23,
     .currency = kDollar,
     .amount = "12.50",
     .vendor = "Cab",
     .note = "airport"},
    {.date = day(2024, 3, 5), .type = 23, .currency = kDollar, .amount = "7.00", .vendor = "Cab two"},
    {.date = day(2024, 3, 5),
     .type = 15,
     .currency = kDM,
     .amount = "20.00",
     .vendor = "Deli",
     .city = "Bonn"},
    {.date = day(2024, 3, 6), .type = 16, .amount = "42", .vendor = "Drive"},
    {.date = day(2024, 3, 12), .type = 10, .currency = kDollar, .amount = "120.00", .vendor = "Hotel"},
};

// A test sets the view's print options, runs print() and then questions the returned texts with
// the static helpers. The helpers compare whole drawn items, so a label that is cut short or drawn
// in two pieces counts as missing.
class PrintTest : public expbooktest::ViewFixture {
 protected:
  // The texts of a job onto pages of 850 x 1100 at 100 dots per inch.
  std::vector<PrintedText> print(QSize page = QSize(850, 1100), int* pages = nullptr) {
    // 850 x 1100 dots at 100 per inch make a page of 8.5 x 11 inches. The device lives only for
    // this call, so the texts are returned as a copy.
    RecordingDevice device(page, 100);
    // The runner returns 0 when the view refuses to prepare the job, and then no texts are
    // recorded. It also stops at 60 pages, so a job that never ends still comes back.
    const int printed = expbooktest::runPrintJob(view, device);
    if (pages) *pages = printed;
    return device.engine.texts;
  }
  // Pages count from 1. Anything drawn before the first page starts would carry page 0.
  static QStringList onPage(const std::vector<PrintedText>& texts, int page) {
    QStringList out;
    for (const auto& t : texts)
      if (t.page == page) out << t.text;
    return out;
  }
  // The match is exact: "Totals" does not count the "Week Totals" rows, which the checks on the
  // total label depend on.
  static int count(const std::vector<PrintedText>& texts, const QString& text) {
    int n = 0;
    for (const auto& t : texts) n += t.text == text;
    return n;
  }
  // Texts are kept in drawing order and the page number only rises, so the first match is on the
  // lowest page. A missing text gives -1, which a caller must rule out before comparing pages.
  static int firstPageOf(const std::vector<PrintedText>& texts, const QString& text) {
    for (const auto& t : texts)
      if (t.text == text) return t.page;
    return -1;
  }
  static int lastPage(const std::vector<PrintedText>& texts) {
    int last = 0;
    for (const auto& t : texts) last = std::max(last, t.page);
    return last;
  }
};

TEST_F(PrintTest, TheReportHasWeeksWithSubTotalsPerCurrencyAndTotalsOnce) {
  open(kTrip);
  // The print modes are 0 for the details alone, 1 for the report alone and 2 for both.
  view->m_printOptions.m_nPrintMode = 1;
  // With conversion off no rate prompt comes up, and this test has no handler waiting for one.
  view->m_printOptions.m_bConvert = 0;
  int pages = 0;
  const auto texts = print(QSize(850, 1100), &pages);
  EXPECT_EQ(pages, 1);
  const QStringList page1 = onPage(texts, 1);
  EXPECT_TRUE(page1.contains("Expense List for Tester"));
  EXPECT_TRUE(page1.contains("All Items"));
  EXPECT_EQ(count(texts, "Sunday"), 2) << "a week header for each of the two weeks";
  // This heading comes once per week, however many currencies the week has. The closing rows are
  // the ones labelled "Week Totals": three in week one and one for the dollars of week two.
  EXPECT_EQ(count(texts, "Sub Total"), 2);
  // Week one: dollars (Taxi), marks (Lunch), distance; each closed by its sub-total.
  EXPECT_EQ(count(texts, "Week Totals"), 4);
  EXPECT_EQ(count(texts, "Taxi"), 1) << "two taxis in one week are one row";
  // 12.50 on Monday and 7.00 on Tuesday share the taxi row, whose total column reads 19.50.
  EXPECT_TRUE(page1.contains("19.50"));
  EXPECT_TRUE(page1.contains("(DM)"));
  EXPECT_TRUE(page1.contains("(mi)"));
  EXPECT_EQ(count(texts, "Totals"), 1) << "only the first of the total rows is labelled";
  EXPECT_EQ(count(texts, "Currency Exchange Rates"), 0);
  EXPECT_EQ(count(texts, "19.50"), 2) << "the taxis' row and the dollars' first sub-total";
  // 19.50 from week one and the hotel's 120.00 from week two.
  EXPECT_EQ(count(texts, "139.50"), 1) << "the dollars' total";
  // The totals add up by weekday across weeks: 7.00 on Tuesday 5 March and 120.00 on Tuesday 12
  // March.
  EXPECT_EQ(count(texts, "127.00"), 1) << "the dollars' Tuesdays";
  EXPECT_EQ(count(texts, "0.00"), 0) << "empty days stay empty";
  EXPECT_EQ(count(texts, "airport"), 0) << "the report has no details";
}

TEST_F(PrintTest, AConvertedReportAsksForRatesAndShowsThemOnceAboveTheFirstRow) {
  open(kTrip);
  view->m_printOptions.m_nPrintMode = 1;
  view->m_printOptions.m_bConvert = 1;
  view->m_printOptions.m_nConvertCurrency = kDollar;
  QStringList prompts;
  // Builds a handler that fills in one rate dialog. The rate is captured by value because the
  // outer call has returned by the time the dialog opens; the list of prompts is a local of the
  // test and can be captured by reference.
  auto answer = [&](const char* rate) {
    return [&, rate](QWidget* modal) {
      auto* dialog = dynamic_cast<CConversionRateDlg*>(modal);
      // A failed assertion here leaves only the handler, not the test, which is why the number of
      // prompts is checked again after the job.
      ASSERT_NE(dialog, nullptr);
      prompts << dialog->Prompt();
      platform::findControl<COrvoEdit>(modal, CConversionRateDlg::kRateEditId)->SetWindowText(rate);
      auto* unit = platform::findControl<QComboBox>(modal, CConversionRateDlg::kUnitComboId);
      unit->setCurrentIndex(1);  // one unit of the source is worth the rate in dollars
      // Setting the index from code does not make a combo box emit activated, so the signal a
      // person's choice would send is sent by hand.
      emit unit->activated(1);
      QTest::mouseClick(platform::findControl<QPushButton>(modal, platform::IDOK), Qt::LeftButton);
    };
  };
  // Marks first (the list shows them before the distance), then the distance unit.
  testsupport::onNextModal([&](QWidget* first) {
    // The handler for the second prompt has to be in place before the first is answered, because
    // the click on OK lets the job run on to the next prompt. Marks therefore get 0.5 and the
    // distance 0.25, although 0.25 stands first here.
    testsupport::onNextModal(answer("0.25"));
    answer("0.5")(first);
  });
  int pages = 0;
  const auto texts = print(QSize(850, 1100), &pages);
  ASSERT_EQ(prompts.size(), 2);
  EXPECT_TRUE(prompts[0].startsWith("Please enter the conversion rate for DM (Germany)"));
  EXPECT_EQ(count(texts, "Currency Exchange Rates"), 1);
  EXPECT_TRUE(onPage(texts, 1).contains("DM1.000 = $0.500"));
  EXPECT_TRUE(onPage(texts, 1).contains("mi1.000 = $0.250"));
  // Week one in dollars: 19.50 + 20 x 0.5 + 42 x 0.25 = 40.00, one sub-total.
  EXPECT_EQ(count(texts, "Week Totals"), 2);
  // The days of that sub-total are 12.50, 17.00 (7.00 + 10.00) and 10.50, so 40.00 can only come
  // from its total column.
  EXPECT_EQ(count(texts, "40.00"), 1);
  // 40.00 for week one and 120.00 for week two, which is in dollars already.
  EXPECT_EQ(count(texts, "160.00"), 1) << "the total over both weeks";
  EXPECT_EQ(count(texts, "(DM)"), 0);

  // Cancel in the prompt: nothing is printed (the print dialog would come again).
  testsupport::onNextModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
  platform::PrintInfo info;
  info.direct = true;
  // Conversion is still on from the job above, and the rates are asked anew for each job, so this
  // call meets the prompt that the handler cancels.
  EXPECT_EQ(view->InitItemsToPrint(&info), 0);
}

TEST_F(PrintTest, PrintBothStartsTheDetailsOnANewPageInTwoColumns) {
  open(kTrip);
  view->m_printOptions.m_nPrintMode = 2;
  view->m_printOptions.m_bConvert = 0;
  view->m_printOptions.m_bPrintNotes = 1;
  const auto texts = print();
  const int reportPage = firstPageOf(texts, "Week Totals");
  const int detailsPage = firstPageOf(texts, "Amount:");
  // Both texts must be found first: a missing report would give -1, and the page comparison below
  // would then pass for the wrong reason.
  ASSERT_GT(reportPage, 0);
  ASSERT_GT(detailsPage, 0);
  EXPECT_GT(detailsPage, reportPage) << "the details begin on a page of their own";
  EXPECT_EQ(onPage(texts, detailsPage).filter("Week Totals").size(), 0);
  EXPECT_EQ(view->TwoColumnPrintFormat(), 1);
  // Sorted by date: one heading per day, the type on the header line, the note printed.
  std::vector<PrintedText> details;
  // The report names its types too, so its pages are left out before the items are counted.
  std::copy_if(texts.begin(), texts.end(), std::back_inserter(details),
               [&](const PrintedText& t) { return t.page >= detailsPage; });
  // The report merges the two taxis into one row, but the details print each item with its own
  // type.
  EXPECT_EQ(count(details, "Taxi"), 2);
  EXPECT_EQ(count(details, "Vendor:"), 5);
  // Only the lunch has a city, while all five items have a vendor.
  EXPECT_EQ(count(details, "City:"), 1) << "empty fields print nothing";
  EXPECT_EQ(count(details, "airport"), 1);
  EXPECT_EQ(count(details, "mi42.00"), 1) << "a distance prints with the distance unit";
}

TEST_F(PrintTest, DetailsGroupByTheListsOrderAndALongNoteSpillsOntoTheNextPage) {
  QString longNote;
  // At 300 lines the note is taller than a page of 1100 dots, so it has to be continued on another
  // page.
  for (int i = 0; i < 300; ++i) longNote += QStringLiteral("line %1\r\n").arg(i);
  auto trip = kTrip;
  trip[1].note = longNote;
  open(trip);
  view->m_printOptions.m_nPrintMode = 0;
  view->m_printOptions.m_bPrintNotes = 1;
  int pages = 0;
  auto texts = print(QSize(850, 1100), &pages);
  EXPECT_GE(pages, 2);
  EXPECT_EQ(count(texts, "line 0"), 1);
  EXPECT_EQ(count(texts, "line 299"), 1) << "the whole note is printed";
  // Finding the last line is not enough; it must be on a later page than the first, which shows
  // that the note was split and not drawn over the page's end.
  EXPECT_GT(firstPageOf(texts, "line 299"), firstPageOf(texts, "line 0"));

  // Without notes: no note lines; by type, each run of a type has one heading.
  view->m_printOptions.m_bPrintNotes = 0;
  view->List()->m_nListBy = 1;
  // The details follow the order of the list's rows, so the list must be refilled after its sort
  // field changes and before the job runs.
  view->List()->RefillList(doc, true);
  texts = print();
  EXPECT_EQ(count(texts, "Note:"), 0);
  EXPECT_EQ(count(texts, "Taxi"), 1) << "two taxis, one heading";
  EXPECT_EQ(count(texts, "Lunch"), 1);
}

TEST_F(PrintTest, HeadingsAndLabelsFitTheirPlaceOnANarrowPage) {
  auto trip = kTrip;
  // Empty fields print no label, so one item needs attendees for the "Attendees:" label to appear
  // at all.
  trip[0].attendees = "A. Client";
  open(trip);
  // The week's day names and dates: each stays clear of its neighbour.
  view->m_printOptions.m_nPrintMode = 1;
  view->m_printOptions.m_bConvert = 0;
  const auto report = print(QSize(500, 700));
  const QStringList days = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  std::vector<PrintedText> week;
  // The report has a header for each of two weeks. Stopping at seven names keeps the first header
  // only, so Saturday is never compared with the Sunday of the next header.
  for (const auto& t : report)
    if (days.contains(t.text) && week.size() < 7) week.push_back(t);
  ASSERT_EQ(week.size(), 7u);
  // Seven names make six neighbouring pairs. Position and width are both in device dots, and half
  // a dot is allowed for rounding.
  for (size_t i = 0; i + 1 < week.size(); ++i)
    EXPECT_LE(week[i].at.x() + week[i].width, week[i + 1].at.x() + 0.5)
        << week[i].text.toStdString() << " runs into " << week[i + 1].text.toStdString();

  // The details' labels are whole.
  view->m_printOptions.m_nPrintMode = 0;
  const auto details = print(QSize(500, 700));
  // A shortened label would be recorded as a different text, so one exact match means it was
  // printed whole.
  EXPECT_EQ(count(details, "Attendees:"), 1);
}

TEST_F(PrintTest, ARateBlockTallerThanThePageEndsAfterFewPages) {
  open(kTrip);
  view->m_printOptions.m_nPrintMode = 1;
  view->m_printOptions.m_bConvert = 1;
  view->m_printOptions.m_nConvertCurrency = kDollar;
  // Both prompts are accepted with Return, with the rates they offer; only the page count matters
  // here.
  testsupport::onNextModal([&](QWidget* first) {
    testsupport::onNextModal([](QWidget* m) { QTest::keyClick(m, Qt::Key_Return); });
    QTest::keyClick(first, Qt::Key_Return);
  });
  int pages = 0;
  print(QSize(300, 150), &pages);  // too low for the block
  EXPECT_GT(pages, 0);
  // The runner itself gives up at 60 pages, so a count below 40 shows that the view ended the job
  // and was not cut off.
  EXPECT_LT(pages, 40);
}

TEST_F(PrintTest, TheExpensePageOfThePrintDialogFollowsTheModeAndStoresTheTarget) {
  open(kTrip);
  // Custom slot 0 gets a name but no symbol and slot 1 gets both, so only the second may be
  // offered in the combo.
  doc->GetExpenseTable()->SetCustomCurrency(0, rectables::CCurInfo("Nowhere", "", 1033));
  doc->GetExpenseTable()->SetCustomCurrency(1, rectables::CCurInfo("Narnia", "AAA", 1033));
  platform::PrintInfo info;
  view->m_printOptions.m_bConvert = 1;
  view->m_printOptions.m_nConvertCurrency = 999;  // none: the default currency is chosen
  view->CustomizePrintDlg(info);
  ASSERT_TRUE(info.makeOptionPages);
  const QList<QWidget*> made = info.makeOptionPages();
  ASSERT_EQ(made.size(), 1);
  // The caller owns the page. It must stay alive until the last acceptOptionPages(), which stores
  // what its controls show.
  std::unique_ptr<QWidget> page(made.front());
  auto* notes = platform::findControl<QCheckBox>(page.get(), P::kNotesId);
  auto* convert = platform::findControl<QCheckBox>(page.get(), P::kConvertId);
  auto* currency = platform::findControl<QComboBox>(page.get(), P::kCurrencyId);
  EXPECT_TRUE(platform::findControl<QRadioButton>(page.get(), P::kSummaryId)->isChecked());
  EXPECT_TRUE(notes->isChecked());
  // The report has no details, so the notes box keeps its check but cannot be changed.
  EXPECT_FALSE(notes->isEnabled());
  EXPECT_TRUE(convert->isChecked());
  EXPECT_EQ(currency->currentData().toInt(), doc->GetExpenseTable()->GetDefaultCurrency());
  EXPECT_EQ(currency->itemText(0), "$") << "sorted by symbol";
  EXPECT_EQ(currency->findText(""), -1) << "a currency without symbol is not offered";
  // Custom currencies are numbered after the standard ones: slot 0 has this index and slot 1,
  // "AAA", the next.
  const int custom = doc->GetExpenseTable()->GetStandardCurrencyCount();
  currency->setCurrentIndex(currency->findText("AAA"));
  EXPECT_FALSE(testsupport::renderWidget(page.get(), "expbook_print_options").isNull());

  // Details only: the conversion is off even with its box checked.
  platform::findControl<QRadioButton>(page.get(), P::kDetailsId)->click();
  EXPECT_FALSE(convert->isEnabled());
  EXPECT_TRUE(notes->isEnabled());
  notes->setChecked(false);
  info.acceptOptionPages();
  EXPECT_EQ(view->m_printOptions.m_nPrintMode, 0);
  // The box is still checked but disabled, and what is stored is 0. Back in the mode for both, the
  // same check is stored as 1 without another click.
  EXPECT_EQ(view->m_printOptions.m_bConvert, 0);
  EXPECT_EQ(view->m_printOptions.m_bPrintNotes, 0);
  // The target is stored even while conversion is off.
  EXPECT_EQ(view->m_printOptions.m_nConvertCurrency, custom + 1);
  platform::findControl<QRadioButton>(page.get(), P::kBothId)->click();
  EXPECT_TRUE(convert->isEnabled());
  info.acceptOptionPages();
  EXPECT_EQ(view->m_printOptions.m_nPrintMode, 2);
  EXPECT_EQ(view->m_printOptions.m_bConvert, 1);

  // The selection with no row selected: nothing, the dialog comes again.
  view->m_printOptions.m_bSelection = 1;
  view->List()->DeselectAll();
  EXPECT_EQ(view->InitItemsToPrint(&info), 0);
}

TEST_F(PrintTest, APrintJobGoesIntoAPdfAndThePreviewOpensAfterTheOptions) {
  open(kTrip);
  const QString pdf = env.path("out/expenses.pdf");
  QDir().mkpath(env.path("out"));
  // The runner stands in for the print dialog: it sets the options, accepts them and points the
  // printer at a file. The former runner is put back right after the command, so that later tests
  // do not print into this PDF.
  auto previous = platform::setPrintDialogRunner([&](QPrinter& printer, platform::PrintInfo& info, QWidget*) {
    const QList<QWidget*> pages = info.makeOptionPages();
    std::unique_ptr<QWidget> page(pages.front());
    platform::findControl<QRadioButton>(page.get(), P::kBothId)->click();
    // Conversion is switched off because a rate prompt would wait for an answer that nothing here
    // gives.
    platform::findControl<QCheckBox>(page.get(), P::kConvertId)->setChecked(false);
    info.acceptOptionPages();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return true;
  });
  platform::ExecuteCommand(view, platform::ID_FILE_PRINT);
  platform::setPrintDialogRunner(previous);
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  // "/Type /Page" is also the start of "/Type /Pages", the page tree's entry, so only the forms
  // that end after "Page" are counted.
  EXPECT_GE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page ") + bytes.count("/Type /Page>"), 2)
      << "the report, then the details on a page of their own";
  const QString artifacts = testsupport::artifactDir();
  QDir().mkpath(artifacts);
  // QFile::copy does not overwrite, so the copy of an earlier run has to go first.
  QFile::remove(artifacts + "/expbook_report.pdf");
  QFile::copy(pdf, artifacts + "/expbook_report.pdf");

  // The preview: the expense options first (OK), then the preview window.
  bool previewShown = false;
  testsupport::onNextModal([&](QWidget* options) {
    ASSERT_NE(platform::findControl<QRadioButton>(options, P::kSummaryId), nullptr);
    // Armed before OK is clicked, because that click leads straight to the preview. Closing the
    // preview lets the command return.
    testsupport::onNextModal([&](QWidget* preview) {
      previewShown = preview->inherits("QPrintPreviewDialog");
      preview->close();
    });
    QTest::mouseClick(platform::findControl<QPushButton>(options, platform::IDOK), Qt::LeftButton);
  });
  platform::ExecuteCommand(view, platform::ID_FILE_PRINT_PREVIEW);
  EXPECT_TRUE(previewShown);
}

TEST_F(PrintTest, PictureOfAConvertedReportPage) {
  open(kTrip);
  view->m_printOptions.m_nPrintMode = 1;
  view->m_printOptions.m_bConvert = 1;
  view->m_printOptions.m_nConvertCurrency = kDollar;
  testsupport::onNextModal([&](QWidget* first) {
    testsupport::onNextModal([](QWidget* m) { QTest::keyClick(m, Qt::Key_Return); });
    QTest::keyClick(first, Qt::Key_Return);
  });
  QImage page(850, 1100, QImage::Format_RGB32);
  // 3937 dots per metre are 100 dots per inch (3937 x 0.0254 = 99.99...), the resolution of the
  // recording tests.
  page.setDotsPerMeterX(3937);
  page.setDotsPerMeterY(3937);
  // A new QImage has undefined pixels, and the job does not paint the paper.
  page.fill(Qt::white);
  // The limit of one page makes 1 the highest possible result, so this says that a page was
  // printed, not that the report has only one.
  ASSERT_EQ(expbooktest::runPrintJob(view, page, 1), 1);
  QDir().mkpath(testsupport::artifactDir());
  EXPECT_TRUE(page.save(testsupport::artifactDir() + "/expbook_report_page.png"));
}

}  // namespace
