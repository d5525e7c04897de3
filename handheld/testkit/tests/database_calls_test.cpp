// The conduits' calls on whole databases against the simulator.
#include <gtest/gtest.h>

#include <cstring>

#include "fixture.h"
#include "handheld/categories.h"
#include "platform/byteorder.h"
#include "syncapi/syncapi.h"
#include "testkit/simsession.h"

using namespace simtest;

// One session goes through all the calls, so the order counts: "Memos" is deleted only after the
// steps that open it or collide with its name, and the backup date is looked up on the device
// after the session has ended.
TEST(SyncDatabases, OpenCreateCloseDeleteWithTheirRefusals) {
  DeviceFixture f;
  f.memos(3);
  f.makeDb("RomDb", handheld::fourCC("romd"), true);
  SimSession s(*f.device);
  ASSERT_EQ(s.initResult(), 0);

  uint8_t h = 0;
  struct OpenCase {
    const char* name;
    uint8_t mode;
    int32_t result;
  };
  // "RomDb" appears twice to show that the write bit alone causes its refusal. "Memos" exists, so
  // its refusal comes from a mode that asks for neither reading nor writing.
  const OpenCase opens[] = {
      {"Missing", kSyncModeRead, kSyncErrNotFound},
      {"RomDb", kSyncModeRead | kSyncModeWrite, kSyncErrReadOnly},
      {"RomDb", kSyncModeRead, 0},
      {"Memos", 0x00, kSyncErrBadArgument},
  };
  for (const OpenCase& c : opens) {
    EXPECT_EQ(SyncOpenRemoteDb(c.name, 0, &h, c.mode), c.result) << c.name;
    if (c.result == 0) {
      EXPECT_EQ(SyncCloseRemoteDb(h), 0);
    }
  }
  // A name longer than the handheld holds never goes out.
  EXPECT_EQ(SyncOpenRemoteDb("0123456789012345678901234567890123", 0, &h, kSyncModeRead),
            kSyncErrBadArgument);

  // Exclusive use: a second open is refused, and so is deleting it while open.
  uint8_t h1 = 0, h2 = 0;
  ASSERT_EQ(SyncOpenRemoteDb("Memos", 0, &h1, kSyncModeRead | kSyncModeWrite | kSyncModeExclusive), 0);
  EXPECT_EQ(SyncOpenRemoteDb("Memos", 0, &h2, kSyncModeRead), kSyncErrAlreadyOpen);
  EXPECT_EQ(SyncDeleteRemoteDb("Memos", 0), kSyncErrAlreadyOpen);
  EXPECT_EQ(SyncCloseRemoteDb(h1), 0);
  // The first close used the handle up, so the same number now counts as not open.
  EXPECT_EQ(SyncCloseRemoteDb(h1), kSyncErrNoFilesOpen);

  // Create: an existing name is refused with 0x400B; a new one comes back open.
  SyncCreateDbBlock create{};
  create.creator = handheld::fourCC("memo");
  create.type = handheld::fourCC("DATA");
  create.version = 7;
  std::strcpy(create.name, "Memos");
  EXPECT_EQ(SyncCreateRemoteDb(&create), kSyncErrAlreadyExists);
  // "RomDb" has another creator than the block asks for and is still refused: the name alone
  // decides.
  std::strcpy(create.name, "RomDb");
  EXPECT_EQ(SyncCreateRemoteDb(&create), kSyncErrAlreadyExists);
  std::strcpy(create.name, "New Db");
  ASSERT_EQ(SyncCreateRemoteDb(&create), 0);
  // The handle comes back in the block itself and serves the next calls without a separate open.
  ASSERT_NE(create.handle, 0);
  SyncDbInfo info{};
  ASSERT_EQ(SyncReadOpenDbInfo(create.handle, &info), 0);
  EXPECT_STREQ(info.name, "New Db");
  EXPECT_EQ(info.version, 7);
  // Zero here, so that the date found after the session can only come from the close with the
  // backup flag.
  EXPECT_EQ(info.lastBackup, 0u);
  EXPECT_EQ(info.recordCount, 0u);
  // Closing with 0x80 stamps the last backup date.
  EXPECT_EQ(SyncCloseDBEx(create.handle, kSyncCloseUpdateBackupDate), 0);

  EXPECT_EQ(SyncDeleteRemoteDb("RomDb", 0), kSyncErrReadOnly);
  EXPECT_EQ(SyncDeleteRemoteDb("Missing", 0), kSyncErrNotFound);
  EXPECT_EQ(SyncDeleteRemoteDb("Memos", 0), 0);
  EXPECT_EQ(SyncOpenRemoteDb("Memos", 0, &h, kSyncModeRead), kSyncErrNotFound);
  // Joins the server's thread, so nothing else works on the device while its databases are
  // examined below.
  s.finish();
  ASSERT_TRUE(f.device->findDatabase("New Db"));
  EXPECT_EQ(f.device->findDatabase("New Db")->info().lastBackup, kFixedNow);
}

