#pragma once
// The desktop's clock: the time the start-up check and the running check read (tests
// put another in its place), whether a time is one the desktop can run with, and a
// watcher that notices when the system clock is set.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

#include "platform/localtime.h"
#include "shell/shell_export.h"

namespace shell {

// The current time; -1 when the system cannot give it.
SHELL_EXPORT platform::TimeValue desktopNow();
// Tests: the clock to read from now on (an empty function restores the system's).
SHELL_EXPORT void setDesktopClock(std::function<platform::TimeValue()> clock);

// The desktop runs only with a valid time up to 2031-12-31 23:59:59 local time.
SHELL_EXPORT bool clockIsUsable(platform::TimeValue now);

// Compares the wall clock with the monotonic clock once a minute; when they drifted
// apart by more than a few seconds, the system clock was set and clockChanged comes.
class SHELL_EXPORT ClockWatcher : public QObject {
  Q_OBJECT
 public:
  explicit ClockWatcher(QObject* parent = nullptr);
  // One comparison now (what the timer does each minute).
  void check();

 signals:
  void clockChanged();

 private:
  void restart();

  QTimer m_timer;
  QElapsedTimer m_monotonic;
  platform::TimeValue m_wallAtStart = 0;
};

}  // namespace shell
