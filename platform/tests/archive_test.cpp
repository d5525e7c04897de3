/*
 * Pins down the bytes ArchiveWriter produces and checks that ArchiveReader takes them back. The
 * layout tests write values, compare them with expected bytes and read them again to the end. The
 * damage tests give the reader cut or invented bytes and expect ok() to turn false, with empty or
 * zero values in place of partial ones.
 */
#include <gtest/gtest.h>

#include "platform/archive.h"

using platform::ArchiveReader;
using platform::ArchiveWriter;

namespace {
// Spaces merely group the digits, so "FF FF00" gives three bytes.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }
}  // namespace

// One user with one permanent sync preference, written the way users.dat lays it out.
TEST(Archive, WritesObjectTagsClassesFirstThenBackReferences) {
  ArchiveWriter w;
  w.writeCount(2);
  for (uint32_t id : {0x1234u, 0x99u}) {
    w.writeObjectTag("CUser", 1);
    w.writeU32(id);
    w.writeString("Al");
    w.writeCount(1);
    w.writeObjectTag("CUserSyncPreference", 1);
    w.writeU32(0x65787073);
    w.writeU32(3);
  }
  // Classes and objects share one numbering: CUser is 1, the first user 2, CUserSyncPreference 3
  // and its first object 4. The second round therefore names the classes as 0x8001 and 0x8003, the
  // number with the top bit set, stored low byte first as 01 80 and 03 80.
  const QByteArray expected = hex("0200"
                                  "FFFF 0100 0500") +
                              "CUser" + hex("34120000 02") + "Al" + hex("0100 FFFF 0100 1300") +
                              "CUserSyncPreference" + hex("73707865 03000000") + hex("0180 99000000 02") +
                              "Al" + hex("0100 0380 73707865 03000000");
  EXPECT_EQ(w.data().toHex(' '), expected.toHex(' '));

  ArchiveReader r(w.data());
  ASSERT_EQ(r.readCount(), 2u);
  for (uint32_t id : {0x1234u, 0x99u}) {
    EXPECT_TRUE(r.expectObject("CUser", 1));
    EXPECT_EQ(r.readU32(), id);
    EXPECT_EQ(r.readString(), "Al");
    EXPECT_EQ(r.readCount(), 1u);
    EXPECT_TRUE(r.expectObject("CUserSyncPreference", 1));
    EXPECT_EQ(r.readU32(), 0x65787073u);
    EXPECT_EQ(r.readU32(), 3u);
  }
  EXPECT_TRUE(r.ok()) << r.errorString().toStdString();
  EXPECT_TRUE(r.atEnd());
}

TEST(Archive, StringAndCountLengthPrefixesSwitchAtTheirLimits) {
  // FF in the one-byte length announces a 16-bit length, and FFFF there announces a 32-bit one. So
  // 254 takes one byte, 255 takes three, and 70000, which is 0x11170, ends in 70 11 01 00. The
  // length 0xFFFE already uses the long form.
  struct Case {
    qsizetype length;
    QByteArray prefix;
  } cases[] = {
      {0, hex("00")},
      {254, hex("FE")},
      {255, hex("FF FF00")},
      {0xFFFD, hex("FF FDFF")},
      {0xFFFE, hex("FF FFFF FEFF0000")},
      {70000, hex("FF FFFF 70110100")},
  };
  for (const Case& c : cases) {
    ArchiveWriter w;
    const QByteArray text(c.length, 'x');
    w.writeString(text);
    EXPECT_EQ(w.data().left(c.prefix.size()).toHex(), c.prefix.toHex()) << c.length;
    EXPECT_EQ(w.data().size(), c.prefix.size() + c.length);
    ArchiveReader r(w.data());
    EXPECT_EQ(r.readString(), text);
    EXPECT_TRUE(r.ok() && r.atEnd()) << c.length;
  }
  // A count has no one-byte form, and 0xFFFE still fits its two bytes, unlike a string length.
  // 0xFFFF is the escape value, so that count needs four more bytes.
  ArchiveWriter counts;
  counts.writeCount(0xFFFE);
  counts.writeCount(0xFFFF);
  EXPECT_EQ(counts.data().toHex(' '), hex("FEFF FFFF FFFF0000").toHex(' '));
}

