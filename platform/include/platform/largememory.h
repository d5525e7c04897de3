#pragma once
// Memory for buffers of many megabytes that are filled once and dropped soon after: a
// loaded import file, the table of its fields, a big table's rows. The first touch of
// every ordinary page of fresh memory costs the process a page fault, and a buffer of
// tens of megabytes takes thousands of them; such buffers are therefore mapped on their
// own, aligned to the system's large page size, and offered to the system for large pages
// where it hands them out on request. Smaller requests come from the ordinary heap.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/platform_core_export.h"

namespace platform {

// Requests of this size and larger are mapped on their own; smaller ones come from the heap.
inline constexpr std::size_t kLargeAllocationFrom = std::size_t(1) << 20;

// The size to ask for memory that is written whole as soon as it is taken (a file read
// into it, a block of rows loaded into it): from a few hundred kilobytes up it is mapped
// in large pages even below kLargeAllocationFrom, since taking so much from the heap costs
// more in page faults than clearing a large page of which a part stays unused.
constexpr std::size_t filledAtOnceSize(std::size_t bytes) {
  constexpr std::size_t kWorthALargePage = std::size_t(256) << 10;
  return bytes >= kWorthALargePage && bytes < kLargeAllocationFrom ? kLargeAllocationFrom : bytes;
}

// `bytes` of memory, zero where it was mapped; throws std::bad_alloc. Give it back with
// releaseLarge and the same size.
PLATFORM_CORE_EXPORT void* allocateLarge(std::size_t bytes);
PLATFORM_CORE_EXPORT void releaseLarge(void* memory, std::size_t bytes) noexcept;

// An allocator for containers that may grow that large. Plain elements (bytes, numbers)
// made without a value are left as the memory is, so a byte buffer can be sized before it
// is written without being written twice; objects are made as with `T()`.
template <typename T>
struct LargeAllocator {
  using value_type = T;

  LargeAllocator() = default;
  template <typename U>
  LargeAllocator(const LargeAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(allocateLarge(n * sizeof(T)));
  }
  void deallocate(T* memory, std::size_t n) noexcept { releaseLarge(memory, n * sizeof(T)); }

  template <typename U>
  void construct(U* at) noexcept(noexcept(U())) {
    if constexpr (std::is_trivially_default_constructible_v<U>)
      ::new (static_cast<void*>(at)) U;
    else
      ::new (static_cast<void*>(at)) U();
  }
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }

  template <typename U>
  bool operator==(const LargeAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace platform

namespace platform {

// Memory for what a program loads again (a table's file, rows and row list, when the user
// reopens it or a sync reloads it). The system clears every fresh page before handing it
// out, which for a big table costs as much as reading it; memory given back with
// giveSpare is therefore kept, up to a few tens of megabytes, and handed to the next
// takeSpare of the same size. Sizes are taken as filledAtOnceSize takes them. Memory from
// takeSpare holds whatever it held; give it back with giveSpare and the same size.
// Threads: any thread.
PLATFORM_CORE_EXPORT void* takeSpare(std::size_t bytes);
PLATFORM_CORE_EXPORT void giveSpare(void* memory, std::size_t bytes) noexcept;
// Gives every kept spare back to the system: for a program that may now wait long before
// it loads again (the sync manager between handhelds).
PLATFORM_CORE_EXPORT void releaseSpares() noexcept;

// An allocator through takeSpare and giveSpare, making objects as LargeAllocator does.
template <typename T>
struct SpareAllocator : LargeAllocator<T> {
  using value_type = T;
  SpareAllocator() = default;
  template <typename U>
  SpareAllocator(const SpareAllocator<U>&) noexcept {}
  template <typename U>
  struct rebind {
    using other = SpareAllocator<U>;
  };
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(takeSpare(n * sizeof(T)));
  }
  void deallocate(T* memory, std::size_t n) noexcept { giveSpare(memory, n * sizeof(T)); }
  template <typename U>
  bool operator==(const SpareAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace platform
