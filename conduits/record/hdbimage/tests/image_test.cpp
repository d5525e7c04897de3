/*
 * Checks the image encoder and decoder against fixture files, against each other and against
 * deliberately damaged bytes. Three sample images (plain records, resources, and a record with
 * both blocks) are built by helpers, and most tests encode one of them or load its fixture, patch
 * a field at a fixed offset and decode the result. The offsets used throughout are 52 and 56 for
 * the app info and sort info offsets, 76 for the entry count and 78 for the first entry. Tests
 * that need files on disk make them under a TestEnvironment path.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "hdbimage/image.h"
#include "platform/byteorder.h"
#include "testsupport/testenv.h"

using namespace hdbimage;

namespace {

// A fixture that cannot be opened is recorded as a failure under its name, and the test goes on
// with empty bytes.
QByteArray fixture(const char* name) {
  QFile f(QStringLiteral(HDBIMAGE_FIXTURES "/") + QLatin1String(name));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  return f.readAll();
}

using platform::fourCC;

// Encodes to 118 bytes: a head of 96, then 6 bytes of data at 96 and 16 at 102. The damage tests
// rely on these positions.
Image twoRecords() {
  Image img;
  img.name = "ExpenseDB";
  img.attributes = 0x0008;
  img.version = 1;
  img.created = 0x3A000000;
  img.modified = 0x3A000100;
  img.modificationNumber = 7;
  img.type = fourCC("DATA");
  img.creator = fourCC("exps");
  // The explicit lengths keep the trailing NUL, at which a QByteArray made from the bare literal
  // would stop.
  img.records.append({0x40, 2, 0x001001, QByteArray("Lunch\0", 6)});
  img.records.append({0x08, 3, 0x123456, QByteArray("Taxi to airport\0", 16)});  // archived
  return img;
}

// Encodes to 113 bytes: a head of 100, then 4 bytes of data at 100 and 9 at 104.
Image resources() {
  Image img;
  img.name = "Clock App";
  img.attributes = 0x0001;
  img.version = 3;
  img.created = 500;
  img.modified = 600;
  img.lastBackup = 700;
  img.modificationNumber = 2;
  img.type = fourCC("appl");
  img.creator = fourCC("clok");
  img.resources.append({fourCC("code"), 1, QByteArray("\x4e\x75\x4e\x75", 4)});
  img.resources.append({fourCC("tAIB"), 1000, QByteArray("icon-bits")});
  return img;
}

// The app info is 2 + 16 * 16 + 16 + 2 = 276 bytes long. It starts at 88, the sort info follows at
// 364 and the single byte of record data at 368, for 369 bytes in all.
Image withBlocks() {
  Image img;
  img.name = "Blocks";
  img.version = 2;
  img.created = 1;
  img.modified = 2;
  img.lastBackup = 3;
  img.modificationNumber = 4;
  img.type = fourCC("DATA");
  img.creator = fourCC("blks");
  QByteArray app;
  app += QByteArray("\x00\x02", 2);
  app += QByteArray("Unfiled").leftJustified(16, '\0');
  app += QByteArray("Business").leftJustified(16, '\0');
  app += QByteArray(16 * 14, '\0');
  for (int i = 0; i < 16; ++i) app += char(i);
  app += QByteArray("\x0f\x00", 2);
  img.appInfo = app;
  img.sortInfo = "SORT";
  img.records.append({0x10, 1, 0xFFFFFE, "x"});
  return img;
}

// If encoding fails, the message is reported and the result is empty, since encode leaves its
// output alone.
QByteArray encoded(const Image& img) {
  QByteArray out;
  QString error;
  EXPECT_TRUE(encode(img, &out, &error)) << error.toStdString();
  return out;
}

// Overwrites four bytes in place, high byte first. Taking data() detaches the array, so a patched
// copy does not change the image it was copied from.
void put32(QByteArray& b, int at, quint32 v) { platform::writeBE(b.data() + at, v); }

}  // namespace

// The writer reproduces the fixtures laid out byte by byte from the format.
TEST(HdbImage, WriterMatchesFixtures) {
  EXPECT_EQ(encoded(twoRecords()), fixture("two_records.HDB"));
  EXPECT_EQ(encoded(resources()), fixture("resources.HRC"));
  EXPECT_EQ(encoded(withBlocks()), fixture("blocks.HDB"));

  // An image without entries is the 78-byte header and the two zero bytes, nothing more.
  Image empty;
  empty.name = "MemoDB";
  empty.created = 1000;
  empty.modified = 1000;
  empty.type = fourCC("DATA");
  empty.creator = fourCC("memo");
  const QByteArray bytes = encoded(empty);
  EXPECT_EQ(bytes.size(), 80);
  EXPECT_EQ(bytes, fixture("empty.HDB"));
}

TEST(HdbImage, HeadSizesAndOffsets) {
  const QByteArray rec = encoded(twoRecords());
  // No blocks: both offsets 0, the data right after the two zero bytes.
  EXPECT_EQ(rec.mid(52, 8), QByteArray(8, '\0'));
  EXPECT_EQ(rec.mid(78, 4), QByteArray("\x00\x00\x00\x60", 4));  // 80 + 8*2 = 96
  EXPECT_EQ(headSize(twoRecords()), 96);
  EXPECT_EQ(headSize(resources()), 100);

  const QByteArray blk = encoded(withBlocks());
  // One record entry: 80 + 8 = 88, or 0x58, which is where the app info has to start.
  const int head = 88;
  EXPECT_EQ(blk.mid(52, 4), QByteArray("\x00\x00\x00\x58", 4));
  // The 276 bytes of app info move the sort info to 364.
  const quint32 sortAt = head + withBlocks().appInfo.size();
  QByteArray expect(4, '\0');
  put32(expect, 0, sortAt);
  EXPECT_EQ(blk.mid(56, 4), expect);
}

TEST(HdbImage, EntryAttributeByte) {
  struct Case {
    quint8 attributes, category, expected;
  } cases[] = {
      {0x08, 3, 0x83},                       // archived: deleted added
      {0x48, 3, 0xC3},                       // archived and changed
      {0x88, 15, 0x8F}, {0x10, 5, 0x15},     // private
      {0xC0, 0, 0xC0},  {0x00, 0x1F, 0x0F},  // only the low nibble of the category
  };
  // Attribute bits below the high nibble must not leak into the category: 0x88 with category 15
  // gives 0x8F, the archived bit adding only the deleted bit that was already set.
  for (const Case& c : cases) {
    EXPECT_EQ(entryByte(c.attributes, c.category), c.expected) << int(c.attributes) << "/" << int(c.category);
  }
}

TEST(HdbImage, ReaderTakesFixturesApart) {
  Image img;
  QString error;
  // Decodes the fixture rather than the encoder's output, so a mistake made alike in both
  // directions would still show.
  ASSERT_EQ(decode(fixture("two_records.HDB"), &img, &error), 0u) << error.toStdString();
  EXPECT_EQ(img.name, QByteArray("ExpenseDB"));
  EXPECT_EQ(img.attributes, 0x0008);
  EXPECT_EQ(img.created, 0x3A000000u);
  EXPECT_EQ(img.modificationNumber, 7u);
  EXPECT_EQ(img.creator, fourCC("exps"));
  // Asserted, not just expected, because the lines below index into the list.
  ASSERT_EQ(img.records.size(), 2);
  EXPECT_EQ(img.records[0].attributes, 0x40);
  EXPECT_EQ(img.records[0].category, 2);
  EXPECT_EQ(img.records[0].uniqueId, 0x001001u);
  EXPECT_EQ(img.records[0].data, QByteArray("Lunch\0", 6));
  // The record was built with 0x08. It is stored as 0x83, and the archived bit does not come back,
  // only the deleted bit it was turned into.
  EXPECT_EQ(img.records[1].attributes, 0x80);
  EXPECT_EQ(img.records[1].category, 3);
  EXPECT_EQ(img.records[1].uniqueId, 0x123456u);
  EXPECT_EQ(img.records[1].data, QByteArray("Taxi to airport\0", 16));  // the last runs to the end
  EXPECT_TRUE(img.appInfo.isEmpty());

  // The same image is reused on purpose: decode must replace all of it, including the records of
  // the database before.
  ASSERT_EQ(decode(fixture("resources.HRC"), &img, &error), 0u) << error.toStdString();
  EXPECT_TRUE(img.isResourceDb());
  ASSERT_EQ(img.resources.size(), 2);
  EXPECT_EQ(img.resources[1].type, fourCC("tAIB"));
  EXPECT_EQ(img.resources[1].id, 1000);
  EXPECT_EQ(img.resources[1].data, QByteArray("icon-bits"));
  EXPECT_EQ(img.lastBackup, 700u);

  ASSERT_EQ(decode(fixture("blocks.HDB"), &img, &error), 0u) << error.toStdString();
  EXPECT_EQ(img.appInfo, withBlocks().appInfo);
  EXPECT_EQ(img.sortInfo, QByteArray("SORT"));
  EXPECT_EQ(img.records[0].data, QByteArray("x"));
  EXPECT_EQ(img.records[0].uniqueId, 0xFFFFFEu);

  ASSERT_EQ(decode(fixture("empty.HDB"), &img, &error), 0u);
  // The image still held the record of the previous fixture before this call.
  EXPECT_TRUE(img.records.isEmpty());
}

// The app info block ends at the sort info, else at the first entry, else at the end.
TEST(HdbImage, AppInfoExtent) {
  Image img = withBlocks();
  // With no sort info its offset is written as 0, so the app info has to end at the first record's
  // data, at 88 + 276 = 364.
  img.sortInfo.clear();
  Image back;
  ASSERT_EQ(decode(encoded(img), &back), 0u);
  EXPECT_EQ(back.appInfo, img.appInfo);
  EXPECT_TRUE(back.sortInfo.isEmpty());

  // With no records either, the head shrinks to 80 and the app info runs to the end of the image,
  // at 356.
  img.records.clear();
  ASSERT_EQ(decode(encoded(img), &back), 0u);
  EXPECT_EQ(back.appInfo, img.appInfo);

  img = withBlocks();
  // The sort info now starts right after the head, at 88, and a missing app info must not disturb
  // it.
  img.appInfo.clear();
  ASSERT_EQ(decode(encoded(img), &back), 0u);
  EXPECT_TRUE(back.appInfo.isEmpty());
  EXPECT_EQ(back.sortInfo, QByteArray("SORT"));
}

// Pins the limit from both sides: 65520 bytes pass through encoder and decoder, 65521 are refused
// by each.
TEST(HdbImage, EntrySizeLimit) {
  Image img = twoRecords();
  img.records.last().data = QByteArray(65520, 'a');
  Image back;
  ASSERT_EQ(decode(encoded(img), &back), 0u);
  EXPECT_EQ(back.records.last().data.size(), 65520);

  // A last record of 65521 bytes is refused by the reader; the writer will not make one.
  QByteArray bytes = encoded(img) + "b";
  QString error;
  // One byte added to the end of the file lengthens the last record, because its end is not stored
  // anywhere.
  EXPECT_EQ(decode(bytes, &back, &error), kInvalidImage);
  // Entries are counted from 0 in messages, so this is the second record.
  EXPECT_TRUE(error.contains("entry 1")) << error.toStdString();

  img.records.last().data = QByteArray(65521, 'a');
  QByteArray out;
  EXPECT_FALSE(encode(img, &out, &error));
  // A refused image leaves the output bytes alone.
  EXPECT_TRUE(out.isEmpty());
}

TEST(HdbImage, DamagedImagesAreRefused) {
  const QByteArray good = fixture("two_records.HDB");
  struct Case {
    const char* what;
    QByteArray bytes;
    // Part of the expected message. It shows that the intended check refused the image and not
    // another one that happened to fail first.
    const char* reason;
  };
  // Replaces as many bytes as it is given, so the image keeps its length and the other offsets
  // stay valid.
  auto patched = [&](int at, const QByteArray& with) {
    QByteArray b = good;
    b.replace(at, with.size(), with);
    return b;
  };
  QByteArray bigOffset = good;
  // The second entry's offset field is at 78 + 8 = 86. It gets 119, one more than the image's 118
  // bytes; 118 itself would be accepted.
  put32(bigOffset, 78 + 8, quint32(good.size() + 1));
  QByteArray backwards = good;
  // The first entry's data starts at 96, so it would have to end at 90.
  put32(backwards, 78 + 8, 90);  // second entry before the first
  // Some of the numbers behind the cases: 90 bytes leave 12 for the table, room for one entry
  // instead of two; a count of 65535 meets 40 bytes, room for five; app info at 0x70 = 112 lies
  // inside the image but after the first data at 96.
  const Case cases[] = {
      {"empty file", QByteArray(), "shorter than"},
      {"cut inside the header", good.left(77), "shorter than"},
      {"cut inside the entries", good.left(90), "do not fit"},
      {"no creation date", patched(36, QByteArray(4, '\0')), "creation date"},
      {"no creator", patched(64, QByteArray(4, '\0')), "creator"},
      {"no name", patched(0, QByteArray(1, '\0')), "name"},
      {"app info past the end", patched(52, QByteArray("\x00\x00\x10\x00", 4)), "past its end"},
      {"sort info past the end", patched(56, QByteArray("\x7f\xff\xff\xff", 4)), "past its end"},
      {"entry past the end", bigOffset, "past the end"},
      {"entry before its predecessor", backwards, "ends before"},
      {"entry count too large", patched(76, QByteArray("\xff\xff", 2)), "do not fit"},
      {"app info after the first entry", patched(52, QByteArray("\x00\x00\x00\x70", 4)), "app info"},
  };
  for (const Case& c : cases) {
    Image img;
    // A marker that would be lost if decode wrote to the image before its last check.
    img.name = "untouched";
    QString error;
    EXPECT_EQ(decode(c.bytes, &img, &error), kInvalidImage) << c.what;
    EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.what << ": " << error.toStdString();
    EXPECT_EQ(img.name, QByteArray("untouched")) << c.what;  // nothing half-read handed out
  }
}

// Only what goes to a handheld can make an image unusable: a sort info block, or a
// resource database's app info block, placed where no block can be is passed over.
TEST(HdbImage, BlocksThatAreNeverSentAreNotHeldAgainstAnImage) {
  const QByteArray good = encoded(withBlocks());
  const quint32 firstData = quint32(good.size() - 1);  // the one record is "x"
  QByteArray sortPastData = good;
  // This is 369, the size of the image, so it passes the check on block offsets, but it lies after
  // the first data at 368, which leaves no room for a sort info block.
  put32(sortPastData, 56, firstData + 1);  // still inside the file
  Image img;
  QString error;
  ASSERT_EQ(decode(sortPastData, &img, &error), 0u) << error.toStdString();
  EXPECT_TRUE(img.sortInfo.isEmpty());
  // The app info block of a record database runs to the sort info offset, as sent.
  EXPECT_EQ(img.appInfo, sortPastData.mid(88, int(firstData + 1 - 88)));
  EXPECT_EQ(img.records.size(), 1);

  // A resource database whose app info offset runs backwards, before the sort info.
  Image res = resources();
  res.appInfo = "APP";
  res.sortInfo = "SORT";
  QByteArray backwards = encoded(res);
  // The head of 100 puts APP at 100 and SORT at 103 to 107. An app info offset of 107 is inside
  // the file but after the sort info at 103, where the block would have to end.
  put32(backwards, 52, 103 + 4);  // past the sort info offset (103)
  ASSERT_EQ(decode(backwards, &img, &error), 0u) << error.toStdString();
  EXPECT_TRUE(img.appInfo.isEmpty());
  EXPECT_EQ(img.sortInfo, QByteArray("SORT"));
  ASSERT_EQ(img.resources.size(), 2);
  EXPECT_EQ(img.resources[1].data, QByteArray("icon-bits"));

  // Well placed, both blocks of a resource database are kept.
  ASSERT_EQ(decode(encoded(res), &img), 0u);
  EXPECT_EQ(img.appInfo, QByteArray("APP"));
  EXPECT_EQ(img.sortInfo, QByteArray("SORT"));

  // The same backwards app info in a record database would be sent: refused.
  QByteArray recordBackwards = encoded(withBlocks());
  // This is 366, two bytes past the sort info offset of 364 and still inside the 369 bytes, so
  // only the check on the block's extent can refuse it.
  put32(recordBackwards, 52, quint32(88 + withBlocks().appInfo.size() + 2));
  EXPECT_EQ(decode(recordBackwards, &img, &error), kInvalidImage);
  EXPECT_TRUE(error.contains("app info")) << error.toStdString();
}

// The unique id seed and the next record list id are written as 0, whatever an image
// that was read held.
TEST(HdbImage, SeedAndNextListIdAreWrittenAsZero) {
  QByteArray bytes = fixture("two_records.HDB");
  // Bytes 68 to 75 hold the two fields. Since the image has no place for them, encoding it again
  // must give back the fixture, in which both are 0.
  put32(bytes, 68, 0x01020304);
  put32(bytes, 72, 0x05060708);
  Image img;
  ASSERT_EQ(decode(bytes, &img), 0u);
  EXPECT_EQ(encoded(img), fixture("two_records.HDB"));
}

TEST(HdbImage, HeaderAlone) {
  testsupport::TestEnvironment env;
  const QString path = env.path("x.HDB");
  QByteArray bytes = fixture("two_records.HDB");
  bytes.replace(0, 32, QByteArray(32, 'N'));  // a name without terminator
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  f.close();
  Header h;
  QString error;
  ASSERT_TRUE(readHeader(path, &h, &error)) << error.toStdString();
  // readHeader stops at 31 bytes, where decode would return all 32.
  EXPECT_EQ(h.name, QByteArray(31, 'N'));
  EXPECT_EQ(h.attributes, 0x0008);
  EXPECT_EQ(h.created, 0x3A000000u);
  EXPECT_EQ(h.modified, 0x3A000100u);
  EXPECT_EQ(h.type, fourCC("DATA"));
  EXPECT_EQ(h.creator, fourCC("exps"));

  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // One byte short of the 80 an image without entries takes.
  f.write(bytes.left(79));
  f.close();
  EXPECT_FALSE(readHeader(path, &h, &error));
  EXPECT_TRUE(error.contains(path)) << error.toStdString();
  EXPECT_FALSE(readHeader(env.path("missing.HDB"), &h, &error));
}

// A file larger than the format can describe is refused without being read.
TEST(HdbImage, OversizedFileIsRefusedUnread) {
  testsupport::TestEnvironment env;
  const QString path = env.path("huge.HDB");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The file starts out as a valid image, so it is the size that makes it unacceptable.
  f.write(fixture("two_records.HDB"));
  // The file is only extended, not filled; where that does not work, the test is skipped instead
  // of failing.
  if (!f.resize(kMaxImageFileSize + 1)) GTEST_SKIP() << "no sparse files here";
  f.close();
  Image img;
  QString error;
  EXPECT_EQ(readImageFile(path, &img, &error), kInvalidImage);
  EXPECT_TRUE(error.contains("larger than")) << error.toStdString();
}

// A name may fill all 32 bytes without a NUL.
TEST(HdbImage, FullLengthName) {
  QByteArray b = fixture("empty.HDB");
  b.replace(0, 32, QByteArray(32, 'N'));
  Image img;
  ASSERT_EQ(decode(b, &img), 0u);
  // The decoder keeps the 32nd byte. Encoding this image would drop it again to make room for the
  // terminator.
  EXPECT_EQ(img.name, QByteArray(32, 'N'));
}

TEST(HdbImage, RoundTrip) {
  for (const Image& img : {twoRecords(), resources(), withBlocks()}) {
    const QByteArray bytes = encoded(img);
    Image back;
    ASSERT_EQ(decode(bytes, &back), 0u);
    // Compares bytes and not fields, because an archived record changes from 0x08 to 0x80 on the
    // way while its stored byte stays 0x83.
    EXPECT_EQ(encoded(back), bytes);
  }
}

TEST(HdbImage, FileNames) {
  struct Case {
    const char* name;
    quint16 attributes;
    const char* file;
  } cases[] = {
      {"A b.c", 0, "A_b_c.HDB"},
      {"Clock App", 0x0001, "Clock_App.HRC"},
      {"*+,./:;<=>?[]|\\^\"x", 0x0008, "_________________x.HDB"},
      {"Ma\xe7on", 0, "Ma\u00e7on.HDB"},
  };
  for (const Case& c : cases) {
    // The expected names are UTF-8, the database names single bytes: 0xE7 must come out as the
    // letter U+00E7.
    EXPECT_EQ(imageFileName(QByteArray(c.name), c.attributes), QString::fromUtf8(c.file)) << c.name;
  }
  EXPECT_TRUE(isLowerCaseCreator(fourCC("memo")));
  EXPECT_FALSE(isLowerCaseCreator(fourCC("Memo")));
  EXPECT_FALSE(isLowerCaseCreator(fourCC("mem0")));
  // Zero consists of four NUL bytes, none of them a letter.
  EXPECT_FALSE(isLowerCaseCreator(0));
  EXPECT_TRUE(isImageFileName("x.hdb"));
  EXPECT_TRUE(isImageFileName("x.HrC"));
  EXPECT_FALSE(isImageFileName("x.hdb.txt"));
  EXPECT_FALSE(isImageFileName("HDB"));
}

TEST(HdbImage, FilesAreWrittenAndReadWithTheirNames) {
  testsupport::TestEnvironment env;
  const QString path = env.path("backup/ExpenseDB.HDB");
  QString error;
  ASSERT_TRUE(writeImageFile(path, twoRecords(), &error)) << error.toStdString();
  Image back;
  ASSERT_EQ(readImageFile(path, &back, &error), 0u);
  EXPECT_EQ(back.records.size(), 2);

  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // Five bytes, so decode refuses the header, and readImageFile has to add the path that decode
  // does not know.
  f.write("short");
  f.close();
  EXPECT_EQ(readImageFile(path, &back, &error), kInvalidImage);
  EXPECT_TRUE(error.contains(path)) << error.toStdString();
  EXPECT_EQ(readImageFile(env.path("missing.HDB"), &back, &error), kInvalidImage);
  EXPECT_TRUE(error.contains("missing.HDB")) << error.toStdString();
}
