// lxIntlStrCmp, lxIntlSplitStr, lxIntlHighestChar and lxIntlNormalizeStr over the
// collation entry of the handle's language.
#include <cstring>

#include "charsets.h"
#include "collate.h"
#include "handle.h"
#include "platform/byteorder.h"

namespace langtext {
namespace {

constexpr uint16_t kUnknownWeight = 0x0FFF;

bool isContraction(uint16_t w) { return w >= 0xA000 && w <= 0xBFFF; }
bool isExpansion(uint16_t w) { return w >= 0xC000; }
uint32_t contractionIndex(uint16_t w) { return w & uint16_t(~0xA000u); }
uint32_t expansionIndex(uint16_t w) { return w & 0x3FFF; }

// A text seen as Unicode characters: code units, or bytes through the set's table.
struct Text {
  const uint8_t* bytes = nullptr;
  uint32_t length = 0;               // bytes
  const Table* toUnicode = nullptr;  // null for Unicode text
  uint32_t count() const { return toUnicode ? length : length / 2; }
  uint32_t unit() const { return toUnicode ? 1 : 2; }
  uint16_t at(uint32_t i) const {
    if (toUnicode) return byteToUnicode(*toUnicode, bytes[i]);
    return platform::readLE<uint16_t>(bytes + 2 * i);
  }
  bool nonZeroFrom(uint32_t i) const {
    for (uint32_t b = i * unit(); b < length; ++b) {
      if (bytes[b]) return true;
    }
    return false;
  }
};

// Contraction records: (first, second, weight), 6 bytes each.
struct Contractions {
  const Table& t;
  uint32_t count() const { return t.size / 6; }
  uint16_t first(uint32_t i) const { return t.u16At(i * 6); }
  uint16_t second(uint32_t i) const { return t.u16At(i * 6 + 2); }
  uint16_t weight(uint32_t i) const { return t.u16At(i * 6 + 4); }
};

struct Collation {
  const CollationEntry& e;
  const Table* normalisation = nullptr;

  uint16_t weight(uint16_t c) const { return e.weights.u16(c, kUnknownWeight); }

  // The number that a weight table entry stands for on its own: a contraction's default
  // weight, and the unknown weight for an expansion or an index outside its table.
  uint16_t plain(uint16_t w) const {
    if (isExpansion(w)) return kUnknownWeight;
    if (isContraction(w)) {
      const Contractions con{e.contractions};
      const uint32_t i = contractionIndex(w);
      return i < con.count() ? con.weight(i) : kUnknownWeight;
    }
    return w;
  }
};

struct Cursor {
  const Text& text;
  uint32_t pos = 0;
  bool pending = false;
  uint16_t pendingChar = 0;
  uint32_t step = 1;  // characters to move on after this comparison (0 while expanding)

