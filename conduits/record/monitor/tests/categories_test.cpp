// Categories: the block codec on short and odd blocks, and the matching of the two lists
// in fast and slow sync (Part edge cases as a table), archives per category and a
// handheld category whose name is no safe file name.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "conduitmonitor/categoryblock.h"
#include "conduitmonitor/codes.h"
#include "conduitmonitor/loglines.h"
#include "fixture.h"
#include "handheld/categories.h"

namespace monitortest {
namespace {

using rectables::CCategory;
using rectables::CCategoryMgr;

TEST(CategoryBlock, ReadsWithinItsBytes) {
  // A whole block is 274 bytes: 2 of flags, 16 names of 16 bytes (2 to 257), then 16 one-byte ids
  // (258 to 273). The 6 bytes after that stand for data the codec does not know but has to carry
  // along. The flags are big-endian, so bit 2 sits in the second byte.
  QByteArray block(274 + 6, '\0');
  block[1] = 0x04;                                       // category 2 renamed
  for (int i = 0; i < 16; ++i) block[2 + 16 + i] = 'A';  // index 1: 16 bytes, no terminator
  std::memcpy(block.data() + 2 + 32, "Work", 4);
  block[258 + 1] = 7;
  block[258 + 2] = 9;
  block[274] = 'k';
  CCategoryMgr list;
  ASSERT_EQ(conduitmonitor::categoriesFromAppInfo(block, list), 0);
  CCategory* c = nullptr;
  ASSERT_EQ(list.FindIndex(1, c), rectables::CatOK);
  // A name takes 15 characters at most: the 16th byte belongs to the terminator, even where the
  // block holds a letter there.
  EXPECT_EQ(c->GetName(), QString(15, 'A'));
  EXPECT_EQ(c->GetID(), 7);
  ASSERT_EQ(list.FindIndex(2, c), rectables::CatOK);
  EXPECT_TRUE(c->GetNameDirty());
  // Written back: flags cleared, bytes from 274 kept.
  QByteArray out = block;
  conduitmonitor::categoriesToAppInfo(list, out);
  EXPECT_EQ(out.size(), block.size());
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out.mid(274), block.mid(274));
  EXPECT_EQ(out.mid(2 + 32, 5), QByteArray("Work\0", 5));

