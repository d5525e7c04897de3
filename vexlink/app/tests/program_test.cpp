// The vexlink program as a process: a whole operation with an orvo-handheld process on
// a pseudo-terminal, the second start, and a conduit that crashes the manager.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "conduitreg/conduitreg.h"
#include "deskcore/usermgr.h"
#include "expensedata.h"
#include "instqueue/installers.h"
#include "instqueue/instqueue.h"
#include "operation_fixture.h"
#include "orvocmn/orvocmn.h"
#include "platform/ipc.h"
#include "platform/singleinstance.h"
#include "synclog/synclog.h"
#include "testkit/handheldprocess.h"
#include "testsupport/testenv.h"
#include "vexlinkprocess.h"

using namespace vxtest;

namespace {

// Records the messages other programs send to a window of this test.
class Recorder : public platform::MessageTarget {
 public:
  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM w, platform::LPARAM l) override {
    received.push_back({msg, w, l});
    return 0;
  }
  struct Item {
    uint32_t msg;
    platform::WPARAM w;
    platform::LPARAM l;
  };
  std::vector<Item> received;
};

void prepare(OperationTest&) { CmnWriteSettingInt("Vexlink Manager", "DefaultDismissTime", 5); }

// One operation of a vexlink process with the handheld on a pseudo-terminal; the
// manager's output when the operation did not complete.
QString syncOnce(OperationTest& t) {
  simtest::HandheldProcess hh(t.deviceFolder(), {"--pty", "--wait", "30", "--timeout", "30"});
  const QString pty = hh.ptyPath();
  if (pty.isEmpty()) return "no pseudo-terminal: " + hh.output();
  CondRegWriteCoreString(0, pty.toUtf8().constData());
  const QString logFile = t.userFolder("Pat Doe") + "/Vexlink.Log";
  const qsizetype before = readText(logFile).count("Vexlink operation complete");
  Vexlink vexlink({"-v"});
  if (!vexlink.waitForWindow()) return "vexlink did not start: " + vexlink.output();
  const int handheldEnd = hh.finish();
  const bool complete =
      serveUntil([&] { return readText(logFile).count("Vexlink operation complete") > before; });
  const int closed = vexlink.close();
  if (handheldEnd != 0 || !complete || closed != 0)
    return QStringLiteral("handheld %1, vexlink %2: ").arg(handheldEnd).arg(closed) + hh.output() +
           vexlink.output() + readText(logFile);
  return {};
}

}  // namespace

TEST(VexlinkProgram, RunsAWholeOperationWithTheSimulator) {
  OperationTest t;
  prepare(t);
  t.makeHandheld();
  t.addDesktopUser("Pat Doe", 4711);
  t.registerConduits();
  simtest::HandheldProcess hh(t.deviceFolder(), {"--pty", "--wait", "30", "--timeout", "30"});
  const QString pty = hh.ptyPath();
  ASSERT_FALSE(pty.isEmpty());
  CondRegWriteCoreString(0, pty.toUtf8().constData());
  Vexlink vexlink({"-v"});
  ASSERT_TRUE(vexlink.waitForWindow()) << vexlink.output().toStdString();
  EXPECT_EQ(hh.finish(), 0) << hh.output().toStdString();
  const QString logFile = t.userFolder("Pat Doe") + "/Vexlink.Log";
  ASSERT_TRUE(serveUntil([&] { return readText(logFile).contains("Vexlink operation complete"); }))
      << readText(logFile).toStdString() << vexlink.output().toStdString();
  EXPECT_EQ(vexlink.close(), 0) << vexlink.output().toStdString();
  const QString log = readText(logFile);
  EXPECT_TRUE(log.contains("Vexlink operation started"));
  EXPECT_TRUE(log.contains("---Identifying handheld user---")) << "verbose lines with -v";
  EXPECT_EQ(t.device()->user().lastPcId, uint32_t(CondRegReadPcId()));
  EXPECT_EQ(t.testRecords("Pat Doe"), "record 0\nrecord 1\nrecord 2\nrecord 3\nrecord 4\n");
  // The configured port is stored again at exit.
  char port[256] = {};
  uint32_t size = sizeof port;
  CondRegReadCoreString(0, port, &size);
  EXPECT_EQ(QString::fromUtf8(port), pty);
}

