// What a run does by sync type and by what it finds: the dispatch, no desktop file, the
// first-operation kinds, a missing handheld database and a damaged desktop file.
#include <gtest/gtest.h>

#include <QFile>
#include <cstring>

#include "conduitmonitor/codes.h"
#include "conduitmonitor/loglines.h"
#include "fixture.h"

namespace monitortest {
namespace {

using conduitmonitor::code::kFailure;
using conduitmonitor::code::kSuccess;

void inStep(MonitorFixture& f, const QList<QByteArray>& memos) {
  for (const QByteArray& m : memos) f.db()->userAdd(memoBytes(m), 0);
  ASSERT_EQ(f.run(2).result, 0);
}

TEST(Dispatch, EachSyncType) {
  struct Case {
    int type;
    int32_t result;
    bool recordRun;
  };
  const Case cases[] = {{0, 0, true},   {1, 0, true},  {2, 0, true},   {3, 0, true},    {4, -1, false},
                        {5, -1, false}, {6, 0, false}, {7, -1, false}, {9, 4114, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    MonitorFixture f;
    inStep(f, {"a", "b"});
    const RunOutcome out = f.run(c.type);
    EXPECT_EQ(out.result, c.result);
    EXPECT_EQ(out.has(kSuccess), c.recordRun);
    if (c.type == 6) {
      EXPECT_EQ(out.texts(), QStringList{"Memo - sync configured to Do Nothing"});
    }
    EXPECT_EQ(f.desktopMemos(), QStringList({"a", "b"}));
    EXPECT_EQ(f.handheldMemos(), QStringList({"a", "b"}));
  }
}

TEST(Dispatch, NoDesktopFileCopiesFromTheHandheld) {
  for (int type : {0, 1}) {
    MonitorFixture f;
    f.db()->userAdd(memoBytes("a"), 0);
    const RunOutcome out = f.run(type);
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(out.finalType, 2);
    EXPECT_EQ(f.desktopMemos(), QStringList{"a"});
    EXPECT_TRUE(QFile::exists(f.baselinePath()));
    EXPECT_FALSE(QFile::exists(f.folder + "MEMO.run"));
    EXPECT_EQ(f.db()->nextModified(0), -1);  // the handheld's flags are cleared
  }
}

TEST(Dispatch, FirstOperationKinds) {
  {
    MonitorFixture f;
    inStep(f, {"a"});
    f.firstOperation = 1;
    EXPECT_EQ(f.run(0).finalType, 1);
  }
  // The handheld's first operation: the whole desktop goes over as new records, with
  // their ids only from ROM 2 on.
  for (uint32_t rom : {0x01000000u, 0x03000000u}) {
    SCOPED_TRACE(rom);
    MonitorFixture f(rom);
    f.addDesktop("one");
    f.editDesktop("one", [](rectables::CMemoRecord& r) {
      r.SetRecordId(0x4242);
      r.SetStatus(rectables::RS_NONE);
    });
    f.firstOperation = 2;
    const RunOutcome out = f.run(0);
    EXPECT_EQ(out.result, 0) << out.texts().join('\n').toStdString();
    EXPECT_EQ(f.handheldMemos(), QStringList{"one"});
    EXPECT_EQ(f.handheldId("one") == 0x4242, rom >= 0x02000000u);
  }
}

TEST(Dispatch, MissingHandheldDatabase) {
  for (int type : {0, 1, 2, 3}) {
    SCOPED_TRACE(type);
    MonitorFixture f;
    inStep(f, {"a", "b"});
    ASSERT_EQ(f.device->deleteDatabase("MemoDB"), 0u);
    const RunOutcome out = f.run(type);
    EXPECT_EQ(out.result, 0) << out.texts().join('\n').toStdString();
    EXPECT_TRUE(out.has(kSuccess));
    if (type == 2) {
      EXPECT_EQ(f.db(), nullptr);  // nothing to copy from, nothing made
      EXPECT_EQ(f.desktopMemos(), QStringList({"a", "b"}));
    } else {
      ASSERT_NE(f.db(), nullptr);
      EXPECT_EQ(f.handheldMemos(), QStringList({"a", "b"}));
      EXPECT_EQ(f.desktopMemos(), QStringList({"a", "b"}));
    }
  }
}

TEST(Dispatch, DamagedDesktopFileIsLeftAsItIs) {
  MonitorFixture f;
  inStep(f, {"a"});
  QFile file(f.desktopPath());
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  file.seek(file.size() - 3);
  file.write("xyz");
  file.close();
  const QByteArray desktop = fileBytes(f.desktopPath());
  const QByteArray baseline = fileBytes(f.baselinePath());
  f.db()->userAdd(memoBytes("new"), 0);
  const RunOutcome out = f.run(0);
  EXPECT_EQ(out.result, conduitmonitor::kErrDesktopTable);
  EXPECT_TRUE(out.has(kFailure));
  EXPECT_EQ(fileBytes(f.desktopPath()), desktop);
  EXPECT_EQ(fileBytes(f.baselinePath()), baseline);
  EXPECT_NE(f.db()->nextModified(0), -1);  // the handheld's change waits
}

}  // namespace
}  // namespace monitortest

namespace monitortest {
namespace {

TEST(ConduitApi, RemoteNamesAndTranslations) {
  vexlink::SyncProperties props{};
  props.remoteNames[0] = "MemoDB";
  props.remoteCount = 40;  // more than the slots hold
  EXPECT_STREQ(vexlink::RemoteNameAt(&props, 0), "MemoDB");
  EXPECT_EQ(vexlink::RemoteNameAt(&props, 32), nullptr);
  EXPECT_EQ(vexlink::RemoteNameAt(&props, -1), nullptr);
  SyncDbInfo info{};
  std::strcpy(info.name, "FromList");
  const SyncDbInfo* list[] = {&info};
  props.databaseList = list;
  props.remoteCount = 1;
  EXPECT_STREQ(vexlink::RemoteNameAt(&props, 0), "FromList");
  EXPECT_EQ(vexlink::RemoteNameAt(&props, 1), nullptr);
  EXPECT_EQ(vexlink::syncTypeFromPreference(0), 0);
  EXPECT_EQ(vexlink::syncTypeFromPreference(1), 3);
  EXPECT_EQ(vexlink::syncTypeFromPreference(2), 2);
  EXPECT_EQ(vexlink::syncTypeFromPreference(7), 6);
}

TEST(Dispatch, PropertiesWithoutAUsableDatabaseName) {
  MonitorFixture f;
  f.db()->userAdd(memoBytes("a"), 0);
  for (const QString& remote : {QString(32, 'x'), QString()}) {
    f.remote = remote;
    const RunOutcome out = f.run(0);
    EXPECT_EQ(out.result, -1);
    EXPECT_TRUE(out.has(conduitmonitor::code::kFailure));
    EXPECT_FALSE(QFile::exists(f.desktopPath()));
    EXPECT_FALSE(QFile::exists(f.folder + "MEMO.run"));
  }
}

// Reads the records whose memo begins with "dup" as if the handheld gave them one id.
class RepeatedIdConverter : public testconduit::MemoConverter {
 public:
  static constexpr uint32_t kId = 0xFFFFF0;
  long FromHandheld(const SyncRecordBlock& block, rectables::CBaseRecord& record) override {
    const long rc = MemoConverter::FromHandheld(block, record);
    auto* memo = dynamic_cast<rectables::CMemoRecord*>(&record);
    if (memo && memo->GetMemo().startsWith("dup")) memo->SetRecordId(kId);
    return rc;
  }
};

class RepeatedIdMonitor : public testconduit::MemoMonitor {
 public:
  explicit RepeatedIdMonitor(const vexlink::SyncProperties& p)
      : MemoMonitor([](const char*) { return 0; }, p, &testconduit::memoResources()) {
    setConverter(std::make_unique<RepeatedIdConverter>());
  }
};

// Among many records with ids of their own, the second record with an id already read is
// told in the log, once, in fast and in slow sync.
TEST(Dispatch, ARepeatedHandheldIdIsToldOnce) {
  for (int type : {0, 1}) {
    SCOPED_TRACE(type);
    MonitorFixture f;
    inStep(f, {"a"});
    // The records are read in this order: a hundred and fifty others between the two.
    f.db()->userAdd(memoBytes("dup one"), 0);
    for (int i = 0; i < 150; ++i) f.db()->userAdd(memoBytes("r" + QByteArray::number(i)), 0);
    f.db()->userAdd(memoBytes("dup two"), 0);
    const RunOutcome out =
        f.run(type, [](const vexlink::SyncProperties& p) { return std::make_unique<RepeatedIdMonitor>(p); });
    const QStringList told = out.texts().filter("more than one record with the id");
    ASSERT_EQ(told.size(), 1) << out.texts().join('\n').toStdString();
    EXPECT_TRUE(told[0].contains(QString::number(RepeatedIdConverter::kId))) << told[0].toStdString();
  }
}

TEST(Dispatch, HandheldRecordLargerThanTheBufferIsReadWhole) {
  MonitorFixture f;
  const QByteArray big(20000, 'b');
  f.db()->userAdd(memoBytes(big), 0);
  ASSERT_EQ(f.run(0).result, 0);
  EXPECT_EQ(f.desktopMemos(), QStringList{QString::fromLatin1(big)});
}

}  // namespace
}  // namespace monitortest

namespace monitortest {
namespace {

// After a fast pass the counts differ: the side with fewer records is made again from the
// other, and the lines say so.
TEST(Dispatch, CountRepairsAfterAFastPass) {
  {
    MonitorFixture f;
    inStep(f, {"a", "b"});
    handheld::Record unseen;  // on the handheld, never flagged: a fast sync does not see it
    unseen.data = memoBytes("unseen");
    f.db()->writeRecord(unseen);
    const RunOutcome out = f.run(0);
    EXPECT_EQ(out.result, 0) << out.texts().join('\n').toStdString();
    EXPECT_FALSE(out.texts().filter("restore from the organizer").isEmpty());
    EXPECT_EQ(f.desktopMemos(), QStringList({"a", "b", "unseen"}));
    EXPECT_FALSE(QFile::exists(f.folder + "MEMO.run"));
  }
  {
    MonitorFixture f;
    inStep(f, {"a", "b"});
    f.db()->removeRecord(f.handheldId("b"));  // gone without a trace
    const RunOutcome out = f.run(0);
    EXPECT_EQ(out.result, 0) << out.texts().join('\n').toStdString();
    EXPECT_FALSE(out.texts().filter("restore from the desktop").isEmpty());
    EXPECT_EQ(f.handheldMemos(), QStringList({"a", "b"}));
    EXPECT_EQ(f.desktopMemos(), QStringList({"a", "b"}));
  }
}

}  // namespace
}  // namespace monitortest

namespace monitortest {
namespace {

// When the repair finds the counts equal, the count check that follows takes the count it
// read: the handheld is asked once (a second request would meet the refusal planned
// for it).
TEST(Dispatch, AgreeingCountsAreAskedForOnce) {
  MonitorFixture f;
  inStep(f, {"a", "b"});
  for (int type : {0, 1}) {
    SCOPED_TRACE(type);
    f.db()->userEdit(f.handheldId(type == 0 ? "a" : "b"), memoBytes(type == 0 ? "a2" : "b2"));
    f.device->setFaults({});
    f.plan(handheld::Fault::Kind::Answer, "SyncGetDBRecordCount", 2, 0x4004);
    const RunOutcome out = f.run(type);
    EXPECT_EQ(out.result, 0) << out.texts().join('\n').toStdString();
    EXPECT_TRUE(out.has(kSuccess));
  }
  EXPECT_EQ(f.desktopMemos(), QStringList({"a2", "b2"}));
}

}  // namespace
}  // namespace monitortest
