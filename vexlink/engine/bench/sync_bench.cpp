// Vexlink operations measured whole, the engine in this process and orvo-handheld as a
// process, 10,000 records of 100 bytes through the test records conduit:
//  - a slow sync over a pseudo-terminal held to 115200 baud: the manager's CPU time
//    against the wall time of the operation (goal: 10 % at most);
//  - a fast sync of 10,000 changed records over TCP loopback against the raw link
//    transfer of the same records, read the same way, in the same run (goal: 1.5x).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <memory>

#include "commlayer/commlayer.h"
#include "commlayer/testkit.h"
#include "conduitreg/conduitreg.h"
#include "conduitreg/registry.h"
#include "deskcore/usermgr.h"
#include "handheld/device.h"
#include "orvocmn/orvocmn.h"
#include "platform/library.h"
#include "syncapi/syncapi.h"
#include "testkit/benchsupport.h"
#include "testkit/handheldprocess.h"
#include "testsupport/testenv.h"
#include "vexlink/conduitdll.h"
#include "vexlink/engine.h"
#include "vexlink/operationview.h"

namespace {

constexpr int kRecords = 10000;
constexpr int kPayload = 100;
constexpr uint32_t kCreator = 0x74737463;  // 'tstc'

// Only notes whether an operation began.
class CountingView : public vexlink::OperationView {
 public:
  void OpenProgress() override { ++opened; }
  void CloseProgress() override {}
  bool ProgressIsOpen() const override { return false; }
  void SetProgressStatus(const QString&) override {}
  void SetProgressUser(const QString&) override {}
  void SetProgressPicture(int) override {}
  void BringProgressToFront() override {}
  void ShowEndNotice(int, const QString&, CUserMgr*, CUser*) override {}
  void SetTrayTip(const QString&) override {}
  int opened = 0;
};

// A handheld with 10,000 changed records, a desktop user and the test conduit.
class World {
 public:
  explicit World(int lineSpeed) {
    CmnWriteSettingString("Core", "Path", QFile::encodeName(env_.desktopRoot()).constData());
    CondRegWritePcId(77);
    handheld::DeviceSetup setup;
    setup.user.name = "Pat Doe";
    setup.user.userId = 4711;
    setup.user.lastPcId = 55;  // another PC: the operation is a slow sync
    setup.networkFeature = false;
    auto device = handheld::Device::create(deviceFolder(), setup);
    handheld::DatabaseInfo app;
    app.name = "Test App";
    app.type = handheld::fourCC("appl");
    app.creator = kCreator;
    app.attributes = handheld::dbattr::kResource;
    device->createDatabase(app);
    handheld::DatabaseInfo data;
    data.name = "TestDB";
    data.type = handheld::fourCC("DATA");
    data.creator = kCreator;
    handheld::Database* db = device->createDatabase(data);
    for (int i = 0; i < kRecords; ++i) db->userAdd(QByteArray(kPayload - 1, char('a' + i % 26)), 0);
    handheld::FaultConfig faults;
    faults.baudLimit = lineSpeed;
    device->setFaults(faults);
    device->save();
    CUserMgr users;
    users.SetDirectory(env_.desktopRoot());
    auto user = std::make_unique<CUser>();
    user->SetName("Pat Doe");
    user->SetID(4711);
    user->SetInstall(1);
    users.AddUser(user.get());
    user.release();
    users.SaveUsers();
    conduitreg::ConduitEntry e;
    e.creator = "tstc";
    e.library = QStringLiteral(VEXLINK_TEST_CONDUIT_DIR "/libvxtest_records.so");
    e.directory = "test";
    e.localFile = "test.dat";
    e.handheldDbs = "TestDB";
    e.priority = 2;
    conduitreg::putConduit(e);
  }
  QString deviceFolder() const { return env_.path("handheld"); }
  QString recordsFile() const {
    CUserMgr users;
    users.SetDirectory(env_.desktopRoot());
    CUser* user = nullptr;
    users.FindName("Pat Doe", user);
    return user ? users.SafeUserFolderPath(user->GetDirectory()) + "/test/records.txt" : QString();
  }

