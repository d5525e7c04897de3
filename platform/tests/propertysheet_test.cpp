/*
 * Drives a three-page property sheet with mouse clicks and keys, and checks from one log shared by
 * its pages which callbacks ran and in what order. DoModal blocks until the sheet closes, so the
 * steps are queued with onNextModal beforehand, and the calls made on closing are read after it
 * returns. Between steps take() empties the log, so that a comparison sees only what happened
 * since the last one.
 */
#include "platform/ui/propertysheet.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include "platform/messagebox.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"

namespace {

using namespace platform;

// A page with one field; it logs every call and refuses what it is told to refuse.
class LoggingPage : public PropertyPage {
 public:
  // The page keeps only a pointer to the log, so the log has to outlive it. The field gets the id
  // 1000, by which GetDlgItem and item find it.
  LoggingPage(const QString& name, std::vector<std::string>* log) : PropertyPage(name), log_(log) {
    auto* edit = new QLineEdit(this);
    setControlId(edit, 1000);
    (new QVBoxLayout(this))->addWidget(edit);
  }
  bool refuseLeave = false;
  bool refuseApply = false;
  bool refuseCancel = false;

  void OnInitDialog() override { note("init"); }
  bool OnSetActive() override { return note("active"), true; }
  // The comma operator logs first and then gives the answer, so a refusal leaves its entry too.
  bool OnKillActive() override { return note("leave"), !refuseLeave; }
  bool OnApply() override { return note("apply"), !refuseApply; }
  bool OnQueryCancel() override { return note("querycancel"), !refuseCancel; }
  void OnCancel() override { note("cancel"); }

 private:
  void note(const char* what) { log_->push_back(caption().toStdString() + ":" + what); }
  std::vector<std::string>* log_;
};

struct Sheet {
  explicit Sheet(int selectPage = 0) : sheet("Options", nullptr, selectPage) {
    for (const char* name : {"General", "Zizu Vore", "Expense"}) {
      auto* page = new LoggingPage(name, &log);
      pages.push_back(page);
      sheet.AddPage(page);
    }
  }
  // Clicks the middle of the tab, so the change takes the same path as a user's click, including
  // the question to the page being left.
  void clickTab(int index) {
    QTabBar* bar = sheet.tabWidget()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
  }
  void click(int id) { QTest::mouseClick(sheet.button(id), Qt::LeftButton); }
  std::vector<std::string> take() { return std::exchange(log, {}); }

