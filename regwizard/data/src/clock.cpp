/*
 * Implements the real clock, the manual one and a timer that subtracts two readings of whichever
 * clock it was given.
 */
#include "regwizard/data/clock.h"

#include <QElapsedTimer>
#include <QThread>

namespace regwizard::data {

platform::TimeValue SystemClock::now() const { return platform::currentTime(); }

qint64 SystemClock::milliseconds() const {
  // Started by the first call, so readings count from then.
  static const QElapsedTimer started = [] {
    QElapsedTimer timer;
    timer.start();
    return timer;
  }();
  return started.elapsed();
}

void SystemClock::sleep(qint64 ms) {
  // A negative wait would become a huge unsigned one.
  if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

Clock& systemClock() {
  static SystemClock clock;
  return clock;
}

void ManualClock::sleep(qint64 ms) {
  if (ms <= 0) return;
  ms_ += ms;
  slept_ += ms;
}

Timer::Timer(const Clock& clock) : clock_(clock) { start(); }

void Timer::start() { start_ = clock_.milliseconds(); }

qint64 Timer::elapsedMs() const { return clock_.milliseconds() - start_; }

}  // namespace regwizard::data
