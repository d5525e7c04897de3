/*
 * Supplies the desktop's time, which a replacement clock can override, and checks it every minute
 * for jumps. ClockWatcher compares it with a monotonic timer and emits clockChanged when they
 * disagree by more than five seconds.
 */
#include "shell/clock.h"

#include <ctime>
#include <utility>

namespace shell {
namespace {

std::function<platform::TimeValue()>& clockOverride() {
  static std::function<platform::TimeValue()> clock;
  return clock;
}

// How far the two clocks may drift apart before it counts as a setting of the clock.
constexpr platform::TimeValue kToleranceSeconds = 5;
constexpr int kCheckIntervalMs = 60 * 1000;

}  // namespace

platform::TimeValue desktopNow() {
  if (clockOverride()) return clockOverride()();
  const std::time_t now = std::time(nullptr);
  return now == static_cast<std::time_t>(-1) ? -1 : static_cast<platform::TimeValue>(now);
}

void setDesktopClock(std::function<platform::TimeValue()> clock) { clockOverride() = std::move(clock); }

bool clockIsUsable(platform::TimeValue now) { return now != -1 && now <= platform::lastDesktopMoment(); }

ClockWatcher::ClockWatcher(QObject* parent) : QObject(parent) {
  m_timer.setInterval(kCheckIntervalMs);
  connect(&m_timer, &QTimer::timeout, this, &ClockWatcher::check);
  m_timer.start();
  restart();
}

void ClockWatcher::restart() {
  m_monotonic.start();
  m_wallAtStart = desktopNow();
}

void ClockWatcher::check() {
  const platform::TimeValue wall = desktopNow();
  // Starting from 1000, after 60 seconds 1060 is expected; 1065 still passes and 1066 counts as a
  // change.
  const platform::TimeValue expected = m_wallAtStart + m_monotonic.elapsed() / 1000;
  const bool changed =
      wall == -1 || wall > expected + kToleranceSeconds || wall < expected - kToleranceSeconds;
  // Measuring afresh from each check keeps small drift from adding up into a false change.
  restart();
  if (changed) emit clockChanged();
}

}  // namespace shell
