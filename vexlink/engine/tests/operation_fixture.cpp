/*
 * Runs the engine in this process against a handheld in a process of its own. A test first makes
 * the handheld's folder, the desktop users and the conduits; a run method then writes the
 * transport settings, opens the engine and hands over to poll, which waits for one operation and
 * returns its result. Both sides leave their state in files, and the reading methods at the end
 * look there rather than in the engine's memory.
 */
#include "operation_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include "commlayer/testkit.h"
#include "conduitreg/conduitreg.h"
#include "deskcore/usermgr.h"
#include "orvocmn/orvocmn.h"
#include "password/scramble.h"
#include "platform/codepage.h"
#include "synclog/synclog.h"
#include "testkit/handheldprocess.h"
#include "testsupport/testenv.h"

namespace vxtest {

// A file that is missing or cannot be opened reads as empty text, so tests can check for no output
// without looking for the file first.
QString readText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

OperationTest::OperationTest() : engine_(std::make_unique<vexlink::CVexlinkEngine>()) {
  engine_->SetView(&view);
  engine_->SetPrompts(&prompts);
}

OperationTest::~OperationTest() {
  // The engine holds pointers to the view and the prompts, so it goes while both still exist;
  // after that nothing can ask a question, and whatever is left in the script was never asked.
  engine_.reset();
  EXPECT_TRUE(prompts.script.empty()) << "questions scripted but not asked: " << prompts.script.size();
}

// Builds the device in memory and writes it to the folder only with the save at the end. A failed
// assertion returns early, and then the folder lacks what was still to come.
void makeHandheldIn(const QString& folder, const HandheldSetup& s) {
  handheld::DeviceSetup setup;
  setup.user.name = s.name;
  setup.user.userId = s.userId;
  setup.user.lastPcId = s.lastPcId;
  // The password is scrambled with the id and the raw name bytes; an empty one is left unset
  // rather than scrambled.
  if (!s.password.isEmpty()) setup.user.password = password::scramble(s.password, s.userId, s.name);
  setup.system.productMajor = quint16(s.productMajor);
  setup.system.productMinor = quint16(s.productMinor);
  setup.networkFeature = s.network;
  auto device = handheld::Device::create(folder, setup);
  ASSERT_TRUE(device);
  const struct {
    const char* app;
    const char* db;
    uint32_t creator;
  } apps[] = {{"Memo Pad", "MemoDB", kMemoCreator}, {"Test App", "TestDB", kTestCreator}};
  for (const auto& a : apps) {
    handheld::DatabaseInfo app;
    app.name = a.app;
    app.type = 0x6170706C;  // 'appl'
    app.creator = a.creator;
    app.attributes = handheld::dbattr::kResource;
    ASSERT_TRUE(device->createDatabase(app));
    handheld::DatabaseInfo data;
    data.name = a.db;
    data.type = 0x44415441;  // 'DATA'
    data.creator = a.creator;
    data.attributes = handheld::dbattr::kBackup;
    handheld::Database* db = device->createDatabase(data);
    ASSERT_TRUE(db);
    // Records are numbered from 0, so the default of five gives record 0 to record 4.
    for (int i = 0; i < s.records; ++i) db->userAdd("record " + QByteArray::number(i), 0);
  }
  if (s.network) {
    handheld::DatabaseInfo app;
    app.name = "Network Vexlink";
    app.type = 0x6874616C;     // 'htal'
    app.creator = 0x68746370;  // 'htcp'
    app.attributes = handheld::dbattr::kResource;
    ASSERT_TRUE(device->createDatabase(app));
    handheld::NetworkSettings net;
    net.peerhop = s.peerhop;
    net.primaryPcName = s.primaryName;
    net.primaryPcAddress = s.primaryAddress;
    device->setNetwork(net);
  }
  // A speed of 0 sets no limit on the line.
  if (s.lineSpeed > 0) {
    handheld::FaultConfig faults;
    faults.baudLimit = s.lineSpeed;
    device->setFaults(faults);
  }
  ASSERT_TRUE(device->save());
}

void OperationTest::makeHandheld(const HandheldSetup& s) { makeHandheldIn(deviceFolder(), s); }

std::unique_ptr<handheld::Device> OperationTest::device() const {
  return handheld::Device::open(deviceFolder());
}

void OperationTest::registerConduits(const QString& testConduit, bool memo) {
  world_.addConduit("tstc", conduitLibrary(testConduit), 2, QStringLiteral("test"), QStringLiteral("TestDB"));
  if (memo)
    world_.addConduit("memo", testsupport::builtLibrary(QStringLiteral("libtestmemoconduit.so")), 1,
                      QStringLiteral("memo"), QStringLiteral("MemoDB"));
}

void OperationTest::addDesktopUser(const QString& name, uint32_t id, bool installed, const QString& pw) {
  CUserMgr users;
  users.SetDirectory(world_.root());
  auto user = std::make_unique<CUser>();
  user->SetName(name);
  user->SetID(id);
  user->SetInstall(installed ? 1 : 0);
  // The name goes in as Windows-1252 bytes, since the handheld's side scrambles with its name
  // bytes; other bytes for an accented letter could give another form of the same password.
  if (!pw.isEmpty()) user->SetPassword(password::scramble(pw, id, platform::toCp1252(name)));
  // The list owns the user once it is added, so the pointer is released only after this check; on
  // a failure the unique_ptr still deletes the user.
  ASSERT_EQ(users.AddUser(user.get()), UserErrorNone);
  user.release();
  ASSERT_EQ(users.SaveUsers(), UserErrorNone);
}

int32_t OperationTest::run(const QStringList& extra) {
  simtest::HandheldProcess hh(deviceFolder(),
                              QStringList{"--pty", "--wait", "30", "--timeout", "30"} + extra);
  const QString pty = hh.ptyPath();
  if (pty.isEmpty()) {
    ADD_FAILURE() << "no pseudo-terminal: " << hh.output().toStdString();
    return -1;
  }
  // The path is known only once the handheld process has its terminal, and it has to be in the
  // settings before openEngine runs.
  CondRegWriteCoreString(0, pty.toUtf8().constData());
  if (!openEngine()) return -1;
  return poll(hh);
}

int32_t OperationTest::runOverNetwork(const QString& from) {
  const quint16 port = commlayer::testkit::freePort();
  // Local is switched off so that the handheld is met over TCP and not on the local line.
  CmnWriteSettingInt("Vexlink Manager", "Local", 0);
  CmnWriteSettingInt("Vexlink Manager", "Network", 1);
  CmnWriteSettingInt("Vexlink Manager", "NetworkPort", port);
  QStringList args{"--tcp", QStringLiteral("127.0.0.1:%1").arg(port), "--wait", "30", "--timeout", "30"};
  if (!from.isEmpty()) args << "--from" << from;
  // The transport listens before the handheld knocks.
  if (!openEngine()) return -1;
  simtest::HandheldProcess hh(deviceFolder(), args);
  return poll(hh, true);
}

int32_t OperationTest::runOverModem() {
  simtest::HandheldProcess hh(deviceFolder(),
                              {"--pty", "--modem", "answer", "--wait", "30", "--timeout", "30"});
  const QString pty = hh.ptyPath();
  if (pty.isEmpty()) {
    ADD_FAILURE() << "no pseudo-terminal: " << hh.output().toStdString();
    return -1;
  }
  // The modem's line is stored under index 1, the direct line in run under index 0.
  CondRegWriteCoreString(1, pty.toUtf8().constData());
  CmnWriteSettingInt("Vexlink Manager", "Local", 0);
  CmnWriteSettingInt("Vexlink Manager", "Modem", 1);
  CmnWriteSettingInt("Vexlink Manager", "ModemType", 2);
  if (!openEngine()) return -1;
  return poll(hh);
}

// Settings and users are read afresh here, so whatever a test writes to them beforehand takes
// effect, and a run list built after them sees both.
bool OperationTest::openEngine() {
  engine_->ReadSettings();
  engine_->LoadUsers();
  engine_->BuildRunLists();
  if (!engine_->OpenTransports(true)) {
    ADD_FAILURE() << "no transport: " << prompts.messages.join('\n').toStdString();
    return false;
  }
  return true;
}

// Returns the engine's last result, or kNotTaken when the progress never opened. Only the network
// run may end that way without failing the test, because a refused connection is a proper outcome
// there.
int32_t OperationTest::poll(simtest::HandheldProcess& hh, bool mayBeRefused) {
  // The engine polls its transports on its own timer, as in the program; the whole
  // operation runs inside the tick that finds the knock. The wait ends when the progress
  // opens (the loop quits once that tick is done), when the handheld gives up and ends,
  // or at the guard, which only a broken run reaches.
  const int before = view.opened;
  QEventLoop loop;
  view.onOpen = [&loop] { loop.quit(); };
  QObject::connect(&hh.process(), &QProcess::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  // A handheld that has already ended will not send its finished signal again, so the loop is
  // entered only while the process runs; otherwise it would sit until the sixty-second guard.
  if (!engine_->IsRunning() && !engine_->StartPolling())
    ADD_FAILURE() << "the engine's poll timer did not start";
  else if (hh.process().state() != QProcess::NotRunning)
    loop.exec();
  // The callback refers to the local event loop and must not outlive it.
  view.onOpen = nullptr;
  // The count is compared with its value at the start, not with zero, because one test may run
  // several operations.
  const bool taken = view.opened > before;
  if (!mayBeRefused) EXPECT_TRUE(taken) << "the handheld never knocked: " << hh.output().toStdString();
  engine_->StopPolling();
  engine_->CloseTransports();
  hh.finish();
  output_ = hh.output();
  return taken ? engine_->LastResult() : kNotTaken;
}

// Looks the user up in a fresh list from the desktop root, so the answer shows what was saved. An
// unknown name gives an empty path.
QString OperationTest::userFolder(const QString& name) const {
  CUserMgr users;
  users.SetDirectory(world_.root());
  CUser* user = nullptr;
  users.FindName(name, user);
  return user ? users.SafeUserFolderPath(user->GetDirectory()) : QString();
}

QString OperationTest::readLog(const QString& name) const {
  const QString folder = userFolder(name);
  // Without this check an unknown user would lead to /Vexlink.Log at the top of the file system.
  return folder.isEmpty() ? QString() : readText(folder + "/Vexlink.Log");
}

QString OperationTest::rootLog() const { return readText(world_.root() + "/Vexlink.Log"); }

QString OperationTest::testRecords(const QString& name) const {
  const QString folder = userFolder(name);
  return folder.isEmpty() ? QString() : readText(folder + "/test/records.txt");
}

}  // namespace vxtest
