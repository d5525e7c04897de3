// Subsc.dat and the record log, byte for byte, and what the readers make of damage.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include "filelinker/filelinker.h"
#include "linkbytes.h"
#include "linkfiles.h"
#include "state.h"
#include "testsupport/filesizelimit.h"

using filelinker_test::Bytes;
using filelinker_test::classReference;
using filelinker_test::newClassTag;
using filelinker_test::StoredLink;

namespace {

// Each test gets its own temporary folder and starts with an empty link list and an empty record
// log. Both belong to the process and not to the fixture, so without SetUp() a test would see what
// the one before it left.
class LinkFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    SubLoadInfo(dir.filePath("none"));  // an empty list
    SubLogReset();
  }
  QString write(const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }
  static QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  static CSubInfo& at(size_t index) { return *filelinker::state().links.at(index); }

  QTemporaryDir dir;
};

StoredLink homeLink() {
  StoredLink l;
  l.category = "Home";
  l.linkId = 7;
  l.frequency = 1;
  l.lastUpdate = 946684800;  // 2000-01-01 00:00 UTC
  l.filePath = "/srv/lists/home.csv";
  l.logName = "home.log";
  l.mapping = "1,2,3";
  l.force = 1;
  l.disabled = 0;
  l.oldCategory = "Home";
  return l;
}

// Takes edges that homeLink() leaves out: the largest signed 32-bit time, a remove mode, and a
// rename from Office to Work.
StoredLink workLink() {
  StoredLink l;
  l.index = 1;
  l.category = "Work";
  l.frequency = 3;
  l.lastUpdate = 0x7FFFFFFF;
  l.filePath = "/srv/work.csv";
  l.removeMode = 2;
  l.renamed = 1;
  l.oldCategory = "Office";
  return l;
}

// Spells out the file piece by piece: a 16-bit count, the full class tag before the first record
// and the short class reference before the second. The expected bytes therefore do not come from
// saving links.
QByteArray twoLinkFile() {
  return Bytes()
      .u16(2)
      .raw(newClassTag())
      .raw(homeLink().bytes())
      .raw(classReference())
      .raw(workLink().bytes())
      .data;
}

}  // namespace

TEST(SubInfo, AFreshLinkIsSwitchedOffActiveWithoutIdAndUpdatedNow) {
  const qint64 before = QDateTime::currentSecsSinceEpoch();
  CSubInfo link;
  const qint64 after = QDateTime::currentSecsSinceEpoch();
  EXPECT_EQ(link.m_bDisabled, 1);
  EXPECT_EQ(link.m_nRemoveMode, -1);
  EXPECT_EQ(link.m_nLinkId, -1);
  EXPECT_EQ(link.m_nIndex, 0);
  EXPECT_EQ(link.m_nFrequency, 0);
  EXPECT_EQ(link.m_bForceUpdate, 0);
  EXPECT_EQ(link.m_bRenamed, 0);
  EXPECT_TRUE(link.m_strCategory.isEmpty() && link.m_strLogFileName.isEmpty() &&
              link.m_strOldCategory.isEmpty());
  // The clock was read before and after the construction, so the check holds even when a second
  // passes in between.
  EXPECT_GE(link.m_timeLastUpdate, before);
  EXPECT_LE(link.m_timeLastUpdate, after);
}

TEST(SubInfo, CopyTakesEverythingButThePosition) {
  CSubInfo source;
  source.m_nIndex = 9;
  source.m_strCategory = "Books";
  source.m_nLinkId = 3;
  source.m_nFrequency = 2;
  source.m_timeLastUpdate = 12345;
  source.m_strFilePath = "/a.csv";
  source.m_strLogFileName = "a.log";
  source.m_strReserved = "r";
  source.m_strFieldMapping = "m";
  source.m_bForceUpdate = 1;
  source.m_bDisabled = 0;
  source.m_nRemoveMode = 1;
  source.m_bRenamed = 1;
  source.m_strOldCategory = "Old";
  CSubInfo copy;
  copy.m_nIndex = 4;
  copy.Copy(source);
  EXPECT_EQ(copy.m_nIndex, 4);
  // Both list elements were built with position 0 and Copy() leaves it there, so the 9 and the 4
  // above cannot show in the encoded bytes.
  filelinker::LinkList one;
  one.push_back(std::make_unique<CSubInfo>());
  one[0]->Copy(source);
  filelinker::LinkList other;
  other.push_back(std::make_unique<CSubInfo>());
  other[0]->Copy(copy);
  EXPECT_EQ(filelinker::encodeLinks(one), filelinker::encodeLinks(other));
}

