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

#include "commlayer/commlayer.h"
#include "commlayer/testkit.h"
#include "conduitreg/conduitreg.h"
#include "orvocmn/orvocmn.h"
#include "testsupport/testenv.h"
#include "wire/frame.h"

using namespace commlayer::testkit;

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
