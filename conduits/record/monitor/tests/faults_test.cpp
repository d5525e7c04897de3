// The faults the framework mends: a read failure or a cut never loses a record or saves
// half a merge, the next run repeats the work, an append failure saves nothing, a slow
// sync against a database made in the run deletes nothing, a record that can never go
// holds back nothing else, side files stay in a dotted folder, and archives that cannot
// be written keep their records on the desktop.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "conduitmonitor/codes.h"
#include "conduitmonitor/loglines.h"
#include "fixture.h"

namespace monitortest {
namespace {

using conduitmonitor::code::kFailure;
using handheld::Fault;

// Four records in step, then changes on both sides.
void changedOnBothSides(MonitorFixture& f) {
  for (const char* m : {"a", "b", "c", "d"}) f.db()->userAdd(memoBytes(m), 0);
  ASSERT_EQ(f.run(2).result, 0);
  f.db()->userEdit(f.handheldId("a"), memoBytes("a2"));
  f.db()->userEdit(f.handheldId("c"), memoBytes("c2"));
  f.db()->userDelete(f.handheldId("d"));
  f.db()->userAdd(memoBytes("e"), 0);
  f.editDesktop("b", [](rectables::CMemoRecord& r) { r.SetMemo("b2"); });
  f.addDesktop("f");
}

const QStringList kAfter = {"a2", "b2", "c2", "e", "f"};

TEST(MendedFaults, ReadFailureLosesNothingAndTheNextRunRepeats) {
  struct Case {
    int type;
    const char* request;
  };
  for (const Case c : {Case{0, "SyncReadNextChanged"}, Case{1, "SyncReadRecordAt"}}) {
    SCOPED_TRACE(c.request);
    MonitorFixture f;
    changedOnBothSides(f);
    const QByteArray desktop = fileBytes(f.desktopPath());
    const QByteArray baseline = fileBytes(f.baselinePath());
    f.plan(Fault::Kind::Answer, c.request, 2, 0x4004);
    const RunOutcome out = f.run(c.type);
    EXPECT_EQ(out.result, 0x4004);
    EXPECT_TRUE(out.has(conduitmonitor::code::kNextNotRead));
    EXPECT_TRUE(out.has(kFailure));
    EXPECT_EQ(fileBytes(f.desktopPath()), desktop);
    EXPECT_EQ(fileBytes(f.baselinePath()), baseline);
    EXPECT_NE(f.db()->nextModified(0), -1);  // the handheld's changes wait for the next run
    EXPECT_TRUE(QFile::exists(f.folder + "MEMO.run"));

    f.device->setFaults({});
    const RunOutcome next = f.run(0);
    EXPECT_EQ(next.result, 0) << next.texts().join('\n').toStdString();
    EXPECT_EQ(next.finalType, 1);  // the mark turns the fast sync slow
    EXPECT_TRUE(next.texts().contains(next.texts().filter("did not finish").value(0)));
    EXPECT_EQ(f.desktopMemos(), kAfter);
    EXPECT_EQ(f.handheldMemos(), kAfter);
    EXPECT_FALSE(QFile::exists(f.folder + "MEMO.run"));
  }
}

TEST(MendedFaults, CutWhileSendingKeepsTheMergeAndRepeatsWithoutDoubles) {
  for (int nth = 1; nth <= 2; ++nth) {  // the run writes two records
    SCOPED_TRACE(nth);
    MonitorFixture f;
    changedOnBothSides(f);
    f.plan(Fault::Kind::Drop, "SyncWriteRemoteRecord", nth);
    const RunOutcome out = f.run(0);
    EXPECT_TRUE(conduitmonitor::isCommError(out.result)) << out.result;
    // Every handheld change was merged before the cut: the desktop file holds them.
    QStringList merged = f.desktopMemos();
    EXPECT_TRUE(merged.contains("a2") && merged.contains("c2") && merged.contains("e"))
        << merged.join(',').toStdString();
    f.device->setFaults({});
    const RunOutcome next = f.run(0);
    EXPECT_EQ(next.result, 0) << next.texts().join('\n').toStdString();
    EXPECT_EQ(f.desktopMemos(), kAfter);
    EXPECT_EQ(f.handheldMemos(), kAfter);
  }
}

// A monitor whose appends to the desktop table fail from the nth on.
class FailingAppends : public testconduit::MemoMonitor {
 public:
  FailingAppends(const vexlink::SyncProperties& p, int nth)
      : MemoMonitor([](const char*) { return 0; }, p, &testconduit::memoResources()), left_(nth) {}
  long AppendRecord(rectables::CBaseRecord& record, rectables::CBaseTable& table) override {
    if (--left_ <= 0) return conduitmonitor::kErrAppend;
    return MemoMonitor::AppendRecord(record, table);
  }

