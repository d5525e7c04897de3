/*
 * Talks to the manager program through its window, which is looked up by class name again for each
 * request, so a manager that has started or quit in the meantime is noticed. start runs the
 * program and then polls until the manager answers or the time is up.
 */
#include "shell/managerlink.h"

#include <QApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QThread>

#include "deskcore/deskmessages.h"
#include "platform/ipc.h"
#include "shell/launch.h"

namespace shell::manager {
namespace {

platform::RemoteWindow window() { return platform::FindWindow(QString::fromLatin1(kWindowClass)); }

bool answersAt(const platform::RemoteWindow& w) {
  if (!w) return false;
  const auto answer = platform::SendMessage(w, WM_VEXLINK_CONTROL, kPresence, 0);
  // A manager that is up answers with the number of the control message itself; silence or another
  // value counts as no manager.
  return answer && *answer == platform::LRESULT(WM_VEXLINK_CONTROL);
}

}  // namespace

bool exists() { return !window().isNull(); }

bool answers() { return answersAt(window()); }

bool isBusy() {
  const platform::RemoteWindow w = window();
  // A manager that does not answer is reported as not busy.
  if (!answersAt(w)) return false;
  const auto answer = platform::SendMessage(w, WM_VEXLINK_CONTROL, kBusyQuery, 0);
  return answer && *answer == -1;
}

void requestClose() {
  const platform::RemoteWindow w = window();
  if (w) platform::SendMessage(w, WM_VEXLINK_CONTROL, kClose, 0);
}

bool postRequest(unsigned code, int userId) {
  const platform::RemoteWindow w = window();
  return w && platform::PostMessage(w, WM_VEXLINK_CONTROL, code, userId);
}

bool start(const QString& program, int waitMs) {
  if (program.isEmpty() || !startProgram(program, {}).started) return false;
  // The wait cursor needs a QApplication; under a plain QCoreApplication it is left out.
  const bool cursor = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
  if (cursor) QApplication::setOverrideCursor(Qt::WaitCursor);
  const QDeadlineTimer deadline(waitMs);
  bool up = false;
  // The manager is asked before the clock is checked, so even a wait of 0 gets one try.
  while (!(up = answers()) && !deadline.hasExpired()) {
    // User input is held back, so no command can be started in the middle of the wait.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    QThread::msleep(20);
  }
  if (cursor) QApplication::restoreOverrideCursor();
  return up;
}

}  // namespace shell::manager
