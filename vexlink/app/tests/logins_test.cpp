// Network logins on the user list as it is now, with real vexlink and orvo-handheld
// processes: a password cleared on the PC while the manager runs counts at the next
// network sync, and the same password set again on the handheld keeps network syncs
// working (a different one is refused, and nobody is asked for it).
#include <gtest/gtest.h>

#include <QProcess>

#include "commlayer/testkit.h"
#include "deskcore/usermgr.h"
#include "operation_fixture.h"
#include "orvocmn/orvocmn.h"
#include "testkit/handheldprocess.h"
#include "testsupport/testenv.h"
#include "vexlinkprocess.h"

using namespace vxtest;

namespace {

class Logins : public ::testing::Test {
 protected:
  void SetUp() override {
    port = commlayer::testkit::freePort();
    CmnWriteSettingInt("Vexlink Manager", "Local", 0);
    CmnWriteSettingInt("Vexlink Manager", "Network", 1);
    CmnWriteSettingInt("Vexlink Manager", "NetworkPort", port);
    CmnWriteSettingInt("Vexlink Manager", "DefaultDismissTime", 5);
  }

  // One network sync of the handheld: whether the operation completed (the handheld's
  // output otherwise).
  bool networkSync(QString* said) {
    const qsizetype before = t.readLog("Pat Doe").count("Vexlink operation complete");
    simtest::HandheldProcess hh(t.deviceFolder(),
                                {"--tcp", QStringLiteral("127.0.0.1:%1").arg(port), "--wait", "20"});
    const int end = hh.finish();
    *said = hh.output();
    return end == 0 &&
           serveUntil([&] { return t.readLog("Pat Doe").count("Vexlink operation complete") > before; });
  }

  // The handheld's password set as a person sets it.
  void setHandheldPassword(const QString& text) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(testsupport::builtProgram("orvo-handheld"), {"--device", t.deviceFolder(), "set-password"});
    p.write(text.toUtf8() + "\n");
    p.closeWriteChannel();
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
  }

  QByteArray handheldForm() { return t.device()->user().password; }

  OperationTest t;
  quint16 port = 0;
};

}  // namespace

TEST_F(Logins, APasswordClearedOnThePcCountsAtTheNextNetworkSync) {
  t.makeHandheld({"Pat Doe", 4711, "tulip7"});
  t.addDesktopUser("Pat Doe", 4711, true, "tulip7");
  t.registerConduits();
  Vexlink vexlink;
  ASSERT_TRUE(vexlink.waitForWindow()) << vexlink.output().toStdString();
  QString said;
  ASSERT_TRUE(networkSync(&said)) << said.toStdString() << t.rootLog().toStdString();

  // The person clears the password on the PC while the manager runs.
  {
    CUserMgr users;
    ASSERT_EQ(users.SetDirectory(t.world().root()), UserErrorNone);
    CUser* user = nullptr;
    users.FindName("Pat Doe", user);
    ASSERT_TRUE(user);
    user->SetPassword(nullptr, 0);
    ASSERT_EQ(users.SaveUsers(), UserErrorNone);
  }
  // The handheld still has one: refused on the line, no operation.
  EXPECT_FALSE(networkSync(&said)) << said.toStdString();
  EXPECT_TRUE(said.contains("refused")) << said.toStdString();
  EXPECT_TRUE(serveUntil([&] { return t.rootLog().contains("Refused the network connection"); }))
      << t.rootLog().toStdString();
  // Cleared on the handheld too: taken, as neither side has one and it is on this PC.
  setHandheldPassword("");
  EXPECT_TRUE(networkSync(&said)) << said.toStdString();
  EXPECT_EQ(vexlink.close(), 0) << vexlink.output().toStdString();
}

TEST_F(Logins, TheSamePasswordSetAgainOnTheHandheldKeepsNetworkSyncsWorking) {
  t.makeHandheld();
  t.addDesktopUser("Pat Doe", 4711, true, "tulip7");
  t.registerConduits();
  ASSERT_NO_FATAL_FAILURE(setHandheldPassword("tulip7"));
  const QByteArray first = handheldForm();
  Vexlink vexlink;
  ASSERT_TRUE(vexlink.waitForWindow()) << vexlink.output().toStdString();
  QString said;
  EXPECT_TRUE(networkSync(&said)) << said.toStdString() << t.rootLog().toStdString();

  // Set again, the same text in another case (passwords ignore case): the same form.
  ASSERT_NO_FATAL_FAILURE(setHandheldPassword("Tulip7"));
  EXPECT_EQ(handheldForm(), first);
  EXPECT_TRUE(networkSync(&said)) << said.toStdString() << t.rootLog().toStdString();

  // Another password: refused on the line, without a question at the PC.
  ASSERT_NO_FATAL_FAILURE(setHandheldPassword("daisy"));
  EXPECT_FALSE(networkSync(&said)) << said.toStdString();
  EXPECT_TRUE(said.contains("refused")) << said.toStdString();
  EXPECT_EQ(vexlink.close(), 0) << vexlink.output().toStdString();
}
