// Handles, the table file's header and directories, and loading of tables on demand.
#include "handle.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace langtext {
namespace {

using platform::readLE;

// Seeks to offset and reads size bytes into a new table. A table that would lie past the
// end of the file is refused before anything is allocated, so a damaged directory
// cannot ask for gigabytes.
uint32_t readTable(LxIntlHandle& h, uint32_t offset, uint32_t size, Table& out) {
  // Emptied first and filled only after a successful read, so on any error the caller is left with
  // an empty table and not with old or partial bytes.
  out.clear();
  // The sum is taken in 64 bits: offset 0xFFFFFFF0 with size 0x20 gives 0x100000010 and is
  // refused, where a 32-bit sum would wrap to 0x10 and pass.
  if (uint64_t(offset) + size > h.fileSize) return FW_ERR_END_OF_FILE;
  // An empty table still gets one byte, so its data pointer is not null. translationTable takes a
  // null pointer to mean "not loaded" and would otherwise read an empty table again on each call.
  std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[size ? size : 1]);
  if (!data) return LXINTL_ERR_MEMORY;
  uint32_t r = cFileSeek(h.file, offset, FW_SEEK_SET, nullptr);
  if (r != FW_OK) return r;
  uint32_t got = 0;
  r = cFileRead(h.file, data.get(), size, &got);
  if (r != FW_OK) return r;
  out.data = std::move(data);
  out.size = size;
  return LXINTL_OK;
}

// Goes through readTable for its bounds check, then copies the bytes out. A size of zero succeeds
// with an empty list before the offset is looked at.
uint32_t readDirectory(LxIntlHandle& h, uint32_t offset, uint32_t size, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (size == 0) return LXINTL_OK;
  Table t;
  const uint32_t r = readTable(h, offset, size, t);
  if (r != LXINTL_OK) return r;
  try {
    bytes.assign(t.data.get(), t.data.get() + t.size);
  } catch (const std::bad_alloc&) {
    return LXINTL_ERR_MEMORY;
  }
  return LXINTL_OK;
}

// Drops the table bytes but keeps the directory entries with their offsets and sizes, so the next
// request reads a table again. useOrder must be emptied along with the translation tables, because
// translationTable evicts by it and counts it against the keep limit.
void unloadAll(LxIntlHandle& h) {
  for (auto& e : h.translations) {
    e.table.clear();
    e.whole = false;
  }
  h.useOrder.clear();
  for (auto& e : h.collations) {
    e.weights.clear();
    e.expansions.clear();
    e.contractions.clear();
    e.loaded = false;
  }
  h.normalisation.table.clear();
  h.normalisation.loaded = false;
  h.fallback.table.clear();
  h.fallback.loaded = false;
}

bool involvesShiftJis(const TranslationEntry& e) {
  return e.source == LXINTL_SET_SHIFTJIS || e.target == LXINTL_SET_SHIFTJIS;
}

// Moves an index to the front, or adds it there, so that each index appears once and the back is
// the next to be evicted. With [2, 5, 7], touching 7 gives [7, 2, 5].
void touch(LxIntlHandle& h, uint16_t index) {
  auto it = std::find(h.useOrder.begin(), h.useOrder.end(), index);
  if (it != h.useOrder.end()) h.useOrder.erase(it);
  h.useOrder.insert(h.useOrder.begin(), index);
}

