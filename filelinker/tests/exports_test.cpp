// The exports over the link list and the record log, as the callers walk, find, change
// and remove links.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "filelinker/filelinker.h"
#include "state.h"

namespace {

// The link list and the record log live in state shared by the whole process, not in the fixture,
// so each test has to start by emptying them. Only the temporary folder is new for each test.
class Exports : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Loading a file that does not exist is the way to empty the list. Its result of 2 is expected
    // and therefore ignored.
    SubLoadInfo(dir.filePath("none"));
    SubLogReset();
    filelinker::state().appCategories.clear();
  }
  // The application's categories are set directly by one test and are cleared here as well, so
  // they do not outlast it.
  void TearDown() override { filelinker::state().appCategories.clear(); }

  // Appends a link of that category, active or removed with mode 0.
  static int add(const QString& category, bool active = true, int linkId = -1, const QString& log = {}) {
    CSubInfo link;
    link.m_strCategory = category;
    link.m_nLinkId = linkId;
    link.m_strLogFileName = log;
    if (!active) link.m_nRemoveMode = 0;
    // The result is the position of the new link, counted from 0, or -1 on failure. A link left at
    // the default remove mode counts as active.
    return SubAppendInfo(&link);
  }
  // A position outside the list throws from at() instead of reading past the end.
  static CSubInfo& at(size_t index) { return *filelinker::state().links.at(index); }
  static size_t count() { return filelinker::state().links.size(); }

  QTemporaryDir dir;
};

}  // namespace

TEST_F(Exports, AMissingFileEmptiesTheListAndAnEmptyListHasNothingToDelete) {
  add("Home");
  const QString path = dir.filePath("Subsc.dat");
  EXPECT_EQ(SubLoadInfo(path), 2);
  EXPECT_EQ(count(), 0u);
  // The list is empty and there is no file to remove, which gives 1. The later save of an empty
  // list gives 0 because it finds a file to delete.
  EXPECT_EQ(SubSaveInfo(path), 1);
  // With links the file is written; emptied again, saving deletes it.
  add("Home");
  ASSERT_EQ(SubSaveInfo(path), 0);
  ASSERT_TRUE(QFile::exists(path));
  ASSERT_EQ(SubDeleteSubsc(0, dir.path() + '/'), 0);
  EXPECT_EQ(SubSaveInfo(path), 0);
  EXPECT_FALSE(QFile::exists(path));
}

TEST_F(Exports, WalksSkipRemovedLinksUnlessAsked) {
  CSubInfo record;
  EXPECT_EQ(SubGetFirstSubscription(&record, 0), 2);  // empty list
  add("A", false);
  add("B", false);
  add("C");
  add("D", false);
  // The list is A (0, removed), B (1, removed), C (2), D (3, removed). With flag 0 the walk passes
  // over 0 and 1 and stops at 2; with flag 1 it stops at 0.
  EXPECT_EQ(SubGetFirstSubscription(&record, 0), 0);
  EXPECT_EQ(record.m_nIndex, 2);
  EXPECT_EQ(record.m_strCategory, "C");
  EXPECT_EQ(SubGetFirstSubscription(&record, 1), 0);
  EXPECT_EQ(record.m_nIndex, 0);
  EXPECT_EQ(record.m_strCategory, "A");
  EXPECT_EQ(SubGetNextSubscription(&record, 1), 0);
  EXPECT_EQ(record.m_strCategory, "B");

  // Past the last active link: 2, and the record holds the last link looked at.
  record.m_nIndex = 2;
  // From position 2 the walk looks at D, which is removed, and then runs out. The record is
  // overwritten although the result is 2, so callers must check the result before using it.
  EXPECT_EQ(SubGetNextSubscription(&record, 0), 2);
  EXPECT_EQ(record.m_nIndex, 3);
  EXPECT_EQ(record.m_strCategory, "D");
  // Nothing left to look at: the record stays as it was.
  EXPECT_EQ(SubGetNextSubscription(&record, 1), 2);
  EXPECT_EQ(record.m_strCategory, "D");
  // The position is the cursor: a caller may move it, even before the list.
  record.m_nIndex = -7;
  // A negative position makes the walk start at 0, not at -6.
  EXPECT_EQ(SubGetNextSubscription(&record, 1), 0);
  EXPECT_EQ(record.m_strCategory, "A");
  EXPECT_EQ(SubGetFirstSubscription(nullptr, 1), 2);
}

