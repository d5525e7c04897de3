// Real orvo processes in private folders: the calendar module opened for a demo user, a
// second start waking the first, the synchronisation manager found idle, busy or hung,
// and the manager started from Core\VexlinkPath and closed again at the end.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include "conduitreg/registry.h"
#include "deskcore/keywords.h"
#include "platform/ipc.h"
#include "platform/ui/dialog.h"
#include "rectables/calbook.h"
#include "rectables/rectables.h"
#include "shell/mainframe.h"
#include "shell/optionsdlg.h"
#include "shell/profile.h"
#include "shellworld.h"
#include "testsupport/modal.h"
#include "testsupport/testenv.h"

namespace {

using shelltest::ShellWorld;
using shelltest::testModule;

// The code stays -1 when the program did not finish in time or crashed, so a check against an
// expected exit code fails and err holds what there is to print.
struct ProgramRun {
  int code = -1;
  QString out;
  QString err;
};

// Runs a program of the suite to its end (at most a minute), with extra environment.
ProgramRun runProgram(const QString& program, const QStringList& arguments,
                      const QStringList& environment = {}) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Only the first "=" splits a pair, so a value may hold more of them: "A=b=c" sets A to "b=c". A
  // pair that ends in "=" sets an empty value, which is not the same as leaving the variable
  // unset.
  for (const QString& pair : environment) env.insert(pair.section('=', 0, 0), pair.section('=', 1));
  process.setProcessEnvironment(env);
  process.start(program, arguments);
  ProgramRun run;
  // waitForFinished also gives false when the program could not be started, so that case is
  // reported as "did not end" too. The kill and the second wait make sure that no process is left
  // behind, and the code keeps its -1.
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    run.err = "did not end";
    return run;
  }
  // QProcess gives a meaningful exit code only after a normal exit; a crash is turned into -1 so
  // that it cannot pass for a 0.
  run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

ProgramRun runOrvo(const QStringList& environment = {}) {
  return runProgram(testsupport::builtProgram("orvo"), {}, environment);
}

// Tells whether a desktop is up and handling messages: its window must be found and must answer
// the message with the message's own number. A missing window, no answer or another value all give
// false, so the function can be polled while a desktop is still starting.
bool desktopAnswers() {
  const platform::RemoteWindow window = platform::FindWindow("Gull RX-7");
  const auto answer = window ? platform::SendMessage(window, 0xBEC4, 0, 0, 1000) : std::nullopt;
  return answer && *answer == 0xBEC4;
}

// A fake manager that runs while the object lives.
class FakeManager {
 public:
  // The peer prints "ready" only after it has begun to listen, so waiting for that line keeps a
  // test from starting the desktop too early. A refused listen prints another line and silence
  // gives an empty one; both leave ready() false.
  explicit FakeManager(const QString& mode) {
    m_process.start(SHELL_PEER, {"manager", mode});
    m_process.waitForReadyRead(20000);
    m_ready = m_process.readLine().trimmed() == "ready";
  }
  // The process is killed, not asked to close, because in "hang" mode it never reads a message.
  // The wait ensures that it is gone before the next case starts a manager of its own.
  ~FakeManager() {
    m_process.kill();
    m_process.waitForFinished();
  }
  bool ready() const { return m_ready; }

 private:
  QProcess m_process;
  bool m_ready = false;
};

TEST(Process, TheCalendarModuleOpensForTheDemoUser) {
  ShellWorld world;
  const QString calendar = testsupport::builtLibrary("libcalbook.so");
  ASSERT_TRUE(QFileInfo::exists(calendar));
  conduitreg::ModuleEntry entry{"date", calendar, "Calbook", "DATE.DAT"};
  ASSERT_TRUE(conduitreg::putModule(entry));
  const ProgramRun made =
      runProgram(testsupport::builtProgram("orvo-demo-data"),
                 {"--root", world.env.desktopRoot(), "--user", "Demo User", "--events", "25"});
  ASSERT_EQ(made.code, 0) << made.err.toStdString();
  // The path is built from the user's entry in the saved user list, so it can be asked for only
  // after the demo data program has run; for an unknown user dataFile gives an empty string.
  const QString dateFile = world.dataFile("Demo User", "Calbook", "DATE.DAT");
  ASSERT_TRUE(QFileInfo::exists(dateFile)) << made.out.toStdString();

  const QString picture = testsupport::artifactDir() + "/shell_orvo_calendar.png";
  // A picture left by an earlier run would satisfy the check below even if this run saved none.
  QFile::remove(picture);
  const ProgramRun run = runOrvo({"ORVO_SNAPSHOT=" + picture});
  ASSERT_EQ(run.code, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains("orvo: main window picture saved to " + picture));
  EXPECT_FALSE(QImage(picture).isNull());
  // Closed as a user closes it: the calendar saved its events, the user is remembered.
  rectables::InitTables5DLL();
  rectables::CCalBkTable table;
  ASSERT_EQ(table.OpenFrom(dateFile), 0);
  // The count must equal the 25 events asked for above: the desktop has opened and closed the file
  // since, and a save that lost or doubled events would show here.
  EXPECT_EQ(table.GetRecordCount(), 25);
  EXPECT_EQ(shell::profile::readString(IDS_KW_PREFERENCES, IDS_KW_LASTUSERNAME), "Demo User");
}

