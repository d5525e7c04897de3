// Collation, splitting, highest character and normalising with the generated table
// file, and the order of made-up word lists against ICU's collators.
#include <gtest/gtest.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>

#include "collate.h"
#include "handle.h"
#include "lxtest.h"

namespace {

using lxtest::compare;
using lxtest::Handle;

std::string cp1252(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += char(c);  // Latin-1 range only
  return out;
}

TEST(Collate, VariantsTellCaseAndAccentsApartOrNot) {
  Handle h;
  ASSERT_EQ(h.open(lxtest::tableFolder(), "de"), LXINTL_OK);
  // variant 0: letters only; 1: accents; 2: case; 3: both.
  EXPECT_EQ(compare(h, u"Apfel", u"apfel", 0), 0);
  EXPECT_EQ(compare(h, u"äpfel", u"apfel", 0), 0);
  EXPECT_EQ(compare(h, u"Apfel", u"apfel", 1), 0);
  EXPECT_EQ(compare(h, u"äpfel", u"apfel", 1), 1);
  EXPECT_EQ(compare(h, u"Apfel", u"apfel", 2), 1);
  EXPECT_EQ(compare(h, u"äpfel", u"apfel", 2), 0);
  EXPECT_EQ(compare(h, u"Apfel", u"apfel", 3), 1);
  EXPECT_EQ(compare(h, u"äpfel", u"Apfel", 3), 1);
  // Letters decide first where accents and case are ignored; otherwise the character
  // by character order tells Ä from a at once.
  for (uint16_t v = 0; v < 4; ++v) {
    EXPECT_EQ(compare(h, u"Äpfel", u"apfelbaum", v), v == 0 ? -1 : 1) << v;
    EXPECT_EQ(compare(h, u"apfel", u"Birne", v), -1) << v;
  }
}

TEST(Collate, ExpansionsCompareByTheirTwoLettersThenByTheNormalisedText) {
  Handle h;
  ASSERT_EQ(h.open(lxtest::tableFolder(), "de"), LXINTL_OK);
  EXPECT_EQ(compare(h, u"Straße", u"Strasze"), -1);  // ß as s s: s < z
  EXPECT_EQ(compare(h, u"Straße", u"Strasa"), 1);    // s > a
  // Equal as letters: the second pass orders the plain letters first.
  EXPECT_EQ(compare(h, u"Straße", u"Strasse"), 1);
  EXPECT_EQ(compare(h, u"Strasse", u"Straße"), -1);
  EXPECT_EQ(compare(h, u"Straße", u"Straße"), 0);
  // ß as the last character against a text one letter shorter: its second half is left
  // over. Ignoring the rest makes the first pass equal, and the second pass then tells
  // ß from s.
  EXPECT_EQ(compare(h, u"aß", u"as"), 1);
  EXPECT_EQ(compare(h, u"aß", u"asz"), -1);
  EXPECT_EQ(compare(h, u"aß", u"as", LXINTL_IGNORE_REST_OF_FIRST), 1);
  EXPECT_EQ(compare(h, u"as", u"aß", LXINTL_IGNORE_REST_OF_SECOND), -1);
  Handle fr;
  ASSERT_EQ(fr.open(lxtest::tableFolder(), "fr"), LXINTL_OK);
  EXPECT_EQ(compare(fr, u"cœur", u"coeur"), 1);
  EXPECT_EQ(compare(fr, u"cœur", u"coeus"), -1);
  EXPECT_EQ(compare(fr, u"cœur", u"cofa"), -1);
}

TEST(Collate, ContractionsSortAsOneLetter) {
  Handle h;
  ASSERT_EQ(h.open(lxtest::tableFolder(), "es"), LXINTL_OK);
  const std::u16string nTilde = u"n\u0303";
  EXPECT_EQ(compare(h, u"a" + nTilde + u"o", u"año"), 0);  // n + combining tilde is ñ
  EXPECT_EQ(compare(h, u"año", u"anzuelo"), 1);            // ñ after every n word
  EXPECT_EQ(compare(h, u"a" + nTilde + u"o", u"anzuelo"), 1);
  EXPECT_EQ(compare(h, u"año", u"aoa"), -1);
  // The pair's second character missing at the end: n alone, before ñ.
  EXPECT_EQ(compare(h, u"an", u"añ"), -1);
  EXPECT_EQ(compare(h, u"an", u"an"), 0);
  Handle en;
  ASSERT_EQ(en.open(lxtest::tableFolder(), "en"), LXINTL_OK);
  EXPECT_EQ(compare(en, u"año", u"anzuelo"), -1);  // English: ñ is an n with an accent
}

TEST(Collate, TrailingZerosAndTheIgnoreRestFlags) {
  Handle h;
  ASSERT_EQ(h.open(lxtest::tableFolder(), "en"), LXINTL_OK);
  const std::u16string abc = u"abc";
  const std::u16string zeros(u"abc\0\0", 5);
  EXPECT_EQ(compare(h, abc, zeros), 0);
  EXPECT_EQ(compare(h, zeros, abc), 0);
  EXPECT_EQ(compare(h, abc, u"abcd"), -1);
  EXPECT_EQ(compare(h, abc, u"abcd", LXINTL_IGNORE_REST_OF_SECOND), 0);
  EXPECT_EQ(compare(h, abc, u"abcd", LXINTL_IGNORE_REST_OF_FIRST), -1);
  EXPECT_EQ(compare(h, u"abcd", abc), 1);
  EXPECT_EQ(compare(h, u"abcd", abc, LXINTL_IGNORE_REST_OF_FIRST), 0);
  // The same through a single-byte set.
  EXPECT_EQ(lxtest::compareBytes(h, 1252, "abc", std::string("abc\0", 4)), 0);
  EXPECT_EQ(lxtest::compareBytes(h, 1252, "abc", "abcd"), -1);
  EXPECT_EQ(lxtest::compareBytes(h, 1252, "\xE9t\xE9", "et\xE9"), 0);
  EXPECT_EQ(lxtest::compareBytes(h, 1252, "\xE9t\xE9", "et\xE9", 1), 1);
}

TEST(Collate, ShiftJisTextIsComparedByteByByte) {
  Handle h;
  ASSERT_EQ(h.open(lxtest::tableFolder(), "ja"), LXINTL_OK);  // no collation entry needed
  EXPECT_EQ(lxtest::compareBytes(h, 932, "abc", "ABC"), 0);
  EXPECT_EQ(lxtest::compareBytes(h, 932, "abc", "ABC", 1), 1);      // bit 0: case kept
  EXPECT_EQ(lxtest::compareBytes(h, 932, "abc", "ABC", 1 | 4), 0);  // unless bit 2 too
  EXPECT_EQ(lxtest::compareBytes(h, 932, "\x82\xA0", "\x82\xA2"), -1);
  EXPECT_EQ(lxtest::compareBytes(h, 932, "ab", std::string("ab\0", 3)), 0);
  EXPECT_EQ(lxtest::compareBytes(h, 932, "abz", "ab", LXINTL_IGNORE_REST_OF_FIRST), 0);
  uint32_t code = 0;
  compare(h, u"a", u"b", 0, &code);
  EXPECT_EQ(code, LXINTL_ERR_NO_COLLATION);
  lxtest::compareBytes(h, 0x8646, "a", "b", 0, &code);
  EXPECT_EQ(code, LXINTL_ERR_NO_TABLE);
}

TEST(Collate, SplitKeepsContractionsTogether) {
  Handle h;
  ASSERT_EQ(h.open(lxtest::tableFolder(), "es"), LXINTL_OK);
  const std::string text = lxtest::bytesOf(u"an\u0303os");  // a, n, combining tilde, o, s
  uint16_t length = uint16_t(text.size());
  ASSERT_EQ(lxIntlSplitStr(h, 1200, text.data(), 7, &length), LXINTL_OK);
  EXPECT_EQ(length, 6);  // odd cuts go down to a whole code unit
  length = uint16_t(text.size());
  ASSERT_EQ(lxIntlSplitStr(h, 1200, text.data(), 4, &length), LXINTL_OK);
  EXPECT_EQ(length, 2);  // between n and the tilde: before the n
  length = uint16_t(text.size());
  ASSERT_EQ(lxIntlSplitStr(h, 1200, text.data(), 2, &length), LXINTL_OK);
  EXPECT_EQ(length, 2);
  // A cut at the very end has no character after it.
  length = 4;
  ASSERT_EQ(lxIntlSplitStr(h, 1200, text.data(), 4, &length), LXINTL_OK);
  EXPECT_EQ(length, 4);
  // Shift-JIS and "no set" cuts are not touched; a bad handle is refused.
  length = 9;
  EXPECT_EQ(lxIntlSplitStr(h, 932, "abcdefghi", 5, &length), LXINTL_OK);
  EXPECT_EQ(length, 5);
  length = 9;
  EXPECT_EQ(lxIntlSplitStr(nullptr, 1200, "abcdefghi", 5, &length), LXINTL_ERR_HANDLE);
}

TEST(Collate, HighestCharIsTheByteThatSortsLast) {
  uint8_t byte = 0;
  // Unicode, Shift-JIS and no set answer 255 without a handle or tables.
  EXPECT_EQ(lxIntlHighestChar(nullptr, 1200, 0, &byte), LXINTL_OK);
  EXPECT_EQ(byte, 255);
  byte = 0;
  EXPECT_EQ(lxIntlHighestChar(nullptr, 932, 0, &byte), LXINTL_OK);
  EXPECT_EQ(byte, 255);

  // For Windows-1252 the answer must sort last among bytes 128 to 255 by ICU's order.
  UErrorCode e = U_ZERO_ERROR;
  std::unique_ptr<UCollator, decltype(&ucol_close)> coll(ucol_open("en", &e), &ucol_close);
  ASSERT_TRUE(U_SUCCESS(e));
  Handle h;
  ASSERT_EQ(h.open(lxtest::tableFolder(), "en"), LXINTL_OK);
  for (uint16_t variant : {0, 3}) {
    ucol_setStrength(coll.get(), variant == 0 ? UCOL_PRIMARY : UCOL_TERTIARY);
    ASSERT_EQ(lxIntlHighestChar(h, 1252, variant, &byte), LXINTL_OK);
    const std::u16string best = lxtest::unitsOf(lxtest::translate(h, 1252, std::string(1, char(byte)), 1200));
    for (unsigned b = 128; b < 256; ++b) {
      const std::u16string u = lxtest::unitsOf(lxtest::translate(h, 1252, std::string(1, char(b)), 1200));
      EXPECT_NE(ucol_strcoll(coll.get(), reinterpret_cast<const UChar*>(u.data()), 1,
                             reinterpret_cast<const UChar*>(best.data()), 1),
                UCOL_GREATER)
          << "byte " << b << " sorts after " << int(byte);
    }
  }
}

TEST(Collate, NormaliseMapsToLowerCaseBaseLetters) {
  Handle h;
  ASSERT_EQ(h.open(lxtest::tableFolder(), "en"), LXINTL_OK);
  std::u16string text = u"ÉCOLE Straße Ωμέγα";
  ASSERT_EQ(lxIntlNormalizeStr(h, 1200, text.data(), uint32_t(text.size())), LXINTL_OK);
  EXPECT_EQ(text, u"ecole straße ωμεγα");
  // Œ becomes œ (U+0153): a single-byte text keeps only its low byte 0x53.
  std::string bytes = "\xC9t\xE9 \x8C";
  ASSERT_EQ(lxIntlNormalizeStr(h, 1252, bytes.data(), uint32_t(bytes.size())), LXINTL_OK);
  EXPECT_EQ(bytes, "ete S");
}

// The order of a few thousand made-up words per language agrees with ICU's collator
// at primary strength (variant 0). Where ICU finds two words equal, the library may
// only tell them apart when one of them holds a character that sorts as two.
TEST(Collate, WordListsAgreeWithIcu) {
  for (const char* language : {"en", "de", "fr", "es", "it"}) {
    Handle h;
    ASSERT_EQ(h.open(lxtest::tableFolder(), language), LXINTL_OK);
    UErrorCode e = U_ZERO_ERROR;
    std::unique_ptr<UCollator, decltype(&ucol_close)> coll(ucol_open(language, &e), &ucol_close);
    ASSERT_TRUE(U_SUCCESS(e)) << language;
    ucol_setStrength(coll.get(), UCOL_PRIMARY);

    std::vector<std::u16string> words;
    for (const auto& w : lxtest::wordList(language, 3000)) words.push_back(lxtest::utf16(w));
    auto icu = [&](const std::u16string& a, const std::u16string& b) {
      const UCollationResult r =
          ucol_strcoll(coll.get(), reinterpret_cast<const UChar*>(a.data()), int32_t(a.size()),
                       reinterpret_cast<const UChar*>(b.data()), int32_t(b.size()));
      return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
    };
    std::stable_sort(words.begin(), words.end(), [&](const auto& a, const auto& b) { return icu(a, b) < 0; });

    langtext::CollationEntry* entry = nullptr;
    ASSERT_EQ(langtext::findCollation(*h.get(), 0, &entry), LXINTL_OK);
    ASSERT_EQ(langtext::loadCollation(*h.get(), *entry), LXINTL_OK);
    auto expands = [&](const std::u16string& w) {
      return std::any_of(w.begin(), w.end(), [&](char16_t c) { return entry->weights.u16(c, 0) >= 0xC000; });
    };

    std::mt19937 rng(7);
    int checked = 0, disagreements = 0;
    auto check = [&](size_t i, size_t j) {
      const int expected = icu(words[i], words[j]);
      const int got = compare(h, words[i], words[j]);
      ++checked;
      const bool ok = expected != 0 ? got == expected : (got == 0 || expands(words[i]) || expands(words[j]));
      if (!ok && ++disagreements <= 5) {
        ADD_FAILURE() << language << ": " << lxtest::utf8(words[i]) << " / " << lxtest::utf8(words[j])
                      << " ICU " << expected << " library " << got;
      }
    };
    for (size_t i = 0; i + 1 < words.size(); ++i) check(i, i + 1);
    for (int k = 0; k < 20000; ++k) check(rng() % words.size(), rng() % words.size());
    EXPECT_EQ(disagreements, 0) << language << " of " << checked;

    // The same words through Windows-1252 where they fit in it.
    int viaCodePage = 0;
    for (size_t i = 0; i + 1 < words.size(); ++i) {
      const auto& a = words[i];
      const auto& b = words[i + 1];
      auto fits = [](const std::u16string& w) {
        return std::all_of(w.begin(), w.end(),
                           [](char16_t c) { return c < 0x80 || (c >= 0xA0 && c < 0x100); });
      };
      if (!fits(a) || !fits(b) || expands(a) || expands(b)) continue;
      EXPECT_EQ(lxtest::compareBytes(h, 1252, cp1252(a), cp1252(b)), icu(a, b))
          << language << ": " << lxtest::utf8(a) << " / " << lxtest::utf8(b);
      ++viaCodePage;
    }
    EXPECT_GT(viaCodePage, 1000) << language;
  }
}

// Single characters of Latin-1 and Latin Extended-A: each variant orders them as ICU
// does at the matching strength (secondary for accents, case level for case, tertiary
// for both).
TEST(Collate, SingleCharactersFollowIcuInEveryVariant) {
  Handle h;
  ASSERT_EQ(h.open(lxtest::tableFolder(), "fr"), LXINTL_OK);
  UErrorCode e = U_ZERO_ERROR;
  std::unique_ptr<UCollator, decltype(&ucol_close)> coll(ucol_open("fr", &e), &ucol_close);
  ASSERT_TRUE(U_SUCCESS(e));
  for (uint16_t variant = 0; variant < 4; ++variant) {
    ucol_setStrength(coll.get(), variant == 0 || variant == 2 ? UCOL_PRIMARY
                                 : variant == 1               ? UCOL_SECONDARY
                                                              : UCOL_TERTIARY);
    ucol_setAttribute(coll.get(), UCOL_CASE_LEVEL, variant == 2 ? UCOL_ON : UCOL_OFF, &e);
    langtext::CollationEntry* entry = nullptr;
    ASSERT_EQ(langtext::findCollation(*h.get(), uint8_t(variant), &entry), LXINTL_OK);
    ASSERT_EQ(langtext::loadCollation(*h.get(), *entry), LXINTL_OK);
    std::vector<char16_t> chars;
    for (char16_t c = 0x21; c < 0x180; ++c) {
      if ((c >= 0x7F && c < 0xA1) || c == 0xAD) continue;
      if (entry->weights.u16(c, 0) >= 0xA000) continue;  // sorts as two, or starts a pair
      chars.push_back(c);
    }
    int bad = 0;
    for (char16_t a : chars) {
      for (char16_t b : chars) {
        const UChar x = a, y = b;
        const UCollationResult r = ucol_strcoll(coll.get(), &x, 1, &y, 1);
        const int expected = r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
        if (compare(h, std::u16string(1, a), std::u16string(1, b), variant) != expected && ++bad <= 3) {
          ADD_FAILURE() << "variant " << variant << ": U+" << std::hex << int(a) << " / U+" << int(b);
        }
      }
    }
    EXPECT_EQ(bad, 0) << "variant " << variant;
  }
}

// The comparison's shortcuts (skipping the units two texts share, weighing plain
// characters in a run of their own) give the result of the walk from the first
// character, on random texts built around the characters that need care: contraction
// starts and the characters that close them, expansions, case twins, characters that only
// the second pass tells apart, characters beyond the weight table and zero units. Pairs share prefixes of
// random length; every variant, with and without the ignore-rest flags, as Unicode and through Windows-1252.
TEST(Collate, ShortcutsAgreeWithTheWalkFromTheStart) {
  for (const char* language : {"en", "de", "fr", "es", "it"}) {
    Handle h;
    ASSERT_EQ(h.open(lxtest::tableFolder(), language), LXINTL_OK);
    for (uint8_t variant = 0; variant < 4; ++variant) {
      langtext::CollationEntry* entry = nullptr;
      ASSERT_EQ(langtext::findCollation(*h.get(), variant, &entry), LXINTL_OK);
      ASSERT_EQ(langtext::loadCollation(*h.get(), *entry), LXINTL_OK);
      std::u16string alphabet = u"aAbBeEzZ";
      int starts = 0, expansions = 0;
      for (uint32_t c = 0x20; c < entry->weights.count16() && c < 0x3000; ++c) {
        const uint16_t w = entry->weights.u16(c, 0);
        if (w >= 0xA000 && w < 0xC000 && starts < 8) {
          alphabet += char16_t(c);
          ++starts;
        } else if (w >= 0xC000 && expansions < 6) {
          alphabet += char16_t(c);
          ++expansions;
        }
      }
      // Characters that weigh the same in the first pass but differ once normalised, as the
      // second pass sees them.
      const langtext::Table* norm = nullptr;
      ASSERT_EQ(langtext::normalisationTable(*h.get(), &norm), LXINTL_OK);
      auto second = [&](char16_t c) {
        const uint16_t n = norm->u16(c, c);
        return entry->weights.u16(n, 0x0FFF);
      };
      std::u16string twins;
      std::map<uint16_t, char16_t> firstOfWeight;
      const uint32_t top = std::min<uint32_t>(entry->weights.count16(), 0x3000);
      for (uint32_t c = 0x41; c < top && twins.size() < 6; ++c) {
        const uint16_t w = entry->weights.u16(c, 0);
        if (w >= 0xA000) continue;
        const auto [it, isNew] = firstOfWeight.emplace(w, char16_t(c));
        if (!isNew && second(it->second) != second(char16_t(c)) &&
            twins.find(it->second) == std::u16string::npos) {
          twins += it->second;
          twins += char16_t(c);
        }
      }
      alphabet += twins;
      const langtext::Table& con = entry->contractions;
      for (uint32_t k = 0; k + 6 <= con.size && alphabet.size() < 52; k += 6) {
        const char16_t second = con.u16At(k + 2);
        if (alphabet.find(second) == std::u16string::npos) alphabet += second;
      }
      ASSERT_GT(starts, 0) << language;  // the table has contractions to test
      ASSERT_GT(expansions, 0) << language;
      alphabet += char16_t(entry->weights.count16() < 0xFFFF ? entry->weights.count16() : 0xFFFF);
      alphabet += char16_t(0);

      std::mt19937 rng(20261218u + variant);
      auto pick = [&](std::u16string& s, size_t n, const std::u16string& from) {
        for (size_t i = 0; i < n; ++i) s += from[rng() % from.size()];
      };
      std::u16string latin1;
      for (char16_t c : alphabet)
        if (c < 0x80 || (c >= 0xA0 && c < 0x100)) latin1 += c;
      int bad = 0;
      for (int pair = 0; pair < 4000; ++pair) {
        const bool bytes = pair % 4 == 3;
        const std::u16string& from = bytes ? latin1 : alphabet;
        std::u16string a, b;
        pick(a, rng() % 14, from);
        b = a;
        pick(a, rng() % 4, from);
        pick(b, rng() % 4, from);
        if (pair % 7 == 0) b = a + std::u16string(rng() % 3, u'\0');
        for (const int rest : {0, int(LXINTL_IGNORE_REST_OF_FIRST), int(LXINTL_IGNORE_REST_OF_SECOND)}) {
          const uint16_t flags = uint16_t(variant | rest);
          const uint16_t set = bytes ? 1252 : LXINTL_SET_UNICODE;
          const std::string x = bytes ? cp1252(a) : lxtest::bytesOf(a);
          const std::string y = bytes ? cp1252(b) : lxtest::bytesOf(b);
          const auto* p = reinterpret_cast<const uint8_t*>(x.data());
          const auto* q = reinterpret_cast<const uint8_t*>(y.data());
          int16_t fast = 7, walked = 7;
          const uint32_t fastCode =
              lxIntlStrCmp(h, set, p, uint32_t(x.size()), q, uint32_t(y.size()), flags, &fast);
          const uint32_t walkedCode = langtext::strCmpWalkingFromStart(*h.get(), set, p, uint32_t(x.size()),
                                                                       q, uint32_t(y.size()), flags, &walked);
          if ((fastCode != walkedCode || fast != walked) && ++bad <= 5) {
            ADD_FAILURE() << language << " flags " << flags << (bytes ? " 1252" : " Unicode") << ": "
                          << lxtest::utf8(a) << " / " << lxtest::utf8(b) << ": shortcuts " << fast
                          << " (code " << fastCode << "), walk " << walked << " (code " << walkedCode << ")";
          }
        }
      }
      EXPECT_EQ(bad, 0) << language << " variant " << int(variant);
    }
  }
}

}  // namespace
