// The backup conduit's monitor against the simulated handheld in the test process: what
// it keeps when a read fails, clashing image names, and the Archive and Temp007 steps
// with images and folders it must leave alone.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "backupmonitor.h"
#include "backupstrings.h"
#include "handheld/device.h"
#include "hdbimage/image.h"
#include "monitorrun.h"
#include "synclog/synclog.h"
#include "testsupport/testenv.h"

namespace {

using handheld::fourCC;

constexpr quint32 kNow = 1700000000;

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// An image of an empty database.
hdbimage::Image emptyImage(const char* name, const char (&creator)[5], quint32 created = 1) {
  hdbimage::Image img;
  img.name = name;
  img.created = created;
  img.modified = created;
  img.type = fourCC("DATA");
  img.creator = fourCC(creator);
  return img;
}

using Outcome = conduittest::MonitorRun;

class Backup : public ::testing::Test {
 protected:
  void SetUp() override { makeDevice(3); }

  void makeDevice(int rom) {
    handheld::DeviceSetup setup;
    setup.clock.fixed = true;
    setup.clock.fixedTime = kNow;
    setup.system.romMajor = quint8(rom);
    QDir(env.path("hh")).removeRecursively();
    device = handheld::Device::create(env.path("hh"), setup);
    QDir().mkpath(folder());
    LogOpenSession();
    LogSetFile(env.path("root/Pat/Vexlink.Log"));
  }
  void TearDown() override { LogCloseSession(); }

  handheld::Database* make(const char* name, const char (&creator)[5], quint16 attributes = 0x0008) {
    handheld::DatabaseInfo info;
    info.name = name;
    info.type = fourCC("DATA");
    info.creator = fourCC(creator);
    info.attributes = attributes;
    handheld::Database* db = device->createDatabase(info);
    EXPECT_TRUE(db) << name;
    return db;
  }

  Outcome run() {
    std::vector<SyncDbInfo> infos;
    for (handheld::Database* db : device->databases(0, false)) {
      SyncDbInfo i{};
      const handheld::DatabaseInfo& d = db->info();
      i.attributes = d.attributes;
      i.type = d.type;
      std::memcpy(i.name, d.name.constData(), size_t(d.name.size()));
      i.creator = d.creator;
      i.version = d.version;
      i.modificationNumber = d.modificationNumber;
      i.created = d.created;
      i.modified = d.modified;
      i.lastBackup = d.lastBackup;
      infos.push_back(i);
    }
    std::vector<const SyncDbInfo*> list;
    for (const SyncDbInfo& i : infos) list.push_back(&i);
    vexlink::SyncProperties props{};
    props.syncType = 5;
    const QByteArray f = QFile::encodeName(folder());
    std::copy(f.begin(), f.end(), props.localFolder);
    props.databaseList = list.data();
    props.remoteCount = int32_t(list.size());
    backconduit::BackupMonitor monitor([](const char*) { return 0; }, props, &backconduit::backupResources());
    return conduittest::runMonitor(*device, monitor);
  }

  void plan(const char* request, int nth, quint32 code) {
    handheld::FaultConfig config;
    handheld::Fault fault;
    fault.kind = handheld::Fault::Kind::Answer;
    fault.request = request;
    fault.nth = nth;
    fault.code = code;
    config.faults.append(fault);
    device->setFaults(config);
  }

  QString folder() const { return env.path("root/Pat/Backup/"); }
  QString image(const QString& file) const { return folder() + file; }