TEST_F(LinkFiles, TwoLinksAreStoredByteForByteAndReadBack) {
  const QByteArray expected = twoLinkFile();
  // The second element carries only the two bytes 01 80 before its record.
  EXPECT_EQ(expected.size(), 2 + (6 + 8) + homeLink().bytes().size() + 2 + workLink().bytes().size());

  const QString path = write("Subsc.dat", expected);
  ASSERT_EQ(SubLoadInfo(path), 0);
  ASSERT_EQ(filelinker::state().links.size(), 2u);
  EXPECT_EQ(at(0).m_strCategory, "Home");
  EXPECT_EQ(at(0).m_nLinkId, 7);
  EXPECT_EQ(at(0).m_timeLastUpdate, 946684800);
  EXPECT_EQ(at(0).m_strFieldMapping, "1,2,3");
  EXPECT_EQ(at(0).m_bDisabled, 0);
  EXPECT_EQ(at(1).m_strCategory, "Work");
  EXPECT_EQ(at(1).m_nRemoveMode, 2);
  EXPECT_EQ(at(1).m_timeLastUpdate, 0x7FFFFFFF);
  EXPECT_EQ(at(1).m_strOldCategory, "Office");

  const QString again = dir.filePath("again.dat");
  ASSERT_EQ(SubSaveInfo(again), 0);
  EXPECT_EQ(read(again), expected);
}

// The path /srv/Café.csv has 13 characters, hence the length byte 0d in the check below; in UTF-8
// it would take 14 bytes.
TEST_F(LinkFiles, LongAndEightBitTextsUseTheArchiveStringForm) {
  CSubInfo link;
  link.m_strCategory = QString(300, QLatin1Char('x'));
  link.m_strFilePath = QStringLiteral("/srv/Caf\u00e9.csv");
  link.m_timeLastUpdate = 1;
  ASSERT_EQ(SubAppendInfo(&link), 0);
  const QString path = dir.filePath("Subsc.dat");
  ASSERT_EQ(SubSaveInfo(path), 0);
  const QByteArray bytes = read(path);
  // Count, class tag, position, then the category: FF, u16 300, the 300 bytes.
  const int category = 2 + 14 + 4;
  // 300 is 0x012C, so the length after the FF is stored low byte first, as 2C 01.
  EXPECT_EQ(bytes.mid(category, 3), QByteArray::fromHex("ff2c01"));
  EXPECT_EQ(bytes.mid(category + 3, 300), QByteArray(300, 'x'));
  // The file path in Windows-1252: one byte for the accented letter.
  EXPECT_TRUE(bytes.contains(QByteArray("\x0d/srv/Caf\xe9.csv")));
  ASSERT_EQ(SubLoadInfo(path), 0);
  EXPECT_EQ(at(0).m_strCategory.size(), 300);
  EXPECT_EQ(at(0).m_strFilePath, QStringLiteral("/srv/Caf\u00e9.csv"));
}

TEST_F(LinkFiles, ASchemaOtherThanOneLoadsNothing) {
  QByteArray bytes = twoLinkFile();
  // Bytes 0 and 1 hold the count and bytes 2 and 3 the FFFF that announces a new class, so the low
  // byte of the schema is at 4.
  bytes[4] = 2;  // the class tag's schema
  EXPECT_EQ(SubLoadInfo(write("Subsc.dat", bytes)), 1);
  EXPECT_TRUE(filelinker::state().links.empty());
  EXPECT_TRUE(filelinker::lastErrorString().contains("schema 2"));
  EXPECT_TRUE(filelinker::lastErrorString().contains("Subsc.dat"));
}

