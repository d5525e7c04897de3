/*
 * Turns ICU's collation order into 16-bit weights: the sort keys of the covered characters are
 * sorted, and the rank of a key becomes the weight. For a language, the primary weights and the
 * two-character contractions are collected once; the ranking is then repeated for four variants,
 * with the same collator set differently each time. Characters that sort as several letters, or
 * that begin a contraction, can get a weight that points to a record instead. The normalisation
 * table is made separately, from decomposition and lower-casing.
 */
#include "collation.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>
#include <unicode/uset.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace lxgen {
namespace {

constexpr uint16_t kUnknown = 0x0FFF;
constexpr uint16_t kFirstWeight = 1;
// These limits keep record numbers inside the weight's low bits: contractions run from 0xA000 to
// 0xBFFF, expansions from 0xC000 to 0xFFFF, and plain weights stay at or below 0x0FFF.
constexpr uint32_t kMaxContractionRecords = 0x2000;
constexpr uint32_t kMaxExpansionRecords = 0x4000;

bool covered(UChar32 c, const CollationScope& scope) {
  if (c > UChar32(scope.lastChar) || (c >= 0xD800 && c <= 0xDFFF)) return false;
  if (u_charType(c) == U_UNASSIGNED) return false;
  UErrorCode e = U_ZERO_ERROR;
  const UScriptCode s = uscript_getScript(c, &e);
  // Common and Inherited bring in digits, punctuation and combining accents, which belong to no
  // single script.
  return U_SUCCESS(e) && (s == USCRIPT_COMMON || s == USCRIPT_INHERITED || s == USCRIPT_LATIN ||
                          s == USCRIPT_GREEK || s == USCRIPT_CYRILLIC);
}

struct CollatorCloser {
  void operator()(UCollator* c) const { ucol_close(c); }
};
struct ElementsCloser {
  void operator()(UCollationElements* e) const { ucol_closeElements(e); }
};

// The non-zero primary weights of a text, in order. The iterator hands out 32-bit
// elements; a long primary comes as two, the second marked as a continuation.
std::vector<uint32_t> primaries(UCollationElements* it, const UChar* s, int32_t length) {
  std::vector<uint32_t> out;
  UErrorCode e = U_ZERO_ERROR;
  // Setting the text also restarts the iterator, so one iterator serves every call.
  ucol_setText(it, s, length, &e);
  bool lastWasPrimary = false;
  for (;;) {
    const int32_t ce = ucol_next(it, &e);
    if (ce == UCOL_NULLORDER || U_FAILURE(e)) break;
    const uint32_t u = uint32_t(ce);
    // Elements 0x2A3B0500 and 0x4C0000C0 join to the primary 0x2A3B4C00. A continuation that
    // follows an element without a primary is dropped, as it would otherwise alter the letter
    // before it.
    if ((u & 0xC0) == 0xC0) {
      if (lastWasPrimary && !out.empty()) out.back() |= u >> 16;
      continue;
    }
    const uint32_t p = u & 0xFFFF0000u;
    lastWasPrimary = p != 0;
    if (p) out.push_back(p);
  }
  return out;
}

std::string sortKey(UCollator* c, const UChar* s, int32_t length) {
  uint8_t buffer[64];
  // ICU returns the length the key needs even when the buffer is too small, so a long key takes a
  // second call with the exact size. Keys are compared byte by byte, which is the order ICU gives
  // them.
  int32_t n = ucol_getSortKey(c, s, length, buffer, sizeof buffer);
  if (n <= int32_t(sizeof buffer)) return std::string(reinterpret_cast<char*>(buffer), size_t(n));
  std::string big(size_t(n), '\0');
  ucol_getSortKey(c, s, length, reinterpret_cast<uint8_t*>(big.data()), n);
  return big;
}

// Taking e, é and E: variant 0 treats all three alike, 1 sets é apart, 2 sets E apart, and 3
// separates all of them. The case level is set on every call because the collator still carries
// the previous variant's setting.
void setVariant(UCollator* c, int variant) {
  UErrorCode e = U_ZERO_ERROR;
  const UCollationStrength strength = variant == 0 || variant == 2 ? UCOL_PRIMARY
                                      : variant == 1               ? UCOL_SECONDARY
                                                                   : UCOL_TERTIARY;
  ucol_setStrength(c, strength);
  ucol_setAttribute(c, UCOL_CASE_LEVEL, variant == 2 ? UCOL_ON : UCOL_OFF, &e);
}

struct Contraction {
  UChar first;
  UChar second;
};

}  // namespace