  testsupport::TestEnvironment env;
  std::unique_ptr<handheld::Device> device;
};

// A read that fails keeps the image as it was, the handheld is not told of a backup and
// the loop ends with that code; later databases wait for the next run.
TEST_F(Backup, ReadFailureKeepsTheOldImage) {
  handheld::Database* memo = make("MemoDB", "memo");
  memo->userAdd("one", 0);
  make("Later", "LatR")->userAdd("later", 0);
  ASSERT_EQ(run().result, 0);
  const QByteArray before = bytesOf(image("MemoDB.HDB"));
  ASSERT_FALSE(before.isEmpty());
  QFile::remove(image("Later.HDB"));
  device->setClock({true, kNow + 60, 0});
  memo->userAdd("two", 0);
  const quint32 stamp = memo->info().lastBackup;
  plan("SyncReadRecordAt", 1, 0x4004);
  const Outcome out = run();
  EXPECT_EQ(out.result, 0x4004) << out.text().toStdString();
  EXPECT_EQ(bytesOf(image("MemoDB.HDB")), before);
  EXPECT_EQ(memo->info().lastBackup, stamp);
  EXPECT_FALSE(QFileInfo::exists(image("Later.HDB")));
  EXPECT_EQ(out.lines.last(), "21 System");
  EXPECT_TRUE(QDir(folder()).entryList({"*.tmp"}, QDir::Files).isEmpty());
}

// On a ROM 2 handheld a never backed-up resource database has no change flags to clear:
// its backup succeeds.
TEST_F(Backup, Rom2ResourceDatabaseNeverBackedUp) {
  makeDevice(2);
  handheld::Database* app = make("Game", "Game", 0x0001);
  app->writeResource({fourCC("code"), 0, "x"});
  handheld::Database* data = make("GameData", "Game", 0);
  data->userAdd("score", 0);
  const Outcome out = run();
  EXPECT_EQ(out.result, 0) << out.text().toStdString();
  EXPECT_TRUE(QFileInfo::exists(image("Game.HRC")));
  EXPECT_EQ(data->nextModified(0), -1);  // the record database's flags were cleared
}

// Images whose names clash: a database still on the handheld keeps its image; the base
// name of a database gone from the handheld is written over with the line that says so.
TEST_F(Backup, ClashingImageNames) {
  make("My DB", "MyDa")->userAdd("a", 0);
  make("My_DB", "MyDb")->userAdd("b", 0);
  // My_DB_3 already holds "My_DB" (from an earlier run, _2 since removed).
  ASSERT_TRUE(hdbimage::writeImageFile(image("My_DB_3.HDB"), emptyImage("My_DB", "MyDb")));
  Outcome out = run();
  ASSERT_EQ(out.result, 0) << out.text().toStdString();
  hdbimage::Header h;
  ASSERT_TRUE(hdbimage::readHeader(image("My_DB.HDB"), &h));
  EXPECT_EQ(h.name, QByteArray("My DB"));
  ASSERT_TRUE(hdbimage::readHeader(image("My_DB_3.HDB"), &h));
  EXPECT_EQ(h.name, QByteArray("My_DB"));
  EXPECT_FALSE(QFileInfo::exists(image("My_DB_2.HDB")));

  // Images of databases gone from the handheld are written over at the base name.
  ASSERT_TRUE(hdbimage::writeImageFile(image("Notes.HDB"), emptyImage("Gone", "NoTe")));
  ASSERT_TRUE(hdbimage::writeImageFile(image("Notes2.HDB"), emptyImage("Other", "NoTe")));
  make("Notes", "NoTe")->userAdd("n", 0);
  make("Notes2", "NoTf")->userAdd("n", 0);
  out = run();
  ASSERT_EQ(out.result, 0) << out.text().toStdString();
  EXPECT_TRUE(out.text().contains(
      "22    -- Possible database overwrite problem. Backing up database with Creator ID 0x4e6f5466 to "
      "file " +
      image("Notes2.HDB") + ". The file contained database with Creator ID 0x4e6f5465 data. "))
      << out.text().toStdString();
  EXPECT_TRUE(
      out.text().contains("22    -- Possible database overwrite problem. Backing up database Notes to file " +
                          image("Notes.HDB") + ". The file contained database Gone data. "))
      << out.text().toStdString();
  ASSERT_TRUE(hdbimage::readHeader(image("Notes.HDB"), &h));
  EXPECT_EQ(h.name, QByteArray("Notes"));
}

// What the Archive and Temp007 steps must leave: an image that cannot be read, an image
// that cannot be copied, a folder link, other files.
TEST_F(Backup, ArchiveAndTemp007LeaveWhatTheyCannotMove) {
  make("Kept", "KepT")->userAdd("k", 0);
  writeBytes(image("Broken.HDB"), "too short");
  ASSERT_TRUE(hdbimage::writeImageFile(image("Gone.HDB"), emptyImage("Gone", "GonE")));
  writeBytes(env.path("root/Pat/Archive"), "a file where the Archive folder goes");
  writeBytes(image("Temp007/Broken.HDB"), "too short");
  writeBytes(image("Temp007/readme.txt"), "not an image");
  Outcome out = run();
  EXPECT_EQ(out.result, 0) << out.text().toStdString();
  EXPECT_EQ(bytesOf(image("Broken.HDB")), QByteArray("too short"));
  EXPECT_TRUE(QFileInfo::exists(image("Gone.HDB")));  // the copy could not be made
  EXPECT_FALSE(out.text().contains("was deleted on the handheld"));
  EXPECT_TRUE(QFileInfo::exists(image("Temp007/Broken.HDB")));
  EXPECT_TRUE(QFileInfo::exists(image("Temp007/readme.txt")));
  EXPECT_FALSE(QFileInfo::exists(image("Broken.HDB.tmp")));

  // Once the Archive folder can be made, the image moves.
  QFile::remove(env.path("root/Pat/Archive"));
  out = run();
  EXPECT_FALSE(QFileInfo::exists(image("Gone.HDB")));
  EXPECT_TRUE(QFileInfo::exists(env.path("root/Pat/Archive/Gone.HDB")));
  EXPECT_TRUE(out.text().contains("-1    -- The database for Gone.HDB was deleted on the handheld."))
      << out.text().toStdString();

  // A Temp007 that is a link to a folder is not followed.
  QDir(image("Temp007")).removeRecursively();
  ASSERT_TRUE(hdbimage::writeImageFile(env.path("elsewhere/Kept.HDB"), emptyImage("Kept", "KepT", 5)));
  ASSERT_TRUE(QFile::link(env.path("elsewhere"), image("Temp007")));
  const QByteArray keptBefore = bytesOf(image("Kept.HDB"));
  out = run();
  EXPECT_EQ(bytesOf(image("Kept.HDB")), keptBefore);
  EXPECT_TRUE(QFileInfo::exists(env.path("elsewhere/Kept.HDB")));
}

}  // namespace
