// A module's printing as a module does it: grouped records, each a group band (when its
// group begins), a header line and a note that may spill over pages, printed through the
// component view into a PDF, into the preview, and by the Print commands.
#include <gtest/gtest.h>

#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <map>

#include "deskcore/deskmessages.h"
#include "deskcore/ui/componentview.h"
#include "platform/commands.h"
#include "testsupport/modal.h"
#include "testsupport/testenv.h"

namespace {

struct Record {
  QString group;
  QString title;
  QString note;
};

class GroupedView;

// One record: its group band, header and note, printed in that order; the note may go
// on on the next page.
class RecordItem : public CRecordPrintItem {
 public:
  RecordItem(GroupedView* view, int index, bool groupBegins);
  long Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly) override;
  long PrintTruncated(QPainter* dc, CRect& avail, CRect& used) override;

 private:
  GroupedView* view_;
  int index_;
  std::unique_ptr<CGroupHeader> group_;
  CRecHeaderPrintItem header_;
  CRecFieldPrintItem note_;
  bool headed_ = false;  // the band and header are on paper
};

class GroupedView : public CComponentView {
 public:
  GroupedView() : CComponentView(5131) {}
  std::vector<Record> records;
  // What each record's note put on paper, piece by piece, and the pages of the job.
  std::map<int, QString> printed;
  std::map<int, int> headers;
  int pagesPrinted = 0;
  int jobs = 0;

  int InitItemsToPrint(platform::PrintInfo*) override {
    for (size_t i = 0; i < records.size(); ++i) m_printItems.push_back(static_cast<unsigned>(i));
    return 1;
  }
  int TwoColumnPrintFormat() override { return 0; }
  std::unique_ptr<CRecordPrintItem> GetRecordPrintItem(int index) override {
    const bool begins = index == 0 || records[static_cast<size_t>(index - 1)].group !=
                                          records[static_cast<size_t>(index)].group;
    return std::make_unique<RecordItem>(this, index, begins);
  }
  void OnBeginPrinting(QPainter& painter, platform::PrintInfo& info) override {
    ++jobs;
    printed.clear();
    headers.clear();
    pagesPrinted = 0;
    CComponentView::OnBeginPrinting(painter, info);
  }
  void OnPrint(QPainter& painter, platform::PrintInfo& info) override {
    ++pagesPrinted;
    CComponentView::OnPrint(painter, info);
  }
  PrintFonts& fonts() { return *GetPrintFonts(); }
};

RecordItem::RecordItem(GroupedView* view, int index, bool groupBegins)
    : CRecordPrintItem(&view->fonts().text, &view->fonts().textBold, &view->fonts().large),
      view_(view),
      index_(index),
      header_(&view->fonts().text, &view->fonts().textBold, SHOW_LABEL),
      note_(&view->fonts().text, &view->fonts().textBold, SHOW_LABEL, BOLD_LABEL, SPILL_OVER_PAGES) {
  const Record& r = view->records[static_cast<size_t>(index)];
  if (groupBegins) {
    group_ = std::make_unique<CGroupHeader>(&view->fonts().subTitle);
    group_->SetHeaderText(r.group);
  }
  header_.SetLabel("Title");
  header_.SetData(r.title);
  note_.SetLabel("Note");
  note_.SetData(r.note);
}

long RecordItem::Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly) {
  if (avail.IsRectEmpty()) return 2;
  if (!headed_) {
    // The band and the header go together, or the record waits for the next page.
    CRect probe = avail, scratch;
    if ((group_ && group_->Measure(dc, probe, scratch) == 2) || header_.Measure(dc, probe, scratch) == 2) {
      avail.top = avail.bottom;
      return 2;
    }
    if (measureOnly) {
      avail = probe;
    } else {
      if (group_) group_->Print(dc, avail, used, 0);
      header_.Print(dc, avail, used, 0);
      headed_ = true;
      ++view_->headers[index_];
    }
  }
  const QString before = note_.m_strData;
  const long result = note_.Print(dc, avail, used, measureOnly);
  if (!measureOnly && result != 2)
    view_->printed[index_] += result == 0 ? before : before.left(before.size() - note_.m_strData.size());
  // The note not begun on this page goes on at the top of the next one.
  return result == 2 && headed_ ? 1 : result;
}

long RecordItem::PrintTruncated(QPainter*, CRect& avail, CRect&) {
  avail.top = avail.bottom;
  return 0;
}

QString longNote(int words) {
  QString note;
  for (int i = 0; i < words; ++i) note += QStringLiteral("w%1 ").arg(i) + (i % 37 == 36 ? "\r\n" : "");
  return note.trimmed();
}

