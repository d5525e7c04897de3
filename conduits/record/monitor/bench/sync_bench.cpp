// The test memo conduit, loaded as the manager loads it, against the handheld simulator
// on its own thread over TCP loopback:
//   - a fast sync of 10,000 changed 100-byte records end to end (reads, conflict rules,
//     desktop file and baseline saved) against the raw "next changed" reads of the same
//     records through syncapi in the same run (goal: at most 1.5 times as long);
//   - a slow sync of 10,000 records on a line held to 115200 baud: the desktop thread's
//     CPU time against the wall time (goal: at most 10%).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <chrono>
#include <cstring>
#include <memory>

#include "conduitapi/conduit_api.h"
#include "handheld/device.h"
#include "platform/library.h"
#include "rectables/memo.h"
#include "syncapi/syncapi.h"
#include "testkit/benchsupport.h"
#include "testkit/simsession.h"
#include "testsupport/testenv.h"

namespace {

constexpr int kRecords = 10000;
constexpr int kPayload = 100;  // memo text and its terminator

QByteArray recordData(int i) {
  QByteArray text = QByteArray::number(i).rightJustified(8, '0');
  text += QByteArray(kPayload - 1 - text.size(), char('a' + i % 26));
  return text + '\0';
}

// A handheld with 10,000 memo records and a desktop file holding the same records.
class World {
 public:
  World() {
    handheld::DeviceSetup setup;
    device_ = handheld::Device::create(env_.path("hh"), setup);
    handheld::DatabaseInfo info;
    info.name = "MemoDB";
    info.type = handheld::fourCC("DATA");
    info.creator = handheld::fourCC("memo");
    db_ = device_->createDatabase(info);
    rectables::CMemoTable table;
    rectables::CMemoRecord r(table);
    for (int i = 0; i < kRecords; ++i) {
      handheld::Record rec;
      rec.data = recordData(i);
      db_->writeRecord(rec);
      table.AppendBlankRecord(r);
      r.SetMemo(QString::fromLatin1(rec.data.constData()));
      r.SetRecordId(rec.id);
      r.SetStatus(rectables::RS_NONE);
    }
    folder_ = env_.path("root/Pat/Memo/x");
    folder_.chop(1);
    QDir().mkpath(folder_);
    table.SaveTo(folder_ + "MEMO.DAT");
    // The plug-in beside the suite's other libraries (build/lib).
    library_.load(qEnvironmentVariableIsSet("ORVO_LIB_DIR")
                      ? testsupport::builtLibrary("libtestmemoconduit.so")
                      : QCoreApplication::applicationDirPath() + "/../lib/libtestmemoconduit.so");
    open_ = library_.function<vexlink::OpenConduitFn>(vexlink::kOpenConduitExport);
  }

  bool ready() const { return open_ != nullptr; }
  handheld::Device& device() { return *device_; }

  // Every record changed on the handheld since the last run.
  void changeAll() {
    for (int i = 0; i < db_->entryCount(); ++i) {
      handheld::Record r = *db_->recordAt(i);
      r.attributes = handheld::recattr::kDirty;
      db_->writeRecord(r);
    }
  }

  int32_t runConduit(int syncType) {
    vexlink::SyncProperties props{};
    props.syncType = syncType;
    const QByteArray folder = folder_.toUtf8();
    std::memcpy(props.localFolder, folder.constData(), size_t(folder.size()));
    std::memcpy(props.localFile, "MEMO.DAT", 8);
    props.remoteNames[0] = "MemoDB";
    props.remoteCount = 1;
    props.creator = handheld::fourCC("memo");
    props.databaseType = handheld::fourCC("DATA");
    return open_([](const char*) { return 0; }, &props);
  }

 private:
  testsupport::TestEnvironment env_;
  std::unique_ptr<handheld::Device> device_;
  handheld::Database* db_ = nullptr;
  QString folder_;
  platform::Library library_;
  vexlink::OpenConduitFn open_ = nullptr;
};

// One sync over TCP loopback with the simulator on its own thread.
class Session {
 public:
  Session(handheld::Device& device, int lineSpeed) {
    auto [desktop, handheldSide] = simtest::tcpLoopbackPair();
    handheld::SyncServerOptions options;
    options.lineSpeed = lineSpeed;
    session_ =
        std::make_unique<simtest::SimSession>(device, std::move(desktop), std::move(handheldSide), options);
  }
  bool ok() const { return session_->initResult() == 0; }

 private:
  std::unique_ptr<simtest::SimSession> session_;
};

void BM_FastSyncAgainstRawReads(benchmark::State& state) {
  World world;
  if (!world.ready()) {
    state.SkipWithError("libtestmemoconduit.so not found");
    return;
  }
  double conduitSeconds = 0;
  double rawSeconds = 0;
  for (auto _ : state) {
    world.changeAll();
    {
      Session session(world.device(), 0);
      if (!session.ok()) {
        state.SkipWithError("no session");
        return;
      }
      const auto start = std::chrono::steady_clock::now();
      uint8_t handle = 0;
      SyncOpenRemoteDb("MemoDB", 0, &handle, kSyncModeRead);
      const int read = simtest::readChangedRecords(handle).records;
      SyncCloseRemoteDb(handle);
      rawSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (read != kRecords) {
        state.SkipWithError("raw reads incomplete");
        return;
      }
    }
    {
      Session session(world.device(), 0);
      const auto start = std::chrono::steady_clock::now();
      const int32_t result = world.runConduit(0);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      conduitSeconds += seconds;
      state.SetIterationTime(seconds);
      if (result != 0) {
        state.SkipWithError("the conduit run failed");
        return;
      }
    }
  }
  state.counters["raw_ms"] = rawSeconds * 1000 / double(state.iterations());
  state.counters["conduit_ms"] = conduitSeconds * 1000 / double(state.iterations());
  state.counters["ratio"] = conduitSeconds / rawSeconds;  // goal: at most 1.5
}

void BM_SlowSyncAt115200(benchmark::State& state) {
  World world;
  if (!world.ready()) {
    state.SkipWithError("libtestmemoconduit.so not found");
    return;
  }
  double cpu = 0;
  double wall = 0;
  for (auto _ : state) {
    Session session(world.device(), 115200);
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = simtest::threadCpuSeconds();
    const int32_t result = world.runConduit(1);
    cpu += simtest::threadCpuSeconds() - cpuStart;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    wall += seconds;
    state.SetIterationTime(seconds);
    if (result != 0) {
      state.SkipWithError("the conduit run failed");
      return;
    }
  }
  state.counters["cpu_s"] = cpu;
  state.counters["wall_s"] = wall;
  state.counters["cpu_over_wall_%"] = cpu * 100 / wall;  // goal: at most 10
}

}  // namespace

BENCHMARK(BM_FastSyncAgainstRawReads)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_SlowSyncAt115200)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