  // Declared before the sheet: members are destroyed in reverse order, so the log is still there
  // while the sheet goes.
  std::vector<std::string> log;
  std::vector<LoggingPage*> pages;
  PropertySheet sheet;
};

using Log = std::vector<std::string>;

TEST(PropertySheet, ButtonsTakeThePlatformsTexts) {
  // No program table has these ids: the texts are the platform's own (docs/text-rule.md).
  Sheet s;
  EXPECT_EQ(s.sheet.button(IDOK)->text(), "OK");
  EXPECT_EQ(s.sheet.button(IDCANCEL)->text(), "Cancel");
  EXPECT_EQ(s.sheet.button(ID_APPLY_NOW)->text(), "&Apply");
}

TEST(PropertySheet, PagesAreSetUpWhenFirstShownAndMayRefuseToBeLeft) {
  Sheet s;
  EXPECT_EQ(s.sheet.GetPageCount(), 3);
  testsupport::onNextModal([&](QWidget*) {
    EXPECT_EQ(s.take(), (Log{"General:init", "General:active"}));
    EXPECT_EQ(s.sheet.GetActivePage(), s.pages[0]);
    EXPECT_FALSE(s.sheet.button(ID_APPLY_NOW)->isEnabled());

    s.clickTab(1);
    // The old page is asked before the new one is set up, so a refusal costs the new page nothing.
    EXPECT_EQ(s.take(), (Log{"General:leave", "Zizu Vore:init", "Zizu Vore:active"}));
    EXPECT_EQ(s.sheet.GetActiveIndex(), 1);

    s.pages[1]->refuseLeave = true;  // its field is not valid
    s.clickTab(2);
    EXPECT_EQ(s.take(), (Log{"Zizu Vore:leave"}));
    EXPECT_EQ(s.sheet.GetActiveIndex(), 1);
    // The click acts on the tab bar, so the tab widget is checked apart from the sheet's own
    // index: a refusal must leave both on page 1.
    EXPECT_EQ(s.sheet.tabWidget()->currentIndex(), 1);
    // A change made by code asks the page as well and reports the refusal as false. The take()
    // below drops the entry this leaves.
    EXPECT_FALSE(s.sheet.SetActivePage(2));
    s.take();
    s.pages[1]->refuseLeave = false;

    s.clickTab(0);  // back to a page already set up: no second init
    EXPECT_EQ(s.take(), (Log{"Zizu Vore:leave", "General:active"}));
    testsupport::renderWidget(&s.sheet, "platform_property_sheet");
    s.click(IDCANCEL);
  });
  EXPECT_EQ(s.sheet.DoModal(), IDCANCEL);
  // Only the pages that were shown hear of the cancel.
  EXPECT_EQ(s.take(), (Log{"General:querycancel", "General:cancel", "Zizu Vore:cancel"}));
}

TEST(PropertySheet, ApplyAndOkReachEveryShownPage) {
  Sheet s;
  testsupport::onNextModal([&](QWidget*) {
    s.sheet.SetActivePage(1);
    s.pages[1]->SetModified();
    EXPECT_TRUE(s.sheet.button(ID_APPLY_NOW)->isEnabled());
    s.take();
    s.click(ID_APPLY_NOW);
    // The page in front is first asked as if it were being left, then the shown pages apply in
    // sheet order. No "active" follows, because the page stays in front.
    EXPECT_EQ(s.take(), (Log{"Zizu Vore:leave", "General:apply", "Zizu Vore:apply"}));
    EXPECT_FALSE(s.sheet.button(ID_APPLY_NOW)->isEnabled());
    EXPECT_FALSE(s.pages[1]->isModified());
    EXPECT_TRUE(s.sheet.isVisible());

    // A page that refuses its changes comes to the front and the sheet stays.
    s.pages[0]->refuseApply = true;
    s.click(IDOK);
    EXPECT_TRUE(s.sheet.isVisible());
    EXPECT_EQ(s.sheet.GetActiveIndex(), 0);
    s.take();
    s.pages[0]->refuseApply = false;
    s.click(IDOK);
  });
  EXPECT_EQ(s.sheet.DoModal(), IDOK);
  // Zizu Vore applies again although Apply had cleared its modified mark: OK does not go by that
  // mark.
  EXPECT_EQ(s.take(), (Log{"General:leave", "General:apply", "Zizu Vore:apply"}));
}

TEST(PropertySheet, CancelCanBeRefusedAndTheSheetOpensOnTheChosenPage) {
  Sheet s(/*selectPage=*/2);
  testsupport::onNextModal([&](QWidget* modal) {
    EXPECT_EQ(s.sheet.GetActiveIndex(), 2);
    EXPECT_EQ(s.take(), (Log{"Expense:init", "Expense:active"}));
    s.pages[2]->refuseCancel = true;
    // Escape takes the same way as the Cancel button, with the question first.
    QTest::keyClick(modal, Qt::Key_Escape);
    EXPECT_TRUE(s.sheet.isVisible());
    EXPECT_EQ(s.take(), (Log{"Expense:querycancel"}));
    s.pages[2]->refuseCancel = false;
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  EXPECT_EQ(s.sheet.DoModal(), IDCANCEL);
  EXPECT_EQ(s.take(), (Log{"Expense:querycancel", "Expense:cancel"}));

  Sheet noApply;
  noApply.sheet.setApplyButtonShown(false);
  noApply.sheet.show();
  EXPECT_FALSE(noApply.sheet.button(ID_APPLY_NOW)->isVisible());
  // Pages count from 0, so 3 is one past the last and gives null.
  EXPECT_EQ(noApply.sheet.GetPage(3), nullptr);
  EXPECT_EQ(noApply.pages[0]->sheet(), &noApply.sheet);
  EXPECT_EQ(noApply.pages[1]->item<QLineEdit>(1000), noApply.pages[1]->GetDlgItem(1000));
}

}  // namespace
