/*
 * Runs the orvo-handheld program as a child process and gathers what it prints in output_, so that
 * a test can wait for a line, let the run end or kill it. The waits are QProcess's blocking ones
 * and need no event loop. waitForLine reads standard output line by line; finish and killNow add
 * what is left of both streams.
 */
#include "testkit/handheldprocess.h"

#include <QElapsedTimer>

#include "testsupport/testenv.h"

namespace simtest {

HandheldProcess::HandheldProcess(const QString& deviceFolder, const QStringList& syncArgs) {
  process_.setProgram(testsupport::builtProgram("orvo-handheld"));
  process_.setArguments(QStringList{"--device", deviceFolder, "sync"} + syncArgs);
  process_.start();
}

HandheldProcess::~HandheldProcess() {
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(3000);
  }
}

QString HandheldProcess::ptyPath() { return waitForLine(QStringLiteral("pty: ")); }

// The ten seconds cover the whole call, not each line. Lines passed over are used up: a later call
// cannot find them, though output_ keeps them.
QString HandheldProcess::waitForLine(const QString& prefix) {
  QElapsedTimer t;
  t.start();
  while (!t.hasExpired(10000)) {
    while (process_.canReadLine()) {
      const QString line = QString::fromLocal8Bit(process_.readLine()).trimmed();
      output_ += line + "\n";
      if (line.startsWith(prefix)) return line.mid(prefix.size());
    }
    // Looked at only once the buffered lines are used up, so a line printed just before the exit
    // is still found.
    if (process_.state() == QProcess::NotRunning) break;
    process_.waitForReadyRead(100);
  }
  return {};
}

int HandheldProcess::finish() {
  // An end that an event loop has seen already counts.
  if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(30000)) return -1;
  output_ += QString::fromLocal8Bit(process_.readAllStandardOutput() + process_.readAllStandardError());
  return process_.exitCode();
}

void HandheldProcess::killNow() {
  process_.kill();
  process_.waitForFinished(10000);
  output_ += QString::fromLocal8Bit(process_.readAllStandardOutput() + process_.readAllStandardError());
}

}  // namespace simtest