uint32_t initHandle(LxIntlHandle& h, const char* folder, uint16_t keep, const char* language) {
  // Takes at most two letters and stops at the terminator; a null or shorter string leaves zero
  // bytes. Lower case matters because findCollation compares these bytes exactly with those in the
  // directory.
  for (int i = 0; i < 2 && language && language[i]; ++i) {
    char c = language[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    h.language[i] = c;
  }
  std::string base;
  if (folder && *folder) {
    base = folder;
    // Either separator counts as the folder's end.
    if (base.back() != '/' && base.back() != '\\') base += '/';
  }
  h.tablePath = base + "LXINTL.TB";
  h.logPath = base + "LXNFT.LG";

  uint32_t r = cFileOpen(h.tablePath.c_str(), FW_MODE_READ | FW_MODE_SHARED, &h.file);
  if (r != FW_OK) {
    h.file = 0;
    return r;
  }
  // The position at the end is the file's size. It has to be known before the first directory is
  // read, since readTable checks against it.
  r = cFileSeek(h.file, 0, FW_SEEK_END, &h.fileSize);
  if (r != FW_OK) return r;
  r = cFileSeek(h.file, 0, FW_SEEK_SET, nullptr);
  if (r != FW_OK) return r;

  uint8_t header[kHeaderSize] = {};
  uint32_t got = 0;
  r = cFileRead(h.file, header, kHeaderSize, &got);
  // A file of another kind is told by its first word even when it is short.
  if (got >= 2 && readLE<uint16_t>(header) != kTableFileVersion) return LXINTL_ERR_VERSION;
  if (r != FW_OK) return r;

  const uint32_t transOffset = readLE<uint32_t>(header + 4);
  // Only the low 16 bits of the size count, so a directory has at most 65535 bytes. That is at
  // most 4681 translation entries of 14 bytes, which is why an entry's index fits in the uint16_t
  // values of useOrder.
  const uint32_t transSize = readLE<uint32_t>(header + 8) & 0xFFFF;
  const uint32_t collOffset = readLE<uint32_t>(header + 12);
  const uint32_t collSize = readLE<uint32_t>(header + 16) & 0xFFFF;
  h.normalisation.offset = readLE<uint32_t>(header + 20);
  h.normalisation.size = uint16_t(readLE<uint32_t>(header + 24) & 0xFFFF);
  h.fallback.offset = readLE<uint32_t>(header + 28);
  h.fallback.size = uint16_t(readLE<uint32_t>(header + 32) & 0xFFFF);

  std::vector<uint8_t> dir;
  // The division drops an incomplete last entry: 30 bytes give 2 entries, and 28 bytes are read.
  // Every field offset used in the loop therefore lies inside dir.
  const uint32_t transCount = transSize / kTranslationEntrySize;
  r = readDirectory(h, transOffset, transCount * kTranslationEntrySize, dir);
  if (r != LXINTL_OK) return r;
  try {
    // The list gets its final length here. translationTable hands out pointers to its elements,
    // and resizing it later would leave them dangling.
    h.translations.resize(transCount);
    for (uint32_t i = 0; i < transCount; ++i) {
      const uint8_t* p = dir.data() + i * kTranslationEntrySize;
      auto& e = h.translations[i];
      e.offset = readLE<uint32_t>(p + 2);
      e.size = readLE<uint32_t>(p + 6);
      e.source = readLE<uint16_t>(p + 10);
      e.target = readLE<uint16_t>(p + 12);
    }
  } catch (const std::bad_alloc&) {
    return LXINTL_ERR_MEMORY;
  }

  const uint32_t collCount = collSize / kCollationEntrySize;
  r = readDirectory(h, collOffset, collCount * kCollationEntrySize, dir);
  if (r != LXINTL_OK) return r;
  try {
    h.collations.resize(collCount);
    for (uint32_t i = 0; i < collCount; ++i) {
      const uint8_t* p = dir.data() + i * kCollationEntrySize;
      auto& e = h.collations[i];
      e.type = readLE<uint16_t>(p);
      e.weightOffset = readLE<uint32_t>(p + 2);
      e.weightSize = readLE<uint32_t>(p + 6);
      e.language[0] = char(p[10]);
      e.language[1] = char(p[11]);
      e.variant = p[12];
      e.expansionOffset = readLE<uint32_t>(p + 16);
      e.expansionSize = readLE<uint32_t>(p + 20);
      e.contractionOffset = readLE<uint32_t>(p + 24);
      e.contractionSize = readLE<uint32_t>(p + 28);
    }
  } catch (const std::bad_alloc&) {
    return LXINTL_ERR_MEMORY;
  }

  // Translations need a source and a target table at once.
  h.keep = keep == 1 ? 2 : keep;
  // Set last, once everything above has succeeded: validHandle turns down a record without it.
  h.magic = kHandleMagic;
  return LXINTL_OK;
}

}  // namespace

