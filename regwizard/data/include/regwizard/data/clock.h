#pragma once
// The wizard's one clock: the time of day (the identifier, the registration state, the
// reminders), a millisecond counter (the text sinks' gap, elapsed times, the random
// identifier's seed), waiting, and a timer of the time since a start. Tests give the
// wizard a ManualClock, so nothing they check depends on the real time or takes real
// time.
#include <QtGlobal>

#include <platform/localtime.h>

#include "regwizard/data/regwizard_data_export.h"

namespace regwizard::data {

class REGWIZARD_DATA_EXPORT Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since 1970-01-01 00:00 UTC.
  virtual platform::TimeValue now() const = 0;
  // Milliseconds on a counter that never goes back (its start is arbitrary).
  virtual qint64 milliseconds() const = 0;
  // Waits this long without handling events.
  virtual void sleep(qint64 ms) = 0;
};

// The machine's clock.
class REGWIZARD_DATA_EXPORT SystemClock : public Clock {
 public:
  platform::TimeValue now() const override;
  qint64 milliseconds() const override;
  void sleep(qint64 ms) override;
};

// The program's machine clock.
REGWIZARD_DATA_EXPORT Clock& systemClock();

// A clock that moves only when told to (or when something sleeps on it).
class REGWIZARD_DATA_EXPORT ManualClock : public Clock {
 public:
  explicit ManualClock(platform::TimeValue start = 0) : ms_(start * 1000) {}

  platform::TimeValue now() const override { return ms_ / 1000; }
  qint64 milliseconds() const override { return ms_; }
  // Sleeping moves the clock on by that long and counts the time slept.
  void sleep(qint64 ms) override;

  void setNow(platform::TimeValue t) { ms_ = t * 1000; }
  void advance(qint64 ms) { ms_ += ms; }
  qint64 sleptMs() const { return slept_; }

 private:
  qint64 ms_;
  qint64 slept_ = 0;
};

// Time since it was started, on a clock.
class REGWIZARD_DATA_EXPORT Timer {
 public:
  explicit Timer(const Clock& clock);
  void start();
  long seconds() const { return static_cast<long>(elapsedMs() / 1000); }
  long minutes() const { return static_cast<long>(elapsedMs() / 60000); }
  long tenths() const { return static_cast<long>(elapsedMs() / 100); }

 private:
  qint64 elapsedMs() const;
  const Clock& clock_;
  qint64 start_ = 0;
};

}  // namespace regwizard::data
