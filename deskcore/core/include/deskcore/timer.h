#pragma once
// A timer object: Start sets a repeating timer on the program's event loop, and each
// tick calls OnTimerTick with the system time of the tick (milliseconds, as a 32-bit
// tick count). All timers of the program share one table from timer id to object.
#include <cstdint>

#include "deskcore/deskcore_core_export.h"

class DESKCORE_CORE_EXPORT CTimer {
 public:
  CTimer() = default;
  // A copy carries the same timer id; only the object the timer was started for is in
  // the table, so a copy going away never stops the original's timer.
  CTimer(const CTimer&) = default;
  CTimer& operator=(const CTimer&) = default;
  virtual ~CTimer();

  // 0 when already running or when no timer can be had (no event loop); else 1.
  int Start(unsigned intervalMs);
  void Stop();
  bool IsRunning() const { return m_nTimerId != 0; }
  unsigned TimerId() const { return m_nTimerId; }

  virtual void OnTimerTick(uint32_t systemTime) = 0;

  // Entries of the shared table (for tests).
  static int RunningTimerCount();

 private:
  static void StopTimer(int timerId);
  static void TimerProc(int timerId);
  friend class CTimerHost;

  unsigned m_nTimerId = 0;
};
