// A handheld that lost its data (a reset) gets its databases back at its next operation
// from the images the backup conduit keeps: Backup/ of the user's folder, or FlashBackup/
// after an operation in flash mode. The demo world, the manager and the handheld run as
// separate processes.
#include <gtest/gtest.h>

#include <QDir>

#include "handheld/device.h"
#include "roadworld.h"

namespace {

class RestoreRoad : public testing::Test {
 protected:
  void SetUp() override {
    QString output;
    ASSERT_TRUE(world.makeDemoWorld(&output)) << output.toStdString();
    ASSERT_EQ(world.condreg({"set", "Vexlink Manager", "Activity", "--number", "0"}).code, 0);
    // A handheld without a user goes to the demo user without asking anyone.
    ASSERT_EQ(world.condreg({"set", "Vexlink Manager", "DemoUser", road::kDemoUser}).code, 0);
  }

  // The handheld as a reset leaves it: no user, no data, only what is in its ROM.
  void resetHandheld() {
    ASSERT_TRUE(QDir(world.device()).removeRecursively());
    ASSERT_EQ(world.handheld({"create"}).code, 0);
    ASSERT_EQ(
        world.handheld({"db-create", "Expense", "--creator", "exps", "--type", "appl", "--resource", "--rom"})
            .code,
        0);
  }

  QStringList imagesIn(const QString& folder) const {
    return QDir(world.userFolder() + "/" + folder)
        .entryList({"*.HDB", "*.HRC", "*.hdb", "*.hrc"}, QDir::Files);
  }

  QStringList memos() const {
    auto device = handheld::Device::open(world.device());
    handheld::Database* db = device ? device->findDatabase("Memo DB") : nullptr;
    QStringList out;
    for (int i = 0; db && i < db->entryCount(); ++i)
      out << QString::fromLatin1(db->recordAt(i)->data).section('\0', 0, 0);
    return out;
  }

  // The last operation's lines of the user's log.
  QString lastOperation() const { return world.log().section("Vexlink operation started", -1); }

  road::RoadWorld world;
};

TEST_F(RestoreRoad, AResetHandheldGetsEveryImageOfTheBackupFolderBack) {
  ASSERT_TRUE(world.startManager());
  ASSERT_TRUE(world.sync()) << world.log().toStdString();
  const QStringList images = imagesIn("Backup");
  ASSERT_TRUE(images.contains("Memo_DB.HDB")) << images.join(' ').toStdString();

  resetHandheld();
  ASSERT_TRUE(memos().isEmpty());
  ASSERT_TRUE(world.sync()) << world.log().toStdString();

  const QString log = lastOperation();
  for (const QString& image : images)
    EXPECT_TRUE(log.contains(QDir::cleanPath(world.userFolder() + "/Backup/" + image))) << log.toStdString();
  EXPECT_TRUE(log.contains("OK Restore")) << log.toStdString();
  EXPECT_FALSE(log.contains("OK Install")) << log.toStdString();
  EXPECT_EQ(memos(), QStringList{"Bring the cradle cable"});
  // The images stay where they are for the next time.
  EXPECT_EQ(imagesIn("Backup"), images);
}

TEST_F(RestoreRoad, FlashModeBacksUpWithTheSuitesConduitAndAResetHandheldGetsItBack) {
  // Another backup conduit is registered; flash mode still keeps the suite's images.
  ASSERT_EQ(world.condreg({"backup", QString(ORVO_TEST_BUILD_DIR "/lib/libtestmemoconduit.so")}).code, 0);
  ASSERT_EQ(world.condreg({"set", "FlashID", "Entries", "--number", "1"}).code, 0);
  ASSERT_TRUE(world.startManager());
  ASSERT_TRUE(world.sync()) << world.log().toStdString();
  const QStringList images = imagesIn("FlashBackup");
  EXPECT_TRUE(images.contains("Memo_DB.HDB")) << world.log().toStdString();
  // The suite's backup conduit ("System") ran, not the one registered.
  EXPECT_TRUE(lastOperation().contains("OK System")) << lastOperation().toStdString();

  // Out of flash mode, the reset handheld gets the flash images back and nothing else runs.
  ASSERT_EQ(world.condreg({"set", "FlashID", "Entries", "--number", "0"}).code, 0);
  resetHandheld();
  ASSERT_TRUE(world.sync()) << world.log().toStdString();
  const QString log = lastOperation();
  for (const QString& image : images)
    EXPECT_TRUE(log.contains(QDir::cleanPath(world.userFolder() + "/FlashBackup/" + image)))
        << log.toStdString();
  EXPECT_FALSE(log.contains("OK Expense")) << log.toStdString();
  EXPECT_EQ(memos(), QStringList{"Bring the cradle cable"});
}

}  // namespace
