#pragma once
// The record ids a pass has met, to tell a handheld record whose id came before: open
// addressing in one array, since a pass meets every record of a database and a heap node
// an id costs more than the look-up.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace conduitmonitor {

class IdSet {
 public:
  // Adds the id; false when it was there already. Id 0 is never held (records without
  // an id are each a record of their own).
  bool insert(uint32_t id);
  // Room for about this many ids without growing.
  void reserve(size_t ids);

 private:
  void grow(size_t slots);
  std::vector<uint32_t> slots_;  // 0 marks a free slot
  size_t count_ = 0;
};

}  // namespace conduitmonitor
