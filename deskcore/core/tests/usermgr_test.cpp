/*
 * Runs CUserMgr against desktop roots supplied by TestEnvironment and checks both its answers and
 * what ends up on disk. SetDirectory names the root and reads users.dat, AddUser takes over a
 * CUser and sees to its folder, and SaveUsers writes the list back, which a second manager then
 * loads for comparison. The find calls hand out pointers to the manager's own objects, so a test
 * can change a user in place. Deleting and renaming act on the folder as well as on the list,
 * which is why files are planted around them first.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "deskcore/usermgr.h"
#include "password/scramble.h"
#include "platform/atomicfile.h"
#include "testsupport/testenv.h"
#include "usersfile/usersfile.h"

namespace {

// A gtest ASSERT returns only from the function it stands in, so a failed write marks the test as
// failed while the caller carries on. It also requires a void return type.
void touch(const QString& path, const QByteArray& bytes = "x") {
  QDir().mkpath(QFileInfo(path).path());
  ASSERT_TRUE(platform::writeFileAtomically(path, bytes));
}

// The caller owns the user until AddUser succeeds and the manager takes it over. The defaults
// leave work to AddUser: for id 0 it picks an id above 255, and for an empty folder it generates
// one from the name.
CUser* newUser(const QString& name, uint32_t id = 0, const QString& folder = {}) {
  auto* u = new CUser;
  u->SetName(name);
  u->SetID(id);
  u->SetDirectory(folder);
  return u;
}

// A manager over a fresh desktop root with no users.dat yet.
struct Desk {
  // The order of the members matters: root is initialised from env, and the manager is destroyed
  // before the environment its root lies in.
  testsupport::TestEnvironment env;
  QString root = env.desktopRoot();
  CUserMgr mgr;
  // The result is dropped on purpose: with no users.dat the call returns UserErrorFile, but the
  // root is set all the same.
  Desk() { mgr.SetDirectory(root + "/"); }
};

}  // namespace

TEST(UserMgr, FolderNamesFromUserNames) {
  // The rows fit this rule: the name is first cut at a character such as a dot, slash, star or
  // quote, so "J. Smith" gives J and not SmithJ. Then up to six characters after the first blank
  // are followed by the name's first letter, so "Maximilian Bartholomew" gives Bartho plus M.
  // Without a blank, the first six characters are used.
  struct Case {
    QString name;
    // A taken name gets 0 on its end, the next try adds 1 to that, and so on, with the earlier
    // text shortened to keep the whole within eight characters. Al therefore grows to Al0, Al01,
    // Al012, but SmithJ01 is full, so 2 takes the place of 1, and 10 later takes the place of 09.
    // An empty result becomes 0 before numbering, so its second user gets 00.
    QStringList folders;  // for the first, second, third ... user of that name
  } cases[] = {
      {"John Smith",
       {"SmithJ", "SmithJ0", "SmithJ01", "SmithJ02", "SmithJ03", "SmithJ04", "SmithJ05", "SmithJ06",
        "SmithJ07", "SmithJ08", "SmithJ09", "SmithJ10", "SmithJ11"}},
      {"Al", {"Al", "Al0", "Al01", "Al012"}},
      {"J. Smith", {"J", "J0"}},
      {"Maximilian Bartholomew", {"BarthoM"}},
      {"Ann Mary Lee", {"Mary"}},  // after the first blank, cut at the next
      {"\"Quoted\" Name", {"0"}},  // cut at the quote: empty
      {"", {"0", "00"}},
      {"a/b", {"a"}},
      {"..", {"0"}},
      {"x *y", {"x"}},
      {QStringLiteral("Łukasz Nowak"), {"Nowak_", "Nowak_0"}},  // a letter users.dat cannot hold
      {QStringLiteral("Zoë Brontë"), {QStringLiteral("BrontëZ")}},
      {"\n\t", {"0"}},  // control characters are dropped, not kept in a folder name
      {"John\nSmith", {"JohnSm"}},
      {"Ann \tLee", {"LeeA"}},
      {"\x7f"
       "Bo",
       {"Bo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    testsupport::TestEnvironment env;
    CUserMgr mgr;
    mgr.SetDirectory(env.desktopRoot());
    for (const QString& expected : c.folders) {
      QString folder;
      // GenDirectory only proposes a name and reserves nothing: AddUser arrives at the same one
      // right after it. The next round finds it taken because a user now holds it.
      EXPECT_EQ(mgr.GenDirectory(folder, c.name), UserErrorNone);
      EXPECT_EQ(folder, expected);
      ASSERT_EQ(mgr.AddUser(newUser(c.name)), UserErrorNone);
      EXPECT_TRUE(QFileInfo(env.desktopRoot() + "/" + expected).isDir());
      EXPECT_EQ(testsupport::permissionsOf(env.desktopRoot() + "/" + expected), 0700)
          << "private to the user";
    }
  }
}

TEST(UserMgr, FolderNamesAreUniqueWithoutRegardToCase) {
  Desk d;
  ASSERT_EQ(d.mgr.AddUser(newUser("Someone", 300, "smithj")), UserErrorNone);
  QString folder;
  d.mgr.GenDirectory(folder, "John Smith");
  EXPECT_EQ(folder, "SmithJ0");
}

TEST(UserMgr, AddUserGivesIdsAboveTheProfilesAndReusesAnExistingFolder) {
  Desk d;
  ASSERT_TRUE(QDir().mkdir(d.root + "/SmithJ"));
  touch(d.root + "/SmithJ/left.txt");
  // Only the first user's name leads to the folder made above. The other nineteen share one name,
  // which the manager accepts.
  for (int i = 0; i < 20; ++i)
    ASSERT_EQ(d.mgr.AddUser(newUser(i == 0 ? "John Smith" : "User")), UserErrorNone);
  EXPECT_TRUE(QFileInfo::exists(d.root + "/SmithJ/left.txt"));
  QList<uint32_t> ids;
  CUser* u = nullptr;
  for (d.mgr.FindFirst(u); u; d.mgr.FindNext(u)) {
    EXPECT_GT(u->GetID(), 255u);
    EXPECT_FALSE(ids.contains(u->GetID()));
    ids.append(u->GetID());
  }
  EXPECT_EQ(ids.size(), 20);
  // A given id is kept, a profile too.
  ASSERT_EQ(d.mgr.AddUser(newUser("Team", 7)), UserErrorNone);
  ASSERT_EQ(d.mgr.FindName("Team", u), UserErrorNone);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->GetID(), 7u);
  EXPECT_TRUE(u->IsProfile());
}

TEST(UserMgr, AddUserFailsWithFiveWhenTheFolderCannotBeMade) {
  Desk d;
  // A new folder name is compared with those of the listed users, not with the disk, so AddUser
  // does not step aside to Al0 here but fails.
  touch(d.root + "/Al");  // a file where the folder should go
  CUser* al = newUser("Al");
  EXPECT_EQ(d.mgr.AddUser(al), UserErrorCreateDir);
  EXPECT_EQ(d.mgr.GetCount(), 0);
  EXPECT_FALSE(d.mgr.IsUser(al));
  delete al;  // still the caller's

  CUserMgr noRoot;
  noRoot.SetDirectory(d.env.root() + "/no-such-root");
  CUser* bo = newUser("Bo");
  EXPECT_EQ(noRoot.AddUser(bo), UserErrorCreateDir);
  delete bo;
}

TEST(UserMgr, IterationAndSearch) {
  Desk d;
  // A junk value that is not dereferenced: it shows that FindFirst itself writes the null on an
  // empty list.
  CUser* u = reinterpret_cast<CUser*>(1);
  EXPECT_EQ(d.mgr.FindNext(u), UserErrorNoIteration);
  EXPECT_EQ(d.mgr.FindFirst(u), UserErrorEmpty);
  EXPECT_EQ(u, nullptr);
  EXPECT_EQ(d.mgr.FindID(5, u), UserErrorEmpty);
  EXPECT_EQ(d.mgr.DeleteUser(5), UserErrorEmpty);
  d.mgr.AddUser(newUser("Ann", 400));
  d.mgr.AddUser(newUser("ann", 401));
  EXPECT_EQ(d.mgr.FindName("ann", u), UserErrorNone);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->GetID(), 401u) << "names compare with case";
  // In a list with users, a search without a match still returns UserErrorNone and sets the
  // pointer to null. Callers have to test the pointer, not just the code.
  EXPECT_EQ(d.mgr.FindName("ANN", u), UserErrorNone);
  EXPECT_EQ(u, nullptr);
  EXPECT_EQ(d.mgr.FindID(400, u), UserErrorNone);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->GetName(), "Ann");
  EXPECT_TRUE(d.mgr.IsUser(u));
  EXPECT_EQ(d.mgr.FindFirst(u), UserErrorNone);
  EXPECT_EQ(d.mgr.FindNext(u), UserErrorNone);
  EXPECT_EQ(u->GetID(), 401u);
  // Past the last user, FindNext keeps giving null with UserErrorNone. UserErrorNoIteration came
  // from the call made before any FindFirst.
  EXPECT_EQ(d.mgr.FindNext(u), UserErrorNone);
  EXPECT_EQ(u, nullptr);
  EXPECT_EQ(d.mgr.FindNext(u), UserErrorNone);
  EXPECT_EQ(u, nullptr);
  // Deleting an id that does not exist changes nothing.
  EXPECT_EQ(d.mgr.DeleteUser(999), UserErrorNone);
  EXPECT_EQ(d.mgr.GetCount(), 2);
}

TEST(UserMgr, SaveAndLoadKeepEveryFieldAndLoadingAppends) {
  Desk d;
  CUser* ann = newUser("Ann Lee", 300);
  ann->SetInstall(1);
  const QByteArray stored = password::scramble("Secret", 4711, "Pat Doe");
  ann->SetPassword(stored);
  ann->SetPermSyncPreference(0x64617465, UserSyncDoNothing);
  ann->SetTempSyncPreference(0x61646472, UserSyncHandheldOverwritesDesktop);
  ASSERT_EQ(d.mgr.AddUser(ann), UserErrorNone);
  ASSERT_EQ(d.mgr.AddUser(newUser("Team", 9)), UserErrorNone);
  ASSERT_EQ(d.mgr.SaveUsers(), UserErrorNone);

  CUserMgr other;
  // In the list before users.dat is read, so it has to stay first, and the count becomes 1 + 2 =
  // 3.
  ASSERT_EQ(other.AddUser(newUser("Kept", 500, "Kept")), UserErrorNone);
  ASSERT_EQ(other.SetDirectory(d.root + "/"), UserErrorNone);
  EXPECT_EQ(other.GetFileState(), CUserMgr::FileState::Loaded);
  ASSERT_EQ(other.GetCount(), 3);
  CUser* u = nullptr;
  other.FindFirst(u);
  EXPECT_EQ(u->GetName(), "Kept");
  ASSERT_EQ(other.FindID(300, u), UserErrorNone);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->GetName(), "Ann Lee");
  EXPECT_EQ(u->GetDirectory(), "LeeA");
  EXPECT_TRUE(u->IsInstalled());
  EXPECT_EQ(u->GetPassword(), stored);
  EXPECT_EQ(u->GetPasswordLength(), 32);
  // The desktop lower-cases before it checks; the shared scramble compares alike.
  EXPECT_TRUE(PasswordMatches(u->GetPassword(), "secret"));
  EXPECT_TRUE(PasswordMatches(u->GetPassword(), "SECRET"));
  EXPECT_FALSE(PasswordMatches(u->GetPassword(), "secret2"));
  UserSyncAction action{};
  EXPECT_EQ(u->FindPermSyncPreference(0x64617465, action), 0);
  EXPECT_EQ(action, UserSyncDoNothing);
  EXPECT_EQ(u->FindTempSyncPreference(0x61646472, action), 0);
  EXPECT_EQ(action, UserSyncHandheldOverwritesDesktop);
}

TEST(UserMgr, EmptyListSavesTwoBytes) {
  Desk d;
  ASSERT_EQ(d.mgr.SaveUsers(), UserErrorNone);
  QByteArray bytes;
  ASSERT_TRUE(platform::readWholeFile(d.root + "/users.dat", &bytes));
  // The file starts with a two-byte user count, and nothing follows a count of 0.
  EXPECT_EQ(bytes, QByteArray(2, '\0'));
}

TEST(UserMgr, MissingAndDamagedUsersFilesAreToldApart) {
  testsupport::TestEnvironment env;
  const QString root = env.desktopRoot() + "/";
  CUserMgr missing;
  // A missing and a damaged file both return UserErrorFile; GetFileState is what separates them.
  EXPECT_EQ(missing.SetDirectory(root), UserErrorFile);
  EXPECT_EQ(missing.GetFileState(), CUserMgr::FileState::Missing);

  std::vector<usersfile::UserRecord> records(1);
  records[0].id = 300;
  records[0].name = "Ann";
  records[0].folder = "Ann";
  records[0].password = QByteArray(32, 'p');
  const QByteArray good = usersfile::encode(records);
  QByteArray longPassword = good;
  // The length field goes from 32 (0x20) to 33 (0x21), and one byte is added to match. The record
  // ends with two empty lists of two count bytes each, so four bytes before the end is the end of
  // the password. The file stays consistent and only the length is out of range.
  longPassword.replace(good.indexOf(QByteArray::fromHex("20000000")), 4, QByteArray::fromHex("21000000"));
  longPassword.insert(good.size() - 4, 'p');
  QByteArray wrongSchema = good;
  // Two bytes of user count and two of class tag come first, so byte 4 is the low byte of the
  // schema.
  wrongSchema[4] = 2;
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {{"truncated", good.left(good.size() - 3)},
               {"password of 33 bytes", longPassword},
               {"schema 2", wrongSchema}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    touch(root + "users.dat", c.bytes);
    CUserMgr mgr;
    // Added beforehand to show that a failed load leaves the list alone: the count has to stay 1,
    // with no record from the file.
    ASSERT_EQ(mgr.AddUser(newUser("Before", 600, "Before")), UserErrorNone);
    EXPECT_EQ(mgr.SetDirectory(root), UserErrorFile);
    EXPECT_EQ(mgr.GetFileState(), CUserMgr::FileState::Damaged);
    EXPECT_TRUE(mgr.errorString().contains("users.dat")) << mgr.errorString().toStdString();
    ASSERT_EQ(mgr.GetCount(), 1);
    CUser* u = nullptr;
    mgr.FindFirst(u);
    EXPECT_EQ(u->GetName(), "Before");
  }
}

TEST(UserMgr, SavingOverADamagedUsersFileKeepsItAside) {
  testsupport::TestEnvironment env;
  const QString root = env.desktopRoot() + "/";
  // Claims five users, but breaks off after two of the four id bytes of the first.
  const QByteArray damaged = QByteArray::fromHex("0500FFFF01000500") + "CUser" + QByteArray::fromHex("2C01");
  touch(root + "users.dat", damaged);
  CUserMgr mgr;
  ASSERT_EQ(mgr.SetDirectory(root), UserErrorFile);
  // What a first start does when loading fails: make a first user and save.
  ASSERT_EQ(mgr.AddUser(newUser("First")), UserErrorNone);
  ASSERT_EQ(mgr.SaveUsers(), UserErrorNone);
  // The save succeeded, yet errorString is filled: here it carries the notice of where the old
  // file went.
  EXPECT_TRUE(mgr.errorString().contains("users.dat.damaged-")) << mgr.errorString().toStdString();

  const QStringList aside = QDir(root).entryList({"users.dat.damaged-*"}, QDir::Files);
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(mgr.GetDamagedFileKeptAs(), root + aside[0]);
  // Later saves that find nothing damaged still name it, for the program to tell.
  ASSERT_EQ(mgr.SaveUsers(), UserErrorNone);
  EXPECT_EQ(mgr.GetDamagedFileKeptAs(), root + aside[0]);
  QByteArray kept;
  ASSERT_TRUE(platform::readWholeFile(root + aside[0], &kept));
  EXPECT_EQ(kept, damaged);
  CUserMgr again;
  ASSERT_EQ(again.SetDirectory(root), UserErrorNone);
  EXPECT_EQ(again.GetCount(), 1);

  // A second damaged file in the same second gets its own name.
  touch(root + "users.dat", damaged);
  // This manager has not read the file again since it was replaced, so SaveUsers must itself look
  // at what it is about to overwrite.
  ASSERT_EQ(mgr.SaveUsers(), UserErrorNone);
  EXPECT_EQ(QDir(root).entryList({"users.dat.damaged-*"}, QDir::Files).size(), 2);
  EXPECT_NE(mgr.GetDamagedFileKeptAs(), root + aside[0]);
  // The kept name belongs to the manager that did the save. A new one reports none, although two
  // such files lie in the folder.
  CUserMgr clean;
  clean.SetDirectory(root);
  EXPECT_TRUE(clean.GetDamagedFileKeptAs().isEmpty());
}

TEST(UserMgr, SaveWithoutAFolderOrIntoAMissingOneFails) {
  CUserMgr none;
  EXPECT_EQ(none.SaveUsers(), UserErrorFile);
  testsupport::TestEnvironment env;
  CUserMgr gone;
  // Neither loading nor saving creates the missing folder, so the save has nowhere to write.
  gone.SetDirectory(env.root() + "/missing/");
  EXPECT_EQ(gone.SaveUsers(), UserErrorFile);
  EXPECT_FALSE(gone.errorString().isEmpty());
}

TEST(UserMgr, DeleteUserRemovesItsFolderTree) {
  Desk d;
  ASSERT_EQ(d.mgr.AddUser(newUser("John Smith", 300)), UserErrorNone);
  ASSERT_EQ(d.mgr.AddUser(newUser("Al", 301)), UserErrorNone);
  // A file one level further down, so removing the folder has to go through the whole tree.
  touch(d.root + "/SmithJ/Calbook/DATE.DAT");
  touch(d.root + "/Al/keep.txt");
  EXPECT_EQ(d.mgr.DeleteUser(300), UserErrorNone);
  EXPECT_FALSE(QFileInfo::exists(d.root + "/SmithJ"));
  EXPECT_TRUE(QFileInfo::exists(d.root + "/Al/keep.txt"));
  EXPECT_EQ(d.mgr.GetCount(), 1);
}

TEST(UserMgr, DeleteUserNeverDeletesOutsideItsOwnFolder) {
  // The empty name, "." and "Al/.." lead to the root itself, ".." and "Al/../.." to its parent,
  // "../outside" to a neighbour, and "linked" through a link into another user's folder.
  const QStringList badFolders = {"", ".", "..", "../outside", "Al/..", "Al/../..", "linked"};
  for (const QString& folder : badFolders) {
    SCOPED_TRACE(folder.toStdString());
    Desk d;
    // Written after Desk has set the directory, so its single byte is not loaded as a user list;
    // it only has to survive.
    touch(d.root + "/users.dat");
    touch(d.root + "/Al/keep.txt");
    touch(d.env.root() + "/outside/keep.txt");
    ASSERT_TRUE(QFile::link(d.root + "/Al", d.root + "/linked"));
    ASSERT_EQ(d.mgr.AddUser(newUser("Al", 301, "Al")), UserErrorNone);
    ASSERT_EQ(d.mgr.AddUser(newUser("Bad", 302, "Bad")), UserErrorNone);
    CUser* bad = nullptr;
    d.mgr.FindID(302, bad);
    ASSERT_NE(bad, nullptr);
    bad->SetDirectory(folder);  // as a damaged or foreign users.dat could give it
    // The user leaves the list even though its folder name is refused; only the removal on disk is
    // skipped.
    EXPECT_EQ(d.mgr.DeleteUser(302), UserErrorNone);
    EXPECT_EQ(d.mgr.GetCount(), 1);
    EXPECT_TRUE(QFileInfo::exists(d.root + "/users.dat"));
    EXPECT_TRUE(QFileInfo::exists(d.root + "/Al/keep.txt"));
    EXPECT_TRUE(QFileInfo::exists(d.env.root() + "/outside/keep.txt"));
  }
}

TEST(UserMgr, SafeUserFolderPathKeepsEveryFolderInsideTheRoot) {
  Desk d;
  touch(d.env.root() + "/outside/keep.txt");
  ASSERT_TRUE(QDir().mkpath(d.root + "/Al"));
  ASSERT_TRUE(QFile::link(d.env.root() + "/outside", d.root + "/linked"));
  // With or without a closing slash on the root, the result has exactly one slash before the
  // folder, and an empty string means refused.
  for (const QString& root : {d.root, d.root + "/"}) {
    EXPECT_EQ(CUserMgr::SafeUserFolderPath(root, "Al"), d.root + "/Al");
    EXPECT_EQ(CUserMgr::SafeUserFolderPath(root, "New"), d.root + "/New") << "a folder not made yet";
    for (const QString& bad :
         {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../outside"),
          QStringLiteral("../../escaped"), QStringLiteral("Al/.."), QStringLiteral("/etc"),
          QStringLiteral("a\\b"), QStringLiteral("linked")}) {
      EXPECT_TRUE(CUserMgr::SafeUserFolderPath(root, bad).isEmpty()) << bad.toStdString();
    }
  }
  // The store's own check is the same, below its root.
  EXPECT_EQ(d.mgr.SafeUserFolderPath("Al"), d.root + "/Al");
  EXPECT_TRUE(d.mgr.SafeUserFolderPath("../outside").isEmpty());
  // A root that does not exist yet: only the name is checked.
  EXPECT_EQ(CUserMgr::SafeUserFolderPath("/no/such/root/", "Al"), "/no/such/root/Al");
  EXPECT_TRUE(CUserMgr::SafeUserFolderPath("/no/such/root", "../x").isEmpty());
  EXPECT_TRUE(CUserMgr::SafeUserFolderPath(QString(), "Al").isEmpty());
}

TEST(UserMgr, RenameUserMovesTheFolderToANewName) {
  Desk d;
  ASSERT_EQ(d.mgr.AddUser(newUser("John Smith", 300)), UserErrorNone);
  touch(d.root + "/SmithJ/data.txt");
  // The same folder name again gets a number, since the user's own folder counts.
  EXPECT_EQ(d.mgr.RenameUser(300, "Jack Smith"), UserErrorNone);
  CUser* u = nullptr;
  // Fetched once and used to the end: renaming changes this same object, so the pointer shows each
  // new name and folder.
  d.mgr.FindID(300, u);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->GetName(), "Jack Smith");
  EXPECT_EQ(u->GetDirectory(), "SmithJ0");
  EXPECT_TRUE(QFileInfo::exists(d.root + "/SmithJ0/data.txt"));
  EXPECT_FALSE(QFileInfo::exists(d.root + "/SmithJ"));

  EXPECT_EQ(d.mgr.RenameUser(300, "Al"), UserErrorNone);
  EXPECT_EQ(u->GetDirectory(), "Al");
  EXPECT_TRUE(QFileInfo::exists(d.root + "/Al/data.txt"));

  // A folder that cannot be moved (a folder of that name already on disk): the user
  // keeps its old folder, and nothing is merged into the other one.
  touch(d.root + "/Bo/other.txt");
  // UserErrorNone does not mean that the folder moved. The name changes regardless, so a caller
  // has to read GetDirectory to learn where the data is.
  EXPECT_EQ(d.mgr.RenameUser(300, "Bo"), UserErrorNone);
  EXPECT_EQ(u->GetName(), "Bo");
  EXPECT_EQ(u->GetDirectory(), "Al");
  EXPECT_FALSE(QFileInfo::exists(d.root + "/Bo/data.txt"));

  EXPECT_EQ(d.mgr.RenameUser(999, "X"), UserErrorNone);
}
