// The network link against real orvo-handheld processes: who the desktop lets in (the
// password table), what a fake desktop learns, peers that skip the handshake or replay
// it, a changed sealed frame, and connections that stay silent, crowd the listener or
// come while an operation runs. Only a peer that holds the password gets records; every
// other case ends with its code and changes no file. Refusals happen on the listener's
// thread: the manager only ever sees connections that got through (or whose password the
// person at the PC is to type), and each refusal is noted for its log.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <cstring>
#include <filesystem>
#include <thread>

#include "commlayer/commlayer.h"
#include "commlayer/testing.h"
#include "commlayer/testkit.h"
#include "handheld/device.h"
#include "handheld/sync_server.h"
#include "orvocmn/orvocmn.h"
#include "password/scramble.h"
#include "syncapi/syncapi.h"
#include "testkit/handheldprocess.h"
#include "testkit/tcpproxy.h"
#include "testsupport/testenv.h"
#include "wire/commands.h"
#include "wire/frame.h"
#include "wire/handshake.h"
#include "wire/link.h"
#include "wire/messages.h"
#include "wire/payload.h"

using simtest::HandheldProcess;

namespace {

constexpr char kUser[] = "Pat Doe";
constexpr uint32_t kUserId = 4711;

// A handheld with a user, its password (empty: none) and a database of five memos.
QString makeDevice(const testsupport::TestEnvironment& env, const QByteArray& stored) {
  const QString folder = env.path("handheld");
  handheld::DeviceSetup setup;
  setup.user.name = kUser;
  setup.user.userId = kUserId;
  setup.user.password = stored;
  auto device = handheld::Device::create(folder, setup);
  EXPECT_TRUE(device);
  handheld::DatabaseInfo info;
  info.name = "MemoDB";
  info.type = handheld::fourCC("DATA");
  info.creator = handheld::fourCC("memo");
  handheld::Database* db = device->createDatabase(info);
  for (int i = 0; i < 5; ++i) db->userAdd("memo " + QByteArray::number(i), 0);
  EXPECT_TRUE(device->save());
  return folder;
}

// The device's saved state: the generation its "current" link names.
std::string generation(const QString& folder) {
  std::error_code ec;
  return std::filesystem::read_symlink((folder + "/current").toStdString(), ec).string();
}

// The desktop's network transport with what this PC holds for the handheld's user.
class Desktop {
 public:
  enum class Holds { Nothing, AccountWithoutPassword, Password };
  Desktop(Holds holds, const QByteArray& stored = {}) {
    CmnWriteSettingInt("Vexlink Manager", "NetworkPort", commlayer::testkit::freePort());
    transport_.reset(TransMakeTCP());
    transport_->SetKeyLookup([holds, stored](const char* name, uint32_t id) {
      TransUserKey key;
      if (holds == Holds::Nothing || std::strcmp(name, kUser) != 0 || id != kUserId) return key;
      key.found = 1;
      if (holds == Holds::Password) std::memcpy(key.stored, stored.constData(), sizeof key.stored);
      return key;
    });
    EXPECT_EQ(transport_->OpenFirst(), 0);
    EXPECT_EQ(transport_->OpenSecond(), 0) << transport_->GetLastErrorString();
  }
  ~Desktop() {
    SyncDeInit(0);
    transport_->Close();
  }
  CTransportBase* transport() const { return transport_.get(); }
  quint16 port() const {
    int32_t port = 0;
    CmnReadSettingInt("Vexlink Manager", "NetworkPort", &port, 0);
    return static_cast<quint16>(port);
  }
  QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }
  // Waits for a knock and accepts it: 0, kTransNeedsPassword or the refusal.
  int accept() { return commlayer::testkit::waitAndAccept(transport_.get(), 15000); }
  // The refusals noted for the log so far.
  QStringList refusals() {
    QStringList lines;
    char line[1024];
    while (transport_->TakeRefusal(line, sizeof line) == 0) lines << QString::fromUtf8(line);
    return lines;
  }

 private:
  std::unique_ptr<CTransportBase> transport_;
};

