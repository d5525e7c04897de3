// The data file: its byte form, the check, remembering and prefilling, and damaged,
// oversized, unreadable and read-only files.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <platform/atomicfile.h>

#include "regwizard/data/regfile.h"
#include "testsupport/filesizelimit.h"
#include "testsupport/testenv.h"

namespace regwizard::data {
namespace {

// Lets the expected bytes be written in spaced groups; numbers in them have the low byte first, so
// 0b00 is 11.
QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }

// Gives empty bytes when the file cannot be read, so a comparison with real content then fails.
QByteArray readAll(const QString& path) {
  QByteArray bytes;
  platform::readWholeFile(path, &bytes);
  return bytes;
}

// What a two-product save writes, byte by byte.
const QByteArray kTwoProducts =
    hex("0200 0600 0001"                                       // format 256
        "0500 1800 41424344 00000000000000000000000000000000"  // status: ABCD current
        "0300 0c00 54524544 4b585257"                          // start TRED KXRW
        "0100 0c00 4d464752 54524544"                          // MFGR:TRED
        "0100 0c00 50524f44 4b585257"                          // PROD:KXRW
        "0100 0b00 56455253 332e30"                            // VERS:3.0
        "0400 0400"                                            // end
        "0300 0c00 54524544 41424344"                          // start TRED ABCD
        "0100 0c00 4d464752 54524544"                          // MFGR:TRED
        "0100 0c00 50524f44 41424344"                          // PROD:ABCD
        "0400 0400"                                            // end
        "0100 0b00 464e414d 506174"                            // FNAM:Pat
        "0100 0800 4c4e414d");                                 // LNAM: (empty)

// Compares the saved file byte for byte, then loads it to show that reading brings back the same
// lists.
TEST(RegFile, SavesFormatStatusEachProductThenTheDefaults) {
  testsupport::TestEnvironment env;
  RegFile file;
  EXPECT_EQ(file.path(), env.dataHome() + "/Enrolix.dat");
  ASSERT_TRUE(file.open());
  EXPECT_EQ(testsupport::permissionsOf(file.path()), 0600);
  file.productList("TRED", "KXRW").set("VERS", "3.0");
  // The lookup alone creates the list and makes ABCD the current product, which is why the status
  // record names it and not KXRW.
  file.productList("TRED", "ABCD");
  FieldList page;
  page.set("FNAM", "Pat");
  page.set("LNAM", "");
  // The empty header leaves the product lists and the current product as they are; page goes into
  // the default list.
  ASSERT_TRUE(file.remember(page, {}));
  EXPECT_EQ(readAll(file.path()), kTwoProducts);
  EXPECT_EQ(testsupport::permissionsOf(file.path()), 0600);

  RegFile again;
  ASSERT_TRUE(again.load());
  EXPECT_EQ(again.format(), 256);
  EXPECT_EQ(again.storedProductCode(), QByteArray("ABCD"));
  EXPECT_EQ(again.defaultList().get("FNAM"), "Pat");
  ASSERT_EQ(again.productLists().size(), 2u);
  EXPECT_EQ(again.productLists()[0]->get("VERS"), "3.0");
  // Bytes 0 to 5 are the format record and 6 to 9 the status head, so the code stands at 10 to 13.
  // Loading does not set a current product, hence the four zeros.
  EXPECT_EQ(again.serialise(), kTwoProducts.left(10) + QByteArray(4, '\0') + kTwoProducts.mid(14))
      << "no product looked up yet: the status names none";
}

TEST(RegFile, TheCheckPassesOnlyForTheProductCurrentAtTheLastSave) {
  testsupport::TestEnvironment env;
  RegFile never;
  EXPECT_FALSE(never.check());
  ASSERT_TRUE(platform::writeFileAtomically(RegFile::defaultPath(), kTwoProducts));
  RegFile same;
  ASSERT_TRUE(same.load());
  EXPECT_FALSE(same.check()) << "no product looked up";
  // This lookup is what makes ABCD current, so the check passes from here on.
  EXPECT_EQ(same.productList("TRED", "ABCD").get("PROD"), "ABCD");
  EXPECT_TRUE(same.check());
  RegFile other;
  ASSERT_TRUE(other.load());
  // KXRW is in the file too, but it was not current at the save, so being known is not enough.
  other.productList("TRED", "KXRW");
  EXPECT_FALSE(other.check());
  // A new product gets a list of just its two codes, at the end.
  RegFile fresh;
  ASSERT_TRUE(fresh.load());
  FieldList& made = fresh.productList("QUIL", "NEWP");
  EXPECT_EQ(made.count(), 2);
  // Comparing addresses shows that productList() returned the stored list itself and not a copy.
  EXPECT_EQ(fresh.productLists().back(), &made);
  EXPECT_FALSE(fresh.check());
}

TEST(RegFile, RemembersHeaderAndAnswersForASecondRun) {
  testsupport::TestEnvironment env;
  {
    RegFile file;
    ASSERT_TRUE(file.open());
    FieldList page, header;
    // The file was just created empty, so there is nothing to fill in yet.
    file.prefill(page);
    page.set("FNAM", "Pat");
    page.set("CTRY", "CANADA");
    header.set("MFGR", "TRED");
    header.set("PROD", "KXRW");
    header.set("SRCE", "shop");
    ASSERT_TRUE(file.remember(page, header));
  }
  RegFile second;
  FieldList page;
  // A value already on the page gives way to the remembered one.
  page.set("FNAM", "old");
  second.prefill(page);
  EXPECT_EQ(page.get("FNAM"), "Pat");
  EXPECT_EQ(page.get("CTRY"), "CANADA");
  ASSERT_EQ(second.productLists().size(), 1u);
  EXPECT_EQ(second.productLists()[0]->get("SRCE"), "shop");
  // remember() looked the product up through the header's codes, and that made it current for the
  // save.
  EXPECT_EQ(second.storedProductCode(), QByteArray("KXRW"));

  // Without both codes no product list is touched, but the answers are saved.
  FieldList noProduct;
  // MFGR is missing on purpose: one code alone does not identify a product.
  noProduct.set("PROD", "ABCD");
  page.set("FNAM", "Kim");
  ASSERT_TRUE(second.remember(page, noProduct));
  RegFile third;
  ASSERT_TRUE(third.load());
  EXPECT_EQ(third.productLists().size(), 1u);
  EXPECT_EQ(third.defaultList().get("FNAM"), "Kim");
}

// A record type and the smallest length, head included, that the walk accepts for it.
struct ShortCase {
  uint16_t type;
  int minimum;
};

class MinimumLengths : public ::testing::TestWithParam<ShortCase> {};

// Each type's record one byte short ends the walk there; what came before stays.
TEST_P(MinimumLengths, AShorterRecordEndsTheWalk) {
  const ShortCase c = GetParam();
  EXPECT_EQ(RegFile::minimumLength(c.type), c.minimum);
  // Eleven bytes long, so the bad record placed after it starts at offset 11.
  const QByteArray good = hex("0100 0b00 464e414d 506174");  // FNAM:Pat
  QByteArray bad;
  // Type and length are two bytes each with the low byte first; these values fit in one byte, so
  // the high byte is zero.
  bad.append(char(c.type)).append('\0').append(char(c.minimum - 1)).append('\0');
  // One byte short of the minimum, less the four-byte head: type 3 has length 11 and a body of 7
  // bytes.
  bad.append(QByteArray(c.minimum - 5, 'x'));
  RegFile file("/data/Enrolix.dat");
  // The good record at the end shows that the walk does not pick up again after the bad one.
  EXPECT_FALSE(file.parse(good + bad + good));
  EXPECT_EQ(file.defaultList().get("FNAM"), "Pat");
  EXPECT_TRUE(file.damage().contains("/data/Enrolix.dat, offset 11")) << file.damage().toStdString();
  // At its minimum the record is read.
  bad[2] = char(c.minimum);
  // The length was raised by one above, and this adds the body byte that goes with it.
  bad.append('y');
  RegFile whole("x");
  EXPECT_TRUE(whole.parse(good + bad)) << whole.damage().toStdString();
}

// Type 4, the product end, has no row: its minimum is the bare head, and a length below that is
// tested on its own.
INSTANTIATE_TEST_SUITE_P(Types, MinimumLengths,
                         ::testing::Values(ShortCase{1, 8}, ShortCase{2, 6}, ShortCase{3, 12},
                                           ShortCase{5, 24}));

TEST(RegFile, LengthsOutsideTheDataEndTheWalk) {
  struct Case {
    const char* what;
    QByteArray bytes;
    QString why;
  };
  const QByteArray good = hex("0100 0b00 464e414d 506174");
  // The four cases are a length of 3, a length of 32 with 3 body bytes left, too few bytes for a
  // head, and a length of 0.
  for (const Case& c : {Case{"length below 4", good + hex("0100 0300"), "offset 11"},
                        Case{"length past the data", good + hex("0100 2000 414141"), "offset 11"},
                        Case{"three stray bytes", good + hex("010000"), "offset 11"},
                        Case{"zero-length record", hex("0000 0000") + good, "offset 0"}}) {
    RegFile file("f");
    EXPECT_FALSE(file.parse(c.bytes)) << c.what;
    EXPECT_TRUE(file.damage().contains(c.why)) << c.what << ": " << file.damage().toStdString();
  }
  RegFile unknown("f");
  // Its length is honoured, so the field behind it is found and the file does not count as
  // damaged.
  EXPECT_TRUE(unknown.parse(hex("0900 0600 0000") + good)) << "an unknown type is passed over";
  EXPECT_EQ(unknown.defaultList().get("FNAM"), "Pat");
  RegFile empty("f");
  // No bytes at all is a valid file; open() creates just that.
  EXPECT_TRUE(empty.parse({}));
}

TEST(RegFile, ADamagedFileIsKeptAsBadBeforeTheFirstSave) {
  testsupport::TestEnvironment env;
  // A good field, then a product start of 5 bytes where 12 are needed.
  const QByteArray damaged = hex("0100 0b00 464e414d 506174 0300 0500 41");
  ASSERT_TRUE(platform::writeFileAtomically(RegFile::defaultPath(), damaged));
  RegFile file;
  FieldList page;
  file.prefill(page);
  EXPECT_EQ(page.get("FNAM"), "Pat");
  EXPECT_FALSE(file.damage().isEmpty());
  page.set("LNAM", "Smith");
  // The save succeeds in spite of the damage, because the old bytes are first copied to the .bad
  // file.
  ASSERT_TRUE(file.remember(page, {}));
  EXPECT_EQ(readAll(RegFile::defaultPath() + ".bad"), damaged);
  EXPECT_EQ(testsupport::permissionsOf(RegFile::defaultPath() + ".bad"), 0600);
  RegFile again;
  // The rewritten file reads without damage, with both the rescued field and the new one.
  EXPECT_TRUE(again.load());
  EXPECT_EQ(again.defaultList().get("LNAM"), "Smith");
  // Later saves leave the kept copy alone.
  ASSERT_TRUE(file.save());
  // By now the main file holds repaired bytes; a second copy would have replaced the damaged ones.
  EXPECT_EQ(readAll(RegFile::defaultPath() + ".bad"), damaged);
}

TEST(RegFile, AFileOver60000BytesIsReadToThatPointAndKept) {
  testsupport::TestEnvironment env;
  QByteArray big;
  while (big.size() < RegFile::kMaxBytes) big += hex("0100 0b00 464e414d 506174");
  // The loop stops at 60005 bytes, so this record lies wholly beyond the limit.
  big += hex("0100 0b00 4c4e414d 506174");
  ASSERT_GT(big.size(), RegFile::kMaxBytes);
  ASSERT_TRUE(platform::writeFileAtomically(RegFile::defaultPath(), big));
  RegFile file;
  EXPECT_FALSE(file.load());
  EXPECT_EQ(file.defaultList().get("FNAM"), "Pat");
  // The cut at 60000 also splits the record that starts at 59994. The message must give the length
  // limit as the cause and not that split record.
  EXPECT_TRUE(file.damage().contains("60000")) << file.damage().toStdString();
  ASSERT_TRUE(file.save());
  // The copy holds the whole file, including the part that was not read.
  EXPECT_EQ(readAll(RegFile::defaultPath() + ".bad"), big);
}

TEST(RegFile, AnUnreadableFileIsNeverWrittenOver) {
  testsupport::TestEnvironment env;
  // A folder in the file's place cannot be read, for root too.
  ASSERT_TRUE(QDir().mkpath(RegFile::defaultPath()));
  RegFile file;
  FieldList page;
  file.prefill(page);
  EXPECT_TRUE(page.isEmpty());
  EXPECT_FALSE(file.check());
  // A path that exists but does not open counts as damage, unlike a missing file.
  EXPECT_TRUE(file.damage().contains("cannot be read")) << file.damage().toStdString();
  page.set("FNAM", "Pat");
  // The save stops because the old content cannot be copied aside.
  EXPECT_FALSE(file.remember(page, {}));
  EXPECT_TRUE(QFileInfo(RegFile::defaultPath()).isDir());
}

TEST(RegFile, AReadOnlyOrMissingFileIsNotSaved) {
  testsupport::TestEnvironment env;
  RegFile missing;
  // save() does not create a missing file; that is left to open().
  EXPECT_FALSE(missing.save());
  EXPECT_FALSE(QFile::exists(RegFile::defaultPath()));
  ASSERT_TRUE(platform::writeFileAtomically(RegFile::defaultPath(), kTwoProducts));
  QFile::setPermissions(RegFile::defaultPath(), QFileDevice::ReadOwner);
  RegFile readOnly;
  FieldList page;
  readOnly.prefill(page);
  // A read-only file still fills in the page; it is just not changed.
  EXPECT_EQ(page.get("FNAM"), "Pat");
  page.set("FNAM", "Kim");
  EXPECT_FALSE(readOnly.remember(page, {}));
  EXPECT_EQ(readAll(RegFile::defaultPath()), kTwoProducts);
}

TEST(RegFile, AFailedWriteLeavesTheOldFileWhole) {
  testsupport::TestEnvironment env;
  ASSERT_TRUE(platform::writeFileAtomically(RegFile::defaultPath(), kTwoProducts));
  RegFile file;
  ASSERT_TRUE(file.load());
  FieldList page;
  // The longest value makes a record of 263 bytes, well beyond the 64 bytes allowed below.
  page.set("MEMO", QByteArray(255, 'm'));
  {
    testsupport::FileSizeLimit limit(64);
    // Without a working limit the save would succeed and the test would show nothing.
    ASSERT_TRUE(limit.active());
    EXPECT_FALSE(file.remember(page, {}));
  }
  // The new bytes do not replace the file until they are written in full.
  EXPECT_EQ(readAll(RegFile::defaultPath()), kTwoProducts);
  // There is no .bad copy either, since the loaded file was undamaged.
  EXPECT_EQ(QDir(env.dataHome()).entryList(QDir::Files), QStringList{"Enrolix.dat"}) << "no temporary left";
}

}  // namespace
}  // namespace regwizard::data