 private:
  int left_;
};

TEST(MendedFaults, AppendFailureSavesNothing) {
  MonitorFixture f;
  changedOnBothSides(f);
  const QByteArray desktop = fileBytes(f.desktopPath());
  const QByteArray baseline = fileBytes(f.baselinePath());
  const RunOutcome out =
      f.run(0, [](const vexlink::SyncProperties& p) { return std::make_unique<FailingAppends>(p, 1); });
  EXPECT_EQ(out.result, conduitmonitor::kErrAppend);
  EXPECT_TRUE(out.has(conduitmonitor::code::kNotCopiedToDesktop));
  EXPECT_EQ(fileBytes(f.desktopPath()), desktop);
  EXPECT_EQ(fileBytes(f.baselinePath()), baseline);
  EXPECT_EQ(f.run(0).result, 0);
  EXPECT_EQ(f.desktopMemos(), kAfter);
}

TEST(MendedFaults, SlowSyncAgainstADatabaseItMadeDeletesNothing) {
  MonitorFixture f;
  for (const char* m : {"a", "b", "c"}) f.db()->userAdd(memoBytes(m), 0);
  ASSERT_EQ(f.run(2).result, 0);
  ASSERT_EQ(f.device->deleteDatabase("MemoDB"), 0u);
  const RunOutcome out = f.run(1);
  EXPECT_EQ(out.result, 0) << out.texts().join('\n').toStdString();
  EXPECT_EQ(f.desktopMemos(), QStringList({"a", "b", "c"}));
  EXPECT_EQ(f.handheldMemos(), QStringList({"a", "b", "c"}));
}

TEST(MendedFaults, RecordThatCannotGoHoldsBackNothingElse) {
  MonitorFixture f;
  f.db()->userAdd(memoBytes("a"), 0);
  ASSERT_EQ(f.run(2).result, 0);
  const QString huge(testconduit::kMemoRecordBuffer + 10, QLatin1Char('x'));
  f.addDesktop(huge);
  f.addDesktop("small");
  f.editDesktop("a", [](rectables::CMemoRecord& r) { r.SetMemo("a2"); });
  const RunOutcome out = f.run(0);
  EXPECT_EQ(out.result, conduitmonitor::kErrToHandheld);
  EXPECT_TRUE(out.has(kFailure));
  EXPECT_EQ(f.handheldMemos(), QStringList({"a2", "small"}));
  EXPECT_EQ(f.db()->nextModified(0), -1);  // the run went through: flags cleared
  rectables::CMemoTable table;
  ASSERT_EQ(table.OpenFrom(f.desktopPath()), 0);
  rectables::CMemoRecord r(table);
  rectables::CBaseIterator it(table);
  int waiting = 0;
  for (long rc = it.FindFirst(r, 0); rc == 0; rc = it.FindNext(r, 0)) {
    if (r.GetMemo() == huge) {
      EXPECT_TRUE(r.IsAdded());
      ++waiting;
    } else {
      EXPECT_TRUE(r.IsNone());
    }
  }
  EXPECT_EQ(waiting, 1);
}

TEST(MendedFaults, SideFilesStayInADottedFolder) {
  MonitorFixture f;
  f.folder = f.env.path("root/Pat/my.memos/x");
  f.folder.chop(1);
  f.file = "MEMO";
  f.db()->userAdd(memoBytes("a"), 0);
  ASSERT_EQ(f.run(0).result, 0);
  EXPECT_TRUE(QFile::exists(f.folder + "MEMO"));
  EXPECT_TRUE(QFile::exists(f.folder + "MEMO.bak"));
  EXPECT_FALSE(QFile::exists(f.env.path("root/Pat/my.bak")));
}

TEST(MendedFaults, ArchivesThatCannotBeWrittenStayOnTheDesktop) {
  MonitorFixture f;
  for (const char* m : {"a", "b"}) f.db()->userAdd(memoBytes(m), 0);
  ASSERT_EQ(f.run(2).result, 0);
  // Something that is no archive file stands where the archive goes.
  ASSERT_TRUE(QDir().mkpath(f.folder + "Unfiled.MMA"));
  f.db()->userArchive(f.handheldId("a"));
  const RunOutcome out = f.run(0);
  EXPECT_NE(out.result, 0);
  EXPECT_TRUE(out.has(conduitmonitor::code::kNotArchived));
  EXPECT_FALSE(out.texts().filter("Unfiled.MMA").isEmpty()) << out.texts().join('\n').toStdString();
  rectables::CMemoTable table;
  ASSERT_EQ(table.OpenFrom(f.desktopPath()), 0);
  rectables::CMemoRecord r(table);
  rectables::CBaseIterator it(table);
  bool kept = false;
  for (long rc = it.FindFirst(r, 0); rc == 0; rc = it.FindNext(r, 0))
    kept = kept || (r.GetMemo() == "a" && r.IsArchived());
  EXPECT_TRUE(kept);
  // Once the archive can be written, the record goes there.
  ASSERT_TRUE(QDir(f.folder + "Unfiled.MMA").removeRecursively());
  EXPECT_EQ(f.run(0).result, 0);
  EXPECT_EQ(f.archiveMemos("Unfiled"), QStringList{"a"});
  EXPECT_EQ(f.desktopMemos(), QStringList{"b"});
  EXPECT_EQ(f.handheldMemos(), QStringList{"b"});
}

}  // namespace
}  // namespace monitortest
