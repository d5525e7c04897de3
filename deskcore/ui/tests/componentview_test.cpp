/*
 * Drives a CComponentView through print jobs, search state, shared view states and menu merging,
 * and compares the results with expected values. For printing, TestView offers the record indexes
 * and builds a BlockItem when the view asks for a record; the blocks log their prints in placed,
 * and the header logs its labels in ranges. printOnImages takes the place of the platform's page
 * loop: prepare, begin, then page after page until the view says stop, then end. The print fonts
 * are gone after the end call, so blocks and headers belong inside that span.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPrinter>

#include "deskcore/componentdoc.h"
#include "deskcore/deskmessages.h"
#include "deskcore/ui/componentview.h"
#include "platform/messages.h"
#include "platform/ui/application.h"
#include "platform/ui/frame.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/testenv.h"

namespace {

// The shell's side of the messages the view sends.
class FakeMainWindow : public platform::MessageTarget {
 public:
  FakeMainWindow() { platform::setMainWindowTarget(this); }
  ~FakeMainWindow() override { platform::setMainWindowTarget(nullptr); }
  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM, platform::LPARAM lParam) override {
    // lParam holds the address of a pointer, not of a record, so the reply hands over setup
    // itself. A null setup is therefore an answer too: the view then keeps its margins.
    if (msg == WM_DESK_PAGESETUP) {
      ++pageSetupAsked;
      *reinterpret_cast<PAGESETUPDLG**>(lParam) = setup;
    }
    return 0;
  }
  PAGESETUPDLG* setup = nullptr;
  int pageSetupAsked = 0;
};

struct Placement {
  int index;
  int page;
  CRect rect;
  bool top;
  bool truncated;
};

class TestView;

// A record of a given height. With spill set it prints what fits and continues (1);
// else it fits whole or not at all (2). A record taller than any column is cut short.
class BlockItem : public CRecordPrintItem {
 public:
  BlockItem(TestView* view, int index, int height, bool spill, bool neverEnds)
      : CRecordPrintItem(nullptr, nullptr, nullptr),
        view_(view),
        index_(index),
        left_(height),
        spill_(spill),
        neverEnds_(neverEnds) {}
  // Answers 0 when the record is finished, 1 when it wants to go on in the next column and 2 when
  // it did not fit. Space taken is reported by moving avail.top down; used is left alone.
  long Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly) override;
  long PrintTruncated(QPainter* dc, CRect& avail, CRect& used) override;

 private:
  TestView* view_;
  int index_;
  int left_;
  bool spill_;
  bool neverEnds_;
};

// Notes the range labels, full ones before brief ones, and lets the base class draw. The log
// belongs to the view, which must outlive the header.
class RangeHeader : public CPageHeader {
 public:
  RangeHeader(QFont* a, QFont* b, std::vector<QStringList>* log) : CPageHeader(a, b), log_(log) {}
  long Print(QPainter* dc, CRect& avail, CRect& used, int measureOnly) override {
    if (!measureOnly)
      log_->push_back(
          {GetRangeBeginText(), GetRangeEndText(), GetRangeBeginTextBrief(), GetRangeEndTextBrief()});
    return CPageHeader::Print(dc, avail, used, measureOnly);
  }

 private:
  std::vector<QStringList>* log_;
};

class TestView : public CComponentView {
 public:
  TestView() : CComponentView(5131) {}
  // Heights of the records to print; negative: spills; 0: no item for that record.
  std::vector<int> heights;
  std::vector<int> neverEnds;  // indexes of records that continue forever
  bool twoColumns = true;
  bool truncatedNeverFits = false;
  int veto = 0;
  int updates101 = 0;
  std::vector<Placement> placed;
  std::vector<QStringList> ranges;
  int page = 0;
  CRect lastPageArea;

  void OnUpdate(platform::DocumentView* sender, platform::LPARAM hint,
                platform::HintObject* object) override {
    // The view asks for a veto by sending an update with a hint object, and the answer is written
    // into that object. The cast gives null for another type of hint, which then passes
    // unanswered.
    if (hint == kHintStoreState) {
      ++updates101;
      EXPECT_EQ(sender, this);
      if (auto* v = dynamic_cast<CVetoHint*>(object)) v->m_nVeto = veto;
    }
  }
  int InitItemsToPrint(platform::PrintInfo*) override {
    // The indexes are appended to what m_printItems holds, and 1 is returned even when there are
    // none. An empty selection must therefore be noticed from the list, not from this result.
    for (size_t i = 0; i < heights.size(); ++i) m_printItems.push_back(static_cast<unsigned>(i));
    return 1;
  }
  int TwoColumnPrintFormat() override { return twoColumns; }
  std::unique_ptr<CRecordPrintItem> GetRecordPrintItem(int index) override {
    // The sign of a height picks the behaviour and its size the extent: -2000 makes a block of
    // 2000 that spills, 2000 one that must fit whole. at() throws for an index outside the list.
    const int h = heights.at(static_cast<size_t>(index));
    if (h == 0) return nullptr;
    const bool endless = std::find(neverEnds.begin(), neverEnds.end(), index) != neverEnds.end();
    return std::make_unique<BlockItem>(this, index, std::abs(h), h < 0, endless);
  }
  std::unique_ptr<CPageHeader> GetPageHeader() override {
    // Takes its fonts from the print fonts, so a header can be made only once OnBeginPrinting has
    // built them.
    return std::make_unique<RangeHeader>(&GetPrintFonts()->title, &GetPrintFonts()->subTitle, &ranges);
  }
  QString GetPrintRangeLabelForRec(int index, eBriefOption option) override {
    EXPECT_GE(index, 0);
    EXPECT_LT(index, static_cast<int>(heights.size()));
    return (option == FULL_LABEL ? QStringLiteral("Record %1") : QStringLiteral("R%1")).arg(index);
  }
  void OnPrint(QPainter& painter, platform::PrintInfo& info) override {
    page = info.currentPage;
    CComponentView::OnPrint(painter, info);
  }
  void PrintRecords(QPainter* dc, CRect& area) override {
    lastPageArea = area;
    CComponentView::PrintRecords(dc, area);
  }
  QFont* textFont() { return GetPrintFonts() ? &GetPrintFonts()->text : nullptr; }
  const CRect& margins() const { return m_rcMargins; }
};

// The first matching case wins, so their order matters. An endless block is caught before its
// height is looked at, or one of 100 would simply fit and finish. An exact fit counts as finished:
// 250 in a room of 250 answers 0.
long BlockItem::Print(QPainter*, CRect& avail, CRect&, int measureOnly) {
  if (avail.IsRectEmpty()) return 2;
  const int room = avail.Height();
  if (neverEnds_) {
    if (!measureOnly) view_->placed.push_back({index_, view_->page, avail, IsTopItem() != 0, false});
    avail.top = avail.bottom;
    return 1;
  }
  if (left_ <= room) {
    if (!measureOnly)
      view_->placed.push_back({index_, view_->page,
                               CRect(avail.left, avail.top, avail.right, avail.top + left_), IsTopItem() != 0,
                               false});
    avail.top += left_;
    return 0;
  }
  // Takes the whole room and keeps the rest for later. If a column were 900 high, 2000 under a
  // block of 600 would go as 300, 900 and 800. avail.top moves when measuring too, but left_ does
  // not, or the real print would lose that part.
  if (spill_) {
    if (!measureOnly) {
      view_->placed.push_back({index_, view_->page, avail, IsTopItem() != 0, false});
      left_ -= room;
    }
    avail.top = avail.bottom;
    return 1;
  }
  // The rest of the column is used up although nothing was printed, so no later record can be put
  // in that room ahead of this one.
  avail.top = avail.bottom;
  return 2;
}

// Logged before the answer is chosen, so a cut-short record shows in placed even when
// truncatedNeverFits makes it answer 2. The cut-short test can then expect the same order for both
// answers.
long BlockItem::PrintTruncated(QPainter*, CRect& avail, CRect&) {
  view_->placed.push_back({index_, view_->page, avail, IsTopItem() != 0, true});
  if (view_->truncatedNeverFits) return 2;
  avail.top = avail.bottom;
  return 0;
}

// Runs a print job over pages of 100 dots per inch, as the platform's page loop does,
// and gives the number of pages.
int printOnImages(TestView& view, int maxPages = 10000) {
  QImage img(850, 1100, QImage::Format_RGB32);
  img.setDotsPerMeterX(3937);
  img.setDotsPerMeterY(3937);
  QPainter painter(&img);
  platform::PrintInfo info;
  info.direct = true;
  if (!view.OnPreparePrinting(info)) return 0;
  view.OnBeginPrinting(painter, info);
  int pages = 0;
  for (int page = 1; page <= maxPages; ++page) {
    info.currentPage = page;
    // In this call the view decides whether there is such a page. The flag must be read after it
    // and before drawing, or a page too many would be counted.
    view.OnPrepareDC(painter, &info);
    if (!info.continuePrinting) break;
    img.fill(Qt::white);
    info.drawRect = img.rect();
    painter.save();
    view.OnPrint(painter, info);
    painter.restore();
    ++pages;
  }
  view.OnEndPrinting(painter, info);
  return pages;
}

std::vector<int> indexesOn(const TestView& view, int page) {
  std::vector<int> out;
  for (const Placement& p : view.placed)
    if (p.page == page) out.push_back(p.index);
  return out;
}

}  // namespace

// Ten records of 250 go three to a column and six to a page, which leaves four for page 2: three
// on the left and one on the right.
TEST(ComponentViewPrint, TwoColumnsWithRangeLabelsOfTheFirstAndLastRecordOfEachPage) {
  testsupport::TestEnvironment env;
  TestView view;
  // A column is a little over 850 units high: three records of 250 fit, a fourth does not.
  view.heights = std::vector<int>(10, 250);
  const int pages = printOnImages(view);
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(indexesOn(view, 1), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(indexesOn(view, 2), (std::vector<int>{6, 7, 8, 9}));
  // Left column then right column, the first of each marked as the top item.
  ASSERT_EQ(view.placed.size(), 10u);
  // Entry 2 ends the left column and entry 3 begins the right one. The gap checked below is
  // rounded before it is doubled: 100 * 3 / 16 is 18, so 36 dots.
  EXPECT_LT(view.placed[2].rect.right, view.placed[3].rect.left);
  EXPECT_TRUE(view.placed[0].top);
  EXPECT_FALSE(view.placed[1].top);
  EXPECT_TRUE(view.placed[3].top);
  EXPECT_EQ(view.placed[3].rect.top, view.placed[0].rect.top);
  // Columns are 3/16 inch either side of the middle.
  EXPECT_EQ(view.placed[3].rect.left - view.placed[0].rect.right, 2 * (100 * 3 / 16));
  ASSERT_EQ(view.ranges.size(), 2u);
  EXPECT_EQ(view.ranges[0], QStringList({"Record 0", "Record 5", "R0", "R5"}));
  EXPECT_EQ(view.ranges[1], QStringList({"Record 6", "Record 9", "R6", "R9"}));
  EXPECT_EQ(view.GetPrintIndex(), 11) << "one more past the end when the list ran out";
}

TEST(ComponentViewPrint, MarginsComeFromTheShellsPageSetup) {
  testsupport::TestEnvironment env;
  FakeMainWindow shell;
  PAGESETUPDLG setup;
  // Margins are in thousandths of an inch, so 1000 is 100 dots on the test page and 500 is 50.
  setup.rtMargin = CRect(1000, 500, 1000, 500);
  shell.setup = &setup;
  TestView view;
  view.twoColumns = false;
  view.heights = {100};
  platform::PrintInfo info;
  info.direct = true;
  ASSERT_TRUE(view.OnPreparePrinting(info));
  EXPECT_EQ(shell.pageSetupAsked, 1);
  EXPECT_EQ(view.margins(), CRect(1000, 500, 1000, 500));
  // This prepares the same view a second time. InitItemsToPrint appends again, so one placement
  // for one height shows that the earlier items are not printed as well.
  ASSERT_EQ(printOnImages(view), 1);
  ASSERT_EQ(view.placed.size(), 1u);
  // One inch left and right at 100 dots per inch; the page top moved down by 5 and the
  // margin, then the header band.
  EXPECT_EQ(view.placed[0].rect.left, 100);
  EXPECT_EQ(view.placed[0].rect.right, 850 - 100);
  EXPECT_GT(view.placed[0].rect.top, 5 + 50);

  // Without a page-setup record the margins stay.
  shell.setup = nullptr;
  TestView other;
  other.heights = {1};
  ASSERT_TRUE(other.OnPreparePrinting(info));
  EXPECT_EQ(other.margins(), CRect(250, 250, 250, 250));
}

TEST(ComponentViewPrint, ARecordThatSpillsContinuesInTheNextColumnThenTheNextPage) {
  testsupport::TestEnvironment env;
  TestView view;
  // Record 1 gets the room under record 0, the whole right column and the top of page 2, where
  // record 2 follows it: five placements over two pages.
  view.heights = {600, -2000, 100};
  printOnImages(view);
  std::vector<std::pair<int, int>> where;  // (index, page)
  for (const Placement& p : view.placed) where.push_back({p.index, p.page});
  // Record 1 starts under record 0, fills the right column and goes on at the top of page 2.
  EXPECT_EQ(where, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {1, 1}, {1, 2}, {2, 2}}));
  EXPECT_EQ(view.placed[1].rect.top, view.placed[0].rect.bottom);
  EXPECT_EQ(view.placed[2].rect.top, view.placed[0].rect.top) << "top of the right column";
  EXPECT_EQ(view.placed[3].rect.top, view.placed[0].rect.top) << "top of the next page";
  ASSERT_EQ(view.ranges.size(), 2u);
  EXPECT_EQ(view.ranges[0][1], "Record 1") << "the record that continues ends page 1";
  EXPECT_EQ(view.ranges[1][0], "Record 1");
}

TEST(ComponentViewPrint, RecordsThatNeverFitAreCutShortAndPrintingEnds) {
  testsupport::TestEnvironment env;
  for (bool shortFormFits : {true, false}) {
    SCOPED_TRACE(shortFormFits);
    TestView view;
    view.twoColumns = false;
    view.truncatedNeverFits = !shortFormFits;
    view.heights = {100, 5000, 0, 100, 5000};
    const int pages = printOnImages(view, 50);
    EXPECT_LE(pages, 4);
    std::vector<int> order;
    // A minus sign marks a cut-short record; record 0 could not show it, but at 100 high it fits.
    // Record 2 is absent because its height of 0 yields no item.
    for (const Placement& p : view.placed) order.push_back(p.index * (p.truncated ? -1 : 1));
    // Record 1 does not fit under record 0: a new page, where it is cut short.
    EXPECT_EQ(order, (std::vector<int>{0, -1, 3, -4}));
  }
}

TEST(ComponentViewPrint, ARecordThatNeverEndsIsCutShortAfterAFewHundredColumns) {
  testsupport::TestEnvironment env;
  TestView view;
  view.heights = {100, 100, 100};
  view.neverEnds = {1};
  // The cap is far above the 1000 checked next, so passing means that the view gave up by itself
  // and not that the loop was cut off.
  const int pages = printOnImages(view, 100000);
  EXPECT_LT(pages, 1000);
  ASSERT_FALSE(view.placed.empty());
  EXPECT_TRUE(view.placed[view.placed.size() - 2].truncated);
  EXPECT_EQ(view.placed.back().index, 2) << "the records after it are printed";
}

TEST(ComponentViewPrint, PreparationRefusesOnVetoCancelAndAnEmptySelection) {
  testsupport::TestEnvironment env;
  FakeMainWindow shell;
  platform::PrintInfo info;
  info.direct = true;
  {
    TestView view;
    view.heights = {1};
    view.veto = 1;
    EXPECT_FALSE(view.OnPreparePrinting(info));
    EXPECT_EQ(view.updates101, 1);
    EXPECT_EQ(shell.pageSetupAsked, 0) << "a veto stops before anything else";
  }
  {
    TestView view;
    testsupport::MessageBoxScript boxes;
    boxes.expect("Your request resulted in no items to be printed.");
    EXPECT_FALSE(view.OnPreparePrinting(info));
    EXPECT_EQ(boxes.shown().at(0).caption, "Print");
    EXPECT_EQ(boxes.shown().at(0).type & platform::MB_ICONMASK, platform::MB_ICONINFORMATION);
  }
  {
    QPrinter printer;
    platform::PrintInfo withDialog;
    withDialog.printer = &printer;
    int dialogs = 0;
    // Stands for a user who cancels. The runner refers to the local counter, so the previous one
    // must be put back before this block ends.
    auto previous = platform::setPrintDialogRunner([&](QPrinter&, platform::PrintInfo&, QWidget*) {
      ++dialogs;
      return false;
    });
    TestView view;
    view.heights = {1};
    EXPECT_FALSE(view.OnPreparePrinting(withDialog));
    EXPECT_EQ(dialogs, 1);
    platform::setPrintDialogRunner(previous);
  }
}

TEST(ComponentViewPrint, PrintFontsFollowThePrintersResolution) {
  testsupport::TestEnvironment env;
  TestView view;
  view.heights = {1};
  QImage img(100, 100, QImage::Format_RGB32);
  img.setDotsPerMeterY(23622);  // 600 dots per inch
  img.setDotsPerMeterX(23622);
  QPainter painter(&img);
  platform::PrintInfo info;
  // The fonts are made here from the painter's resolution, with no preparation before it. 10 / 72
  // inch at 600 dots per inch is 83.3, hence 83.
  view.OnBeginPrinting(painter, info);
  ASSERT_NE(view.textFont(), nullptr);
  EXPECT_EQ(view.textFont()->pixelSize(), 83);  // 10 points at 600 dpi, rounded
  EXPECT_EQ(view.textFont()->weight(), QFont::Normal);
  view.OnEndPrinting(painter, info);
  EXPECT_EQ(view.textFont(), nullptr);
}

TEST(ComponentViewPrint, APrintJobOnThePrinterMakesAPdf) {
  testsupport::TestEnvironment env;
  TestView view;
  view.heights = std::vector<int>(30, 300);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString pdf = testsupport::artifactDir() + "/deskcore-component-print.pdf";
  printer.setOutputFileName(pdf);
  platform::PrintInfo info;
  info.printer = &printer;
  info.direct = true;
  ASSERT_TRUE(view.OnPreparePrinting(info));
  const int pages = view.PrintPages(printer, info);
  EXPECT_GE(pages, 1);
  EXPECT_EQ(view.placed.size(), 30u);
  EXPECT_GT(QFileInfo(pdf).size(), 0);
}

TEST(ComponentView, FindGoToAndPlainState) {
  TestView view;
  EXPECT_EQ(view.GetGotoItem(), -1);
  EXPECT_TRUE(view.GetFindText().isEmpty());
  EXPECT_EQ(view.GetTransferCategory(), -1);
  view.SetFindParameters("lunch", 1, 0);
  EXPECT_EQ(view.GetFindText(), "lunch");
  EXPECT_EQ(view.IsFindWholeWord(), 1);
  EXPECT_EQ(view.IsFindMatchCase(), 0);
  view.SetGotoItem(42, "dinner");
  EXPECT_EQ(view.GetGotoItem(), 42);
  EXPECT_EQ(view.GetFindText(), "dinner");
  view.SetGotoItem(7, static_cast<const char*>(nullptr));
  EXPECT_TRUE(view.GetFindText().isEmpty());
  EXPECT_EQ(view.GlobalFind(nullptr, "x", 0, 0), 0);
  EXPECT_EQ(view.GotoItem(), 0);
  EXPECT_EQ(view.GetHelpContext(), 0x20000u + 5131u);
  EXPECT_EQ(platform::SendMessage(&view, WM_COMMANDHELP), platform::LRESULT(0x20000 + 5131));
}

// Values are set through one view and read through the other, and they outlive both. The first
// reads expect 1 and 0, so a test that changes a state has to restore it.
TEST(ComponentView, ViewStateMessagesAreSharedByEveryView) {
  TestView a, b;
  int out = -1;
  platform::SendMessage(&b, WM_GET_ADDR_SWITCH_STATE, 0, reinterpret_cast<platform::LPARAM>(&out));
  EXPECT_EQ(out, 1);
  platform::SendMessage(&b, WM_GET_TODO_SORTED_STATE, 0, reinterpret_cast<platform::LPARAM>(&out));
  EXPECT_EQ(out, 0);
  const struct {
    uint32_t set, get;
  } pairs[] = {{WM_SET_ADDR_SWITCH_STATE, WM_GET_ADDR_SWITCH_STATE},
               {WM_SET_TODO_SWITCH_STATE, WM_GET_TODO_SWITCH_STATE},
               {WM_SET_TODO_SORTED_STATE, WM_GET_TODO_SORTED_STATE}};
  int value = 10;
  for (const auto& p : pairs) {
    EXPECT_EQ(platform::SendMessage(&a, p.set, 0, value), 0);
    EXPECT_EQ(platform::SendMessage(&b, p.get, 0, reinterpret_cast<platform::LPARAM>(&out)), 0);
    EXPECT_EQ(out, value);
    ++value;
  }
  platform::SendMessage(&b, WM_GET_ADDR_SWITCH_STATE, 0, reinterpret_cast<platform::LPARAM>(&out));
  EXPECT_EQ(out, 10) << "each message pair keeps its own value";
  // Put the states back for the other tests.
  platform::SendMessage(&a, WM_SET_ADDR_SWITCH_STATE, 0, 1);
  platform::SendMessage(&a, WM_SET_TODO_SWITCH_STATE, 0, 1);
  platform::SendMessage(&a, WM_SET_TODO_SORTED_STATE, 0, 0);
}

TEST(ComponentView, NoClipboardViewerIsSaid) {
  TestView view;
  testsupport::MessageBoxScript boxes;
  boxes.expect("No clipboard viewer available.");
  EXPECT_EQ(view.ActivateClipboardViewer(0), 0);
}

namespace {
QStringList menuTexts(const QMenu* menu) {
  QStringList out;
  for (const QAction* a : menu->actions())
    out << (a->isSeparator() ? QStringLiteral("-")
                             : a->text() + "#" + QString::number(platform::FrameWindow::commandIdOf(a)));
  return out;
}
}  // namespace

TEST(ComponentView, MenuItemsAreMergedIntoTheMainWindowsMenu) {
  platform::Application app;
  platform::FrameWindow frame;
  app.setMainWindow(&frame);
  frame.addMenu("&File");
  QMenu* edit = frame.addMenu("&Edit");
  frame.addCommand(edit, "Undo", 100);
  frame.addCommand(edit, "Cut", 101);
  frame.addCommand(edit, "Paste", 102);
  QMenu module;
  module.addAction(frame.makeCommandAction("New Event", 500, &module));
  module.addAction(frame.makeCommandAction("Delete Event", 501, &module));
  TestView view;

  // Menu 1 is Edit, counted from 0. The items go in at position 1, and the last argument asks for
  // a separator after them.
  view.InsertComponentMenuItems(1, 1, &module, 1);
  EXPECT_EQ(menuTexts(edit),
            QStringList({"Undo#100", "New Event#500", "Delete Event#501", "-", "Cut#101", "Paste#102"}));
  // Entries are matched against module, so the separator, which is not in it, stays and is taken
  // out by position in the next removal.
  view.RemoveComponentMenuItems(1, &module);
  EXPECT_EQ(menuTexts(edit), QStringList({"Undo#100", "-", "Cut#101", "Paste#102"}));
  view.RemoveComponentMenuItems(1, 1, 1);
  // The unsigned 102 selects the overload that looks for a command, so the items go before Paste
  // and not at a position.
  view.InsertComponentMenuItems(1, 102u, &module);
  EXPECT_EQ(menuTexts(edit),
            QStringList({"Undo#100", "Cut#101", "New Event#500", "Delete Event#501", "Paste#102"}));
  view.AppendComponentMenuItems(1, &module, 1);
  EXPECT_EQ(menuTexts(edit).mid(5), QStringList({"-", "New Event#500", "Delete Event#501"}));
  // A negative start counts from the end: -2 of eight entries is position 6, so both events go and
  // the separator stays.
  view.RemoveComponentMenuItems(1, -2, 2);
  EXPECT_EQ(menuTexts(edit).size(), 6);
  EXPECT_EQ(menuTexts(edit).last(), "-");
  // No such sub-menu: nothing happens.
  view.AppendComponentMenuItems(7, &module, 1);
  view.RemoveComponentMenuItems(7, 0, 3);
  view.InsertComponentMenuItems(1, 999u, &module);
  EXPECT_EQ(menuTexts(edit).size(), 6);
  // frame is declared after app and so destroyed before it; app must drop its pointer first.
  app.setMainWindow(nullptr);
}
