#pragma once
// The vexlink program as a process, for the tests that run it: started with arguments
// (and environment variables of its own), its window waited for, closed as the desktop
// closes it; and the event loop served until something holds.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/ipc.h"
#include "testsupport/testenv.h"

namespace vxtest {

// Runs the event loop until `done` holds or the time is up (a guard only).
inline bool serveUntil(const std::function<bool()>& done, int ms = 30000) {
  QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

class Vexlink {
 public:
  explicit Vexlink(const QStringList& args = {}, const QProcessEnvironment& extra = {}) {
    process.setProgram(testsupport::builtProgram("vexlink"));
    process.setArguments(args);
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!extra.isEmpty()) {
      QProcessEnvironment vars = QProcessEnvironment::systemEnvironment();
      for (const QString& name : extra.keys()) vars.insert(name, extra.value(name));
      process.setProcessEnvironment(vars);
    }
    process.start();
  }
  ~Vexlink() {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(5000);
    }
  }
  // Waits until the manager's window answers.
  bool waitForWindow() {
    return serveUntil([this] {
             return process.state() == QProcess::NotRunning || bool(platform::FindWindow("Albatross"));
           }) &&
           process.state() != QProcess::NotRunning;
  }
  // Asks it to close (code 1) and waits for the end; its exit code.
  int close() {
    platform::SendMessage(platform::FindWindow("Albatross"), 0xBEC5, 1, 0, 10000);
    if (!process.waitForFinished(20000)) return -1;
    return process.exitCode();
  }
  QString output() { return QString::fromLocal8Bit(process.readAll()); }
  QProcess process;
};

}  // namespace vxtest
