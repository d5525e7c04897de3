/*
 * Ties a view to its document and parent frame, routes its commands, and prints it. OnFilePrint
 * and OnFilePrintPreview make a printer and a PrintInfo, have OnPreparePrinting ask the user, and
 * pass both to PrintPages, which calls the virtual printing steps in a fixed order. Option pages
 * supplied through the PrintInfo are checked before a dialog accepts and taken over afterwards.
 */
#include "platform/ui/view.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/messagebox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame.h"
#include "uitexts.h"

namespace platform {
namespace {

// The print dialog that asks the view's pages before it accepts.
class OptionsPrintDialog : public QPrintDialog {
 public:
  OptionsPrintDialog(QPrinter* printer, QWidget* parent, std::function<bool()> check)
      : QPrintDialog(printer, parent), check_(std::move(check)) {}
  void accept() override {
    if (check_ && !check_()) return;
    QPrintDialog::accept();
  }

 private:
  std::function<bool()> check_;
};

bool runPrintDialog(QPrinter& printer, PrintInfo& info, QWidget* parent) {
  if (info.copies > 0) printer.setCopyCount(info.copies);
  OptionsPrintDialog dialog(&printer, parent, info.checkOptionPages);
  // The dialog needs an upper limit even when the length is unknown, so it gets 9999 while
  // info.maxPage keeps its marker.
  dialog.setMinMax(info.minPage, info.maxPage == kUnknownMaxPage ? 9999 : info.maxPage);
  if (info.makeOptionPages) {
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOptionTabs(info.makeOptionPages());
  }
  if (dialog.exec() != QDialog::Accepted) return false;
  // Called while the dialog still exists, since it owns the option pages whose values are wanted.
  if (info.acceptOptionPages) info.acceptOptionPages();
  // Without a chosen range the printer's page numbers can be 0; copying a toPage of 0 would make
  // PrintPages print nothing.
  if (printer.printRange() == QPrinter::PageRange) {
    info.fromPage = printer.fromPage();
    info.toPage = printer.toPage();
  }
  return true;
}

PrintDialogRunner& printDialogRunner() {
  // Made on first call, so a runner set while another file's statics are initialised is not
  // overwritten later.
  static PrintDialogRunner runner = runPrintDialog;
  return runner;
}

}  // namespace

PrintDialogRunner setPrintDialogRunner(PrintDialogRunner runner) {
  // An empty runner restores the built-in dialog. The previous runner is returned so that the
  // caller can put it back.
  if (!runner) runner = runPrintDialog;
  return std::exchange(printDialogRunner(), std::move(runner));
}

View::View(QWidget* parent) : QWidget(parent) {}

View::~View() {
  // Leave the document while this is still a whole view.
  if (Document* document = GetDocument()) document->RemoveView(this);
}

FrameWindow* View::GetParentFrame() const {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (auto* frame = dynamic_cast<FrameWindow*>(w)) return frame;
  }
  return nullptr;
}

void View::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void View::OnUpdate(DocumentView*, LPARAM, HintObject*) { update(); }

void View::OnActivateView(bool activate, View* activateView, View*) {
  if (activate && activateView == this) setFocus(Qt::OtherFocusReason);
}

bool View::OnCmdMsg(uint32_t id, CmdMsg kind, CommandUI* ui) {
  // The view's own handlers come first; the document is offered what they leave.
  if (handleOwn(id, kind, ui)) return true;
  Document* document = GetDocument();
  return document && document->OnCmdMsg(id, kind, ui);
}

bool View::OnPreparePrinting(PrintInfo& info) { return DoPreparePrinting(info); }

namespace {

// The view's option pages alone, before a preview; OK asks the pages first.
class PreviewOptionsDialog : public Dialog {
 public:
  PreviewOptionsDialog(QWidget* parent, std::function<bool()> check)
      : Dialog(parent), check_(std::move(check)) {}

 protected:
  void OnOK() override {
    if (check_ && !check_()) return;
    Dialog::OnOK();
  }