// Start-up timing (the start-up benchmark reads it): the first paint's line comes before
// the picture is taken, with the processor time used so far; without the variable there
// is no such line.
TEST(Process, TheFirstPaintIsTimedBeforeThePictureWhenAskedFor) {
  ShellWorld world;
  world.registerModule("memo", testModule("shelltestmemo"));
  world.addUser("Pat");
  const QString picture = world.env.path("shot.png");
  // With the multiline option ^ and $ match at each line's ends, so the timing line is found
  // wherever it stands in the output but must fill its line.
  const QRegularExpression timing(QStringLiteral("^first paint after (\\d+) us of processor time$"),
                                  QRegularExpression::MultilineOption);
  const ProgramRun timed = runOrvo({"ORVO_SNAPSHOT=" + picture, "ORVO_SNAPSHOT_TIMING=1"});
  ASSERT_EQ(timed.code, 0) << timed.err.toStdString();
  const QRegularExpressionMatch line = timing.match(timed.out);
  ASSERT_TRUE(line.hasMatch()) << timed.out.toStdString();
  EXPECT_GT(line.captured(1).toLongLong(), 0);
  const qsizetype saved = timed.out.indexOf("orvo: main window picture saved to " + picture);
  ASSERT_GE(saved, 0) << timed.out.toStdString();
  // Both numbers are offsets into the same output, so the smaller one was printed first.
  EXPECT_LT(line.capturedStart(), saved);

  const ProgramRun plain = runOrvo({"ORVO_SNAPSHOT=" + picture});
  ASSERT_EQ(plain.code, 0) << plain.err.toStdString();
  EXPECT_TRUE(plain.out.contains("orvo: main window picture saved to " + picture));
  EXPECT_FALSE(timing.match(plain.out).hasMatch()) << plain.out.toStdString();
}

TEST(Process, TheStartupModuleChosenInTheOptionsOpensFirstAtTheNextStart) {
  ShellWorld world;
  world.registerModule("memo", testModule("shelltestmemo"));
  world.registerModule("page", testModule("shelltestpage"), "PAGED.DAT");
  world.addUser("Pat");
  ASSERT_TRUE(world.start());
  // The handler is set before the command is sent, because the options sheet is modal and has to
  // be answered while it is open.
  testsupport::onNextModal([](QWidget* sheet) {
    auto* combo = platform::findControl<QComboBox>(sheet, shell::CMainConfigPage::kStartupId);
    ASSERT_NE(combo, nullptr);
    // findText compares the whole entry, ampersand included; with no match it gives -1, which
    // would clear the choice instead of making one.
    combo->setCurrentIndex(combo->findText("&Paged"));
    static_cast<QDialog*>(sheet)->accept();
  });
  world.frame().OnCommand(shell::ID_OPTIONS, 0);
  // The desktop in this process ends before the separate one starts, so the choice can reach the
  // new process only through the saved settings.
  world.stop();

  // The trace kept as an application property belongs to this process; a module loaded by the
  // separate program has to write its lines to a file to be seen here.
  const QString trace = world.env.path("trace.txt");
  const QString picture = testsupport::artifactDir() + "/shell_orvo_startup_module.png";
  const ProgramRun run = runOrvo({"ORVO_SNAPSHOT=" + picture, "SHELL_TEST_TRACE=" + trace});
  ASSERT_EQ(run.code, 0) << run.err.toStdString();
  QFile file(trace);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  const QStringList activated = lines.filter(":active");
  ASSERT_FALSE(activated.isEmpty()) << lines.join('\n').toStdString();
  // Memo is registered first and would be the view shown by default, so it must neither come
  // before Paged nor be activated at all.
  EXPECT_EQ(activated.first(), "Paged:active");
  EXPECT_FALSE(activated.contains("Memo:active"));
}