TEST_F(Exports, FindMatchesActiveLinksExactly) {
  add("Home", false, 5);
  add("Home", true, 5);
  add("home", true, 6);
  CSubInfo record;
  record.m_strCategory = "untouched";
  // Links 0 and 1 share both category and id, but 0 is removed, so the search passes over it and
  // returns position 1.
  EXPECT_EQ(SubFindInfo("Home", &record), 1);
  EXPECT_EQ(record.m_nIndex, 1);
  EXPECT_EQ(record.m_nRemoveMode, -1);
  EXPECT_EQ(SubFindInfoById(6, &record), 2);
  EXPECT_EQ(record.m_strCategory, "home");

  record.m_strCategory = "untouched";
  record.m_nIndex = 9;
  // Case counts, so HOME matches neither Home nor home. A miss returns -1 and leaves the caller's
  // record alone, as the preset values show.
  EXPECT_EQ(SubFindInfo("HOME", &record), -1);
  EXPECT_EQ(SubFindInfoById(99, &record), -1);
  EXPECT_EQ(record.m_strCategory, "untouched");
  EXPECT_EQ(record.m_nIndex, 9);

  // This answers yes or no rather than with a position: an absent category gives 0, not -1.
  EXPECT_EQ(SubDupSubscCategory("Home"), 1);
  EXPECT_EQ(SubDupSubscCategory("Work"), 0);
  // Link 0 was already removed, so marking link 1 leaves no active Home.
  SubRemoveInfo(1, 0);
  EXPECT_EQ(SubDupSubscCategory("Home"), 0);
}

TEST_F(Exports, DuplicateCategoryPrefersTheLinkOverTheApplicationsList) {
  filelinker::state().appCategories = QStringList{"Home", "Business"};
  add("Home");
  // Home is both a link and an application category, and the link wins with 1. A category only in
  // the application's list gives 2, and one in neither gives 0.
  EXPECT_EQ(SubDuplicateCategory("Home"), 1);
  EXPECT_EQ(SubDuplicateCategory("Business"), 2);
  EXPECT_EQ(SubDuplicateCategory("business"), 0);
  EXPECT_EQ(SubDuplicateCategory("Travel"), 0);
}

TEST_F(Exports, AppendUpdateRemoveAndBadIndexes) {
  add("A");
  add("B");
  add("C");
  CSubInfo link;
  link.m_nIndex = 7;
  link.m_strCategory = "D";
  EXPECT_EQ(SubAppendInfo(&link), 3);
  // The caller's 7 is replaced by the real position 3, while the stored copy keeps 0. The place in
  // the list is what counts, not the stored field.
  EXPECT_EQ(link.m_nIndex, 3);
  EXPECT_EQ(at(3).m_nIndex, 0);  // the stored copy's position field
  EXPECT_EQ(SubAppendInfo(nullptr), -1);

  link.m_strCategory = "E";
  link.m_nIndex = 42;
  EXPECT_EQ(SubUpdateInfo(1, &link), 0);
  EXPECT_EQ(at(1).m_strCategory, "E");
  EXPECT_EQ(at(1).m_nIndex, 0);

  // Both fields start opposite to what removal sets, so the checks below prove that it changes
  // them.
  at(2).m_bForceUpdate = 1;
  at(2).m_bDisabled = 0;
  // Removal only marks the link and keeps its slot, which is why four links are still counted at
  // the end. SubDeleteSubsc is the call that takes a link out.
  EXPECT_EQ(SubRemoveInfo(2, 2), 0);
  EXPECT_EQ(at(2).m_bDisabled, 1);
  EXPECT_EQ(at(2).m_bForceUpdate, 0);
  EXPECT_EQ(at(2).m_nRemoveMode, 2);

  // With four links the valid positions are 0 to 3, so 4 is the first one past the end.
  for (int bad : {-1, 4, 1000}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(SubUpdateInfo(bad, &link), 1);
    EXPECT_EQ(SubRemoveInfo(bad, 0), 1);
    EXPECT_EQ(SubDeleteSubsc(bad, dir.path() + '/'), 1);
  }
  EXPECT_EQ(SubUpdateInfo(0, nullptr), 1);
  EXPECT_EQ(count(), 4u);
}

