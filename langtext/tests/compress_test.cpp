// The compressed Unicode form: the byte examples it is pinned by, truncation, round
// trips of random text and the decompressed size.
#include <gtest/gtest.h>

#include <random>

#include "compress.h"
#include "lxtest.h"
#include "platform/byteorder.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes compress(const std::u16string& text, uint32_t capacity, uint32_t* code = nullptr) {
  Bytes out(capacity + 16, 0xEE);
  uint32_t size = capacity;
  const uint32_t r = lxIntlCompressUnicode(reinterpret_cast<const uint16_t*>(text.data()),
                                           uint32_t(text.size() * 2), out.data(), &size);
  if (code) *code = r;
  // Nothing past the reported size may have been written beyond the capacity.
  for (uint32_t i = capacity; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << "byte " << i;
  out.resize(r == LXINTL_OK ? size : 0);
  return out;
}

std::u16string decompress(const Bytes& data, uint32_t* code = nullptr) {
  uint32_t n = 0;
  EXPECT_TRUE(langtext::readCharacterCount(data.data(), data.size(), &n));
  std::u16string out(n, u'\0');
  uint32_t produced = 0;
  const uint32_t r = langtext::decompressUnicode(data.data(), data.size(),
                                                 reinterpret_cast<uint16_t*>(out.data()), n, &produced);
  if (code) *code = r;
  out.resize(produced);
  return out;
}

TEST(CompressedUnicode, ByteExamples) {
  EXPECT_EQ(compress(u"abcd", 64), (Bytes{0x08, 0x0C, 0x00, 0x61, 0x62, 0x63, 0x64}));
  EXPECT_EQ(compress(u"abc", 64), (Bytes{0x06, 0x00, 0x0E, 0x61, 0x00, 0x62, 0x00, 0x63, 0x00}));
  uint32_t code = 99;
  EXPECT_TRUE(compress(u"", 64, &code).empty());
  EXPECT_EQ(code, LXINTL_OK);
  const Bytes abcd = compress(u"abcd", 64);
  EXPECT_EQ(lxIntlGetCompUnicodeNoOfBytes(abcd.data()), 8u);

  const Bytes two = compress(std::u16string(200, u'x'), 1024);
  EXPECT_EQ(two[0], 0x21);
  EXPECT_EQ(two[1], 0x03);
  const Bytes four = compress(std::u16string(70000, u'x'), 200000);
  const uint32_t stored = platform::readLE<uint32_t>(four.data());
  EXPECT_EQ(stored, 70000u * 4 + 3);
  EXPECT_EQ(lxIntlGetCompUnicodeNoOfBytes(four.data()), 140000u);
}

TEST(CompressedUnicode, RunsLiteralsAndTheEmptySegmentsBetweenThem) {
  // A run, then another run with a new high byte: an empty literal keeps the turn.
  const std::u16string text = u"abcdабвг";
  EXPECT_EQ(compress(text, 64),
            (Bytes{0x10, 0x0C, 0x00, 0x61, 0x62, 0x63, 0x64, 0x00, 0x0C, 0x04, 0x30, 0x31, 0x32, 0x33}));
  // Three shared characters are not enough for a run.
  EXPECT_EQ(compress(u"ab\u4E00cdef", 64), (Bytes{0x0E, 0x00, 0x0E, 0x61, 0x00, 0x62, 0x00, 0x00, 0x4E, 0x0C,
                                                  0x00, 0x63, 0x64, 0x65, 0x66}));
  EXPECT_EQ(decompress(compress(text, 64)), text);
}

TEST(CompressedUnicode, TooSmallBuffers) {
  uint32_t code = 0;
  compress(u"abcd", 3, &code);
  EXPECT_EQ(code, LXINTL_ERR_BUFFER);

  // Room for part of the text: the count says how many characters it holds.
  const std::u16string text(100, u'q');
  const Bytes part = compress(text, 20, &code);
  EXPECT_EQ(code, LXINTL_OK);
  EXPECT_LE(part.size(), 20u);
  const std::u16string back = decompress(part, &code);
  EXPECT_EQ(code, LXINTL_OK);
  EXPECT_GT(back.size(), 0u);
  EXPECT_EQ(back, text.substr(0, back.size()));

  // A long text cut short keeps its four-byte count field.
  const Bytes cut = compress(std::u16string(70000, u'y'), 100);
  ASSERT_GE(cut.size(), 4u);
  EXPECT_EQ(cut[0] & 3, 3);
  EXPECT_EQ(decompress(cut), std::u16string(lxIntlGetCompUnicodeNoOfBytes(cut.data()) / 2, u'y'));

  // Nothing fits beside a four-byte count: the output is empty, not a promise of
  // 70,000 characters that are not there.
  for (uint32_t capacity : {4u, 5u, 6u}) {
    Bytes none(capacity, 0xEE);
    uint32_t size = capacity;
    const std::u16string big(70000, u'z');
    ASSERT_EQ(
        lxIntlCompressUnicode(reinterpret_cast<const uint16_t*>(big.data()), 140000, none.data(), &size),
        LXINTL_OK);
    EXPECT_EQ(size, 0u) << capacity;
    EXPECT_EQ(lxIntlGetCompUnicodeNoOfBytes(none.data()), 0u) << capacity;
  }
}

