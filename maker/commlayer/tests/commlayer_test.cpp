// The transports: opening and its error texts, where the network transport listens,
// and host checks. (The transports against the handheld simulator are tested in
// handheld/testkit, above both.)
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <cstring>
#include <string>
#include <thread>

#include "commlayer/channel_transport.h"
#include "commlayer/commlayer.h"
#include "commlayer/testkit.h"
#include "conduitreg/conduitreg.h"
#include "orvocmn/orvocmn.h"
#include "testsupport/testenv.h"
#include "wire/channel.h"
#include "wire/frame.h"
#include "wire/handshake.h"
#include "wire/link.h"

using namespace commlayer::testkit;

namespace {

// The refusal frame a connection gets before the desktop closes it; 0 when none came.
uint32_t refusalOn(QTcpSocket& socket) {
  wire::FrameDecoder decoder;
  QElapsedTimer timer;
  timer.start();
  while (!timer.hasExpired(5000)) {
    if (socket.bytesAvailable() <= 0 && !socket.waitForReadyRead(100)) {
      if (socket.state() != QAbstractSocket::ConnectedState) break;
      continue;
    }
    const QByteArray bytes = socket.readAll();
    decoder.feed(bytes.constData(), bytes.size());
    wire::Frame f;
    while (decoder.next(&f) == wire::FrameDecoder::Result::Frame) {
      wire::RefusalMsg refusal;
      if (f.type == wire::frametype::kRefuse && wire::decodeRefusal(f.payload, &refusal)) return refusal.code;
    }
  }
  return 0;
}

// The handheld's end of a network connection on a thread of its own: connects, knocks
// with the handshake and, once in, waits for the desktop to hang up.
class HandshakingPeer {
 public:
  HandshakingPeer(quint16 port, wire::LinkIdentity identity) {
    thread_ = std::thread([this, port, identity] {
      QTcpSocket socket;
      socket.connectToHost(QHostAddress::LocalHost, port);
      if (!socket.waitForConnected(5000)) return;
      wire::IODeviceChannel channel(&socket);
      wire::ResponderLink link(&channel, {});
      wire::RefusalMsg refusal;
      status_ = link.knockWithHandshake(identity, 0, 50, 5000, 5000, &refusal);
      wire::Frame f;
      if (status_ == wire::ResponderLink::Status::Request) link.receive(&f, 5000);
    });
  }
  ~HandshakingPeer() { join(); }
  wire::ResponderLink::Status join() {
    if (thread_.joinable()) thread_.join();
    return status_;
  }

 private:
  std::thread thread_;
  wire::ResponderLink::Status status_ = wire::ResponderLink::Status::Timeout;
};

}  // namespace