TEST_F(Exports, DeleteShiftsTheLaterLinksAndDeletesOnlyAPlainLogName) {
  const QString folder = dir.path() + '/';
  // Opening for writing creates the empty file, and the temporary closes it at the end of the
  // statement.
  QFile(folder + "b.log").open(QIODevice::WriteOnly);
  QFile(folder + "keep").open(QIODevice::WriteOnly);
  add("A", true, -1, "../keep");
  add("B", true, -1, "b.log");
  add("C");
  // B leaves position 1 and C moves from 2 to 1, so positions a caller kept from before a delete
  // may no longer fit.
  EXPECT_EQ(SubDeleteSubsc(1, folder), 0);
  EXPECT_FALSE(QFile::exists(folder + "b.log"));
  ASSERT_EQ(count(), 2u);
  EXPECT_EQ(at(1).m_strCategory, "C");
  // A link without a log, and one whose log name leaves the folder: the link goes, no
  // file is touched.
  EXPECT_EQ(SubDeleteSubsc(1, folder), 0);
  QDir sub(folder);
  sub.mkdir("inner");
  // Seen from inner/, the name ../keep leads to the file created above. Its survival shows that
  // the name was refused, not that the file was missing.
  EXPECT_EQ(SubDeleteSubsc(0, folder + "inner/"), 0);
  EXPECT_TRUE(QFile::exists(folder + "keep"));
  EXPECT_EQ(count(), 0u);
}

TEST_F(Exports, TheRecordLog) {
  for (uint32_t id : {10u, 11u, 12u, 13u, 14u}) SubLogMarkRecord(id);
  // The ids 10 to 14 take positions 0 to 4. Marking 14 again returns its existing position and
  // adds nothing, so the count stays 5 and the new id 99 gets position 5.
  EXPECT_EQ(SubLogMarkRecord(14), 4);
  EXPECT_EQ(SubLogGetRecordCount(), 5);
  EXPECT_EQ(SubLogMarkRecord(99), 5);
  EXPECT_EQ(SubFindInLog(12), 2);
  EXPECT_EQ(SubFindInLog(7), -1);
  EXPECT_EQ(SubLogRemoveRecord(12), 0);
  EXPECT_EQ(SubLogRemoveRecord(12), 1);
  // Taking 12 out of position 2 moves 13 from 3 to 2.
  EXPECT_EQ(SubFindInLog(13), 2);
  SubLogReset();
  EXPECT_EQ(SubLogGetRecordCount(), 0);

  CSubInfo link;
  link.m_strLogFileName = "ids.log";
  const QString folder = dir.path() + '/';
  EXPECT_EQ(SubLogSaveRecordList(&link, folder), 1);  // empty log, no file to delete
  SubLogMarkRecord(1);
  ASSERT_EQ(SubLogSaveRecordList(&link, folder), 0);
  SubLogReset();
  ASSERT_EQ(SubLogSaveRecordList(&link, folder), 0);  // an empty log deletes the file
  EXPECT_FALSE(QFile::exists(folder + "ids.log"));
}

TEST_F(Exports, ALogNameThatIsNotAPlainFileNameIsNeverUsed) {
  QDir(dir.path()).mkdir("links");
  const QString folder = dir.path() + "/links/";
  QFile outside(dir.filePath("outside.log"));
  ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
  outside.write(
      QByteArray::fromHex("0100"
                          "2a000000"));
  outside.close();
  // The name ../outside.log leads to the file just written, so following it would do visible harm.
  // The backslash is refused although it is an ordinary character in Linux file names.
  for (const QString& name :
       {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../outside.log"),
        QStringLiteral("a\\b.log"), QStringLiteral("/tmp/x.log"),
        QStringLiteral("a") + QChar(0) + QStringLiteral("b")}) {
    SCOPED_TRACE(name.toStdString());
    CSubInfo link;
    link.m_strLogFileName = name;
    // An id is marked first so that the count of 0 shows that a refused load also empties the log.
    SubLogMarkRecord(5);
    EXPECT_EQ(SubLogLoadRecordList(&link, folder), 1);
    EXPECT_EQ(SubLogGetRecordCount(), 0);
    // Saving has two paths, writing a log with ids and deleting the file of an empty one. The name
    // is tried on both, first with this id and then after the reset.
    SubLogMarkRecord(5);
    EXPECT_EQ(SubLogSaveRecordList(&link, folder), 1);
    SubLogReset();
    EXPECT_EQ(SubLogSaveRecordList(&link, folder), 1);
    EXPECT_FALSE(filelinker::lastErrorString().isEmpty());
  }
  EXPECT_EQ(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
  EXPECT_TRUE(outside.exists());
  // The unchanged size shows that the file was not overwritten, which its existence alone would
  // not.
  EXPECT_EQ(outside.size(), 6);
  EXPECT_EQ(SubLogLoadRecordList(nullptr, folder), 1);
}