  // Short blocks are damaged (4110) and read only within their bytes; an empty one is a
  // database without categories.
  EXPECT_EQ(conduitmonitor::categoriesFromAppInfo(block.left(20), list), conduitmonitor::kErrNoAppInfoToRead);
  // Slots 1 and 2 alone have names, so two entries are the most that a cut block may yield, even
  // at 273 bytes, one short of a whole block.
  for (int size : {0, 1, 3, 20, 257, 273}) {
    conduitmonitor::readCategoryBlock(block.left(size), list);
    EXPECT_LE(list.GetCount(), 2);
  }
  EXPECT_EQ(conduitmonitor::categoriesFromAppInfo(QByteArray(), list), 0);
  EXPECT_EQ(list.GetCount(), 0);
}

// The handheld's category block of MemoDB.
handheld::CategoryBlock handheldCategories(MonitorFixture& f) {
  return handheld::CategoryBlock::parse(f.db()->appInfo());
}

// Writes the entries as "index:name", the form handheldCategoryNames uses too, so the two sides
// compare directly. A file that does not open gives an empty list, which differs from any expected
// list here.
QStringList desktopCategories(MonitorFixture& f) {
  rectables::CMemoTable table;
  QStringList out;
  if (table.OpenFrom(f.desktopPath()) != 0) return out;
  const CCategoryMgr* list = table.GetCategoryManager();
  for (int i = 0; i < list->GetCount(); ++i)
    out << QStringLiteral("%1:%2").arg(list->GetAt(i)->GetIndex()).arg(list->GetAt(i)->GetName());
  return out;
}

// Empty names mark unused slots and are skipped; the slot number stays in the text, so a category
// that moved to another slot shows up as a difference.
QStringList handheldCategoryNames(MonitorFixture& f) {
  const handheld::CategoryBlock b = handheldCategories(f);
  QStringList out;
  for (int i = 0; i < 16; ++i) {
    if (!b.names[i].isEmpty()) out << QStringLiteral("%1:%2").arg(i).arg(QString::fromLatin1(b.names[i]));
  }
  return out;
}

// Finds the record by its text, so a test's memo texts have to be unique. A result of -1 means no
// file or no such memo, and cannot be mistaken for Unfiled, which is 0.
int desktopCategoryOf(MonitorFixture& f, const QString& memo) {
  rectables::CMemoTable table;
  if (table.OpenFrom(f.desktopPath()) != 0) return -1;
  rectables::CMemoRecord r(table);
  rectables::CBaseIterator it(table);
  for (long rc = it.FindFirst(r, 1); rc == 0; rc = it.FindNext(r, 1)) {
    if (r.GetMemo() == memo) return r.GetCategoryId();
  }
  return -1;
}

// A category made on the desktop: its name counts as changed there.
CCategory* newDesktopCategory(int index, int id, const QString& name) {
  auto* c = new CCategory(index, id, name);
  c->SetNameDirty(1);
  return c;
}

// Edits the saved file between two runs, as a desktop program would. A failed ASSERT leaves this
// helper but not the calling test, which goes on with the file as it was.
void editDesktopCategories(MonitorFixture& f, const std::function<void(CCategoryMgr&)>& change) {
  rectables::CMemoTable table;
  ASSERT_EQ(table.OpenFrom(f.desktopPath()), 0);
  change(*table.GetCategoryManager());
  ASSERT_EQ(table.SaveTo(f.desktopPath()), 0);
}

// The parsed block is a copy: the change reaches the database through setAppInfo.
void editHandheldCategories(MonitorFixture& f, const std::function<void(handheld::CategoryBlock&)>& change) {
  handheld::CategoryBlock b = handheldCategories(f);
  change(b);
  f.db()->setAppInfo(b.toBytes());
}

// Every case starts from a new fixture with one record in Work, brought into step by a run of type
// 2. Then one side's categories change, and a fast (0) or slow (1) run has to leave the same list
// on both sides.
TEST(CategorySync, CasesInFastAndSlowSync) {
  struct Case {
    const char* name;
    std::function<void(MonitorFixture&)> change;
    QStringList both;  // the category list on each side afterwards
    // With -2 no code is checked; it does not claim that the log is free of them.
    int code;          // a log code written, or -2
    bool fastOnly;
  };
  const std::vector<Case> cases = {
      {"renamed on the desktop",
       [](MonitorFixture& f) { editDesktopCategories(f, [](CCategoryMgr& l) { l.Rename(1, "Office"); }); },
       {"0:Unfiled", "1:Office"},
       -2,
       true},
      {"renamed on the handheld",
       [](MonitorFixture& f) {
         editHandheldCategories(f, [](handheld::CategoryBlock& b) { b.rename(1, "Job"); });
       },
       {"0:Unfiled", "1:Job"},
       -2,
       false},
      {"added on the handheld",
       [](MonitorFixture& f) {
         editHandheldCategories(f, [](handheld::CategoryBlock& b) { b.add("Home"); });
       },
       {"0:Unfiled", "1:Work", "2:Home"},
       -2,
       false},
      {"deleted on the desktop",
       [](MonitorFixture& f) { editDesktopCategories(f, [](CCategoryMgr& l) { l.Delete(1); }); },
       {"0:Unfiled"},
       conduitmonitor::code::kCategoryDeleted,
       true},
      {"deleted on the handheld",
       [](MonitorFixture& f) {
         // With the renamed flags cleared, the empty slot is the one sign of the deletion, and the
         // sync has to find it by comparing the lists.
         editHandheldCategories(f, [](handheld::CategoryBlock& b) {
           b.remove(1);
           b.renamed = 0;
         });
       },
       {"0:Unfiled"},
       conduitmonitor::code::kCategoryDeleted,
       true},
  };
  for (const Case& c : cases) {
    for (int type : {0, 1}) {
      // A slow run may end differently: a category deleted on the desktop comes back from the
      // handheld, as SlowSyncNeverTakesAHandheldCategoryAsDeleted shows.
      if (c.fastOnly && type == 1) continue;
      SCOPED_TRACE(std::string(c.name) + (type ? " / slow" : " / fast"));
      MonitorFixture f;
      f.db()->userAdd(memoBytes("w"), 1);
      ASSERT_EQ(f.run(2).result, 0);
      ASSERT_EQ(desktopCategories(f), QStringList({"0:Unfiled", "1:Work"}));
      c.change(f);
      const RunOutcome out = f.run(type);
      EXPECT_EQ(out.result, 0) << out.texts().join('\n').toStdString();
      EXPECT_EQ(desktopCategories(f), c.both);
      EXPECT_EQ(handheldCategoryNames(f), c.both);
      // A flag left set would make the next sync take an old rename for a new one.
      EXPECT_EQ(handheldCategories(f).renamed, 0);
      if (c.code != -2) {
        EXPECT_TRUE(out.has(c.code));
      }
    }
  }
}

// The category block goes to the handheld only when it would change there: a refused
// write fails only the run that changes a category.
TEST(CategorySync, TheBlockGoesOnlyWhenItChanges) {
  MonitorFixture f;
  f.db()->userAdd(memoBytes("w"), 1);
  ASSERT_EQ(f.run(2).result, 0);
  // Each run's first write of the block is refused.
  f.plan(handheld::Fault::Kind::Answer, "SyncWriteAppBlock", 1, 0x4004);
  // The id is looked up once, while the text is still "w": the edits below turn it into "w0" and
  // then "w1", and a search for "w" would fail.
  const quint32 id = f.handheldId("w");
  // The record edits give both runs something to carry over while the categories stay as they are.
  // Had either run sent the block, the refused write would have shown in its result.
  for (int type : {0, 1}) {
    SCOPED_TRACE(type);
    f.db()->userEdit(id, memoBytes("w" + QByteArray::number(type)));
    const RunOutcome out = f.run(type);
    EXPECT_EQ(out.result, 0) << out.texts().join('\n').toStdString();
  }
  EXPECT_EQ(f.desktopMemos(), QStringList{"w1"});
  // Now the handheld needs the new name, so the block has to be sent. The refusal fails the run,
  // and the handheld keeps "Work".
  editDesktopCategories(f, [](CCategoryMgr& l) { l.Rename(1, "Office"); });
  EXPECT_NE(f.run(0).result, 0);
  EXPECT_EQ(handheldCategoryNames(f), QStringList({"0:Unfiled", "1:Work"}));
}

// The same desktop deletion removes the category from both sides in a fast sync. A slow sync
// brings it back to the desktop instead.
TEST(CategorySync, SlowSyncNeverTakesAHandheldCategoryAsDeleted) {
  MonitorFixture f;
  f.db()->userAdd(memoBytes("w"), 1);
  ASSERT_EQ(f.run(2).result, 0);
  editDesktopCategories(f, [](CCategoryMgr& l) { l.Delete(1); });
  const RunOutcome out = f.run(1);
  EXPECT_EQ(out.result, 0);
  EXPECT_EQ(handheldCategoryNames(f), QStringList({"0:Unfiled", "1:Work"}));
  EXPECT_EQ(desktopCategories(f), QStringList({"0:Unfiled", "1:Work"}));
}

// Both sides fill slot 2 after the last sync: Home on the desktop, Trips on the handheld. The
// handheld's category keeps the slot, Home moves to the next free one, 3, and its record "h" has
// to change from 2 to 3 on both sides.
TEST(CategorySync, DesktopCategoryInATakenSlotMovesWithItsRecords) {
  MonitorFixture f;
  f.db()->userAdd(memoBytes("w"), 1);
  ASSERT_EQ(f.run(2).result, 0);
  editDesktopCategories(f, [](CCategoryMgr& l) { l.Add(newDesktopCategory(2, 40, "Home")); });
  f.addDesktop("h", 2);
  editHandheldCategories(f, [](handheld::CategoryBlock& b) { b.add("Trips"); });  // takes slot 2
  const RunOutcome out = f.run(0);
  EXPECT_EQ(out.result, 0) << out.texts().join('\n').toStdString();
  EXPECT_EQ(handheldCategoryNames(f), QStringList({"0:Unfiled", "1:Work", "2:Trips", "3:Home"}));
  EXPECT_EQ(desktopCategories(f), handheldCategoryNames(f));
  EXPECT_EQ(desktopCategoryOf(f, "h"), 3);
  const handheld::Record* r = f.db()->recordById(f.handheldId("h"));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->category, 3);
}

