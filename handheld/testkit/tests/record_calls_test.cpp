// Record and resource calls against the simulator, with the read-ahead of reads by index.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "fixture.h"
#include "syncapi/syncapi.h"
#include "testkit/simsession.h"

using namespace simtest;

namespace {

// A record block with its own 300 bytes. A smaller room can be named to make the call believe that
// the buffer is shorter; it must not be more than 300. The block points into this object, so it is
// not to be copied.
struct Block {
  uint8_t buffer[300] = {};
  SyncRecordBlock b{};
  explicit Block(uint8_t handle, uint16_t room = 300) {
    b.handle = handle;
    b.buffer = buffer;
    b.bufferSize = room;
  }
  QByteArray data() const { return QByteArray(reinterpret_cast<const char*>(buffer), b.dataSize); }
};

}  // namespace

TEST(SyncRecords, ReadByIndexThroughTheWholeDatabase) {
  DeviceFixture f;
  // The records are "record 0" to "record 1499", with category i % 4 and the first half marked
  // changed. The simulator works on this same device, so db is the yardstick for what comes over
  // the line.
  handheld::Database* db = f.memos(1500);
  SimSession s(*f.device);
  ASSERT_EQ(s.initResult(), 0);
  uint8_t h = 0;
  ASSERT_EQ(SyncOpenRemoteDb("Memos", 0, &h, kSyncModeRead), 0);
  int i = 0;
  for (;; ++i) {
    // A fresh block for each read, so nothing left from the record before can pass for an answer.
    Block r(h);
    r.b.index = static_cast<uint16_t>(i);
    const int32_t result = SyncReadRecordAt(&r.b);
    if (result != 0) {
      EXPECT_EQ(result, kSyncErrNotFound);
      break;
    }
    ASSERT_EQ(r.data(), db->recordAt(i)->data) << i;
    ASSERT_EQ(r.b.recordId, db->recordAt(i)->id);
    ASSERT_EQ(r.b.category, i % 4);
    ASSERT_EQ(r.b.attributes, i < 750 ? kSyncRecDirty : 0);
  }
  EXPECT_EQ(i, 1500);
  // Read ahead: far fewer exchanges than records, but every record counted once.
  SyncLinkCounters c{};
  SyncGetLinkCounters(&c);
  // The 1500 reads, the init and the open together stay below 50 frames, so many records must have
  // come in one exchange.
  EXPECT_LT(c.framesOut, 50);
  // The server counts calls and not frames: 1500 + 1 + 2 = 1503, whether or not a record was read
  // ahead.
  EXPECT_EQ(s.server().callCount(), 1500 + 1 + 2);  // records, the end, init and open

  // Reading backwards and jumping also works.
  Block r(h);
  r.b.index = 7;
  ASSERT_EQ(SyncReadRecordAt(&r.b), 0);
  EXPECT_EQ(r.data(), QByteArray("record 7"));
  r.b.index = 3;
  ASSERT_EQ(SyncReadRecordAt(&r.b), 0);
  EXPECT_EQ(r.data(), QByteArray("record 3"));
  // A buffer too small for the record.
  Block small(h, 4);
  // The first record, "record 0", has 8 bytes and the block offers 4.
  small.b.index = 0;
  EXPECT_EQ(SyncReadRecordAt(&small.b), kSyncErrBufferTooSmall);
  s.finish();
}

TEST(SyncRecords, ChangesBetweenReadsAreSeen) {
  DeviceFixture f;
  f.memos(10);
  SimSession s(*f.device);
  ASSERT_EQ(s.initResult(), 0);
  uint8_t h = 0;
  ASSERT_EQ(SyncOpenRemoteDb("Memos", 0, &h, kSyncModeRead | kSyncModeWrite), 0);
  Block r(h);
  r.b.index = 0;
  // The first read in index order lets the desktop fetch following records too, so old copies may
  // be held when the changes below are made.
  ASSERT_EQ(SyncReadRecordAt(&r.b), 0);
  // A lambda called on the spot, so that the id can be const. It uses EXPECT because ASSERT cannot
  // leave a function that returns a value.
  const uint32_t id2 = [&] {
    Block x(h);
    x.b.index = 2;
    EXPECT_EQ(SyncReadRecordAt(&x.b), 0);
    return x.b.recordId;
  }();
  // Replace record 2 and delete record 1: the records read ahead must not be served.
  Block w(h);
  std::memcpy(w.buffer, "changed", 7);
  w.b.dataSize = 7;
  w.b.recordId = id2;
  ASSERT_EQ(SyncWriteRemoteRecord(&w.b), 0);
  EXPECT_EQ(w.b.recordId, id2);
  Block one(h);
  one.b.index = 1;
  // Reading again after the write may fill the read-ahead a second time, this time with the record
  // at index 2 that the delete is about to move.
  ASSERT_EQ(SyncReadRecordAt(&one.b), 0);
  ASSERT_EQ(SyncDeleteRemoteRecord(h, one.b.recordId), 0);
  Block again(h);
  again.b.index = 1;
  // With record 1 gone, record 2 is now at index 1. A held copy would give "record 1" here, or
  // "record 2" if the write had been missed.
  ASSERT_EQ(SyncReadRecordAt(&again.b), 0);
  EXPECT_EQ(again.data(), QByteArray("changed"));
  EXPECT_EQ(again.b.attributes, 0);
  s.finish();
}

