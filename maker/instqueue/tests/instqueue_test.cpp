/*
 * Runs the InstQ calls and the handler registry against a desktop root from the test environment,
 * with real files and settings. The fixture writes a users.dat with a user, a profile and a user
 * with an unusable folder; the tests then queue, list, finish and remove files and compare
 * results, folder contents and stored marks. Some tests replace or delete users.dat first, which
 * works because the library reads it again on each call.
 */
#include "instqueue/instqueue.h"
#include "instqueue/installers.h"
#include "instqueue/users.h"
#include "orvocmn/orvocmn.h"
#include "platform/settings.h"
#include "testsupport/testenv.h"
#include "usersfile/usersfile.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <string>
#include <vector>

namespace {

usersfile::UserRecord user(uint32_t id, const QByteArray& name, const QByteArray& folder) {
  usersfile::UserRecord r;
  r.id = id;
  r.name = name;
  r.folder = folder;
  return r;
}

// A failed ASSERT here ends only this helper; the test that called it goes on and records the
// failure.
void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write(bytes);
}

// Every file under a folder, as paths relative to it.
QStringList filesUnder(const QString& root) {
  QStringList out;
  // Hidden and system files are included so that a leftover temporary would show up in the exact
  // comparisons.
  QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) out << QDir(root).relativeFilePath(it.next());
  // The iterator promises no order, so the list is sorted before it is compared.
  out.sort();
  return out;
}

class InstallQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    // Points the library at this test's desktop root, which has to happen before the first InstQ
    // call.
    ASSERT_EQ(CmnWriteSettingString("Core", "Path", env.desktopRoot().toUtf8().constData()), kCmnOk);
    // Ann is a user, Office a profile; Mallory's stored folder tries to leave the root.
    std::vector<usersfile::UserRecord> users = {user(300, "Ann", "AnnF"), user(3, "Office", "Office"),
                                                user(301, "Mallory", "../outside")};
    ASSERT_TRUE(usersfile::writeUsersFile(env.desktopRoot() + "/users.dat", users));
    QDir().mkpath(env.desktopRoot() + "/AnnF");
    QDir().mkpath(env.desktopRoot() + "/Office");
    // Gives a file that got out of the desktop root a place to land, so the tests can check that
    // this folder stays empty.
    QDir().mkpath(env.root() + "/outside");
  }

  QString annInstall() const { return env.desktopRoot() + "/AnnF/Install"; }
  // Reads the stored mark straight from the settings, so a test sees what was written and not what
  // InstQFilesWaiting makes of it.
  int32_t mark(uint32_t id) const {
    return platform::SettingsStore::instance().readInt("Software\\Tredmark\\Skiff Desktop\\Vexlink Manager",
                                                       QStringLiteral("Install%1").arg(id), 0);
  }

  // A new fixture object is built for each test, and the environment with it.
  testsupport::TestEnvironment env;
};

TEST_F(InstallQueue, UsersFromUsersDat) {
  ASSERT_EQ(InstQUserCount(), 3);
  char name[257];
  EXPECT_EQ(InstQUserName(0, name, 257), 3);
  EXPECT_STREQ(name, "Ann");
  // The 16-bit overload passes a 32-bit copy and writes it back: 6 bytes for "Office" and the
  // terminator make 7.
  uint16_t size16 = 257;
  EXPECT_EQ(InstQUserName(1, name, &size16), 6);
  EXPECT_STREQ(name, "Office");
  EXPECT_EQ(size16, 7);
  // Three users have the indexes 0 to 2, so 3 is the first one past the end.
  EXPECT_LT(InstQUserName(3, name, 257), 0);

  char dir[257];
  EXPECT_GT(InstQUserDirectory("aNN", dir, 257), 0);  // names compare without case
  EXPECT_EQ(QString::fromUtf8(dir), env.desktopRoot() + "/AnnF");
  EXPECT_EQ(InstQUserDirectory("Nobody", dir, 257), kInstQInvalidUser);
  // Mallory is found and counted like the others; only the folder is refused, with a code that
  // differs from that of an unknown user.
  EXPECT_EQ(InstQUserDirectory("Mallory", dir, 257), kInstQNoUserFolder);

  // Office has id 3, within the profile range up to 255; Ann has 300.
  EXPECT_EQ(InstQIsProfile("Office"), 1);
  EXPECT_EQ(InstQIsProfile("Ann"), 0);
  EXPECT_EQ(InstQIsProfile("Nobody"), kInstQInvalidUser);

  char root[256];
  EXPECT_EQ(InstQRootFolder(1, root, 256), kCmnOk);
  EXPECT_EQ(QString::fromUtf8(root), env.desktopRoot());
}

