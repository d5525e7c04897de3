// 10,000 records of 100 bytes each way through syncapi and the handheld simulator, over
// TCP loopback and over a pseudo-terminal: records a second, and the bytes on the wire
// per record against the 100 bytes of payload. Reads by index, "next changed" reads and
// writes. The simulator runs on its own thread. The network handshake's own rate comes
// first: on one core, and as whole connections through the listener.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <pty.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "commlayer/channel_transport.h"
#include "commlayer/commlayer.h"
#include "commlayer/testkit.h"
#include "conduitreg/conduitreg.h"
#include "handheld/device.h"
#include "handheld/sync_server.h"
#include "orvocmn/orvocmn.h"
#include "password/scramble.h"
#include "syncapi/syncapi.h"
#include "testkit/benchsupport.h"
#include "testsupport/testenv.h"
#include "wire/channel.h"
#include "wire/handshake.h"
#include "wire/link.h"
#include "wire/seal.h"

namespace {

constexpr int kRecords = 10000;
constexpr int kPayload = 100;

enum class Line { Tcp, TcpPlain, Pty };

// One connected session: device, simulator thread, desktop transport.
class Bench {
 public:
  Bench(Line line, int records, int lineSpeed = 0) {
    handheld::DeviceSetup setup;
    device_ = handheld::Device::create(env_.path("hh"), setup);
    handheld::DatabaseInfo info;
    info.name = "Bench";
    info.type = handheld::fourCC("DATA");
    info.creator = handheld::fourCC("bnch");
    handheld::Database* db = device_->createDatabase(info);
    for (int i = 0; i < records; ++i) {
      handheld::Record r;
      r.data = QByteArray(kPayload, static_cast<char>('a' + i % 26));
      r.category = static_cast<quint8>(i % 16);
      r.attributes = handheld::recattr::kDirty;  // for the "next changed" reads
      db->writeRecord(r);
    }
    info.name = "Target";
    device_->createDatabase(info);

    handheld::SyncServerOptions options;
    options.knockIntervalMs = 20;
    options.lineSpeed = lineSpeed;
    if (line != Line::Pty) {
      // The same TCP loopback connection both ways: through the network transport with
      // the handshake and sealed frames, or as a plain channel with the serial lines'
      // exchange, for the measure of what sealing costs.
      const bool sealed = line == Line::Tcp;
      options.networkHandshake = sealed;
      quint16 port = 0;
      if (sealed) {
        port = commlayer::testkit::freePort();
        CmnWriteSettingInt("Vexlink Manager", "NetworkPort", port);
        transport_.reset(TransMakeTCP());
        transport_->OpenFirst();
        transport_->OpenSecond();
      } else {
        plainListener_ = std::make_unique<QTcpServer>();
        plainListener_->listen(QHostAddress::LocalHost, 0);
        port = plainListener_->serverPort();
      }
      server_ = std::thread([this, port, options] {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (!socket.waitForConnected(5000)) return;
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        wire::IODeviceChannel channel(&socket);
        handheld::SyncServer server(*device_, channel, options);
        server.run();
      });
      if (!sealed) {
        if (!plainListener_->waitForNewConnection(5000)) return;
        plainSocket_.reset(plainListener_->nextPendingConnection());
        plainSocket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Read and written as the network transport does: straight on the descriptor.
        plainChannel_ = std::make_unique<wire::FdChannel>(static_cast<int>(plainSocket_->socketDescriptor()),
                                                          false, true);
        transport_.reset(commlayer::makeChannelTransport(plainChannel_.get()));
        transport_->OpenFirst();
        transport_->OpenSecond();
      }
    } else {
      const std::optional<wire::PseudoTerminal> terminal = wire::openRawPseudoTerminal();
      if (!terminal) return;
      const int master = terminal->master;
      slave_ = terminal->slave;
      CondRegWriteCoreString(0, terminal->name.toLocal8Bit().constData());
      CmnWriteSettingInt("Vexlink Manager", "DirectBaudRate", 115200);
      transport_.reset(TransMakeLocalPAD());
      transport_->OpenFirst();
      transport_->OpenSecond();
      server_ = std::thread([this, master, options] {
        wire::FdChannel channel(master, true, false);
        handheld::SyncServer server(*device_, channel, options);
        server.run();
      });
    }
    QElapsedTimer t;
    t.start();
    while (transport_->WakeUpTest() != 0 && !t.hasExpired(10000)) QThread::msleep(2);
    ok_ = transport_->Accept() == 0 && SyncInit(transport_.get()) == 0;
  }