  bool atEnd() const { return pos >= text.count(); }
};

// Takes and weighs the next character of a cursor (steps a and b of a pass).
uint16_t weigh(const Collation& col, Cursor& cur, int pass, bool& metExpansion, uint16_t& shown) {
  cur.step = 1;
  if (cur.pending) {
    // The second half of an expansion: weighed on its own, never expanded again, so that
    // a damaged table cannot loop.
    cur.pending = false;
    uint16_t c = cur.pendingChar;
    if (pass == 2 && col.normalisation && c < col.normalisation->count16()) c = col.normalisation->u16(c, c);
    shown = c;
    return col.plain(col.weight(c));
  }
  const uint16_t original = cur.text.at(cur.pos);
  uint16_t c = original;
  if (pass == 2 && col.normalisation && c < col.normalisation->count16()) c = col.normalisation->u16(c, c);
  shown = c;
  uint16_t w = col.weight(c);
  if (isExpansion(w)) {
    metExpansion = true;
    if (pass != 1) return kUnknownWeight;
    const Table& exp = col.e.expansions;
    const uint32_t i = expansionIndex(w);
    if (uint64_t(i) * 6 + 6 > exp.size) return kUnknownWeight;
    cur.pending = true;
    cur.pendingChar = exp.u16At(i * 6 + 4);
    cur.step = 0;
    return col.plain(col.weight(exp.u16At(i * 6 + 2)));
  }
  if (isContraction(w)) {
    const Contractions con{col.e.contractions};
    const uint32_t i = contractionIndex(w);
    if (i >= con.count()) return kUnknownWeight;
    w = con.weight(i);
    if (cur.pos + 1 < cur.text.count()) {
      const uint16_t next = cur.text.at(cur.pos + 1);
      for (uint32_t k = i + 1; k < con.count() && con.first(k) == original; ++k) {
        if (con.second(k) == next) {
          w = con.weight(k);
          cur.step = 2;
          break;
        }
      }
    }
  }
  return w;
}

// Where a first pass may start instead of at the first character: the texts' shared
// prefix weighs the same in both, so the walk can begin at the first unit that differs,
// moved back over characters that start a contraction (one of them could pair with the
// differing character in one text and not in the other). The character before the
// result starts no contraction, so the result is a character boundary of the walk in both
// texts: either that character was weighed alone or it closed a pair. *identical tells
// whether the two texts are the same units.
uint32_t walkStart(const Collation& col, const Text& t1, const Text& t2, bool* identical) {
  const uint32_t shortest = t1.count() < t2.count() ? t1.count() : t2.count();
  const uint32_t bytes = shortest * t1.unit();
  uint32_t same = 0;
  while (same + 8 <= bytes) {
    uint64_t x, y;
    std::memcpy(&x, t1.bytes + same, 8);
    std::memcpy(&y, t2.bytes + same, 8);
    if (x != y) {
      same += uint32_t(__builtin_ctzll(x ^ y) / 8);
      break;
    }
    same += 8;
  }
  if (same + 8 > bytes) {
    // The last few units of the shorter text, a whole unit at a time.
    if (t1.unit() == 2) {
      while (same + 2 <= bytes && t1.bytes[same] == t2.bytes[same] &&
             t1.bytes[same + 1] == t2.bytes[same + 1])
        same += 2;
    } else {
      while (same < bytes && t1.bytes[same] == t2.bytes[same]) ++same;
    }
  }
  *identical = same == bytes && t1.length == t2.length;
  uint32_t from = same / t1.unit();
  if (col.e.contractions.size == 0) return from;
  while (from > 0 && isContraction(col.weight(t1.at(from - 1)))) --from;
  return from;
}

// Whether the walk over the first `upTo` characters (a walk boundary) meets an
// expansion, as a first pass from the start would note it.
bool expansionBefore(const Collation& col, const Text& t, uint32_t upTo) {
  const Contractions con{col.e.contractions};
  for (uint32_t pos = 0; pos < upTo;) {
    const uint16_t c = t.at(pos);
    const uint16_t w = col.weight(c);
    if (isExpansion(w)) return true;
    uint32_t step = 1;
    if (isContraction(w) && contractionIndex(w) < con.count() && pos + 1 < t.count()) {
      const uint16_t next = t.at(pos + 1);
      for (uint32_t k = contractionIndex(w) + 1; k < con.count() && con.first(k) == c; ++k) {
        if (con.second(k) == next) {
          step = 2;
          break;
        }
      }
    }
    pos += step;
  }
  return false;
}

// The first pass over two Unicode texts from a walk boundary while every character on
// both sides weighs on its own (the common case): units and weights read straight from
// their arrays, none of the steps for expansions and contractions. Moves `at` to the
// first character that needs those steps, or to the end of the shorter text, and
// returns the result when a difference decides it before (0 when none did). Every
// character it passes was weighed alone, so `at` stays a walk boundary with nothing
// expanded before it.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "units and weights are read as they lie");
int16_t plainUnicodeRun(const Collation& col, const Text& t1, const Text& t2, uint32_t& at) {
  const uint8_t* const weights = col.e.weights.data.get();
  const uint32_t weightCount = weights ? col.e.weights.count16() : 0;
  const uint8_t* const s1 = t1.bytes;
  const uint8_t* const s2 = t2.bytes;
  const uint32_t n = t1.count() < t2.count() ? t1.count() : t2.count();
  auto unit = [](const uint8_t* s, uint32_t i) {
    uint16_t u;
    std::memcpy(&u, s + 2 * i, 2);  // little-endian, as the file and the texts are
    return u;
  };
  auto weigh = [&](uint16_t c) { return c < weightCount ? unit(weights, c) : kUnknownWeight; };
  uint32_t i = at;
  int16_t result = 0;
  for (; i < n; ++i) {
    const uint16_t c = unit(s1, i);
    const uint16_t d = unit(s2, i);
    const uint16_t wc = weigh(c);
    if (c == d) {
      if (wc >= 0xA000) break;
      continue;
    }
    const uint16_t wd = weigh(d);
    if (wc >= 0xA000 || wd >= 0xA000) break;
    if (wc != wd) {
      result = wc > wd ? 1 : -1;
      break;
    }
    if (wc == kUnknownWeight) {
      result = c > d ? 1 : -1;
      break;
    }
  }
  at = i;
  return result;
}

// Once one text has ended: the other's characters from its position decide, unless they
// are all zero units or the flags ignore them.
int16_t leftOver(const Text& t1, uint32_t p1, const Text& t2, uint32_t p2, uint16_t flags) {
  const bool end1 = p1 >= t1.count(), end2 = p2 >= t2.count();
  if (end2 && !end1) {
    if (!(flags & LXINTL_IGNORE_REST_OF_FIRST) && t1.nonZeroFrom(p1)) return 1;
  } else if (end1 && !end2) {
    if (!(flags & LXINTL_IGNORE_REST_OF_SECOND) && t2.nonZeroFrom(p2)) return -1;
  }
  return 0;
}

int16_t comparePass(const Collation& col, const Text& t1, const Text& t2, uint16_t flags, int pass,
                    bool& metExpansion, uint32_t from = 0) {
  Cursor a{t1, from};
  Cursor b{t2, from};
  const uint32_t n1 = t1.count(), n2 = t2.count();
  while (a.pos < n1 && b.pos < n2) {
    if (pass == 1 && !a.pending && !b.pending) {
      // Two characters with plain weights (the common case) need none of the steps for
      // expansions and contractions.
      const uint16_t c = t1.at(a.pos);
      const uint16_t d = t2.at(b.pos);
      const uint16_t wc = col.weight(c);
      const uint16_t wd = c == d ? wc : col.weight(d);
      if (wc < 0xA000 && wd < 0xA000) {
        if (wc != wd) return wc > wd ? 1 : -1;
        if (wc == kUnknownWeight && c != d) return c > d ? 1 : -1;
        ++a.pos;
        ++b.pos;
        continue;
      }
    }
    uint16_t c = 0, d = 0;
    const uint16_t wc = weigh(col, a, pass, metExpansion, c);
    const uint16_t wd = weigh(col, b, pass, metExpansion, d);
    if (wc > wd) return 1;
    if (wc < wd) return -1;
    if (wc == kUnknownWeight && c != d) return c > d ? 1 : -1;
    a.pos += a.step;
    b.pos += b.step;
  }
  // The cursor of a text whose last character is half expanded is still on it, so that
  // character counts as left over.
  return leftOver(t1, a.pos, t2, b.pos, flags);
}

int16_t compareShiftJisBytes(const uint8_t* s1, uint32_t n1, const uint8_t* s2, uint32_t n2, uint16_t flags) {
  const bool keepCase = (flags & 0x01) && !(flags & 0x04);
  auto fold = [keepCase](uint8_t c) {
    return (!keepCase && c >= 'a' && c <= 'z') ? uint8_t(c - 'a' + 'A') : c;
  };
  uint32_t i = 0;
  for (; i < n1 && i < n2; ++i) {
    const uint8_t a = fold(s1[i]);
    const uint8_t b = fold(s2[i]);
    if (a != b) return a > b ? 1 : -1;
  }
  if (i < n1 && !(flags & LXINTL_IGNORE_REST_OF_FIRST)) {
    for (uint32_t k = i; k < n1; ++k) {
      if (s1[k]) return 1;
    }
  }
  if (i < n2 && !(flags & LXINTL_IGNORE_REST_OF_SECOND)) {
    for (uint32_t k = i; k < n2; ++k) {
      if (s2[k]) return -1;
    }
  }
  return 0;
}

// The table to Unicode of a single-byte set (read whole), for reading texts in it.
uint32_t setToUnicode(LxIntlHandle& h, uint16_t set, const Table** table) {
  *table = nullptr;
  TranslationEntry* e = nullptr;
  uint32_t r = translationTable(h, set, LXINTL_SET_UNICODE, &e);
  if (r != LXINTL_OK) return r;
  r = ensureWhole(h, *e);
  if (r != LXINTL_OK) return r;
  *table = &e->table;
  return LXINTL_OK;
}

uint32_t searchCollation(LxIntlHandle& h, uint8_t variant, bool checkType, CollationEntry** entry) {
  uint32_t r = findCollation(h, variant, entry);
  if (r != LXINTL_OK) return r;
  if (checkType && (*entry)->type != kCollationType) return LXINTL_ERR_COLLATION_TYPE;
  return loadCollation(h, **entry);
}

// The loaded collation entry of a variant: the one found last, without a search, when it
// is asked for again (a sort asks for it at every comparison).
[[gnu::always_inline]] inline uint32_t collationFor(LxIntlHandle& h, uint8_t variant, bool checkType,
                                                    CollationEntry** entry) {
  if (CollationEntry* last = lastFoundCollation(h, variant); last && last->loaded) {
    *entry = last;
    return checkType && last->type != kCollationType ? LXINTL_ERR_COLLATION_TYPE : LXINTL_OK;
  }
  return searchCollation(h, variant, checkType, entry);
}

// With kShortcuts false, the walk from the first character alone (what the shortcuts are
// tested against).
template <bool kShortcuts>
uint32_t strCmp(LxIntlHandle& h, uint16_t set, const uint8_t* s1, uint32_t n1, const uint8_t* s2, uint32_t n2,
                uint16_t flags, int16_t* result) {
  if (set == LXINTL_SET_SHIFTJIS) {
    *result = compareShiftJisBytes(s1, n1, s2, n2, flags);
    return LXINTL_OK;
  }
  const Table* toUnicode = nullptr;
  if (set != LXINTL_SET_UNICODE) {
    const uint32_t r = setToUnicode(h, set, &toUnicode);
    if (r != LXINTL_OK) return r;
  }
  CollationEntry* entry = nullptr;
  uint32_t r = collationFor(h, uint8_t(flags & LXINTL_VARIANT_MASK), true, &entry);
  if (r != LXINTL_OK) return r;
  const Text t1{s1, n1, toUnicode};
  const Text t2{s2, n2, toUnicode};
  Collation col{*entry};
  bool identical = false;
  const uint32_t skipped = kShortcuts ? walkStart(col, t1, t2, &identical) : 0;
  // The same units weigh the same in both passes.
  if (identical) {
    *result = 0;
    return LXINTL_OK;
  }
  uint32_t from = skipped;
  bool metExpansion = false;
  if (kShortcuts && !toUnicode) {
    *result = plainUnicodeRun(col, t1, t2, from);
    if (*result != 0) return LXINTL_OK;
    // At the end of the shorter text the rest decides, as at the end of a pass.
    if (from >= t1.count() || from >= t2.count())
      *result = leftOver(t1, from, t2, from, flags);
    else
      *result = comparePass(col, t1, t2, flags, 1, metExpansion, from);
  } else {
    *result = comparePass(col, t1, t2, flags, 1, metExpansion, from);
  }
  // An expansion in the skipped prefix decides whether equal texts get a second pass
  // (the characters after it up to `from` weighed alone).
  if (*result == 0 && !metExpansion && skipped > 0) metExpansion = expansionBefore(col, t1, skipped);
  if (*result == 0 && metExpansion) {
    const Table* norm = nullptr;
    r = normalisationTable(h, &norm);
    if (r != LXINTL_OK) return r;
    col.normalisation = norm;
    bool ignored = false;
    *result = comparePass(col, t1, t2, flags, 2, ignored);
  }
  return LXINTL_OK;
}

uint32_t splitStr(LxIntlHandle& h, uint16_t set, const uint8_t* text, uint16_t cut, uint16_t* length) {
  const uint16_t full = *length;
  *length = cut;
  if (set == LXINTL_SET_SHIFTJIS || set == LXINTL_SET_NONE) return LXINTL_OK;
  if (set == LXINTL_SET_UNICODE) cut = uint16_t(cut & ~1u);
  *length = cut;
  const Table* toUnicode = nullptr;
  if (set != LXINTL_SET_UNICODE) {
    const uint32_t r = setToUnicode(h, set, &toUnicode);
    if (r != LXINTL_OK) return r;
  }
  CollationEntry* entry = nullptr;
  const uint32_t r = collationFor(h, 0, false, &entry);
  if (r != LXINTL_OK) return r;
  if (!entry->contractions.data) return LXINTL_OK;
  const Text t{text, full, toUnicode};
  const uint32_t unit = t.unit();
  // Needs a character before the cut and one after it, both inside the text.
  if (cut < unit || uint32_t(cut) + unit > full) return LXINTL_OK;
  const uint32_t before = cut / unit - 1;
  const uint16_t c = t.at(before);
  const uint16_t w = Collation{*entry}.weight(c);
  if (!isContraction(w)) return LXINTL_OK;
  const Contractions con{entry->contractions};
  const uint16_t next = t.at(before + 1);
  for (uint32_t k = contractionIndex(w) + 1; k < con.count() && con.first(k) == c; ++k) {
    if (con.second(k) == next) {
      *length = uint16_t(cut - unit);
      break;
    }
  }
  return LXINTL_OK;
}

uint32_t highestChar(LxIntlHandle& h, uint16_t set, uint16_t flags, uint8_t* byte) {
  CollationEntry* entry = nullptr;
  uint32_t r = collationFor(h, uint8_t(flags & LXINTL_VARIANT_MASK), true, &entry);
  if (r != LXINTL_OK) return r;
  const Table* toUnicode = nullptr;
  r = setToUnicode(h, set, &toUnicode);
  if (r != LXINTL_OK) return r;
  const Table& weights = entry->weights;
  uint16_t best = 0;
  uint32_t last = weights.count16();
  uint8_t answer = 255;
  for (uint32_t b = 128; b < 256; ++b) {
    const uint16_t u = byteToUnicode(*toUnicode, uint8_t(b));
    if (u < weights.count16()) {
      const uint16_t w = weights.u16(u, kUnknownWeight);
      if (!(w & 0x8000) && w >= best) {
        answer = uint8_t(b);
        best = w;
        last = u;
      }
    } else if (u >= last) {
      answer = uint8_t(b);
      best = kUnknownWeight;
      last = u;
    }
  }
  *byte = answer;
  return LXINTL_OK;
}

uint32_t normalizeStr(LxIntlHandle& h, uint16_t set, uint8_t* text, uint32_t length) {
  const Table* norm = nullptr;
  uint32_t r = normalisationTable(h, &norm);
  if (r != LXINTL_OK) return r;
  const uint32_t n = norm->count16();
  if (set == LXINTL_SET_UNICODE) {
    for (uint32_t i = 0; i < length; ++i) {
      const uint16_t u = platform::readLE<uint16_t>(text + 2 * i);
      if (u < n) platform::writeLE<uint16_t>(text + 2 * i, norm->u16(u, u));
    }
    return LXINTL_OK;
  }
  const Table* toUnicode = nullptr;
  r = setToUnicode(h, set, &toUnicode);
  if (r != LXINTL_OK) return r;
  for (uint32_t i = 0; i < length; ++i) {
    const uint16_t u = byteToUnicode(*toUnicode, text[i]);
    if (u < n) text[i] = uint8_t(norm->u16(u, u) & 0xFF);
  }
  return LXINTL_OK;
}

}  // namespace

uint32_t strCmpWalkingFromStart(LxIntlHandle& h, uint16_t set, const uint8_t* s1, uint32_t n1,
                                const uint8_t* s2, uint32_t n2, uint16_t flags, int16_t* result) {
  return strCmp<false>(h, set, s1, n1, s2, n2, flags, result);
}

}  // namespace langtext

