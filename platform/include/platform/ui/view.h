#pragma once
// Views: the widgets that show a document. A view answers commands before its document
// does, hears of document changes through OnUpdate, of activation through
// OnActivateView, and prints through the print operations below (a print job runs
// OnBeginPrinting, then per page OnPrepareDC and OnPrint, then OnEndPrinting).
#include <QRect>
#include <QWidget>
#include <functional>

#include "platform/document.h"
#include "platform/ui/platform_ui_export.h"

class QPainter;
class QPrinter;

namespace platform {

class FrameWindow;

inline constexpr int kUnknownMaxPage = 0xFFFF;

struct PrintInfo {
  QPrinter* printer = nullptr;
  bool preview = false;
  bool direct = false;           // print without the print dialog
  bool continuePrinting = true;  // cleared (by OnPrepareDC) to end the job
  int minPage = 1;
  int maxPage = kUnknownMaxPage;  // the document's pages, when known
  int fromPage = 1;               // the pages chosen in the print dialog
  int toPage = kUnknownMaxPage;
  int currentPage = 1;
  QRect drawRect;            // the page's printable area, in device pixels
  void* userData = nullptr;  // for the view's own print state
  // A view's own print options: pages made anew for each print dialog (which owns them
  // and shows them as extra tabs; before a preview they are shown alone with OK and
  // Cancel), and told when that dialog is accepted. With them the print dialog offers no
  // choice of pages: the view decides what is printed.
  std::function<QList<QWidget*>()> makeOptionPages;
  std::function<void()> acceptOptionPages;
  // Asked when the dialog's OK is pressed, before it closes: false keeps it open (the
  // pages have told the user what to correct).
  std::function<bool()> checkOptionPages;
  // The copies the print dialog starts from; 0 leaves the printer's own.
  int copies = 0;
};

// Shows the print dialog for a job: true to print (fromPage/toPage set), false when
// cancelled. Tests install their own; the default is the platform's print dialog.
using PrintDialogRunner = std::function<bool(QPrinter& printer, PrintInfo& info, QWidget* parent)>;
PLATFORM_UI_EXPORT PrintDialogRunner setPrintDialogRunner(PrintDialogRunner runner);

class PLATFORM_UI_EXPORT View : public QWidget,
                                public DocumentView,
                                public CommandTarget,
                                public MessageTarget {
 public:
  explicit View(QWidget* parent = nullptr);
  ~View() override;

  // The frame window this view is shown in, or null.
  FrameWindow* GetParentFrame() const;

  // Once the document is loaded; the base calls OnUpdate(nullptr, 0, nullptr).
  virtual void OnInitialUpdate();
  // The base repaints the view.
  void OnUpdate(DocumentView* sender, LPARAM hint, HintObject* hintObject) override;
  // The frame made `activateView` its active view in place of `deactiveView`; this
  // view is one of them. The base gives the newly active view the focus.
  virtual void OnActivateView(bool activate, View* activateView, View* deactiveView);

  // The view's own handlers, then its document's.
  bool OnCmdMsg(uint32_t id, CmdMsg kind, CommandUI* ui) override;

  // Printing. OnPreparePrinting decides whether and what to print; the base runs the
  // print dialog (DoPreparePrinting). OnPrepareDC comes before each page; the base
  // stops after page 1 while the number of pages is unknown. OnPrint draws one page;
  // the base calls OnDraw.
  virtual bool OnPreparePrinting(PrintInfo& info);
  bool DoPreparePrinting(PrintInfo& info);
  virtual void OnBeginPrinting(QPainter& painter, PrintInfo& info);
  virtual void OnPrepareDC(QPainter& painter, PrintInfo* info);
  virtual void OnPrint(QPainter& painter, PrintInfo& info);
  virtual void OnDraw(QPainter& painter);
  virtual void OnEndPrinting(QPainter& painter, PrintInfo& info);

  // Runs a prepared job on `printer`; gives the number of pages printed.
  int PrintPages(QPrinter& printer, PrintInfo& info);
  // The Print command: prepare (with the dialog), then print. True when printed.
  bool OnFilePrint();
  // The Print Preview command: the pages in a preview window.
  void OnFilePrintPreview();
};

}  // namespace platform
