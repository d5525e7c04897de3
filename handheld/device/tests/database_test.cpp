/*
 * Tests the Database interface on a device created anew for each test, with a stopped clock and
 * one empty record database. The tests write through two routes, the record calls that store what
 * they are given and the user calls that set the sync flags themselves, and then read back by
 * index, by id or through the counters. Resource and ROM databases are created inside their own
 * tests.
 */
#include <gtest/gtest.h>

#include "handheld/device.h"
#include "testsupport/testenv.h"

using namespace handheld;

namespace {

struct Fixture : ::testing::Test {
  testsupport::TestEnvironment env;
  std::unique_ptr<Device> device;
  // Points into the device, which owns the database. env is declared before device and so
  // destroyed after it, which keeps the folder's environment alive as long as the device.
  Database* db = nullptr;

  void SetUp() override {
    DeviceSetup setup;
    // With a stopped clock the dates in the tests are exact numbers and move only through
    // advanceClock().
    setup.clock.fixed = true;
    setup.clock.fixedTime = 1000000;
    QString error;
    device = Device::create(env.path("hh"), setup, &error);
    ASSERT_TRUE(device) << error.toStdString();
    DatabaseInfo info;
    info.name = "ExpenseDB";
    info.type = fourCC("DATA");
    info.creator = fourCC("exps");
    quint32 result = 1;
    db = device->createDatabase(info, &result);
    ASSERT_EQ(result, code::kOk);
    ASSERT_TRUE(db);
  }

  // Moves the stopped time and leaves the other clock settings alone: 60 seconds take it from
  // 1000000 to 1000060.
  void advanceClock(quint32 seconds) {
    ClockSetting c = device->clock();
    c.fixedTime += seconds;
    device->setClock(c);
  }
};

using DatabaseTest = Fixture;

}  // namespace

TEST_F(DatabaseTest, WriteRecordAssignsReplacesAndCreatesIds) {
  // Id 0 asks for a new id, which writeRecord() writes back into the record passed in; the tests
  // use it from there.
  Record a{0, recattr::kDirty, 2, "first"};
  ASSERT_EQ(db->writeRecord(a), code::kOk);
  EXPECT_NE(a.id, 0u);
  EXPECT_LE(a.id, 0xFFFFFFu);

  Record b{0, 0, 0, "second"};
  ASSERT_EQ(db->writeRecord(b), code::kOk);
  EXPECT_NE(b.id, a.id);

  // An existing id replaces in place: index and count stay.
  Record a2{a.id, recattr::kSecret, 5, "first, changed"};
  ASSERT_EQ(db->writeRecord(a2), code::kOk);
  ASSERT_EQ(db->entryCount(), 2);
  EXPECT_EQ(db->recordAt(0)->data, QByteArray("first, changed"));
  EXPECT_EQ(db->recordAt(0)->category, 5);
  EXPECT_EQ(db->recordAt(0)->attributes, recattr::kSecret);

  // An unknown non-zero id creates the record with that id.
  Record c{0x00ABCDEF, 0, 1, "third"};
  ASSERT_EQ(db->writeRecord(c), code::kOk);
  EXPECT_EQ(c.id, 0x00ABCDEFu);
  int index = -1;
  ASSERT_TRUE(db->recordById(0x00ABCDEF, &index));
  // The new record goes to the end, behind the two already there, whatever its id.
  EXPECT_EQ(index, 2);
  EXPECT_EQ(db->recordById(0x00ABCDEE), nullptr);
  EXPECT_EQ(db->recordById(0), nullptr);
  EXPECT_EQ(db->recordAt(3), nullptr);
  EXPECT_EQ(db->recordAt(-1), nullptr);
}

TEST_F(DatabaseTest, WriteRecordRefusals) {
  // Each limit is probed at its first bad value: one byte too many, category 16 after 0 to 15, and
  // 0x01000000 right after the largest 24-bit id.
  struct Case {
    const char* what;
    Record record;
    quint32 expected;
  } cases[] = {
      {"largest record", {0, 0, 0, QByteArray(kMaxRecordSize, 'x')}, code::kOk},
      {"record too large", {0, 0, 0, QByteArray(kMaxRecordSize + 1, 'x')}, code::kRemoteMemory},
      {"category 16", {0, 0, 16, "x"}, code::kBadArgument},
      {"id over 24 bits", {0x01000000, 0, 0, "x"}, code::kBadArgument},
  };
  for (Case& c : cases) {
    EXPECT_EQ(db->writeRecord(c.record), c.expected) << c.what;
  }
  // Only the largest allowed record was stored; a refused write leaves nothing behind.
  EXPECT_EQ(db->entryCount(), 1);
}