// Both failures return before the first addCollation, so the writer receives all four variants of
// a language or none. The language needs at least two letters, since two are copied into each
// entry.
bool addLanguage(TableFileWriter& writer, const char* language, const CollationScope& scope,
                 std::string* error) {
  UErrorCode e = U_ZERO_ERROR;
  std::unique_ptr<UCollator, CollatorCloser> coll(ucol_open(language, &e));
  if (U_FAILURE(e) || !coll) {
    *error = std::string("no ICU collator for ") + language;
    return false;
  }
  // Declared after the collator it reads from, and therefore closed before it.
  std::unique_ptr<UCollationElements, ElementsCloser> it(ucol_openElements(coll.get(), nullptr, 0, &e));
  if (U_FAILURE(e)) {
    *error = std::string("no collation elements for ") + language;
    return false;
  }

  // lastChar must fit in 16 bits, as every character is handled as one UTF-16 unit.
  const uint32_t size = scope.lastChar + 1;
  std::vector<bool> isCovered(size);
  std::vector<std::vector<uint32_t>> prim(size);
  for (uint32_t c = 0; c < size; ++c) {
    isCovered[c] = covered(UChar32(c), scope);
    if (!isCovered[c]) continue;
    const UChar u = UChar(c);
    prim[c] = primaries(it.get(), &u, 1);
  }

  // Two-character contractions whose first character is ours and that sort as one
  // letter; the first character must not itself sort as two.
  std::vector<Contraction> contractions;
  {
    std::unique_ptr<USet, decltype(&uset_close)> set(uset_openEmpty(), &uset_close);
    ucol_getContractionsAndExpansions(coll.get(), set.get(), nullptr, false, &e);
    for (int32_t i = 0; U_SUCCESS(e) && i < uset_getItemCount(set.get()); ++i) {
      UChar32 a, b;
      UChar s[8];
      UErrorCode e2 = U_ZERO_ERROR;
      const int32_t len = uset_getItem(set.get(), i, &a, &b, s, 8, &e2);
      // For a range of single characters the length is 0, so this test passes only strings of
      // exactly two units.
      if (U_FAILURE(e2) || len != 2 || U16_IS_SURROGATE(s[0]) || U16_IS_SURROGATE(s[1])) continue;
      // A character has one weight entry, which cannot point to an expansion and a contraction at
      // once.
      if (s[0] >= size || !isCovered[s[0]] || prim[s[0]].size() > 1) continue;
      if (primaries(it.get(), s, 2).size() != 1) continue;
      contractions.push_back({s[0], s[1]});
    }
    // The record loop below relies on contractions with the same first character standing next to
    // each other.
    std::sort(contractions.begin(), contractions.end(), [](const Contraction& x, const Contraction& y) {
      return x.first != y.first ? x.first < y.first : x.second < y.second;
    });
  }

  for (int variant = 0; variant < 4; ++variant) {
    setVariant(coll.get(), variant);
    std::vector<std::string> keyOf(size);
    std::vector<std::string> keys;
    for (uint32_t c = 0; c < size; ++c) {
      // Characters that sort as several letters take no rank of their own; they are described by
      // their parts further down. Those without a primary, such as combining accents, are ranked.
      if (!isCovered[c] || prim[c].size() > 1) continue;
      const UChar u = UChar(c);
      keyOf[c] = sortKey(coll.get(), &u, 1);
      keys.push_back(keyOf[c]);
    }
    std::vector<std::string> contractionKey;
    for (const auto& k : contractions) {
      const UChar s[2] = {k.first, k.second};
      contractionKey.push_back(sortKey(coll.get(), s, 2));
      keys.push_back(contractionKey.back());
    }
    std::sort(keys.begin(), keys.end());
    // Characters that the variant treats as equal have equal keys and so share a weight: sorted
    // keys k1, k2, k2, k3 give weights 1, 2, 2, 3.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    auto weightOf = [&](const std::string& key) -> uint16_t {
      const size_t rank = size_t(std::lower_bound(keys.begin(), keys.end(), key) - keys.begin());
      // Weights stay below the unknown weight, so that characters without one sort last.
      return rank + kFirstWeight < kUnknown ? uint16_t(rank + kFirstWeight) : kUnknown;
    };
    if (keys.size() + kFirstWeight >= kUnknown) {
      std::fprintf(stderr, "lxintl_gen: %s variant %d: %zu weights, the last ones are left unknown\n",
                   language, variant, keys.size());
    }

    std::vector<uint16_t> weights(size, kUnknown);
    // The plainest character of each primary weight stands for it in expansions.
    std::map<uint32_t, uint32_t> representative;
    for (uint32_t c = 0; c < size; ++c) {
      if (!isCovered[c] || prim[c].size() > 1) continue;
      weights[c] = weightOf(keyOf[c]);
      if (prim[c].size() != 1) continue;
      auto [pos, added] = representative.emplace(prim[c][0], c);
      // The smallest key wins, and on a tie the lowest code stays. Among A, a and à, variant 3
      // picks a, but variant 0 sees equal keys and keeps A.
      if (!added && keyOf[c] < keyOf[pos->second]) pos->second = c;
    }

    Bytes expansions;
    uint32_t expansionCount = 0;
    for (uint32_t c = 0; c < size; ++c) {
      if (!isCovered[c] || prim[c].size() < 2) continue;
      auto r1 = representative.find(prim[c][0]);
      auto r2 = representative.find(prim[c][1]);
      if (r1 == representative.end() || r2 == representative.end() || expansionCount >= kMaxExpansionRecords)
        continue;
      // In variant 3, ß becomes the record 0, s, s. The first record is reached through weight
      // 0xC000, the second through 0xC001.
      put16(expansions, 0);
      put16(expansions, uint16_t(r1->second));
      put16(expansions, uint16_t(r2->second));
      weights[c] = uint16_t(0xC000 | expansionCount++);
    }

    Bytes records;
    uint32_t recordCount = 0;
    for (size_t i = 0; i < contractions.size();) {
      const UChar first = contractions[i].first;
      size_t j = i;
      while (j < contractions.size() && contractions[j].first == first) ++j;
      // A group goes in whole or not at all; once one does not fit, the remaining first characters
      // keep their plain weights.
      if (recordCount + (j - i) + 1 > kMaxContractionRecords) break;
      const uint32_t index = recordCount;
      // Each group opens with the first character's own weight, for when no contraction follows.
      // It must be stored before weights[first] is overwritten below. With two contractions and 5
      // records so far, the group fills records 5 to 7 and the weight becomes 0xA005.
      put16(records, first);
      put16(records, 0);
      put16(records, weights[first]);
      ++recordCount;
      for (size_t k = i; k < j; ++k) {
        put16(records, first);
        put16(records, contractions[k].second);
        put16(records, weightOf(contractionKey[k]));
        ++recordCount;
      }
      weights[first] = uint16_t(0xA000 | index);
      i = j;
    }

    CollationTables t;
    t.language[0] = language[0];
    t.language[1] = language[1];
    t.variant = uint8_t(variant);
    for (uint16_t w : weights) put16(t.weights, w);
    t.expansions = std::move(expansions);
    t.contractions = std::move(records);
    writer.addCollation(std::move(t));
  }
  return true;
}

