// The backup conduit through conduit-run against a real orvo-handheld over TCP: the ROM
// rules, the up-to-date test, clashing image names, the Archive and Temp007 steps, and a
// backup folder that cannot be written. Every image is decoded and compared with the
// simulated database.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>

#include "conduitrun.h"
#include "handheld/categories.h"
#include "handheld/device.h"
#include "hdbimage/image.h"
#include "imagecheck.h"
#include "testsupport/testenv.h"

namespace conduittest {
namespace {

using handheld::fourCC;

constexpr quint32 kNow = 1700000000;

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class BackupProcess : public ::testing::Test {
 protected:
  // A handheld of the ROM version with: a ROM database, "notes" and "MemoDB" of the
  // handheld's own memo application, a resource database, and two databases whose
  // names give one image file name.
  void makeDevice(int romMajor) {
    handheld::DeviceSetup setup = patsHandheld(kNow);
    setup.system.romMajor = quint8(romMajor);
    auto d = handheld::Device::create(device(), setup);
    ASSERT_TRUE(d);
    const auto make = [&](const char* name, const char(&creator)[5], quint16 attributes, bool rom = false) {
      handheld::DatabaseInfo info;
      info.name = name;
      info.type = fourCC("DATA");
      info.creator = fourCC(creator);
      info.attributes = attributes;
      info.inRom = rom;
      handheld::Database* db = d->createDatabase(info);
      EXPECT_TRUE(db) << name;
      return db;
    };
    handheld::Database* launcher = make("Launcher", "lnch", 0x0008, true);
    ASSERT_TRUE(launcher);
    make("notes", "memo", 0)->userAdd("a note", 0);
    handheld::Database* memo = make("MemoDB", "memo", 0);
    handheld::CategoryBlock cats;
    cats.names[0] = "Unfiled";
    cats.add("Work");
    memo->setAppInfo(cats.toBytes());
    memo->setSortInfo("sort");
    memo->userAdd("first", 1);
    memo->userArchive(memo->userAdd("archived", 1));
    memo->userAdd("secret", 0, true);
    handheld::Database* clock = make("Clock App", "Clok", 0x0001);
    clock->writeResource({fourCC("code"), 1, "code bytes"});
    clock->writeResource({fourCC("tSTR"), 1000, "Clock"});
    make("My DB", "MyDa", 0)->userAdd("with a blank", 0);
    make("My_DB", "MyDb", 0)->userAdd("with an underscore", 0);
    ASSERT_TRUE(d->save());
  }

  RunResult backUp(const std::function<void(QProcess&)>& prepare = {}) {
    Operation op;
    op.device = device();
    op.root = root();
    op.conduits = {{"libbackconduit.so", 5, "Backup", "NONE", "", ""}};
    op.prepareDesktop = prepare;
    return runOverTcp(op);
  }

  QString log() const { return QString::fromUtf8(fileBytes(root() + "/Pat/Vexlink.Log")); }
  QString device() const { return env.path("hh"); }
  QString root() const { return env.path("root"); }
  QString backup() const { return root() + "/Pat/Backup"; }
  QStringList images() const { return QDir(backup()).entryList(QDir::Files, QDir::Name); }

  testsupport::TestEnvironment env;
};

TEST_F(BackupProcess, RomRules) {
  struct Case {
    int rom;
    QStringList images;
    bool stamped;       // the handheld records the backup (SyncCloseDBEx 0x80)
    bool flagsCleared;  // a never backed-up record database has its change flags cleared
  } cases[] = {
      {1, {"Clock_App.HRC", "MemoDB.HDB", "My_DB.HDB", "My_DB_2.HDB", "notes.HDB"}, false, false},
      {2, {"Clock_App.HRC", "MemoDB.HDB", "My_DB.HDB", "My_DB_2.HDB", "notes.HDB"}, false, true},
      {3, {"Clock_App.HRC", "MemoDB.HDB", "My_DB.HDB", "My_DB_2.HDB"}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rom);
    QDir(env.root()).removeRecursively();
    QDir().mkpath(env.root());
    makeDevice(c.rom);
    const RunResult run = backUp();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString() << log().toStdString();
    EXPECT_EQ(images(), c.images);
    auto d = handheld::Device::open(device());
    for (const QString& file : c.images) {
      hdbimage::Header h;
      ASSERT_TRUE(hdbimage::readHeader(backup() + "/" + file, &h));
      const handheld::Database* db = d->findDatabase(h.name);
      ASSERT_TRUE(db) << file.toStdString();
      expectImageOf(backup() + "/" + file, *db,
                    {quint8(c.flagsCleared ? handheld::recattr::kDirty : 0), true});
      EXPECT_EQ(db->info().lastBackup, c.stamped ? kNow : 0u) << file.toStdString();
    }
    hdbimage::Header memo;
    ASSERT_TRUE(hdbimage::readHeader(backup() + "/MemoDB.HDB", &memo));
    EXPECT_EQ(memo.attributes & 0x0008, c.rom >= 3 ? 0x0008 : 0);  // a standard database on ROM 3
    const handheld::Database* memoDb = d->findDatabase("MemoDB");
    EXPECT_EQ(memoDb->nextModified(0) < 0, c.flagsCleared);
    // "notes" is announced on ROM 3 too, then passed over.
    EXPECT_TRUE(log().contains("   -- Backing up db notes to file " + backup() + "/notes.HDB"))
        << log().toStdString();
    EXPECT_FALSE(log().contains("Launcher"));
  }
}

TEST_F(BackupProcess, SecondRunArchiveAndTemp007) {
  makeDevice(3);
  ASSERT_EQ(backUp().exitCode, 0);
  QMap<QString, QByteArray> first;
  for (const QString& f : images()) first[f] = fileBytes(backup() + "/" + f);

  // Nothing changed: nothing is written.
  QFile::remove(root() + "/Pat/Vexlink.Log");
  ASSERT_EQ(backUp().exitCode, 0);
  for (const QString& f : images()) EXPECT_EQ(fileBytes(backup() + "/" + f), first[f]) << f.toStdString();
  // Only "notes", which a ROM 3 handheld never has backed up, is announced again.
  EXPECT_EQ(log().count("Backing up db"), 1) << log().toStdString();
  EXPECT_TRUE(log().contains("Backing up db notes")) << log().toStdString();

  // "My_DB" goes from the handheld: its image moves to the Archive folder; "My DB"'s stays.
  {
    auto d = handheld::Device::open(device());
    ASSERT_EQ(d->deleteDatabase("My_DB"), 0u);
    ASSERT_TRUE(d->save());
  }
  // Temp007: a newer MemoDB, an older Clock App, and an image the backup folder lacks.
  const QString temp = backup() + "/Temp007";
  QDir().mkpath(temp);
  const auto put = [&](const QString& file, const QByteArray& bytes, qint64 secondsFromNow) {
    QFile f(temp + "/" + file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.flush();
    f.setFileTime(QDateTime::currentDateTime().addSecs(secondsFromNow), QFileDevice::FileModificationTime);
  };
  hdbimage::Image newerMemo;
  ASSERT_EQ(hdbimage::readImageFile(backup() + "/MemoDB.HDB", &newerMemo), 0u);
  newerMemo.records.append({0, 0, 0x777, "installed meanwhile"});
  QByteArray newerBytes;
  ASSERT_TRUE(hdbimage::encode(newerMemo, &newerBytes));
  put("MemoDB.HDB", newerBytes, 3600);
  hdbimage::Image olderClock;
  ASSERT_EQ(hdbimage::readImageFile(backup() + "/Clock_App.HRC", &olderClock), 0u);
  olderClock.resources.clear();
  QByteArray olderBytes;
  ASSERT_TRUE(hdbimage::encode(olderClock, &olderBytes));
  put("Clock_App.HRC", olderBytes, -86400);
  hdbimage::Image extra = olderClock;
  extra.name = "Extra";
  QByteArray extraBytes;
  ASSERT_TRUE(hdbimage::encode(extra, &extraBytes));
  put("Extra.HRC", extraBytes, -86400);

  const RunResult run = backUp();
  ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
  EXPECT_EQ(images(), QStringList({"Clock_App.HRC", "Extra.HRC", "MemoDB.HDB", "My_DB.HDB"}));
  EXPECT_EQ(fileBytes(root() + "/Pat/Archive/My_DB_2.HDB"), first["My_DB_2.HDB"]);
  EXPECT_TRUE(
      log().contains("   -- The database for My_DB_2.HDB was deleted on the handheld. Moving the backup "
                     "to the Archive folder."))
      << log().toStdString();
  EXPECT_EQ(fileBytes(backup() + "/MemoDB.HDB"), newerBytes);
  EXPECT_EQ(fileBytes(backup() + "/Clock_App.HRC"), first["Clock_App.HRC"]);
  EXPECT_EQ(fileBytes(backup() + "/Extra.HRC"), extraBytes);
  EXPECT_FALSE(QFileInfo::exists(temp));
}

// An image that cannot be written leaves the old one byte for byte, the handheld is not
// told of a backup, the other databases are still backed up and the run fails.
TEST_F(BackupProcess, BackupFolderThatCannotBeWritten) {
  makeDevice(3);
  ASSERT_EQ(backUp().exitCode, 0);
  const QByteArray oldMemo = fileBytes(backup() + "/MemoDB.HDB");
  quint32 stamp = 0;
  {
    auto d = handheld::Device::open(device());
    d->setClock({true, kNow + 60, 0});  // the changes get a new modification date
    handheld::Database* memo = d->findDatabase("MemoDB");
    stamp = memo->info().lastBackup;
    memo->userAdd(QByteArray(30000, 'x'), 0);  // an image larger than the files may grow
    d->findDatabase("My DB")->userAdd("small change", 0);
    ASSERT_TRUE(d->save());
  }
  QFile::remove(root() + "/Pat/Vexlink.Log");
  // Every file of conduit-run may grow to 16 KB, as on a full disk (whoever runs it).
  const RunResult run = backUp([](QProcess& p) {
    p.setChildProcessModifier([] {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{16384, 16384};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    });
  });
  EXPECT_EQ(run.resultOf("libbackconduit.so"), -1) << run.output.toStdString();
  EXPECT_EQ(fileBytes(backup() + "/MemoDB.HDB"), oldMemo);
  QStringList temporaries = QDir(backup()).entryList({"*.tmp"}, QDir::Files);
  EXPECT_TRUE(temporaries.isEmpty()) << temporaries.join(',').toStdString();
  auto d = handheld::Device::open(device());
  EXPECT_EQ(d->findDatabase("MemoDB")->info().lastBackup, stamp);
  expectImageOf(backup() + "/My_DB.HDB", *d->findDatabase("My DB"));
  const QString text = log();
  EXPECT_TRUE(text.contains("   -- Unable to save database MemoDB to file " + backup() + "/MemoDB.HDB."))
      << text.toStdString();
  EXPECT_TRUE(text.contains("FAILED System")) << text.toStdString();
}

}  // namespace
}  // namespace conduittest
