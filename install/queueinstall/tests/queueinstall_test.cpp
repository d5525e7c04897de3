// queueinstall as a set-up program runs it: a separate process over a private desktop
// root and settings, each case checking what it printed, its exit code, the users'
// Install folders, the install marks and the count file "pu".
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/atomicfile.h"
#include "platform/settings.h"
#include "testsupport/testenv.h"
#include "usersfile/usersfile.h"

namespace {

const QString kCore = "Software\\Tredmark\\Skiff Desktop\\Core";
const QString kFallbackCore = "Software\\Orvo Computing\\Skiff Desktop\\Core";
const QString kManager = "Software\\Tredmark\\Skiff Desktop\\Vexlink Manager";
constexpr uint32_t kAnnId = 300;
// As an unsigned number this is 4294967294, so the mark is "Install4294967294"; a signed format
// would look for "Install-2" instead.
constexpr uint32_t kBobId = 0xFFFFFFFE;  // formatted unsigned in its mark's name
// The length is given because a QByteArray made from a plain C string stops at the first zero
// byte. The four bytes are the digit, the carriage return, the line feed and the zero that
// writeCountFile appends.
const QByteArray kCount2("2\r\n\0", 4);

usersfile::UserRecord user(uint32_t id, const QByteArray& name, const QByteArray& folder) {
  usersfile::UserRecord r;
  r.id = id;
  r.name = name;
  r.folder = folder;
  return r;
}

// Makes the parent folders first, so a case can put a file into an Install folder that does not
// exist yet. The ASSERT needs a function returning void, and on failure it leaves only this
// function: the calling test goes on with the failure recorded.
void put(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  ASSERT_TRUE(platform::writeFileAtomically(path, bytes)) << path.toStdString();
}

// The result of the read is not looked at, so a missing file and an empty one both count as no
// bytes. The case table relies on this where it expects no "pu".
QByteArray contents(const QString& path) {
  QByteArray bytes;
  platform::readWholeFile(path, &bytes);
  return bytes;
}

// A desktop root with Ann and Bob, a folder of images, an empty folder and a temporary
// folder of the program's own.
struct World {
  // Must stay the first member: the paths below are initialised from it in order of declaration.
  // It is also destroyed last, after the destructor's body has reopened the Install folders.
  testsupport::TestEnvironment env;
  QString root = env.desktopRoot();
  QString images = env.root() + "/images";
  QString spaced = env.root() + "/My Images";
  QString empty = env.root() + "/empty";
  QString tmp = env.root() + "/tmp";
  // Set by a case's preparation and read by runQueueInstall, which then starts the program under a
  // limit on file size.
  bool limitFileSize = false;