// Texts go into the files in the Windows-1252 code page: one byte a character, the
// euro sign as 0x80; a character the code page lacks comes back as '?'.
TEST(Archive, TextsAreWindows1252Strings) {
  ArchiveWriter w;
  w.writeText(QStringLiteral("K\u00e4se 5 \u20ac"));
  w.writeText(QString());
  w.writeText(QStringLiteral("\u4e2d"));
  EXPECT_EQ(w.data().toHex(' '), hex("08 4BE4736520352080 00 01 3F").toHex(' '));
  ArchiveReader r(w.data());
  EXPECT_EQ(r.readText(), QStringLiteral("K\u00e4se 5 \u20ac"));
  EXPECT_EQ(r.readText(), QString());
  EXPECT_EQ(r.readText(), QStringLiteral("?"));
  EXPECT_TRUE(r.ok() && r.atEnd());
  // Reading past the end gives an empty text, just as the stored empty one did; ok() is what tells
  // them apart.
  EXPECT_EQ(r.readText(), QString());
  EXPECT_FALSE(r.ok());
}

TEST(Archive, TruncatedInputFailsEveryLaterReadWithoutOverreading) {
  ArchiveWriter w;
  w.writeObjectTag("CUser", 1);
  w.writeU32(7);
  w.writeString("Someone");
  const QByteArray full = w.data();
  // The string comes last, so every cut damages it at least. The longest cut keeps the length 7
  // but six characters, and the reader must return nothing rather than "Someon".
  for (qsizetype cut = 0; cut < full.size(); ++cut) {
    ArchiveReader r(full.left(cut));
    r.expectObject("CUser", 1);
    r.readU32();
    const QByteArray name = r.readString();
    EXPECT_FALSE(r.ok()) << "cut at " << cut;
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(r.readU32(), 0u);
  }
}

TEST(Archive, OversizedLengthsAndCountsAreDamageNotAllocations) {
  {
    // The length claims 0x7FFFFFFF bytes while a single one follows.
    ArchiveReader r(hex("FF FFFF FFFFFF7F 41"));
    EXPECT_TRUE(r.readString().isEmpty());
    EXPECT_FALSE(r.ok());
  }
  {
    // Without an element size the count is still held against the input: 0xFFFFFFFF elements
    // cannot come from one byte.
    ArchiveReader r(hex("FFFF FFFFFFFF 00"));
    EXPECT_EQ(r.readCount(), 0u);
    EXPECT_FALSE(r.ok());
  }
  {
    // 3 elements of at least 8 bytes cannot fit in 10 bytes.
    ArchiveReader r(hex("0300") + QByteArray(10, 0));
    EXPECT_EQ(r.readCount(8), 0u);
    EXPECT_FALSE(r.ok());
  }
}

TEST(Archive, UnknownClassesNullsAndReferencesAreDamage) {
  const QByteArray cases[] = {
      hex("0180"),            // class 1 never announced
      hex("0000"),            // null object
      hex("0500"),            // reference to object 5
      hex("FF7F 05000000"),   // big object reference
      hex("FF7F 05000080"),   // big class reference to nothing
      hex("FFFF 0100 0000"),  // empty class name
  };
  for (const QByteArray& bytes : cases) {
    ArchiveReader r(bytes);
    r.readObjectTag();
    EXPECT_FALSE(r.ok()) << bytes.toHex().constData();
  }
  ArchiveWriter w;
  w.writeObjectTag("CUser", 2);
  ArchiveReader wrongSchema(w.data());
  // Class and schema must both match: the right class fails with another schema, and below, the
  // right schema fails with another class.
  EXPECT_FALSE(wrongSchema.expectObject("CUser", 1));
  EXPECT_TRUE(wrongSchema.errorString().contains("schema"));
  ArchiveReader wrongClass(w.data());
  EXPECT_FALSE(wrongClass.expectObject("CLink", 2));
}

TEST(Archive, ManyObjectsSwitchToBigClassReferences) {
  // 0x7FFF numbers later, class references no longer fit in 15 bits.
  ArchiveWriter w;
  // Class A takes number 1 and its objects 2 to 0x8002, so B becomes class 0x8003, too large for a
  // short reference. A keeps its short form throughout.
  const int objects = 0x8001;
  for (int i = 0; i < objects; ++i) w.writeObjectTag("A", 1);
  w.writeObjectTag("B", 1);
  for (int i = 0; i < 2; ++i) w.writeObjectTag("B", 1);
  ArchiveReader r(w.data());
  for (int i = 0; i < objects; ++i) ASSERT_TRUE(r.expectObject("A", 1)) << i;
  EXPECT_TRUE(r.expectObject("B", 1));
  // Measured on the second B, since the first one announces the class by name instead of referring
  // to it.
  const qsizetype before = r.position();
  EXPECT_TRUE(r.expectObject("B", 1));
  EXPECT_EQ(r.position() - before, 6);  // FF7F + u32
  EXPECT_TRUE(r.expectObject("B", 1));
  EXPECT_TRUE(r.ok() && r.atEnd());
}