TEST_F(LinkFiles, DamageKeepsTheLinksReadBeforeIt) {
  const QByteArray good = twoLinkFile();
  const int firstEnds = 2 + 14 + homeLink().bytes().size();
  // Result 2 stands for nothing to read: the file is missing or empty, or its count is cut or 0.
  // Result 1 stands for damage after a usable count. A link cut part way is not kept: a file
  // ending 3 bytes before firstEnds gives 0 links, one ending at firstEnds gives 1.
  struct Case {
    const char* what;
    QByteArray bytes;
    int result;
    size_t links;
  };
  // good.left(20) ends after the count (2), the tag (14) and the position (4), so the bytes added
  // there stand where the category begins. good.mid(16) starts at the first record. A count of
  // FFFF is followed by the real one in 32 bits. 0002 lacks the top bit of the class reference
  // 8001, so it refers back to an object.
  const Case cases[] = {
      {"missing file", QByteArray(), 2, 0},
      {"empty file", QByteArray("", 0), 2, 0},
      {"half a count", QByteArray("\x02", 1), 2, 0},
      {"a count of 0", QByteArray("\x00\x00", 2), 2, 0},
      {"count only", QByteArray("\x02\x00", 2), 1, 0},
      {"cut in the class name", good.left(10), 1, 0},
      {"cut in the first link", good.left(firstEnds - 3), 1, 0},
      {"cut before the second", good.left(firstEnds), 1, 1},
      {"cut in the second link", good.left(good.size() - 1), 1, 1},
      {"a count larger than the file", Bytes().u16(0xFFFF).u32(0x7FFFFFFF).data + good.mid(2), 1, 2},
      {"an unknown class", Bytes().u16(1).u16(0xFFFF).u16(1).u16(5).raw("CUser").data + good.mid(16), 1, 0},
      {"a back reference", good.left(firstEnds) + Bytes().u16(0x0002).data + workLink().bytes(), 1, 1},
      {"a string longer than the file", good.left(20) + QByteArray("\xff\xfe\xff", 3), 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A null array means that no file is written, while the empty-file case holds a non-null array
    // of length 0; isEmpty() would merge the two.
    const QString path = c.bytes.isNull() ? dir.filePath("missing.dat") : write("case.dat", c.bytes);
    EXPECT_EQ(SubLoadInfo(path), c.result);
    // An ASSERT, because at(0) below throws when the list is empty.
    ASSERT_EQ(filelinker::state().links.size(), c.links);
    if (c.links > 0) {
      EXPECT_EQ(at(0).m_strCategory, "Home");
    }
    if (c.result == 1) {
      EXPECT_TRUE(filelinker::lastErrorString().contains(path));
    }
  }
}

TEST_F(LinkFiles, ARecordLogOfThreeIds) {
  for (uint32_t id : {5u, 0x01020304u, 0xFFFFFFFFu}) SubLogMarkRecord(id);
  CSubInfo link;
  link.m_strLogFileName = "Links.log";
  const QString folder = dir.path() + '/';
  ASSERT_EQ(SubLogSaveRecordList(&link, folder), 0);
  const QByteArray bytes = read(folder + "Links.log");
  // The count takes 16 bits, then the ids follow in the order they were marked, 32 bits each with
  // the low byte first: 0x01020304 becomes 04 03 02 01.
  EXPECT_EQ(bytes, QByteArray::fromHex("0300"
                                       "05000000"
                                       "04030201"
                                       "ffffffff"));
  // Empties the log in memory, so the ids counted below can only come from the file.
  SubLogReset();
  ASSERT_EQ(SubLogLoadRecordList(&link, folder), 0);
  EXPECT_EQ(SubLogGetRecordCount(), 3);
  EXPECT_EQ(SubFindInLog(0x01020304u), 1);
}

TEST_F(LinkFiles, ADamagedRecordLog) {
  CSubInfo link;
  link.m_strLogFileName = "r.log";
  const QString folder = dir.path() + '/';
  struct Case {
    const char* what;
    QByteArray bytes;
    int result;
    int ids;
  };
  // Unlike a link file, a log cut after its count but before a whole id answers 2; 1 needs at
  // least one id read before the damage. In the last case ffff announces a 32-bit count, so
  // ffffffff belongs to the count and 9 is the one id.
  const Case cases[] = {
      {"no ids", QByteArray::fromHex("0000"), 2, 0},
      {"half a count", QByteArray::fromHex("03"), 2, 0},
      {"cut in the first id", QByteArray::fromHex("030001"), 2, 0},
      {"cut in the third id",
       QByteArray::fromHex("0300"
                           "01000000"
                           "02000000"
                           "03"),
       1, 2},
      {"a huge count",
       QByteArray::fromHex("ffff"
                           "ffffffff"
                           "09000000"),
       1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write("r.log", c.bytes);
    EXPECT_EQ(SubLogLoadRecordList(&link, folder), c.result);
    EXPECT_EQ(SubLogGetRecordCount(), c.ids);
  }
  QFile::remove(folder + "r.log");
  // Gives the load something to clear: a missing file must leave the log empty and not keep this
  // id.
  SubLogMarkRecord(1);
  EXPECT_EQ(SubLogLoadRecordList(&link, folder), 2);  // no file
  EXPECT_EQ(SubLogGetRecordCount(), 0);
}

TEST_F(LinkFiles, ASaveThatFailsLeavesThePreviousFile) {
  const QString path = write("Subsc.dat", twoLinkFile());
  ASSERT_EQ(SubLoadInfo(path), 0);
  CSubInfo more;
  // With this text the list needs over 5000 bytes, far beyond the limit of 64 set below.
  more.m_strCategory = QString(5000, QLatin1Char('z'));
  SubAppendInfo(&more);
  SubLogMarkRecord(1);
  CSubInfo link;
  link.m_strLogFileName = "keep.log";
  write("keep.log", QByteArray::fromHex("0100"
                                        "09000000"));
  {
    testsupport::FileSizeLimit full(64);
    ASSERT_TRUE(full.active());
    EXPECT_EQ(SubSaveInfo(path), 1);
    EXPECT_TRUE(filelinker::lastErrorString().contains(path));
    // With the id marked above there are 41, and 2 + 41 * 4 = 166 bytes do not fit into 64.
    for (int i = 0; i < 40; ++i) SubLogMarkRecord(static_cast<uint32_t>(i + 100));
    EXPECT_EQ(SubLogSaveRecordList(&link, dir.path() + '/'), 1);
  }
  EXPECT_EQ(read(path), twoLinkFile());
  EXPECT_EQ(read(dir.filePath("keep.log")), QByteArray::fromHex("0100"
                                                                "09000000"));
}
