/*
 * Checks that a named guard admits one holder at a time, both between processes and between guards
 * in one process. The helper program plays the other process: it prints its result, and one that
 * acquired the name keeps it until its stdin delivers a line or closes. The tests therefore read
 * that first line before trying the name themselves. Each test creates its TestEnvironment first,
 * so lock files land in a private runtime folder.
 */
#include "platform/singleinstance.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "platform/paths.h"
#include "testsupport/testenv.h"

namespace {

using Result = platform::SingleInstanceGuard::Result;

QString helperPath() { return QCoreApplication::applicationDirPath() + "/singleinstance_helper"; }

// Starts the helper on `name` and gives its first line of output.
QByteArray startHolder(QProcess& process, const QString& name) {
  process.start(helperPath(), {name});
  // Both fallback texts differ from anything the helper prints, so the caller's comparison with
  // "acquired" fails and shows which step went wrong.
  if (!process.waitForStarted(10000)) return "not started";
  if (!process.waitForReadyRead(10000)) return "no output";
  return process.readLine().trimmed();
}

TEST(SingleInstanceGuard, OneHolderAtATimeAcrossProcesses) {
  testsupport::TestEnvironment env;
  QProcess first;
  ASSERT_EQ(startHolder(first, "SkiffDesktopMutex"), "acquired");

  // A second program is refused, and so is this one.
  QProcess second;
  // A refused helper exits without reading stdin, so this one ends with nothing written to it.
  second.start(helperPath(), {"SkiffDesktopMutex"});
  ASSERT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.readAll().trimmed(), "held");
  EXPECT_EQ(second.exitCode(), 1);

  platform::SingleInstanceGuard mine("SkiffDesktopMutex");
  EXPECT_EQ(mine.tryAcquire(), Result::HeldElsewhere);
  EXPECT_FALSE(mine.isHeld());

  // Names are independent of each other, whatever characters they hold.
  platform::SingleInstanceGuard other("Brevant Conduit Manager");
  EXPECT_EQ(other.tryAcquire(), Result::Acquired);
  // Differs from the name above only in underscores for spaces. If both names led to one lock
  // file, this guard would be refused.
  platform::SingleInstanceGuard similar("Brevant_Conduit_Manager");
  EXPECT_EQ(similar.tryAcquire(), Result::Acquired);
  EXPECT_NE(other.lockFilePath(), similar.lockFilePath());

  // When the first program ends normally, the name is free again.
  first.write("quit\n");
  ASSERT_TRUE(first.waitForFinished(10000));
  // The guard that was refused earlier is reused here: a failed attempt does not spoil it for a
  // later one.
  EXPECT_EQ(mine.tryAcquire(), Result::Acquired);
  EXPECT_TRUE(mine.isHeld());
  EXPECT_TRUE(mine.lockFilePath().startsWith(env.runtimeDir() + "/"));

  QProcess third;
  third.start(helperPath(), {"SkiffDesktopMutex"});
  ASSERT_TRUE(third.waitForFinished(10000));
  EXPECT_EQ(third.readAll().trimmed(), "held");
}

TEST(SingleInstanceGuard, LockOfAProgramThatDiedIsRecovered) {
  testsupport::TestEnvironment env;
  QProcess holder;
  ASSERT_EQ(startHolder(holder, "VexlinkMutex"), "acquired");
  // The kill skips the helper's guard destructor, so the lock is left behind, unlike after the
  // "quit" line in the previous test.
  holder.kill();
  ASSERT_TRUE(holder.waitForFinished(10000));

  platform::SingleInstanceGuard mine("VexlinkMutex");
  // The dead program's lock file is still there ...
  ASSERT_EQ(
      QDir(env.runtimeDir()).entryList({"instance-VexlinkMutex.lock"}, QDir::Files | QDir::Hidden).size(), 1);
  EXPECT_EQ(mine.tryAcquire(), Result::Acquired);
  // ... and is taken over rather than refused. Another program is now kept out.
  QProcess late;
  late.start(helperPath(), {"VexlinkMutex"});
  ASSERT_TRUE(late.waitForFinished(10000));
  EXPECT_EQ(late.readAll().trimmed(), "held");
}

TEST(SingleInstanceGuard, TwoGuardsInOneProgramAndRelease) {
  testsupport::TestEnvironment env;
  platform::SingleInstanceGuard a("Install Tool");
  platform::SingleInstanceGuard b("Install Tool");
  EXPECT_EQ(a.tryAcquire(), Result::Acquired);
  EXPECT_EQ(a.tryAcquire(), Result::Acquired);  // again: still ours
  // Being in the same process gives no share in the lock: ownership belongs to the guard object,
  // so b is refused where a could repeat its call.
  EXPECT_EQ(b.tryAcquire(), Result::HeldElsewhere);
  a.release();
  EXPECT_FALSE(a.isHeld());
  EXPECT_EQ(b.tryAcquire(), Result::Acquired);
  {
    platform::SingleInstanceGuard scoped("Scoped");
    EXPECT_EQ(scoped.tryAcquire(), Result::Acquired);
  }
  platform::SingleInstanceGuard after("Scoped");
  EXPECT_EQ(after.tryAcquire(), Result::Acquired);  // the destructor let go
}

TEST(SingleInstanceGuard, RuntimeFolderOfAnotherUserIsNotUsed) {
  // Only a privileged process can give a folder away, so other users skip this test.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the folder to another user";
  testsupport::TestEnvironment env;
  ASSERT_EQ(::chown(QFile::encodeName(env.runtimeDir()).constData(), 65534, 65534), 0);
  platform::SingleInstanceGuard guard("SkiffDesktopMutex");
  EXPECT_EQ(guard.tryAcquire(), Result::Failed);
  EXPECT_TRUE(guard.errorString().contains("another user")) << guard.errorString().toStdString();
}

}  // namespace