TEST(VexlinkProgram, ASecondStartTellsTheFirstAndEnds) {
  testsupport::TestEnvironment env;
  CmnWriteSettingInt("Vexlink Manager", "Local", 0);
  // This test plays the first copy: it holds the name and the window.
  platform::SingleInstanceGuard first("VexlinkMutex");
  ASSERT_EQ(first.tryAcquire(), platform::SingleInstanceGuard::Result::Acquired);
  Recorder window;
  platform::WindowEndpoint endpoint(&window, {0xBEC5});
  ASSERT_TRUE(endpoint.listen("Albatross"));
  Vexlink second;
  ASSERT_TRUE(serveUntil([&] { return second.process.state() == QProcess::NotRunning; }));
  EXPECT_EQ(second.process.exitCode(), 0) << second.output().toStdString();
  ASSERT_EQ(window.received.size(), 1u);
  EXPECT_EQ(window.received[0].msg, 0xBEC5u);
  EXPECT_EQ(window.received[0].w, 0u);
}

TEST(VexlinkProgram, ACrashingConduitTellsTheDesktopOnceAndLosesNoLogLine) {
  OperationTest t;
  prepare(t);
  t.makeHandheld();
  t.addDesktopUser("Pat Doe", 4711);
  t.registerConduits("vxtest_crash");  // the memo conduit (priority 1) runs first
  conduitreg::ConduitEntry entry = *conduitreg::findConduit("tstc");
  entry.displayName = "Crasher";
  ASSERT_TRUE(conduitreg::putConduit(entry));
  Recorder desktop;
  platform::WindowEndpoint endpoint(&desktop, {0xBEC4});
  ASSERT_TRUE(endpoint.listen("Gull RX-7"));
  {
    simtest::HandheldProcess hh(t.deviceFolder(), {"--pty", "--wait", "30", "--timeout", "3"});
    const QString pty = hh.ptyPath();
    ASSERT_FALSE(pty.isEmpty());
    CondRegWriteCoreString(0, pty.toUtf8().constData());
    Vexlink vexlink;
    ASSERT_TRUE(serveUntil([&] { return vexlink.process.state() == QProcess::NotRunning; }))
        << vexlink.output().toStdString();
    EXPECT_EQ(vexlink.process.exitStatus(), QProcess::CrashExit) << vexlink.output().toStdString();
    serveUntil([&] { return !desktop.received.empty(); }, 5000);
    hh.finish();
  }
  ASSERT_EQ(desktop.received.size(), 1u);
  EXPECT_EQ(desktop.received[0].msg, 0xBEC4u);
  EXPECT_EQ(desktop.received[0].w, 3u);
  EXPECT_EQ(desktop.received[0].l, 0);
  // The conduit that ran before keeps its data; the log waits in the spool.
  EXPECT_TRUE(QFile::exists(t.userFolder("Pat Doe") + "/memo/memo.dat"));
  EXPECT_TRUE(QFile::exists(t.world().root() + "/Vexlink.Log.spool"));
  // The next start hands the spool to the user's log.
  CmnWriteSettingInt("Vexlink Manager", "Local", 0);
  Vexlink next;
  ASSERT_TRUE(next.waitForWindow()) << next.output().toStdString();
  EXPECT_EQ(next.close(), 0);
  const QString log = t.readLog("Pat Doe");
  EXPECT_TRUE(log.contains("Vexlink operation started")) << log.toStdString();
  EXPECT_TRUE(log.contains("Conduit 'Crasher' ended Vexlink Manager abnormally.")) << log.toStdString();
  EXPECT_FALSE(QFile::exists(t.world().root() + "/Vexlink.Log.spool"));
  EXPECT_EQ(desktop.received.size(), 1u);
}

