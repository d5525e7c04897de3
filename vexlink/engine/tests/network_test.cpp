// The network rule, as a table: an operation over TCP passes only when the link's
// handshake showed the handheld holds the account's password, or the one typed at the PC
// for a user with no account yet, or when neither side has one and the handheld is on
// this PC. A handheld whose password is not its account's is refused on the line without
// a question (typing is only for a new account); the refusal goes to the root's log.
// Nothing listens while Network is off.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpSocket>

#include "commlayer/testing.h"
#include "commlayer/testkit.h"
#include "deskcore/usermgr.h"
#include "operation_fixture.h"
#include "orvocmn/orvocmn.h"
#include "password/scramble.h"
#include "vexlink/errors.h"

using namespace vexlink;
using namespace vxtest;

namespace {

struct Case {
  const char* name;
  const char* handheldPassword;  // "" none
  bool account;
  const char* deskPassword;
  bool fromOtherHost;
  const char* typed;  // null: no question expected at the connection
  bool createAsked;
  int32_t result;
};

}  // namespace

TEST(NetworkRule, Table) {
  const int32_t refused = OperationTest::kNotTaken;
  const Case cases[] = {
      {"no passwords, this PC", "", true, "", false, nullptr, false, 0},
      {"no passwords, another host", "", true, "", true, nullptr, false, refused},
      {"same password", "pw", true, "pw", true, nullptr, false, 0},
      {"other password: refused, nobody asked", "pw", true, "old", false, nullptr, false, refused},
      {"no account, typed right", "pw", false, "", true, "pw", true, 0},
      {"no account, typed wrong", "pw", false, "", false, "nope", false, kErrPassword},
      {"no account, no passwords, this PC", "", false, "", false, nullptr, true, 0},
      {"no account, no passwords, another host", "", false, "", true, nullptr, false, refused},
      {"password on the PC only", "", true, "pw", false, nullptr, false, refused},
      {"password on the handheld only", "pw", true, "", false, nullptr, false, refused},
  };
  commlayer::testing::setThisPcCheck(
      [](const QHostAddress& address) { return address == QHostAddress(QStringLiteral("127.0.0.1")); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OperationTest t;
    HandheldSetup setup;
    setup.password = QString::fromLatin1(c.handheldPassword);
    t.makeHandheld(setup);
    // The same password made into a form on the PC and on the handheld gives the same
    // bytes: the salt is the user's.
    if (c.account) t.addDesktopUser("Pat Doe", 4711, true, QString::fromLatin1(c.deskPassword));
    t.registerConduits();
    if (c.typed) t.prompts.expect("password", kPromptOk, QString::fromLatin1(c.typed));
    if (c.createAsked) t.prompts.expect("create", kPromptOk);
    EXPECT_EQ(t.runOverNetwork(c.fromOtherHost ? QStringLiteral("127.0.0.2") : QString()), c.result)
        << t.handheldOutput().toStdString();
    EXPECT_EQ(t.testRecords("Pat Doe").isEmpty(), c.result != 0);
    if (c.result == refused)
      EXPECT_TRUE(t.rootLog().contains("Refused the network connection from")) << t.rootLog().toStdString();
    if (c.result == 0) {
      const QString calls = readText(t.userFolder("Pat Doe") + "/test/calls.txt");
      EXPECT_TRUE(calls.contains("connection=0")) << calls.toStdString();
      // The desktop password is never taken from the network.
      CUserMgr users;
      users.SetDirectory(t.world().root());
      CUser* user = nullptr;
      users.FindName("Pat Doe", user);
      ASSERT_TRUE(user);
      if (*c.deskPassword)
        EXPECT_TRUE(password::scrambledEquals(user->GetPassword(), c.deskPassword));
      else
        EXPECT_FALSE(user->IsPassword());
    }
  }
  commlayer::testing::setThisPcCheck(nullptr);
}

TEST(NetworkRule, NothingListensWhileNetworkIsOff) {
  OperationTest t;
  const quint16 port = commlayer::testkit::freePort();
  CmnWriteSettingInt("Vexlink Manager", "Local", 0);
  CmnWriteSettingInt("Vexlink Manager", "NetworkPort", port);
  auto canConnect = [port] {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(2000);
  };
  CmnWriteSettingInt("Vexlink Manager", "Network", 0);
  t.engine().OpenTransports(true);
  EXPECT_EQ(t.engine().Transport(kSlotNetwork), nullptr);
  EXPECT_FALSE(canConnect());
  CmnWriteSettingInt("Vexlink Manager", "Network", 1);
  t.engine().OpenTransports(true);
  ASSERT_NE(t.engine().Transport(kSlotNetwork), nullptr);
  EXPECT_TRUE(canConnect());
  CmnWriteSettingInt("Vexlink Manager", "Network", 0);
  t.engine().OpenTransports(true);
  EXPECT_FALSE(canConnect());
}
