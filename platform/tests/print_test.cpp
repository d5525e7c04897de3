/*
 * A view paints numbered records, and the tests compare the log of its print callbacks with the
 * pages counted in the resulting PDF. In the Printing fixture a function stands in for the print
 * dialog: it sends the job to a file and answers OK or Cancel. The option page tests keep the real
 * dialogs and click them from a handler, which must be queued with onNextModal before the call
 * that opens the dialog. In a full job the callbacks run as prepare, begin, the pages, end, and
 * they share one record counter that begin sets back. The last test only looks at the file name
 * and format proposed for a job.
 */
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

#include "platform/messagebox.h"
#include "platform/ui/dialog.h"

#include "platform/ui/printfile.h"
#include "platform/ui/view.h"
#include "testsupport/modal.h"
#include "testsupport/testenv.h"

namespace {

using namespace platform;

// A view whose records fill `records` lines, `perPage` to a page.
class ListView : public View {
 public:
  int records = 10;
  int perPage = 4;
  bool knowsPages = true;
  bool stopOnData = false;
  std::vector<std::string> log;
  int next = 0;

  bool OnPreparePrinting(PrintInfo& info) override {
    log.push_back("prepare");
    // Rounds up so that a part-filled last page counts: 10 records at 4 a page give (10 + 3) / 4 =
    // 3. The count must be in info before DoPreparePrinting, because that call hands info to the
    // dialog.
    if (knowsPages) info.maxPage = (records + perPage - 1) / perPage;
    return DoPreparePrinting(info);
  }
  void OnBeginPrinting(QPainter&, PrintInfo&) override {
    log.push_back("begin");
    // A repeated job on the same view would otherwise find the counter at the end and draw empty
    // pages.
    next = 0;
  }
  void OnPrepareDC(QPainter& painter, PrintInfo* info) override {
    // The base goes first so that the view's own decision below replaces what the base set. With 9
    // records at 2 a page, the counter is 8 after four pages, so a fifth follows; then it is 9 and
    // the job ends.
    View::OnPrepareDC(painter, info);
    // A view that does not count its pages goes on while records are left.
    if (stopOnData) info->continuePrinting = next < records;
  }
  void OnPrint(QPainter& painter, PrintInfo& info) override {
    log.push_back("page " + std::to_string(info.currentPage));
    EXPECT_FALSE(info.drawRect.isEmpty());
    // Either limit can end the page: with 10 records the third page draws only records 8 and 9.
    for (int line = 0; line < perPage && next < records; ++line, ++next)
      painter.drawText(info.drawRect.left(), info.drawRect.top() + 200 * (line + 1),
                       QString("Record %1").arg(next));
  }
  void OnEndPrinting(QPainter&, PrintInfo&) override { log.push_back("end"); }
};

// Counts pages by searching the raw bytes for the type entry of a page object. The character after
// "Page" is part of each pattern so that "/Type /Pages", the node above the pages, is not counted.
// An unreadable file gives -1, which differs from a file with no pages.
int pdfPages(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QByteArray data = file.readAll();
  return int(data.count("/Type /Page\n") + data.count("/Type /Page\r") + data.count("/Type /Page>") +
             data.count("/Type /Page "));
}

using Log = std::vector<std::string>;

class Printing : public ::testing::Test {
 protected:
  void SetUp() override {
    // The function captures the fixture, so TearDown has to put the earlier runner back before the
    // fixture goes. It reads answer and fromPage when it is called, so a test may change them up
    // to the moment it prints.
    previous = setPrintDialogRunner([this](QPrinter& printer, PrintInfo& info, QWidget*) {
      dialogs.push_back(info.maxPage);
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(pdf);
      info.fromPage = fromPage;
      return answer;
    });
  }
  void TearDown() override { setPrintDialogRunner(previous); }

