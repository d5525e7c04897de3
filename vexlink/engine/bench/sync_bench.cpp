// Vexlink operations measured whole, the engine in this process (as the vexlink program
// runs it: one engine for every operation, the conduit libraries loaded per operation)
// and orvo-handheld as a process, 10,000 records:
//  - a fast sync of 10,000 records changed on the handheld over TCP loopback, with the
//    expense conduit, the memo test conduit and the test records conduit, against the raw
//    link transfer of the same records read the same way, interleaved repetition by
//    repetition so that the machine's load weighs on both alike (goal: 1.5x at most);
//    the ratio's median and spread, the manager's processor time for the operation (a
//    loaded machine stretches it less than the wall time), and how far above its idle memory the process
//    stays after the operations (the engine held across them, as in the program);
//  - a slow sync over a pseudo-terminal held to 115200 baud: the manager's CPU time
//    against the wall time of the operation (goal: 10 % at most).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <memory>
#include <vector>

#include "commlayer/commlayer.h"
#include "commlayer/testkit.h"
#include "conduitreg/conduitreg.h"
#include "conduitreg/registry.h"
#include "deskcore/usermgr.h"
#include "handheld/device.h"
#include "orvocmn/orvocmn.h"
#include "platform/byteorder.h"
#include "platform/library.h"
#include "rectables/expense.h"
#include "rectables/memo.h"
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

// The record of index i as the handheld holds it in repetition `rep`: every repetition
// changes every record.
QByteArray marker(int i, int rep) {
  return QByteArray::number(i).rightJustified(5, '0') + " rep " + QByteArray::number(rep);
}

// An expense of 100 bytes: date, type, payment, currency, then amount, vendor, city,
// attendees and note, each ended by a zero.
QByteArray expenseRecord(int i, int rep) {
  const uint16_t date = uint16_t(((2023 - 1904) << 9) | (5 << 5) | (1 + i % 28));
  QByteArray r;
  r.resize(2);
  platform::writeBE(r.data(), date);
  r += char(i % 16);
  r += char(1);
  r += char(0);
  r += '\0';
  r += "12.34";
  r += '\0';
  r += "Caf\xe9 " + marker(i, rep);  // one Windows-1252 letter, as real vendors have
  r += '\0';
  r += "Springfield";
  r += '\0';
  r += '\0';
  r += QByteArray(kPayload - r.size() - 1, char('a' + i % 26));
  r += '\0';
  return r;
}

QByteArray memoRecord(int i, int rep) {
  QByteArray r = marker(i, rep) + ' ';
  r += QByteArray(kPayload - 1 - r.size(), char('a' + i % 26));
  return r + '\0';
}

QByteArray plainRecord(int i, int rep) {
  QByteArray r = marker(i, rep) + ' ';
  return r + QByteArray(kPayload - r.size(), char('a' + i % 26));
}

// The desktop's records of the repetition, counted in the conduit's file.
int expensesOf(const QString& file, int rep) {
  rectables::CExpenseTable table;
  if (table.OpenFrom(file) != 0) return -1;
  rectables::CExpenseRecord r(table);
  rectables::CBaseIterator it(table);
  const QString tag = QStringLiteral(" rep %1").arg(rep);
  int n = 0;
  for (long rc = it.FindFirst(r, 1); rc == 0; rc = it.FindNext(r, 1))
    n += r.GetVendor().endsWith(tag) ? 1 : 0;
  return n;
}

int memosOf(const QString& file, int rep) {
  rectables::CMemoTable table;
  if (table.OpenFrom(file) != 0) return -1;
  rectables::CMemoRecord r(table);
  rectables::CBaseIterator it(table);
  const QString tag = QStringLiteral(" rep %1 ").arg(rep);
  int n = 0;
  for (long rc = it.FindFirst(r, 1); rc == 0; rc = it.FindNext(r, 1)) n += r.GetMemo().contains(tag) ? 1 : 0;
  return n;
}

// The test records conduit writes what it read, a line a record.
int linesOf(const QString& file, int rep) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  const QByteArray tag = " rep " + QByteArray::number(rep) + ' ';
  int n = 0;
  for (const QByteArray& line : f.readAll().split('\n')) n += line.contains(tag) ? 1 : 0;
  return n;
}

// A conduit as the benchmark runs it.
struct Kind {
  const char* name;
  QString library;
  const char* creator;
  const char* folder;
  const char* file;
  const char* database;
  QByteArray (*record)(int i, int rep);
  int (*desktopRecords)(const QString& file, int rep);
};

uint32_t fourCC(const char* c) { return platform::readBE<uint32_t>(c); }

