// Applications and databases queued without the desktop program reach the handheld at
// its next operation: a set-up's `queueinstall` of a folder, and `installtool`, to whose
// open window a second start hands a file. The demo world, the manager, the install tools
// and the handheld run as separate processes.
#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileSystemWatcher>
#include <QTimer>

#include "platform/ipc.h"
#include "platform/paths.h"
#include "roadworld.h"

namespace {

constexpr char kDatabase[] = "Trip Notes";

class InstallRoad : public testing::Test {
 protected:
  void SetUp() override {
    QString output;
    ASSERT_TRUE(world.makeDemoWorld(&output)) << output.toStdString();
    ASSERT_EQ(world.condreg({"set", "Vexlink Manager", "Activity", "--number", "0"}).code, 0);
    ASSERT_EQ(world.condreg({"set", "Vexlink Manager", "DemoUser", road::kDemoUser}).code, 0);
    // A database of the handheld's own, kept as an image by the first operation's backup.
    ASSERT_EQ(world.handheld({"db-create", kDatabase, "--creator", "trip", "--backup"}).code, 0);
    ASSERT_EQ(world.handheld({"add", kDatabase, "Pack the charger"}).code, 0);
    ASSERT_TRUE(world.startManager());
    ASSERT_TRUE(world.sync()) << world.log().toStdString();
    const QString image = world.userFolder() + "/Backup/Trip_Notes.HDB";
    ASSERT_TRUE(QFileInfo(image).isFile()) << world.log().toStdString();
    // The image as a download folder holds it, and the handheld without the database.
    ASSERT_TRUE(QDir().mkpath(downloads()));
    ASSERT_TRUE(QFile::copy(image, downloads() + "/TripNotes.hdb"));
    ASSERT_EQ(world.handheld({"db-delete", kDatabase}).code, 0);
    ASSERT_FALSE(onHandheld());
  }

  QString downloads() const { return world.env.root() + "/downloads"; }
  QString installFolder() const { return world.userFolder() + "/Install"; }
  bool onHandheld() { return world.handheld({"list"}).out.contains(kDatabase); }
  QString lastOperation() const { return world.log().section("Vexlink operation started", -1); }

  // The world's variables with the temporary folder inside it ("pu" goes there).
  QProcessEnvironment tools() const {
    QProcessEnvironment vars = world.environment();
    vars.insert("TMPDIR", world.env.root());
    return vars;
  }

  road::RoadWorld world;
};

TEST_F(InstallRoad, AFolderQueuedByQueueinstallIsInstalledAtTheNextOperation) {
  const road::ProgramRun run =
      road::runProgram(testsupport::builtProgram("queueinstall"), {downloads()}, tools());
  EXPECT_EQ(run.code, 0) << run.out.toStdString() << run.err.toStdString();
  EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
  EXPECT_TRUE(QFileInfo(installFolder() + "/TripNotes.hdb").isFile());
  QFile count(world.env.root() + "/pu");
  ASSERT_TRUE(count.open(QIODevice::ReadOnly));
  EXPECT_EQ(count.readAll(), QByteArray("1\r\n", 4));

  ASSERT_TRUE(world.sync()) << world.log().toStdString();
  EXPECT_TRUE(lastOperation().contains("OK Install")) << lastOperation().toStdString();
  EXPECT_TRUE(onHandheld());
  EXPECT_FALSE(QFileInfo::exists(installFolder() + "/TripNotes.hdb"));
}

// Waits until an Install Tool window has taken its title: each change of the runtime
// folder (its socket appearing) is a moment to look.
bool waitForInstallTool(QProcess* first) {
  const auto found = [] { return bool(platform::FindWindow(QString(), "Install Tool")); };
  QFileSystemWatcher watcher({platform::runtimeDir()});
  QEventLoop loop;
  QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, [&] {
    if (found()) loop.quit();
  });
  QObject::connect(first, &QProcess::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(30000, &loop, &QEventLoop::quit);  // a limit: the signals end it
  if (!found()) loop.exec();
  return found();
}

TEST_F(InstallRoad, AFileHandedToTheOpenInstallToolIsInstalledAtTheNextOperation) {
  QProcess first;
  first.setProcessEnvironment(tools());
  first.start(testsupport::builtProgram("installtool"), {});
  ASSERT_TRUE(waitForInstallTool(&first)) << first.readAllStandardError().toStdString();

  // A second start from the download folder, with the file's name as a person types it.
  QProcessEnvironment vars = tools();
  QProcess second;
  second.setProcessEnvironment(vars);
  second.setWorkingDirectory(downloads());
  second.start(testsupport::builtProgram("installtool"), {"TripNotes.hdb"});
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
  EXPECT_TRUE(QFileInfo(installFolder() + "/TripNotes.hdb").isFile());
  EXPECT_EQ(first.state(), QProcess::Running);

  ASSERT_TRUE(platform::PostMessage(platform::FindWindow(QString(), "Install Tool"), 0x0A00, 0, 0));
  ASSERT_TRUE(first.waitForFinished(30000));
  EXPECT_EQ(first.exitCode(), 0);

  ASSERT_TRUE(world.sync()) << world.log().toStdString();
  EXPECT_TRUE(lastOperation().contains("OK Install")) << lastOperation().toStdString();
  EXPECT_TRUE(onHandheld());
}

}  // namespace
