// The transports: opening and its error texts, where the network transport listens,
// the local serial transport over a pseudo-terminal, host checks, and the relay to a
// Primary PC with a cancel from the relaying desktop.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <cstring>
#include <thread>

#include "commlayer/channel_transport.h"
#include "commlayer/commlayer.h"
#include "conduitreg/conduitreg.h"
#include "handheld/device.h"
#include "handheld/sync_server.h"
#include "orvocmn/orvocmn.h"
#include "syncapi/syncapi.h"
#include "testsupport/testenv.h"
#include "wire/channel.h"
#include "wire/commands.h"
#include "wire/frame.h"

namespace {

std::vector<std::string> gTrace;
void collect(const char* text, int) { gTrace.emplace_back(text); }

bool traced(const std::string& part) {
  for (const auto& t : gTrace) {
    if (t.find(part) != std::string::npos) return true;
  }
  return false;
}

quint16 freePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

int32_t waitAndAccept(CTransportBase* t, int ms = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (t->WakeUpTest() != 0) {
    if (timer.hasExpired(ms)) return -1;
    QThread::msleep(5);
  }
  return t->Accept();
}

std::unique_ptr<handheld::Device> makeDevice(const testsupport::TestEnvironment& env) {
  handheld::DeviceSetup setup;
  setup.user.name = "Relay User";
  setup.user.userId = 1000;
  auto device = handheld::Device::create(env.path("hh"), setup);
  handheld::DatabaseInfo info;
  info.name = "Memos";
  info.type = handheld::fourCC("DATA");
  info.creator = handheld::fourCC("memo");
  handheld::Database* db = device->createDatabase(info);
  for (int i = 0; i < 5; ++i) db->userAdd("memo " + QByteArray::number(i), 0);
  return device;
}

}  // namespace

TEST(Transports, OpeningFailuresSayWhy) {
  testsupport::TestEnvironment env;
  gTrace.clear();
  // No port set for the serial line or the modem.
  for (auto make : {TransMakeLocalPAD, TransMakeModemPAD}) {
    std::unique_ptr<CTransportBase> t(make());
    ASSERT_TRUE(t);
    EXPECT_NE(t->OpenFirst(), 0);
    EXPECT_NE(std::string(t->GetLastErrorString()).find("port is set"), std::string::npos);
  }
  // A port that does not exist.
  CondRegWriteCoreString(0, "/dev/orvo-no-such-port");
  std::unique_ptr<CTransportBase> serial(TransMakeLocalPAD());
  ASSERT_EQ(serial->OpenFirst(), 0);
  EXPECT_NE(serial->OpenSecond(), 0);
  EXPECT_NE(std::string(serial->GetLastErrorString()).find("/dev/orvo-no-such-port"), std::string::npos);
  EXPECT_EQ(serial->GetAttributes(), 0u);

  // A listening address that is not an address, and a port already taken.
  CmnWriteSettingString("Vexlink Manager", "IPAddress", "not.an.address");
  std::unique_ptr<CTransportBase> bad(TransMakeTCP());
  EXPECT_NE(bad->OpenFirst(), 0);
  EXPECT_NE(std::string(bad->GetLastErrorString()).find("not.an.address"), std::string::npos);
  CmnWriteSettingString("Vexlink Manager", "IPAddress", "");
  QTcpServer taken;
  ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
  CmnWriteSettingInt("Vexlink Manager", "NetworkPort", taken.serverPort());
  std::unique_ptr<CTransportBase> busy(TransMakeTCP());
  ASSERT_EQ(busy->OpenFirst(), 0);
  EXPECT_NE(busy->OpenSecond(), 0);
  EXPECT_STRNE(busy->GetLastErrorString(), "");
}