std::vector<Record> sampleRecords() {
  std::vector<Record> records;
  const char* groups[] = {"Business", "Home", "Travel"};
  for (int i = 0; i < 24; ++i) {
    Record r{groups[i / 8], QStringLiteral("Record %1").arg(i), QStringLiteral("Short note %1").arg(i)};
    if (i % 5 == 2) r.note = longNote(400 + 40 * i);
    records.push_back(r);
  }
  return records;
}

int pdfPageCount(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  return static_cast<int>(
      QString::fromLatin1(file.readAll()).count(QRegularExpression("/Type\\s*/Page[^s]")));
}

void expectNothingLost(const GroupedView& view) {
  ASSERT_EQ(view.printed.size(), view.records.size());
  for (size_t i = 0; i < view.records.size(); ++i) {
    EXPECT_EQ(view.printed.at(static_cast<int>(i)), view.records[i].note) << "record " << i;
    EXPECT_EQ(view.headers.at(static_cast<int>(i)), 1) << "record " << i;
  }
}

// The shell's side: the page setup that every print job starts from.
class SetupWindow : public platform::MessageTarget {
 public:
  SetupWindow() { platform::setMainWindowTarget(this); }
  ~SetupWindow() override { platform::setMainWindowTarget(nullptr); }
  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM, platform::LPARAM l) override {
    if (msg == WM_DESK_PAGESETUP) *reinterpret_cast<const PAGESETUPDLG**>(l) = &setup;
    return 0;
  }
  PAGESETUPDLG setup;
};

}  // namespace

TEST(GroupedPrinting, GroupedRecordsWithSpillingNotesIntoAPdf) {
  testsupport::TestEnvironment env;
  GroupedView view;
  view.records = sampleRecords();
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setResolution(300);
  const QString pdf = testsupport::artifactDir() + "/deskcore-grouped-records.pdf";
  QFile::remove(pdf);
  printer.setOutputFileName(pdf);
  platform::PrintInfo info;
  info.printer = &printer;
  info.direct = true;
  ASSERT_TRUE(view.OnPreparePrinting(info));
  const int pages = view.PrintPages(printer, info);
  EXPECT_GT(pages, 3);
  EXPECT_EQ(pdfPageCount(pdf), pages);
  expectNothingLost(view);
}

TEST(GroupedPrinting, ThePrintCommandsAndThePreview) {
  testsupport::TestEnvironment env;
  SetupWindow shell;
  shell.setup.rtMargin = CRect(500, 500, 500, 500);
  shell.setup.paperSize = QPageSize::A5;
  shell.setup.orientation = 2;
  GroupedView view;
  view.records = sampleRecords();

  // Print Preview (57609): the pages are drawn into the preview, which the user closes.
  int previewPages = 0;
  testsupport::onNextModal([&](QWidget* modal) {
    auto* preview = qobject_cast<QPrintPreviewDialog*>(modal);
    ASSERT_NE(preview, nullptr);
    auto* pages = preview->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(pages, nullptr);
    pages->updatePreview();
    previewPages = pages->pageCount();
    EXPECT_EQ(preview->printer()->pageLayout().pageSize().id(), QPageSize::A5);
    EXPECT_EQ(preview->printer()->pageLayout().orientation(), QPageLayout::Landscape);
    preview->reject();
  });
  EXPECT_TRUE(platform::ExecuteCommand(&view, platform::ID_FILE_PRINT_PREVIEW));
  EXPECT_GT(previewPages, 3);
  EXPECT_EQ(view.pagesPrinted, previewPages);
  expectNothingLost(view);

  // Print (57607): the print dialog gets the printer as Page Setup left it; with no
  // printer installed it writes a PDF, where the user's documents are unless changed.
  const QString pdf = testsupport::artifactDir() + "/deskcore-print-command.pdf";
  QFile::remove(pdf);
  bool asked = false;
  auto previous = platform::setPrintDialogRunner([&](QPrinter& printer, platform::PrintInfo&, QWidget*) {
    asked = true;
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A5);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    // The page is drawn from the paper's edge: the record's margins are the only ones.
    EXPECT_TRUE(printer.fullPage());
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
      EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
      EXPECT_TRUE(printer.outputFileName().endsWith(".pdf")) << printer.outputFileName().toStdString();
    }
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return true;
  });
  EXPECT_TRUE(platform::ExecuteCommand(&view, platform::ID_FILE_PRINT));
  platform::setPrintDialogRunner(previous);
  EXPECT_TRUE(asked);
  EXPECT_EQ(view.GetMargins(), CRect(500, 500, 500, 500));
  EXPECT_EQ(pdfPageCount(pdf), view.pagesPrinted);
  expectNothingLost(view);
}