using namespace langtext;

extern "C" LANGTEXT_EXPORT uint32_t lxIntlStrCmp(LXINTL_HANDLE handle, uint16_t set, const void* text1,
                                                 uint32_t length1, const void* text2, uint32_t length2,
                                                 uint16_t flags, int16_t* result) {
  if (!validHandle(handle)) return LXINTL_ERR_HANDLE;
  int16_t ignored = 0;
  return strCmp<true>(*handle, set, static_cast<const uint8_t*>(text1), length1,
                      static_cast<const uint8_t*>(text2), length2, flags, result ? result : &ignored);
}

extern "C" LANGTEXT_EXPORT uint32_t lxIntlSplitStr(LXINTL_HANDLE handle, uint16_t set, const void* text,
                                                   uint16_t cut, uint16_t* length) {
  if (!validHandle(handle)) return LXINTL_ERR_HANDLE;
  if (!length) return LXINTL_ERR_BUFFER;
  return splitStr(*handle, set, static_cast<const uint8_t*>(text), cut, length);
}

extern "C" LANGTEXT_EXPORT uint32_t lxIntlHighestChar(LXINTL_HANDLE handle, uint16_t set, uint16_t flags,
                                                      uint8_t* byte) {
  uint8_t ignored = 0;
  if (!byte) byte = &ignored;
  *byte = 255;
  if (set == LXINTL_SET_UNICODE || set == LXINTL_SET_SHIFTJIS || set == LXINTL_SET_NONE) return LXINTL_OK;
  if (!validHandle(handle)) return LXINTL_ERR_HANDLE;
  uint8_t answer = 255;
  const uint32_t r = highestChar(*handle, set, flags, &answer);
  if (r == LXINTL_OK) *byte = answer;
  return r;
}

extern "C" LANGTEXT_EXPORT uint32_t lxIntlNormalizeStr(LXINTL_HANDLE handle, uint16_t set, void* text,
                                                       uint32_t length) {
  if (!validHandle(handle)) return LXINTL_ERR_HANDLE;
  return normalizeStr(*handle, set, static_cast<uint8_t*>(text), length);
}
