// The suite's road as its run command drives it (scripts/demo.sh on this build, in a
// private world): the demo handheld's expenses reach the demo user's EXPENSE.DAT through
// one Vexlink operation of a vexlink process over the network, and the desktop program
// starts on that user and leaves a picture of its window. A second run, after a change on
// the handheld, brings the change.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include "commlayer/testkit.h"
#include "conduitreg/conduitreg.h"
#include "deskcore/user.h"
#include "deskcore/usermgr.h"
#include "expensedata.h"
#include "handheld/device.h"
#include "rectables/expense.h"
#include "testsupport/testenv.h"

namespace {

struct ScriptRun {
  int exitCode = -1;  // -1 when it did not end by itself
  QString output;
};

class Road : public ::testing::Test {
 protected:
  QString demoDir() const { return env.root() + "/demo"; }
  QString desktopRoot() const { return env.dataHome() + "/desktop"; }
  QString device() const { return env.dataHome() + "/handheld"; }

  // The run command's road, as a person without a display gets it.
  ScriptRun runDemo() {
    QProcessEnvironment vars = QProcessEnvironment::systemEnvironment();
    vars.insert("ORVO_BUILD_DIR", ORVO_TEST_BUILD_DIR);
    vars.insert("ORVO_DEMO_DIR", demoDir());
    vars.insert("ORVO_DEMO_PORT", QString::number(port));
    vars.insert("QT_QPA_PLATFORM", "offscreen");
    vars.remove("DISPLAY");
    vars.remove("WAYLAND_DISPLAY");
    QProcess script;
    script.setProcessEnvironment(vars);
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start("bash", {QStringLiteral(ORVO_TEST_SOURCE_DIR "/scripts/demo.sh")});
    ScriptRun run;
    if (!script.waitForFinished(150000)) {
      script.kill();
      script.waitForFinished(5000);
    } else if (script.exitStatus() == QProcess::NormalExit) {
      run.exitCode = script.exitCode();
    }
    run.output = QString::fromLocal8Bit(script.readAll());
    return run;
  }

  QString userFolder() {
    CUserMgr users;
    users.SetDirectory(desktopRoot());
    CUser* user = nullptr;
    users.FindName(QStringLiteral("Demo User"), user);
    return user ? users.SafeUserFolderPath(user->GetDirectory()) : QString();
  }

  // "vendor type payment city|attendees|note" of each record, in the file's order.
  static QStringList expenseDetails(const QString& path) {
    rectables::CExpenseTable table;
    QStringList out;
    EXPECT_EQ(table.OpenFrom(path), 0) << path.toStdString();
    rectables::CExpenseRecord r(table);
    rectables::CBaseIterator it(table);
    for (long rc = it.FindFirst(r, 1); rc == 0; rc = it.FindNext(r, 1))
      out << QStringLiteral("%1 %2 %3 %4|%5|%6")
                 .arg(r.GetVendor())
                 .arg(r.GetExpenseType())
                 .arg(r.GetPaymentType())
                 .arg(r.GetCity(), r.GetAttendees(), r.GetNote());
    return out;
  }

  static QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  testsupport::TestEnvironment env;
  const quint16 port = commlayer::testkit::freePort();
};

}  // namespace

TEST_F(Road, TheHandheldsExpensesReachTheDesktopThroughTheManager) {
  const ScriptRun first = runDemo();
  ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
  EXPECT_TRUE(first.output.contains("registered the expense, install and backup conduits"))
      << first.output.toStdString();

  // The installer's first user was made and took the handheld's id at the operation.
  CUserMgr users;
  ASSERT_EQ(users.SetDirectory(desktopRoot()), UserErrorNone);
  ASSERT_EQ(users.GetCount(), 1);
  CUser* user = nullptr;
  users.FindName(QStringLiteral("Demo User"), user);
  ASSERT_TRUE(user);
  EXPECT_EQ(user->GetID(), 4711u);
  EXPECT_TRUE(user->IsInstalled());
  const QString folder = userFolder();
  ASSERT_FALSE(folder.isEmpty());

  const QStringList expected{"Cafe am Markt 38.20 2026-12-2 2", "City Cabs 24.50 2026-12-1 1",
                             "Hotel am Park 210.00 2026-12-3 1"};
  EXPECT_EQ(conduittest::handheldExpenses(device()), expected);
  EXPECT_EQ(conduittest::expenseFileRecords(folder + "/Expense/EXPENSE.DAT"), expected);
  // The fields beyond the list's columns came over whole.
  EXPECT_EQ(expenseDetails(folder + "/Expense/EXPENSE.DAT"),
            (QStringList{"City Cabs 23 1 Berlin||To the airport", "Cafe am Markt 15 3 Berlin|A. Client|",
                         "Hotel am Park 10 6 Berlin||Two nights"}));
  const QString log = readText(folder + "/Vexlink.Log");
  EXPECT_TRUE(log.contains("Vexlink operation started")) << log.toStdString();
  EXPECT_TRUE(log.contains("OK Expense")) << log.toStdString();
  // Each conduit run shows as its own closing line only, never as a bare "OK ".
  EXPECT_FALSE(log.contains(QRegularExpression("^OK $", QRegularExpression::MultilineOption)))
      << log.toStdString();
  // The memo, which no conduit keeps, was backed up as an image.
  EXPECT_TRUE(QFile::exists(folder + "/Backup/Memo_DB.HDB")) << log.toStdString();
  // The handheld carries this PC's id: the operation ended with the write-back.
  auto hh = handheld::Device::open(device());
  ASSERT_TRUE(hh);
  EXPECT_EQ(hh->user().lastPcId, uint32_t(CondRegReadPcId()));

  // The calendar, which no conduit fills, got its sample events.
  EXPECT_TRUE(QFile::exists(folder + "/Calbook/DATE.DAT")) << first.output.toStdString();

  // The desktop started on the user's files and showed its window.
  const QString picture = demoDir() + "/orvo.png";
  EXPECT_TRUE(first.output.contains("orvo: main window picture saved to " + picture))
      << first.output.toStdString();
  const QImage shown(picture);
  ASSERT_FALSE(shown.isNull()) << first.output.toStdString();
  shown.save(testsupport::artifactDir() + "/road_desktop.png");

  // The second run keeps the demo world: a lunch added on the handheld arrives.
  hh->findDatabase("Expense DB")->userAdd(conduittest::expenseBytes(2026, 12, 4, "11.90", "Canteen"), 2);
  ASSERT_TRUE(hh->save());
  hh.reset();
  const ScriptRun second = runDemo();
  ASSERT_EQ(second.exitCode, 0) << second.output.toStdString();
  EXPECT_FALSE(second.output.contains("creating the demo handheld")) << second.output.toStdString();
  QStringList now = expected;
  now << "Canteen 11.90 2026-12-4 2";
  now.sort();
  EXPECT_EQ(conduittest::expenseFileRecords(folder + "/Expense/EXPENSE.DAT"), now);
  EXPECT_EQ(userFolder(), folder);
}
