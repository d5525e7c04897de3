// Character-set translation with the generated table file: round trips, agreement with
// the system's iconv, fallbacks, missing pairs and Shift-JIS.
#include <gtest/gtest.h>
#include <iconv.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "lxtest.h"
#include "tablefile.h"
#include "testsupport/testenv.h"

namespace {

using lxtest::Handle;

struct Page {
  uint16_t set;
  const char* iconvName;
};
const Page kPages[] = {{1252, "CP1252"},       {1250, "CP1250"},       {1251, "CP1251"},
                       {28605, "ISO-8859-15"}, {0x8591, "ISO-8859-1"}, {0x8592, "ISO-8859-2"},
                       {0x8595, "ISO-8859-5"}, {0x8597, "ISO-8859-7"}, {0x8599, "ISO-8859-9"}};

// What the system's iconv makes of some bytes, as UTF-16; empty when it cannot.
std::u16string iconvToUtf16(const char* from, const std::string& bytes) {
  iconv_t cd = iconv_open("UTF-16LE", from);
  if (cd == iconv_t(-1)) return {};
  std::string out(bytes.size() * 4 + 8, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* o = out.data();
  size_t outLeft = out.size();
  const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  if (r == size_t(-1)) return {};
  out.resize(out.size() - outLeft);
  return lxtest::unitsOf(out);
}

class TranslateTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(h.open(lxtest::tableFolder(), "en"), LXINTL_OK); }
  Handle h;
};

TEST_F(TranslateTest, EveryCodePageRoundTripsAndAgreesWithIconv) {
  for (const Page& page : kPages) {
    int agreed = 0;
    for (unsigned b = 0; b < 256; ++b) {
      const std::string byte(1, char(b));
      uint32_t code = 0;
      const std::u16string u =
          lxtest::unitsOf(lxtest::translate(h, page.set, byte, LXINTL_SET_UNICODE, &code));
      ASSERT_EQ(code, LXINTL_OK);
      ASSERT_EQ(u.size(), 1u);
      const std::u16string sys = iconvToUtf16(page.iconvName, byte);
      if (!sys.empty() && u[0] != 0xFFFD) {
        EXPECT_EQ(u, sys) << page.iconvName << " byte " << b;
        ++agreed;
      }
      if (u[0] == 0xFFFD) continue;  // a byte the code page leaves undefined
      const std::string back = lxtest::translate(h, LXINTL_SET_UNICODE, lxtest::bytesOf(u), page.set, &code);
      EXPECT_EQ(back, byte) << page.iconvName << " byte " << b;
    }
    EXPECT_GT(agreed, 200) << page.iconvName;
  }
}

TEST_F(TranslateTest, SingleByteToSingleByteGoesThroughUnicode) {
  // Windows-1252 "€ Šœ" in Latin-9 and in Windows-1250 (where œ is missing: fallback o).
  const std::string cp1252 = "\x80 \x8A\x9C";
  EXPECT_EQ(lxtest::translate(h, 1252, cp1252, 28605), "\xA4 \xA6\xBD");
  EXPECT_EQ(lxtest::translate(h, 1252, cp1252, 1250), "\x80 \x8Ao");
  EXPECT_EQ(lxtest::translate(h, 1252, "abc", 1252), "abc");
}

TEST_F(TranslateTest, MissingCharactersTakeTheFallbackOrAQuestionMark) {
  // ő is not in Latin-1: fallback o. ∑ has no fallback: "?". A real "?" stays "?".
  EXPECT_EQ(lxtest::translate(h, 1200, lxtest::bytesOf(u"ő∑?”"), 0x8591), "o??\"");
  EXPECT_EQ(lxtest::translate(h, 1200, lxtest::bytesOf(u"Ω"), 1252), "?");
}

TEST_F(TranslateTest, InPlaceToUnicodeAndCapacityChecks) {
  char buffer[6] = {'A', 'B', 'C', 0, 0, 0};
  uint32_t size = 6;
  ASSERT_EQ(lxIntlTranslateStr(h, 1252, buffer, 3, 1200, buffer, &size, 0), LXINTL_OK);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(std::string(buffer, 6), std::string("A\0B\0C\0", 6));

  char out[5] = {'x', 'x', 'x', 'x', 'x'};
  size = 5;
  EXPECT_EQ(lxIntlTranslateStr(h, 1252, "ABC", 3, 1200, out, &size, 0), LXINTL_ERR_BUFFER);
  EXPECT_EQ(std::string(out, 5), "xxxxx");

  // Unicode to a single-byte set in place, an odd last byte ignored.
  char text[7] = {'a', 0, (char)0xE9, 0, 'z', 0, 'q'};
  size = 7;
  ASSERT_EQ(lxIntlTranslateStr(h, 1200, text, 7, 1252, text, &size, 0), LXINTL_OK);
  EXPECT_EQ(std::string(text, size), "a\xE9z");
}

