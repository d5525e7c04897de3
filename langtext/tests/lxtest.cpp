/*
 * Converts test text between UTF-8, UTF-16 units and little-endian bytes, runs library calls on it
 * and makes up word lists. UTF-16 text passes through bytesOf on its way into a comparison, and
 * unitsOf turns translated bytes back into units. The wrappers return the outcome itself and hand
 * the library's code over only through an optional pointer, so a caller who leaves it out must
 * recognise a failure from the returned value. Nothing is kept between calls.
 */
#include "lxtest.h"

#include <cstdlib>
#include <random>

#include "platform/byteorder.h"

namespace lxtest {

// The lead byte tells how many bytes follow, and each of those adds six bits. For é, 0xC3 0xA9,
// the lead leaves 3 and the result is 3 * 64 + 0x29 = 0xE9. The input is not validated: a
// continuation byte standing alone becomes the unit of the same value.
std::u16string utf16(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    const uint8_t b = uint8_t(s[i]);
    uint32_t c = b;
    int extra = 0;
    if (b >= 0xF0) {
      c = b & 0x07;
      extra = 3;
    } else if (b >= 0xE0) {
      c = b & 0x0F;
      extra = 2;
    } else if (b >= 0xC0) {
      c = b & 0x1F;
      extra = 1;
    }
    ++i;
    for (int k = 0; k < extra && i < s.size(); ++k, ++i) c = (c << 6) | (uint8_t(s[i]) & 0x3F);
    // A character above 0xFFFF becomes a single U+FFFD, not a surrogate pair.
    out.push_back(char16_t(c <= 0xFFFF ? c : 0xFFFD));
  }
  return out;
}

