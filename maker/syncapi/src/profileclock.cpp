/*
 * Times work with pauses left out and logs the readings in seconds. Starting resets the count,
 * pausing freezes it, resuming adds the gap to a running total, and ending prints the result. The
 * log level and the replaceable time source are shared by all clock objects.
 */
#include <QLoggingCategory>
#include <QString>
#include <atomic>
#include <chrono>

#include "syncapi/syncapi.h"
#include "syncapi/testing.h"

// The library's logging category, "orvo.syncapi": the timing lines of a debug level.
Q_LOGGING_CATEGORY(lcSyncapi, "orvo.syncapi", QtInfoMsg)

namespace {

std::atomic<int> gLevel{0};
std::atomic<int64_t (*)()> gClock{nullptr};

int64_t nowNs() {
  if (auto clock = gClock.load()) return clock();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void syncapi::testing::setClock(int64_t (*nowNs)()) { gClock = nowNs; }

CProfileClock::CProfileClock(int level) {
  // Zero or a negative level leaves the shared level alone; SetLogLevel can turn logging off.
  if (level > 0) gLevel = level;
}

void CProfileClock::SetLogLevel(int level) { gLevel = level; }

void CProfileClock::StartClock(const char* label) {
  startNs_ = nowNs();
  pausedNs_ = 0;
  running_ = true;
  paused_ = false;
  line(label, "started");
}

void CProfileClock::PauseClock(const char* label) {
  if (!running_ || paused_) return;
  paused_ = true;
  pauseStartNs_ = nowNs();
  line(label, "paused");
}

void CProfileClock::ResumeClock(const char* label) {
  if (!running_ || !paused_) return;
  // Started at 0 s, paused at 2 s and resumed at 5 s, this adds 3 s, so the reading at 6 s is 3 s.
  pausedNs_ += nowNs() - pauseStartNs_;
  paused_ = false;
  line(label, "resumed");
}

void CProfileClock::EndClock(const char* label) {
  if (!running_) return;
  if (paused_) ResumeClock(nullptr);
  // Must come before running_ is cleared, or Elapsed would give 0.
  line(label, nullptr);
  running_ = false;
}

double CProfileClock::Elapsed() const {
  if (!running_) return 0.0;
  const int64_t end = paused_ ? pauseStartNs_ : nowNs();
  return static_cast<double>(end - startNs_ - pausedNs_) / 1e9;
}

void CProfileClock::line(const char* label, const char* what) const {
  if (gLevel <= 0 || !label) return;
  const QString text =
      what ? QStringLiteral("%1 (%2 at %3 s)")
                 .arg(QString::fromUtf8(label), QLatin1String(what))
                 .arg(Elapsed(), 0, 'f', 3)
           : QStringLiteral("%1: %2 s").arg(QString::fromUtf8(label)).arg(Elapsed(), 0, 'f', 3);
  qCInfo(lcSyncapi).noquote() << text;
}