  ~Bench() {
    SyncEndOfSync(0);
    SyncDeInit(0);
    if (transport_) transport_->Close();
    if (server_.joinable()) server_.join();
    if (slave_ >= 0) ::close(slave_);
  }

  bool ok() const { return ok_; }

 private:
  testsupport::TestEnvironment env_;
  std::unique_ptr<handheld::Device> device_;
  std::unique_ptr<QTcpServer> plainListener_;
  std::unique_ptr<QTcpSocket> plainSocket_;
  std::unique_ptr<wire::Channel> plainChannel_;
  std::unique_ptr<CTransportBase> transport_;
  std::thread server_;
  int slave_ = -1;
  bool ok_ = false;
};

int64_t wireBytes() {
  SyncLinkCounters c{};
  SyncGetLinkCounters(&c);
  return c.bytesIn + c.bytesOut;
}

// Records a second of the plain TCP runs, by benchmark, for the sealed runs after them.
std::map<std::string, double> gPlainRate;

// The time of the measured loop, and what sealing costs against the plain run of the
// same benchmark earlier in this run ("sealed/plain_%", read and write throughput).
class Throughput {
 public:
  Throughput(std::string what, Line line) : what_(std::move(what)), line_(line) { timer_.start(); }
  void report(benchmark::State& state, int records) {
    const double seconds = static_cast<double>(timer_.nsecsElapsed()) / 1e9;
    const double rate = static_cast<double>(records) * static_cast<double>(state.iterations()) / seconds;
    if (line_ == Line::TcpPlain) gPlainRate[what_] = rate;
    if (line_ == Line::Tcp && gPlainRate.count(what_))
      state.counters["sealed/plain_%"] = 100.0 * rate / gPlainRate[what_];
  }