 private:
  std::function<bool()> check_;
};

bool runPreviewOptions(PrintInfo& info, QWidget* parent) {
  PreviewOptionsDialog dialog(parent, info.checkOptionPages);
  auto* layout = new QVBoxLayout(&dialog);
  // The layout makes the pages children of the dialog, so they are deleted with it. The first page
  // that has a title names the dialog.
  for (QWidget* page : info.makeOptionPages()) {
    if (dialog.windowTitle().isEmpty()) dialog.setWindowTitle(page->windowTitle());
    layout->addWidget(page);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(dialog.makeButton(uitexts::text(uitexts::kOk), IDOK, true));
  buttons->addWidget(dialog.makeButton(uitexts::text(uitexts::kCancel), IDCANCEL));
  layout->addLayout(buttons);
  if (dialog.DoModal() != IDOK) return false;
  if (info.acceptOptionPages) info.acceptOptionPages();
  return true;
}

}  // namespace

// A direct job asks nothing, and a preview asks only when there are option pages. Returning false
// calls off the job.
bool View::DoPreparePrinting(PrintInfo& info) {
  if (info.direct) return true;
  if (info.preview) return !info.makeOptionPages || runPreviewOptions(info, window());
  if (!info.printer) return false;
  return printDialogRunner()(*info.printer, info, window());
}

void View::OnBeginPrinting(QPainter&, PrintInfo&) {}

void View::OnPrepareDC(QPainter&, PrintInfo* info) {
  // With an unknown length the default stops after page 1; a view that prints more must set
  // continuePrinting in its override.
  if (info) info->continuePrinting = info->maxPage != kUnknownMaxPage || info->currentPage == 1;
}

void View::OnPrint(QPainter& painter, PrintInfo&) { OnDraw(painter); }

void View::OnDraw(QPainter&) {}

void View::OnEndPrinting(QPainter&, PrintInfo&) {}

int View::PrintPages(QPrinter& printer, PrintInfo& info) {
  info.printer = &printer;
  QPainter painter;
  if (!painter.begin(&printer)) return 0;
  info.continuePrinting = true;
  OnBeginPrinting(painter, info);
  int printed = 0;
  // Worked out after OnBeginPrinting, which may still change the limits in info. A request for
  // pages 3 to 99 of a job with pages 1 to 5 prints 3, 4 and 5 and returns 3.
  const int from = std::max(info.fromPage, info.minPage);
  const int to = std::min(info.toPage, info.maxPage);
  for (int page = from; page <= to && info.continuePrinting; ++page) {
    info.currentPage = page;
    OnPrepareDC(painter, &info);
    if (!info.continuePrinting) break;
    // The page break waits until OnPrepareDC has agreed to go on, so a job that ends there leaves
    // no blank last page.
    if (printed > 0) printer.newPage();
    info.drawRect = QRect(0, 0, printer.width(), printer.height());
    // Undoes what OnPrint changes in the painter before the next page; settings made in
    // OnPrepareDC lie outside and carry over.
    painter.save();
    OnPrint(painter, info);
    painter.restore();
    ++printed;
  }
  OnEndPrinting(painter, info);
  painter.end();
  return printed;
}

bool View::OnFilePrint() {
  QPrinter printer(QPrinter::HighResolution);
  PrintInfo info;
  info.printer = &printer;
  if (!OnPreparePrinting(info)) return false;
  return PrintPages(printer, info) > 0;
}

void View::OnFilePrintPreview() {
  QPrinter printer(QPrinter::HighResolution);
  PrintInfo info;
  info.printer = &printer;
  info.preview = true;
  if (!OnPreparePrinting(info)) return;
  QPrintPreviewDialog preview(&printer, window());
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this, &info](QPrinter* target) {
    // The preview may ask for painting repeatedly. PrintPages changes the printer, current page
    // and continue flag, so each run starts from a copy of the prepared info.
    PrintInfo job = info;
    PrintPages(*target, job);
  });
  preview.exec();
}

}  // namespace platform
