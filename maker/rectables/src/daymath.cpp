#include "daymath.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace rectables::detail {

int32_t dayFromCivil(int y, int m, int d) { return platform::civilDayNumber(y, m, d); }

void civilFromDay(int32_t dn, int* year, int* month, int* day) { platform::civilDate(dn, year, month, day); }

int daysInMonthOf(int year, int month) { return platform::daysInMonth(year, month); }

namespace {

// Local midnights of every day from 1969-12-30 to 2032-01-02: the desktop range with a
// margin on both sides so that every time value inside the range finds its day. Worked
// out by blocks of days when a day of the block is first asked for: a program that shows
// one week does not wait for sixty years of them.
constexpr int32_t kFirstTableDay = -2;
const int32_t kLastTableDay = dayFromCivil(2032, 1, 2);
constexpr size_t kBlockDays = 64;

class DayTable {
 public:
  explicit DayTable(const char* tz)
      : zoneSet(tz != nullptr),
        zone(tz ? tz : ""),
        midnights_(static_cast<size_t>(kLastTableDay - kFirstTableDay + 1)),
        filled_(std::make_unique<std::atomic<bool>[]>((midnights_.size() + kBlockDays - 1) / kBlockDays)) {}

  size_t size() const { return midnights_.size(); }
  // The local midnight of the table's day `index` (day - kFirstTableDay).
  TimeValue at(size_t index) const {
    const size_t block = index / kBlockDays;
    if (!filled_[block].load(std::memory_order_acquire)) fill(block);
    return midnights_[index];
  }

  const bool zoneSet;
  const std::string zone;

 private:
  void fill(size_t block) const {
    std::lock_guard<std::mutex> lock(fillMutex_);
    if (filled_[block].load(std::memory_order_relaxed)) return;
    const size_t end = std::min(midnights_.size(), (block + 1) * kBlockDays);
    for (size_t i = block * kBlockDays; i < end; ++i) {
      int y, m, d;
      civilFromDay(static_cast<int32_t>(i) + kFirstTableDay, &y, &m, &d);
      midnights_[i] = platform::makeLocal(y, m, d);
    }
    filled_[block].store(true, std::memory_order_release);
  }

  mutable std::vector<TimeValue> midnights_;
  std::unique_ptr<std::atomic<bool>[]> filled_;
  mutable std::mutex fillMutex_;
};

std::mutex gMutex;
std::shared_ptr<const DayTable> gTable;

std::shared_ptr<const DayTable> currentTable(const char* tz) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (gTable && gTable->zoneSet == (tz != nullptr) && (!tz || gTable->zone == tz)) return gTable;
  // The conversions of the table must see the zone just read, not the last one tzset() saw.
  tzset();
  gTable = std::make_shared<DayTable>(tz);
  return gTable;
}

}  // namespace

// The zone is read on every conversion, and conversions come by the hundred thousand (an
// import sets a date on each record): each thread keeps where TZ stood (see ZonePlace).
const char* zoneVariable(ZonePlace& z) {
  char** const env = environ;
  if (env && env == z.env) {
    if (z.found ? env[z.index] == z.entry
                : env[z.index] == nullptr && (z.index == 0 || env[z.index - 1] == z.entry))
      return z.found ? z.entry + 3 : nullptr;
  }
  z = ZonePlace{};
  z.env = env;
  if (!env) return nullptr;
  size_t i = 0;
  for (; env[i]; ++i) {
    if (std::strncmp(env[i], "TZ=", 3) == 0) {
      z.index = i;
      z.entry = env[i];
      z.found = true;
      return env[i] + 3;
    }
  }
  z.index = i;
  z.entry = i > 0 ? env[i - 1] : nullptr;
  return nullptr;
}

namespace {

// The table of the zone in force, kept by each thread for as long as TZ names the same
// entry (the same text). One thread-local object: each one costs a look-up per call.
struct ThreadTable {
  ZonePlace place;
  const char* tz = nullptr;
  std::shared_ptr<const DayTable> table;
};
thread_local ThreadTable tlsTable;

const DayTable& tableNow() {
  ThreadTable& t = tlsTable;
  const char* tz = zoneVariable(t.place);
  if (!t.table || t.tz != tz) {
    t.table = currentTable(tz);
    t.tz = tz;
  }
  return *t.table;
}

TimeValue midnightSlow(int32_t dn) {
  int y, m, d;
  civilFromDay(dn, &y, &m, &d);
  return platform::makeLocal(y, m, d);
}

}  // namespace

void primeDayTable() { tableNow(); }

TimeValue midnightOf(int32_t dn) {
  if (dn < kFirstTableDay || dn > kLastTableDay) return midnightSlow(dn);
  return tableNow().at(static_cast<size_t>(dn - kFirstTableDay));
}

int32_t dayOf(TimeValue t) {
  const DayTable& mids = tableNow();
  const TimeValue first = mids.at(0);
  const TimeValue last = mids.at(mids.size() - 1);
  if (t < first || t >= last) {
    const platform::LocalParts p = platform::splitLocal(t);
    return dayFromCivil(p.year, p.month, p.day);
  }
  // Start from the UTC day, then step to the local day that holds t (at most a step or
  // two: zone offsets stay within a day).
  int64_t guess = (t >= 0 ? t / 86400 : (t - 86399) / 86400);
  if (guess < kFirstTableDay) guess = kFirstTableDay;
  if (guess > kLastTableDay) guess = kLastTableDay;
  auto idx = static_cast<size_t>(guess - kFirstTableDay);
  while (idx + 1 < mids.size() && mids.at(idx + 1) <= t) ++idx;
  while (idx > 0 && mids.at(idx) > t) --idx;
  return static_cast<int32_t>(idx) + kFirstTableDay;
}

int32_t lastDesktopDay() {
  static const int32_t day = dayFromCivil(platform::kLastDesktopYear, 12, 31);
  return day;
}

}  // namespace rectables::detail