TEST_F(InstallQueue, AUserOfExactlyThatNameComesBeforeOneThatDiffersInCase) {
  // "ann" stands first on purpose: a search that ignored case from the start would give LowF for
  // "Ann".
  std::vector<usersfile::UserRecord> users = {user(300, "ann", "LowF"), user(301, "Ann", "UpF")};
  ASSERT_TRUE(usersfile::writeUsersFile(env.desktopRoot() + "/users.dat", users));
  QDir().mkpath(env.desktopRoot() + "/LowF");
  QDir().mkpath(env.desktopRoot() + "/UpF");
  char dir[257];
  ASSERT_GT(InstQUserDirectory("Ann", dir, 257), 0);
  EXPECT_EQ(QString::fromUtf8(dir), env.desktopRoot() + "/UpF");
  ASSERT_GT(InstQUserDirectory("ann", dir, 257), 0);
  EXPECT_EQ(QString::fromUtf8(dir), env.desktopRoot() + "/LowF");
  // Matches neither name exactly and both without case, so the first in the file answers.
  ASSERT_GT(InstQUserDirectory("ANN", dir, 257), 0);
  EXPECT_EQ(QString::fromUtf8(dir), env.desktopRoot() + "/LowF");
}

TEST_F(InstallQueue, NameBufferEdges) {
  char buf[16];
  // The fill shows which bytes a call wrote.
  std::memset(buf, '#', sizeof buf);
  uint32_t size = 3;  // "Ann" needs 4
  EXPECT_EQ(InstQUserName(0, buf, &size), kCmnTooSmall);
  EXPECT_EQ(size, 4u);
  // A refusal for size still leaves a valid empty text, and byte 3, the first one outside the
  // given room, is untouched.
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(buf[3], '#');
  size = 4;
  EXPECT_EQ(InstQUserName(0, buf, &size), 3);
  EXPECT_STREQ(buf, "Ann");
  // Exactly 4 bytes are enough: three letters and the terminator, with nothing written behind
  // them.
  EXPECT_EQ(buf[4], '#');
}

TEST_F(InstallQueue, MissingAndDamagedUsersFile) {
  ASSERT_TRUE(QFile::remove(env.desktopRoot() + "/users.dat"));
  EXPECT_EQ(InstQUserCount(), kInstQNoUsersFile);
  // The user is looked up before the path, so the refusal is about users.dat whatever the path
  // names.
  EXPECT_EQ(InstQQueueFile("Ann", "/etc/hostname"), kInstQNoUsersFile);
  // The length is given because the text holds a zero byte, at which a plain C string would end.
  writeFile(env.desktopRoot() + "/users.dat", QByteArray("\x05\x00\x01", 3));
  EXPECT_EQ(InstQUserCount(), kInstQUsersUnreadable);
  char name[257];
  EXPECT_EQ(InstQUserName(0, name, 257), kInstQUsersUnreadable);
}

TEST_F(InstallQueue, QueuedFilesLandInsideTheInstallFolderUnderTheirBaseName) {
  // Names from a command line or a drop that try to point elsewhere.
  writeFile(env.root() + "/src/app.hrc", "APP");
  writeFile(env.root() + "/src/..\\..\\evil.hrc", "EVIL");  // backslashes are part of this name here
  writeFile(env.root() + "/src/deep/db.hdb", "DB");
  const QString viaDots = env.root() + "/src/deep/../app.hrc";
  ASSERT_EQ(InstQQueueFile("Ann", viaDots.toUtf8().constData()), kCmnOk);
  ASSERT_EQ(InstQQueueFile("Ann", (env.root() + "/src/..\\..\\evil.hrc").toUtf8().constData()), kCmnOk);
  const QString cwd = QDir::currentPath();
  // A relative path is resolved from the current folder, so the test has to move there for this
  // one call.
  ASSERT_TRUE(QDir::setCurrent(env.root() + "/src/deep"));
  const int relative = InstQQueueFile("Ann", "../deep/db.hdb");
  // Restored before the result is asserted: a failed ASSERT leaves the test at once, and later
  // tests would run in the wrong folder.
  QDir::setCurrent(cwd);
  ASSERT_EQ(relative, kCmnOk);

  // The whole desktop root is compared, so a stray copy or temporary anywhere in it fails the test
  // as well.
  EXPECT_EQ(filesUnder(env.desktopRoot()), QStringList({"AnnF/Install/app.hrc", "AnnF/Install/db.hdb",
                                                        "AnnF/Install/evil.hrc", "users.dat"}));
  QFile f(annInstall() + "/evil.hrc");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The content proves that the file with backslashes in its name was the one read, although the
  // queued name was cut.
  EXPECT_EQ(f.readAll(), "EVIL");
  EXPECT_EQ(filesUnder(env.root() + "/outside"), QStringList());
  // Three files went into one area, and the mark is still 1: it holds area bits, not a count.
  EXPECT_EQ(mark(300), 1);
  // Queued files and the folder made for them are the user's alone.
  EXPECT_EQ(testsupport::permissionsOf(annInstall()), 0700);
  EXPECT_EQ(testsupport::permissionsOf(annInstall() + "/app.hrc"), 0600);
}