Bytes normalisationTable(uint32_t lastChar) {
  UErrorCode e = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(e);
  std::vector<uint16_t> map;
  uint32_t lastChanged = 0;
  for (uint32_t c = 0; c <= lastChar && c < 0x7FFF; ++c) {
    uint32_t m = c;
    if (!(c >= 0xD800 && c <= 0xDFFF) && U_SUCCESS(e)) {
      icu::UnicodeString d;
      UErrorCode e2 = U_ZERO_ERROR;
      nfd->normalize(icu::UnicodeString(UChar32(c)), d, e2);
      // Decomposing before lower-casing removes the accent: É becomes E plus an accent, and E
      // becomes e.
      const UChar32 base = U_SUCCESS(e2) && d.length() > 0 ? d.char32At(0) : UChar32(c);
      const UChar32 lower = u_tolower(base);
      // A result that one 16-bit entry cannot hold leaves the character mapped to itself.
      if (lower <= 0xFFFF && !(lower >= 0xD800 && lower <= 0xDFFF)) m = uint32_t(lower);
    }
    map.push_back(uint16_t(m));
    if (m != c) lastChanged = c;
  }
  Bytes out;
  // Entries after the last changed character would only repeat their own index, so they are cut
  // off. Entry 0 is always written.
  for (uint32_t c = 0; c <= lastChanged; ++c) put16(out, map[c]);
  return out;
}

}  // namespace lxgen
