// The expense conduit's monitor against the simulated handheld in the test process:
// dates before 1970, records of any bytes, records too large for the handheld, custom
// currencies, and the help file the conduit registry names.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "conduitmonitor/loglines.h"
#include "expensemonitor.h"
#include "handheld/categories.h"
#include "handheld/device.h"
#include "library.h"
#include "monitorrun.h"
#include "orvocmn/orvocmn.h"
#include "platform/byteorder.h"
#include "platform/localtime.h"
#include "synclog/synclog.h"
#include "testsupport/testenv.h"
#include "testsupport/zoneguard.h"

namespace {

using handheld::fourCC;
using rectables::CExpenseRecord;
using rectables::CExpenseTable;

// N counts the literal's closing NUL, so N - 1 keeps exactly the bytes written, embedded zeros
// included: raw("\0\0\0") gives three bytes, where a conversion from a plain char pointer would
// stop at the first zero and give none.
template <size_t N>
QByteArray raw(const char (&text)[N]) {
  return QByteArray(text, qsizetype(N - 1));
}

// Seven bits of years since 1904, four of month, five of day; years 1904 to 2031 fit. 1969-07-04
// gives 65 << 9 | 7 << 5 | 4 = 0x82E4.
uint16_t packed(int year, int month, int day) { return uint16_t(((year - 1904) << 9) | (month << 5) | day); }

// Amount and vendor are found by their terminators alone, so neither may hold a NUL, or the texts
// after it shift. The '\0' is added as a char; an empty string literal would append nothing.
QByteArray expense(uint16_t date, const QByteArray& amount, const QByteArray& vendor) {
  QByteArray b(2, '\0');
  platform::writeBE(b.data(), date);
  b += raw("\x03\x01\x00\x00");
  return b + amount + '\0' + vendor + '\0' + raw("\0\0\0");
}

using Outcome = conduittest::MonitorRun;

// Each test starts with a handheld database without records and a folder without a desktop file.
// Device and file persist between calls of run(), so a test can sync once, change either side and
// sync again; desktop() reads the file afresh each time.
class ExpenseRun : public ::testing::Test {
 protected:
  void SetUp() override {
    handheld::DeviceSetup setup;
    // A fixed clock keeps results independent of the day the tests run.
    setup.clock.fixed = true;
    setup.clock.fixedTime = 1700000000;
    setup.user.name = "Pat";
    setup.user.userId = 4711;
    device = handheld::Device::create(env.path("hh"), setup);
    handheld::DatabaseInfo info;
    info.name = "Expense DB";
    info.type = fourCC("DATA");
    info.creator = fourCC("exps");
    db = device->createDatabase(info);
    handheld::CategoryBlock cats;
    cats.names[0] = "Unfiled";
    cats.add("Travel");
    cats.renamed = 0;
    QByteArray block = cats.toBytes();
    // These six bytes bring the block to offset 280, where the first currency entry starts; the
    // four zeroed entries of 28 bytes after it read as empty currencies.
    block += QByteArray(6, '\0');
    block += QByteArray(4 * 28, '\0');
    db->setAppInfo(block);
    folder = env.path("root/Pat/Expense/x");
    // Dropping the x leaves a path that ends in a slash, which the plain concatenations with
    // "EXPENSE.DAT" rely on.
    folder.chop(1);
    QDir().mkpath(folder);
    LogOpenSession();
    LogSetFile(env.path("root/Pat/Vexlink.Log"));
  }
  // Runs even after a failed ASSERT in the test body, so the session opened in SetUp does not leak
  // into the next test.
  void TearDown() override { LogCloseSession(); }

  Outcome run(int syncType) {
    vexlink::SyncProperties props{};
    props.syncType = syncType;
    const QByteArray f = QFile::encodeName(folder);
    // The copy brings no terminator; the zeroed props supply it, as long as the folder is shorter
    // than the field.
    std::copy(f.begin(), f.end(), props.localFolder);
    std::strcpy(props.localFile, "EXPENSE.DAT");
    props.remoteNames[0] = "Expense DB";
    props.remoteCount = 1;
    props.creator = fourCC("exps");
    props.databaseType = fourCC("DATA");
    expconduit::ExpenseMonitor monitor([](const char*) { return 0; }, props, &expconduit::expenseResources());
    return conduittest::runMonitor(*device, monitor);
  }