TEST_F(InstallQueue, QueueRefusals) {
  writeFile(env.root() + "/src/app.hrc", "APP");
  writeFile(env.root() + "/src/notes.txt", "TXT");
  const std::string app = (env.root() + "/src/app.hrc").toStdString();
  struct Case {
    const char* what;
    const char* user;
    std::string path;
    int result;
  };
  // In each case the arguments get past the checks that come before the expected one. The two
  // folder cases end in the same code by different ways: "src" is a usable name but a folder,
  // while "src/" leaves no name at all.
  const Case cases[] = {
      {"unknown user", "Nobody", app, kInstQInvalidUser},
      {"empty user", "", app, kInstQInvalidUser},
      {"missing file", "Ann", (env.root() + "/src/none.hrc").toStdString(), kInstQNoSuchFile},
      {"a folder", "Ann", (env.root() + "/src").toStdString(), kInstQInvalidName},
      {"trailing separator", "Ann", (env.root() + "/src/").toStdString(), kInstQInvalidName},
      {"dot-dot", "Ann", "..", kInstQInvalidName},
      {"empty path", "Ann", "", kInstQInvalidName},
      {"unsupported kind", "Ann", (env.root() + "/src/notes.txt").toStdString(), kInstQUnsupportedType},
      {"folder leaves the root", "Mallory", app, kInstQNoUserFolder},
  };
  // EXPECT carries on after a failure, and the label tells which case it was.
  for (const Case& c : cases) EXPECT_EQ(InstQQueueFile(c.user, c.path.c_str()), c.result) << c.what;
  EXPECT_EQ(InstQQueueFile("Ann", nullptr), kInstQInvalidName);
  EXPECT_EQ(filesUnder(env.root() + "/outside"), QStringList());

  ASSERT_EQ(InstQQueueFile("Ann", app.c_str()), kCmnOk);
  // The same call has just succeeded, so only the waiting file of that name can be the cause.
  EXPECT_EQ(InstQQueueFile("Ann", app.c_str()), kInstQAlreadyQueued);
  // Queueing must not bring back a missing user folder, though it does create the area folder
  // inside an existing one.
  ASSERT_TRUE(QDir(env.desktopRoot() + "/Office").removeRecursively());
  EXPECT_EQ(InstQQueueFile("Office", app.c_str()), kInstQNoUserFolder);
}