// The pairs must be in ascending key order. The search keeps the half-open range [lo, hi), and
// *value is left untouched when the key is missing.
bool findPair(const Table& table, uint32_t start, uint16_t key, uint16_t* value) {
  // Without the size test the subtraction below would wrap to a huge count. u16At does no checking
  // of its own, so this test and the rounding down to whole pairs keep the reads in bounds: 522
  // bytes with start 512 give 2 pairs.
  if (!table.data || table.size < start) return false;
  uint32_t lo = 0;
  uint32_t hi = (table.size - start) / 4;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    const uint16_t k = table.u16At(start + mid * 4);
    if (k == key) {
      *value = table.u16At(start + mid * 4 + 2);
      return true;
    }
    if (k < key) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return false;
}

// The first entry with this source and target wins. The entry pointer outlives later calls, but
// its table may not: loading another table can evict it, so a caller that holds two entries has to
// check the first one's data again.
uint32_t translationTable(LxIntlHandle& h, uint16_t source, uint16_t target, TranslationEntry** entry) {
  *entry = nullptr;
  for (size_t i = 0; i < h.translations.size(); ++i) {
    auto& e = h.translations[i];
    if (e.source != source || e.target != target) continue;
    const uint16_t index = uint16_t(i);
    if (!e.table.data) {
      // Make room first: the table used longest ago goes.
      while (h.keep != 0 && h.useOrder.size() >= h.keep) {
        auto& old = h.translations[h.useOrder.back()];
        old.table.clear();
        old.whole = false;
        h.useOrder.pop_back();
      }
      // A table of exactly 512 bytes is read in full and counts as whole; one of 513 gets only its
      // head until ensureWhole is called.
      const bool headOnly = involvesShiftJis(e) && e.size > kShiftJisHead;
      const uint32_t r = readTable(h, e.offset, headOnly ? kShiftJisHead : e.size, e.table);
      if (r != LXINTL_OK) return r;
      e.whole = !headOnly;
    }
    // Reached only with the table in memory, so a failed read never enters useOrder. With keep 2
    // and order [4, 1], asking for 6 evicts 1 and leaves [6, 4].
    touch(h, index);
    *entry = &e;
    return LXINTL_OK;
  }
  return LXINTL_ERR_NO_TABLE;
}

// Reads the table again from its start into a separate buffer, so a failure leaves the head
// usable. On success the old buffer is freed, and pointers into it no longer hold.
uint32_t ensureWhole(LxIntlHandle& h, TranslationEntry& entry) {
  if (entry.whole) return LXINTL_OK;
  Table whole;
  const uint32_t r = readTable(h, entry.offset, entry.size, whole);
  if (r != LXINTL_OK) return r;
  entry.table = std::move(whole);
  entry.whole = true;
  return LXINTL_OK;
}

uint32_t findCollation(LxIntlHandle& h, uint8_t variant, CollationEntry** entry) {
  *entry = nullptr;
  if (CollationEntry* last = lastFoundCollation(h, variant)) {
    *entry = last;
    return LXINTL_OK;
  }
  auto matches = [&](const CollationEntry& e) {
    return e.language[0] == h.language[0] && e.language[1] == h.language[1];
  };
  const size_t n = h.collations.size();
  size_t i = 0;
  // Another language skips its whole group of four, while a wrong variant steps by one. If the
  // language has entries 4 to 7 with variants 0 to 3, asking for variant 2 visits 0, 4, 5 and 6.
  // This relies on the groups starting at multiples of four.
  while (i < n) {
    auto& e = h.collations[i];
    if (!matches(e)) {
      i += 4;  // each language has four entries
    } else if ((e.variant & 3) != (variant & 3)) {
      ++i;
    } else {
      h.lastCollation = uint16_t(i);
      *entry = &e;
      return LXINTL_OK;
    }
  }
  return LXINTL_ERR_NO_COLLATION;
}

