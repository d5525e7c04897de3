// The Maildir store on real folders.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "maildir/profiles.h"
#include "maildir/store.h"
#include "platform/settings.h"
#include "testsupport/testenv.h"

namespace maildir {
namespace {

// A failed ASSERT here leaves only this helper, not the calling test. The file is closed on
// return, so the store sees the full content.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
}

// Gives each test a prepared store in its own environment. The members are initialised in this
// order, and root and store each need the one before.
class Store : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(store.prepare()); }
  testsupport::TestEnvironment env;
  QString root = env.root() + "/store";
  MaildirStore store{root};
};

TEST_F(Store, FoldersArePrivateAndDeliveryGoesThroughTmp) {
  // Modes are octal: 0700 lets only the owner list or enter a folder, and the delivered file below
  // must be 0600.
  for (const char* folder : {kIncoming, kOutgoing, kSent, kTrash})
    for (const char* part : {"tmp", "new", "cur"})
      EXPECT_EQ(testsupport::permissionsOf(root + "/" + folder + "/" + part), 0700) << folder << part;
  const QString path = store.deliver(kOutgoing, "Subject: x\r\n\r\nbody\r\n");
  ASSERT_FALSE(path.isEmpty());
  EXPECT_TRUE(path.startsWith(root + "/outgoing/new/"));
  EXPECT_EQ(testsupport::permissionsOf(path), 0600);
  // A file left here would mean that delivery copied the message or failed to clean up.
  EXPECT_TRUE(QDir(root + "/outgoing/tmp").isEmpty());
}

TEST_F(Store, NewThenCurEachInNameOrderAndOnlyRegularFiles) {
  // Written in reverse so that the expected order cannot come from the order of creation.
  writeFile(root + "/incoming/new/200.b", "x");
  writeFile(root + "/incoming/new/100.a", "x");
  writeFile(root + "/incoming/cur/050.c:2,S", "x");
  writeFile(root + "/incoming/cur/.hidden", "x");
  writeFile(root + "/outside", "secret");
  ASSERT_TRUE(QFile::link(root + "/outside", root + "/incoming/new/300.link"));
  // "050.c" sorts before the others but comes last, because everything in new precedes cur. The
  // dot file and the link are left out.
  EXPECT_EQ(store.list(kIncoming), (QStringList{"100.a", "200.b", "050.c"}));
  QByteArray bytes;
  EXPECT_FALSE(store.read(kIncoming, "300.link", &bytes, nullptr));
  // Refused for its leading dot, before any lookup.
  EXPECT_FALSE(store.read(kIncoming, "../outside", &bytes, nullptr));
}

TEST_F(Store, PeekLeavesUnreadMarkingReadMovesToCur) {
  writeFile(root + "/incoming/new/1.x", "Subject: hand written\n\nhi\n");
  ASSERT_EQ(store.list(kIncoming).size(), 1);
  QByteArray bytes;
  MaildirStore::Entry entry;
  // Reading fills the entry but moves nothing; only markSeen below changes the file's place.
  ASSERT_TRUE(store.read(kIncoming, "1.x", &bytes, &entry));
  EXPECT_TRUE(entry.inNew);
  EXPECT_FALSE(entry.seen());
  EXPECT_TRUE(QFile::exists(root + "/incoming/new/1.x"));
  ASSERT_TRUE(store.markSeen(kIncoming, "1.x"));
  EXPECT_FALSE(QFile::exists(root + "/incoming/new/1.x"));
  EXPECT_TRUE(QFile::exists(root + "/incoming/cur/1.x:2,S"));
  // Flags a mail program set stay, in order.
  writeFile(root + "/incoming/cur/2.y:2,F", "x");
  // This file was written after the last scan, so the store finds it by looking at the folder
  // again.
  ASSERT_TRUE(store.markSeen(kIncoming, "2.y"));
  EXPECT_TRUE(QFile::exists(root + "/incoming/cur/2.y:2,FS"));
}

TEST_F(Store, DeleteRemovesTrashKeeps) {
  writeFile(root + "/incoming/new/1.x", "a");
  writeFile(root + "/incoming/cur/2.y:2,S", "b");
  ASSERT_TRUE(store.remove(kIncoming, "1.x"));
  EXPECT_FALSE(QFile::exists(root + "/incoming/new/1.x"));
  // "2.y" lies in cur with flag S, and must arrive in the target's cur under the same file name.
  ASSERT_TRUE(store.moveTo(kIncoming, "2.y", kTrash));
  EXPECT_TRUE(QFile::exists(root + "/Trash/cur/2.y:2,S"));
  EXPECT_TRUE(store.list(kIncoming).isEmpty());
  // The name is no longer in the index, and the rescan finds no file for it either.
  EXPECT_FALSE(store.remove(kIncoming, "1.x")) << "gone already";
}

TEST_F(Store, AMessageMovedByTheMailProgramIsFoundAgain) {
  writeFile(root + "/incoming/new/1.x", "a");
  ASSERT_EQ(store.list(kIncoming).size(), 1);
  // Renamed behind the store's back: the index still points into new, so locate has to notice that
  // the path is gone and pick up the new flags.
  ASSERT_TRUE(QFile::rename(root + "/incoming/new/1.x", root + "/incoming/cur/1.x:2,R"));
  const auto entry = store.locate(kIncoming, "1.x");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->flags, "R");
}

TEST_F(Store, AFileWhereAFolderBelongsIsReported) {
  MaildirStore blocked(env.root() + "/blocked");
  QDir().mkpath(env.root() + "/blocked/incoming");
  // Sits where prepare wants to make its first folder, so it fails at once and the error must name
  // this path.
  writeFile(env.root() + "/blocked/incoming/tmp", "not a folder");
  QString error;
  EXPECT_FALSE(blocked.prepare(&error));
  EXPECT_TRUE(error.contains("blocked/incoming/tmp")) << error.toStdString();
}

TEST(MailProfiles, NamedDefaultAndMissing) {
  testsupport::TestEnvironment env;
  platform::SettingsStore settings(env.root() + "/settings.ini");
  // No name given and no default stored yet, so there is nothing to find.
  EXPECT_FALSE(findProfile(settings, {}));
  ASSERT_TRUE(writeProfile(settings, {"Work", "/m/work", "ann@example.org", "Ann"}, true));
  // Saved without makeDefault, so an empty name must still lead to "Work" below.
  ASSERT_TRUE(writeProfile(settings, {"Home", "/m/home", "ann@home.org", "Ann"}, false));
  EXPECT_EQ(findProfile(settings, {})->maildir, "/m/work");
  EXPECT_EQ(findProfile(settings, "Home")->ownerAddress, "ann@home.org");
  EXPECT_FALSE(findProfile(settings, "Nobody"));
  // The backslashes get the name refused before a key is built from it.
  EXPECT_FALSE(findProfile(settings, "Work\\..\\Home"));
}

}  // namespace
}  // namespace maildir