// A handheld with 10,000 records of the conduit's database, a desktop user and the
// conduit registered.
class World {
 public:
  World(const Kind& kind, int lineSpeed) : kind_(kind) {
    CmnWriteSettingString("Core", "Path", QFile::encodeName(env_.desktopRoot()).constData());
    CondRegWritePcId(77);
    handheld::DeviceSetup setup;
    setup.user.name = "Pat Doe";
    setup.user.userId = 4711;
    setup.user.lastPcId = 55;  // another PC: the first operation is a slow sync
    setup.networkFeature = false;
    auto device = handheld::Device::create(deviceFolder(), setup);
    handheld::DatabaseInfo app;
    app.name = QByteArray(kind.name) + " App";
    app.type = handheld::fourCC("appl");
    app.creator = fourCC(kind.creator);
    app.attributes = handheld::dbattr::kResource;
    device->createDatabase(app);
    handheld::DatabaseInfo data;
    data.name = kind.database;
    data.type = handheld::fourCC("DATA");
    data.creator = fourCC(kind.creator);
    handheld::Database* db = device->createDatabase(data);
    for (int i = 0; i < kRecords; ++i) db->userAdd(kind.record(i, 0), 0);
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
    e.creator = kind.creator;
    e.library = kind.library;
    e.directory = kind.folder;
    e.localFile = kind.file;
    e.handheldDbs = kind.database;
    e.priority = 2;
    conduitreg::putConduit(e);
  }
  QString deviceFolder() const { return env_.path("handheld"); }
  QString desktopFile() const {
    CUserMgr users;
    users.SetDirectory(env_.desktopRoot());
    CUser* user = nullptr;
    users.FindName("Pat Doe", user);
    return user ? users.SafeUserFolderPath(user->GetDirectory()) + "/" + kind_.folder + "/" + kind_.file
                : QString();
  }
  // Every record changed on the handheld, its content that of the repetition.
  bool changeAll(int rep) {
    auto device = handheld::Device::open(deviceFolder());
    handheld::Database* db = device ? device->findDatabase(kind_.database) : nullptr;
    if (!db) return false;
    for (int i = 0; i < db->entryCount(); ++i) db->userEdit(db->recordAt(i)->id, kind_.record(i, rep));
    return device->save();
  }
  int desktopRecords(int rep) const { return kind_.desktopRecords(desktopFile(), rep); }

 private:
  testsupport::TestEnvironment env_;
  Kind kind_;
};

struct Measure {
  double wall = 0;
  double cpu = 0;
  bool ok = false;
};

// The engine as the vexlink program starts it: the settings, the users and the run
// lists once, for every operation after.
void startEngine(vexlink::CVexlinkEngine& engine, CountingView& view) {
  engine.SetView(&view);
  engine.ReadSettings();
  engine.LoadUsers();
  engine.BuildRunLists();
}

// Polls until the handheld knocked, and times the operation that runs then; then one
// more tick, as the manager's poll goes on while it waits for the next handheld.
Measure runOperation(vexlink::CVexlinkEngine& engine, CountingView& view) {
  Measure m;
  const int before = view.opened;
  if (!engine.OpenTransports(false)) return m;
  QElapsedTimer waited;
  waited.start();
  while (view.opened == before && !waited.hasExpired(30000)) {
    const simtest::PassTimer pass;
    engine.OnPollTimer();
    if (view.opened > before) {
      const simtest::PassTime time = pass.done();
      m.wall = time.wall;
      m.cpu = time.cpu;
      m.ok = engine.LastResult() == 0;
    } else {
      QThread::msleep(5);
    }
  }
  engine.OnPollTimer();
  engine.StopPolling();
  engine.CloseTransports();
  return m;
}

// The manager's operation over TCP with a handheld process: its wall and processor time
// (negative when it failed).
simtest::PassTime operationOverTcp(vexlink::CVexlinkEngine& engine, CountingView& view, const World& world) {
  const quint16 port = commlayer::testkit::freePort();
  CmnWriteSettingInt("Vexlink Manager", "Local", 0);
  CmnWriteSettingInt("Vexlink Manager", "Network", 1);
  CmnWriteSettingInt("Vexlink Manager", "NetworkPort", port);
  simtest::HandheldProcess hh(world.deviceFolder(),
                              {"--tcp", QStringLiteral("127.0.0.1:%1").arg(port), "--wait", "30"});
  const Measure m = runOperation(engine, view);
  if (hh.finish() != 0 || !m.ok) return {};
  return {m.wall, m.cpu};
}

// The raw link: the same changed records read through syncapi over the network
// transport from an orvo-handheld process, without the manager. Its wall and processor
// time (negative when it failed).
simtest::PassTime rawLink(const World& world, const Kind& kind) {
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
  const simtest::PassTimer pass;
  if (transport->Accept() != 0 || SyncInit(transport.get()) != 0) return {};
  uint8_t handle = 0;
  SyncOpenRemoteDb(kind.database, 0, &handle, kSyncModeRead | kSyncModeWrite);
  const int read = simtest::readChangedRecords(handle).records;
  SyncClearSyncFlags(handle);
  SyncCloseRemoteDb(handle);
  SyncEndOfSync(0);
  SyncDeInit(0);
  const simtest::PassTime time = pass.done();
  transport->Close();
  return hh.finish() == 0 && read == kRecords ? time : simtest::PassTime{};
}

