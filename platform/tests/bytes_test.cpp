/*
 * Pins down the exact bytes that ByteWriter and the in-place functions produce, and how ByteReader
 * takes them back. Tables pair each value with its expected hex text, so writer and reader are
 * checked against fixed bytes and not merely against each other. The later tests turn to failure:
 * the first error sticks, reads after it answer zero or empty, and lengths are checked against the
 * input before a block is taken. A caller can therefore run a whole sequence of reads and ask ok()
 * once at the end.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/bytes.h"

using platform::ByteOrder;
using platform::ByteReader;
using platform::ByteWriter;
using platform::LengthPrefix;

namespace {
// Blanks are removed first, so that a table can group the digits by field.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

constexpr ByteOrder kLittle = ByteOrder::LittleEndian;
constexpr ByteOrder kBig = ByteOrder::BigEndian;
}  // namespace

// The u24 row writes 0xFF123456 and reads 0x123456: only the low three bytes are stored and the
// top one is dropped. The signed rows show two's complement, -2 as FFFE in 16 bits.
TEST(Bytes, FixedWidthNumbersInBothByteOrders) {
  struct Case {
    const char* name;
    // std::function gives lambdas of different types one common column type.
    std::function<void(ByteWriter&)> write;
    std::function<bool(ByteReader&)> readBack;
    const char* little;
    const char* big;
  } cases[] = {
      {"u8", [](ByteWriter& w) { w.u8(0xA5); }, [](ByteReader& r) { return r.u8() == 0xA5; }, "A5", "A5"},
      {"u16", [](ByteWriter& w) { w.u16(0x1234); }, [](ByteReader& r) { return r.u16() == 0x1234; }, "3412",
       "1234"},
      {"u24", [](ByteWriter& w) { w.u24(0xFF123456); }, [](ByteReader& r) { return r.u24() == 0x123456; },
       "563412", "123456"},
      {"u32", [](ByteWriter& w) { w.u32(0x89ABCDEF); }, [](ByteReader& r) { return r.u32() == 0x89ABCDEF; },
       "EFCDAB89", "89ABCDEF"},
      {"u64", [](ByteWriter& w) { w.u64(0x0102030405060708ull); },
       [](ByteReader& r) { return r.u64() == 0x0102030405060708ull; }, "0807060504030201",
       "0102030405060708"},
      {"i8", [](ByteWriter& w) { w.i8(-2); }, [](ByteReader& r) { return r.i8() == -2; }, "FE", "FE"},
      {"i16", [](ByteWriter& w) { w.i16(-2); }, [](ByteReader& r) { return r.i16() == -2; }, "FEFF", "FFFE"},
      {"i32", [](ByteWriter& w) { w.i32(-3); }, [](ByteReader& r) { return r.i32() == -3; }, "FDFFFFFF",
       "FFFFFFFD"},
      {"i64", [](ByteWriter& w) { w.i64(INT64_MIN); }, [](ByteReader& r) { return r.i64() == INT64_MIN; },
       "0000000000000080", "8000000000000000"},
  };
  for (const Case& c : cases) {
    for (const ByteOrder order : {kLittle, kBig}) {
      SCOPED_TRACE(std::string(c.name) + (order == kBig ? " big-endian" : " little-endian"));
      ByteWriter w(order);
      c.write(w);
      const QByteArray out = w.take();
      // Compared as hex text, so that a failure prints readable digits.
      EXPECT_EQ(out.toHex(), hex(order == kBig ? c.big : c.little).toHex());
      ByteReader r(out, order);
      EXPECT_TRUE(c.readBack(r));
      // atEnd() shows that the read used up exactly as many bytes as the write produced.
      EXPECT_TRUE(r.ok() && r.atEnd());
    }
  }
}

// The reads and writes in place give the same bytes as the reader and writer (the table
// above), at an unaligned place, and touch nothing around it.
TEST(Bytes, ReadsAndWritesInPlaceMatchTheCodecAtAnyOffset) {
  struct Case {
    const char* name;
    std::function<void(ByteOrder, char*)> write;
    std::function<bool(ByteOrder, const char*)> readBack;
    const char* little;
    const char* big;
  } cases[] = {
      {"u16", [](ByteOrder o, char* at) { platform::write<uint16_t>(o, at, 0x1234); },
       [](ByteOrder o, const char* at) { return platform::read<uint16_t>(o, at) == 0x1234; }, "3412", "1234"},
      {"u24", [](ByteOrder o, char* at) { platform::write24(o, at, 0xFF123456); },
       [](ByteOrder o, const char* at) { return platform::read24(o, at) == 0x123456; }, "563412", "123456"},
      {"u32", [](ByteOrder o, char* at) { platform::write<uint32_t>(o, at, 0x89ABCDEF); },
       [](ByteOrder o, const char* at) { return platform::read<uint32_t>(o, at) == 0x89ABCDEF; }, "EFCDAB89",
       "89ABCDEF"},
      {"i16", [](ByteOrder o, char* at) { platform::write<int16_t>(o, at, -2); },
       [](ByteOrder o, const char* at) { return platform::read<int16_t>(o, at) == -2; }, "FEFF", "FFFE"},
      {"i32", [](ByteOrder o, char* at) { platform::write<int32_t>(o, at, -3); },
       [](ByteOrder o, const char* at) { return platform::read<int32_t>(o, at) == -3; }, "FDFFFFFF",
       "FFFFFFFD"},
      {"i64", [](ByteOrder o, char* at) { platform::write<int64_t>(o, at, INT64_MIN + 0x0102); },
       [](ByteOrder o, const char* at) { return platform::read<int64_t>(o, at) == INT64_MIN + 0x0102; },
       "0201000000000080", "8000000000000102"},
  };
  for (const Case& c : cases) {
    for (const ByteOrder order : {kLittle, kBig}) {
      SCOPED_TRACE(std::string(c.name) + (order == kBig ? " big-endian" : " little-endian"));
      const QByteArray expected = hex(order == kBig ? c.big : c.little);
      // Three guard bytes before the value and one after it. For a u24 in little-endian order the
      // buffer must end as 5A5A5A 563412 5A.
      QByteArray buffer(expected.size() + 4, '\x5A');
      // Offset 3 from the start of the buffer is odd, which keeps 2-, 4- and 8-byte values off
      // their natural alignment if the buffer itself is aligned.
      c.write(order, buffer.data() + 3);
      EXPECT_EQ(buffer.toHex(), (QByteArray(3, '\x5A') + expected + QByteArray(1, '\x5A')).toHex());
      EXPECT_TRUE(c.readBack(order, buffer.constData() + 3));
    }
  }
  // The named orders are the same reads.
  const QByteArray bytes = hex("0102030405060708");
  // From offset 1 the bytes are 02 03 04 05: read from the low end they make 0x05040302, from the
  // high end 0x02030405.
  EXPECT_EQ(platform::readLE<uint32_t>(bytes.constData() + 1), 0x05040302u);
  EXPECT_EQ(platform::readBE<uint32_t>(bytes.constData() + 1), 0x02030405u);
  EXPECT_EQ(platform::readBE<uint16_t>(bytes.constData() + 6), 0x0708u);
  EXPECT_EQ(platform::readLE<uint64_t>(bytes.constData()), 0x0807060504030201ull);
  char out[4] = {};
  platform::writeBE<uint32_t>(out, 0x0A0B0C0D);
  EXPECT_EQ(QByteArray(out, 4), hex("0A0B0C0D"));
  // Overwrites only the middle two bytes with EF BE; 0A and 0D on either side must stay.
  platform::writeLE<uint16_t>(out + 1, 0xBEEF);
  EXPECT_EQ(QByteArray(out, 4), hex("0AEFBE0D"));
}

TEST(Bytes, AFourCharacterCodeReadsLikeItsBigEndianBytes) {
  static_assert(platform::fourCC("DATA") == 0x44415441);
  // Five chars each, to make room for the terminating zero, which is left out below. The last code
  // has bytes above 0x7F, where a signed char widened without care would spill ones into the
  // neighbouring bytes.
  const char codes[][5] = {"appl", "DATA", "\xff\x80zz"};
  for (const auto& code : codes) {
    const QByteArray bytes(code, 4);
    EXPECT_EQ(platform::fourCC(code), ByteReader(bytes, ByteOrder::BigEndian).u32()) << code;
  }
}

// The archive forms grow through marks. A string length below 255 takes one byte; FF announces 16
// bits, and FF FFFF announces 32. So 255 becomes FF FF00, and 0xFFFE already takes the longest
// form. A count starts with 16 bits and uses FFFF as its mark, so 0xFFFE still fits and 0xFFFF
// does not.
TEST(Bytes, LengthPrefixesSwitchAtTheirLimits) {
  struct Case {
    LengthPrefix prefix;
    // A varint holds seven bits per byte, lowest first, with the top bit set while more follow.
    // For 300 the low seven bits are 0x2C, stored as AC, and the remaining 2 follows as 02.
    uint64_t length;
    const char* bytes;  // the prefix, little-endian
  } cases[] = {
      {LengthPrefix::U8, 0xFF, "FF"},
      {LengthPrefix::U16, 0x1234, "3412"},
      {LengthPrefix::U32, 70000, "70110100"},
      {LengthPrefix::Varint, 0, "00"},
      {LengthPrefix::Varint, 0x7F, "7F"},
      {LengthPrefix::Varint, 0x80, "8001"},
      {LengthPrefix::Varint, 300, "AC02"},
      {LengthPrefix::Varint, 0xFFFFFFFF, "FFFFFFFF0F"},
      {LengthPrefix::ArchiveString, 254, "FE"},
      {LengthPrefix::ArchiveString, 255, "FFFF00"},
      {LengthPrefix::ArchiveString, 0xFFFD, "FFFDFF"},
      {LengthPrefix::ArchiveString, 0xFFFE, "FFFFFFFEFF0000"},
      {LengthPrefix::ArchiveCount, 0xFFFE, "FEFF"},
      {LengthPrefix::ArchiveCount, 0xFFFF, "FFFFFFFF0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    // No order is given, and the expected bytes show that the default is little-endian.
    ByteWriter w;
    ASSERT_TRUE(w.length(c.prefix, c.length));
    const QByteArray out = w.take();
    EXPECT_EQ(out.toHex(), hex(c.bytes).toHex());
    ByteReader r(out);
    EXPECT_EQ(r.length(c.prefix), c.length);
    EXPECT_TRUE(r.ok() && r.atEnd());
  }
  // Blocks behind multi-byte prefixes, big-endian: the bytes follow the prefix whole.
  for (const LengthPrefix prefix : {LengthPrefix::ArchiveString, LengthPrefix::Varint, LengthPrefix::U16}) {
    // 300 is too large for one byte, so each of the three prefixes takes more than one.
    const QByteArray text(300, 'x');
    ByteWriter w(kBig);
    w.block(prefix, text);
    // A byte behind the block: it comes back right only if the block consumed its prefix and text
    // exactly.
    w.u8(0x5A);
    const QByteArray out = w.take();
    ByteReader r(out, kBig);
    EXPECT_EQ(r.block(prefix), text);
    EXPECT_EQ(r.u8(), 0x5A);
    EXPECT_TRUE(r.ok() && r.atEnd());
  }
}

TEST(Bytes, WriterRefusesALengthItsPrefixCannotHold) {
  ByteWriter w;
  w.u8(1);
  // One more than the 255 that a single byte can hold.
  w.block(LengthPrefix::U8, QByteArray(256, 'a'));
  EXPECT_FALSE(w.ok());
  EXPECT_TRUE(w.errorString().contains("256")) << w.errorString().toStdString();
  // 65536 is one too many for 16 bits and would be refused by itself. Its message must not replace
  // the earlier one.
  w.block(LengthPrefix::U16, QByteArray(0x10000, 'b'));
  EXPECT_TRUE(w.errorString().contains("256")) << "the first failure is kept";
  EXPECT_EQ(w.size(), 1) << "nothing of a refused block is written";
  EXPECT_FALSE(w.length(LengthPrefix::Varint, 0x100000000ull));
}

// The input is 328 bytes long: 2 for the u16, 8 for the name, 3 for the varint, 3 for the u24, 8
// for the i64 and 304 for the last block. Every shorter length is tried, then the whole.
TEST(Bytes, EveryCutOfTheInputFailsWithoutReadingPastIt) {
  ByteWriter w(kBig);
  w.u16(7);
  w.block(LengthPrefix::ArchiveString, QByteArray("Someone"));
  w.varint(100000);
  w.u24(0xABCDEF);
  w.i64(-1);
  w.block(LengthPrefix::U32, QByteArray(300, 'z'));
  const QByteArray full = w.take();
  for (qsizetype cut = 0; cut <= full.size(); ++cut) {
    SCOPED_TRACE(cut);
    // Only the bytes before the cut exist, so that a read past them is caught by the
    // sanitizers as well as by the checks below.
    const QByteArray part = full.left(cut);
    ByteReader r(part, kBig);
    // The reads follow the order of the writes, with no check in between. With a cut at 5, the u16
    // is read, the name claims 7 bytes where 2 are left, and every later read answers zero or
    // empty.
    const uint16_t a = r.u16();
    const QByteArray name = r.block(LengthPrefix::ArchiveString);
    const uint32_t big = r.varint();
    const uint32_t id = r.u24();
    const int64_t minusOne = r.i64();
    const QByteArray block = r.block(LengthPrefix::U32);
    EXPECT_LE(r.offset(), part.size());
    if (cut == full.size()) {
      EXPECT_TRUE(r.ok());
      EXPECT_EQ(std::make_tuple(a, name, big, id, minusOne, block.size()),
                std::make_tuple(uint16_t(7), QByteArray("Someone"), 100000u, 0xABCDEFu, int64_t(-1),
                                qsizetype(300)));
      continue;
    }
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.errorString().contains("ends early")) << r.errorString().toStdString();
    // Whatever failed answered nothing, and so does every read after it.
    EXPECT_TRUE(block.isEmpty());
    // Holds even where unread bytes remain, as with a cut at 327, where 299 of the block's 300
    // bytes are present.
    EXPECT_EQ(r.u32(), 0u);
    EXPECT_TRUE(r.bytes(1).isEmpty());
  }
}

TEST(Bytes, LengthsAndCountsAreCheckedBeforeAnythingIsTaken) {
  {
    // A string that claims 2 GB of a 5-byte input.
    const QByteArray claim = hex("FF FFFF FFFFFF7F 41");
    // After the marks FF and FFFF the length reads as 0x7FFFFFFF, or 2147483647, with the single
    // byte 41 behind it. It has to be refused by comparison with what is left, before any memory
    // is set aside for it.
    ByteReader r(claim);
    EXPECT_TRUE(r.block(LengthPrefix::ArchiveString).isEmpty());
    EXPECT_FALSE(r.ok());
  }
  {
    const QByteArray five = hex("05 4142434445");
    ByteReader r(five);
    // All five bytes are present, so it is the caller's maximum of 4 that refuses the block.
    EXPECT_TRUE(r.block(LengthPrefix::U8, 4).isEmpty());
    EXPECT_TRUE(r.errorString().contains("above the 4 bytes allowed")) << r.errorString().toStdString();
  }
  {
    // 3 elements of at least 8 bytes cannot fit in 10 bytes; 1 can.
    const QByteArray bytes = hex("03000000") + QByteArray(10, 0);
    ByteReader r(bytes);
    // The second argument is the least size of an element: 3 times 8 is 24, more than the 10 bytes
    // left. The answer 0 means that a loop over the count does not run at all.
    EXPECT_EQ(r.count(LengthPrefix::U32, 8), 0u);
    EXPECT_TRUE(r.errorString().contains("count of 3")) << r.errorString().toStdString();
    const QByteArray one = hex("01000000") + QByteArray(10, 0);
    ByteReader fits(one);
    EXPECT_EQ(fits.count(LengthPrefix::U32, 8), 1u);
    EXPECT_TRUE(fits.ok());
  }
  {
    // A base-128 number running past 32 bits, and one that never ends.
    const QByteArray tooLong = hex("FFFFFFFF1F"), unended = hex("8080");
    // Four bytes supply 28 bits and 1F adds five more, 33 in all. The largest value that fits ends
    // in 0F, as in the table of prefixes.
    ByteReader r(tooLong);
    EXPECT_EQ(r.varint(), 0u);
    EXPECT_TRUE(r.errorString().contains("longer than 32 bits"));
    // Both bytes have the top bit set, so the input ends while another byte is still due.
    ByteReader open(unended);
    EXPECT_EQ(open.varint(), 0u);
    EXPECT_FALSE(open.ok());
  }
}

TEST(Bytes, PeekSkipSeekAndTheCallersOwnFailure) {
  const QByteArray data = hex("0102030405");
  ByteReader r(data, kBig);
  EXPECT_EQ(r.peekU8(), 0x01);
  EXPECT_EQ(r.peekU16(), 0x0102);
  EXPECT_EQ(r.peekU32(), 0x01020304u);
  EXPECT_EQ(r.peek(2), QByteArrayView(hex("0102")));
  EXPECT_EQ(r.offset(), 0);
  // Leaves the two bytes 04 and 05. A fixed-width peek that needs more answers zero, while
  // peek(10) is cut down to what is there.
  EXPECT_TRUE(r.skip(3));
  EXPECT_EQ(r.peekU32(), 0u) << "too few bytes left to peek: zero, and no failure";
  EXPECT_EQ(r.peek(10).size(), 2);
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(r.seek(1));
  EXPECT_EQ(r.u8(), 0x02);
  // The offset just past the last byte is a valid place to stand; 6 is the first one refused.
  EXPECT_TRUE(r.seek(5));
  EXPECT_TRUE(r.atEnd());
  EXPECT_FALSE(r.seek(6));
  EXPECT_TRUE(r.errorString().contains("offset 6"));
  EXPECT_FALSE(r.seek(0)) << "a failed reader stays failed";

  ByteReader mine(data);
  mine.u8();
  mine.fail(QStringLiteral("the kind 1 is not known"));
  // The second message is ignored, since the first one says what went wrong.
  mine.fail(QStringLiteral("later"));
  EXPECT_EQ(mine.errorString(), QStringLiteral("the kind 1 is not known"));
  EXPECT_EQ(mine.u8(), 0) << "after a failure every read answers zero";
  // Four bytes are still unread, but a failed reader reports none, so loops that run while bytes
  // remain come to an end.
  EXPECT_EQ(mine.remaining(), 0);
  EXPECT_FALSE(mine.skip(1));

  ByteReader none(nullptr, 0);
  EXPECT_TRUE(none.atEnd());
  // Even without any data the view is a pointer that is not null.
  EXPECT_NE(none.view(0), nullptr);
  EXPECT_EQ(none.u8(), 0);
  EXPECT_FALSE(none.ok());
  // Filled with ones so that the zeros afterwards prove that a failed read clears the destination.
  char copy[4] = {1, 1, 1, 1};
  EXPECT_FALSE(none.read(copy, 4));
  EXPECT_EQ(QByteArray(copy, 4), QByteArray(4, 0));
}

TEST(Bytes, WriterPatchesExtendsAndTruncates) {
  ByteWriter w(kBig);
  w.u32(0);  // room for a size known later
  w.raw("abc", 3);
  // extend() adds two bytes and returns where they start; they are filled at once, before the next
  // append.
  std::memcpy(w.extend(2), "de", 2);
  w.zeros(3);
  // Fills the room left at the front, in the writer's own byte order. The size is 4 + 3 + 2 + 3 =
  // 12, hence 0000000C.
  w.patch<uint32_t>(0, static_cast<uint32_t>(w.size()));
  EXPECT_EQ(w.take(), hex("0000000C") + "abcde" + QByteArray(3, 0));
  EXPECT_EQ(w.size(), 0) << "take() leaves the writer empty";

  ByteWriter undo;
  undo.u8(1);
  const qsizetype at = undo.size();
  for (int i = 0; i < 1000; ++i) undo.u32(i);  // grows the buffer several times
  // Cuts the 4000 bytes just added, so the next write lands directly behind the first byte.
  undo.truncate(at);
  undo.u8(2);
  EXPECT_EQ(undo.take(), hex("0102"));
}
