#pragma once
// A FileLock held by another process (filelock_helper, built into the tests folder next
// to every test program), for tests of what a second program sees while it is held and
// once the holder is killed. A test target using it depends on filelock_helper.
#include <QCoreApplication>
#include <QProcess>
#include <QString>

namespace testsupport {

class LockHolder {
 public:
  // Starts the holder; true once it says it holds the lock.
  bool start(const QString& lockPath) {
    process.start(QCoreApplication::applicationDirPath() + "/filelock_helper", {lockPath});
    if (!process.waitForStarted(10000) || !process.waitForReadyRead(10000)) return false;
    return process.readLine().trimmed() == "locked";
  }
  // Ends it with SIGKILL: no chance to release anything.
  bool kill() {
    process.kill();
    return process.waitForFinished(10000);
  }
  ~LockHolder() {
    if (process.state() != QProcess::NotRunning) kill();
  }
  QProcess process;
};

}  // namespace testsupport
