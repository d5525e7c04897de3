// Fields and field lists, and the file bases.
#include <gtest/gtest.h>

#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include "regwizard/data/fieldlist.h"
#include "regwizard/data/smartfile.h"
#include "testsupport/testenv.h"

namespace regwizard::data {
namespace {

TEST(LStr255, KeepsAtMost255Bytes) {
  LStr255 text(QByteArray(300, 'a'));
  EXPECT_EQ(text.size(), 255);
  text = "abc";
  text.append(QByteArray(300, 'b'));
  EXPECT_EQ(text.size(), 255);
  // Appending to a full text changes nothing, so the last byte is still a b.
  text.append('c');
  EXPECT_EQ(text.bytes().right(1), "b");
  EXPECT_TRUE(LStr255("xy") == "xy");
}

// Tags are cut to four bytes, so FNAMEXTRA is written as FNAM.
TEST(Fields, RecordFormsAreByteExact) {
  const Field field("FNAMEXTRA", "Pat");
  EXPECT_EQ(field.tag(), "FNAM");
  QByteArray out;
  field.appendRecord(out);
  field.appendLine(out, '\n');
  field.appendValueTab(out);
  field.appendTagTab(out);
  // The length is given because the text contains a zero byte, which would otherwise end it: 9 + 9
  // + 4 + 5 = 27.
  EXPECT_EQ(out, QByteArray("FNAM:Pat\0FNAM:Pat\nPat\tFNAM\t", 27));
  EXPECT_EQ(Field().tag(), "????");
  EXPECT_EQ(Field("LNAM", QByteArray(400, 'x')).value().size(), 255);
}

TEST(FieldLists, SetFindGetMergeRemove) {
  FieldList list;
  list.set("FNAM", "Pat");
  list.set("LNAM", "Smith");
  // Setting a tag again replaces its value in place, which is why the count stays 2.
  list.set("FNAM", "Kim");
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(list.get("FNAM"), "Kim");
  EXPECT_EQ(list.get("CTRY"), QByteArray());
  // Positions count from 1.
  EXPECT_EQ(list.find("LNAM").position, 2);
  EXPECT_EQ(list.find("CTRY").field, nullptr);

  FieldList other;
  other.set("CTRY", "CANADA");
  other.set("FNAM", "Lee");
  list.merge(other);
  QList<QByteArray> tags;
  for (const Field& f : list) tags << f.tag() + "=" + f.value();
  // A merge overwrites FNAM where it stands and puts the new CTRY at the end.
  EXPECT_EQ(tags, (QList<QByteArray>{"FNAM=Lee", "LNAM=Smith", "CTRY=CANADA"}));
  // Merging a list into itself must neither add fields nor loop over a growing list.
  list.merge(list);
  EXPECT_EQ(list.count(), 3);
  list.removeAll();
  EXPECT_TRUE(list.isEmpty());
}

TEST(SmartFiles, ExistsWritableAndLines) {
  QTemporaryDir dir;
  const QString path = dir.filePath("lines.txt");
  SmartFile missing(path);
  EXPECT_FALSE(missing.exists());
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Mixes all three line endings, a line over the 255-byte limit, an empty line and a last line
    // without an ending.
    file.write("first\r\nsecond\rthird\n" + QByteArray(300, 'x') + "\n\nlast");
  }
  SmartFile file(path);
  ASSERT_TRUE(file.exists());
  EXPECT_TRUE(file.writable());
  QList<QByteArray> lines;
  // readLine() appends, so the loop empties line after each round.
  for (LStr255 line; file.readLine(line); line = QByteArrayView()) lines << line.bytes();
  // The 45 bytes beyond the limit are dropped and do not turn up as a line of their own. The empty
  // line is still reported as a line.
  EXPECT_EQ(lines, (QList<QByteArray>{"first", "second", "third", QByteArray(255, 'x'), "", "last"}));

  // Just the owner's read bit is left, so writable() turns false even when the test runs as root.
  QFile::setPermissions(path, QFileDevice::ReadOwner);
  SmartFile readOnly(path);
  EXPECT_TRUE(readOnly.exists());
  EXPECT_FALSE(readOnly.writable());
}

TEST(PreferenceFiles, WrittenWholeOrNotAtAll) {
  testsupport::TestEnvironment env;
  {
    WzPrefFile file("prefs.txt", true);
    ASSERT_TRUE(file.opened());
    EXPECT_TRUE(file.write("SRNM:0000864000005\r\n"));
    EXPECT_TRUE(file.commit());
  }
  const QString path = env.dataHome() + "/prefs.txt";
  QFile written(path);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), "SRNM:0000864000005\r\n");
  // Closed so that the same object can open the path again below and read what is there then.
  written.close();
  // The preference file is readable and writable by its owner alone.
  EXPECT_EQ(testsupport::permissionsOf(path), 0600);
  {
    WzPrefFile unfinished("prefs.txt", true);
    ASSERT_TRUE(unfinished.opened());
    unfinished.write("SRNM:half");
  }  // never committed: the old file stays whole
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), "SRNM:0000864000005\r\n");
}

// Once opening has failed, write() and commit() refuse too, so a caller may check just the last
// result.
TEST(PreferenceFiles, AFileThatCannotBeCreatedIsNotOpened) {
  QTemporaryDir dir;
  QFile blocker(dir.filePath("notafolder"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // A folder that is a file cannot hold the preference file, for root too.
  WzPrefFile file(dir.filePath("notafolder/prefs.txt"), false);
  EXPECT_FALSE(file.opened());
  EXPECT_FALSE(file.write("x"));
  EXPECT_FALSE(file.commit());
}

}  // namespace
}  // namespace regwizard::data
