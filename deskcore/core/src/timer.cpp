/*
 * Delivers timer ticks to CTimer objects that have no window of their own. Start registers the
 * object under the id Qt assigns, TimerProc looks that id up on each tick, and Stop or the
 * destructor removes it again. The host belongs to the application object, so no timer can start
 * before that exists.
 */
#include "deskcore/timer.h"

#include <QCoreApplication>
#include <QHash>
#include <QObject>
#include <QTimerEvent>
#include <ctime>

// The system timers without a window: one hidden object on the UI thread receives every
// tick and hands it on by timer id.
class CTimerHost : public QObject {
 public:
  static CTimerHost* instance() {
    static CTimerHost* host = nullptr;
    if (!host && QCoreApplication::instance()) host = new CTimerHost(QCoreApplication::instance());
    return host;
  }
  QHash<int, CTimer*> table;

 protected:
  void timerEvent(QTimerEvent* event) override { CTimer::TimerProc(event->timerId()); }

 private:
  using QObject::QObject;
};

namespace {
// The millisecond count wraps to 0 after 2^32 ms, about 49.7 days, so intervals must be taken by
// unsigned subtraction.
uint32_t tickCount() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
}
}  // namespace

CTimer::~CTimer() { Stop(); }

int CTimer::Start(unsigned intervalMs) {
  // A running timer is not restarted: it keeps its interval and the caller gets 0.
  if (m_nTimerId) return 0;
  CTimerHost* host = CTimerHost::instance();
  if (!host) return 0;
  const int id = host->startTimer(static_cast<int>(intervalMs));
  if (id == 0) return 0;
  host->table.insert(id, this);
  m_nTimerId = static_cast<unsigned>(id);
  return 1;
}

void CTimer::Stop() {
  if (!m_nTimerId) return;
  CTimerHost* host = CTimerHost::instance();
  const int id = static_cast<int>(m_nTimerId);
  m_nTimerId = 0;
  // The id is killed only while the table still maps it to this object.
  if (host && host->table.value(id) == this) StopTimer(id);
}

void CTimer::StopTimer(int timerId) {
  if (CTimerHost* host = CTimerHost::instance()) {
    host->killTimer(timerId);
    host->table.remove(timerId);
  }
}

void CTimer::TimerProc(int timerId) {
  CTimerHost* host = CTimerHost::instance();
  const auto it = host->table.constFind(timerId);
  if (it == host->table.constEnd()) {
    host->killTimer(timerId);  // a tick nobody owns
    return;
  }
  if (!*it) {
    StopTimer(timerId);
    return;
  }
  (*it)->OnTimerTick(tickCount());
}

int CTimer::RunningTimerCount() {
  CTimerHost* host = CTimerHost::instance();
  return host ? static_cast<int>(host->table.size()) : 0;
}