 private:
  testsupport::TestEnvironment env_;
};

struct Measure {
  double wall = 0;
  double cpu = 0;
  bool ok = false;
};

// Polls until the handheld knocked, and times the operation that runs then.
Measure runOperation(vexlink::CVexlinkEngine& engine, CountingView& view) {
  Measure m;
  engine.ReadSettings();
  engine.LoadUsers();
  engine.BuildRunLists();
  if (!engine.OpenTransports(false)) return m;
  QElapsedTimer waited;
  waited.start();
  while (view.opened == 0 && !waited.hasExpired(30000)) {
    const simtest::PassTimer pass;
    engine.OnPollTimer();
    if (view.opened > 0) {
      const simtest::PassTime time = pass.done();
      m.wall = time.wall;
      m.cpu = time.cpu;
      m.ok = engine.LastResult() == 0;
    } else {
      QThread::msleep(5);
    }
  }
  engine.StopPolling();
  engine.CloseTransports();
  return m;
}

void BM_SlowSyncOverPty115200(benchmark::State& state) {
  for (auto _ : state) {
    World world(115200);
    simtest::HandheldProcess hh(world.deviceFolder(), {"--pty", "--wait", "30", "--timeout", "60"});
    const QString pty = hh.ptyPath();
    CondRegWriteCoreString(0, pty.toUtf8().constData());
    CmnWriteSettingInt("Vexlink Manager", "DirectBaudRate", 115200);
    vexlink::CVexlinkEngine engine;
    CountingView view;
    engine.SetView(&view);
    const Measure m = runOperation(engine, view);
    hh.finish();
    QFile records(world.recordsFile());
    if (!m.ok || !records.open(QIODevice::ReadOnly) || records.readAll().count('\n') != kRecords) {
      state.SkipWithError("the operation failed");
      return;
    }
    state.SetIterationTime(m.wall);
    state.counters["cpu/wall_%"] = 100.0 * m.cpu / m.wall;
    state.counters["records/s"] = kRecords / m.wall;
  }
}

// The raw link: the same changed records read through syncapi over the network
// transport from an orvo-handheld process, without the manager. Its wall time, or a
// negative value when it failed.
double rawLinkSeconds() {
  World world(0);
  const quint16 port = commlayer::testkit::freePort();
  CmnWriteSettingInt("Vexlink Manager", "NetworkPort", port);
  std::unique_ptr<CTransportBase> transport(TransMakeTCP());
  transport->OpenFirst();
  transport->OpenSecond();
  simtest::HandheldProcess hh(world.deviceFolder(),
                              {"--tcp", QStringLiteral("127.0.0.1:%1").arg(port), "--wait", "30"});
  QElapsedTimer waited;
  waited.start();
  while (transport->WakeUpTest() != 0 && !waited.hasExpired(30000)) QThread::msleep(2);
  QElapsedTimer wall;
  wall.start();
  if (transport->Accept() != 0 || SyncInit(transport.get()) != 0) return -1;
  uint8_t handle = 0;
  SyncOpenRemoteDb("TestDB", 0, &handle, kSyncModeRead | kSyncModeWrite);
  const int read = simtest::readChangedRecords(handle).records;
  SyncClearSyncFlags(handle);
  SyncCloseRemoteDb(handle);
  SyncEndOfSync(0);
  SyncDeInit(0);
  const double seconds = double(wall.nsecsElapsed()) / 1e9;
  transport->Close();
  hh.finish();
  return read == kRecords ? seconds : -1;
}

// The whole operation: the manager's fast sync of the same records through the test
// conduit. Its wall time, or a negative value when it failed.
double operationSeconds() {
  World world(0);
  CondRegWritePcId(55);  // the PC of the last operation: a fast sync of the changed records
  const quint16 port = commlayer::testkit::freePort();
  CmnWriteSettingInt("Vexlink Manager", "Local", 0);
  CmnWriteSettingInt("Vexlink Manager", "Network", 1);
  CmnWriteSettingInt("Vexlink Manager", "NetworkPort", port);
  vexlink::CVexlinkEngine engine;
  CountingView view;
  engine.SetView(&view);
  engine.ReadSettings();
  engine.LoadUsers();
  engine.OpenTransports(false);
  simtest::HandheldProcess hh(world.deviceFolder(),
                              {"--tcp", QStringLiteral("127.0.0.1:%1").arg(port), "--wait", "30"});
  const Measure m = runOperation(engine, view);
  hh.finish();
  // Every record reached the conduit's file.
  QFile records(world.recordsFile());
  const int lines = records.open(QIODevice::ReadOnly) ? int(records.readAll().count('\n')) : 0;
  return m.ok && lines == kRecords ? m.wall : -1;
}

// Raw runs and operations alternate, so that the machine's load weighs on both alike;
// the ratio is that of the summed times.
void BM_FastSyncOverTcpAgainstRawLink(benchmark::State& state) {
  double raw = 0;
  double operation = 0;
  for (auto _ : state) {
    const double r = rawLinkSeconds();
    const double o = operationSeconds();
    if (r < 0 || o < 0) {
      state.SkipWithError(r < 0 ? "the raw transfer failed" : "the operation failed");
      return;
    }
    raw += r;
    operation += o;
    state.SetIterationTime(o);
  }
  state.counters["raw_ms"] = 1000.0 * raw / double(state.iterations());
  state.counters["operation/raw_x"] = operation / raw;
}

}  // namespace

BENCHMARK(BM_SlowSyncOverPty115200)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_FastSyncOverTcpAgainstRawLink)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // The vexlink program links deskcore's user interface (its dialogs stand on it), so the
  // libraries an operation holds are already mapped there: the same here, so that the
  // operation is not charged with loading the widget toolkit once.
  platform::Library deskcoreUi(vexlink::programLibraryFolder() + QStringLiteral("/libdeskcore_ui.so"));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