TEST_F(InstallQueue, PendingListWaitingAndDone) {
  // Queued before "A.hdb" but listed after it, which shows name order. The sizes 1001 and 1 tell
  // the two entries apart.
  writeFile(env.root() + "/src/b.hrc", QByteArray(1001, 'b'));
  writeFile(env.root() + "/src/A.hdb", "a");
  ASSERT_EQ(InstQAreaCount(), 1);
  char area[64];
  ASSERT_EQ(InstQAreaName(0, area, 64), kCmnOk);
  EXPECT_STREQ(area, "Install");
  EXPECT_EQ(InstQPendingCount("Ann", area), 0u);
  EXPECT_EQ(InstQFilesWaiting("Ann", 1), 0);

  ASSERT_EQ(InstQQueueFile("Ann", (env.root() + "/src/b.hrc").toUtf8().constData()), kCmnOk);
  ASSERT_EQ(InstQQueueFile("Ann", (env.root() + "/src/A.hdb").toUtf8().constData()), kCmnOk);
  writeFile(annInstall() + "/readme.txt", "not an image");  // never listed
  ASSERT_EQ(InstQPendingCount("Ann", area), 2u);
  char name[512];
  uint32_t bytes = 0;
  EXPECT_EQ(InstQPendingFileAt("Ann", 0, area, name, 512, &bytes), 5);
  EXPECT_STREQ(name, "A.hdb");
  EXPECT_EQ(bytes, 1u);
  EXPECT_EQ(InstQPendingFileAt("Ann", 1, area, name, 512, &bytes), 5);
  EXPECT_STREQ(name, "b.hrc");
  EXPECT_EQ(bytes, 1001u);
  EXPECT_LT(InstQPendingFileAt("Ann", 2, area, name, 512, &bytes), 0);
  // Office has no Install folder yet; that counts as nothing waiting, not as a fault.
  EXPECT_EQ(InstQPendingCount("Office", area), 0u);
  // Two and not three, since the text file matches no pattern of the filter.
  EXPECT_EQ(InstQFilesWaiting("Ann", 1), 2);
  EXPECT_EQ(InstQFilesWaiting("Office", 1), 0);

  // The install conduit reports the user's files done: nothing waits any more, even
  // though a file it left behind is still there.
  ASSERT_EQ(InstQFileDone("Ann", 1), kCmnOk);
  // Both files are still in the folder, so this 0 comes from the cleared mark alone.
  EXPECT_EQ(InstQFilesWaiting("Ann", 1), 0);
  EXPECT_EQ(mark(300), 0);
  // Refresh finds the files present again.
  ASSERT_EQ(InstQRefresh(), kCmnOk);
  EXPECT_EQ(InstQFilesWaiting("Ann", 1), 2);

  // Removing by listed name; a path is not a listed name.
  EXPECT_EQ(InstQRemoveFile("Ann", (annInstall() + "/b.hrc").toUtf8().constData()), kInstQInvalidName);
  // The file exists, but it is not a waiting one, and the check at the end finds it still in
  // place.
  EXPECT_EQ(InstQRemoveFile("Ann", "readme.txt"), kInstQNoSuchFile);
  EXPECT_EQ(InstQRemoveFile("Ann", "b.hrc"), kCmnOk);
  // "A.hdb" still waits, so removing the other file has not cleared the bit.
  EXPECT_EQ(InstQFilesWaiting("Ann", 1), 1);
  EXPECT_EQ(InstQRemoveFile("Ann", "A.hdb"), kCmnOk);
  EXPECT_EQ(mark(300), 0);  // the last waiting file gone clears the mark
  EXPECT_TRUE(QFileInfo::exists(annInstall() + "/readme.txt"));
}

TEST_F(InstallQueue, MarkSetByTheCommandLineInstallerCounts) {
  writeFile(annInstall() + "/app.hrc", "x");
  EXPECT_EQ(InstQFilesWaiting("Ann", 1), 0);  // a file alone, without the mark
  // The value's name is built from the user's id, 300, not from the user's name.
  ASSERT_EQ(CmnWriteSettingInt("Vexlink Manager", "Install300", 1), kCmnOk);
  EXPECT_EQ(InstQFilesWaiting("Ann", 1), 1);
  // The mark is 1, and 1 & 2 leaves nothing.
  EXPECT_EQ(InstQFilesWaiting("Ann", 2), 0);  // another area's code
}

TEST_F(InstallQueue, DefaultInstallerRecordLayout) {
  ASSERT_EQ(InstQInstallerCount(), 1);
  // Eight bytes more than a record needs, to catch a write past its end.
  unsigned char rec[INSTQ_RECORD_SIZE + 8];
  std::memset(rec, 0xAB, sizeof rec);
  uint32_t size = INSTQ_RECORD_SIZE - 1;
  EXPECT_EQ(InstQInstallerAt(0, rec, &size), kCmnTooSmall);
  EXPECT_EQ(size, static_cast<uint32_t>(INSTQ_RECORD_SIZE));
  // The refusal one byte short reports the full size but leaves the record as it was.
  EXPECT_EQ(rec[0], 0xAB);
  ASSERT_EQ(InstQInstallerAt(0, rec, INSTQ_RECORD_SIZE), INSTQ_RECORD_SIZE);
  EXPECT_STREQ(reinterpret_cast<char*>(rec), "Install");
  EXPECT_STREQ(reinterpret_cast<char*>(rec + 64),
               "Orvo Applications(*.hrc)|*.hrc|Orvo Databases (*.hdb)|*.hdb");
  uint32_t area = 0;
  // Starts at a value other than the expected 0, so the check passes only if the bytes were really
  // copied.
  int32_t creator = -5;
  std::memcpy(&area, rec + 320, 4);
  std::memcpy(&creator, rec + 580, 4);
  EXPECT_EQ(area, 1u);
  EXPECT_EQ(creator, 0);
  EXPECT_EQ(rec[324], 0);  // no library without registration
  EXPECT_EQ(rec[INSTQ_RECORD_SIZE], 0xAB);

  unsigned char byCreator[INSTQ_RECORD_SIZE];
  ASSERT_GE(InstQInstallerRecord(0, byCreator, INSTQ_RECORD_SIZE), 0);
  // Comparing all bytes works because the unused parts of both records are zeroed.
  EXPECT_EQ(std::memcmp(byCreator, rec, INSTQ_RECORD_SIZE), 0);
  EXPECT_LT(InstQInstallerRecord(-2, byCreator, INSTQ_RECORD_SIZE), 0);

  char key[256];
  EXPECT_GT(InstQInstallerName(0, key, 256), 0);
  EXPECT_STREQ(key, "Software\\Tredmark\\Skiff Desktop\\Installer\\Install");
}

