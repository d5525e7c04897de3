/*
 * Builds the tables between code pages and Unicode by asking an ICU converter about each byte or
 * byte pair in turn and storing the answers with put16. Both add functions open a strict
 * converter, collect mappings through toUnicode and fromUnicode, and hand a table to the writer
 * once it is complete. A table from Unicode starts with 256 directly indexed values, followed by
 * pairs of character and code in ascending order for the characters from 256 up. The fallback
 * table uses no converter: it comes from a fixed list and from ICU's compatibility decomposition.
 */
#include "codepages.h"

#include <unicode/normalizer2.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <map>
#include <memory>

#include "platform/byteorder.h"

namespace lxgen {
namespace {

constexpr uint16_t kUnicode = 1200;
// The question mark fills places without a mapping in the reverse and Shift-JIS tables; the
// single-byte tables to Unicode use U+FFFD there.
constexpr uint16_t kQuestion = 0x3F;
constexpr uint16_t kReplacement = 0xFFFD;

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter openStrict(const char* name, std::string* error) {
  UErrorCode e = U_ZERO_ERROR;
  Converter c(ucnv_open(name, &e));
  if (U_FAILURE(e) || !c) {
    *error = std::string("no ICU converter ") + name;
    return nullptr;
  }
  // With the stop callbacks an unmappable input ends in an error code; ICU's default would put in
  // a substitute that looks like a real mapping. Turning fallback off keeps out approximate
  // mappings from Unicode, as far as ICU allows.
  ucnv_setToUCallBack(c.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
  ucnv_setFromUCallBack(c.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &e);
  ucnv_setFallback(c.get(), false);
  return c;
}

// The one BMP character that some bytes stand for, or none.
bool toUnicode(UConverter* c, const char* bytes, int length, uint16_t* u) {
  UChar out[4];
  UErrorCode e = U_ZERO_ERROR;
  // Each question stands alone: the reset drops whatever an earlier incomplete sequence left in
  // the converter.
  ucnv_resetToUnicode(c);
  const int n = ucnv_toUChars(c, out, 4, bytes, length, &e);
  // Anything but a single UTF-16 unit is refused, surrogate pairs included. On failure *u keeps
  // the caller's value.
  if (U_FAILURE(e) || n != 1) return false;
  if (out[0] == kReplacement) return false;
  *u = out[0];
  return true;
}

// The bytes a BMP character becomes (only mappings that come back unchanged).
std::string fromUnicode(UConverter* c, uint16_t u) {
  char out[8];
  UErrorCode e = U_ZERO_ERROR;
  ucnv_resetFromUnicode(c);
  const UChar in = u;
  const int n = ucnv_fromUChars(c, out, sizeof out, &in, 1, &e);
  // An empty string means no mapping; the callers handle codes of one or two bytes only.
  if (U_FAILURE(e) || n <= 0 || n > 2) return {};
  return std::string(out, size_t(n));
}

// The gap from 0xA0 to 0xDF matters: the half-width katakana there are single bytes.
bool isLead(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Lead byte of a row of the 932 double-byte area: 0x81-0x9F, 0xE0-0xEE, 0xFA-0xFC.
unsigned rowLead(int row) {
  // Rows 0 to 30 give 0x81 to 0x9F, rows 31 to 45 give 0xE0 to 0xEE, and rows 46 to 48 give 0xFA
  // to 0xFC, 49 rows in all.
  if (row <= 30) return 0x81 + row;
  if (row <= 45) return 0xE0 + (row - 31);
  return 0xFA + (row - 46);
}

}  // namespace

bool addSingleByteTables(TableFileWriter& writer, const std::vector<CodePage>& pages, std::string* error) {
  for (const auto& page : pages) {
    Converter c = openStrict(page.converter, error);
    if (!c) return false;
    TranslationTable toU{page.set, kUnicode, {}};
    Bytes low(256, uint8_t(kQuestion));
    std::map<uint16_t, uint8_t> high;
    for (unsigned b = 0; b < 256; ++b) {
      const char byte = char(b);
      uint16_t u = kReplacement;
      if (!toUnicode(c.get(), &byte, 1, &u)) u = kReplacement;
      put16(toU.data, u);
      // An undefined byte keeps U+FFFD in the forward table and gets no reverse entry.
      if (u == kReplacement) continue;
      // Only mappings that come back to the same byte go into the reverse table.
      const std::string back = fromUnicode(c.get(), u);
      if (back.size() != 1 || uint8_t(back[0]) != b) continue;
      // In windows-1252 byte 0xE9 is U+00E9 and fills low[0xE9], while byte 0x80 is U+20AC and
      // becomes the pair 0x20AC, 0x0080.
      if (u < 256) {
        low[u] = uint8_t(b);
      } else {
        high[u] = uint8_t(b);
      }
    }
    TranslationTable fromU{kUnicode, page.set, low};
    for (const auto& [u, b] : high) {
      put16(fromU.data, u);
      put16(fromU.data, b);
    }
    writer.addTranslation(std::move(toU));
    writer.addTranslation(std::move(fromU));
  }
  return true;
}

bool addShiftJisTables(TableFileWriter& writer, int maxRows, std::string* error) {
  Converter c = openStrict("windows-932", error);
  if (!c) return false;

  Bytes singles;
  for (unsigned b = 0; b < 256; ++b) {
    const char byte = char(b);
    uint16_t u = kQuestion;
    // A lead byte is no character by itself, so its place in the single-byte part holds a question
    // mark.
    if (isLead(b) || !toUnicode(c.get(), &byte, 1, &u)) u = kQuestion;
    put16(singles, u);
  }

  TranslationTable area{932, kUnicode, singles};
  TranslationTable pairs{17316, kUnicode, singles};
  std::map<uint16_t, uint16_t> codeOf;  // Unicode -> code, in 1200 -> 932 form
  for (int row = 0; row < maxRows; ++row) {
    const unsigned lead = rowLead(row);
    // Every row has 189 entries, with 0x7F and unmapped codes filled in, so that a position can be
    // computed. Bytes 82 A0 are row 1, column 96: entry 256 + 189 + 96 = 541.
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      const char bytes[2] = {char(lead), char(trail)};
      uint16_t u = kQuestion;
      if (trail == 0x7F || !toUnicode(c.get(), bytes, 2, &u)) u = kQuestion;
      put16(area.data, u);
    }
  }
  // The pair table and the reverse table cover every double-byte code, the user-defined
  // area included (the row arithmetic of the area table cannot reach it).
  const unsigned lastLead = maxRows >= 49 ? 0xFC : rowLead(maxRows - 1);
  // This loop walks lead bytes, not rows, and so also meets 0xF0 to 0xF9 in a full table. With
  // maxRows 2 it stops at 0x82.
  for (unsigned lead = 0x81; lead <= lastLead; ++lead) {
    if (!isLead(lead)) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const char bytes[2] = {char(lead), char(trail)};
      uint16_t u = 0;
      if (!toUnicode(c.get(), bytes, 2, &u)) continue;
      // Unmapped codes are left out here, so each record names its code; the loop order keeps the
      // codes ascending.
      put16(pairs.data, platform::readBE<uint16_t>(bytes));  // the lead byte high
      put16(pairs.data, u);
      // Only notes that the character occurs. The 0 is replaced below by the code ICU prefers,
      // which settles characters that have several codes.
      codeOf.emplace(u, 0);
    }
  }
  for (unsigned b = 0; b < 256; ++b) {
    const uint16_t u = platform::readLE<uint16_t>(singles.data() + 2 * b);
    // A question mark means unmapped except at byte 0x3F, where it is the character itself.
    if (u != kQuestion || b == kQuestion) codeOf.emplace(u, 0);
  }

