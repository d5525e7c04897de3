/*
 * Tests the C calls and storeFor on real folders and files in a test environment. The fixture sets
 * up a desktop root with one user, Ann, whose id is 300 and whose folder is AnnF; tests then reach
 * her store by that id, by opening her folder, or as the last one opened. Other folders must get
 * ids of their own. Several tests look at sync.ini directly, to see where values land and that
 * reads or failed writes leave the file alone.
 */
#include "userstore/userstore.h"

#include "platform/settings.h"
#include "userstore/store.h"

#include "orvocmn/orvocmn.h"
#include "testsupport/testenv.h"
#include "usersfile/usersfile.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <cstring>
#include <string>

namespace {

class UserStore : public ::testing::Test {
 protected:
  // Runs before each test. The Core/Path setting must point at the test's desktop root before any
  // store call, since user ids are looked up in the users.dat there. Ann's folder is made but
  // holds no sync.ini.
  void SetUp() override {
    ASSERT_EQ(CmnWriteSettingString("Core", "Path", env.desktopRoot().toUtf8().constData()), kCmnOk);
    usersfile::UserRecord ann;
    ann.id = 300;
    ann.name = "Ann";
    ann.folder = "AnnF";
    ASSERT_TRUE(usersfile::writeUsersFile(env.desktopRoot() + "/users.dat", {ann}));
    ASSERT_TRUE(QDir().mkpath(env.desktopRoot() + "/AnnF"));
  }
  testsupport::TestEnvironment env;
};

TEST_F(UserStore, OpenedFolderRoundTripAndLastOpened) {
  // A folder outside the desktop root that belongs to no user, so opening it has to give a local
  // id.
  const QString folder = env.root() + "/elsewhere";
  ASSERT_TRUE(QDir().mkpath(folder));
  uint32_t id = 0;
  ASSERT_EQ(UserStoreOpen(folder.toUtf8().constData(), &id), kCmnOk);
  EXPECT_GE(id, 0x80000000u);
  EXPECT_NE(id, kUserStoreLastOpened);

  EXPECT_EQ(UserStoreWriteString(id, "Mail", "System", "Local mail folder"), kCmnOk);
  // Written through the last-opened id and read back below through the folder's own id, which
  // shows that both reach one store.
  EXPECT_EQ(UserStoreWriteString(kUserStoreLastOpened, "Mail", "WarnedUnconfigured", "1"), kCmnOk);
  char buf[256];
  uint32_t size = 256;
  ASSERT_EQ(UserStoreReadString(id, "Mail", "System", buf, &size, ""), kCmnOk);
  EXPECT_STREQ(buf, "Local mail folder");
  int32_t warned = 0;
  ASSERT_EQ(UserStoreReadInt(id, "Mail", "WarnedUnconfigured", &warned, 0), kCmnOk);
  EXPECT_EQ(warned, 1);
  // The values are in sync.ini of that folder, where the mail conduit looks for the file.
  QFile f(folder + "/sync.ini");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("Local mail folder"));
  EXPECT_EQ(testsupport::permissionsOf(folder + "/sync.ini"), 0600);

  uint32_t again = 0;
  // The trailing slash must not make it a different folder.
  ASSERT_EQ(UserStoreOpen((folder + "/").toUtf8().constData(), &again), kCmnOk);
  EXPECT_EQ(again, id);  // the same folder is the same store
}

TEST_F(UserStore, AbsentValuesGiveTheDefault) {
  uint32_t id = 0;
  ASSERT_EQ(UserStoreOpen((env.desktopRoot() + "/AnnF").toUtf8().constData(), &id), kCmnOk);
  // Filled beforehand, so that a call which leaves the buffer alone would show.
  char buf[256] = "junk";
  // Passes the size by value, through the C++ overload.
  ASSERT_EQ(UserStoreReadString(id, "Mail", "Profile", buf, 256, ""), kCmnOk);
  EXPECT_STREQ(buf, "");
  ASSERT_EQ(UserStoreReadString(id, "Mail", "Profile", buf, 256, "dflt"), kCmnOk);
  EXPECT_STREQ(buf, "dflt");
  int32_t v = 0;
  ASSERT_EQ(UserStoreReadInt(id, "Vexlink Manager", "PrimaryPC", &v, 2), kCmnOk);
  EXPECT_EQ(v, 2);
  EXPECT_FALSE(QFile::exists(env.desktopRoot() + "/AnnF/sync.ini"));  // reading creates nothing
}

TEST_F(UserStore, DesktopUserIdNamesTheUsersFolder) {
  // The manager uses the user id without opening anything.
  ASSERT_EQ(UserStoreWriteString(300, "Vexlink Manager", "PrimaryPC", "1"), kCmnOk);
  int32_t v = 0;
  ASSERT_EQ(UserStoreReadInt(300, "Vexlink Manager", "PrimaryPC", &v, 2), kCmnOk);
  EXPECT_EQ(v, 1);
  EXPECT_TRUE(QFile::exists(env.desktopRoot() + "/AnnF/sync.ini"));
  // Opening the user's folder gives the user's id.
  uint32_t id = 0;
  ASSERT_EQ(UserStoreOpen((env.desktopRoot() + "/AnnF").toUtf8().constData(), &id), kCmnOk);
  EXPECT_EQ(id, 300u);
  // Unknown ids are refused and leave the default.
  v = 9;
  EXPECT_EQ(UserStoreReadInt(301, "Vexlink Manager", "PrimaryPC", &v, 2), kCmnNotFound);
  // The 9 set before the call must be replaced by the default, even though the call fails.
  EXPECT_EQ(v, 2);
  EXPECT_EQ(UserStoreWriteString(301, "Vexlink Manager", "PrimaryPC", "1"), kCmnNotFound);
}