TEST_F(InstallQueue, RegisteredInstallersReplaceTheDefault) {
  // The built-in handler is registered as well, since "Network" alone would replace it and leave
  // one area.
  instqueue::Installer install = instqueue::defaultInstaller();
  install.library = "/opt/orvo/lib/libinstconduit.so";
  ASSERT_TRUE(instqueue::putInstaller(install));
  instqueue::Installer net{"Network",
                           "NetConfig",
                           "Network Files (*.hnc)|*.hnc|Scripts (*.scp)|*.scp",
                           2,
                           "/opt/orvo/lib/libnetinst.so",
                           0x6E657469};
  ASSERT_TRUE(instqueue::putInstaller(net));

  QString error;
  // Only the name changes, so the values pass their own checks and the clash with "Network" has to
  // be found in the store.
  instqueue::Installer clash = net;
  clash.name = "Other";
  EXPECT_FALSE(instqueue::putInstaller(clash, &error));  // same folder and area
  instqueue::Installer escape = net;
  escape.name = "Escape";
  escape.folder = "..";
  // 4 is a free single bit, so the next two refusals can come only from the folder.
  escape.area = 4;
  EXPECT_FALSE(instqueue::putInstaller(escape, &error));
  escape.folder = "a/b";
  EXPECT_FALSE(instqueue::putInstaller(escape, &error));
  escape.folder = "Escape";
  // 6 is 4 + 2. The folder is now a valid one, which leaves the area code as the cause.
  escape.area = 6;  // two bits
  EXPECT_FALSE(instqueue::putInstaller(escape, &error));

  // None of the four refused handlers left an entry behind.
  ASSERT_EQ(InstQInstallerCount(), 2);
  char filter[512];
  ASSERT_EQ(InstQFileFilter(filter, 512), kCmnOk);
  EXPECT_STREQ(
      filter,
      "Orvo Applications(*.hrc)|*.hrc|Orvo Databases (*.hdb)|*.hdb|Network Files (*.hnc)|*.hnc|Scripts "
      "(*.scp)|*.scp");

  // The upper-case ending matches "*.hnc" because patterns ignore case, and the queued file keeps
  // its own spelling.
  writeFile(env.root() + "/src/office.HNC", "n");
  ASSERT_EQ(InstQQueueFile("Office", (env.root() + "/src/office.HNC").toUtf8().constData()), kCmnOk);
  EXPECT_TRUE(QFileInfo::exists(env.desktopRoot() + "/Office/NetConfig/office.HNC"));
  // Only the bit of the second area is set for the profile with id 3, so asking for code 1 finds
  // nothing.
  EXPECT_EQ(mark(3), 2);
  EXPECT_EQ(InstQFilesWaiting("Office", 2), 1);
  EXPECT_EQ(InstQFilesWaiting("Office", 1), 0);

  unsigned char rec[INSTQ_RECORD_SIZE];
  ASSERT_GT(InstQInstallerRecord(0x6E657469, rec, INSTQ_RECORD_SIZE), 0);
  EXPECT_STREQ(reinterpret_cast<char*>(rec), "NetConfig");
  EXPECT_STREQ(reinterpret_cast<char*>(rec + 324), "/opt/orvo/lib/libnetinst.so");

  char small[8];
  uint32_t size = sizeof small;
  EXPECT_EQ(InstQFileFilter(small, &size), kCmnTooSmall);
  // The size needed is the full text with its terminator, measured against the copy that fitted
  // above.
  EXPECT_EQ(size, std::strlen(filter) + 1);
}

}  // namespace