  TranslationTable toSjis{kUnicode, 932, {}};
  std::vector<uint16_t> low(256, kQuestion);
  Bytes high;
  for (auto& [u, code] : codeOf) {
    const std::string bytes = fromUnicode(c.get(), u);
    if (bytes.empty()) continue;
    // One byte as itself; two bytes with the lead byte low, as they are written.
    code = bytes.size() == 1 ? uint8_t(bytes[0]) : platform::readLE<uint16_t>(bytes.data());
    // U+3042 comes back as bytes 82 A0 and is stored as 0xA082, whereas the pair table calls the
    // same code 0x82A0.
    if (u < 256) {
      low[u] = code;
    } else {
      put16(high, u);
      put16(high, code);
    }
  }
  for (uint16_t v : low) put16(toSjis.data, v);
  toSjis.data.insert(toSjis.data.end(), high.begin(), high.end());

  writer.addTranslation(std::move(area));
  writer.addTranslation(std::move(pairs));
  writer.addTranslation(std::move(toSjis));
  return true;
}

// The fixed list goes first because decomposition fails for its entries or gives something else:
// U+00A0 becomes a space, which the range test below rejects. If ICU supplies no normalizer, the
// list alone makes up the table.
Bytes fallbackTable(uint32_t lastChar) {
  static const std::map<uint16_t, char> manual = {
      {0x00A0, ' '},  {0x00AB, '"'},  {0x00BB, '"'}, {0x00D7, 'x'},  {0x00DF, 's'},  {0x00E6, 'a'},
      {0x00C6, 'A'},  {0x0152, 'O'},  {0x0153, 'o'}, {0x2010, '-'},  {0x2011, '-'},  {0x2012, '-'},
      {0x2013, '-'},  {0x2014, '-'},  {0x2015, '-'}, {0x2018, '\''}, {0x2019, '\''}, {0x201A, '\''},
      {0x201B, '\''}, {0x201C, '"'},  {0x201D, '"'}, {0x201E, '"'},  {0x201F, '"'},  {0x2022, '*'},
      {0x2026, '.'},  {0x2032, '\''}, {0x2033, '"'}, {0x2039, '<'},  {0x203A, '>'},  {0x20AC, 'E'},
      {0x2212, '-'},  {0x3000, ' '}};
  UErrorCode e = U_ZERO_ERROR;
  const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(e);
  Bytes out;
  for (uint32_t u = 0x80; u <= lastChar && u <= 0xFFFF; ++u) {
    if (u >= 0xD800 && u <= 0xDFFF) continue;
    char replacement = 0;
    auto m = manual.find(uint16_t(u));
    if (m != manual.end()) {
      replacement = m->second;
    } else if (U_SUCCESS(e)) {
      icu::UnicodeString d;
      UErrorCode e2 = U_ZERO_ERROR;
      nfkd->normalize(icu::UnicodeString(UChar32(u)), d, e2);
      // Only the first character of the decomposition counts: U+00E9 gives e, and the ligature
      // U+FB01 gives f.
      if (U_SUCCESS(e2) && d.length() > 0 && d[0] > 0x20 && d[0] < 0x7F) replacement = char(d[0]);
    }
    // A character without a look-alike gets no record; the others follow in ascending order, four
    // bytes each.
    if (!replacement) continue;
    put16(out, uint16_t(u));
    put16(out, uint16_t(uint8_t(replacement)));
  }
  return out;
}

}  // namespace lxgen
