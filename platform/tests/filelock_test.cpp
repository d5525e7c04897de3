/*
 * Checks who may hold a FileLock and what a refused attempt reports. Rivals are a second object in
 * the same process and a separate holder that gets killed. Further cases start from leftover lock
 * files, a missing folder and a symbolic link, and tell Busy, where someone else holds the lock,
 * from Failed, where it cannot be taken at all.
 */
#include "platform/filelock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "testsupport/lockholder.h"
#include "testsupport/testenv.h"

using platform::FileLock;

TEST(FileLock, TwoObjectsExcludeEachOtherAndUnlockLetsTheNextIn) {
  testsupport::TestEnvironment env;
  const QString path = env.path("a.lock");
  FileLock a(path);
  FileLock b(path);
  ASSERT_TRUE(a.tryLock());
  EXPECT_TRUE(a.tryLock());  // again: still ours
  // The lock belongs to the object, not to the process: a lock owned by the process, such as a
  // POSIX record lock, would let b in here.
  EXPECT_FALSE(b.tryLock());
  EXPECT_EQ(b.error(), FileLock::Error::Busy);
  EXPECT_TRUE(b.errorString().contains(path)) << b.errorString().toStdString();
  a.unlock();
  EXPECT_FALSE(a.isLocked());
  EXPECT_TRUE(b.tryLock());
  // The lock file stays, private to this user.
  struct stat st {};
  ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
  // The mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(FileLock, AHolderKilledAtAnyMomentHoldsUpNoOne) {
  testsupport::TestEnvironment env;
  const QString path = env.path("settings.lock");
  testsupport::LockHolder holder;
  ASSERT_TRUE(holder.start(path));
  FileLock mine(path);
  // A short wait that must end in Busy while the holder lives.
  EXPECT_FALSE(mine.tryLock(20));
  EXPECT_EQ(mine.error(), FileLock::Error::Busy);
  ASSERT_TRUE(holder.kill());
  // No age to wait for: the lock went with the process.
  EXPECT_TRUE(mine.tryLock(0)) << mine.errorString().toStdString();
}

TEST(FileLock, ALockFileLeftEmptyOrFullOfAnOldOwnerIsNoObstacle) {
  testsupport::TestEnvironment env;
  // The contents of the file carry no meaning: neither an empty file nor lines that look like an
  // owner's record may block the lock.
  for (const QByteArray& leftover : {QByteArray(), QByteArray("4711\nhost\nprogram\n")}) {
    const QString path = env.path("left.lock");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(leftover);
    // Closed first, so that the leftover is really in the file when the lock is tried.
    f.close();
    FileLock lock(path);
    EXPECT_TRUE(lock.tryLock(0)) << lock.errorString().toStdString();
  }
}

TEST(FileLock, FailuresNameTheFileAndTheReason) {
  testsupport::TestEnvironment env;
  const QString missingFolder = env.root() + "/no/such/folder/x.lock";
  FileLock nowhere(missingFolder);
  EXPECT_FALSE(nowhere.tryLock(1000));
  EXPECT_EQ(nowhere.error(), FileLock::Error::Failed);  // no waiting out the time
  EXPECT_TRUE(nowhere.errorString().contains(missingFolder)) << nowhere.errorString().toStdString();
  EXPECT_TRUE(nowhere.errorString().contains("No such file")) << nowhere.errorString().toStdString();

  // A link at the lock's place is not followed (it could make us create or lock any file).
  const QString link = env.path("link.lock");
  // The target does not exist, so following the link would create it; the last check shows that
  // this did not happen.
  ASSERT_EQ(::symlink(QFile::encodeName(env.path("target")).constData(), QFile::encodeName(link).constData()),
            0);
  FileLock linked(link);
  EXPECT_FALSE(linked.tryLock());
  EXPECT_EQ(linked.error(), FileLock::Error::Failed);
  EXPECT_TRUE(linked.errorString().contains("symbolic link")) << linked.errorString().toStdString();
  EXPECT_FALSE(QFile::exists(env.path("target")));
}
