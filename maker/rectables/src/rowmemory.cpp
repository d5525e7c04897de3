#include "rowmemory.h"

#include <mutex>
#include <vector>

namespace rectables::detail {

namespace {

// Enough for the rows of a calendar of 100,000 events.
constexpr std::size_t kSpareBytes = std::size_t(24) << 20;
// Smaller blocks come from the ordinary heap, which reuses its memory anyway.
constexpr std::size_t kSmallestKept = std::size_t(1) << 20;

struct Spare {
  void* memory;
  std::size_t bytes;
};

struct Spares {
  std::mutex lock;
  std::vector<Spare> kept;
  std::size_t total = 0;
};

Spares& spares() {
  static Spares* s = new Spares;  // never destroyed: rows may be freed during exit
  return *s;
}

}  // namespace

void* takeRowMemory(std::size_t bytes) {
  if (bytes >= kSmallestKept) {
    Spares& s = spares();
    const std::lock_guard<std::mutex> guard(s.lock);
    for (auto it = s.kept.rbegin(); it != s.kept.rend(); ++it) {
      if (it->bytes != bytes) continue;
      void* const memory = it->memory;
      s.total -= bytes;
      s.kept.erase(std::next(it).base());
      return memory;
    }
  }
  // A block's rows are all made as it is taken (see makeRowBlock).
  return platform::allocateLarge(platform::filledAtOnceSize(bytes));
}

void giveRowMemory(void* memory, std::size_t bytes) noexcept {
  if (memory && bytes >= kSmallestKept) {
    Spares& s = spares();
    const std::lock_guard<std::mutex> guard(s.lock);
    if (s.total + bytes <= kSpareBytes) {
      try {
        s.kept.push_back({memory, bytes});
        s.total += bytes;
        return;
      } catch (const std::bad_alloc&) {
        // No room to note it: it goes back to the system below.
      }
    }
  }
  platform::releaseLarge(memory, platform::filledAtOnceSize(bytes));
}

}  // namespace rectables::detail
