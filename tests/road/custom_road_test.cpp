// A conduit's settings as their user reaches them: the desktop program's Custom command
// (its Vexlink menu) asks the manager to open its Custom dialog; Change on the expense
// conduit's row opens the conduit's own sync-action dialog, which the conduit loads from
// its dialog library only then; the choice made there, as the default, is the user's
// setting afterwards. The person at the dialogs in the manager's process is the road
// tests' Custom driver, a notifier library (customdriver.cpp).
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include "deskcore/usermgr.h"
#include "roadworld.h"

namespace {

// The desktop program's Custom command.
constexpr int kCustomCommand = 32906;
constexpr uint32_t kExpenseCreator = 0x65787073;  // 'exps'

QString readText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The demo user's default action for a conduit, -1 when it has none.
int defaultAction(const road::RoadWorld& world, uint32_t creator) {
  CUserMgr users;
  CUser* user = nullptr;
  if (users.SetDirectory(world.desktopRoot()) != UserErrorNone ||
      users.FindName(QString::fromLatin1(road::kDemoUser), user) != UserErrorNone || !user)
    return -1;
  UserSyncAction action{};
  return user->FindPermSyncPreference(creator, action) >= 0 ? int(action) : -1;
}

}  // namespace

TEST(CustomRoad, TheExpenseConduitsDialogOpensFromTheDesktopAndItsChoiceIsKept) {
  road::RoadWorld world;
  QString output;
  ASSERT_TRUE(world.makeDemoWorld(&output)) << output.toStdString();
  const QString script = world.env.root() + "/custom-script.txt";
  const QString seen = world.env.root() + "/custom-seen.txt";
  {
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Expense\t2");  // Handheld overwrites Desktop
  }
  ASSERT_EQ(world.condreg({"set", "Vexlink Manager", "RoadCustomNotifier", ROAD_CUSTOM_DRIVER}).code, 0);
  ASSERT_TRUE(world.startManager({"ROAD_CUSTOM_SCRIPT=" + script, "ROAD_CUSTOM_SEEN=" + seen}));
  // The first operation makes the demo user's account (and arms the driver).
  ASSERT_TRUE(world.sync()) << world.log().toStdString();
  ASSERT_FALSE(QFile::exists(script)) << "the driver was not loaded";
  EXPECT_EQ(defaultAction(world, kExpenseCreator), -1);
  ASSERT_TRUE(world.startDesktop()) << world.desktop().readAllStandardError().toStdString();

  ASSERT_TRUE(world.probe(4, kCustomCommand));
  ASSERT_TRUE(QTest::qWaitFor([&] { return readText(seen).contains("users saved"); }, 60000))
      << readText(seen).toStdString() << world.manager().readAllStandardError().toStdString();
  // The conduit's dialog came from its dialog library, loaded for it.
  const QStringList expected = {"user Demo User",
                                "row Expense | Synchronize the files",
                                "row Install | Enabled",
                                "row System | Handheld overwrites Desktop",
                                "dialog Vexlink Action for Expense",
                                "dialogs library mapped",
                                "row Expense | Handheld overwrites Desktop",
                                "row Install | Enabled",
                                "row System | Handheld overwrites Desktop",
                                "users saved"};
  EXPECT_EQ(readText(seen).trimmed().toStdString(), expected.join('\n').toStdString());
  EXPECT_EQ(defaultAction(world, kExpenseCreator), 2);
}
