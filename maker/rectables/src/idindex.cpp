#include "idindex.h"

#include <bit>
#include <utility>

namespace rectables::detail {

void RowIdIndex::reset(size_t rows) {
  // At most half full: probes stay short.
  const size_t size = std::bit_ceil(std::max<size_t>(2 * rows, 16));
  m_slots.assign(size, Slot{0, -1});
  m_mask = size - 1;
  m_shift = 64 - static_cast<unsigned>(std::countr_zero(size));
  m_used = 0;
}

void RowIdIndex::grow() {
  std::vector<Slot> old = std::move(m_slots);
  reset(old.size());
  for (const Slot& s : old)
    if (s.position >= 0) add(s.id, s.position);
}

void RowIdIndex::add(uint32_t id, long position) {
  if (2 * (m_used + 1) > m_slots.size()) grow();
  size_t i = home(id);
  while (m_slots[i].position >= 0) i = (i + 1) & m_mask;
  m_slots[i] = Slot{id, static_cast<int32_t>(position)};
  ++m_used;
}

void RowIdIndex::remove(uint32_t id, long position) {
  if (m_slots.empty()) return;
  size_t i = home(id);
  while (m_slots[i].position >= 0 && !(m_slots[i].id == id && m_slots[i].position == position))
    i = (i + 1) & m_mask;
  if (m_slots[i].position < 0) return;
  // Pairs after it in its run move back into the gap when their home is not between the
  // gap and them, so that every pair stays reachable from its home.
  for (size_t j = (i + 1) & m_mask; m_slots[j].position >= 0; j = (j + 1) & m_mask) {
    const size_t k = home(m_slots[j].id);
    const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
    if (!stays) {
      m_slots[i] = m_slots[j];
      i = j;
    }
  }
  m_slots[i] = Slot{0, -1};
  --m_used;
}

}  // namespace rectables::detail
