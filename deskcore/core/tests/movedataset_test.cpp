/*
 * Checks moving a user manager's data to another folder, and the CFileSet that copies and removes
 * listed files. MoveDataset must either carry users.dat and the users' folders across and switch
 * the manager to the new root, or fail with both folders as they were. The tests judge this by
 * comparing listings from tree() taken around the call. DataSet builds the starting state anew for
 * each case, so no case sees the changes of another.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "deskcore/fileset.h"
#include "deskcore/usermgr.h"
#include "platform/atomicfile.h"
#include "testsupport/filesizelimit.h"
#include "testsupport/testenv.h"

namespace {

// Makes the parent folders too, so callers can name a deep path at once. A failed ASSERT leaves
// only this helper; the calling test goes on.
void touch(const QString& path, const QByteArray& bytes = "x") {
  QDir().mkpath(QFileInfo(path).path());
  ASSERT_TRUE(platform::writeFileAtomically(path, bytes));
}

// Lists everything below root as relative paths, hidden entries included, so that leftovers show
// up. QDirIterator promises no order, hence the sort before lists are compared.
QStringList tree(const QString& root) {
  QStringList out;
  QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) out << QDir(root).relativeFilePath(it.next());
  out.sort();
  return out;
}

// Two users with data, saved in <env>/desktop, and an empty folder <env>/new.
struct DataSet {
  // env must stay the first member: root and target are computed from it, and members are
  // initialised in the order of declaration.
  testsupport::TestEnvironment env;
  QString root = env.desktopRoot();
  QString target = env.root() + "/new";
  CUserMgr mgr;
  DataSet() {
    mgr.SetDirectory(root + "/");
    for (const char* name : {"John Smith", "Al"}) {
      auto* u = new CUser;
      u->SetName(name);
      EXPECT_EQ(mgr.AddUser(u), UserErrorNone);
    }
    // SmithJ and Al are the folder names the manager uses for the two users, so these files belong
    // to them. other.txt belongs to no user and has to stay behind in a move.
    touch(root + "/SmithJ/Calbook/DATE.DAT", "dates");
    touch(root + "/SmithJ/xtrauser.dat",
          "\x01"
          "1\0\0\0\0");
    touch(root + "/Al/notes.txt", "al");
    touch(root + "/other.txt", "stays");
    EXPECT_EQ(mgr.SaveUsers(), UserErrorNone);
    QDir().mkpath(target);
  }
};

}  // namespace

TEST(MoveDataset, MovesUsersFileAndUserFoldersOnly) {
  DataSet s;
  const QStringList before = tree(s.root);
  ASSERT_EQ(s.mgr.MoveDataset(s.target), UserErrorNone);
  EXPECT_EQ(s.mgr.GetDirectory(), s.target + "/");
  EXPECT_EQ(tree(s.target), QStringList({"Al", "Al/notes.txt", "SmithJ", "SmithJ/Calbook",
                                         "SmithJ/Calbook/DATE.DAT", "SmithJ/xtrauser.dat", "users.dat"}));
  EXPECT_EQ(tree(s.root), QStringList({"other.txt"}));
  QByteArray dates;
  ASSERT_TRUE(platform::readWholeFile(s.target + "/SmithJ/Calbook/DATE.DAT", &dates));
  EXPECT_EQ(dates, "dates");
  // A later save writes into the new root.
  auto* u = new CUser;
  u->SetName("Bo");
  ASSERT_EQ(s.mgr.AddUser(u), UserErrorNone);
  EXPECT_TRUE(QFileInfo(s.target + "/Bo").isDir());
  ASSERT_EQ(s.mgr.SaveUsers(), UserErrorNone);
  // A second manager reads the folder from disk, so the count of 3, the two first users and Bo,
  // comes from the saved file and not from the memory of s.mgr.
  CUserMgr reread;
  ASSERT_EQ(reread.SetDirectory(s.target), UserErrorNone);
  EXPECT_EQ(reread.GetCount(), 3);
  // The later save must not bring users.dat back in the old root.
  EXPECT_FALSE(QFileInfo::exists(s.root + "/users.dat"));
}

// Each row's function may first prepare the DataSet, then returns the destination to try. The same
// root is given in several spellings, so a plain comparison of path strings would not be enough to
// refuse them all.
TEST(MoveDataset, RefusesDestinationsThatWouldLoseData) {
  struct Case {
    const char* what;
    std::function<QString(DataSet&)> destination;
  } cases[] = {
      {"a folder that does not exist", [](DataSet& s) { return s.env.root() + "/missing"; }},
      {"the root itself", [](DataSet& s) { return s.root; }},
      {"the root spelt another way", [](DataSet& s) { return s.root + "/SmithJ/../."; }},
      {"the root through a link",
       [](DataSet& s) {
         // The link stands outside the root but leads to it, so only the resolved path shows that
         // source and destination are the same.
         QFile::link(s.root, s.env.root() + "/link");
         return s.env.root() + "/link/";
       }},
      {"a folder inside the root",
       [](DataSet& s) {
         QDir().mkpath(s.root + "/sub");
         return s.root + "/sub";
       }},
      {"a user's folder", [](DataSet& s) { return s.root + "/Al"; }},
      {"inside a user's folder",
       [](DataSet& s) {
         QDir().mkpath(s.root + "/SmithJ/Calbook/deeper");
         return s.root + "/SmithJ/Calbook/deeper";
       }},
      {"a folder that already holds users.dat",
       [](DataSet& s) {
         touch(s.target + "/users.dat", "theirs");
         return s.target;
       }},
      {"a folder that already holds a user folder",
       [](DataSet& s) {
         touch(s.target + "/Al/theirs.txt", "theirs");
         return s.target;
       }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    DataSet s;
    const QString destination = c.destination(s);
    // The listings are taken after destination() has run, because it may add folders, files or a
    // link that would otherwise look like changes made by MoveDataset.
    const QStringList rootBefore = tree(s.root);
    const QStringList targetBefore = tree(s.target);
    EXPECT_EQ(s.mgr.MoveDataset(destination), UserErrorMove);
    EXPECT_EQ(s.mgr.GetDirectory(), s.root + "/");
    EXPECT_EQ(tree(s.root), rootBefore);
    EXPECT_EQ(tree(s.target), targetBefore);
    EXPECT_FALSE(s.mgr.errorString().isEmpty());
  }
}

TEST(MoveDataset, RefusesAUserWithoutAFolderName) {
  DataSet s;
  CUser* u = nullptr;
  s.mgr.FindName("Al", u);
  ASSERT_NE(u, nullptr);
  // With an empty folder name the user's folder would be the root itself, and moving it would take
  // unrelated files such as other.txt along.
  u->SetDirectory("");
  EXPECT_EQ(s.mgr.MoveDataset(s.target), UserErrorMove);
  EXPECT_TRUE(tree(s.target).isEmpty());
}

TEST(MoveDataset, AFailedCopyLeavesBothFoldersAsTheyWere) {
  DataSet s;
  // This file was in the target before the move, so cleaning up after the failed copy must spare
  // it.
  touch(s.target + "/unrelated.txt", "was here");
  touch(s.root + "/SmithJ/big.bin", QByteArray(200000, 'b'));
  const QStringList rootBefore = tree(s.root);
  // Declared outside the block so that the limit is lifted again before the results are checked.
  UserError result = UserErrorNone;
  {
    // The copy of the big file fails part-way, as on a full disk.
    testsupport::FileSizeLimit limit(100000);
    // Without a working limit the 200000-byte file would copy in full and the test would not reach
    // the failure it is about.
    ASSERT_TRUE(limit.active());
    result = s.mgr.MoveDataset(s.target);
  }
  EXPECT_EQ(result, UserErrorMove);
  EXPECT_EQ(s.mgr.GetDirectory(), s.root + "/");
  EXPECT_EQ(tree(s.root), rootBefore);
  EXPECT_EQ(tree(s.target), QStringList({"unrelated.txt"}));
}

TEST(FileSet, AddsFoldersBeforeTheirContentsAndCopiesOverFiles) {
  testsupport::TestEnvironment env;
  const QString from = env.root() + "/from", to = env.root() + "/to";
  touch(from + "/A/one.txt", "1");
  touch(from + "/A/B/two.txt", "2");
  touch(from + "/top.txt", "new");
  touch(to + "/top.txt", "old");
  CFileSet set;
  EXPECT_FALSE(set.Copy()) << "not valid yet";
  EXPECT_FALSE(set.Initialize(from, env.root() + "/missing"));
  ASSERT_TRUE(set.Initialize(from, to));
  EXPECT_TRUE(set.AddFileName("top.txt"));
  EXPECT_FALSE(set.AddFileName("A")) << "a folder is not a file";
  EXPECT_FALSE(set.AddFileName("none.txt"));
  EXPECT_TRUE(set.AddSubDirectory("none")) << "a missing folder adds nothing";
  EXPECT_TRUE(set.AddSubDirectory("A"));
  // Entries keep the order in which they were added, and each folder stands before its contents,
  // so a copy that walks the list can create "A/B" before it writes "A/B/two.txt".
  EXPECT_EQ(set.Entries(), QStringList({"top.txt", "A", "A/one.txt", "A/B", "A/B/two.txt"}));
  ASSERT_TRUE(set.Copy());
  for (const char* folder : {"/A", "/A/B"})
    EXPECT_EQ(testsupport::permissionsOf(to + folder), 0700) << folder;
  QByteArray top;
  ASSERT_TRUE(platform::readWholeFile(to + "/top.txt", &top));
  EXPECT_EQ(top, "new");
  // Only what Copy created goes again; the file that was there before stays.
  EXPECT_TRUE(set.RemoveDestination());
  // top.txt was overwritten by Copy but not created by it, so it stays, while A and everything
  // below it goes.
  EXPECT_EQ(tree(to), QStringList({"top.txt"}));
  EXPECT_TRUE(set.RemoveSource());
  EXPECT_TRUE(tree(from).isEmpty());
  EXPECT_TRUE(set.RemoveSource()) << "missing entries are not failures";
}