// All or nothing: any failure clears all three tables and leaves loaded false, so the next call
// starts over. An offset of 0 means the entry has no such table, which then stays empty.
uint32_t loadCollation(LxIntlHandle& h, CollationEntry& e) {
  if (e.loaded) return LXINTL_OK;
  uint32_t r = readTable(h, e.weightOffset, e.weightSize, e.weights);
  if (r == LXINTL_OK && e.expansionOffset != 0)
    r = readTable(h, e.expansionOffset, e.expansionSize, e.expansions);
  if (r == LXINTL_OK && e.contractionOffset != 0)
    r = readTable(h, e.contractionOffset, e.contractionSize, e.contractions);
  if (r != LXINTL_OK) {
    e.weights.clear();
    e.expansions.clear();
    e.contractions.clear();
    return r;
  }
  e.loaded = true;
  return LXINTL_OK;
}

namespace {
// The flag is set only after a successful read, so a failure is tried again next time. These
// tables stay outside useOrder and the keep limit; unloadAll empties them in place.
uint32_t fileTable(LxIntlHandle& h, FileTable& t, const Table** table) {
  *table = nullptr;
  if (!t.loaded) {
    const uint32_t r = readTable(h, t.offset, t.size, t.table);
    if (r != LXINTL_OK) return r;
    t.loaded = true;
  }
  *table = &t.table;
  return LXINTL_OK;
}
}  // namespace

uint32_t normalisationTable(LxIntlHandle& h, const Table** table) {
  return fileTable(h, h.normalisation, table);
}
uint32_t fallbackTable(LxIntlHandle& h, const Table** table) { return fileTable(h, h.fallback, table); }

std::vector<uint16_t> loadedTranslations(const LxIntlHandle& h) { return h.useOrder; }
uint16_t lastCollationIndex(const LxIntlHandle& h) { return h.lastCollation; }

}  // namespace langtext

using namespace langtext;

extern "C" LANGTEXT_EXPORT uint32_t lxIntlInit(const char* folder, uint16_t keep, const char* language,
                                               LXINTL_HANDLE* handle) {
  if (!handle) return LXINTL_ERR_HANDLE;
  *handle = nullptr;
  LxIntlHandle* h = new (std::nothrow) LxIntlHandle;
  if (!h) return LXINTL_ERR_MEMORY;
  uint32_t r;
  // Building the paths can throw, and the exception must not cross the C interface; it becomes a
  // return code.
  try {
    r = initHandle(*h, folder, keep, language);
  } catch (const std::bad_alloc&) {
    r = LXINTL_ERR_MEMORY;
  }
  if (r != LXINTL_OK) {
    // A failed start leaves nothing open behind it.
    if (h->file) cFileClose(h->file);
    delete h;
    return r;
  }
  *handle = h;
  return LXINTL_OK;
}

// Answers OK for an invalid handle too. A valid one stays usable and reads its tables again on
// demand.
extern "C" LANGTEXT_EXPORT uint32_t lxIntlUnloadTables(LXINTL_HANDLE handle) {
  if (validHandle(handle)) unloadAll(*handle);
  return LXINTL_OK;
}

extern "C" LANGTEXT_EXPORT uint32_t lxIntlTerminate(LXINTL_HANDLE handle) {
  if (!validHandle(handle)) return LXINTL_ERR_HANDLE;
  unloadAll(*handle);
  handle->translations.clear();
  handle->collations.clear();
  handle->magic = 0;
  // The result is kept until the record is deleted. The handle is gone even when closing fails, so
  // the caller must not use it again after an error from here.
  const uint32_t r = cFileClose(handle->file);
  delete handle;
  return r;
}