  // Live desktop records as "vendor/amount/yyyy-mm-dd".
  QStringList desktop() const {
    CExpenseTable table;
    QStringList out;
    // A file that cannot be opened gives an empty list, the same as a file without live records.
    if (table.OpenFrom(folder + "EXPENSE.DAT") != 0) return out;
    CExpenseRecord r(table);
    rectables::CBaseIterator it(table);
    for (long rc = it.FindFirst(r, 1); rc == 0; rc = it.FindNext(r, 1)) {
      const platform::LocalParts p = platform::splitLocal(r.GetDate());
      // An undated record carries a date at or past maxDate(), which must not be split into a
      // calendar day. Month and day are not padded: 1970-7-4.
      const QString date = r.GetDate() >= rectables::maxDate()
                               ? QStringLiteral("none")
                               : QStringLiteral("%1-%2-%3").arg(p.year).arg(p.month).arg(p.day);
      out << r.GetVendor() + "/" + r.GetAmount() + "/" + date;
    }
    // Sorted so that expectations do not depend on the table's order.
    out.sort();
    return out;
  }

  // Declared first and so destroyed last: the device keeps its files below this environment's
  // path.
  testsupport::TestEnvironment env;
  // splitLocal depends on the local zone; pinning it gives the same dates on every machine.
  testsupport::ZoneGuard zone{"Europe/Paris"};
  std::unique_ptr<handheld::Device> device;
  handheld::Database* db = nullptr;
  QString folder;
};

// A handheld expense dated 1969-07-04 arrives dated 1970-07-04 and the line names it.
TEST_F(ExpenseRun, DateBefore1970IsMovedAndLogged) {
  db->userAdd(expense(packed(1969, 7, 4), "4.20", "Fireworks"), 0);
  db->userAdd(expense(0xFFFF, "1", "Undated"), 0);
  const Outcome out = run(2);
  EXPECT_EQ(out.result, 0) << out.text().toStdString();
  EXPECT_EQ(desktop(), QStringList({"Fireworks/4.20/1970-7-4", "Undated/1/none"}));
  ASSERT_TRUE(out.has(5)) << out.text().toStdString();
  EXPECT_TRUE(
      out.text().contains("-- Expense\n5    - The Orvo Desktop does not support Expense items before 1970. "
                          "The following Expense item was moved to 1970:\n       Business Meals, "
                          "Fireworks, 4.20\n"))
      << out.text().toStdString();
  EXPECT_EQ(out.lines.last(), "20 Expense");
}

// Damaged records never stop the sync: each becomes a record as far as its bytes go.
TEST_F(ExpenseRun, RecordsOfAnyBytes) {
  db->userAdd(QByteArray(), 0);
  db->userAdd(raw("\xff"), 0);
  // 0xBC27 unpacks to year 94, month 1, day 7, so 1998-1-7. The unterminated text stands where the
  // amount belongs and ends with the record, leaving the vendor empty.
  db->userAdd(raw("\xbc\x27\x04\x02\x01\x00no terminator"), 0);
  db->userAdd(QByteArray(300, '\xfe'), 1);
  const Outcome out = run(2);
  EXPECT_EQ(out.result, 0) << out.text().toStdString();
  EXPECT_EQ(desktop().size(), 4);
  EXPECT_TRUE(desktop().contains("/no terminator/1998-1-7"));
}

// A desktop record the handheld's record buffer cannot take waits on the desktop; the
// others go and the run says so (4111).
TEST_F(ExpenseRun, RecordTooLargeForTheHandheldWaits) {
  ASSERT_EQ(run(2).result, 0);  // the desktop file exists
  {
    CExpenseTable table;
    ASSERT_EQ(table.OpenFrom(folder + "EXPENSE.DAT"), 0);
    CExpenseRecord r(table);
    for (const char* vendor : {"Big", "Small"}) {
      ASSERT_EQ(table.AppendBlankRecord(r), 0);
      r.SetVendor(vendor);
      r.SetAmount("1");
      // Only Big gets the 9000-character note, so Small shows that one oversized record does not
      // hold back the others.
      if (QByteArray(vendor) == "Big") r.SetNote(QString(9000, QLatin1Char('n')));
    }
    ASSERT_EQ(table.SaveTo(folder + "EXPENSE.DAT"), 0);
  }
  const Outcome out = run(0);
  EXPECT_EQ(out.result, 4111) << out.text().toStdString();
  EXPECT_TRUE(out.has(9));
  ASSERT_EQ(db->liveRecordCount(), 1);
  EXPECT_TRUE(db->recordAt(0)->data.contains("Small"));
}

// A custom currency changed on both sides: the desktop's ends on both, and the two
// currency lines (no heading) are logged.
TEST_F(ExpenseRun, CustomCurrencyChangedOnBothSides) {
  ASSERT_EQ(run(2).result, 0);
  {
    CExpenseTable table;
    ASSERT_EQ(table.OpenFrom(folder + "EXPENSE.DAT"), 0);
    table.SetCustomCurrency(0, rectables::CCurInfo("Rand", "R", 1033));
    // The flag marks the desktop side as changed. The handheld side counts as changed because its
    // text differs from the viewer currency, still empty after the first run.
    table.SetCustomDirtyFlag(0, 1);
    ASSERT_EQ(table.SaveTo(folder + "EXPENSE.DAT"), 0);
  }
  QByteArray block = db->appInfo();
  // Seven bytes replace seven, so the block keeps its size and later entries their offsets.
  block.replace(280, 7, raw("Peso\0P\0"));
  db->setAppInfo(block);
  const Outcome out = run(0);
  EXPECT_EQ(out.result, 0) << out.text().toStdString();
  EXPECT_EQ(db->appInfo().mid(280, 4), QByteArray("Rand"));
  // An entry's symbol starts 16 bytes after its name: 280 + 16 = 296.
  EXPECT_EQ(db->appInfo().mid(296, 2), raw("R\0"));
  EXPECT_EQ(db->appInfo().left(274), block.left(274));
  CExpenseTable table;
  ASSERT_EQ(table.OpenFrom(folder + "EXPENSE.DAT"), 0);
  QString country, symbol;
  table.GetViewerCustomCurrency(0, country, symbol);
  EXPECT_EQ(country, "Rand");
  EXPECT_EQ(table.GetCustomDirtyFlag(0), 0);
  EXPECT_TRUE(out.text().contains(
      "\n6    - A custom currency was modified on the Orvo Desktop and the handheld.  The handheld\n"
      "-1      label 'Peso' was overwritten by the Desktop label 'Rand'\n"))
      << out.text().toStdString();
  EXPECT_FALSE(out.text().contains("-- Expense"));
}

// The help file comes from the registry's help text, also when 256 bytes are too few.
TEST(ExpenseLibrary, HelpFile) {
  testsupport::TestEnvironment env;
  EXPECT_EQ(expconduit::readHelpFile(), QString());
  ASSERT_EQ(CmnWriteSettingString("Core", "HelpFile", "/opt/orvo/help/Orvo.HLP"), kCmnOk);
  EXPECT_EQ(expconduit::readHelpFile(), "/opt/orvo/help/Orvo.hlp");
  // 318 bytes in all, and two dots in the file name: only the part after the last one is
  // exchanged, so "desk.top" survives.
  const QString longText = "/opt/" + QString(300, QLatin1Char('h')) + "/desk.top.chm";
  ASSERT_EQ(CmnWriteSettingString("Core", "HelpFile", longText.toUtf8().constData()), kCmnOk);
  EXPECT_EQ(expconduit::readHelpFile(), "/opt/" + QString(300, QLatin1Char('h')) + "/desk.top.hlp");
  // Without a dot there is nothing to exchange, and the extension is appended.
  EXPECT_EQ(expconduit::helpFileFor("nodot"), "nodot.hlp");
}

}  // namespace
