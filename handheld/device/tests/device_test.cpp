/*
 * Creates a simulated handheld in a folder, changes it in memory, saves it and checks what comes
 * back from disk. A Device owns its databases, user block, settings and log, and save() writes
 * them as a generation folder that the link "current" then points to. The tests therefore reach
 * the files through that link and look it up again after a save. Results are judged by return
 * codes, by error texts or by the files themselves. Each test has a TestEnvironment of its own and
 * starts with a fixed clock, so runs share no state.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <vector>

#include "handheld/device.h"
#include "hdbimage/image.h"
#include "password/scramble.h"
#include "testsupport/testenv.h"

using namespace handheld;

namespace {

// With the clock fixed, now() gives 2000000 whatever the host's time, so a test can compare it
// exactly. Tests change further fields of the returned copy before they create the device.
DeviceSetup fixedSetup() {
  DeviceSetup s;
  s.clock.fixed = true;
  s.clock.fixedTime = 2000000;
  return s;
}

// Gives back a pointer into the device, which stays the owner, so it must not be used once the
// device is gone. EXPECT is used because ASSERT can't return from a function with a result. A
// refused creation is reported here and whatever pointer createDatabase() gave is still returned.
Database* makeDb(Device& device, const QByteArray& name, int card = 0, bool rom = false, quint16 attrs = 0) {
  DatabaseInfo info;
  info.name = name;
  info.card = card;
  info.inRom = rom;
  info.attributes = attrs;
  info.type = fourCC("DATA");
  info.creator = fourCC("test");
  quint32 result = 0;
  Database* db = device.createDatabase(info, &result);
  EXPECT_EQ(result, code::kOk) << name.constData();
  return db;
}

// Resolves the link at the time of the call. The result is a full path, so one kept from before a
// save goes on naming the older generation.
QString currentGeneration(const QString& folder) { return QFileInfo(folder + "/current").symLinkTarget(); }

}  // namespace

TEST(Device, EverythingSurvivesSaveAndOpen) {
  testsupport::TestEnvironment env;
  const QString folder = env.path("hh");
  DeviceSetup setup = fixedSetup();
  setup.secondCard = true;
  setup.logCapacity = 100;
  setup.system.romMajor = 2;
  setup.system.romMinor = 1;
  setup.user.name = "Pat Doe";
  setup.user.userId = 4711;
  QString error;
  auto device = Device::create(folder, setup, &error);
  ASSERT_TRUE(device) << error.toStdString();

  // The block is changed as a copy and set back whole, which keeps the name and user id that came
  // from the setup.
  UserBlock user = device->user();
  user.password = password::scrambleWithSalt("secret", QByteArray(16, 's'));
  user.lastPcId = 99;
  user.lastSyncTime = 1234;
  user.reserved = QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
  device->setUser(user);
  NetworkSettings net;
  net.peerhop = true;
  net.primaryPcName = "!!";
  net.primaryPcAddress = "192.168.1.5";
  net.subnetMask = "255.255.255.0";
  device->setNetwork(net);
  device->setFeature(fourCC("mail"), 3, 77);
  // The length is given because the first byte is zero: as a plain C string the data would end
  // there and be empty. The nine bytes show that preference data is kept as bytes, not as text.
  device->setPreference({fourCC("mail"), 2, 1, false, QByteArray("\x00\xff filter", 9)});
  ASSERT_EQ(device->appendLog("synced\n"), code::kOk);
  SessionState session;
  session.lastEndStatus = 1;
  session.rebootRequested = true;
  session.remoteModuleCalls = 2;
  session.lastRemoteAction = 1;
  device->setSession(session);
  FaultConfig faults;
  faults.baudLimit = 9600;
  // These faults are stored, not fired. They are compared as a whole with those of the reopened
  // device.
  faults.faults.append({Fault::Kind::Answer, "SyncWriteRemoteRecord", 3, 0x4014});
  faults.faults.append({Fault::Kind::Drop, "*", 10, 0});
  device->setFaults(faults);

  Database* db = makeDb(*device, "Expense DB", 0, false, dbattr::kBackup);
  db->setAppInfo("APPINFO");
  db->setSortInfo("SORT");
  db->setMiscFlags(kNeverSyncFlag);
  db->setVersion(3);
  // The three records cover the states a record can be saved in here: plain with the secret mark,
  // archived, and deleted but not yet purged. Their ids are kept because the checks after
  // reopening look them up by id, not by position.
  const quint32 kept = db->userAdd("kept", 2, true);
  // The byte 0xe9 alone is not valid UTF-8, so the data would change if it passed through a UTF-8
  // text conversion on its way to disk.
  const quint32 archived = db->userAdd(QByteArray("caf\xe9", 4), 5);
  const quint32 deleted = db->userAdd("deleted", 1);
  db->userArchive(archived);
  db->userDelete(deleted);
  // Card 1 exists only because the setup asked for a second card. This database holds a resource,
  // found by type and id, where the first one holds records.
  Database* res = makeDb(*device, "Clock", 1, false, dbattr::kResource);
  res->writeResource({fourCC("code"), 1000, "bits"});
  makeDb(*device, "ROM thing", 0, true);
  ASSERT_TRUE(device->save(&error)) << error.toStdString();
  // A copy, not a reference: the database goes away with its device on the next line, and the
  // values are needed after that.
  const DatabaseInfo before = db->info();
  // From here on the folder is the only source of the state, so nothing checked below can come
  // from the first device's memory.
  device.reset();

  auto again = Device::open(folder, &error);
  ASSERT_TRUE(again) << error.toStdString();
  // Loading fills the device without counting as a change.
  EXPECT_FALSE(again->isModified());
  EXPECT_EQ(again->user().name, QByteArray("Pat Doe"));
  EXPECT_EQ(again->user().userId, 4711u);
  // The password was scrambled from "secret", so this also shows that a difference in case doesn't
  // matter in the comparison.
  EXPECT_TRUE(password::scrambledEquals(again->user().password, "Secret"));
  EXPECT_EQ(again->user().lastPcId, 99u);
  EXPECT_EQ(again->user().lastSyncTime, 1234u);
  EXPECT_EQ(again->user().reserved, user.reserved);
  EXPECT_EQ(again->system().romMajor, 2);
  EXPECT_EQ(again->system().romMinor, 1);
  EXPECT_EQ(again->cardCount(), 2);
  EXPECT_TRUE(again->network().peerhop);
  EXPECT_EQ(again->network().primaryPcAddress, QByteArray("192.168.1.5"));
  quint32 value = 0;
  EXPECT_EQ(again->readFeature(fourCC("mail"), 3, &value), code::kOk);
  EXPECT_EQ(value, 77u);
  // The test set only the "mail" feature through setFeature(), so this one has to come from the
  // device itself. The next check shows that an unknown creator is reported and not answered with
  // a default.
  EXPECT_EQ(again->readFeature(fourCC("netl"), 0, &value), code::kOk);
  EXPECT_EQ(again->readFeature(fourCC("none"), 0, &value), code::kNotFound);
  ASSERT_TRUE(again->preference(fourCC("mail"), 2));
  EXPECT_EQ(again->preference(fourCC("mail"), 2)->data, QByteArray("\x00\xff filter", 9));
  EXPECT_FALSE(again->preference(fourCC("mail"), 2)->backedUp);
  EXPECT_EQ(again->log(), QByteArray("synced\n"));
  EXPECT_EQ(again->logCapacity(), 100);
  EXPECT_EQ(again->session().lastEndStatus, 1);
  EXPECT_TRUE(again->session().rebootRequested);
  EXPECT_EQ(again->session().remoteModuleCalls, 2);
  EXPECT_EQ(again->faults(), faults);
  EXPECT_EQ(again->now(), 2000000u);

  Database* db2 = again->findDatabase("Expense DB");
  ASSERT_TRUE(db2);
  const DatabaseInfo after = db2->info();
  EXPECT_EQ(after.attributes, before.attributes);
  EXPECT_EQ(after.version, 3);
  // The test doesn't choose the modification number or the creation time, so both are compared
  // with the copy taken before closing.
  EXPECT_EQ(after.modificationNumber, before.modificationNumber);
  EXPECT_EQ(after.created, before.created);
  EXPECT_EQ(after.miscFlags, kNeverSyncFlag);
  EXPECT_EQ(db2->appInfo(), QByteArray("APPINFO"));
  EXPECT_EQ(db2->sortInfo(), QByteArray("SORT"));
  // Archived and deleted records still count as entries. Deleting only marks a record, and the
  // mark has to last until something purges it.
  ASSERT_EQ(db2->entryCount(), 3);
  EXPECT_EQ(db2->recordById(kept)->attributes, recattr::kDirty | recattr::kSecret);
  EXPECT_EQ(db2->recordById(kept)->category, 2);
  // Archived is not held by the image; the device keeps it apart.
  EXPECT_EQ(db2->recordById(archived)->attributes, recattr::kDeleted | recattr::kArchived | recattr::kDirty);
  EXPECT_EQ(db2->recordById(archived)->data, QByteArray("caf\xe9", 4));
  EXPECT_EQ(db2->recordById(archived)->category, 5);
  EXPECT_EQ(db2->recordById(deleted)->attributes, recattr::kDeleted | recattr::kDirty);
  // New ids go on from where they were.
  const quint32 fresh = db2->userAdd("new", 0);
  // A reused id would make a new record look like an old one, and that includes the records that
  // are only marked as deleted.
  EXPECT_NE(fresh, kept);
  EXPECT_NE(fresh, archived);
  EXPECT_NE(fresh, deleted);

  ASSERT_TRUE(again->findDatabase("Clock", 1));
  EXPECT_EQ(again->findDatabase("Clock", 1)->resourceAt(0)->data, QByteArray("bits"));
  // With a card given, the search stays on that card: "Clock" lives on card 1 and must not turn up
  // on card 0.
  EXPECT_FALSE(again->findDatabase("Clock", 0));
  ASSERT_TRUE(again->findDatabase("ROM thing"));
  EXPECT_TRUE(again->findDatabase("ROM thing")->isInRom());
}

// The databases are plain image files that the image reader takes.
TEST(Device, DatabasesAreImageFiles) {
  testsupport::TestEnvironment env;
  const QString folder = env.path("hh");
  auto device = Device::create(folder, fixedSetup());
  ASSERT_TRUE(device);
  Database* db = makeDb(*device, "Memo DB");
  db->userAdd("hello", 0);
  ASSERT_TRUE(device->save());
  hdbimage::Image img;
  QString error;
  // The space in "Memo DB" becomes an underscore in the file name, while the image itself keeps
  // the real name, as the next check shows. A return of 0 means the file was read.
  ASSERT_EQ(hdbimage::readImageFile(folder + "/current/card0/ram/Memo_DB.HDB", &img, &error), 0u)
      << error.toStdString();
  EXPECT_EQ(img.name, QByteArray("Memo DB"));
  ASSERT_EQ(img.records.size(), 1);
  EXPECT_EQ(img.records[0].data, QByteArray("hello"));
}

TEST(Device, SaveSwitchesGenerationsAndLinksUnchangedImages) {
  testsupport::TestEnvironment env;
  const QString folder = env.path("hh");
  auto device = Device::create(folder, fixedSetup());
  ASSERT_TRUE(device);
  makeDb(*device, "One")->userAdd("1", 0);
  makeDb(*device, "Two")->userAdd("2", 0);
  ASSERT_TRUE(device->save());
  const QString gen1 = currentGeneration(folder);
  // Only "Two" changes between the saves, so "One" has to be shared by both generations and "Two"
  // written anew.
  device->findDatabase("Two")->userAdd("22", 0);
  ASSERT_TRUE(device->save());
  const QString gen2 = currentGeneration(folder);
  EXPECT_NE(gen1, gen2);

  // Two paths with the same inode number on one file system are one file under two hard links,
  // which equal contents alone would not prove.
  struct stat one1, one2, two1, two2;
  ASSERT_EQ(stat(QFile::encodeName(gen1 + "/card0/ram/One.HDB").constData(), &one1), 0);
  ASSERT_EQ(stat(QFile::encodeName(gen2 + "/card0/ram/One.HDB").constData(), &one2), 0);
  ASSERT_EQ(stat(QFile::encodeName(gen1 + "/card0/ram/Two.HDB").constData(), &two1), 0);
  ASSERT_EQ(stat(QFile::encodeName(gen2 + "/card0/ram/Two.HDB").constData(), &two2), 0);
  EXPECT_EQ(one1.st_ino, one2.st_ino);  // unchanged: the same file
  EXPECT_NE(two1.st_ino, two2.st_ino);

  // Older generations are cleared away; at most the previous one stays.
  ASSERT_TRUE(device->save());
  EXPECT_LE(QDir(folder).entryList({"gen-*"}, QDir::Dirs).size(), 2);
  // By now gen1 is two saves back. Only gen2, the generation just before the current one, may
  // still be there.
  EXPECT_FALSE(QFileInfo::exists(gen1));
}

TEST(Device, SaveRefusesWhenAnotherProgramSavedFirst) {
  testsupport::TestEnvironment env;
  const QString folder = env.path("hh");
  // The returned device is dropped at once without a save, so create() itself has to leave a
  // folder that can be opened.
  ASSERT_TRUE(Device::create(folder, fixedSetup()));
  // Both devices start from the same generation. Opening doesn't shut out a second program; the
  // conflict is found when the one that is behind tries to save.
  auto first = Device::open(folder);
  auto second = Device::open(folder);
  ASSERT_TRUE(first && second);
  makeDb(*first, "From first");
  ASSERT_TRUE(first->save());
  makeDb(*second, "From second");
  QString error;
  EXPECT_FALSE(second->save(&error));
  EXPECT_TRUE(error.contains("changed by another program")) << error.toStdString();
  // A fresh look at the folder shows that the refused save left the first program's work in place
  // and added nothing of its own.
  auto third = Device::open(folder);
  ASSERT_TRUE(third);
  EXPECT_TRUE(third->findDatabase("From first"));
  EXPECT_FALSE(third->findDatabase("From second"));
}

TEST(Device, CreateAndOpenRefusals) {
  testsupport::TestEnvironment env;
  const QString folder = env.path("hh");
  QString error;
  EXPECT_FALSE(Device::open(folder, &error));
  EXPECT_TRUE(error.contains("holds no handheld")) << error.toStdString();
  ASSERT_TRUE(Device::create(folder, fixedSetup()));
  EXPECT_FALSE(Device::create(folder, fixedSetup(), &error));
  EXPECT_TRUE(error.contains("already holds")) << error.toStdString();
}

TEST(Device, DamagedFilesAreRefusedNamingTheFile) {
  testsupport::TestEnvironment env;
  const QString folder = env.path("hh");
  {
    // The inner block closes the device before its files are altered.
    auto device = Device::create(folder, fixedSetup());
    ASSERT_TRUE(device);
    makeDb(*device, "Memo")->userAdd("x", 0);
    ASSERT_TRUE(device->save());
  }
  // No save follows, so this path stays the current generation for the whole test.
  const QString gen = currentGeneration(folder);
  const QString manifest = gen + "/device.json";
  QByteArray good;
  {
    QFile f(manifest);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    good = f.readAll();
  }
  // A failed ASSERT in here leaves the lambda only, and the test goes on.
  auto overwrite = [](const QString& path, const QByteArray& bytes) {
    QFile::remove(path);  // break the hard link so the other generation stays
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  // Each case swaps one piece of the good manifest by plain text, so the search strings must match
  // the written JSON exactly, down to the space after the colon. If the layout changes, replace()
  // finds nothing and the check in the loop stops the test.
  struct Case {
    const char* what;
    QByteArray manifest;
    const char* reason;
  } cases[] = {
      {"not json", "{ nope", "not a device description"},
      {"wrong format", QByteArray(good).replace("\"format\": 1", "\"format\": 9"), "format"},
      {"user id not a number", QByteArray(good).replace("\"userId\": 0", "\"userId\": \"x\""), "userId"},
      {"file outside the device", QByteArray(good).replace("card0/ram/Memo.HDB", "../../etc/passwd"),
       "not the device's"},
      {"log capacity negative", QByteArray(good).replace("\"logCapacity\": 4096", "\"logCapacity\": -5"),
       "logCapacity"},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.manifest, good) << c.what;  // the replacement took
    overwrite(manifest, c.manifest);
    QString error;
    EXPECT_FALSE(Device::open(folder, &error)) << c.what;
    EXPECT_TRUE(error.contains("device.json")) << c.what << ": " << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.what << ": " << error.toStdString();
  }
  // The good manifest opens again, so the refusals came from the edits and not from a side effect
  // of the failed attempts.
  overwrite(manifest, good);
  ASSERT_TRUE(Device::open(folder));

  // Now the manifest is sound and an image is not, so the error has to name the image.
  overwrite(gen + "/card0/ram/Memo.HDB", "truncated");
  QString error;
  EXPECT_FALSE(Device::open(folder, &error));
  EXPECT_TRUE(error.contains("Memo.HDB")) << error.toStdString();
}

TEST(Device, DatabaseListAndLookups) {
  testsupport::TestEnvironment env;
  DeviceSetup setup = fixedSetup();
  setup.secondCard = true;
  auto device = Device::create(env.path("hh"), setup);
  ASSERT_TRUE(device);
  makeDb(*device, "A");
  makeDb(*device, "B");
  makeDb(*device, "R", 0, true);
  makeDb(*device, "C", 1);
  // The second argument picks ROM or RAM. Card 0 holds A and B in RAM and R in ROM, card 1 holds
  // C, which makes 2, 1 and 1, four in all.
  EXPECT_EQ(device->databases(0, false).size(), 2);
  EXPECT_EQ(device->databases(0, true).size(), 1);
  EXPECT_EQ(device->databases(1, false).size(), 1);
  EXPECT_EQ(device->allDatabases().size(), 4);

  CardInfo card = device->cardInfo(0);
  EXPECT_EQ(card.romDbCount, 1);
  EXPECT_EQ(card.ramDbCount, 2);
  // Empty databases take no room in this count. A record of 1000 bytes then lowers the free RAM by
  // exactly 1000, with nothing added for the record itself.
  EXPECT_EQ(card.freeRam, card.ramSize);
  device->findDatabase("A")->userAdd(QByteArray(1000, 'x'), 0);
  EXPECT_EQ(device->cardInfo(0).freeRam, card.ramSize - 1000);
  // The cards are 0 and 1. For a card that isn't there the answer is a CardInfo with number -1,
  // not an error code.
  EXPECT_EQ(device->cardInfo(2).cardNumber, -1);

  DatabaseInfo mail;
  mail.name = "NetSync";
  mail.type = fourCC("htal");
  mail.creator = fourCC("htcp");
  ASSERT_TRUE(device->createDatabase(mail));
  EXPECT_EQ(device->findDatabase(fourCC("htal"), fourCC("htcp"))->info().name, QByteArray("NetSync"));
  EXPECT_EQ(device->findDatabase(fourCC("xxxx"), 0), nullptr);

  // The cases run in order on one device, and what they create stays. The "A" made on card 1 is
  // needed again after the loop. The two long names mark the limit: 31 bytes fit, 32 do not.
  struct Case {
    const char* what;
    QByteArray name;
    int card;
    quint32 creator;
    quint32 expected;
  } cases[] = {
      {"exists", "A", 0, 1, code::kAlreadyExists},
      {"same name on the other card", "A", 1, 1, code::kOk},
      {"empty name", "", 0, 1, code::kBadArgument},
      {"name of 32", QByteArray(32, 'n'), 0, 1, code::kBadArgument},
      {"name of 31", QByteArray(31, 'n'), 0, 1, code::kOk},
      {"no creator", "Z", 0, 0, code::kBadArgument},
      {"no such card", "Z", 2, 1, code::kBadArgument},
  };
  for (const Case& c : cases) {
    DatabaseInfo info;
    info.name = c.name;
    info.card = c.card;
    info.creator = c.creator;
    quint32 result = 0xFFFF;
    Database* db = device->createDatabase(info, &result);
    EXPECT_EQ(result, c.expected) << c.what;
    EXPECT_EQ(db != nullptr, c.expected == code::kOk) << c.what;
  }

  // Without a card the delete takes the "A" on card 0. The second try finds nothing, although the
  // "A" on card 1 is still there.
  EXPECT_EQ(device->deleteDatabase("A"), code::kOk);
  EXPECT_EQ(device->deleteDatabase("A"), code::kNotFound);
  EXPECT_TRUE(device->findDatabase("A", 1));
}

TEST(Device, HandheldLogHasACapacity) {
  testsupport::TestEnvironment env;
  DeviceSetup setup = fixedSetup();
  setup.logCapacity = 10;
  auto device = Device::create(env.path("hh"), setup);
  ASSERT_TRUE(device);
  EXPECT_EQ(device->appendLog("12345"), code::kOk);
  // Five bytes are held and six more would make 11, over the capacity of 10. The text is refused
  // whole: the next five bytes still fit, and no part of it shows in the log.
  EXPECT_EQ(device->appendLog("678901"), code::kInsufficientSpace);
  EXPECT_EQ(device->appendLog("67890"), code::kOk);
  EXPECT_EQ(device->log(), QByteArray("1234567890"));
  EXPECT_EQ(device->appendLog("x"), code::kInsufficientSpace);
  device->clearLog();
  EXPECT_EQ(device->appendLog("x"), code::kOk);
}

TEST(Device, ClockFixedOrOffset) {
  testsupport::TestEnvironment env;
  auto device = Device::create(env.path("hh"), fixedSetup());
  ASSERT_TRUE(device);
  EXPECT_EQ(device->now(), 2000000u);
  ClockSetting c;
  c.offset = -3600;
  device->setClock(c);
  const qint64 host = QDateTime::currentSecsSinceEpoch();
  // The device and the test read the host's clock at different moments, hence the five seconds of
  // leeway.
  EXPECT_NEAR(double(device->now()), double(host - 3600), 5.0);
}

// The handheld's memory is its user's own: every file the device writes is 0600 and
// every folder it makes 0700, whatever the umask.
TEST(Device, EveryFileAndFolderIsPrivate) {
  testsupport::TestEnvironment env;
  const QString folder = env.path("hh");
  // Under this mask plain file creation would commonly give 0644 and 0755, so the strict modes
  // checked below must come from the device.
  const mode_t oldMask = ::umask(022);
  auto device = Device::create(folder, fixedSetup());
  ASSERT_TRUE(device);
  makeDb(*device, "Memo DB")->userAdd("hello", 0);
  device->appendLog("synchronised");
  ASSERT_TRUE(device->save());
  // A second save puts a further generation on disk, so images that were carried over and images
  // newly written are both checked.
  makeDb(*device, "Other")->userAdd("again", 0);
  ASSERT_TRUE(device->save());
  ::umask(oldMask);
  int files = 0;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                  QDirIterator::Subdirectories);
  // The iterator lists what is inside the folder but not the folder itself, so that is put in
  // first.
  std::vector<QString> seen{folder};
  while (it.hasNext()) seen.push_back(it.next());
  for (const QString& path : seen) {
    struct stat st;
    // lstat looks at a link itself and doesn't follow it. Links such as "current" are then
    // skipped, since their own mode bits say nothing about access to the target.
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    if (S_ISLNK(st.st_mode)) continue;
    if (S_ISDIR(st.st_mode)) {
      EXPECT_EQ(st.st_mode & 0777, 0700u) << path.toStdString();
    } else {
      ++files;
      EXPECT_EQ(st.st_mode & 0777, 0600u) << path.toStdString();
    }
  }
  // Keeps the test from passing on an almost empty folder. It is a lower bound because an earlier
  // generation may still be there with files of its own.
  EXPECT_GE(files, 5) << "manifest, log, two images, lock";
}