TEST(CategorySync, SixteenthCategoryGoesToUnfiled) {
  MonitorFixture f;
  editHandheldCategories(f, [](handheld::CategoryBlock& b) {
    // H2 to H15 are 14 names; with Unfiled and Work they fill all 16 slots.
    for (int i = 2; i <= 15; ++i) b.add("H" + QByteArray::number(i));
  });
  f.db()->userAdd(memoBytes("w"), 1);
  ASSERT_EQ(f.run(2).result, 0);
  editDesktopCategories(f, [](CCategoryMgr& l) {
    l.Delete(15);
    l.Add(newDesktopCategory(15, 41, "Extra"));
  });
  // The name stays the same, but the slot is touched on the handheld, against the deletion on the
  // desktop. Slot 15 must remain taken, or Extra would find room and its record "x" would not fall
  // back to Unfiled.
  editHandheldCategories(f, [](handheld::CategoryBlock& b) { b.rename(15, "H15"); });
  f.addDesktop("x", 15);
  const RunOutcome out = f.run(0);
  EXPECT_EQ(out.result, 0) << out.texts().join('\n').toStdString();
  EXPECT_TRUE(out.has(conduitmonitor::code::kOnly15Categories));
  EXPECT_FALSE(out.texts().filter("'Extra'").isEmpty());
  EXPECT_EQ(desktopCategoryOf(f, "x"), 0);
}