TEST_F(UserStore, UserWhoseFolderMovedIsFollowed) {
  ASSERT_EQ(UserStoreWriteString(300, "Mail", "System", "old"), kCmnOk);
  usersfile::UserRecord ann;
  ann.id = 300;
  ann.name = "Ann";
  ann.folder = "AnnNew";
  // Rewrites users.dat while the store of the old folder is already in use; the next call by id
  // 300 must notice.
  ASSERT_TRUE(usersfile::writeUsersFile(env.desktopRoot() + "/users.dat", {ann}));
  // The new folder must exist, or the id would name no store.
  ASSERT_TRUE(QDir().mkpath(env.desktopRoot() + "/AnnNew"));
  char buf[256];
  ASSERT_EQ(UserStoreReadString(300, "Mail", "System", buf, 256, "none"), kCmnOk);
  // The value "old" stays in AnnF and must not show through in the new folder.
  EXPECT_STREQ(buf, "none");
  ASSERT_EQ(UserStoreWriteString(300, "Mail", "System", "new"), kCmnOk);
  EXPECT_TRUE(QFile::exists(env.desktopRoot() + "/AnnNew/sync.ini"));
}

TEST_F(UserStore, BufferEdgesAndBadArguments) {
  uint32_t id = 0;
  ASSERT_EQ(UserStoreOpen((env.desktopRoot() + "/AnnF").toUtf8().constData(), &id), kCmnOk);
  // 255 letters and the closing zero fill a buffer of 256 exactly.
  const std::string value(255, 'p');
  ASSERT_EQ(UserStoreWriteString(id, "Mail", "PostOffice", value.c_str()), kCmnOk);
  // The 8 extra bytes are beyond the size given to the calls; buf[256], the first of them, must
  // keep its '#'.
  char buf[256 + 8];
  std::memset(buf, '#', sizeof buf);
  uint32_t size = 256;
  ASSERT_EQ(UserStoreReadString(id, "Mail", "PostOffice", buf, &size, ""), kCmnOk);
  EXPECT_EQ(std::string(buf), value);
  EXPECT_EQ(buf[256], '#');
  // One letter more needs 257 bytes with the zero, one too many.
  ASSERT_EQ(UserStoreWriteString(id, "Mail", "PostOffice", (value + "q").c_str()), kCmnOk);
  std::memset(buf, '#', sizeof buf);
  size = 256;
  EXPECT_EQ(UserStoreReadString(id, "Mail", "PostOffice", buf, &size, ""), kCmnTooSmall);
  // On kCmnTooSmall the size returns the room needed, and the buffer holds an empty text rather
  // than a cut one.
  EXPECT_EQ(size, 257u);
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(buf[256], '#');

  uint32_t other = 0;
  EXPECT_EQ(UserStoreOpen((env.root() + "/none").toUtf8().constData(), &other), kCmnNotFound);
  EXPECT_EQ(UserStoreOpen(nullptr, &other), kCmnBadArgument);
  EXPECT_EQ(UserStoreWriteString(id, "", "k", "v"), kCmnBadArgument);
  EXPECT_EQ(UserStoreWriteString(id, "Mail", "k", nullptr), kCmnBadArgument);
}

TEST_F(UserStore, DamagedFileIsReportedAndKept) {
  const QString file = env.desktopRoot() + "/AnnF/sync.ini";
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The line "System" has no equals sign and value, which makes the file damaged.
    f.write("[Mail]\nSystem\n");
  }
  uint32_t id = 0;
  EXPECT_EQ(UserStoreOpen((env.desktopRoot() + "/AnnF").toUtf8().constData(), &id), kCmnStoreFailed);
  // The open reports the damage but still gives Ann's id, which the calls below use.
  EXPECT_EQ(id, 300u);
  char buf[256];
  EXPECT_EQ(UserStoreReadString(id, "Mail", "System", buf, 256, "d"), kCmnStoreFailed);
  EXPECT_STREQ(buf, "d");
  EXPECT_EQ(UserStoreWriteString(id, "Mail", "System", "x"), kCmnStoreFailed);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The refused write must leave the damaged file as it was, byte for byte.
  EXPECT_EQ(f.readAll(), "[Mail]\nSystem\n");
}

TEST_F(UserStore, SeveralValuesOfAUserGoInOneBatch) {
  uint32_t id = 0;
  ASSERT_EQ(UserStoreOpen((env.desktopRoot() + "/AnnF").toUtf8().constData(), &id), kCmnOk);
  // Below the local range and not in users.dat, so neither lookup finds it.
  EXPECT_EQ(userstore::storeFor(0x7FFFFFFFu), nullptr);  // names no store
  platform::SettingsStore* store = userstore::storeFor(kUserStoreLastOpened);
  ASSERT_NE(store, nullptr);
  // Stores are kept by folder, so the two ids must give the same pointer and not just equal
  // contents.
  EXPECT_EQ(store, userstore::storeFor(300));  // Ann's id names the same store
  const char* names[] = {"System",     "Interface", "Profile", "UserAccount",
                         "PostOffice", "Gateway",   "Password"};
  // All seven values are set inside one edit call, which is what makes them a single batch.
  ASSERT_TRUE(store->edit([&](platform::SettingsEditor& e) {
    for (const char* name : names) e.writeString("Mail", name, QStringLiteral("value of %1").arg(name));
  }));
  for (const char* name : names) {
    char buf[256];
    // Read back through the C call with Ann's id, which shares the store that was edited directly.
    ASSERT_EQ(UserStoreReadString(300, "Mail", name, buf, 256, ""), kCmnOk);
    EXPECT_EQ(QString::fromUtf8(buf), QStringLiteral("value of %1").arg(name));
  }
}

}  // namespace