 private:
  std::string what_;
  Line line_;
  QElapsedTimer timer_;
};

void report(benchmark::State& state, int records, int64_t bytes) {
  const double perRecord =
      static_cast<double>(bytes) / (static_cast<double>(records) * static_cast<double>(state.iterations()));
  state.counters["records/s"] =
      benchmark::Counter(static_cast<double>(records) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["wire_bytes/record"] = perRecord;
  state.counters["overhead_%"] = (perRecord - kPayload) * 100.0 / kPayload;
  // What a 115200-baud line (10 bits a byte) would carry with these bytes.
  state.counters["records/s@115200"] = 11520.0 / perRecord;
}

void readAll(benchmark::State& state, Line line, int records, int lineSpeed) {
  const char* what = "read";
  Bench bench(line, records, lineSpeed);
  if (!bench.ok()) {
    state.SkipWithError("no session");
    return;
  }
  uint8_t h = 0;
  SyncOpenRemoteDb("Bench", 0, &h, kSyncModeRead);
  uint8_t buffer[256];
  int64_t bytes = 0;
  Throughput throughput(what, line);
  for (auto _ : state) {
    // Closing drops what was read ahead, so that every pass reads from the handheld.
    SyncCloseRemoteDb(h);
    SyncOpenRemoteDb("Bench", 0, &h, kSyncModeRead);
    const int64_t start = wireBytes();
    for (int i = 0; i < records; ++i) {
      SyncRecordBlock b{};
      b.handle = h;
      b.index = static_cast<uint16_t>(i);
      b.buffer = buffer;
      b.bufferSize = sizeof buffer;
      if (SyncReadRecordAt(&b) != 0 || b.dataSize != kPayload) {
        state.SkipWithError("read failed");
        return;
      }
    }
    bytes += wireBytes() - start;
  }
  throughput.report(state, records);
  report(state, records, bytes);
}

// Every record is changed: "next changed" until the end, as a fast sync reads them.
void readChanged(benchmark::State& state, Line line, int records, int lineSpeed) {
  const char* what = "read changed";
  Bench bench(line, records, lineSpeed);
  if (!bench.ok()) {
    state.SkipWithError("no session");
    return;
  }
  uint8_t h = 0;
  SyncOpenRemoteDb("Bench", 0, &h, kSyncModeRead);
  int64_t bytes = 0;
  Throughput throughput(what, line);
  for (auto _ : state) {
    const int64_t start = wireBytes();
    SyncResetRecordIndex(h);
    const simtest::ChangedReads reads = simtest::readChangedRecords(h, kPayload);
    if (reads.end != kSyncErrNotFound || reads.records != records) {
      state.SkipWithError("read failed");
      return;
    }
    bytes += wireBytes() - start;
  }
  throughput.report(state, records);
  report(state, records, bytes);
}

void writeAll(benchmark::State& state, Line line, int records, int lineSpeed) {
  const char* what = "write";
  Bench bench(line, 0, lineSpeed);
  if (!bench.ok()) {
    state.SkipWithError("no session");
    return;
  }
  uint8_t h = 0;
  SyncOpenRemoteDb("Target", 0, &h, kSyncModeRead | kSyncModeWrite);
  uint8_t data[kPayload];
  std::memset(data, 'w', sizeof data);
  const int64_t start = wireBytes();
  Throughput throughput(what, line);
  for (auto _ : state) {
    for (int i = 0; i < records; ++i) {
      SyncRecordBlock b{};
      b.handle = h;
      b.category = static_cast<uint16_t>(i % 16);
      b.attributes = kSyncRecDirty;
      b.buffer = data;
      b.dataSize = kPayload;
      if (SyncWriteRemoteRecord(&b) != 0) {
        state.SkipWithError("write failed");
        return;
      }
    }
  }
  throughput.report(state, records);
  report(state, records, wireBytes() - start);
}

using simtest::PassTime;
using simtest::PassTimer;

// One pass over every record of "Bench" by index, or of kRecords new records written to
// "Target"; a negative time when a call failed.
PassTime readPass() {
  PassTimer t;
  uint8_t h = 0;
  if (SyncOpenRemoteDb("Bench", 0, &h, kSyncModeRead) != 0) return {};
  uint8_t buffer[256];
  for (int i = 0; i < kRecords; ++i) {
    SyncRecordBlock b{};
    b.handle = h;
    b.index = static_cast<uint16_t>(i);
    b.buffer = buffer;
    b.bufferSize = sizeof buffer;
    if (SyncReadRecordAt(&b) != 0 || b.dataSize != kPayload) return {};
  }
  if (SyncCloseRemoteDb(h) != 0) return {};
  return t.done();
}

PassTime writePass() {
  PassTimer t;
  uint8_t h = 0;
  if (SyncOpenRemoteDb("Target", 0, &h, kSyncModeRead | kSyncModeWrite) != 0) return {};
  uint8_t data[kPayload];
  std::memset(data, 'w', sizeof data);
  for (int i = 0; i < kRecords; ++i) {
    SyncRecordBlock b{};
    b.handle = h;
    b.category = static_cast<uint16_t>(i % 16);
    b.buffer = data;
    b.dataSize = kPayload;
    if (SyncWriteRemoteRecord(&b) != 0) return {};
  }
  if (SyncCloseRemoteDb(h) != 0) return {};
  return t.done();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Sealed against plain TCP, alternating in one run so that the load of a shared machine
// falls on both alike, and which of the two comes first turns with every repetition. The
// figures pair a repetition with the next: read and write throughput of the sealed link
// in percent of the plain one over each such pair, their median and spread, by the wall
// clock and by the processor time both ends spent; and the best pass of each.
void BM_SealedAgainstPlainTcp(benchmark::State& state) {
  PassTime best[2][2];  // [sealed][read, write]
  for (auto& mode : best)
    for (PassTime& p : mode) p = {1e9, 1e9};
  PassTime pairSum[2][2];
  for (auto& mode : pairSum)
    for (PassTime& p : mode) p = {0, 0};
  std::vector<double> percent[2];     // [read, write], wall clock, one a pair
  std::vector<double> cpuPercent[2];  // the same by processor time
  int repetition = 0;
  for (auto _ : state) {
    const bool plainFirst = repetition % 2 == 0;
    const Line order[2] = {plainFirst ? Line::TcpPlain : Line::Tcp, plainFirst ? Line::Tcp : Line::TcpPlain};
    for (Line line : order) {
      Bench bench(line, kRecords);
      const PassTime read = bench.ok() ? readPass() : PassTime{};
      const PassTime write = read.wall >= 0 ? writePass() : PassTime{};
      if (read.wall < 0 || write.wall < 0) {
        state.SkipWithError("a pass failed");
        return;
      }
      const int sealed = line == Line::Tcp ? 1 : 0;
      for (int k = 0; k < 2; ++k) {
        const PassTime& p = k == 0 ? read : write;
        best[sealed][k].wall = std::min(best[sealed][k].wall, p.wall);
        best[sealed][k].cpu = std::min(best[sealed][k].cpu, p.cpu);
        pairSum[sealed][k].wall += p.wall;
        pairSum[sealed][k].cpu += p.cpu;
      }
    }
    if (++repetition % 2 == 0) {
      for (int k = 0; k < 2; ++k) {
        percent[k].push_back(100.0 * pairSum[0][k].wall / pairSum[1][k].wall);
        cpuPercent[k].push_back(100.0 * pairSum[0][k].cpu / pairSum[1][k].cpu);
      }
      for (auto& mode : pairSum)
        for (PassTime& p : mode) p = {0, 0};
    }
  }
  const char* what[2] = {"read", "write"};
  for (int k = 0; k < 2; ++k) {
    const std::string w = what[k];
    if (!percent[k].empty()) {
      state.counters[w + "_sealed/plain_%"] = median(percent[k]);
      state.counters[w + "_%_min"] = *std::min_element(percent[k].begin(), percent[k].end());
      state.counters[w + "_%_max"] = *std::max_element(percent[k].begin(), percent[k].end());
      state.counters[w + "_sealed/plain_cpu_%"] = median(cpuPercent[k]);
    }
    state.counters[w + "_best_sealed/plain_%"] = 100.0 * best[0][k].wall / best[1][k].wall;
    state.counters[w + "_plain_records/s"] = kRecords / best[0][k].wall;
    state.counters[w + "_sealed_records/s"] = kRecords / best[1][k].wall;
  }
}

// The network handshake alone, both sides on one core, against the goal of 200
// connections a second: the key exchange with a password, each side's share, both
// confirmations and the sealers.
void BM_HandshakeOneCore(benchmark::State& state) {
  const QByteArray stored = password::scramble("tulip7", 4711, "Pat Doe");
  const wire::LinkIdentity identity{"Pat Doe", 4711, stored};
  int64_t done = 0;
  const double cpuStart = simtest::threadCpuSeconds();
  for (auto _ : state) {
    wire::HandheldHandshake hand(identity, 0);
    wire::DesktopHandshake desk;
    QByteArray share;
    QByteArray confirm;
    if (desk.takeHello(hand.hello()) != 0 || hand.takeChallenge(desk.challenge(), &share) != 0 ||
        desk.takeShare(share) != 0 || hand.takeReply(desk.reply(stored), &confirm) != 0 ||
        desk.takeConfirm(confirm) != 0 || !desk.takeSealer() || !hand.takeSealer()) {
      state.SkipWithError("a handshake failed");
      return;
    }
    ++done;
  }
  const double rate = done / std::max(1e-9, simtest::threadCpuSeconds() - cpuStart);
  state.counters["handshakes/s"] = rate;
  state.counters["of_goal_200/s_%"] = 100.0 * rate / 200.0;
}

// Whole connections through the manager's network transport: a handheld connects and
// knocks, the listener runs the handshake on its thread, the transport takes the
// connection and closes it. Connections a second, by the wall clock.
void BM_HandshakeConnectionsTcp(benchmark::State& state) {
  testsupport::TestEnvironment env;
  const quint16 port = commlayer::testkit::freePort();
  CmnWriteSettingInt("Vexlink Manager", "NetworkPort", port);
  std::unique_ptr<CTransportBase> transport(TransMakeTCP());
  if (transport->OpenFirst() != 0 || transport->OpenSecond() != 0) {
    state.SkipWithError("the transport does not listen");
    return;
  }
  const wire::LinkIdentity identity{"Pat Doe", 4711, QByteArray()};
  int64_t done = 0;
  QElapsedTimer wall;
  wall.start();
  for (auto _ : state) {
    std::thread handheld([port, &identity] {
      QTcpSocket socket;
      socket.connectToHost(QHostAddress::LocalHost, port);
      if (!socket.waitForConnected(5000)) return;
      socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
      wire::IODeviceChannel channel(&socket);
      wire::ResponderLink link(&channel, {});
      wire::RefusalMsg refusal;
      if (link.knockWithHandshake(identity, 0, 250, 5000, 5000, &refusal) !=
          wire::ResponderLink::Status::Request)
        return;
      wire::Frame f;
      link.receive(&f, 5000);  // until the desktop closes
    });
    QElapsedTimer t;
    t.start();
    while (transport->WakeUpTest() != 0 && !t.hasExpired(5000)) QThread::usleep(100);
    const bool accepted = transport->Accept() == 0;
    transport->Close();
    handheld.join();
    if (!accepted) {
      state.SkipWithError("a connection was not accepted");
      return;
    }
    ++done;
  }
  state.counters["connections/s"] = done / std::max(1e-9, wall.elapsed() / 1000.0);
}

// The plain TCP runs come first: the sealed ones report against them.
void BM_ReadRecordsTcpPlain(benchmark::State& s) { readAll(s, Line::TcpPlain, kRecords, 0); }
void BM_ReadChangedTcpPlain(benchmark::State& s) { readChanged(s, Line::TcpPlain, kRecords, 0); }
void BM_WriteRecordsTcpPlain(benchmark::State& s) { writeAll(s, Line::TcpPlain, kRecords, 0); }
void BM_ReadRecordsTcp(benchmark::State& s) { readAll(s, Line::Tcp, kRecords, 0); }
void BM_ReadChangedTcp(benchmark::State& s) { readChanged(s, Line::Tcp, kRecords, 0); }
void BM_WriteRecordsTcp(benchmark::State& s) { writeAll(s, Line::Tcp, kRecords, 0); }
void BM_ReadChangedPty(benchmark::State& s) { readChanged(s, Line::Pty, kRecords, 0); }
void BM_ReadChangedPty115200(benchmark::State& s) { readChanged(s, Line::Pty, 1000, 115200); }
void BM_ReadRecordsPty(benchmark::State& s) { readAll(s, Line::Pty, kRecords, 0); }
void BM_WriteRecordsPty(benchmark::State& s) { writeAll(s, Line::Pty, kRecords, 0); }
// The handheld's line held to 115200 baud: the line is the limit.
void BM_ReadRecordsPty115200(benchmark::State& s) { readAll(s, Line::Pty, 1000, 115200); }
void BM_WriteRecordsPty115200(benchmark::State& s) { writeAll(s, Line::Pty, 1000, 115200); }

}  // namespace

BENCHMARK(BM_HandshakeOneCore)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandshakeConnectionsTcp)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(200);
BENCHMARK(BM_SealedAgainstPlainTcp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(BM_ReadRecordsTcpPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadChangedTcpPlain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteRecordsTcpPlain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ReadRecordsTcp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadChangedTcp)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteRecordsTcp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ReadChangedPty)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadChangedPty115200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ReadRecordsPty)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteRecordsPty)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ReadRecordsPty115200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_WriteRecordsPty115200)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv) {
  // Freed memory stays with the process: each session builds and drops a handheld of
  // 10,000 records, and memory given back to the system and taken again costs page
  // faults (dear on a virtual machine) that fall on whichever session comes next, not on
  // the link being measured.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