TEST(Transports, NetworkTransportListensOnLoopbackUnlessTold) {
  testsupport::TestEnvironment env;
  gTrace.clear();
  const quint16 port = freePort();
  CmnWriteSettingInt("Vexlink Manager", "NetworkPort", port);
  std::unique_ptr<CTransportBase> t(TransMakeTCP());
  t->SetLogFunc(collect, 1);
  ASSERT_EQ(t->OpenFirst(), 0);
  ASSERT_EQ(t->OpenSecond(), 0) << t->GetLastErrorString();
  EXPECT_TRUE(traced("Listening on 127.0.0.1 port " + std::to_string(port)));
  EXPECT_EQ(t->GetAttributes() & kTransportAttrNetwork, kTransportAttrNetwork);
  EXPECT_EQ(t->GetAttributes() & kTransportAttrRelayed, 0u);

  // A visitor that sends something else does not wake the transport; a second visitor
  // is turned away while the first is there.
  QTcpSocket first, second;
  first.connectToHost(QHostAddress::LocalHost, port);
  ASSERT_TRUE(first.waitForConnected(2000));
  first.write("GET / HTTP/1.0\r\n\r\n");
  first.waitForBytesWritten(1000);
  QThread::msleep(50);
  EXPECT_NE(t->WakeUpTest(), 0);
  second.connectToHost(QHostAddress::LocalHost, port);
  ASSERT_TRUE(second.waitForConnected(2000));
  EXPECT_NE(t->WakeUpTest(), 0);
  EXPECT_FALSE(second.waitForReadyRead(500) && second.state() == QAbstractSocket::ConnectedState);
  EXPECT_EQ(second.state(), QAbstractSocket::UnconnectedState);

  // Now a knock on the first connection wakes it.
  const QByteArray knock = wire::encodeFrame(0, wire::frametype::kWakeUp, QByteArray("\x01\x00", 2));
  first.write(knock);
  first.waitForBytesWritten(1000);
  QElapsedTimer timer;
  timer.start();
  int woken = 1;
  while (woken != 0 && !timer.hasExpired(2000)) {
    woken = t->WakeUpTest();
    QThread::msleep(5);
  }
  EXPECT_EQ(woken, 0);
  EXPECT_EQ(t->Accept(), 0);
  ASSERT_TRUE(first.waitForReadyRead(1000));
  EXPECT_TRUE(first.readAll().startsWith(
      wire::encodeFrame(0, wire::frametype::kWakeUpAck, QByteArray(1, 1)).left(5)));
  EXPECT_TRUE(t->Link());
  t->Close();
  EXPECT_FALSE(t->Link());
}

TEST(Transports, LocalSerialOverAPseudoTerminal) {
  testsupport::TestEnvironment env;
  auto device = makeDevice(env);
  int master = -1, slave = -1;
  char name[256] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  CondRegWriteCoreString(0, name);
  CmnWriteSettingInt("Vexlink Manager", "DirectBaudRate", 57600);
  std::unique_ptr<CTransportBase> t(TransMakeLocalPAD());
  gTrace.clear();
  t->SetLogFunc(collect, 1);
  ASSERT_EQ(t->OpenFirst(), 0);
  ASSERT_EQ(t->OpenSecond(), 0) << t->GetLastErrorString();
  EXPECT_TRUE(traced("at 57600 baud"));
  EXPECT_EQ(t->ActivityTest(), 0);

  wire::FdChannel line(master, true, false);
  handheld::SyncServerOptions options;
  options.knockIntervalMs = 50;
  handheld::SyncServer server(*device, line, options);
  std::thread hh([&] { server.run(); });
  QElapsedTimer timer;
  timer.start();
  while (t->ActivityTest() == 0 && !timer.hasExpired(2000)) QThread::msleep(5);
  EXPECT_NE(t->ActivityTest(), 0) << "the knock is waiting on the port";
  ASSERT_EQ(waitAndAccept(t.get()), 0);
  ASSERT_EQ(SyncInit(t.get()), 0);
  SyncUserBlock user{};
  ASSERT_EQ(SyncReadUserBlock(&user), 0);
  EXPECT_STREQ(user.name, "Relay User");
  EXPECT_EQ(SyncEndOfSync(0), 0);
  SyncDeInit(0);
  SetDebugLevel(0x08);
  t->Close();
  SetDebugLevel(0);
  EXPECT_TRUE(traced("bytes out")) << "a debug level traces the link's figures";
  hh.join();
  ::close(slave);
  EXPECT_EQ(device->session().lastEndStatus, 0);
}