// Category names become part of the archive file names, and "../x" would lead out of the memo
// folder if used as it is. Slot 2 gets "Three" and slot 3 gets "../x", with one archived record
// each; "keep" is not archived and must not produce a third file.
TEST(CategoryArchives, OneFilePerCategoryAndNamesStayInTheFolder) {
  MonitorFixture f;
  editHandheldCategories(f, [](handheld::CategoryBlock& b) {
    b.add("Three");
    b.add("../x");
  });
  f.db()->userAdd(memoBytes("t"), 2);
  f.db()->userAdd(memoBytes("u"), 3);
  f.db()->userAdd(memoBytes("keep"), 0);
  ASSERT_EQ(f.run(2).result, 0);
  f.db()->userArchive(f.handheldId("t"));
  f.db()->userArchive(f.handheldId("u"));
  const RunOutcome out = f.run(0);
  EXPECT_EQ(out.result, 0) << out.texts().join('\n').toStdString();
  EXPECT_EQ(f.archiveMemos("Three"), QStringList{"t"});
  const QStringList files = QDir(f.folder).entryList({"*.MMA"}, QDir::Files);
  ASSERT_EQ(files.size(), 2) << files.join(',').toStdString();
  // The folder above, where a literal "../x" would have put its archive.
  EXPECT_TRUE(QDir(f.env.path("root/Pat")).entryList({"*.MMA"}).isEmpty());
  for (const QString& name : files) {
    rectables::CMemoTable table;
    ASSERT_EQ(table.OpenFrom(f.folder + name), 0);
    rectables::CMemoRecord r(table);
    rectables::CBaseIterator it(table);
    ASSERT_EQ(it.FindFirst(r), 0);
    // The records were in categories 2 and 3, but inside an archive they are filed under 0, since
    // the file itself stands for the category.
    EXPECT_EQ(r.GetCategoryId(), 0);
  }
  // A second run adds nothing to the archives again.
  EXPECT_EQ(f.run(0).result, 0);
  EXPECT_EQ(f.archiveMemos("Three"), QStringList{"t"});
  EXPECT_EQ(QDir(f.folder).entryList({"*.orvo-new"}).size(), 0);
}

}  // namespace
}  // namespace monitortest

namespace monitortest {
namespace {

// Handheld records of any bytes: read within their size, categories outside 0..15 filed
// as Unfiled, the state from the attributes.
TEST(MemoConverter, TakesAnyHandheldBytes) {
  // One record serves all cases, so a value left over from the case before would show: the empty
  // text comes right after "two".
  rectables::CMemoTable table;
  rectables::CMemoRecord record(table);
  ASSERT_EQ(table.AppendBlankRecord(record), 0);
  testconduit::MemoConverter converter;
  struct Case {
    QByteArray bytes;
    uint16_t category;
    uint8_t attributes;
    QString memo;
    int category2;
    int state;
    bool archived;
  };
  // The second text is 9 bytes long but ends at its inner NUL. Attribute 0x40 alone gives
  // modified; together with 0x80 the deletion wins, and 0x08 adds the archive mark without
  // changing that state.
  const Case cases[] = {
      {QByteArray("no terminator"), 3, 0, "no terminator", 3, rectables::RS_NONE, false},
      {QByteArray("two\0parts", 9), 20, 0x40, "two", 0, rectables::RS_MODIFIED, false},
      {QByteArray(), 0, 0x80 | 0x40, "", 0, rectables::RS_DELETED, false},
      {QByteArray("kept"), 15, 0x80 | 0x40 | 0x08, "kept", 15, rectables::RS_DELETED, true},
  };
  for (const Case& c : cases) {
    QByteArray buffer = c.bytes + QByteArray(8, 'z');  // bytes past the record are not read
    SyncRecordBlock block{};
    block.buffer = reinterpret_cast<uint8_t*>(buffer.data());
    // The buffer is 8 bytes larger than the record: "no terminator" has a dataSize of 13 and a
    // bufferSize of 21. A converter that went by the buffer's size would bring "z" characters into
    // the memo.
    block.bufferSize = static_cast<uint16_t>(buffer.size());
    block.dataSize = static_cast<uint32_t>(c.bytes.size());
    block.category = c.category;
    block.attributes = c.attributes;
    block.recordId = 0x1234;
    ASSERT_EQ(converter.FromHandheld(block, record), 0);
    EXPECT_EQ(record.GetMemo(), c.memo);
    EXPECT_EQ(record.GetCategoryId(), c.category2);
    EXPECT_EQ(record.GetStatus(), c.state);
    EXPECT_EQ(record.IsArchived() != 0, c.archived);
  }
}

}  // namespace
}  // namespace monitortest