TEST_F(TranslateTest, ShiftJisCharactersAndRoundTrips) {
  // 0x82 0xA0 is one character (hiragana a), 0x41 one more, 0xB1 a half-width katakana.
  const std::string sjis = "\x82\xA0\x41\xB1";
  EXPECT_EQ(lxtest::unitsOf(lxtest::translate(h, 932, sjis, 1200)), u"あAｱ");
  EXPECT_EQ(lxtest::translate(h, 1200, lxtest::bytesOf(u"あAｱ漢字"), 932),
            "\x82\xA0\x41\xB1\x8A\xBF\x8E\x9A");
  // A lead byte at the end has no trail byte to take.
  EXPECT_EQ(lxtest::unitsOf(lxtest::translate(h, 932, "A\x82", 1200)), u"A?");
  EXPECT_EQ(lxtest::translate(h, 932, "A\x82", 1252), "A?");
  // Invalid trail bytes and the user-defined area give "?", not a neighbour's character.
  EXPECT_EQ(lxtest::unitsOf(lxtest::translate(h, 932, "\x82\x30\x82\xFD\xF0\x40", 1200)), u"???");
  // Between Shift-JIS and a single-byte set: through the pair table.
  EXPECT_EQ(lxtest::translate(h, 932, "caf\x82\xA0\x83\x41", 1252), "caf??");
  EXPECT_EQ(lxtest::translate(h, 1252, "caf\xE9", 932), "cafe");  // é: fallback e

  // Every double-byte code that the system's iconv reads the same way comes back.
  int checked = 0;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead > 0x9F && lead < 0xE0) continue;
    if (lead >= 0xEF && lead <= 0xF9) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const std::string code = {char(lead), char(trail)};
      const std::u16string u = lxtest::unitsOf(lxtest::translate(h, 932, code, 1200));
      ASSERT_EQ(u.size(), 1u);
      if (u[0] == '?') continue;
      const std::u16string sys = iconvToUtf16("CP932", code);
      if (sys.size() == 1 && sys != u) continue;  // the two vendors' tables differ here
      const std::string back = lxtest::translate(h, 1200, lxtest::bytesOf(u), 932);
      const std::u16string again = lxtest::unitsOf(lxtest::translate(h, 932, back, 1200));
      EXPECT_EQ(again, u) << std::hex << lead << " " << trail;
      ++checked;
    }
  }
  EXPECT_GT(checked, 7000);
}

TEST_F(TranslateTest, ShiftJisInPlaceGrowsFromOneByteToTwo) {
  char buffer[8] = {'a', '\x82', '\xA0', 'b', 0, 0, 0, 0};
  uint32_t size = 8;
  ASSERT_EQ(lxIntlTranslateStr(h, 932, buffer, 4, 1200, buffer, &size, 0), LXINTL_OK);
  EXPECT_EQ(lxtest::unitsOf(std::string(buffer, size)), u"aあb");
  size = 7;
  EXPECT_EQ(lxIntlTranslateStr(h, 932, "abcd", 4, 1200, buffer, &size, 0), LXINTL_ERR_BUFFER);
}

class MissingPairTest : public ::testing::Test {
 protected:
  std::string log() const {
    std::ifstream in(env.root().toStdString() + "/LXNFT.LG");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static int lines(const std::string& s) { return int(std::count(s.begin(), s.end(), '\n')); }
  testsupport::TestEnvironment env;
};

TEST_F(MissingPairTest, PairsWithoutTablesPassUnchangedAndAreLoggedOnce) {
  lxgen::TableFileWriter w;
  lxgen::TranslationTable t{1252, LXINTL_SET_UNICODE, {}};
  for (unsigned b = 0; b < 256; ++b) lxgen::put16(t.data, uint16_t(b));
  w.addTranslation(t);
  std::string error;
  const auto bytes = w.build(&error);
  {
    std::ofstream out(env.root().toStdString() + "/LXINTL.TB", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  Handle h;
  ASSERT_EQ(h.open(env.root().toStdString(), "en"), LXINTL_OK);
  uint32_t code = 0;
  EXPECT_EQ(lxtest::translate(h, 0x8591, "abc", 1200, &code), "abc");
  EXPECT_EQ(code, LXINTL_OK);
  lxtest::translate(h, 0x8591, "def", 1200);
  EXPECT_EQ(lines(log()), 1);
  EXPECT_NE(log().find("(ISO88591->Unicode)"), std::string::npos) << log();
  // 1252 to 1250: the first table is there, the second is not.
  lxtest::translate(h, 1252, "x", 1250);
  lxtest::translate(h, 0x8591, "x", 1200);
  lxtest::translate(h, 1252, "x", 1250);
  EXPECT_EQ(lines(log()), 4);
  EXPECT_NE(log().find("(Unicode->1250)"), std::string::npos) << log();
  // Shift-JIS pairs missing: the two given sets are named.
  EXPECT_EQ(lxtest::translate(h, 932, "\x82\xA0", 1252), "\x82\xA0");
  EXPECT_NE(log().find("(932->1252)"), std::string::npos) << log();
  // Passing on still needs room for the text.
  char small[2];
  uint32_t size = 2;
  EXPECT_EQ(lxIntlTranslateStr(h, 0x8599, "abc", 3, 1252, small, &size, 0), LXINTL_ERR_BUFFER);
}

}  // namespace
