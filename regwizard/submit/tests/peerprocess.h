#pragma once
// A test peer of the registration service run as a separate program of the build
// (build/bin), ended when dropped.
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "testsupport/testenv.h"

namespace regwizard::submit::test {

class PeerProcess {
 public:
  PeerProcess(const QString& program, const QStringList& arguments) {
    process_.setProgram(testsupport::builtProgram(program));
    process_.setArguments(arguments);
    process_.start();
  }
  ~PeerProcess() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(3000);
  }
  PeerProcess(const PeerProcess&) = delete;
  PeerProcess& operator=(const PeerProcess&) = delete;

  // The rest of the first line of its output starting with `prefix` that was not taken
  // before; null when none came within 10 s.
  QString waitForLine(const QString& prefix) {
    QElapsedTimer t;
    t.start();
    while (!t.hasExpired(10000)) {
      for (qsizetype i = 0; i < pending_.size(); ++i)
        if (pending_[i].startsWith(prefix)) return pending_.takeAt(i).mid(prefix.size());
      if (process_.canReadLine()) {
        const QString line = QString::fromLocal8Bit(process_.readLine()).trimmed();
        output_ += line + "\n";
        pending_ << line;
        continue;
      }
      if (process_.state() == QProcess::NotRunning) break;
      process_.waitForReadyRead(100);
    }
    return {};
  }
  // Waits for the end; the exit code, -1 when it did not end within 30 s. An end that an
  // event loop (a dialog's) has seen already counts.
  int finish() {
    if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(30000)) return -1;
    output_ += QString::fromLocal8Bit(process_.readAllStandardOutput() + process_.readAllStandardError());
    return process_.exitCode();
  }
  QString output() const { return output_; }

 private:
  QProcess process_;
  QStringList pending_;
  QString output_;
};

}  // namespace regwizard::submit::test
