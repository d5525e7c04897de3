#pragma once
// The handle record and the table cache behind the text library's exports.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "filewrap/filewrap.h"
#include "langtext/lxintl.h"
#include "platform/byteorder.h"

namespace langtext {

constexpr uint16_t kHandleMagic = 0x4453;
constexpr uint16_t kTableFileVersion = 3;
constexpr uint16_t kCollationType = 0x8003;
constexpr uint32_t kHeaderSize = 132;
constexpr uint32_t kTranslationEntrySize = 14;
constexpr uint32_t kCollationEntrySize = 32;
// The part of a table that involves Shift-JIS which is read before the rest is needed.
constexpr uint32_t kShiftJisHead = 512;

// A table as read from the file. Every accessor is bounded by the size that was read:
// a damaged file gives short tables, never reads past them.
struct Table {
  std::unique_ptr<uint8_t[]> data;
  uint32_t size = 0;

  uint32_t count16() const { return size / 2; }
  uint16_t u16(uint32_t index, uint16_t missing) const {
    const uint64_t at = uint64_t(index) * 2;
    if (!data || at + 2 > size) return missing;
    return platform::readLE<uint16_t>(data.get() + at);
  }
  uint16_t u16At(uint32_t byteOffset) const { return platform::readLE<uint16_t>(data.get() + byteOffset); }
  void clear() {
    data.reset();
    size = 0;
  }
};

// Binary search over (u16 key, u16 value) pairs that start at byte `start` of a table.
// Answers false when the key is not there.
bool findPair(const Table& table, uint32_t start, uint16_t key, uint16_t* value);

struct TranslationEntry {
  uint32_t offset = 0;
  uint32_t size = 0;
  uint16_t source = 0;
  uint16_t target = 0;
  bool whole = false;  // the table was read to its end (not only its head)
  Table table;
};

struct CollationEntry {
  uint16_t type = 0;
  uint32_t weightOffset = 0;
  uint32_t weightSize = 0;
  char language[2] = {};
  uint8_t variant = 0;
  uint32_t expansionOffset = 0;
  uint32_t expansionSize = 0;
  uint32_t contractionOffset = 0;
  uint32_t contractionSize = 0;
  bool loaded = false;
  Table weights;
  Table expansions;
  Table contractions;
};

struct FileTable {
  uint32_t offset = 0;
  uint16_t size = 0;
  bool loaded = false;
  Table table;
};

}  // namespace langtext

struct LxIntlHandle {
  uint16_t magic = 0;
  FWHANDLE file = 0;
  uint32_t fileSize = 0;
  std::string tablePath;
  std::string logPath;
  char language[2] = {};
  std::vector<langtext::TranslationEntry> translations;
  std::vector<langtext::CollationEntry> collations;
  uint16_t lastCollation = 0;
  langtext::FileTable normalisation;
  langtext::FileTable fallback;
  uint16_t keep = 0;
  // Loaded translation tables, most recently used first.
  std::vector<uint16_t> useOrder;
};

namespace langtext {

inline bool validHandle(const LxIntlHandle* h) { return h && h->magic == kHandleMagic; }

// The translation table for a pair of sets, loaded when needed (only its head for a
// table that involves Shift-JIS). LXINTL_ERR_NO_TABLE when the file has none.
uint32_t translationTable(LxIntlHandle& h, uint16_t source, uint16_t target, TranslationEntry** entry);
// Reads the rest of a table of which only the head was read.
uint32_t ensureWhole(LxIntlHandle& h, TranslationEntry& entry);

// The collation entry of the handle's language and a variant (no type check).
uint32_t findCollation(LxIntlHandle& h, uint8_t variant, CollationEntry** entry);
// The entry the last search found when it is the one asked for (comparisons ask for the
// same one many times in a row), else null.
inline CollationEntry* lastFoundCollation(LxIntlHandle& h, uint8_t variant) {
  if (h.lastCollation >= h.collations.size()) return nullptr;
  CollationEntry& e = h.collations[h.lastCollation];
  const bool asked =
      e.language[0] == h.language[0] && e.language[1] == h.language[1] && (e.variant & 3) == (variant & 3);
  return asked ? &e : nullptr;
}
// Reads the weight, expansion and contraction tables of an entry when not yet read.
uint32_t loadCollation(LxIntlHandle& h, CollationEntry& entry);

uint32_t normalisationTable(LxIntlHandle& h, const Table** table);
uint32_t fallbackTable(LxIntlHandle& h, const Table** table);

// For tests: the loaded translation entries, most recently used first.
std::vector<uint16_t> loadedTranslations(const LxIntlHandle& h);
uint16_t lastCollationIndex(const LxIntlHandle& h);

}  // namespace langtext
