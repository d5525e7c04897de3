// The transports against the handheld simulator: the local serial transport over a
// pseudo-terminal, and the relay to a Primary PC with a cancel from the relaying desktop.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QThread>
#include <atomic>
#include <cstring>
#include <thread>

#include "commlayer/channel_transport.h"
#include "commlayer/commlayer.h"
#include "commlayer/testing.h"
#include "commlayer/testkit.h"
#include "conduitreg/conduitreg.h"
#include "handheld/device.h"
#include "handheld/sync_server.h"
#include "orvocmn/orvocmn.h"
#include "password/scramble.h"
#include "syncapi/syncapi.h"
#include "testsupport/testenv.h"
#include "wire/channel.h"
#include "wire/commands.h"
#include "wire/link.h"
#include "wire/messages.h"

using namespace commlayer::testkit;

namespace {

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

TEST(Transports, LocalSerialOverAPseudoTerminal) {
  testsupport::TestEnvironment env;
  auto device = makeDevice(env);
  const std::optional<wire::PseudoTerminal> terminal = wire::openRawPseudoTerminal();
  ASSERT_TRUE(terminal);
  const int master = terminal->master;
  const int slave = terminal->slave;
  CondRegWriteCoreString(0, terminal->name.toLocal8Bit().constData());
  CmnWriteSettingInt("Vexlink Manager", "DirectBaudRate", 57600);
  std::unique_ptr<CTransportBase> t(TransMakeLocalPAD());
  Trace::clear();
  t->SetLogFunc(Trace::collect, 1);
  ASSERT_EQ(t->OpenFirst(), 0);
  ASSERT_EQ(t->OpenSecond(), 0) << t->GetLastErrorString();
  EXPECT_TRUE(Trace::contains("at 57600 baud"));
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
  EXPECT_TRUE(Trace::contains("bytes out")) << "a debug level traces the link's figures";
  hh.join();
  ::close(slave);
  EXPECT_EQ(device->session().lastEndStatus, 0);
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
    // The user block this PC read from the handheld: the relay proves its stored form
    // (none here) to the Primary PC.
    const handheld::UserBlock user = device->user();
    if (net->RelayStartup() != 0 || net->SetRelayUser(user.name.constData(), user.userId, nullptr, 0) != 0 ||
        net->RelayConnect(&host, 1) != 0)
      return;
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

// A relay shows the Primary PC it holds the handheld's stored password form (the key
// exchange) before anything is forwarded; the form itself stays off the network both ways. A Primary PC that
// holds another form refuses the relay; a handheld without a password is relayed only to a Primary PC on this
// PC.
TEST(Transports, TheRelayProvesThePasswordAndKeepsItOffTheNetwork) {
  const QByteArray stored = password::scramble("Secret", 4711, "Pat Doe");
  const QByteArray other = password::scrambleWithSalt("other", stored.left(16));
  struct Case {
    const char* what;
    QByteArray handheld;  // the handheld's stored form
    QByteArray primary;   // what the Primary PC holds for the user
    bool primaryIsHere;   // the Primary PC counts as this PC
    bool relayed;
    int32_t refusal;  // what RelayConnect answers when not relayed
  };
  const Case cases[] = {
      {"the same password on both PCs", stored, stored, false, true, 0},
      {"another password on the Primary PC", stored, other, false, false, wire::linkerr::kNotProven},
      {"no password, Primary PC on another host", {}, {}, false, false, wire::linkerr::kNotLocal},
      {"no password, Primary PC on this PC", {}, {}, true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TestEnvironment env;
    commlayer::testing::setThisPcCheck([&c](const QHostAddress&) { return c.primaryIsHere; });
    handheld::DeviceSetup setup;
    setup.user.name = "Relay User";
    setup.user.userId = 1000;
    setup.user.password = c.handheld;
    auto device = handheld::Device::create(env.path("hh"), setup);
    ASSERT_TRUE(device);
    const quint16 port = freePort();
    CmnWriteSettingInt("Vexlink Manager", "NetworkPort", port);
    std::unique_ptr<CTransportBase> primary(TransMakeTCP());
    primary->SetKeyLookup([&c](const char*, uint32_t) {
      TransUserKey key;
      key.found = 1;
      std::memcpy(key.stored, c.primary.constData(), static_cast<size_t>(c.primary.size()));
      return key;
    });
    ASSERT_EQ(primary->OpenFirst(), 0);
    ASSERT_EQ(primary->OpenSecond(), 0);

    // This PC: the handheld on its line, the relay to the Primary PC.
    auto [desk, hand] = wire::makeMemoryPipe();
    handheld::SyncServerOptions options;
    options.knockIntervalMs = 20;
    handheld::SyncServer server(*device, *hand, options);
    std::thread hh([&] { server.run(); });
    std::unique_ptr<CTransportBase> net(TransMakeTCP());
    std::atomic<int> connected{-99};
    std::thread relay([&] {
      std::unique_ptr<CTransportBase> local(commlayer::makeChannelTransport(desk.get()));
      if (waitAndAccept(local.get()) != 0) return;
      TransHostInfo host{};
      std::strcpy(host.address, "127.0.0.1");
      const handheld::UserBlock user = device->user();
      net->SetRelayUser(user.name.constData(), user.userId,
                        reinterpret_cast<const uint8_t*>(user.password.constData()),
                        static_cast<uint32_t>(user.password.size()));
      connected = net->RelayConnect(&host, 1);
      for (int r = connected; r == 0;) {
        uint8_t* command = nullptr;
        uint32_t length = 0;
        if ((r = net->RelayReceive(&command, &length)) != 0) break;
        uint8_t* reply = nullptr;
        uint32_t replyLength = 0;
        r = local->SendReceive(command, length, &reply, &replyLength);
        TransReturnRcvBuf(command);
        if (r == 0) r = net->RelaySend(reply, replyLength);
        TransReturnRcvBuf(reply);
      }
      net->Close();
      // This PC ends the sync with the handheld itself.
      if (SyncInit(local.get()) == 0) SyncEndOfSync(0);
      SyncDeInit(0);
      local->Close();
    });

    if (c.relayed) {
      ASSERT_EQ(waitAndAccept(primary.get(), 10000), 0) << primary->GetLastErrorString();
      EXPECT_EQ(primary->GetAttributes() & kTransportAttrRelayed, kTransportAttrRelayed);
      wire::RequesterLink* link = primary->Link();
      QByteArray answer;
      ASSERT_EQ(link->transact(wire::cmd::kInit, QByteArray("\x01\x00\x00\x02\x00", 5), &answer), 0);
      // What crossed the network: the block without the stored form...
      ASSERT_EQ(link->transact(wire::cmd::kReadUserBlock, {}, &answer), 0);
      wire::PayloadReader r(answer);
      wire::UserBlockMsg block;
      ASSERT_TRUE(wire::get(r, &block));
      EXPECT_EQ(block.name, QByteArray("Relay User"));
      EXPECT_EQ(block.password, QByteArray(c.handheld.size(), '\0'));
      // ...and written back with zeros there, the handheld keeps its own.
      block.lastPcId = 42;
      wire::PayloadWriter w;
      wire::put(w, block);
      ASSERT_EQ(link->transact(wire::cmd::kWriteUserBlock, w.take(), &answer), 0);
      primary->Close();
    } else {
      QElapsedTimer t;
      t.start();
      while (connected == -99 && !t.hasExpired(10000)) {
        if (primary->WakeUpTest() == 0) primary->Accept();
        QThread::msleep(5);
      }
      EXPECT_EQ(connected, c.refusal);
      EXPECT_NE(std::string(net->GetLastErrorString()), "");
      EXPECT_FALSE(primary->Link()) << "the Primary PC took nothing";
    }
    relay.join();
    hh.join();
    EXPECT_EQ(device->user().password, c.handheld);
    EXPECT_EQ(device->user().lastPcId, c.relayed ? 42u : 0u);
    commlayer::testing::setThisPcCheck({});
  }
}
