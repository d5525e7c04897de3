/*
 * Exercises the platform's atomic save, copy, link and read calls on real files, each test in its
 * own TestEnvironment. The pattern is to put known bytes in place, run one operation, then read
 * back the contents, the folder listing and, where it matters, the inode, link count or mode. Two
 * tools reach what plain calls cannot show: a replacement fsync that logs the path of each flush,
 * and a helper process that halts in the middle of a save. The log is shared by the whole program,
 * so a test has to empty it with takeFlushed() just before the step it measures.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/atomicfile.h"
#include "testsupport/filesizelimit.h"
#include "testsupport/testenv.h"

namespace {

// The flushes this program asks for, by path: this definition stands in for the C
// library's, which it calls.
std::mutex gFlushedMutex;
// Guarded by gFlushedMutex. It gains one entry per fsync call, in the order of the calls, and
// keeps growing until takeFlushed() empties it.
QStringList gFlushed;

// Hands over the log and empties it under one lock, so that no flush is lost or seen twice. Tests
// call it once to drop what the setup flushed and again to collect what the measured step flushed.
QStringList takeFlushed() {
  std::lock_guard lock(gFlushedMutex);
  return std::exchange(gFlushed, {});
}

}  // namespace

// C linkage and the same signature make calls to fsync in this program resolve here. The path is
// logged before the real call, so a flush that fails is logged as well, and the caller still gets
// the real result.
extern "C" int fsync(int fd) {
  // RTLD_NEXT looks for the symbol after this object in the search order; an ordinary lookup could
  // find this very function and recurse without end. The static makes the lookup happen once, even
  // with several threads.
  static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
  char path[4096];
  // The /proc link gives the name the descriptor has at this moment, so a temporary flushed before
  // its rename is logged under its temporary name. readlink adds no terminating zero, which is why
  // n is used as the length below.
  const ssize_t n =
      ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), path, sizeof path - 1);
  {
    std::lock_guard lock(gFlushedMutex);
    // A descriptor whose path cannot be read still gets an entry, so the number of entries stays
    // the number of flushes.
    gFlushed << (n > 0 ? QFile::decodeName(QByteArray(path, int(n))) : QStringLiteral("?"));
  }
  // Outside the lock, so a slow flush does not hold up other threads that want to log theirs.
  return real(fd);
}

TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNoTemporaryBehind) {
  testsupport::TestEnvironment env;
  const QString file = env.path("data/users.dat");
  // The longer contents come first: writing "short" over them in place without truncating would
  // leave 995 letters behind the five new ones.
  ASSERT_TRUE(platform::writeFileAtomically(file, QByteArray(1000, 'a')));
  ASSERT_TRUE(platform::writeFileAtomically(file, "short"));
  QByteArray read;
  ASSERT_TRUE(platform::readWholeFile(file, &read));
  EXPECT_EQ(read, "short");
  EXPECT_EQ(QDir(env.root() + "/data").entryList(QDir::Files), QStringList{"users.dat"});
}

TEST(AtomicFile, AFailedWriteLeavesTheOldFileIntactAndNamesTheFile) {
  testsupport::TestEnvironment env;
  const QString file = env.path("DATE.DAT");
  ASSERT_TRUE(platform::writeFileAtomically(file, "old contents"));
  QString error;
  bool written = true;
  {
    // The write fails part-way, as on a full disk.
    testsupport::FileSizeLimit limit(64);
    // Without a working limit the write would simply succeed and the test would say nothing about
    // failures. The 12 old bytes were saved before the limit of 64 applied, and the 100000 new
    // ones go far beyond it.
    ASSERT_TRUE(limit.active());
    written = platform::writeFileAtomically(file, QByteArray(100000, 'n'), &error);
  }
  // The checks stand after the block, when the limit object is gone.
  EXPECT_FALSE(written);
  EXPECT_TRUE(error.contains(file)) << error.toStdString();
  QByteArray read;
  ASSERT_TRUE(platform::readWholeFile(file, &read));
  EXPECT_EQ(read, "old contents");
  EXPECT_EQ(QDir(env.root()).entryList(QDir::Files), QStringList{"DATE.DAT"});

  // In steps: the reason alone is there for callers that name the file themselves.
  platform::AtomicFile missing(env.root() + "/no/such/folder/x.dat");
  // The folder does not exist, so the failure comes at open(), before any byte is written.
  EXPECT_FALSE(missing.open());
  // The expected text is taken from strerror, so the check does not depend on how the system words
  // ENOENT.
  EXPECT_EQ(missing.failureReason(), QString::fromLocal8Bit(std::strerror(ENOENT)));
  EXPECT_EQ(missing.errorString(), "Cannot write " + missing.path() + ": " + missing.failureReason());
}

TEST(AtomicFile, ACopyReplacesTheTargetWholeOrNotAtAll) {
  testsupport::TestEnvironment env;
  const QString from = env.path("in/App.hrc");
  const QString to = env.path("out/App.hrc");
  // 3145745 bytes. The number is odd, so with any even chunk size the last chunk is a partial one.
  const QByteArray big(3 * (1 << 20) + 17, 'x');  // more than one chunk
  ASSERT_TRUE(platform::writeFileAtomically(from, big));
  ASSERT_TRUE(platform::writeFileAtomically(to, "earlier"));
  QString error;
  {
    // The source is already written in full, so only the copy meets the limit: 1048576 of its
    // 3145745 bytes fit, and the failure comes after a good part has been written.
    testsupport::FileSizeLimit limit(1 << 20);
    ASSERT_TRUE(limit.active());
    EXPECT_FALSE(platform::copyFileAtomically(from, to, &error));
  }
  // The write side failed, so the message names the target; further down the source is missing and
  // the message names the source.
  EXPECT_TRUE(error.contains(to)) << error.toStdString();
  QByteArray read;
  ASSERT_TRUE(platform::readWholeFile(to, &read));
  EXPECT_EQ(read, "earlier");
  EXPECT_EQ(QDir(env.root() + "/out").entryList(QDir::Files), QStringList{"App.hrc"});

  // The same copy again without the limit, which shows that the failed attempt left nothing that
  // blocks a later one.
  ASSERT_TRUE(platform::copyFileAtomically(from, to));
  ASSERT_TRUE(platform::readWholeFile(to, &read));
  EXPECT_EQ(read, big);
  EXPECT_FALSE(platform::copyFileAtomically(env.root() + "/in/none.hrc", to, &error));
  EXPECT_TRUE(error.contains(env.root() + "/in/none.hrc")) << error.toStdString();
}

TEST(AtomicFile, ReadingAMissingFileFailsWithItsName) {
  testsupport::TestEnvironment env;
  QByteArray read;
  QString error;
  EXPECT_FALSE(platform::readWholeFile(env.root() + "/none", &read, &error));
  EXPECT_TRUE(error.contains(env.root() + "/none"));
}

namespace {

// Every name in the folder, hidden ones included.
QStringList allEntries(const QString& folder) {
  // Sorted by name, so that tests can compare the result with a fixed list. Leaving out the dot
  // entries makes its size the number of real entries.
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                QDir::Name);
}

// A save in another process, stopped half-way (atomicfile_helper).
struct PausedSave {
  // True only once the helper has printed "writing", the sign that it has reached its pause. Until
  // then a test could not rely on the temporary being there. Each wait is bounded to ten seconds.
  bool start(const QString& path, const QByteArray& text) {
    process.start(QCoreApplication::applicationDirPath() + "/atomicfile_helper",
                  {path, QString::fromUtf8(text)});
    if (!process.waitForStarted(10000) || !process.waitForReadyRead(10000)) return false;
    return process.readLine().trimmed() == "writing";
  }
  // Lets the paused helper go on and returns what it prints after the line start() has read.
  // "hung" stands in for that output on a timeout, so a comparison in the test fails with a
  // readable word instead of blocking.
  QByteArray finish() {
    process.write("go\n");
    process.closeWriteChannel();
    if (!process.waitForFinished(10000)) return "hung";
    return process.readAll().trimmed();
  }
  // A failed ASSERT leaves the test early, so the helper is ended here whatever state it is in;
  // for one that has already finished this has no effect.
  ~PausedSave() {
    process.kill();
    process.waitForFinished(10000);
  }
  // Open to the tests, which kill the process directly to imitate a crash in the middle of a save.
  QProcess process;
};

}  // namespace

TEST(AtomicFile, NewFilesArePrivateWhateverTheOldOneWas) {
  testsupport::TestEnvironment env;
  const QString file = env.path("data/orvo.ini");
  QFile old(file);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.close();
  // Set explicitly to 0644, so the starting mode does not depend on the umask of whoever runs the
  // test.
  ASSERT_TRUE(old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
  ASSERT_TRUE(platform::writeFileAtomically(file, "x"));
  // 0600 means that the read permission of group and others was not carried over from the replaced
  // file.
  EXPECT_EQ(testsupport::permissionsOf(file), 0600);
  ASSERT_TRUE(platform::writeFileAtomically(env.path("data/new.dat"), "y"));
  EXPECT_EQ(testsupport::permissionsOf(env.path("data/new.dat")), 0600);
}

TEST(AtomicFile, ALinkAtTheTargetIsReplacedNotWrittenThrough) {
  testsupport::TestEnvironment env;
  const QString elsewhere = env.path("elsewhere/secret");
  ASSERT_TRUE(platform::writeFileAtomically(elsewhere, "untouched"));
  const QString file = env.path("data/users.dat");
  ASSERT_EQ(::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(file).constData()), 0);
  ASSERT_TRUE(platform::writeFileAtomically(file, "users"));
  // isFile() follows links and would be true for a link to a regular file too, so isSymLink() has
  // to rule that out.
  EXPECT_TRUE(QFileInfo(file).isFile() && !QFileInfo(file).isSymLink());
  QByteArray read;
  // Writing through the link would have left "users" here.
  ASSERT_TRUE(platform::readWholeFile(elsewhere, &read));
  EXPECT_EQ(read, "untouched");
  ASSERT_TRUE(platform::readWholeFile(file, &read));
  EXPECT_EQ(read, "users");
}

TEST(AtomicFile, TheNextSaveRemovesWhatAKilledSaveLeftButNotALiveOnesTemporary) {
  testsupport::TestEnvironment env;
  const QString folder = env.root() + "/desktop/Ann";
  const QString file = env.path("desktop/Ann/DATE.DAT");
  ASSERT_TRUE(platform::writeFileAtomically(file, "first"));

  PausedSave killed;
  ASSERT_TRUE(killed.start(file, "killed save"));
  // A killed process gets no chance to clean up, so its temporary stays. Waiting for its end
  // matters, because the later save must find the owner gone.
  killed.process.kill();
  ASSERT_TRUE(killed.process.waitForFinished(10000));
  PausedSave alive;
  // Held at its pause until finish(). The folder now has three entries: DATE.DAT and one temporary
  // from each of the two saves.
  ASSERT_TRUE(alive.start(file, "live save"));
  // Both half-done saves left a temporary; a file of the same look made by a person and
  // the temporaries of another file are no business of this save.
  ASSERT_EQ(allEntries(folder).size(), 3) << allEntries(folder).join(' ').toStdString();
  // The name starts with "DATE.DAT." just as the temporaries do, so a sweep that went by this
  // prefix alone would delete it.
  ASSERT_TRUE(platform::writeFileAtomically(env.path("desktop/Ann/DATE.DAT.backup"), "mine"));
  PausedSave otherFile;
  ASSERT_TRUE(otherFile.start(env.path("desktop/Ann/EXPENSE.DAT"), "expense"));
  otherFile.process.kill();
  ASSERT_TRUE(otherFile.process.waitForFinished(10000));
  // Should hold five names: DATE.DAT, its two temporaries, the backup and the temporary of
  // EXPENSE.DAT. EXPENSE.DAT itself is absent, as its only save never committed.
  const QStringList before = allEntries(folder);

  ASSERT_TRUE(platform::writeFileAtomically(file, "second"));
  QStringList after = allEntries(folder);
  // Only the killed save's temporary went.
  EXPECT_EQ(after.size(), before.size() - 1) << after.join(' ').toStdString();
  EXPECT_TRUE(after.contains("DATE.DAT.backup"));
  // The dot at the end makes the filter match the temporary, which must survive a save of
  // DATE.DAT.
  EXPECT_EQ(after.filter("EXPENSE.DAT.").size(), 1);

  // The live save was not disturbed: it finishes, and its own sweep finds nothing more.
  EXPECT_EQ(alive.finish(), "committed");
  // The live save commits after "second" was written, so its contents are the ones that remain.
  QByteArray read;
  ASSERT_TRUE(platform::readWholeFile(file, &read));
  EXPECT_EQ(read, "live save");
  EXPECT_EQ(allEntries(folder).filter("DATE.DAT.").size(), 1);  // the backup
}

namespace {

// Uses lstat, so a symbolic link is described itself and not what it points to. A failure is
// recorded and a zeroed struct returned; ASSERT is not possible in a function that returns a
// value.
struct stat statOf(const QString& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
  return st;
}

}  // namespace

// The second name shares the saved bytes; replacing the first leaves the second as it was.
TEST(AtomicFile, ALinkedNameKeepsTheBytesWhenTheFirstNameIsReplaced) {
  testsupport::TestEnvironment env;
  const QString file = env.path("data/EXPENSE.DAT");
  const QString second = env.path("data/EXPENSE.bak");
  ASSERT_TRUE(platform::writeFileAtomically(file, "first save"));
  // The second name already exists, so linking has to replace it; a bare link() call refuses an
  // existing name.
  ASSERT_TRUE(platform::writeFileAtomically(second, "older baseline"));
  ASSERT_TRUE(platform::linkFileAtomically(file, second));
  // The same inode under both names, with a link count of 2, proves that the bytes are shared and
  // not copied.
  EXPECT_EQ(statOf(second).st_ino, statOf(file).st_ino);
  EXPECT_EQ(statOf(file).st_nlink, 2u);

  // The save puts a new file under the first name. The old inode lives on through the second name,
  // so each ends with a link count of 1.
  ASSERT_TRUE(platform::writeFileAtomically(file, "second save"));
  QByteArray read;
  ASSERT_TRUE(platform::readWholeFile(second, &read));
  EXPECT_EQ(read, "first save");
  ASSERT_TRUE(platform::readWholeFile(file, &read));
  EXPECT_EQ(read, "second save");
  EXPECT_EQ(statOf(file).st_nlink, 1u);
  EXPECT_EQ(allEntries(env.root() + "/data"), QStringList({"EXPENSE.DAT", "EXPENSE.bak"}));
}

// What cannot be shared as it is is copied into a private file; what cannot be read leaves
// the target as it was and names the file.
TEST(AtomicFile, ALinkFallsBackToAPrivateCopyOrFailsNamingTheFile) {
  testsupport::TestEnvironment env;
  const QString target = env.path("data/copy.bak");
  struct Case {
    const char* what;
    QString from;
    mode_t mode;  // 0: a symbolic link to a private file
  } cases[] = {
      {"a file others may read", env.path("data/shared.dat"), 0644},
      {"a symbolic link", env.path("data/link.dat"), 0},
  };
  const QString pointedAt = env.path("elsewhere/pointed.dat");
  ASSERT_TRUE(platform::writeFileAtomically(pointedAt, "pointed at"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.mode == 0) {
      ASSERT_EQ(::symlink(QFile::encodeName(pointedAt).constData(), QFile::encodeName(c.from).constData()),
                0);
    } else {
      ASSERT_TRUE(platform::writeFileAtomically(c.from, "pointed at"));
      // The save creates files with mode 0600, so the wider mode has to be set afterwards. Sharing
      // this inode would give the target the mode 0644 too.
      ASSERT_EQ(::chmod(QFile::encodeName(c.from).constData(), c.mode), 0);
    }
    ASSERT_TRUE(platform::linkFileAtomically(c.from, target));
    const struct stat copy = statOf(target);
    EXPECT_TRUE(S_ISREG(copy.st_mode));
    // Both comparisons are needed for the link: statOf(c.from) gives the inode of the link itself,
    // and only pointedAt gives that of the file behind it.
    EXPECT_NE(copy.st_ino, statOf(pointedAt).st_ino);
    EXPECT_NE(copy.st_ino, statOf(c.from).st_ino);
    EXPECT_EQ(copy.st_nlink, 1u);
    EXPECT_EQ(testsupport::permissionsOf(target), 0600);
    QByteArray read;
    ASSERT_TRUE(platform::readWholeFile(target, &read));
    EXPECT_EQ(read, "pointed at");
  }

  QString error;
  const QString missing = env.path("data/none.dat");
  EXPECT_FALSE(platform::linkFileAtomically(missing, target, &error));
  EXPECT_TRUE(error.contains(missing)) << error.toStdString();
  // Here the source is readable and the target's folder is missing, so the message has to name the
  // target.
  EXPECT_FALSE(platform::linkFileAtomically(pointedAt, env.path("no/such/folder") + "/x.bak", &error));
  EXPECT_TRUE(error.contains("no/such/folder/x.bak")) << error.toStdString();
  QByteArray read;
  ASSERT_TRUE(platform::readWholeFile(target, &read));
  EXPECT_EQ(read, "pointed at");
  // The full listing shows that neither the copies nor the failed calls left a temporary.
  EXPECT_EQ(allEntries(env.root() + "/data"), QStringList({"copy.bak", "link.dat", "shared.dat"}));
}

// A whole commit flushes the bytes before the name appears, then the folder; one of the
// name alone flushes only the folder. Either way the target holds the new bytes and no
// temporary is left.
TEST(AtomicFile, ACommitFlushesTheBytesUnlessOnlyTheNameIsAskedFor) {
  testsupport::TestEnvironment env;
  const QString folder = env.path("data");
  const QString file = folder + "/EXPENSE.run";
  ASSERT_TRUE(platform::writeFileAtomically(file, "old"));
  struct Case {
    platform::AtomicFile::Flush flush;
    QByteArray bytes;
    bool bytesFlushed;
  } cases[] = {
      {platform::AtomicFile::Flush::Whole, "whole", true},
      {platform::AtomicFile::Flush::NameOnly, "name only", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.constData());
    // Drops the flushes of the setup save and of the previous case, so that the counts below
    // belong to this commit alone.
    takeFlushed();
    platform::AtomicFile out(file);
    ASSERT_TRUE(out.open());
    ASSERT_TRUE(out.write(c.bytes));
    ASSERT_TRUE(out.commit(c.flush));
    const QStringList flushed = takeFlushed();
    ASSERT_FALSE(flushed.isEmpty());
    EXPECT_EQ(flushed.last(), folder) << "the folder last, after the rename";
    if (c.bytesFlushed) {
      // The logged name also proves the order. After the rename the descriptor would show as
      // EXPENSE.run, without the further dot and suffix of a temporary.
      ASSERT_EQ(flushed.size(), 2) << flushed.join(' ').toStdString();
      EXPECT_TRUE(flushed.first().startsWith(file + ".")) << "the temporary, before the rename";
    } else {
      EXPECT_EQ(flushed.size(), 1) << flushed.join(' ').toStdString();
    }
    QByteArray read;
    ASSERT_TRUE(platform::readWholeFile(file, &read));
    EXPECT_EQ(read, c.bytes);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"EXPENSE.run"});
  }
}

// A second name flushes the linked bytes before the name appears, unless the caller says
// it flushed them; the folder is flushed after the rename either way.
TEST(AtomicFile, ALinkFlushesTheBytesUnlessTheCallerFlushedThem) {
  testsupport::TestEnvironment env;
  const QString folder = env.path("data");
  const QString file = folder + "/EXPENSE.DAT";
  const QString second = folder + "/EXPENSE.bak";
  ASSERT_TRUE(platform::writeFileAtomically(file, "saved"));
  // The first round replaces nothing; in the second, the second name already shares the inode of
  // the first.
  for (const auto bytes : {platform::LinkedBytes::MayBeUnflushed, platform::LinkedBytes::Flushed}) {
    const bool flushesBytes = bytes == platform::LinkedBytes::MayBeUnflushed;
    SCOPED_TRACE(flushesBytes);
    takeFlushed();
    ASSERT_TRUE(platform::linkFileAtomically(file, second, nullptr, bytes));
    const QStringList flushed = takeFlushed();
    ASSERT_EQ(flushed.size(), flushesBytes ? 2 : 1) << flushed.join(' ').toStdString();
    // The bytes belong to one inode with several names, and the log shows the name it was opened
    // under, here the new temporary one and not EXPENSE.DAT.
    if (flushesBytes) EXPECT_TRUE(flushed.first().startsWith(second + ".")) << "the new name's temporary";
    EXPECT_EQ(flushed.last(), folder);
    EXPECT_EQ(statOf(second).st_ino, statOf(file).st_ino);
    QByteArray read;
    ASSERT_TRUE(platform::readWholeFile(second, &read));
    EXPECT_EQ(read, "saved");
  }
}