// Each refusal is paired with a call that succeeds and differs in one point, such as the handle,
// the buffer size or the id, so that the code can be put down to that point.
TEST(SyncDatabases, BlocksCategoriesCountsMapsAndPreferences) {
  DeviceFixture f;
  handheld::Database* db = f.memos(6);
  // The first name added gets index 1 and the second index 2, which is the index expected for
  // "Personal" below.
  handheld::CategoryBlock cats;
  cats.add("Business");
  cats.add("Personal");
  db->setAppInfo(cats.toBytes());
  db->setSortInfo("sortbytes");
  handheld::AppPreference pref;
  pref.creator = handheld::fourCC("mail");
  pref.id = 3;
  pref.version = 2;
  pref.data = "-- signature";
  f.device->setPreference(pref);
  SimSession s(*f.device);
  ASSERT_EQ(s.initResult(), 0);

  uint8_t ro = 0, rw = 0;
  // Both handles can be open on one database because neither asks for exclusive use. The first
  // provokes the refusals, the second shows the same call succeeding.
  ASSERT_EQ(SyncOpenRemoteDb("Memos", 0, &ro, kSyncModeRead), 0);
  ASSERT_EQ(SyncOpenRemoteDb("Memos", 0, &rw, kSyncModeRead | kSyncModeWrite), 0);

  uint8_t buffer[800];
  SyncAppBlock app{};
  std::strcpy(app.name, "Memos");
  app.buffer = buffer;
  app.bufferSize = sizeof buffer;
  ASSERT_EQ(SyncReadAppBlock(ro, &app), 0);
  EXPECT_EQ(app.dataSize, handheld::kCategoryBlockSize);
  EXPECT_EQ(handheld::CategoryBlock::parse(QByteArray(reinterpret_cast<char*>(buffer), app.dataSize))
                .indexOf("Personal"),
            2);
  // Too small a buffer: refused, with the size it needs.
  app.bufferSize = 100;
  EXPECT_EQ(SyncReadAppBlock(ro, &app), kSyncErrBufferTooSmall);
  // The size is filled in although the call failed, so a caller can make a larger buffer and ask
  // again.
  EXPECT_EQ(app.dataSize, handheld::kCategoryBlockSize);
  app.bufferSize = sizeof buffer;
  ASSERT_EQ(SyncReadDBSortInfoBlock(ro, &app), 0);
  EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buffer), app.dataSize), QByteArray("sortbytes"));

  // Writing needs write access.
  std::memcpy(buffer, "new block", 9);
  app.dataSize = 9;
  EXPECT_EQ(SyncWriteAppBlock(ro, &app), kSyncErrReadOnly);
  EXPECT_EQ(SyncWriteAppBlock(rw, &app), 0);
  // Cleared so that the 9 has to come from the read and is not left over from the write.
  app.dataSize = 0;
  ASSERT_EQ(SyncReadAppBlock(ro, &app), 0);
  EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buffer), app.dataSize), QByteArray("new block"));

  // Categories: records of 1 move to 0; bad indexes are refused.
  EXPECT_EQ(SyncChangeCategory(ro, 1, 0), kSyncErrReadOnly);
  // Six memos have the categories 0, 1, 2, 3, 0, 1, so this moves records 1 and 5. The last line
  // of the test checks it on the device.
  EXPECT_EQ(SyncChangeCategory(rw, 1, 0), 0);
  EXPECT_EQ(SyncChangeCategory(rw, 16, 0), kSyncErrBadArgument);

  uint16_t count = 0;
  ASSERT_EQ(SyncGetDBRecordCount(ro, &count), 0);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(SyncGetDBRecordCount(99, &count), kSyncErrNoFilesOpen);

  // Position map: ids, most significant byte first; the rest of a larger buffer zero.
  uint8_t ids[4 * 8];
  // Six ids fill 24 of the 32 bytes. The filler shows that the last 8 are really set to zero and
  // not just left alone.
  std::memset(ids, 0xEE, sizeof ids);
  ASSERT_EQ(SyncReadPositionXMap(ro, 8, ids), 0);
  for (int i = 0; i < 6; ++i) {
    const quint32 id = platform::readBE<uint32_t>(ids + 4 * i);
    EXPECT_EQ(id, f.device->findDatabase("Memos")->recordAt(i)->id);
  }
  EXPECT_EQ(std::memcmp(ids + 24, "\0\0\0\0\0\0\0\0", 8), 0);

  uint8_t prefBuf[64];
  SyncAppPrefBlock p{};
  p.creator = handheld::fourCC("mail");
  p.prefId = 3;
  p.buffer = prefBuf;
  p.bufferSize = sizeof prefBuf;
  ASSERT_EQ(SyncReadAppPreference(&p), 0);
  EXPECT_EQ(QByteArray(reinterpret_cast<char*>(prefBuf), p.dataSize), QByteArray("-- signature"));
  EXPECT_EQ(p.version, 2);
  // Same creator, other id: both have to match for a preference to be found.
  p.prefId = 1;
  EXPECT_EQ(SyncReadAppPreference(&p), kSyncErrNotFound);
  p.prefId = 3;
  // The stored text has 12 bytes, so 4 are too few.
  p.bufferSize = 4;
  EXPECT_EQ(SyncReadAppPreference(&p), kSyncErrBufferTooSmall);
  s.finish();
  // Checked after the session so that the server's thread no longer touches the records.
  for (int i = 0; i < 6; ++i) EXPECT_NE(f.device->findDatabase("Memos")->recordAt(i)->category, 1);
}
