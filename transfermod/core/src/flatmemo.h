#pragma once
// Answers kept by key for one import or export, in one open-addressed table: a look-up is
// a hash and a compare of the few keys that share it, with no node to allocate and no
// string to make. Imports and exports ask the same few questions (a type, a currency, a
// date, an amount) on every one of a hundred thousand records.
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace transfermod::detail {

inline uint64_t mixBits(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDULL;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ULL;
  return h ^ (h >> 33);
}

inline uint64_t hashBytes(const char* p, qsizetype n) {
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15ULL;
  uint64_t h = static_cast<uint64_t>(n) * kMul;
  while (n >= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    h = (h ^ word) * kMul;
    h ^= h >> 29;
    p += 8;
    n -= 8;
  }
  // The last 0-7 bytes in at most two loads that may overlap.
  uint64_t tail = 0;
  if (n >= 4) {
    uint32_t first, last;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + n - 4, 4);
    tail = (uint64_t(first) << 32) | last;
  } else if (n > 0) {
    const auto b = [p](qsizetype i) { return uint64_t(static_cast<unsigned char>(p[i])); };
    tail = (b(0) << 16) | (b(n / 2) << 8) | b(n - 1);
  }
  return mixBits(h ^ tail);
}

// Whether n bytes are the same; the short keys the memos hold (a date, a type, an amount)
// are compared in at most two loads each, which may overlap, instead of a call.
inline bool sameBytes(const char* a, const char* b, qsizetype n) {
  if (n > 16) return std::memcmp(a, b, static_cast<size_t>(n)) == 0;
  if (n >= 8) {
    uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, a, 8);
    std::memcpy(&b0, b, 8);
    std::memcpy(&a1, a + n - 8, 8);
    std::memcpy(&b1, b + n - 8, 8);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  if (n >= 4) {
    uint32_t a0, a1, b0, b1;
    std::memcpy(&a0, a, 4);
    std::memcpy(&b0, b, 4);
    std::memcpy(&a1, a + n - 4, 4);
    std::memcpy(&b1, b + n - 4, 4);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
  }
  for (qsizetype i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Bytes as a key: a view whose bytes stay where they are while the memo lives (the
// loaded source of an import).
struct BytesKey {
  uint64_t operator()(QByteArrayView bytes) const { return hashBytes(bytes.data(), bytes.size()); }
  bool operator()(QByteArrayView a, QByteArrayView b) const {
    return a.size() == b.size() && sameBytes(a.data(), b.data(), a.size());
  }
};

// A number as a key.
struct NumberKey {
  uint64_t operator()(int64_t n) const { return mixBits(static_cast<uint64_t>(n)); }
  bool operator()(int64_t a, int64_t b) const { return a == b; }
};

// A code and a text as a key (a currency and an amount).
struct CodeTextKey {
  uint64_t operator()(const std::pair<int, QString>& k) const {
    return hashBytes(reinterpret_cast<const char*>(k.second.utf16()), k.second.size() * 2) ^
           mixBits(static_cast<uint32_t>(k.first));
  }
  bool operator()(const std::pair<int, QString>& a, const std::pair<int, QString>& b) const {
    return a.first == b.first && a.second == b.second;
  }
};

// KeyOps hashes a key and compares two.
template <typename Key, typename T, typename KeyOps>
class FlatMemo {
 public:
  // The answer for the key; make() gives it the first time. The reference holds until
  // the next insertion.
  template <typename Make>
  T& get(const Key& key, Make&& make) {
    const uint64_t hash = KeyOps()(key);
    if (Slot* slot = lookUp(key, hash)) return slot->value;
    return insert(key, hash, make());
  }
  // Only looks up: null when the key has no answer yet.
  T* find(const Key& key) {
    Slot* slot = lookUp(key, KeyOps()(key));
    return slot ? &slot->value : nullptr;
  }
  T& insert(const Key& key, T value) { return insert(key, KeyOps()(key), std::move(value)); }
  qsizetype size() const { return m_count; }

 private:
  struct Slot {
    uint64_t hash = 0;
    bool used = false;
    Key key{};
    T value{};
  };

  Slot* lookUp(const Key& key, uint64_t hash) {
    if (m_slots.empty()) return nullptr;
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = m_slots[i];
      if (!slot.used) return nullptr;
      if (slot.hash == hash && KeyOps()(slot.key, key)) return &slot;
    }
  }

  T& insert(const Key& key, uint64_t hash, T value) {
    if (2 * (m_count + 1) > static_cast<qsizetype>(m_slots.size())) grow();
    ++m_count;
    return place(Slot{hash, true, key, std::move(value)}).value;
  }

  Slot& place(Slot&& slot) {
    const size_t mask = m_slots.size() - 1;
    size_t i = slot.hash & mask;
    while (m_slots[i].used) i = (i + 1) & mask;
    m_slots[i] = std::move(slot);
    return m_slots[i];
  }

  void grow() {
    std::vector<Slot> old(m_slots.empty() ? 16 : 2 * m_slots.size());
    old.swap(m_slots);
    for (Slot& slot : old)
      if (slot.used) place(std::move(slot));
  }

  std::vector<Slot> m_slots;
  qsizetype m_count = 0;
};

template <typename T>
using BytesMemo = FlatMemo<QByteArrayView, T, BytesKey>;

}  // namespace transfermod::detail