TEST(Transports, HostChecks) {
  testsupport::TestEnvironment env;
  EXPECT_NE(TransIsSameHost("localhost") & 0xFF, 0);
  EXPECT_NE(TransIsSameHost("127.0.0.1") & 0xFF, 0);
  EXPECT_EQ(TransIsSameHost("") & 0xFF, 0);
  EXPECT_EQ(TransIsSameHost(nullptr) & 0xFF, 0);
  EXPECT_EQ(TransIsSameHost("192.0.2.77") & 0xFF, 0);  // a documentation address
  EXPECT_EQ(TransIsSameHost("pc-that-is-not-here.invalid") & 0xFF, 0);
  TransHostInfo info;
  std::memset(&info, 0x7F, sizeof info);
  if (TransGetHostInfo(&info) == 0) {
    // Every text ends inside its field and names this PC.
    EXPECT_LT(strnlen(info.name, sizeof info.name), sizeof info.name);
    EXPECT_LT(strnlen(info.address, sizeof info.address), sizeof info.address);
    EXPECT_LT(strnlen(info.mask, sizeof info.mask), sizeof info.mask);
    EXPECT_NE(TransIsSameHost(info.name) & 0xFF, 0);
    EXPECT_NE(TransIsSameHost(info.address) & 0xFF, 0);
  }
  EXPECT_NE(TransGetHostInfo(nullptr), 0);
}

// The relay of a handheld connected to this PC to its Primary PC: this PC passes every
// command of the Primary PC to the handheld and every answer back, and tells the
// Primary PC once when the operation is cancelled here.
TEST(Transports, RelayToThePrimaryPcWithACancel) {
  testsupport::TestEnvironment env;
  auto device = makeDevice(env);
  const quint16 port = freePort();
  CmnWriteSettingInt("Vexlink Manager", "NetworkPort", port);

  // The Primary PC waits on its network transport.
  std::unique_ptr<CTransportBase> primary(TransMakeTCP());
  ASSERT_EQ(primary->OpenFirst(), 0);
  ASSERT_EQ(primary->OpenSecond(), 0);

  // The handheld on this PC's line (an in-memory pipe).
  auto [desk, hand] = wire::makeMemoryPipe();
  handheld::SyncServerOptions options;
  options.knockIntervalMs = 20;
  handheld::SyncServer server(*device, *hand, options);
  std::thread hh([&] { server.run(); });

  std::atomic<int> relayed{0};
  std::atomic<int> relayResult{-99};
  std::thread relay([&] {
    std::unique_ptr<CTransportBase> local(commlayer::makeChannelTransport(desk.get()));
    if (waitAndAccept(local.get()) != 0) return;
    std::unique_ptr<CTransportBase> net(TransMakeTCP());
    TransHostInfo host{};
    std::strcpy(host.address, "127.0.0.1");
    if (net->RelayStartup() != 0 || net->RelayConnect(&host, 1) != 0) return;
    for (;;) {
      uint8_t* command = nullptr;
      uint32_t length = 0;
      int r = net->RelayReceive(&command, &length);
      if (r != 0) {
        relayResult = r;
        break;
      }
      uint8_t* reply = nullptr;
      uint32_t replyLength = 0;
      r = SyncPreSendCmd(command, length);
      if (r == 0) r = local->SendReceive(command, length, &reply, &replyLength);
      TransReturnRcvBuf(command);
      if (r != 0) {
        relayResult = r;
        break;
      }
      // The person cancels here after the third command.
      if (++relayed == 3) net->RelayCancel();
      r = net->RelaySend(reply, replyLength);
      TransReturnRcvBuf(reply);
      if (r != 0) {
        relayResult = r;
        break;
      }
    }
    net->Close();
    local->Close();
  });

  ASSERT_EQ(waitAndAccept(primary.get(), 10000), 0);
  EXPECT_EQ(primary->GetAttributes() & kTransportAttrRelayed, kTransportAttrRelayed);
  ASSERT_EQ(SyncInit(primary.get()), 0);  // relayed command 1
  SyncUserBlock user{};
  ASSERT_EQ(SyncReadUserBlock(&user), 0);  // 2
  EXPECT_STREQ(user.name, "Relay User");
  uint8_t h = 0;
  EXPECT_EQ(SyncOpenRemoteDb("Memos", 0, &h, kSyncModeRead), kSyncErrDesktopCancelled);  // 3, cancelled there
  EXPECT_EQ(SyncReadUserBlock(&user), kSyncErrDesktopCancelled) << "nothing more after the cancel";
  EXPECT_EQ(SyncEndOfSync(2), 0);  // 4: still reaches the handheld
  SyncDeInit(0);
  primary->Close();
  relay.join();
  hh.join();
  EXPECT_EQ(relayed, 4);
  EXPECT_EQ(relayResult, static_cast<int>(0x10006410)) << "the Primary PC hung up after the end of sync";
  EXPECT_EQ(device->session().lastEndStatus, 2);
}
