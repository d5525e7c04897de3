#pragma once
// Answers kept by key for one import or export, in one open-addressed table: a look-up is
// a hash and a compare of the few keys that share it, with no node to allocate and no
// string to make. Imports and exports ask the same few questions (a type, a currency, a
// date, an amount) on every one of a hundred thousand records.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstring>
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

// Whether the first and the last sizeof(Word) of n bytes (at least that many) are the
// same: two loads a side, which may overlap.
template <typename Word>
bool sameEnds(const char* a, const char* b, qsizetype n) {
  Word a0, a1, b0, b1;
  std::memcpy(&a0, a, sizeof(Word));
  std::memcpy(&b0, b, sizeof(Word));
  std::memcpy(&a1, a + n - sizeof(Word), sizeof(Word));
  std::memcpy(&b1, b + n - sizeof(Word), sizeof(Word));
  return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

// Whether n bytes are the same; the short keys the memos hold (a date, a type, an amount)
// are compared without a call.
inline bool sameBytes(const char* a, const char* b, qsizetype n) {
  if (n > 16) return std::memcmp(a, b, static_cast<size_t>(n)) == 0;
  if (n >= 8) return sameEnds<uint64_t>(a, b, n);
  if (n >= 4) return sameEnds<uint32_t>(a, b, n);
  for (qsizetype i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Bytes as a key. A memo keeps a short key's bytes in place, so that a look-up reads
// nothing beyond the memo, and a longer key's bytes in a copy of its own: an import reads
// its records one at a time into a buffer that the next record overwrites.
struct BytesKey {
  static constexpr qsizetype kKept = 16;
  struct Stored {
    char head[kKept];
    qsizetype size;
    QByteArray longer;
  };
  static uint64_t hash(QByteArrayView bytes) { return hashBytes(bytes.data(), bytes.size()); }
  static Stored store(QByteArrayView bytes) {
    Stored kept{};
    kept.size = bytes.size();
    if (bytes.size() > kKept)
      kept.longer = bytes.toByteArray();
    else if (!bytes.isEmpty())
      std::memcpy(kept.head, bytes.data(), static_cast<size_t>(bytes.size()));
    return kept;
  }
  static bool same(const Stored& kept, QByteArrayView bytes) {
    if (kept.size != bytes.size()) return false;
    return sameBytes(kept.size <= kKept ? kept.head : kept.longer.constData(), bytes.data(), kept.size);
  }
};

// A number as a key.
struct NumberKey {
  using Stored = int64_t;
  static uint64_t hash(int64_t n) { return mixBits(static_cast<uint64_t>(n)); }
  static Stored store(int64_t n) { return n; }
  static bool same(int64_t a, int64_t b) { return a == b; }
};

// A code and a text as a key (a currency and an amount).
struct CodeTextKey {
  using Stored = std::pair<int, QString>;
  static uint64_t hash(const Stored& k) {
    return hashBytes(reinterpret_cast<const char*>(k.second.utf16()), k.second.size() * 2) ^
           mixBits(static_cast<uint32_t>(k.first));
  }
  static Stored store(const Stored& k) { return k; }
  static bool same(const Stored& a, const Stored& b) { return a.first == b.first && a.second == b.second; }
};

// KeyOps hashes a key, makes what the memo keeps of it, and compares the two. The table of
// slots is small (eight bytes a slot: half the hash and where the entry is), so that it
// stays in the processor's cache while a large import streams past it; the entries lie
// in the order they were made.
template <typename Key, typename T, typename KeyOps>
class FlatMemo {
 public:
  // The answer for the key; make() gives it the first time. The reference holds until
  // the next insertion.
  template <typename Make>
  T& get(const Key& key, Make&& make) {
    const uint64_t hash = KeyOps::hash(key);
    if (T* found = lookUp(key, hash)) return *found;
    return insert(key, hash, make());
  }
  // Only looks up: null when the key has no answer yet.
  T* find(const Key& key) { return lookUp(key, KeyOps::hash(key)); }
  T& insert(const Key& key, T value) { return insert(key, KeyOps::hash(key), std::move(value)); }
  qsizetype size() const { return static_cast<qsizetype>(m_entries.size()); }

 private:
  struct Entry {
    uint64_t hash;
    typename KeyOps::Stored key;
    T value;
  };
  static constexpr uint64_t kTagBits = 0xFFFFFFFF00000000ULL;

  T* lookUp(const Key& key, uint64_t hash) {
    if (m_slots.empty()) return nullptr;
    const size_t mask = m_slots.size() - 1;
    const uint64_t tag = hash & kTagBits;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const uint64_t slot = m_slots[i];
      if (slot == 0) return nullptr;
      if ((slot & kTagBits) == tag) {
        Entry& entry = m_entries[(slot & ~kTagBits) - 1];
        if (KeyOps::same(entry.key, key)) return &entry.value;
      }
    }
  }

  T& insert(const Key& key, uint64_t hash, T value) {
    if (2 * (m_entries.size() + 1) > m_slots.size()) grow();
    m_entries.push_back(Entry{hash, KeyOps::store(key), std::move(value)});
    place(hash, m_entries.size());
    return m_entries.back().value;
  }

  // A slot holds the hash's upper half and the entry's number (from 1: 0 is empty).
  void place(uint64_t hash, size_t number) {
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    while (m_slots[i] != 0) i = (i + 1) & mask;
    m_slots[i] = (hash & kTagBits) | number;
  }

  void grow() {
    m_slots.assign(m_slots.empty() ? 16 : 2 * m_slots.size(), 0);
    for (size_t n = 0; n < m_entries.size(); ++n) place(m_entries[n].hash, n + 1);
  }

  std::vector<uint64_t> m_slots;
  std::vector<Entry> m_entries;
};

template <typename T>
using BytesMemo = FlatMemo<QByteArrayView, T, BytesKey>;

}  // namespace transfermod::detail