// Each unit is encoded by itself in at most three bytes, so € (0x20AC) gives 0xE2 0x82 0xAC.
std::string utf8(const std::u16string& t) {
  std::string out;
  for (char16_t ch : t) {
    const uint32_t c = ch;
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string tableFolder() {
  // The environment variable wins over the folder fixed at build time.
  const char* dir = std::getenv("ORVO_LIB_DIR");
  return dir ? dir : LXTEST_LIB_DIR;
}

int compare(LXINTL_HANDLE h, const std::u16string& a, const std::u16string& b, uint16_t flags,
            uint32_t* code) {
  // 99 is no comparison result, so a call that fails without writing one cannot pass for less,
  // equal or greater.
  int16_t result = 99;
  // The library takes lengths in bytes, so two units count as 4.
  const std::string x = bytesOf(a), y = bytesOf(b);
  const uint32_t r = lxIntlStrCmp(h, LXINTL_SET_UNICODE, x.data(), uint32_t(x.size()), y.data(),
                                  uint32_t(y.size()), flags, &result);
  if (code) *code = r;
  return result;
}

int compareBytes(LXINTL_HANDLE h, uint16_t set, const std::string& a, const std::string& b, uint16_t flags,
                 uint32_t* code) {
  int16_t result = 99;
  const uint32_t r =
      lxIntlStrCmp(h, set, a.data(), uint32_t(a.size()), b.data(), uint32_t(b.size()), flags, &result);
  if (code) *code = r;
  return result;
}

std::string translate(LXINTL_HANDLE h, uint16_t from, const std::string& text, uint16_t to, uint32_t* code) {
  // A single byte can grow to a two-byte unit, hence the doubling; three bytes get room for 10.
  std::string out(text.size() * 2 + 4, '\0');
  uint32_t size = uint32_t(out.size());
  const uint32_t r =
      lxIntlTranslateStr(h, from, text.data(), uint32_t(text.size()), to, out.data(), &size, 0);
  if (code) *code = r;
  // On failure the text comes back empty, whatever was written before the error.
  out.resize(r == LXINTL_OK ? size : 0);
  return out;
}

std::string bytesOf(const std::u16string& t) {
  std::string out(t.size() * 2, '\0');
  for (size_t i = 0; i < t.size(); ++i) platform::writeLE<uint16_t>(out.data() + 2 * i, t[i]);
  return out;
}

std::u16string unitsOf(const std::string& b) {
  std::u16string out;
  // An odd last byte is dropped, so five bytes give two units.
  for (size_t i = 0; i + 1 < b.size(); i += 2) out += char16_t(platform::readLE<uint16_t>(b.data() + i));
  return out;
}

namespace {

struct Letters {
  std::vector<std::string> consonants;
  std::vector<std::string> vowels;
  std::vector<std::string> special;  // letters of the language that plain words lack
  int capitalPercent;
};

Letters lettersOf(const std::string& language) {
  Letters l;
  l.consonants = {"b", "c", "d", "f", "g", "h", "k",  "l",  "m",  "n",  "p",
                  "r", "s", "t", "v", "w", "z", "ch", "st", "tr", "br", "pl"};
  l.vowels = {"a", "e", "i", "o", "u", "y", "ae", "ou"};
  l.capitalPercent = 20;
  if (language == "de") {
    l.special = {"ä", "ö", "ü", "ß", "Ä", "Ö", "Ü", "sch", "ck"};
    l.capitalPercent = 45;
  } else if (language == "fr") {
    l.special = {"é", "è", "ê", "ë", "à", "â", "î", "ï", "ô", "û", "ù", "ç", "œ", "É", "-", "'"};
  } else if (language == "es") {
    // The last entry is n followed by the combining tilde U+0303, which spells ñ as two
    // characters.
    l.special = {"á", "é", "í", "ó", "ú", "ñ", "ü", "Ñ", "ll", "rr", "n\xCC\x83"};
  } else if (language == "it") {
    l.special = {"à", "è", "é", "ì", "ò", "ù", "'", "gn", "gli"};
  } else {
    l.special = {"'", "-", "x", "q", "j"};
  }
  return l;
}

std::string capitalise(const std::string& w) {
  if (w.empty()) return w;
  const uint8_t b = uint8_t(w[0]);
  if (b >= 'a' && b <= 'z') return char(b - 32) + w.substr(1);
  // Two-byte Latin-1 lower-case letters (à..þ) have their capital 0x20 below.
  if (b == 0xC3 && w.size() > 1 && uint8_t(w[1]) >= 0xA0 && uint8_t(w[1]) <= 0xBE) {
    std::string c = w;
    c[1] = char(uint8_t(w[1]) - 0x20);
    return c;
  }
  return w;
}

}  // namespace

std::vector<std::string> wordList(const std::string& language, size_t count) {
  const Letters l = lettersOf(language);
  // The seed depends only on the first two letters of the language, which must be there. The
  // standard fixes the output of mt19937, and plain remainders, unlike the library's
  // distributions, keep the lists the same on every platform.
  std::mt19937 rng(20240611u + uint32_t(language[0]) * 31u + uint32_t(language[1]));
  auto pick = [&](const std::vector<std::string>& v) -> const std::string& { return v[rng() % v.size()]; };
  std::vector<std::string> words;
  words.reserve(count);
  while (words.size() < count) {
    std::string w;
    const int syllables = 1 + int(rng() % 4);
    for (int s = 0; s < syllables; ++s) {
      if (rng() % 4 != 0) w += pick(l.consonants);
      // This part is added in every syllable, so no word is empty: a special letter one time in
      // five, otherwise a vowel.
      w += (rng() % 5 == 0 && !l.special.empty()) ? pick(l.special) : pick(l.vowels);
      if (rng() % 3 == 0) w += pick(l.consonants);
    }
    if (int(rng() % 100) < l.capitalPercent) w = capitalise(w);
    words.push_back(w);
    // Near twins: the same word in capitals or with a plain letter in place of a special
    // one, so that ties and the finer passes are met often.
    if (words.size() < count && rng() % 4 == 0) words.push_back(capitalise(w));
    // The twin keeps the first half, counted in bytes, so strand gives stre. Testing the size
    // before each extra word keeps the list at exactly count.
    if (words.size() < count && rng() % 6 == 0) words.push_back(w.substr(0, w.size() / 2) + "e");
  }
  return words;
}

}  // namespace lxtest
