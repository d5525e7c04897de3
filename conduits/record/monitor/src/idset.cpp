/*
 * Keeps non-zero ids in a power-of-two table, stepping from the hashed slot to the next until the
 * id or a free slot turns up.
 */
#include "idset.h"

#include <algorithm>

namespace conduitmonitor {

namespace {
// Spreads ids that differ in their low bits only over the whole table.
size_t slotOf(uint32_t id, size_t mask) { return size_t((uint64_t(id) * 0x9E3779B97F4A7C15u) >> 32) & mask; }
}  // namespace

bool IdSet::insert(uint32_t id) {
  if (id == 0) return true;
  // At least half the slots stay free, so the probe below ends; the 33rd id takes 64 slots to 128.
  if ((count_ + 1) * 2 > slots_.size()) grow(std::max<size_t>(64, slots_.size() * 2));
  const size_t mask = slots_.size() - 1;
  for (size_t i = slotOf(id, mask);; i = (i + 1) & mask) {
    if (slots_[i] == id) return false;
    if (slots_[i] == 0) {
      slots_[i] = id;
      ++count_;
      return true;
    }
  }
}

void IdSet::reserve(size_t ids) {
  size_t slots = 64;
  while (slots < 2 * ids) slots *= 2;
  if (slots > slots_.size()) grow(slots);
}

void IdSet::grow(size_t slots) {
  // An id's slot depends on the table size, so each is inserted afresh.
  std::vector<uint32_t> held = std::move(slots_);
  slots_.assign(slots, 0);
  count_ = 0;
  for (const uint32_t id : held)
    if (id != 0) insert(id);
}

}  // namespace conduitmonitor