// The conversation of a proven link: the user block (no stored form in it), the memos
// read into a desktop file, one written to the handheld, the end of the sync.
void syncRecords(CTransportBase* t, const QString& deskFile, int32_t expectedAuth) {
  ASSERT_EQ(SyncInit(t), 0);
  int32_t auth = -1;
  ASSERT_EQ(SyncReadLinkAuth(&auth), 0);
  EXPECT_EQ(auth, expectedAuth);
  SyncUserBlock user;
  std::memset(&user, 0xEE, sizeof user);
  ASSERT_EQ(SyncReadUserBlock(&user), 0);
  EXPECT_STREQ(user.name, kUser);
  EXPECT_EQ(QByteArray(reinterpret_cast<char*>(user.password), 64), QByteArray(64, '\0'))
      << "the password field crosses the network as zeros";
  EXPECT_EQ(user.passwordLength, expectedAuth == kSyncLinkPasswordMatched ? 32u : 0u);
  uint8_t h = 0;
  ASSERT_EQ(SyncOpenRemoteDb("MemoDB", 0, &h, kSyncModeRead | kSyncModeWrite), 0);
  QFile out(deskFile);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  for (uint16_t i = 0;; ++i) {
    uint8_t data[256];
    SyncRecordBlock r{};
    r.handle = h;
    r.index = i;
    r.buffer = data;
    r.bufferSize = sizeof data;
    const int32_t result = SyncReadRecordAt(&r);
    if (result == kSyncErrNotFound) break;
    ASSERT_EQ(result, 0);
    out.write(reinterpret_cast<char*>(data), r.dataSize);
    out.write("\n");
  }
  uint8_t note[] = "from the desktop";
  SyncRecordBlock add{};
  add.handle = h;
  add.buffer = note;
  add.dataSize = sizeof note - 1;
  ASSERT_EQ(SyncWriteRemoteRecord(&add), 0);
  ASSERT_EQ(SyncCloseRemoteDb(h), 0);
  // Written back as read: the handheld keeps its own password.
  ASSERT_EQ(SyncWriteUserBlock(&user), 0);
  EXPECT_EQ(SyncEndOfSync(0), 0);
  SyncDeInit(0);
  t->Close();
}

// Restores the default idea of "this PC" and the wake-up time-out.
struct SeamGuard {
  ~SeamGuard() {
    commlayer::testing::setThisPcCheck({});
    commlayer::testing::setWakeUpTimeout(0);
  }
};

// The refusal frame among bytes; 0 when there is none.
uint32_t refusalIn(const QByteArray& bytes) {
  wire::FrameDecoder decoder;
  decoder.feed(bytes.constData(), bytes.size());
  wire::Frame f;
  while (decoder.next(&f) != wire::FrameDecoder::Result::NeedMore) {
    wire::RefusalMsg refusal;
    if (f.type == wire::frametype::kRefuse && wire::decodeRefusal(f.payload, &refusal)) return refusal.code;
  }
  return 0;
}

// Everything a socket receives until the other side closes it (at most 10 s).
QByteArray readUntilClosed(QTcpSocket& socket) {
  QByteArray all;
  QElapsedTimer timer;
  timer.start();
  while (socket.state() == QAbstractSocket::ConnectedState && !timer.hasExpired(10000)) {
    socket.waitForReadyRead(100);
    all += socket.readAll();
  }
  return all + socket.readAll();
}

}  // namespace