TEST(Process, ASecondStartWakesTheFirstAndEnds) {
  ShellWorld world;
  world.registerModule("memo", testModule("shelltestmemo"));
  world.addUser("Pat");
  QProcess first;
  first.start(testsupport::builtProgram("orvo"), {});
  // start() returns before the program is up, so the window is polled for up to 30 seconds.
  // Starting the second program earlier could let it find no desktop to wake.
  ASSERT_TRUE(QTest::qWaitFor(desktopAnswers, 30000));
  // No picture is asked for here, so a second program that opened a window of its own would stay
  // open until the time-out and come back with -1 instead of 0.
  const ProgramRun second = runOrvo();
  EXPECT_EQ(second.code, 0) << second.err.toStdString();
  EXPECT_EQ(first.state(), QProcess::Running);
  EXPECT_TRUE(desktopAnswers());
  // Nothing closes the first desktop's window, so it has to be killed.
  first.kill();
  first.waitForFinished();
}

struct ManagerCase {
  const char* mode;
  int exitCode;
  const char* text;  // the refusal shown, or null
};

class ManagerStates : public testing::TestWithParam<ManagerCase> {};

TEST_P(ManagerStates, AStartDuringAnOperationIsRefused) {
  const ManagerCase& c = GetParam();
  ShellWorld world;
  world.registerModule("memo", testModule("shelltestmemo"));
  world.addUser("Pat");
  FakeManager manager(c.mode);
  ASSERT_TRUE(manager.ready());
  // The single "ok" answers the refusal box. The other cases pass an empty list, since no box is
  // expected in them.
  const ProgramRun run = runOrvo({c.text ? "ORVO_MESSAGEBOX_ANSWERS=ok" : "ORVO_MESSAGEBOX_ANSWERS=",
                                  "ORVO_SNAPSHOT=" + world.env.path("shot.png")});
  EXPECT_EQ(run.code, c.exitCode) << run.err.toStdString();
  if (c.text) EXPECT_TRUE(run.err.contains(c.text)) << run.err.toStdString();
  // The picture's path lies in this case's own folder, so the file exists only if this run got as
  // far as a main window; a refused start must leave none.
  EXPECT_EQ(QFileInfo::exists(world.env.path("shot.png")), c.exitCode == 0);
}

// The mode is both the peer's argument and the end of the test's name, and GoogleTest accepts only
// letters, digits and underscores there, with no duplicates.
INSTANTIATE_TEST_SUITE_P(
    Shell, ManagerStates,
    testing::Values(
        ManagerCase{"idle", 0, nullptr},
        ManagerCase{"busy", 1, "You cannot start the Orvo Desktop while a Vexlink operation is in progress."},
        // A hung manager costs the time-out and does not count as busy.
        ManagerCase{"hang", 0, nullptr}),
    [](const testing::TestParamInfo<ManagerCase>& info) { return std::string(info.param.mode); });

TEST(Process, ActivityOneStartsTheManagerAndClosesItAtTheEnd) {
  // Each pass builds its own world, so the damaged list and the log of one pass do not reach the
  // other.
  for (const bool refused : {false, true}) {
    ShellWorld world;
    world.registerModule("memo", testModule("shelltestmemo"));
    world.addUser("Pat");
    shell::profile::writeInt(IDS_KW_VEXLINKMANAGER, IDS_KW_ACTIVITY, 1);
    // The path carries no arguments, and without arguments the peer acts as an idle manager.
    shell::profile::writeString(IDS_KW_CORE, IDS_KW_VEXLINKPATH, SHELL_PEER);
    if (refused) {
      // A damaged user list answered No: the program ends, and so does the manager.
      QFile file(world.usersFile());
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("damaged");
    }
    // The manager is a child of the desktop and not of this test, so its lines are read from a log
    // file instead of its output.
    const QString log = world.env.path("manager.log");
    const ProgramRun run =
        runOrvo({"SHELL_PEER_LOG=" + log, refused ? "ORVO_MESSAGEBOX_ANSWERS=no" : "ORVO_MESSAGEBOX_ANSWERS=",
                 "ORVO_SNAPSHOT=" + world.env.path("shot.png")});
    EXPECT_EQ(run.code, refused ? 1 : 0) << run.err.toStdString();
    QFile lines(log);
    ASSERT_TRUE(lines.open(QIODevice::ReadOnly));
    // The whole list is compared: a second start, a second close or a request of another kind
    // would add a line, and a manager left running would lack "close".
    EXPECT_EQ(QString::fromUtf8(lines.readAll()).split('\n', Qt::SkipEmptyParts),
              (QStringList{"ready", "close"}));
  }
}

}  // namespace