TEST(Transports, OpeningFailuresSayWhy) {
  testsupport::TestEnvironment env;
  Trace::clear();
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
  Trace::clear();
  const quint16 port = freePort();
  CmnWriteSettingInt("Vexlink Manager", "NetworkPort", port);
  std::unique_ptr<CTransportBase> t(TransMakeTCP());
  t->SetLogFunc(Trace::collect, 1);
  ASSERT_EQ(t->OpenFirst(), 0);
  ASSERT_EQ(t->OpenSecond(), 0) << t->GetLastErrorString();
  EXPECT_TRUE(Trace::contains("Listening on 127.0.0.1 port " + std::to_string(port)));
  EXPECT_EQ(t->GetAttributes() & kTransportAttrNetwork, kTransportAttrNetwork);
  EXPECT_EQ(t->GetAttributes() & kTransportAttrRelayed, 0u);

  // A visitor that sends something else does not wake the transport, and holds nobody
  // up while it stays.
  QTcpSocket first;
  first.connectToHost(QHostAddress::LocalHost, port);
  ASSERT_TRUE(first.waitForConnected(2000));
  first.write("GET / HTTP/1.0\r\n\r\n");
  first.waitForBytesWritten(1000);
  QThread::msleep(50);
  EXPECT_NE(t->WakeUpTest(), 0);

  // A knock without the network handshake is refused and closed.
  QTcpSocket old;
  old.connectToHost(QHostAddress::LocalHost, port);
  ASSERT_TRUE(old.waitForConnected(2000));
  old.write(wire::encodeFrame(0, wire::frametype::kWakeUp, QByteArray("\x01\x00", 2)));
  EXPECT_EQ(refusalOn(old), static_cast<uint32_t>(wire::linkerr::kBadFrame));
  EXPECT_NE(t->WakeUpTest(), 0);

  // A handheld that knocks with the handshake wakes it (no password on either side, from
  // this PC: taken).
  HandshakingPeer handheld(port, {"Pat Doe", 4711, {}});
  QElapsedTimer timer;
  timer.start();
  int woken = 1;
  while (woken != 0 && !timer.hasExpired(5000)) {
    woken = t->WakeUpTest();
    QThread::msleep(5);
  }
  EXPECT_EQ(woken, 0);
  EXPECT_EQ(first.state(), QAbstractSocket::ConnectedState)
      << "the silent visitor was not turned away before";
  ASSERT_EQ(t->Accept(), 0) << t->GetLastErrorString();
  ASSERT_TRUE(t->Link());
  EXPECT_TRUE(t->Link()->sealed());
  EXPECT_EQ(t->GetLinkAuth(), kTransAuthNoPassword);
  TransPeerClaim claim;
  ASSERT_EQ(t->GetPeerClaim(&claim), 0);
  EXPECT_STREQ(claim.userName, "Pat Doe");
  EXPECT_EQ(claim.userId, 4711u);
  EXPECT_EQ(claim.hasPassword, 0);
  EXPECT_STREQ(claim.address, "127.0.0.1");
  // Once an operation holds the transport, the visitor still waiting is told so.
  EXPECT_EQ(refusalOn(first), static_cast<uint32_t>(wire::linkerr::kBusy));
  t->Close();
  EXPECT_FALSE(t->Link());
  EXPECT_EQ(handheld.join(), wire::ResponderLink::Status::Request);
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
  // With no address set the transport listens on loopback only: nothing to advertise,
  // whatever other addresses this PC has.
  EXPECT_EQ(TransGetHostInfo(&info), kTransHostLoopbackOnly);
  // Bound to every address: the first one of this PC, when it has one.
  CmnWriteSettingString("Vexlink Manager", "IPAddress", "0.0.0.0");
  if (TransGetHostInfo(&info) == 0) {
    // Every text ends inside its field and names this PC.
    EXPECT_LT(strnlen(info.name, sizeof info.name), sizeof info.name);
    EXPECT_LT(strnlen(info.address, sizeof info.address), sizeof info.address);
    EXPECT_LT(strnlen(info.mask, sizeof info.mask), sizeof info.mask);
    EXPECT_NE(TransIsSameHost(info.name) & 0xFF, 0);
    EXPECT_NE(TransIsSameHost(info.address) & 0xFF, 0);
    // Bound to that one address: that address.
    const std::string bound(info.address);
    CmnWriteSettingString("Vexlink Manager", "IPAddress", bound.c_str());
    std::memset(&info, 0x7F, sizeof info);
    EXPECT_EQ(TransGetHostInfo(&info), 0);
    EXPECT_EQ(std::string(info.address), bound);
  }
  // An address this PC does not have is none to give.
  CmnWriteSettingString("Vexlink Manager", "IPAddress", "192.0.2.77");
  EXPECT_NE(TransGetHostInfo(&info), 0);
  EXPECT_NE(TransGetHostInfo(&info), kTransHostLoopbackOnly);
  CmnWriteSettingString("Vexlink Manager", "IPAddress", "");
  EXPECT_NE(TransGetHostInfo(nullptr), 0);
  // A PC listening on a loopback address of its own: the other loopback addresses are
  // other hosts (how two PCs are played on one machine).
  CmnWriteSettingString("Vexlink Manager", "IPAddress", "127.0.0.2");
  EXPECT_NE(TransIsSameHost("127.0.0.2") & 0xFF, 0);
  EXPECT_EQ(TransIsSameHost("127.0.0.1") & 0xFF, 0);
  CmnWriteSettingString("Vexlink Manager", "IPAddress", "");
  EXPECT_NE(TransIsSameHost("127.0.0.2") & 0xFF, 0);
}

// A network connection accepted elsewhere opens with the same handshake: the hello
// wakes the transport, an old knock is refused.
TEST(Transports, AConnectionAcceptedElsewhereOpensWithTheHandshake) {
  testsupport::TestEnvironment env;
  for (bool oldKnock : {false, true}) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    std::unique_ptr<HandshakingPeer> handheld;
    QTcpSocket old;
    if (oldKnock) {
      old.connectToHost(QHostAddress::LocalHost, server.serverPort());
      ASSERT_TRUE(old.waitForConnected(2000));
      old.write(wire::encodeFrame(0, wire::frametype::kWakeUp, QByteArray("\x01\x00", 2)));
      old.waitForBytesWritten(1000);
    } else {
      handheld =
          std::make_unique<HandshakingPeer>(server.serverPort(), wire::LinkIdentity{"Pat Doe", 4711, {}});
    }
    ASSERT_TRUE(server.waitForNewConnection(5000));
    std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
    wire::FdChannel channel(static_cast<int>(socket->socketDescriptor()), false, true);
    std::unique_ptr<CTransportBase> t(
        commlayer::makeNetworkChannelTransport(&channel, socket->peerAddress()));
    ASSERT_EQ(t->OpenFirst(), 0);
    if (oldKnock) {
      QElapsedTimer timer;
      timer.start();
      while (std::string(t->GetLastErrorString()).empty() && !timer.hasExpired(5000)) {
        EXPECT_NE(t->WakeUpTest(), 0);
        QThread::msleep(5);
      }
      EXPECT_EQ(refusalOn(old), static_cast<uint32_t>(wire::linkerr::kBadFrame));
      continue;
    }
    ASSERT_EQ(waitAndAccept(t.get()), 0) << t->GetLastErrorString();
    EXPECT_TRUE(t->Link()->sealed());
    EXPECT_EQ(t->GetLinkAuth(), kTransAuthNoPassword);
    EXPECT_EQ(t->GetAttributes() & kTransportAttrNetwork, kTransportAttrNetwork);
    t->Close();
    socket->abort();
    EXPECT_EQ(handheld->join(), wire::ResponderLink::Status::Request);
  }
}