TEST(SyncRecords, WritesDeletesPurgesAndFlags) {
  DeviceFixture f;
  handheld::Database* db = f.memos(4);
  // Both records stay in the database as marked entries, so they still take up indexes and count
  // until the purge.
  db->userDelete(db->recordAt(0)->id);
  db->userArchive(db->recordAt(1)->id);
  SimSession s(*f.device);
  ASSERT_EQ(s.initResult(), 0);
  uint8_t ro = 0, h = 0;
  // Two handles on the same database, one for reading only. Writes through h must be visible
  // through ro, while changes through ro are refused.
  ASSERT_EQ(SyncOpenRemoteDb("Memos", 0, &ro, kSyncModeRead), 0);
  ASSERT_EQ(SyncOpenRemoteDb("Memos", 0, &h, kSyncModeRead | kSyncModeWrite), 0);

  // Writes: new, replacement, a new record with an id the desktop gives, refusals.
  struct WriteCase {
    uint8_t handle;
    uint32_t id;
    uint16_t category;
    uint32_t size;
    int32_t result;
  };
  // The first two are accepted. The others are an id of more than 24 bits, a category past 15, a
  // record of 65521 bytes, the read-only handle, and a handle that was never opened.
  const WriteCase writes[] = {
      {h, 0, 2, 10, 0},
      {h, 0x00ABCDEF, 3, 5, 0},
      {h, 0x01000000, 0, 5, kSyncErrBadArgument},
      {h, 0, 16, 5, kSyncErrBadArgument},
      {h, 0, 0, 0xFFF1, kSyncErrRemoteMemory},
      {ro, 0, 0, 5, kSyncErrReadOnly},
      {77, 0, 0, 5, kSyncErrNoFilesOpen},
  };
  // As long as the largest case, so one buffer covers the size named in every row.
  std::vector<uint8_t> big(0xFFF1, 'b');
  uint32_t newId = 0;
  for (const WriteCase& c : writes) {
    SyncRecordBlock b{};
    b.handle = c.handle;
    b.recordId = c.id;
    b.category = c.category;
    b.attributes = kSyncRecSecret;
    b.buffer = big.data();
    b.dataSize = c.size;
    EXPECT_EQ(SyncWriteRemoteRecord(&b), c.result) << c.id << " " << c.size;
    if (c.result == 0 && c.id == 0) {
      EXPECT_NE(b.recordId, 0u);
      // Only the first row is a success with id 0, so this is the id of that record, in category
      // 2.
      newId = b.recordId;
    }
    if (c.result == 0 && c.id != 0) {
      EXPECT_EQ(b.recordId, c.id);
    }
  }

  // By id, and the id's record number.
  Block byId(ro);
  byId.b.recordId = 0x00ABCDEF;
  ASSERT_EQ(SyncReadRecordById(&byId.b), 0);
  EXPECT_EQ(byId.data(), QByteArray("bbbbb"));
  EXPECT_EQ(byId.b.category, 3);
  // The four old records hold indexes 0 to 3, marked ones included, and the first write took 4, so
  // the second is at 5.
  EXPECT_EQ(byId.b.index, 5);
  byId.b.recordId = 0x123;
  EXPECT_EQ(SyncReadRecordById(&byId.b), kSyncErrNotFound);

  uint16_t count = 0;
  ASSERT_EQ(SyncGetDBRecordCount(h, &count), 0);
  EXPECT_EQ(count, 6) << "records marked deleted count until purged";
  EXPECT_EQ(SyncPurgeDeleted(ro), kSyncErrReadOnly);
  ASSERT_EQ(SyncPurgeDeleted(h), 0);
  ASSERT_EQ(SyncGetDBRecordCount(h, &count), 0);
  // 6 - 2 = 4: the deleted and the archived record are both gone.
  EXPECT_EQ(count, 4);
  // Takes out record 3, whose category is 3 % 4 = 3, and the record 0x00ABCDEF. Record 2 and the
  // one with newId remain.
  ASSERT_EQ(SyncPurgeAllRecsInCategory(h, 3), 0);
  ASSERT_EQ(SyncGetDBRecordCount(h, &count), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(SyncDeleteRemoteRecord(h, newId), 0);
  // The second delete finds nothing, while id 0 is refused as an argument, since it names no
  // record.
  EXPECT_EQ(SyncDeleteRemoteRecord(h, newId), kSyncErrNotFound);
  EXPECT_EQ(SyncDeleteRemoteRecord(h, 0), kSyncErrBadArgument);
  ASSERT_EQ(SyncClearSyncFlags(h), 0);
  Block next(h);
  EXPECT_EQ(SyncReadNextChanged(&next.b), kSyncErrNotFound);
  ASSERT_EQ(SyncDeleteAllRecords(h), 0);
  ASSERT_EQ(SyncGetDBRecordCount(h, &count), 0);
  EXPECT_EQ(count, 0);
  s.finish();
}

TEST(SyncRecords, NextChangedAndNextInCategoryWithReset) {
  DeviceFixture f;
  handheld::Database* db = f.memos(8);  // 0..3 changed; categories i % 4
  SimSession s(*f.device);
  ASSERT_EQ(s.initResult(), 0);
  uint8_t h = 0;
  ASSERT_EQ(SyncOpenRemoteDb("Memos", 0, &h, kSyncModeRead | kSyncModeWrite), 0);
  std::vector<int> changed;
  bool deleted = false;
  for (;;) {
    Block r(h);
    const int32_t result = SyncReadNextChanged(&r.b);
    if (result != 0) {
      EXPECT_EQ(result, kSyncErrNotFound);
      break;
    }
    changed.push_back(r.b.index);
    // Deleting an earlier record while walking must not skip the next one.
    if (r.b.index == 1 && !deleted) {
      deleted = true;
      ASSERT_EQ(SyncDeleteRemoteRecord(h, db->recordAt(0)->id), 0);
    }
  }
  // After the delete the old records 2 and 3 are at 1 and 2, so both are still visited.
  EXPECT_EQ(changed, (std::vector<int>{0, 1, 1, 2}));  // indexes shift after the delete
  // Puts the walk back to the start, so that the search by category begins at the first record.
  ASSERT_EQ(SyncResetRecordIndex(h), 0);
  std::vector<QByteArray> inCategory;
  for (;;) {
    Block r(h);
    // For this call the category is an input: it says which records are wanted. Of 0 to 7, records
    // 1 and 5 have i % 4 = 1.
    r.b.category = 1;
    if (SyncReadNextRecInCategory(&r.b) != 0) break;
    inCategory.push_back(r.data());
  }
  EXPECT_EQ(inCategory, (std::vector<QByteArray>{"record 1", "record 5"}));
  s.finish();
}

TEST(SyncRecords, ResourcesByIndexAndWrites) {
  DeviceFixture f;
  handheld::Database* app = f.makeDb("App", handheld::fourCC("appx"), false, handheld::dbattr::kResource);
  // The ids equal the indexes, the sizes run from 100 to 399 bytes, and each is filled with the
  // low byte of i, so 256 gives 0 again. A mixed-up answer shows in the id, the size or the first
  // byte.
  for (int i = 0; i < 300; ++i) {
    handheld::Resource r;
    r.type = handheld::fourCC("code");
    r.id = static_cast<quint16>(i);
    r.data = QByteArray(100 + i, static_cast<char>(i));
    app->writeResource(r);
  }
  f.memos(1);
  SimSession s(*f.device);
  ASSERT_EQ(s.initResult(), 0);
  uint8_t h = 0, memo = 0;
  ASSERT_EQ(SyncOpenRemoteDb("App", 0, &h, kSyncModeRead | kSyncModeWrite), 0);
  ASSERT_EQ(SyncOpenRemoteDb("Memos", 0, &memo, kSyncModeRead | kSyncModeWrite), 0);
  std::vector<uint8_t> buffer(64000);
  int n = 0;
  for (;; ++n) {
    SyncResourceBlock r{};
    r.handle = h;
    r.index = static_cast<uint16_t>(n);
    r.buffer = buffer.data();
    r.bufferSize = 64000;
    const int32_t result = SyncReadResRecordByIndex(&r);
    if (result != 0) {
      EXPECT_EQ(result, kSyncErrNotFound);
      break;
    }
    ASSERT_EQ(r.id, n);
    ASSERT_EQ(r.dataSize, 100u + n);
    ASSERT_EQ(buffer[0], static_cast<uint8_t>(n));
  }
  EXPECT_EQ(n, 300);
  SyncResourceBlock w{};
  w.handle = h;
  w.type = handheld::fourCC("tAIN");
  w.id = 1000;
  w.buffer = buffer.data();
  w.dataSize = 3;
  EXPECT_EQ(SyncWriteRemoteResource(&w), 0);
  // The same block aimed at a database of records must be refused, and so must a record read on
  // the database of resources.
  w.handle = memo;
  EXPECT_EQ(SyncWriteRemoteResource(&w), kSyncErrBadOperation);
  Block rec(h);
  EXPECT_EQ(SyncReadRecordAt(&rec.b), kSyncErrBadOperation);
  s.finish();
  EXPECT_TRUE(f.device->findDatabase("App")->resource(handheld::fourCC("tAIN"), 1000));
}

TEST(SyncRecords, WritesTheHandheldPromisedGoOutTogether) {
  DeviceFixture f;
  f.memos(3);
  SimSession s(*f.device);
  ASSERT_EQ(s.initResult(), 0);
  uint8_t h = 0;
  ASSERT_EQ(SyncOpenRemoteDb("Memos", 0, &h, kSyncModeRead | kSyncModeWrite), 0);
  SyncLinkCounters before{};
  // Taken after the open, so that only the frames for the writes are in the difference.
  SyncGetLinkCounters(&before);
  std::vector<uint32_t> ids;
  for (int i = 0; i < 1000; ++i) {
    Block w(h);
    const QByteArray text = "desktop " + QByteArray::number(i);
    std::memcpy(w.buffer, text.constData(), static_cast<size_t>(text.size()));
    w.b.dataSize = static_cast<uint32_t>(text.size());
    w.b.category = static_cast<uint16_t>(i % 16);
    ASSERT_EQ(SyncWriteRemoteRecord(&w.b), 0) << i;
    // Each write has its final id at once, even when it has not been sent yet.
    ASSERT_NE(w.b.recordId, 0u);
    ids.push_back(w.b.recordId);
  }
  SyncLinkCounters after{};
  SyncGetLinkCounters(&after);
  EXPECT_LT(after.framesOut - before.framesOut, 20) << "not one exchange a write";
  // A read right after writes still held sees them.
  Block last(h);
  // Three old records and 1000 new ones put the last at index 1002.
  last.b.index = 1002;
  ASSERT_EQ(SyncReadRecordAt(&last.b), 0);
  EXPECT_EQ(last.data(), QByteArray("desktop 999"));
  EXPECT_EQ(last.b.recordId, ids.back());
  // A replacement by id among new ones, then the end of the sync sends what is held.
  Block again(h);
  std::memcpy(again.buffer, "replaced", 8);
  again.b.dataSize = 8;
  again.b.recordId = ids[10];
  // The block's category is 0, so the replacement also moves the record from category 10 to 0,
  // which is checked below.
  ASSERT_EQ(SyncWriteRemoteRecord(&again.b), 0);
  EXPECT_EQ(again.b.recordId, ids[10]);
  Block fresh(h);
  fresh.b.dataSize = 0;
  ASSERT_EQ(SyncWriteRemoteRecord(&fresh.b), 0);
  // Must come before the device is looked at, because writes may still be held until then.
  s.finish();

  handheld::Database* db = f.device->findDatabase("Memos");
  // 3 + 1000 + 1 = 1004: the empty record counts, the replacement does not.
  ASSERT_EQ(db->entryCount(), 1004);
  std::set<quint32> unique;
  for (int i = 0; i < 1000; ++i) {
    const handheld::Record* r = db->recordById(ids[i]);
    ASSERT_TRUE(r) << i;
    EXPECT_EQ(r->data, i == 10 ? QByteArray("replaced") : "desktop " + QByteArray::number(i));
    EXPECT_EQ(r->category, i == 10 ? 0 : i % 16);
    unique.insert(ids[i]);
  }
  // The ids were given out before the handheld had seen the records, so this checks that none was
  // used twice.
  EXPECT_EQ(unique.size(), 1000u);
  EXPECT_TRUE(db->recordById(fresh.b.recordId));
  EXPECT_TRUE(db->recordById(fresh.b.recordId)->data.isEmpty());
}