TEST_F(DatabaseTest, ChangesBumpModificationNumberAndDate) {
  const quint32 before = db->info().modificationNumber;
  advanceClock(60);
  Record r{0, 0, 0, "x"};
  db->writeRecord(r);
  // One write counts as one change. The modification date follows the clock while the creation
  // date stays.
  EXPECT_EQ(db->info().modificationNumber, before + 1);
  EXPECT_EQ(db->info().modified, 1000060u);
  EXPECT_EQ(db->info().created, 1000000u);
  db->setLastBackup(123);
  EXPECT_EQ(db->info().modificationNumber, before + 1);  // not a content change
  EXPECT_EQ(db->info().lastBackup, 123u);
}

TEST_F(DatabaseTest, HandheldUserActionsSetTheFlags) {
  const quint32 added = db->userAdd("lunch", 3);
  ASSERT_NE(added, 0u);
  EXPECT_EQ(db->recordById(added)->attributes, recattr::kDirty);
  // Clearing the flags between the steps makes sure that those seen next come from the action
  // under test.
  db->clearSyncFlags();
  EXPECT_EQ(db->recordById(added)->attributes, 0);

  ASSERT_EQ(db->userEdit(added, "dinner"), code::kOk);
  EXPECT_EQ(db->recordById(added)->attributes, recattr::kDirty);
  EXPECT_EQ(db->recordById(added)->data, QByteArray("dinner"));

  const quint32 gone = db->userAdd("taxi", 1);
  const quint32 kept = db->userAdd("hotel", 4, true);
  EXPECT_EQ(db->recordById(kept)->attributes, recattr::kDirty | recattr::kSecret);
  db->clearSyncFlags();
  ASSERT_EQ(db->userDelete(gone), code::kOk);
  ASSERT_EQ(db->userArchive(kept), code::kOk);
  // Deleting empties the data but keeps the entry, so that a sync can still learn of it. Archiving
  // also marks the record deleted, yet keeps data, category and the secret flag.
  EXPECT_EQ(db->recordById(gone)->attributes, recattr::kDeleted | recattr::kDirty);
  EXPECT_TRUE(db->recordById(gone)->data.isEmpty());
  EXPECT_EQ(db->recordById(kept)->attributes,
            recattr::kDeleted | recattr::kArchived | recattr::kDirty | recattr::kSecret);
  EXPECT_EQ(db->recordById(kept)->data, QByteArray("hotel"));
  EXPECT_EQ(db->recordById(kept)->category, 4);

  // A deleted record cannot be edited; unknown ids are told apart.
  EXPECT_EQ(db->userEdit(gone, "again"), code::kRecordDeleted);
  EXPECT_EQ(db->userEdit(0x777777, "x"), code::kNotFound);
  // userAdd() returns an id and no code, so 0 is how it reports a refusal.
  EXPECT_EQ(db->userAdd("bad", 16), 0u);

  EXPECT_EQ(db->entryCount(), 3);
  // entryCount() includes the deleted and the archived record, liveRecordCount() does not: 3
  // against 1. Purging then removes both kinds.
  EXPECT_EQ(db->liveRecordCount(), 1);
  ASSERT_EQ(db->purgeDeleted(), code::kOk);
  EXPECT_EQ(db->entryCount(), 1);
  EXPECT_TRUE(db->recordById(added));
  EXPECT_FALSE(db->recordById(kept));
}

TEST_F(DatabaseTest, CursorsCategoriesAndBulkChanges) {
  const quint32 a = db->userAdd("a", 1);
  const quint32 b = db->userAdd("b", 2);
  const quint32 c = db->userAdd("c", 1);
  db->clearSyncFlags();
  db->userEdit(b, "b2");
  db->userEdit(c, "c2");
  // The search includes the index it starts from: from 2 it finds the record at 2. Starting past
  // the end gives -1, so a caller goes on with the last result plus one.
  EXPECT_EQ(db->nextModified(0), 1);
  EXPECT_EQ(db->nextModified(2), 2);
  EXPECT_EQ(db->nextModified(3), -1);
  EXPECT_EQ(db->nextInCategory(0, 1), 0);
  EXPECT_EQ(db->nextInCategory(1, 1), 2);
  EXPECT_EQ(db->nextInCategory(3, 1), -1);

  // Moves both records of category 1, at indexes 0 and 2, and leaves the one in category 2.
  ASSERT_EQ(db->changeCategory(1, 7), code::kOk);
  EXPECT_EQ(db->recordById(a)->category, 7);
  EXPECT_EQ(db->recordById(c)->category, 7);
  EXPECT_EQ(db->recordById(b)->category, 2);
  EXPECT_EQ(db->changeCategory(1, 16), code::kBadArgument);

  // Takes the records out at once, without a deleted mark: only b is left to count.
  ASSERT_EQ(db->purgeCategory(7), code::kOk);
  EXPECT_EQ(db->entryCount(), 1);
  EXPECT_TRUE(db->recordById(b));

  ASSERT_EQ(db->removeRecord(b), code::kOk);
  EXPECT_EQ(db->removeRecord(b), code::kNotFound);
  db->userAdd("x", 0);
  ASSERT_EQ(db->removeAllRecords(), code::kOk);
  EXPECT_EQ(db->entryCount(), 0);
}

