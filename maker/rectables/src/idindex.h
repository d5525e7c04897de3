#pragma once
// A table's rows by record id: (id, position) pairs in one open-addressing array, so that
// a look-up (a sync looks up every record it reads) costs a hash and a short probe, and
// making the index costs no allocation a row. Ids may repeat; positions are unique.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace rectables::detail {

class RowIdIndex {
 public:
  // Empty, with room for `rows` pairs before it grows.
  void reset(size_t rows);
  void add(uint32_t id, long position);
  void remove(uint32_t id, long position);
  // The lowest position holding id for which accept(position) is true; -1 for none.
  template <class Accept>
  long first(uint32_t id, Accept accept) const {
    long best = -1;
    if (m_slots.empty()) return best;
    for (size_t i = home(id);; i = (i + 1) & m_mask) {
      const Slot& s = m_slots[i];
      if (s.position < 0) return best;
      if (s.id == id && (best < 0 || s.position < best) && accept(static_cast<long>(s.position)))
        best = s.position;
    }
  }

 private:
  struct Slot {
    uint32_t id;
    int32_t position;  // -1: empty (a table holds at most a million rows)
  };
  size_t home(uint32_t id) const {
    return static_cast<size_t>((uint64_t(id) * 0x9E3779B97F4A7C15ull) >> m_shift) & m_mask;
  }
  void grow();

  std::vector<Slot> m_slots;
  size_t m_mask = 0;
  unsigned m_shift = 64;
  size_t m_used = 0;
};

}  // namespace rectables::detail