// This process's resident memory of its own (not the libraries' pages, which the first
// operation maps once) and the bytes its allocator holds for the program.
struct Memory {
  double residentMb = 0;
  double heapMb = 0;
};
Memory memoryNow() {
  Memory m;
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly)) {
    for (const QByteArray& line : status.readAll().split('\n'))
      if (line.startsWith("RssAnon:"))
        m.residentMb = line.mid(8).trimmed().split(' ').value(0).toDouble() / 1024.0;
  }
  m.heapMb = double(mallinfo2().uordblks) / (1024.0 * 1024.0);
  return m;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One conduit's fast sync against the raw link: a slow sync first makes both sides
// equal; then each repetition changes every handheld record, times the raw transfer,
// changes them again and times the manager's operation.
void fastSyncAgainstRawLink(benchmark::State& state, const Kind& kind) {
  World world(kind, 0);
  vexlink::CVexlinkEngine engine;
  CountingView view;
  startEngine(engine, view);
  const Memory idle = memoryNow();
  if (operationOverTcp(engine, view, world).wall < 0 || world.desktopRecords(0) != kRecords) {
    state.SkipWithError("the first (slow) sync failed");
    return;
  }
  std::vector<double> ratios;
  std::vector<double> operationCpu;
  std::vector<double> raws;
  std::vector<double> operations;
  int rep = 0;
  Memory after;
  for (auto _ : state) {
    ++rep;
    const simtest::PassTime raw = world.changeAll(rep) ? rawLink(world, kind) : simtest::PassTime{};
    const simtest::PassTime operation =
        raw.wall > 0 && world.changeAll(rep) ? operationOverTcp(engine, view, world) : simtest::PassTime{};
    // As the manager waits after the operation, its poll going on (before the check
    // below reads the file).
    after = memoryNow();
    if (raw.wall < 0 || operation.wall < 0 || world.desktopRecords(rep) != kRecords) {
      state.SkipWithError(raw.wall < 0 ? "the raw transfer failed" : "the operation failed");
      return;
    }
    state.SetIterationTime(operation.wall);
    ratios.push_back(operation.wall / raw.wall);
    operationCpu.push_back(operation.cpu);
    raws.push_back(raw.wall);
    operations.push_back(operation.wall);
  }
  state.counters["operation/raw_x"] = median(ratios);
  state.counters["x_min"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters["x_max"] = *std::max_element(ratios.begin(), ratios.end());
  // The manager's processor time for the operation, which the load of other programs
  // stretches less than the wall time.
  state.counters["operation_cpu_ms"] = 1000.0 * median(operationCpu);
  state.counters["raw_ms"] = 1000.0 * median(raws);
  state.counters["operation_ms"] = 1000.0 * median(operations);
  state.counters["rss_above_idle_MB"] = after.residentMb - idle.residentMb;
  state.counters["heap_above_idle_MB"] = after.heapMb - idle.heapMb;
}

const Kind& expenseKind() {
  static const Kind k{"Expense",     testsupport::builtLibrary("libexpconduit.so"),
                      "exps",        "Expense",
                      "EXPENSE.DAT", "Expense DB",
                      expenseRecord, expensesOf};
  return k;
}
const Kind& memoKind() {
  static const Kind k{"Memo",     testsupport::builtLibrary("libtestmemoconduit.so"),
                      "memo",     "Memo",
                      "MEMO.DAT", "MemoDB",
                      memoRecord, memosOf};
  return k;
}
const Kind& recordsKind() {
  static const Kind k{"Test",        QStringLiteral(VEXLINK_TEST_CONDUIT_DIR "/libvxtest_records.so"),
                      "tstc",        "test",
                      "records.txt", "TestDB",
                      plainRecord,   linesOf};
  return k;
}

void BM_FastSyncExpenseConduit(benchmark::State& s) { fastSyncAgainstRawLink(s, expenseKind()); }
void BM_FastSyncMemoConduit(benchmark::State& s) { fastSyncAgainstRawLink(s, memoKind()); }
// The test conduit only copies records into a text file: the manager's own share.
void BM_FastSyncTestRecordsConduit(benchmark::State& s) { fastSyncAgainstRawLink(s, recordsKind()); }

void BM_SlowSyncOverPty115200(benchmark::State& state) {
  for (auto _ : state) {
    World world(recordsKind(), 115200);
    simtest::HandheldProcess hh(world.deviceFolder(), {"--pty", "--wait", "30", "--timeout", "60"});
    const QString pty = hh.ptyPath();
    CondRegWriteCoreString(0, pty.toUtf8().constData());
    CmnWriteSettingInt("Vexlink Manager", "DirectBaudRate", 115200);
    vexlink::CVexlinkEngine engine;
    CountingView view;
    startEngine(engine, view);
    const Measure m = runOperation(engine, view);
    hh.finish();
    if (!m.ok || world.desktopRecords(0) != kRecords) {
      state.SkipWithError("the operation failed");
      return;
    }
    state.SetIterationTime(m.wall);
    state.counters["cpu/wall_%"] = 100.0 * m.cpu / m.wall;
    state.counters["records/s"] = kRecords / m.wall;
  }
}

}  // namespace

BENCHMARK(BM_FastSyncExpenseConduit)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastSyncMemoConduit)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastSyncTestRecordsConduit)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlowSyncOverPty115200)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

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