// The suite's record conduits as the manager runs them: the expense conduit writes the
// user's expense file, the backup conduit an image of every database no conduit served,
// and an image queued in the user's Install folder goes onto the handheld at the next
// operation.
TEST(VexlinkProgram, TheRecordConduitsWriteTheUsersFilesAndInstallWhatIsQueued) {
  OperationTest t;
  prepare(t);
  t.makeHandheld();
  {
    auto device = t.device();
    handheld::DatabaseInfo app;
    app.name = "Expense";
    app.type = 0x6170706C;     // 'appl'
    app.creator = 0x65787073;  // 'exps'
    app.attributes = handheld::dbattr::kResource;
    ASSERT_TRUE(device->createDatabase(app));
    handheld::DatabaseInfo data;
    data.name = "Expense DB";
    data.type = 0x44415441;  // 'DATA'
    data.creator = app.creator;
    data.attributes = handheld::dbattr::kBackup;
    handheld::Database* expenses = device->createDatabase(data);
    ASSERT_TRUE(expenses);
    expenses->userAdd(conduittest::expenseBytes(2023, 5, 2, "24.50", "Taxi"), 0);
    expenses->userAdd(conduittest::expenseBytes(2023, 5, 3, "11.20", "Lunch"), 0);
    ASSERT_TRUE(device->save());
  }
  t.addDesktopUser("Pat Doe", 4711);
  ASSERT_NO_FATAL_FAILURE(conduittest::registerExpenseConduit());
  instqueue::Installer install = instqueue::defaultInstaller();
  install.name = "Install";
  install.library = testsupport::builtLibrary("libinstconduit.so");
  ASSERT_TRUE(instqueue::putInstaller(install));
  ASSERT_TRUE(conduitreg::setBackupLibrary(testsupport::builtLibrary("libbackconduit.so")));

  const QString error = syncOnce(t);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  const QString user = t.userFolder("Pat Doe");
  const QStringList both = conduittest::handheldExpenses(t.deviceFolder());
  ASSERT_EQ(both.size(), 2);
  EXPECT_EQ(conduittest::expenseFileRecords(user + "/Expense/EXPENSE.DAT"), both);
  // The memo and test applications have no conduit here: their databases are backed up
  // (the expense conduit served its own).
  for (const char* image : {"MemoDB.HDB", "TestDB.HDB"})
    EXPECT_TRUE(QFile::exists(user + "/Backup/" + image)) << image;
  const QString log = t.readLog("Pat Doe");
  EXPECT_TRUE(log.contains("OK Expense")) << log.toStdString();
  EXPECT_EQ(t.device()->user().lastPcId, uint32_t(CondRegReadPcId()));

  // The memo database is lost on the handheld; its image is queued for install.
  ASSERT_EQ(InstQQueueFile("Pat Doe", QFile::encodeName(user + "/Backup/MemoDB.HDB").constData()), 0);
  {
    auto device = t.device();
    ASSERT_EQ(device->deleteDatabase("MemoDB"), 0u);
    ASSERT_TRUE(device->save());
  }
  const QString again = syncOnce(t);
  ASSERT_TRUE(again.isEmpty()) << again.toStdString();
  auto device = t.device();
  handheld::Database* memo = device->findDatabase("MemoDB");
  ASSERT_TRUE(memo) << t.readLog("Pat Doe").toStdString();
  ASSERT_EQ(memo->liveRecordCount(), 5);
  EXPECT_EQ(memo->recordAt(0)->data, QByteArray("record 0"));
  EXPECT_FALSE(QFile::exists(user + "/Install/MemoDB.HDB"));
  EXPECT_TRUE(t.readLog("Pat Doe").contains("Installed file")) << t.readLog("Pat Doe").toStdString();
}