TEST(CompressedUnicode, DecompressingIntoTooSmallABufferWritesNothing) {
  const Bytes data = compress(u"abcdefgh", 64);
  std::u16string out(8, u'#');
  EXPECT_EQ(lxIntlDecompressUnicode(data.data(), reinterpret_cast<uint16_t*>(out.data()), 7),
            LXINTL_ERR_BUFFER);
  EXPECT_EQ(out, std::u16string(8, u'#'));
  EXPECT_EQ(lxIntlDecompressUnicode(data.data(), reinterpret_cast<uint16_t*>(out.data()), 8), LXINTL_OK);
  EXPECT_EQ(out, u"abcdefgh");
}

TEST(CompressedUnicode, DamagedTextStopsTheReader) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const std::vector<Case> cases = {
      {"segments end early", {0x08, 0x0C, 0x00, 0x61, 0x62}},
      {"only empty segments", {0x08, 0x00, 0x00, 0x00, 0x00}},
      {"a run shorter than its head", {0x08, 0x02, 0x61}},
      {"a literal shorter than its count field", {0x08, 0x00, 0x01, 0x00}},
      {"no count at all", {}},
  };
  for (const auto& c : cases) {
    uint16_t out[8];
    uint32_t produced = 0;
    EXPECT_EQ(langtext::decompressUnicode(c.bytes.data(), c.bytes.size(), out, 8, &produced),
              LXINTL_ERR_DAMAGED)
        << c.name;
  }
  // Without a known size the public reader still stops at empty segments.
  const uint8_t empties[] = {0x08, 0x00, 0x00, 0x00, 0x00};
  uint16_t out[4];
  EXPECT_EQ(lxIntlDecompressUnicode(empties, out, 4), LXINTL_ERR_DAMAGED);
}

TEST(CompressedUnicode, RandomTextsRoundTripAndStayWithinTheirBound) {
  std::mt19937 rng(42);
  const char16_t bases[] = {0x0000, 0x0000, 0x0400, 0x3000, 0x4E00, 0xAC00, 0xFF00};
  for (int round = 0; round < 400; ++round) {
    std::u16string text;
    const size_t length = rng() % (round < 300 ? 200 : 40000);
    char16_t base = bases[rng() % std::size(bases)];
    for (size_t i = 0; i < length; ++i) {
      if (rng() % 16 == 0) base = bases[rng() % std::size(bases)];
      text += char16_t(rng() % 7 == 0 ? rng() % 0x10000 : base + rng() % 0x100);
    }
    // The worst case: every character a literal, with a 4-byte count field per segment.
    const uint32_t capacity = uint32_t(text.size() * 2 + text.size() / 4 * 5 + 16);
    uint32_t code = 0;
    const Bytes data = compress(text, capacity, &code);
    ASSERT_EQ(code, LXINTL_OK);
    EXPECT_EQ(
        lxIntlGetCompUnicodeNoOfBytes(text.empty() ? reinterpret_cast<const uint8_t*>("\0") : data.data()),
        text.size() * 2);
    EXPECT_EQ(decompress(data.empty() ? Bytes{0} : data), text) << "round " << round;

    // Every smaller capacity gives a prefix of the text whose count is what it holds.
    if (round < 60 && !text.empty()) {
      const uint32_t smaller = 4 + rng() % uint32_t(data.size());
      const Bytes part = compress(text, smaller, &code);
      ASSERT_EQ(code, LXINTL_OK);
      ASSERT_LE(part.size(), smaller);
      if (part.empty()) continue;
      const std::u16string prefix = decompress(part, &code);
      EXPECT_EQ(code, LXINTL_OK);
      EXPECT_EQ(prefix, text.substr(0, prefix.size())) << "round " << round;
    }
  }
}

}  // namespace
