// The relay to a Primary PC with two vexlink processes, each with its own settings: the
// relaying PC on 127.0.0.1 with the handheld on its pseudo-terminal, the Primary PC on
// 127.0.0.2. The Primary PC must prove the user's password form before anything is
// forwarded, and a relay that breaks does not count as a success.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include "commlayer/testkit.h"
#include "conduitreg/conduitreg.h"
#include "conduitreg/registry.h"
#include "deskcore/usermgr.h"
#include "handheld/device.h"
#include "operation_fixture.h"
#include "orvocmn/orvocmn.h"
#include "password/scramble.h"
#include "platform/ipc.h"
#include "platform/settings.h"
#include "testkit/handheldprocess.h"
#include "testsupport/testenv.h"

using namespace vxtest;

namespace {

bool serveUntil(const std::function<bool()>& done, int ms = 30000) {
  QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// One PC: its own settings, runtime and data folders, and its desktop root.
class Pc {
 public:
  // `local`: the PC has a handheld on its serial line (else no local transport, whose
  // missing port would stop the start-up at a message box).
  Pc(const QString& address, quint16 port, bool local) {
    activate();
    CmnWriteSettingInt("Vexlink Manager", "Local", local ? 1 : 0);
    CmnWriteSettingString("Core", "Path", QFile::encodeName(root()).constData());
    CmnWriteSettingInt("Vexlink Manager", "Network", 1);
    CmnWriteSettingString("Vexlink Manager", "IPAddress", address.toUtf8().constData());
    CmnWriteSettingInt("Vexlink Manager", "NetworkPort", port);
    CmnWriteSettingInt("Vexlink Manager", "DefaultDismissTime", 1);
  }
  ~Pc() { stop(); }

  // Points this process's settings at this PC.
  void activate() const {
    qputenv("ORVO_CONFIG_HOME", QFile::encodeName(env_.configHome()));
    qputenv("ORVO_RUNTIME_DIR", QFile::encodeName(env_.runtimeDir()));
    qputenv("ORVO_DATA_HOME", QFile::encodeName(env_.dataHome()));
    platform::SettingsStore::resetInstance();
  }
  QString root() const { return env_.desktopRoot(); }
  QString path(const QString& relative) const { return env_.path(relative); }

  void addUser(const QByteArray& password = {}) {
    activate();
    CUserMgr users;
    users.SetDirectory(root());
    auto user = std::make_unique<CUser>();
    user->SetName("Pat Doe");
    user->SetID(4711);
    user->SetInstall(1);
    if (!password.isEmpty()) user->SetPassword(password);
    ASSERT_EQ(users.AddUser(user.get()), UserErrorNone);
    user.release();
    ASSERT_EQ(users.SaveUsers(), UserErrorNone);
  }
  void addConduit() {
    activate();
    conduitreg::ConduitEntry e;
    e.creator = "tstc";
    e.library = conduitLibrary("vxtest_records");
    e.directory = "test";
    e.localFile = "test.dat";
    e.handheldDbs = "TestDB";
    e.priority = 2;
    ASSERT_TRUE(conduitreg::putConduit(e));
  }
  QString userFile(const QString& relative) const {
    CUserMgr users;
    users.SetDirectory(root());
    CUser* user = nullptr;
    users.FindName("Pat Doe", user);
    return user ? users.SafeUserFolderPath(user->GetDirectory()) + "/" + relative : QString();
  }

  void start() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ORVO_CONFIG_HOME", env_.configHome());
    environment.insert("ORVO_RUNTIME_DIR", env_.runtimeDir());
    environment.insert("ORVO_DATA_HOME", env_.dataHome());
    process.setProcessEnvironment(environment);
    process.setProgram(testsupport::builtProgram("vexlink"));
    process.setArguments({"-v"});
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    activate();
    ASSERT_TRUE(serveUntil([this] {
      return process.state() == QProcess::NotRunning || bool(platform::FindWindow("Albatross"));
    }));
    ASSERT_NE(process.state(), QProcess::NotRunning)
        << QString::fromLocal8Bit(process.readAll()).toStdString();
  }
  void stop() {
    if (process.state() == QProcess::NotRunning) return;
    activate();
    platform::SendMessage(platform::FindWindow("Albatross"), 0xBEC5, 1, 0, 10000);
    if (!process.waitForFinished(20000)) process.kill();
    process.waitForFinished(5000);
  }

  QProcess process;

 private:
  testsupport::TestEnvironment env_;
};

// The relaying PC, the Primary PC and the handheld, which names the Primary PC by its
// address ("!!").
struct Relay {
  quint16 port = commlayer::testkit::freePort();
  Pc relaying{"127.0.0.1", port, true};
  Pc primary{"127.0.0.2", port, false};
  QString device = relaying.path("handheld");

