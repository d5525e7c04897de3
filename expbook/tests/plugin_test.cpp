// The plug-in loaded by path in the module test host, as the desktop program loads it:
// its exports, its document and view in the frame, and the save and reload around a
// Vexlink operation while the user's EXPENSE.DAT is rewritten behind it.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListView>
#include <QPixmap>

#include "deskcore/deskmessages.h"
#include "expbooktest.h"
#include "modulehost.h"
#include "platform/document.h"
#include "platform/ui/dialog.h"
#include "platform/ui/doctemplate.h"
#include "platform/ui/propertysheet.h"
#include "platform/ui/view.h"
#include "rectables/category.h"
#include "testsupport/testenv.h"

namespace {

constexpr int kListId = 18180;

class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(QDir().mkpath(env.path("Demo/Expense"))); }
  QString dataPath() const { return env.path("Demo/Expense/EXPENSE.DAT"); }

  // The amounts the list shows, top to bottom, read from the rows' texts (date, type,
  // currency symbol, amount).
  static QStringList shownAmounts(platform::View* view) {
    auto* list = platform::findControl<QListView>(view, kListId);
    if (!list) return {"<no list>"};
    QStringList out;
    for (int row = 0; row < list->model()->rowCount(); ++row)
      out << list->model()->index(row, 0).data().toString().section(u'\t', 3, 3);
    return out;
  }

  const QString library = testsupport::builtLibrary(QStringLiteral("libexpbook.so"));
  testsupport::TestEnvironment env;
  modulehost::TestDeskHost desk;
};

}  // namespace

TEST_F(PluginTest, EveryExportAnswersAsTheProgramExpects) {
  modulehost::HostFrame frame;
  modulehost::ModuleHost host(frame);
  ASSERT_TRUE(host.Load(library, platform::AFX_IDW_PANE_FIRST + 3)) << host.errorString().toStdString();
  QString text = QStringLiteral("unchanged");
  EXPECT_TRUE(host.Text(0, &text));
  EXPECT_EQ(text, QStringLiteral("Expense"));
  EXPECT_TRUE(host.Text(1, &text));
  EXPECT_EQ(text, QStringLiteral("Expense"));
  text = QStringLiteral("unchanged");
  EXPECT_FALSE(host.Text(2, &text));
  EXPECT_EQ(text, QStringLiteral("unchanged"));
  EXPECT_EQ(host.BitmapResource(0), 18005);
  EXPECT_EQ(host.BitmapResource(1), -1);
  QPixmap bitmap;
  EXPECT_TRUE(host.Bitmap(0, &bitmap));
  EXPECT_FALSE(bitmap.isNull());
  EXPECT_FALSE(host.Bitmap(1, &bitmap));
  EXPECT_EQ(host.Priority(), 1u);
  std::unique_ptr<platform::PropertyPage> page;
  EXPECT_EQ(host.PropertyPage(0, &page), 0);
  EXPECT_EQ(page, nullptr);

  ASSERT_NE(host.Document(), nullptr);
  ASSERT_NE(host.View(), nullptr);
  EXPECT_EQ(platform::controlId(host.View()), int(platform::AFX_IDW_PANE_FIRST + 3));
  EXPECT_TRUE(frame.isAncestorOf(host.View()));

  // InitDLL without a place for the template fails and makes nothing.
  auto init = host.Export<InitDLLFn>(shell::kInitDLLExport);
  ASSERT_NE(init, nullptr);
  EXPECT_EQ(init(nullptr, &frame, platform::AFX_IDW_PANE_FIRST + 4), 0);
  host.Unload();
}

TEST_F(PluginTest, AVexlinkReloadShowsExactlyTheRewrittenFileInTheSameCategory) {
  {
    // A data file with two categories and three expenses.
    rectables::CExpenseTable table;
    rectables::CCategoryMgr* cats = table.GetCategoryManager();
    cats->Add(new rectables::CCategory(1, 1, QStringLiteral("New York")));
    cats->Add(new rectables::CCategory(2, 2, QStringLiteral("Paris")));
    expbooktest::add(
        table, {.date = expbooktest::day(2024, 3, 5), .amount = "1.00", .vendor = "Taxi", .category = 1});
    expbooktest::add(
        table, {.date = expbooktest::day(2024, 3, 6), .amount = "2.00", .vendor = "Cafe", .category = 1});
    expbooktest::add(
        table, {.date = expbooktest::day(2024, 3, 7), .amount = "3.00", .vendor = "Hotel", .category = 2});
    ASSERT_EQ(table.SaveTo(dataPath()), 0);
  }
  modulehost::HostFrame frame;
  modulehost::ModuleHost host(frame);
  ASSERT_TRUE(host.Load(library)) << host.errorString().toStdString();
  frame.resize(760, 480);
  frame.show();
  ASSERT_TRUE(host.OpenData(dataPath()));
  host.Activate();
  EXPECT_EQ(shownAmounts(host.View()), (QStringList{"1.00", "2.00", "3.00"}));

  // Choose New York, then save before the operation.
  auto* show = platform::findControl<QComboBox>(host.View(), 18179);
  ASSERT_NE(show, nullptr);
  show->setCurrentIndex(show->findText("New York"));
  emit show->activated(show->currentIndex());
  EXPECT_EQ(shownAmounts(host.View()), (QStringList{"1.00", "2.00"}));
  ASSERT_TRUE(host.VexlinkSave());

  // The file is rewritten behind the module (as the conduit does): one expense added, one
  // changed, one deleted.
  {
    rectables::CExpenseTable table;
    ASSERT_EQ(table.OpenFrom(dataPath()), 0);
    rectables::CExpenseRecord r(&table, 1);
    rectables::CExpenseIterator it(&table);
    for (long rc = it.FindFirst(r, 0); rc == 0; rc = it.FindNext(r, 0)) {
      if (r.GetVendor() == "Taxi") r.SetStatus(rectables::RS_DELETED);
      if (r.GetVendor() == "Cafe") r.SetAmount("2.50");
    }
    expbooktest::add(
        table, {.date = expbooktest::day(2024, 3, 4), .amount = "4.00", .vendor = "Train", .category = 1});
    ASSERT_EQ(table.SaveTo(dataPath()), 0);
  }
  ASSERT_TRUE(host.VexlinkReload());
  QApplication::processEvents();
  EXPECT_EQ(show->currentText(), "New York") << "the category comes back from the table";
  EXPECT_EQ(shownAmounts(host.View()), (QStringList{"4.00", "2.50"}));
  host.Unload();
}
