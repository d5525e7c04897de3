#include "platform/largememory.h"

#include <sys/mman.h>

#include <cstdint>
#include <iterator>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// The large page of the common processors; elsewhere the alignment is merely generous.
constexpr std::size_t kLargePage = std::size_t(2) << 20;

std::size_t mappedSize(std::size_t bytes) { return (bytes + kLargePage - 1) & ~(kLargePage - 1); }

}  // namespace

void* allocateLarge(std::size_t bytes) {
  if (bytes < kLargeAllocationFrom) return ::operator new(bytes);
  const std::size_t size = mappedSize(bytes);
  if (size < bytes || size + kLargePage < size) throw std::bad_alloc();
  // One large page more than needed, so that an aligned run fits; the rest goes back.
  const std::size_t span = size + kLargePage;
  void* const raw = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  char* const first = static_cast<char*>(raw);
  char* const aligned = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(first) + kLargePage - 1) &
                                                ~std::uintptr_t(kLargePage - 1));
  if (aligned > first) ::munmap(first, static_cast<std::size_t>(aligned - first));
  char* const tail = aligned + size;
  if (first + span > tail) ::munmap(tail, static_cast<std::size_t>(first + span - tail));
#ifdef MADV_HUGEPAGE
  // Only a hint: where the system keeps large pages for itself, the memory is the same.
  ::madvise(aligned, size, MADV_HUGEPAGE);
#endif
  return aligned;
}

void releaseLarge(void* memory, std::size_t bytes) noexcept {
  if (!memory) return;
  if (bytes < kLargeAllocationFrom) {
    ::operator delete(memory);
    return;
  }
  ::munmap(memory, mappedSize(bytes));
}

}  // namespace platform

namespace platform {

namespace {

// Enough for the file, rows and row list of a calendar of 100,000 events.
constexpr std::size_t kSpareBytes = std::size_t(24) << 20;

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
  static Spares* s = new Spares;  // never destroyed: memory may be given back during exit
  return *s;
}

// Only mapped memory is kept: the heap reuses its own.
bool keptWhenGiven(std::size_t bytes) { return filledAtOnceSize(bytes) >= kLargeAllocationFrom; }

}  // namespace

void* takeSpare(std::size_t bytes) {
  if (keptWhenGiven(bytes)) {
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
  return allocateLarge(filledAtOnceSize(bytes));
}

void giveSpare(void* memory, std::size_t bytes) noexcept {
  if (memory && keptWhenGiven(bytes)) {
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
  releaseLarge(memory, filledAtOnceSize(bytes));
}

void releaseSpares() noexcept {
  std::vector<Spare> kept;
  {
    Spares& s = spares();
    const std::lock_guard<std::mutex> guard(s.lock);
    kept.swap(s.kept);
    s.total = 0;
  }
  for (const Spare& spare : kept) releaseLarge(spare.memory, filledAtOnceSize(spare.bytes));
}

}  // namespace platform