TEST(LinkSecurity, WhoTheDesktopLetsIn) {
  const QByteArray stored = password::scramble("Secret", 4711, "Pat Doe");
  const QByteArray otherPassword = password::scrambleWithSalt("wrong", stored.left(16));
  struct Case {
    const char* what;
    QByteArray handheld;  // stored form on the handheld, empty: none
    Desktop::Holds holds;
    QByteArray desktop;  // what the desktop holds for the user
    const char* from;    // the handheld's own address
    const char* typed;   // what the person types when asked, null: never asked
    int accepted;        // Accept, then ProvePassword when asked
    int32_t auth;        // how the link was opened
  };
  // A refusal on the listener's thread never reaches Accept: `accepted` is then the code
  // the handheld hears, and the manager is not woken.
  const Case cases[] = {
      {"the same password", stored, Desktop::Holds::Password, stored, "127.0.0.1", nullptr, 0,
       kSyncLinkPasswordMatched},
      {"another password on the desktop: refused, nobody asked", stored, Desktop::Holds::Password,
       otherPassword, "127.0.0.1", nullptr, wire::linkerr::kNotProven, kSyncLinkNotMatched},
      {"an account without a password, a handheld with one",
       stored,
       Desktop::Holds::AccountWithoutPassword,
       {},
       "127.0.0.1",
       nullptr,
       wire::linkerr::kNotProven,
       kSyncLinkNotMatched},
      {"no account, the right password typed",
       stored,
       Desktop::Holds::Nothing,
       {},
       "127.0.0.1",
       "SECRET",
       0,
       kSyncLinkPasswordMatched},
      {"no account, a wrong password typed",
       stored,
       Desktop::Holds::Nothing,
       {},
       "127.0.0.1",
       "secret?",
       wire::linkerr::kNotProven,
       kSyncLinkNotMatched},
      {"no password on either side, from this PC",
       {},
       Desktop::Holds::AccountWithoutPassword,
       {},
       "127.0.0.1",
       nullptr,
       0,
       kSyncLinkNoPassword},
      {"no password on either side, from another host",
       {},
       Desktop::Holds::Nothing,
       {},
       "127.0.0.2",
       nullptr,
       wire::linkerr::kNotLocal,
       kSyncLinkNotMatched},
      {"a password on the desktop only",
       {},
       Desktop::Holds::Password,
       stored,
       "127.0.0.1",
       nullptr,
       wire::linkerr::kNotProven,
       kSyncLinkNotMatched},
  };
  SeamGuard guard;
  // 127.0.0.2 plays a host on the LAN.
  commlayer::testing::setThisPcCheck([](const QHostAddress& a) { return a == QHostAddress("127.0.0.1"); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TestEnvironment env;
    const QString folder = makeDevice(env, c.handheld);
    const std::string before = generation(folder);
    const QString deskFile = env.path("memos.txt");
    Desktop desktop(c.holds, c.desktop);
    HandheldProcess hh(folder, {"--tcp", desktop.address(), "--from", c.from, "--wait", "20"});
    const bool reachesTheManager = c.accepted == 0 || c.typed;
    if (!reachesTheManager) {
      EXPECT_EQ(hh.finish(), 1) << hh.output().toStdString();
      EXPECT_TRUE(
          hh.output().contains(QStringLiteral("0x%1").arg(uint32_t(c.accepted), 8, 16, QLatin1Char('0'))))
          << hh.output().toStdString();
      EXPECT_NE(desktop.transport()->WakeUpTest(), 0) << "the manager is not woken";
      // The log line names the peer and the user it claimed.
      const QStringList refusals = desktop.refusals();
      ASSERT_EQ(refusals.size(), 1) << refusals.join('\n').toStdString();
      EXPECT_TRUE(refusals[0].contains(c.from)) << refusals[0].toStdString();
      EXPECT_TRUE(refusals[0].contains(kUser)) << refusals[0].toStdString();
      EXPECT_FALSE(QFile::exists(deskFile));
      EXPECT_EQ(generation(folder), before) << "the handheld's files are untouched";
      continue;
    }
    int r = desktop.accept();
    if (c.typed) {
      ASSERT_EQ(r, kTransNeedsPassword) << desktop.transport()->GetLastErrorString();
      TransPeerClaim claim;
      ASSERT_EQ(desktop.transport()->GetPeerClaim(&claim), 0);
      EXPECT_STREQ(claim.userName, kUser);
      EXPECT_EQ(claim.hasPassword, 1);
      r = desktop.transport()->ProvePassword(c.typed);
    }
    EXPECT_EQ(r, c.accepted) << desktop.transport()->GetLastErrorString();
    if (c.accepted == 0) {
      ASSERT_NO_FATAL_FAILURE(syncRecords(desktop.transport(), deskFile, c.auth));
      EXPECT_EQ(hh.finish(), 0) << hh.output().toStdString();
      QFile memos(deskFile);
      ASSERT_TRUE(memos.open(QIODevice::ReadOnly));
      EXPECT_TRUE(memos.readAll().startsWith("memo 0\nmemo 1\n"));
      auto device = handheld::Device::open(folder);
      ASSERT_TRUE(device);
      EXPECT_EQ(device->findDatabase("MemoDB")->entryCount(), 6);
      EXPECT_EQ(device->user().password, c.handheld) << "the handheld keeps its password";
    } else {
      EXPECT_EQ(desktop.transport()->GetLinkAuth(), c.auth);
      // The log line names the peer and the user it claimed.
      const std::string why = desktop.transport()->GetLastErrorString();
      EXPECT_NE(why.find(c.from), std::string::npos) << why;
      EXPECT_NE(why.find(kUser), std::string::npos) << why;
      EXPECT_EQ(hh.finish(), 1) << hh.output().toStdString();
      EXPECT_TRUE(hh.output().contains("refused")) << hh.output().toStdString();
      EXPECT_FALSE(QFile::exists(deskFile));
      EXPECT_EQ(generation(folder), before) << "the handheld's files are untouched";
    }
  }
}

// A process that takes the port first and plays the desktop sees the hello (the salt,
// not secret) and the handheld's share, and nothing else: no user block, no stored form,
// nothing that would test a guess but the one it made its reply with.
TEST(LinkSecurity, AFakeDesktopLearnsNothingOfTheStoredForm) {
  const QByteArray stored = password::scramble("Secret", 4711, "Pat Doe");
  for (bool oldStyle : {false, true}) {
    SCOPED_TRACE(oldStyle ? "answers like a desktop without the handshake"
                          : "replies with a guessed password");
    testsupport::TestEnvironment env;
    const QString folder = makeDevice(env, stored);
    const std::string before = generation(folder);
    QTcpServer fake;
    ASSERT_TRUE(fake.listen(QHostAddress::LocalHost, 0));
    HandheldProcess hh(folder,
                       {"--tcp", QStringLiteral("127.0.0.1:%1").arg(fake.serverPort()), "--wait", "20"});
    ASSERT_TRUE(fake.waitForNewConnection(15000));
    std::unique_ptr<QTcpSocket> peer(fake.nextPendingConnection());
    QByteArray heard;
    wire::FrameDecoder decoder;
    // Listens until a frame of the type has come.
    auto hear = [&](uint8_t type) {
      QElapsedTimer t;
      t.start();
      while (!t.hasExpired(10000)) {
        wire::Frame f;
        while (decoder.next(&f) != wire::FrameDecoder::Result::NeedMore) {
          if (f.type == type) return f;
        }
        if (!peer->waitForReadyRead(100) && peer->state() != QAbstractSocket::ConnectedState) break;
        const QByteArray bytes = peer->readAll();
        heard += bytes;
        decoder.feed(bytes.constData(), bytes.size());
      }
      return wire::Frame{0, 0, {}};
    };
    const wire::Frame hello = hear(wire::frametype::kHello);
    ASSERT_EQ(hello.type, wire::frametype::kHello);
    wire::HelloMsg m;
    ASSERT_TRUE(wire::decodeHello(hello.payload, &m));
    EXPECT_EQ(m.salt, stored.left(16)) << "the salt is all the hello tells";
    if (oldStyle) {
      peer->write(wire::encodeFrame(0, wire::frametype::kWakeUpAck, QByteArray(1, 1)));
    } else {
      wire::DesktopHandshake guess;
      ASSERT_EQ(guess.takeHello(hello.payload), 0);
      peer->write(wire::encodeFrame(0, wire::frametype::kChallenge, guess.challenge()));
      const wire::Frame share = hear(wire::frametype::kShare);
      ASSERT_EQ(share.type, wire::frametype::kShare);
      ASSERT_EQ(guess.takeShare(share.payload), 0);
      peer->write(wire::encodeFrame(0, wire::frametype::kReply,
                                    guess.reply(password::scrambleWithSalt("guess", m.salt))));
    }
    peer->write(wire::encodeFrame(1, 0x04, {}));  // SyncReadUserBlock, in the clear
    peer->waitForBytesWritten(2000);
    heard += readUntilClosed(*peer);
    EXPECT_EQ(refusalIn(heard),
              static_cast<uint32_t>(oldStyle ? wire::linkerr::kBadFrame : wire::linkerr::kNotProven));
    EXPECT_FALSE(heard.contains(stored.mid(16))) << "no part of the stored form went out";
    wire::FrameDecoder all;
    all.feed(heard.constData(), heard.size());
    wire::Frame f;
    while (all.next(&f) != wire::FrameDecoder::Result::NeedMore)
      EXPECT_NE(f.type, wire::frametype::kOk) << "no request was answered";
    EXPECT_EQ(hh.finish(), 1) << hh.output().toStdString();
    EXPECT_EQ(generation(folder), before);
  }
}

// A fake handheld that knocks the old way, and one that replays a real handheld's whole
// conversation: neither wakes or passes the desktop, and no file changes.
TEST(LinkSecurity, FakeHandheldsThatSkipOrReplayTheHandshake) {
  const QByteArray stored = password::scramble("Secret", 4711, "Pat Doe");
  testsupport::TestEnvironment env;
  const QString folder = makeDevice(env, stored);
  const QString deskFile = env.path("memos.txt");
  Desktop desktop(Desktop::Holds::Password, stored);

  // The old knock.
  {
    QTcpSocket old;
    old.connectToHost(QHostAddress::LocalHost, desktop.port());
    ASSERT_TRUE(old.waitForConnected(5000));
    old.write(wire::encodeFrame(0, wire::frametype::kWakeUp, QByteArray("\x01\x00", 2)));
    old.write(wire::encodeFrame(1, wire::frametype::kOk, QByteArray("forged answer")));
    EXPECT_EQ(refusalIn(readUntilClosed(old)), static_cast<uint32_t>(wire::linkerr::kBadFrame));
    EXPECT_NE(desktop.transport()->WakeUpTest(), 0);
  }

  // A real conversation through a hop that records what the handheld said...
  simtest::TcpProxy hop(desktop.port());
  {
    HandheldProcess hh(folder, {"--tcp", QStringLiteral("127.0.0.1:%1").arg(hop.port()), "--wait", "20"});
    ASSERT_EQ(desktop.accept(), 0) << desktop.transport()->GetLastErrorString();
    ASSERT_NO_FATAL_FAILURE(syncRecords(desktop.transport(), deskFile, kSyncLinkPasswordMatched));
    EXPECT_EQ(hh.finish(), 0) << hh.output().toStdString();
  }
  hop.join();
  const QByteArray recorded = hop.fromHandheld();
  ASSERT_FALSE(recorded.isEmpty());
  const std::string before = generation(folder);
  QFile::remove(deskFile);

  // ...played again to the desktop: the confirmation was for another exchange.
  ASSERT_EQ(desktop.refusals().size(), 1) << "the old knock's refusal";
  QTcpSocket replay;
  replay.connectToHost(QHostAddress::LocalHost, desktop.port());
  ASSERT_TRUE(replay.waitForConnected(5000));
  replay.write(recorded);
  replay.waitForBytesWritten(5000);
  EXPECT_EQ(refusalIn(readUntilClosed(replay)), static_cast<uint32_t>(wire::linkerr::kNotProven));
  EXPECT_NE(desktop.transport()->WakeUpTest(), 0) << "the manager is not woken";
  EXPECT_TRUE(desktop.refusals().isEmpty()) << "the same peer within a minute adds no line";
  EXPECT_FALSE(QFile::exists(deskFile));
  EXPECT_EQ(generation(folder), before);
}

// One byte of a sealed frame changed on its way (its checksum made good again): the
// link ends with the link's code, and nothing is kept.
TEST(LinkSecurity, AChangedByteInASealedFrameEndsTheLink) {
  const QByteArray stored = password::scramble("Secret", 4711, "Pat Doe");
  testsupport::TestEnvironment env;
  const QString folder = makeDevice(env, stored);
  const std::string before = generation(folder);
  Desktop desktop(Desktop::Holds::Password, stored);
  simtest::TcpProxy hop(desktop.port(), [](const wire::Frame& frame, QByteArray& bytes) {
    if (frame.type != wire::frametype::kOk) return;
    bytes[5] = static_cast<char>(bytes[5] ^ 0x20);
    const uint16_t crc = wire::crc16(bytes.constData() + 1, bytes.size() - 3);
    bytes[bytes.size() - 2] = static_cast<char>(crc & 0xFF);
    bytes[bytes.size() - 1] = static_cast<char>(crc >> 8);
  });
  HandheldProcess hh(folder, {"--tcp", QStringLiteral("127.0.0.1:%1").arg(hop.port()), "--wait", "20"});
  ASSERT_EQ(desktop.accept(), 0) << desktop.transport()->GetLastErrorString();
  EXPECT_EQ(SyncInit(desktop.transport()), kSyncErrBadAnswer);
  SyncUserBlock user{};
  EXPECT_EQ(SyncReadUserBlock(&user), kSyncErrNotInitialised);
  desktop.transport()->Close();
  EXPECT_EQ(hh.finish(), 1) << hh.output().toStdString();
  EXPECT_EQ(generation(folder), before);
}

// A connection that never knocks, or knocks and never finishes the exchange, is dropped
// at the handshake's time-out and never wakes the manager; one that comes while an
// operation runs is told the PC is busy, and the operation goes on.
TEST(LinkSecurity, SilentConnectionsAndBusyRefusals) {
  SeamGuard guard;
  commlayer::testing::setWakeUpTimeout(400);
  testsupport::TestEnvironment env;
  const QString folder = makeDevice(env, {});
  Desktop desktop(Desktop::Holds::Nothing);

  // Silent, and a hello followed by silence: each is closed at the time-out, and the
  // transport never wakes meanwhile.
  for (bool hello : {false, true}) {
    QTcpSocket silent;
    silent.connectToHost(QHostAddress::LocalHost, desktop.port());
    ASSERT_TRUE(silent.waitForConnected(5000));
    if (hello) {
      silent.write(wire::encodeFrame(0, wire::frametype::kHello,
                                     wire::encodeHello({wire::kHandshakeVersion, 0, kUser, kUserId,
                                                        QByteArray(16, 0), QByteArray(16, 'n')})));
    }
    QByteArray said;
    QElapsedTimer timer;
    timer.start();
    while (silent.state() == QAbstractSocket::ConnectedState && !timer.hasExpired(10000)) {
      EXPECT_NE(desktop.transport()->WakeUpTest(), 0);
      silent.waitForReadyRead(50);
      said += silent.readAll();
    }
    EXPECT_NE(silent.state(), QAbstractSocket::ConnectedState) << "dropped at the time-out";
    wire::FrameDecoder decoder;
    decoder.feed(said.constData(), said.size());
    wire::Frame f;
    EXPECT_EQ(decoder.next(&f),
              hello ? wire::FrameDecoder::Result::Frame : wire::FrameDecoder::Result::NeedMore);
    if (hello) EXPECT_EQ(f.type, wire::frametype::kChallenge);
  }
  const QStringList dropped = desktop.refusals();
  ASSERT_EQ(dropped.size(), 1) << "the same peer's refusals make one line a minute";
  EXPECT_TRUE(dropped[0].contains("127.0.0.1")) << dropped[0].toStdString();

  // A silent connection waits while a handheld knocks: the handheld is taken, and the
  // silent one and one coming during the operation are refused as busy.
  commlayer::testing::setWakeUpTimeout(0);
  QTcpSocket waiting;
  waiting.connectToHost(QHostAddress::LocalHost, desktop.port());
  ASSERT_TRUE(waiting.waitForConnected(5000));
  HandheldProcess hh(folder, {"--tcp", desktop.address(), "--wait", "20"});
  ASSERT_EQ(desktop.accept(), 0) << desktop.transport()->GetLastErrorString();
  ASSERT_EQ(SyncInit(desktop.transport()), 0);
  EXPECT_EQ(refusalIn(readUntilClosed(waiting)), static_cast<uint32_t>(wire::linkerr::kBusy));
  QTcpSocket during;
  during.connectToHost(QHostAddress::LocalHost, desktop.port());
  ASSERT_TRUE(during.waitForConnected(5000));
  EXPECT_EQ(refusalIn(readUntilClosed(during)), static_cast<uint32_t>(wire::linkerr::kBusy));
  SyncUserBlock user{};
  EXPECT_EQ(SyncReadUserBlock(&user), 0) << "the running operation goes on";
  EXPECT_EQ(SyncEndOfSync(0), 0);
  SyncDeInit(0);
  desktop.transport()->Close();
  EXPECT_EQ(hh.finish(), 0) << hh.output().toStdString();
}

// More silent connections than the listener keeps, from the handheld's own address, and
// a handshake left half-way: the handheld still gets in (the oldest unfinished ones
// make room), long before any of them would time out.
TEST(LinkSecurity, ACrowdOfSilentConnectionsKeepsNoHandheldOut) {
  SeamGuard guard;
  commlayer::testing::setWakeUpTimeout(600000);  // none of them goes by itself
  testsupport::TestEnvironment env;
  const QString folder = makeDevice(env, {});
  Desktop desktop(Desktop::Holds::AccountWithoutPassword);
  std::vector<std::unique_ptr<QTcpSocket>> crowd;
  for (int i = 0; i < 40; ++i) {
    crowd.push_back(std::make_unique<QTcpSocket>());
    crowd.back()->connectToHost(QHostAddress::LocalHost, desktop.port());
    ASSERT_TRUE(crowd.back()->waitForConnected(5000));
    if (i % 10 == 9) {
      crowd.back()->write(wire::encodeFrame(0, wire::frametype::kHello,
                                            wire::encodeHello({wire::kHandshakeVersion, 0, kUser, kUserId,
                                                               QByteArray(16, 0), QByteArray(16, 'n')})));
      crowd.back()->waitForBytesWritten(2000);
    }
  }
  const QString deskFile = env.path("memos.txt");
  HandheldProcess hh(folder, {"--tcp", desktop.address(), "--wait", "20"});
  ASSERT_EQ(desktop.accept(), 0) << desktop.transport()->GetLastErrorString();
  ASSERT_NO_FATAL_FAILURE(syncRecords(desktop.transport(), deskFile, kSyncLinkNoPassword));
  EXPECT_EQ(hh.finish(), 0) << hh.output().toStdString();
}

// The handheld's side of a network link: its user block goes out with zeros in the
// password field, and a block written back leaves its stored form as it was.
TEST(LinkSecurity, TheHandheldKeepsItsStoredFormOverTheNetwork) {
  const QByteArray stored = password::scramble("Secret", 4711, "Pat Doe");
  testsupport::TestEnvironment env;
  handheld::DeviceSetup setup;
  setup.user.name = kUser;
  setup.user.userId = kUserId;
  setup.user.password = stored;
  auto device = handheld::Device::create(env.path("handheld"), setup);
  ASSERT_TRUE(device);
  auto [desk, hand] = wire::makeMemoryPipe();
  handheld::SyncServerOptions options;
  options.networkHandshake = true;
  options.knockIntervalMs = 20;
  handheld::SyncServer server(*device, *hand, options);
  std::thread thread([&] { server.run(); });

  wire::RequesterLink link(desk.get(), {});
  wire::FrameDecoder decoder;
  char buf[512];
  QByteArray hello;
  for (int i = 0; i < 100 && hello.isEmpty(); ++i) {
    const qsizetype n = desk->read(buf, sizeof buf, 50);
    if (n > 0) decoder.feed(buf, n);
    wire::Frame f;
    if (decoder.next(&f) == wire::FrameDecoder::Result::Frame) hello = f.payload;
  }
  wire::DesktopHandshake handshake;
  ASSERT_EQ(link.openHandshake(handshake, hello, 3000), 0);
  ASSERT_EQ(link.finishHandshake(handshake, stored, wire::LinkAuth::Matched, 3000), 0);
  QByteArray answer;
  ASSERT_EQ(link.transact(wire::cmd::kReadUserBlock, {}, &answer), 0);
  wire::PayloadReader r(answer);
  wire::UserBlockMsg block;
  ASSERT_TRUE(wire::get(r, &block));
  EXPECT_EQ(block.name, QByteArray(kUser));
  EXPECT_EQ(block.password, QByteArray(32, '\0'));

  block.password = QByteArray(32, 'X');  // whatever comes, the handheld keeps its own
  block.lastPcId = 99;
  wire::PayloadWriter w;
  wire::put(w, block);
  ASSERT_EQ(link.transact(wire::cmd::kWriteUserBlock, w.take(), &answer), 0);
  wire::PayloadWriter end;
  end.u16(0);
  ASSERT_EQ(link.transact(wire::cmd::kEndOfSync, end.take(), &answer), 0);
  thread.join();
  EXPECT_EQ(device->user().lastPcId, 99u);
  EXPECT_EQ(device->user().password, stored);
}
