#pragma once
// Memory for the rows of loaded tables. A table loaded again (after a sync, or when the
// user reopens it) would otherwise take fresh pages for all its rows, and the system
// clears every fresh page before handing it out: for a big calendar that clearing costs
// as much as the parsing. The memory of the rows freed last is therefore kept, up to a
// few tens of megabytes, and handed to the next load that needs a block of that size.
//
// Threads: any thread.
#include <cstddef>

#include "platform/largememory.h"

namespace rectables::detail {

void* takeRowMemory(std::size_t bytes);
void giveRowMemory(void* memory, std::size_t bytes) noexcept;

template <typename T>
struct RowAllocator : platform::LargeAllocator<T> {
  using value_type = T;
  RowAllocator() = default;
  template <typename U>
  RowAllocator(const RowAllocator<U>&) noexcept {}
  template <typename U>
  struct rebind {
    using other = RowAllocator<U>;
  };
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(takeRowMemory(n * sizeof(T)));
  }
  void deallocate(T* memory, std::size_t n) noexcept { giveRowMemory(memory, n * sizeof(T)); }
  template <typename U>
  bool operator==(const RowAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace rectables::detail