// Ids stay unique when a record with an explicit id sits where the counter goes next.
TEST_F(DatabaseTest, FreshIdsPassOverUsedOnes) {
  Record first{0, 0, 0, "x"};
  db->writeRecord(first);
  // Takes the id the counter would hand out next, so the following write with id 0 has to pass
  // over it.
  Record taken{first.id + 1, 0, 0, "y"};
  db->writeRecord(taken);
  Record next{0, 0, 0, "z"};
  db->writeRecord(next);
  EXPECT_NE(next.id, taken.id);
  EXPECT_NE(next.id, first.id);
  // After removals lookups by id still find each record at its index.
  db->removeRecord(first.id);
  int index = -1;
  ASSERT_TRUE(db->recordById(next.id, &index));
  // The three records were at 0, 1 and 2; with the first one gone the last moves to 1, and the
  // lookup by id must follow.
  EXPECT_EQ(index, 1);
  for (int i = 0; i < 20; ++i) db->userAdd(QByteArray::number(i), 0);
  // Each removal shifts the rest down, so of the 22 entries the ones first at 2, 6, 10, 14 and 18
  // go. The gaps at several places would expose an index that was not kept up to date.
  for (int i = 2; i < db->entryCount(); i += 3) db->removeRecord(db->recordAt(i)->id);
  for (int i = 0; i < db->entryCount(); ++i) {
    ASSERT_EQ(db->recordById(db->recordAt(i)->id, &index), db->recordAt(i));
    EXPECT_EQ(index, i);
  }
}

TEST_F(DatabaseTest, ResourceDatabases) {
  DatabaseInfo info;
  info.name = "Clock";
  info.attributes = dbattr::kResource;
  info.type = fourCC("appl");
  info.creator = fourCC("clok");
  Database* app = device->createDatabase(info);
  ASSERT_TRUE(app);
  EXPECT_TRUE(app->isResourceDb());
  ASSERT_EQ(app->writeResource({fourCC("code"), 1, "abc"}), code::kOk);
  ASSERT_EQ(app->writeResource({fourCC("code"), 2, "def"}), code::kOk);
  // Type and id together identify a resource, so this replaces the first one in place and the
  // count stays 2.
  ASSERT_EQ(app->writeResource({fourCC("code"), 1, "ABC"}), code::kOk);
  EXPECT_EQ(app->entryCount(), 2);
  EXPECT_EQ(app->resourceAt(0)->data, QByteArray("ABC"));
  EXPECT_EQ(app->resource(fourCC("code"), 2)->data, QByteArray("def"));
  Record r{0, 0, 0, "x"};
  EXPECT_EQ(app->writeRecord(r), code::kBadArgument);
  EXPECT_EQ(app->recordAt(0), nullptr);
  EXPECT_EQ(app->removeResource(fourCC("code"), 9), code::kNotFound);
  EXPECT_EQ(app->removeResource(fourCC("code"), 1), code::kOk);
  EXPECT_EQ(app->entryCount(), 1);
  // The resource bit cannot be taken away.
  app->setAttributes(dbattr::kBackup);
  EXPECT_EQ(app->info().attributes, dbattr::kResource | dbattr::kBackup);
}

TEST_F(DatabaseTest, RomDatabasesRefuseChanges) {
  DatabaseInfo info;
  info.name = "System Prefs";
  info.inRom = true;
  info.type = fourCC("DATA");
  info.creator = fourCC("psys");
  Database* rom = device->createDatabase(info);
  ASSERT_TRUE(rom);
  // The caller did not set this attribute; creating the database with inRom does.
  EXPECT_TRUE(rom->info().attributes & dbattr::kReadOnly);
  Record r{0, 0, 0, "x"};
  EXPECT_EQ(rom->writeRecord(r), code::kReadOnly);
  EXPECT_EQ(rom->setAppInfo("x"), code::kReadOnly);
  EXPECT_EQ(rom->removeAllRecords(), code::kReadOnly);
  EXPECT_EQ(rom->purgeDeleted(), code::kReadOnly);
  EXPECT_EQ(rom->userAdd("x", 0), 0u);
  EXPECT_EQ(device->deleteDatabase("System Prefs"), code::kReadOnly);
  EXPECT_TRUE(device->findDatabase("System Prefs"));
}

TEST_F(DatabaseTest, Blocks) {
  EXPECT_TRUE(db->appInfo().isEmpty());
  ASSERT_EQ(db->setAppInfo("categories"), code::kOk);
  ASSERT_EQ(db->setSortInfo("sort"), code::kOk);
  EXPECT_EQ(db->appInfo(), QByteArray("categories"));
  EXPECT_EQ(db->sortInfo(), QByteArray("sort"));
  // A refused block leaves the earlier one untouched, as the next line checks.
  EXPECT_EQ(db->setAppInfo(QByteArray(kMaxRecordSize + 1, 'x')), code::kRemoteMemory);
  EXPECT_EQ(db->appInfo(), QByteArray("categories"));
}
