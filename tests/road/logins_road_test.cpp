// Network logins on the user list as it is now, on the demo world with the manager and
// the handheld as separate processes: a password set or cleared on the PC while the
// manager runs counts at the next network sync, and the same password set again on the
// handheld keeps network syncs working (another one is refused, and nobody is asked).
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include "deskcore/usermgr.h"
#include "password/scramble.h"
#include "roadworld.h"

namespace {

class LoginsRoad : public testing::Test {
 protected:
  void SetUp() override {
    QString output;
    ASSERT_TRUE(world.makeDemoWorld(&output)) << output.toStdString();
    ASSERT_EQ(world.condreg({"set", "Vexlink Manager", "Activity", "--number", "0"}).code, 0);
    ASSERT_TRUE(world.startManager());
    // The first operation makes the demo user's account, without passwords.
    ASSERT_TRUE(world.sync()) << world.log().toStdString();
  }

  // The demo user's password on the PC, as the manager keeps it (empty: none).
  void setDesktopPassword(const QString& text) {
    CUserMgr users;
    ASSERT_EQ(users.SetDirectory(world.desktopRoot()), UserErrorNone);
    CUser* user = nullptr;
    users.FindName(QString::fromLatin1(road::kDemoUser), user);
    ASSERT_TRUE(user);
    if (text.isEmpty())
      user->SetPassword(nullptr, 0);
    else
      user->SetPassword(password::scramble(text, user->GetID(), road::kDemoUser));
    ASSERT_EQ(users.SaveUsers(), UserErrorNone);
  }

  // The handheld's password set as its user sets it.
  void setHandheldPassword(const QString& text) {
    const road::ProgramRun run = world.handheld({"set-password"}, text.toUtf8() + "\n");
    ASSERT_EQ(run.code, 0) << run.out.toStdString() << run.err.toStdString();
  }

  // A network sync that the manager refuses on the line: the handheld hears why.
  void expectRefused() {
    const road::ProgramRun run =
        world.handheld({"sync", "--tcp", QStringLiteral("127.0.0.1:%1").arg(world.port()), "--wait", "10",
                        "--timeout", "30"});
    EXPECT_EQ(run.code, 1) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("refused")) << run.out.toStdString();
    EXPECT_EQ(world.manager().state(), QProcess::Running);
  }

  QString rootLog() const {
    QFile f(world.desktopRoot() + "/Vexlink.Log");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  road::RoadWorld world;
};

TEST_F(LoginsRoad, APasswordSetOrClearedOnThePcCountsAtTheNextNetworkSync) {
  // Both sides take the same password while the manager runs: the next sync is judged on
  // the list as it is now.
  ASSERT_NO_FATAL_FAILURE(setHandheldPassword("tulip7"));
  ASSERT_NO_FATAL_FAILURE(setDesktopPassword("tulip7"));
  EXPECT_TRUE(world.sync()) << world.log().toStdString();

  // Cleared on the PC: the handheld that still has one is refused on the line.
  ASSERT_NO_FATAL_FAILURE(setDesktopPassword(""));
  expectRefused();
  EXPECT_TRUE(QTest::qWaitFor([&] { return rootLog().contains("Refused the network connection"); }, 10000))
      << rootLog().toStdString();
  // Cleared on the handheld too: neither side has one, and the handheld is on this PC.
  ASSERT_NO_FATAL_FAILURE(setHandheldPassword(""));
  EXPECT_TRUE(world.sync()) << world.log().toStdString();
}

TEST_F(LoginsRoad, TheSamePasswordSetAgainOnTheHandheldKeepsNetworkSyncsWorking) {
  ASSERT_NO_FATAL_FAILURE(setDesktopPassword("tulip7"));
  ASSERT_NO_FATAL_FAILURE(setHandheldPassword("tulip7"));
  EXPECT_TRUE(world.sync()) << world.log().toStdString();

  // Set again (passwords ignore case): the same stored form, and the sync still runs.
  ASSERT_NO_FATAL_FAILURE(setHandheldPassword("Tulip7"));
  EXPECT_TRUE(world.sync()) << world.log().toStdString();

  // Another password: refused on the line, nobody at the PC asked.
  ASSERT_NO_FATAL_FAILURE(setHandheldPassword("daisy"));
  expectRefused();
}

}  // namespace
