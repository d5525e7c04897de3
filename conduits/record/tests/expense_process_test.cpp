// The expense conduit end to end: conduit-run against a real orvo-handheld over TCP,
// records and categories changed on both sides between the syncs; after each, the
// desktop file, its baseline and the archives are loaded and compared.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "conduitrun.h"
#include "expensedata.h"
#include "handheld/categories.h"
#include "handheld/device.h"
#include "rectables/expense.h"
#include "testsupport/testenv.h"

namespace conduittest {
namespace {

class ExpenseProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    int code = -1;
    handheldCommand(device(), {"create", "--name", "Pat", "--id", "4711", "--clock", "1700000000"}, &code);
    ASSERT_EQ(code, 0);
    handheldCommand(device(), {"db-create", "Expense DB", "--creator", "exps"}, &code);
    ASSERT_EQ(code, 0);
    handheldCommand(device(), {"category-add", "Expense DB", "Travel"}, &code);
    ASSERT_EQ(code, 0);
    add(expenseBytes(2023, 5, 1, "120.00", "Hotel"), 1);
    add(expenseBytes(2023, 5, 2, "15.50", "Taxi"), 1);
    add(expenseBytes(2023, 5, 3, "9.00", "Parking"), 0);
  }

  void add(const QByteArray& bytes, int category) {
    int code = -1;
    const QString out = handheldCommand(device(),
                                        {"add", "Expense DB", "--hex", QString::fromLatin1(bytes.toHex()),
                                         "--category", QString::number(category)},
                                        &code);
    ASSERT_EQ(code, 0) << out.toStdString();
  }

  RunResult sync(int type) {
    Operation op;
    op.device = device();
    op.root = root();
    op.conduits = {{"libexpconduit.so", type, "Expense", "EXPENSE.DAT", "Expense DB", "exps"}};
    return runOverTcp(op);
  }

  QString device() const { return env.path("hh"); }
  QString root() const { return env.path("root"); }
  QString folder() const { return root() + "/Pat/Expense"; }

  testsupport::TestEnvironment env;
};

TEST_F(ExpenseProcess, ChangesOnBothSides) {
  // First: no desktop file yet, so the handheld's records are copied.
  RunResult run = sync(0);
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  const QStringList first = {"Hotel 120.00 2023-5-1 1", "Parking 9.00 2023-5-3 0", "Taxi 15.50 2023-5-2 1"};
  EXPECT_EQ(expenseFileRecords(folder() + "/EXPENSE.DAT"), first);
  EXPECT_EQ(expenseFileRecords(folder() + "/EXPENSE.bak"), first);
  EXPECT_EQ(handheldExpenses(device()), first);

  // The handheld: a new expense, Taxi archived, "Travel" renamed "Trips".
  add(expenseBytes(2023, 5, 4, "11.20", "Lunch"), 0);
  {
    auto d = handheld::Device::open(device());
    handheld::Database* db = d->findDatabase("Expense DB");
    for (int i = 0; i < db->entryCount(); ++i)
      if (db->recordAt(i)->data.contains("Taxi")) db->userArchive(db->recordAt(i)->id);
    handheld::CategoryBlock cats = handheld::CategoryBlock::parse(db->appInfo());
    cats.rename(1, "Trips");
    db->setAppInfo(cats.toBytes());
    ASSERT_TRUE(d->save());
  }
  // The desktop: Hotel's amount changed, Parking deleted, a new expense in Trips.
  ASSERT_NO_FATAL_FAILURE(changeDesktopExpenses(folder() + "/EXPENSE.DAT"));
  run = sync(0);
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  const QStringList second = {"Hotel 130.00 2023-5-1 1", "Lunch 11.20 2023-5-4 0", "Museum 8.00 2023-5-5 1"};
  EXPECT_EQ(expenseFileRecords(folder() + "/EXPENSE.DAT"), second);
  EXPECT_EQ(expenseFileRecords(folder() + "/EXPENSE.bak"), second);
  EXPECT_EQ(handheldExpenses(device()), second);
  // Archived records are kept with category 0 in their category's archive.
  EXPECT_EQ(expenseFileRecords(folder() + "/Trips.EXA"), QStringList{"Taxi 15.50 2023-5-2 0"});
  {
    rectables::CExpenseTable table;
    ASSERT_EQ(table.OpenFrom(folder() + "/EXPENSE.DAT"), 0);
    rectables::CCategory* category = nullptr;
    ASSERT_EQ(table.GetCategoryManager()->FindIndex(1, category), rectables::CatOK);
    EXPECT_EQ(category->GetName(), "Trips");
  }

  // A slow sync finds both sides equal and changes nothing.
  QFile data(folder() + "/EXPENSE.DAT");
  run = sync(1);
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_EQ(expenseFileRecords(folder() + "/EXPENSE.DAT"), second);
  EXPECT_EQ(handheldExpenses(device()), second);
  EXPECT_EQ(expenseFileRecords(folder() + "/Trips.EXA"), QStringList{"Taxi 15.50 2023-5-2 0"});
  EXPECT_FALSE(QFile::exists(folder() + "/EXPENSE.run"));

  QFile log(root() + "/Pat/Vexlink.Log");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(log.readAll());
  EXPECT_EQ(text.count("OK Expense"), 3) << text.toStdString();
}

}  // namespace
}  // namespace conduittest