  void makeHandheld(bool peerhop, int records = 5, int lineSpeed = 0) {
    HandheldSetup setup;
    setup.network = true;
    setup.peerhop = peerhop;
    setup.primaryName = "!!";
    setup.primaryAddress = "127.0.0.2";
    setup.records = records;
    setup.lineSpeed = lineSpeed;
    makeHandheldIn(device, setup);
  }
  // Runs the handheld against the relaying PC; `during` runs while it syncs.
  void run(const std::function<void()>& during = {}) {
    simtest::HandheldProcess hh(device, {"--pty", "--wait", "30", "--timeout", "20"});
    const QString pty = hh.ptyPath();
    ASSERT_FALSE(pty.isEmpty());
    relaying.activate();
    CondRegWriteCoreString(0, pty.toUtf8().constData());
    relaying.start();
    if (during) during();
    hh.finish();
    // The relaying PC's operation is over once its log is written (the spool goes).
    EXPECT_TRUE(serveUntil([this] { return !QFile::exists(relaying.root() + "/Vexlink.Log.spool"); }));
    relaying.stop();
    EXPECT_EQ(relaying.process.exitStatus(), QProcess::NormalExit);
    primary.stop();
  }
  int endStatus() const { return handheld::Device::open(device)->session().lastEndStatus; }
  QByteArray handheldLog() const { return handheld::Device::open(device)->log(); }
};

}  // namespace

TEST(Relay, TheOperationRunsOnThePrimaryPc) {
  Relay r;
  r.makeHandheld(true);
  r.primary.addUser();
  r.primary.addConduit();
  r.primary.start();
  r.run();
  EXPECT_EQ(r.endStatus(), 0) << readText(r.relaying.root() + "/Vexlink.Log").toStdString()
                              << readText(r.primary.root() + "/Vexlink.Log").toStdString();
  EXPECT_EQ(readText(r.primary.userFile("test/records.txt")),
            "record 0\nrecord 1\nrecord 2\nrecord 3\nrecord 4\n");
  const QString log = readText(r.primary.userFile("Vexlink.Log"));
  EXPECT_TRUE(log.contains("Vexlink operation complete")) << log.toStdString();
  // The handheld now carries the Primary PC's id.
  r.primary.activate();
  EXPECT_EQ(handheld::Device::open(r.device)->user().lastPcId, uint32_t(CondRegReadPcId()));
}

TEST(Relay, APrimaryPcThatCannotProveThePasswordGetsNothing) {
  Relay r;
  r.makeHandheld(true);
  r.primary.addUser(password::scramble("other", 4711, "Pat Doe"));  // the handheld has none
  r.primary.addConduit();
  r.primary.start();
  r.run();
  EXPECT_EQ(r.endStatus(), 3);
  EXPECT_TRUE(readText(r.primary.userFile("test/records.txt")).isEmpty());
  const QString log = readText(r.relaying.root() + "/Vexlink.Log");
  EXPECT_TRUE(log.contains("did not prove the user's password")) << log.toStdString();
  EXPECT_TRUE(r.handheldLog().contains("Primary PC did not prove"));
}

TEST(Relay, APrimaryPcKilledMidwayFailsTheRelay) {
  Relay r;
  r.makeHandheld(true, 400, 19200);
  r.primary.addUser();
  r.primary.addConduit();
  r.primary.start();
  r.run([&] {
    // Killed once its operation is under way (its log spool has the start).
    ASSERT_TRUE(
        serveUntil([&] { return readText(r.primary.root() + "/Vexlink.Log.spool").contains("started"); }));
    r.primary.process.kill();
    r.primary.process.waitForFinished(5000);
  });
  EXPECT_EQ(r.endStatus(), 3);
  const QString log = readText(r.relaying.root() + "/Vexlink.Log");
  EXPECT_TRUE(log.contains("The relay to the Primary PC 127.0.0.2 ended before the operation did."))
      << log.toStdString();
  EXPECT_TRUE(log.contains("Connection is lost")) << log.toStdString();
}

TEST(Relay, PeerhopOffWithAnAccountSynchronisesHere) {
  Relay r;
  r.makeHandheld(false);
  r.relaying.addUser();
  r.relaying.addConduit();
  r.primary.addUser();
  r.primary.addConduit();
  r.primary.start();
  r.run();
  EXPECT_EQ(r.endStatus(), 0);
  EXPECT_FALSE(readText(r.relaying.userFile("test/records.txt")).isEmpty());
  EXPECT_TRUE(readText(r.primary.userFile("test/records.txt")).isEmpty());
}

TEST(Relay, PeerhopOffWithoutAnAccountAsksAndALeftQuestionEndsTheOperation) {
  Relay r;
  r.makeHandheld(false);
  r.relaying.addConduit();
  r.run();  // the question (20038) ends itself after the dismiss time
  EXPECT_EQ(r.endStatus(), 3);
  EXPECT_TRUE(r.handheldLog().contains("no response to a Peerhop or Local Sync prompt"));
}