  // Must stay above pdf, whose initial value is made from it.
  testsupport::TestEnvironment env;
  QString pdf = env.path("out/print.pdf");
  PrintDialogRunner previous;
  std::vector<int> dialogs;
  bool answer = true;
  int fromPage = 1;
};

TEST_F(Printing, PrintCommandRunsTheJobPageByPage) {
  ListView view;
  EXPECT_TRUE(view.OnFilePrint());
  // One entry means the dialog was asked once, and 3 is the page count the view had worked out by
  // then.
  EXPECT_EQ(dialogs, std::vector<int>{3});
  EXPECT_EQ(view.log, (Log{"prepare", "begin", "page 1", "page 2", "page 3", "end"}));
  EXPECT_EQ(pdfPages(pdf), 3);
}

TEST_F(Printing, ChosenRangeAndUnknownPageCounts) {
  ListView fromTwo;
  fromPage = 2;
  EXPECT_TRUE(fromTwo.OnFilePrint());
  EXPECT_EQ(fromTwo.log, (Log{"prepare", "begin", "page 2", "page 3", "end"}));

  // Without a page count the base prints one page only ...
  fromPage = 1;
  ListView unknown;
  unknown.knowsPages = false;
  EXPECT_TRUE(unknown.OnFilePrint());
  EXPECT_EQ(unknown.log, (Log{"prepare", "begin", "page 1", "end"}));
  EXPECT_EQ(pdfPages(pdf), 1);

  // ... and a view that decides for itself goes on until its records are done.
  ListView selfCounting;
  selfCounting.knowsPages = false;
  selfCounting.stopOnData = true;
  selfCounting.records = 9;
  selfCounting.perPage = 2;
  EXPECT_TRUE(selfCounting.OnFilePrint());
  EXPECT_EQ(pdfPages(pdf), 5);
}

TEST_F(Printing, CancelledDialogPrintsNothing) {
  answer = false;
  ListView view;
  EXPECT_FALSE(view.OnFilePrint());
  // Prepare is logged because the dialog is asked from within it. Neither begin nor end follows a
  // cancel.
  EXPECT_EQ(view.log, (Log{"prepare"}));
  EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(Printing, PreviewShowsThePagesWithoutThePrintDialog) {
  ListView view;
  testsupport::onNextModal([&](QWidget* modal) {
    EXPECT_NE(qobject_cast<QPrintPreviewDialog*>(modal), nullptr);
    modal->close();
  });
  view.OnFilePrintPreview();
  EXPECT_TRUE(dialogs.empty());
  // A preview may paint its pages more than once, so the log can be longer than one job; only the
  // first run is compared below.
  ASSERT_GE(view.log.size(), 6u);
  EXPECT_EQ(view.log[0], "prepare");
  EXPECT_EQ(Log(view.log.begin() + 1, view.log.begin() + 6),
            (Log{"begin", "page 1", "page 2", "page 3", "end"}));
}

// A view with a page of its own options that refuses the first OK.
class OptionsView : public ListView {
 public:
  int checks = 0;
  int accepted = 0;
  QString pdf;  // the file the print dialog opens on
  bool OnPreparePrinting(PrintInfo& info) override {
    if (info.printer && !pdf.isEmpty()) {
      info.printer->setOutputFormat(QPrinter::PdfFormat);
      info.printer->setOutputFileName(pdf);
    }
    info.copies = 2;
    info.makeOptionPages = [] {
      auto* page = new QLabel(QStringLiteral("Range"));
      page->setWindowTitle(QStringLiteral("Range"));
      return QList<QWidget*>{page};
    };
    // Counts and decides in one step: the first call makes checks 1 and refuses, the second makes
    // it 2 and agrees. The lambda holds this view's pointer, so the view must outlive the job.
    info.checkOptionPages = [this] { return ++checks > 1; };
    info.acceptOptionPages = [this] { ++accepted; };
    // Comes last because the base call opens the dialog, which needs the copies and callbacks set
    // above.
    return ListView::OnPreparePrinting(info);
  }
};

TEST(PrintOptions, OkAsksTheViewsPagesFirstAndTheDialogStartsFromTheCopiesAsked) {
  testsupport::TestEnvironment env;
  OptionsView view;
  view.pdf = env.path("options.pdf");
  int copies = 0;
  bool stayedOpen = false;
  // An ASSERT that fails in here leaves only the lambda. The test then goes on, and the start
  // values of copies and stayedOpen make the checks after the run fail.
  testsupport::onNextModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QPrintDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    copies = dialog->printer()->copyCount();
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ASSERT_NE(ok, nullptr);
    ok->click();  // refused by the view's page: the dialog stays
    stayedOpen = dialog->isVisible() && dialog->result() == 0;
    ok->click();
  });
  EXPECT_TRUE(view.OnFilePrint());
  EXPECT_EQ(copies, 2);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(view.checks, 2);
  EXPECT_EQ(view.accepted, 1);

  // Before a preview the pages come alone; their OK is asked the same way.
  OptionsView preview;
  bool previewStayed = false;
  testsupport::onNextModal([&](QWidget* modal) {
    auto* ok = qobject_cast<QPushButton*>(findControl(modal, IDOK));
    ASSERT_NE(ok, nullptr);
    ok->click();
    previewStayed = modal->isVisible();
    // The second click lets the preview open as another modal window, so its handler has to be
    // queued before that click.
    testsupport::onNextModal([](QWidget* shown) { shown->close(); });
    ok->click();
  });
  preview.OnFilePrintPreview();
  EXPECT_TRUE(previewStayed);
  EXPECT_EQ(preview.checks, 2);
  EXPECT_EQ(preview.accepted, 1);
}

}  // namespace

namespace {

// Without a printer a job goes to a PDF whose folder exists: the documents folder, or the
// home folder while there is none; its name is the job's title made a plain file name.
TEST(PrintFile, ProposedInAFolderThatExists) {
  if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "a printer is installed here";
  testsupport::TestEnvironment env;
  const QString home = env.root() + "/home";
  ASSERT_TRUE(QDir().mkpath(home));
  // HOME belongs to the whole process, so the old value is kept and set again at the end for the
  // tests that follow.
  const QByteArray oldHome = qgetenv("HOME");
  qputenv("HOME", home.toUtf8());
  {
    QPrinter printer;
    platform::proposePrintFile(printer, "Trip/Week 12");
    // The slash in the title becomes an underscore; kept, it would name a subfolder.
    EXPECT_EQ(printer.outputFileName(), home + "/Trip_Week 12.pdf");
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
  }
  ASSERT_TRUE(QDir().mkpath(home + "/Documents"));
  {
    QPrinter printer;
    // An empty title gives the name "print", and the Documents folder made just above is now
    // preferred to the home folder.
    platform::proposePrintFile(printer, QString());
    EXPECT_EQ(printer.outputFileName(), home + "/Documents/print.pdf");
    // A name chosen before stays.
    printer.setOutputFileName(home + "/mine.pdf");
    platform::proposePrintFile(printer, "Other");
    EXPECT_EQ(printer.outputFileName(), home + "/mine.pdf");
  }
  qputenv("HOME", oldHome);
}

}  // namespace