  World() {
    platform::SettingsStore& s = platform::SettingsStore::instance();
    EXPECT_TRUE(s.writeString(kCore, "Path", root));
    // The value itself is not checked; writing it makes the manager's key exist. Without that key
    // markUser writes no mark, and the cases expecting 1 would find none.
    EXPECT_TRUE(s.writeInt(kManager, "Local", 1));
    writeUsers({user(kAnnId, "Ann", "Ann"), user(kBobId, "Bob", "Bob")});
    QDir().mkpath(root + "/Ann");
    QDir().mkpath(root + "/Bob");
    for (const QString& folder : {images, spaced}) {
      // The capitals are deliberate: QDir's name filters ignore case unless told otherwise, so
      // "*.hrc" has to find "A.HRC" as well.
      put(folder + "/A.HRC", "application");
      put(folder + "/b.hdb", "database");
      put(folder + "/c.txt", "not an image");
      QDir().mkpath(folder + "/sub.hrc");  // a folder, not an image
    }
    QDir().mkpath(empty);
    QDir().mkpath(tmp);
  }
  ~World() {
    // Folders a case closed must be removable again.
    for (const QString& u : {"Ann", "Bob"})
      QFile::setPermissions(root + "/" + u + "/Install",
                            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  void writeUsers(const std::vector<usersfile::UserRecord>& users) {
    EXPECT_TRUE(usersfile::writeUsersFile(root + "/users.dat", users));
  }
  // The table of cases is built before any World exists, so its rows carry tokens in place of
  // paths. The text is taken by value because replace() changes it in place.
  QString expand(QString text) const {
    return text.replace("@IMAGES@", images).replace("@ROOT@", root).replace("@HOME@", env.root());
  }
  // The files of a user's Install folder, none when there is no such folder.
  std::optional<QStringList> installed(const QString& folder) const {
    // No folder and an empty folder are different results: the first gives nothing, the second an
    // empty list. Folders are listed beside files, so a wrongly copied "sub.hrc" would spoil the
    // comparison with kBoth.
    const QDir dir(root + "/" + folder + "/Install");
    if (!dir.exists()) return std::nullopt;
    return dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  }
  // Builds the name just as markUser does, from an unsigned id. Nothing is returned when there is
  // no such value, which a case can tell from a mark of 0.
  std::optional<int32_t> mark(uint32_t id) const {
    return platform::SettingsStore::instance().readIntIfPresent(kManager,
                                                                QStringLiteral("Install%1").arg(id));
  }
};

struct Result {
  int exitCode = -1;
  QString out;
};

// Runs the built program to its end in the given working folder and collects its output. The
// checks are EXPECTs because an ASSERT cannot be used in a function that returns a value.
Result runQueueInstall(const World& w, const QStringList& arguments, const QString& folder) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // On Unix QDir::tempPath() follows TMPDIR, so the count file lands in this World's own folder.
  // The rest of the environment is passed on unchanged.
  env.insert("TMPDIR", w.tmp);
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(folder);
  if (w.limitFileSize) {
    // A full disk: no file of the images' size can be written, whoever runs the test
    // (folder modes do not stop root). The settings file and "pu" are smaller.
    p.setChildProcessModifier([] {
      // The modifier runs in the child between fork and exec, so the limit binds the program and
      // not the test. Images of 100000 bytes cross 50000 and fail, while the few bytes of "pu"
      // still fit.
      const rlimit limit{50000, 50000};
      setrlimit(RLIMIT_FSIZE, &limit);
      // By default this signal ends a process that writes past its limit. Ignored, which lasts
      // through exec, it turns the write into an ordinary error that the program can report.
      signal(SIGXFSZ, SIG_IGN);
    });
  }
  p.start(testsupport::builtProgram("queueinstall"), arguments);
  EXPECT_TRUE(p.waitForFinished(60000));
  // A crash has to be ruled out here, since the exit code means something only after a normal
  // exit.
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_TRUE(p.readAllStandardError().isEmpty());
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

// In name order, as World::installed lists them; the comparison is exact, so another order would
// fail.
const QStringList kBoth{"A.HRC", "b.hdb"};

// One run and what it must leave behind. A null `prepare` takes the World as built. For `ann` and
// `bob` nothing means no Install folder, while an empty list means the folder was made but holds
// no file; for the marks nothing means that no value was written.
struct Case {
  const char* name;
  std::function<void(World&)> prepare;
  QStringList arguments;
  QString folder;  // the working folder, "@IMAGES@" or an expanded path
  int exitCode;
  QString out;  // exact, after expansion
  std::optional<QStringList> ann, bob;
  std::optional<int32_t> annMark, bobMark;
  QByteArray count;  // "pu"; empty when none may be written
  // What Ann's Install/A.HRC holds when it is there: the image, or the earlier file that a
  // failed copy kept.
  QByteArray annApplication = "application";
};

// Rows that fail at Bob still expect Ann's files and mark, because run() finishes one user before
// it looks at the next. They expect no "pu" either: that return comes before writeCountFile. A
// failed copy, in contrast, only turns the exit code to 1, and the count is still written.
TEST(QueueInstall, QueuesForEveryUserAsTheCommandLineSays) {
  const std::vector<Case> cases = {
      {"empty command line: the current folder", nullptr, {}, "@IMAGES@", 0, "", kBoth, kBoth, 1, 1, kCount2},
      {"quoted folder, the rest ignored",
       nullptr,
       {"\"@HOME@/My Images\"", "ignored"},
       "@HOME@/empty",
       0,
       "",
       kBoth,
       kBoth,
       1,
       1,
       kCount2},
      {"unquoted folder with a blank",
       nullptr,
       {"@HOME@/My", "Images"},
       "@HOME@/empty",
       0,
       "",
       kBoth,
       kBoth,
       1,
       1,
       kCount2},
      {"only quotes: the current folder", nullptr, {"\"\""}, "@IMAGES@", 0, "", kBoth, kBoth, 1, 1, kCount2},
      {"* counts the users only",
       nullptr,
       {"*"},
       "@IMAGES@",
       0,
       "",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       kCount2},
      {"a folder that cannot be entered",
       nullptr,
       {"@HOME@/none"},
       "@IMAGES@",
       1,
       "Can't open folder @HOME@/none\n",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       {}},
      {"no images: Install folders and marks all the same",
       nullptr,
       {},
       "@HOME@/empty",
       0,
       "",
       QStringList{},
       QStringList{},
       1,
       1,
       kCount2},
      {"the second user's folder is missing",
       [](World& w) { QDir(w.root + "/Bob").removeRecursively(); },
       {"@IMAGES@"},
       "@HOME@/empty",
       1,
       "Could not install hrcs for user: Bob - invalid dir: @ROOT@/Bob\n",
       kBoth,
       std::nullopt,
       1,
       std::nullopt,
       {}},
      {"a folder name that leaves the root",
       [](World& w) {
         // "../images" leads to a folder that does exist, so a test for existence alone would let
         // it pass; the name itself has to be refused. The check for "Install" under the images
         // folder at the end of the loop shows that nothing was made there.
         w.writeUsers({user(kAnnId, "Ann", "Ann"), user(kBobId, "Bob", "../images")});
       },
       {"@IMAGES@"},
       "@HOME@/empty",
       1,
       "Could not install hrcs for user: Bob - invalid dir: @ROOT@/../images\n",
       kBoth,
       std::nullopt,
       1,
       std::nullopt,
       {}},
      {"a password that looks like a name and a folder",
       [](World& w) {
         usersfile::UserRecord ann = user(kAnnId, "Ann", "Ann");
         // The literal is cut after each "\x04" because a hex escape takes in as many hex digits
         // as follow: written in one piece, the letters a to d would become part of the number.
         ann.password = QByteArray(
             "\x04"
             "abcd"
             "\x04"
             "efgh");
         w.writeUsers({ann, user(kBobId, "Bob", "Bob")});
       },
       {"@IMAGES@"},
       "@HOME@/empty",
       0,
       "",
       kBoth,
       kBoth,
       1,
       1,
       kCount2},
      {"users.dat missing",
       [](World& w) { QFile::remove(w.root + "/users.dat"); },
       {"@IMAGES@"},
       "@HOME@/empty",
       1,
       "Couldn't find users.dat\n",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       {}},
      {"the desktop root does not exist",
       [](World& w) { platform::SettingsStore::instance().writeString(kCore, "Path", w.root + "/gone"); },
       {"@IMAGES@"},
       "@HOME@/empty",
       1,
       "Problem finding skiff directory\n",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       {}},
      {"the root from the older Core key",
       [](World& w) {
         platform::SettingsStore& s = platform::SettingsStore::instance();
         // With "Path" gone from the first key, readPath gives nothing for it and the older key's
         // text is used. Left in place, the first value would win and the row would prove nothing.
         s.deleteValue(kCore, "Path");
         s.writeString(kFallbackCore, "Path", w.root);
       },
       {"@IMAGES@"},
       "@HOME@/empty",
       0,
       "",
       kBoth,
       kBoth,
       1,
       1,
       kCount2},
      {"no manager key: files but no marks",
       [](World&) { platform::SettingsStore::instance().deleteKey(kManager); },
       {"@IMAGES@"},
       "@HOME@/empty",
       0,
       "",
       kBoth,
       kBoth,
       std::nullopt,
       std::nullopt,
       kCount2},
      {"other areas' bits of a mark stay",
       [](World&) { platform::SettingsStore::instance().writeInt(kManager, "Install300", 4); },
       {"@IMAGES@"},
       "@HOME@/empty",
       0,
       "",
       kBoth,
       kBoth,
       5,
       1,
       kCount2},
      {"a file of the same name is replaced",
       [](World& w) { put(w.root + "/Ann/Install/A.HRC", "earlier"); },
       {"@IMAGES@"},
       "@HOME@/empty",
       0,
       "",
       kBoth,
       kBoth,
       1,
       1,
       kCount2},
      {"read-only Install folders on a full disk",
       [](World& w) {
         // This file has to outlive the failed copy: the row expects "earlier" in it afterwards,
         // not a shortened image. It is written before the folder loses its write permission,
         // which would stop an ordinary user from creating it.
         put(w.root + "/Ann/Install/A.HRC", "earlier");
         QDir().mkpath(w.root + "/Bob/Install");
         for (const QString& u : {"Ann", "Bob"})
           QFile::setPermissions(w.root + "/" + u + "/Install", QFile::ReadOwner | QFile::ExeOwner);
         // Written by the test process, which has no limit, so the sources are complete at twice
         // the size the program may write.
         put(w.images + "/A.HRC", QByteArray(100000, 'a'));
         put(w.images + "/b.hdb", QByteArray(100000, 'b'));
         w.limitFileSize = true;
       },
       {"@IMAGES@"},
       "@HOME@/empty",
       1,
       "Could not copy @IMAGES@/A.HRC to @ROOT@/Ann/Install/A.HRC\n"
       "Could not copy @IMAGES@/b.hdb to @ROOT@/Ann/Install/b.hdb\n"
       "Could not copy @IMAGES@/A.HRC to @ROOT@/Bob/Install/A.HRC\n"
       "Could not copy @IMAGES@/b.hdb to @ROOT@/Bob/Install/b.hdb\n",
       QStringList{"A.HRC"},
       QStringList{},
       1,
       1,
       kCount2,
       "earlier"},
      {"a link planted as pu is replaced, not written through",
       [](World& w) {
         // Had the count been written through the link, this file would hold the count text. The
         // loop's last checks want "keep" here and a "pu" that is no longer a link.
         put(w.env.root() + "/victim", "keep");
         ASSERT_TRUE(QFile::link(w.env.root() + "/victim", w.tmp + "/pu"));
       },
       {"*"},
       "@HOME@/empty",
       0,
       "",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       std::nullopt,
       kCount2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each row, so users, folders and settings changed by one preparation are set
    // up again for the next.
    World w;
    if (c.prepare) c.prepare(w);
    QStringList arguments;
    for (const QString& a : c.arguments) arguments << w.expand(a);
    const Result r = runQueueInstall(w, arguments, w.expand(c.folder));
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.out, w.expand(c.out));
    EXPECT_EQ(w.installed("Ann"), c.ann);
    EXPECT_EQ(w.installed("Bob"), c.bob);
    // Shows that the mark is or-ed and not overwritten: a value of 4 becomes 4 | 1 = 5, and a
    // missing one becomes 0 | 1 = 1.
    EXPECT_EQ(w.mark(kAnnId), c.annMark);
    EXPECT_EQ(w.mark(kBobId), c.bobMark);
    const QString pu = w.tmp + "/pu";
    EXPECT_EQ(contents(pu), c.count);
    if (!c.count.isEmpty()) EXPECT_FALSE(QFileInfo(pu).isSymLink());
    // Looks inside the file only where the row expects one; the names alone could not tell a new
    // image from the earlier file.
    if (c.ann && c.ann->contains("A.HRC"))
      EXPECT_EQ(contents(w.root + "/Ann/Install/A.HRC"), c.annApplication);
    if (QFile::exists(w.env.root() + "/victim")) EXPECT_EQ(contents(w.env.root() + "/victim"), "keep");
    EXPECT_FALSE(QDir(w.images + "/Install").exists());
  }
}

// Kept out of the table because the reader's wording is not fixed here: only the beginning, the
// file's path and the line end are checked. The list is read before any user is handled, so no
// folder, mark or count may appear.
TEST(QueueInstall, DamagedUsersDatIsNamedAndNothingIsQueued) {
  World w;
  put(w.root + "/users.dat", "not a user list");
  const Result r = runQueueInstall(w, {w.images}, w.empty);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.out.startsWith("users.dat is damaged: ")) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains(w.root + "/users.dat")) << r.out.toStdString();
  EXPECT_TRUE(r.out.endsWith("\n"));
  EXPECT_EQ(w.installed("Ann"), std::nullopt);
  EXPECT_EQ(w.mark(kAnnId), std::nullopt);
  EXPECT_FALSE(QFile::exists(w.tmp + "/pu"));
}

// A users.dat without users installs nothing and counts 0; the folder's images beyond the
// 1024th are said to be left out all the same.
TEST(QueueInstall, NoUsersAndNamesPastTheLimit) {
  World w;
  w.writeUsers({});
  const QString many = w.env.root() + "/many";
  QDir().mkpath(many);
  // Counts from 0 to 1024 inclusive, which makes 1025 files, one more than the program takes.
  for (int i = 0; i <= 1024; ++i) {
    // Padding to four digits makes name order equal number order, so "f1024.hrc" is the one left
    // out.
    QFile f(many + QStringLiteral("/f%1.hrc").arg(i, 4, 10, QChar('0')));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const Result r = runQueueInstall(w, {many}, w.empty);
  // Leaving files out is only reported and does not count as a failure. The message is printed
  // before users.dat is read, so it appears even with no users.
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "Only the first 1024 files were queued.\n");
  // Ann's folder still exists under the root; only the list decides who is served.
  EXPECT_EQ(w.installed("Ann"), std::nullopt);
  EXPECT_EQ(contents(w.tmp + "/pu"), QByteArray("0\r\n\0", 4));
}

}  // namespace
