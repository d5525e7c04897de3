// The conflict rules, one table in fast and in slow sync: a record "target" changed on
// either side or both, on a handheld and desktop that were in step before; both sides,
// the archive and the log codes afterwards.
#include <gtest/gtest.h>

#include "conduitmonitor/loglines.h"
#include "fixture.h"
#include "rectables/memo.h"

namespace monitortest {
namespace {

using conduitmonitor::code::kBothModified;
using conduitmonitor::code::kBothModifiedNotArchived;
using conduitmonitor::code::kModifiedAndDeleted;

enum class Hh { None, Edit, EditSame, Delete, Archive, EditUnflagged, Remove };
enum class Dt { None, Edit, EditSame, Delete, Archive };

struct Row {
  const char* name;
  Hh hh;
  Dt dt;
  QStringList both;      // live records on each side afterwards
  QStringList archived;  // the Unfiled archive file afterwards
  int code;              // a log code the run writes, or -2
  bool slowOnly;
};

const QStringList kKeep = {"keep"};

std::vector<Row> rows() {
  return {
      {"handheld changed", Hh::Edit, Dt::None, {"hh", "keep"}, {}, -2, false},
      {"desktop changed", Hh::None, Dt::Edit, {"dt", "keep"}, {}, -2, false},
      {"both changed alike", Hh::EditSame, Dt::EditSame, {"keep", "same"}, {}, -2, false},
      {"both changed apart", Hh::Edit, Dt::Edit, {"dt", "hh", "keep"}, {}, kBothModified, false},
      {"changed, deleted on desktop", Hh::Edit, Dt::Delete, {"hh", "keep"}, {}, kModifiedAndDeleted, false},
      {"changed, archived on desktop", Hh::Edit, Dt::Archive, {"hh", "keep"}, {}, kModifiedAndDeleted, false},
      {"deleted, changed on desktop", Hh::Delete, Dt::Edit, {"dt", "keep"}, {}, kModifiedAndDeleted, false},
      {"deleted on handheld", Hh::Delete, Dt::None, kKeep, {}, -2, false},
      {"deleted on both", Hh::Delete, Dt::Delete, kKeep, {}, -2, false},
      {"archived on desktop", Hh::None, Dt::Archive, kKeep, {"target"}, -2, false},
      {"deleted, archived on desktop", Hh::Delete, Dt::Archive, kKeep, {"target"}, -2, false},
      {"archived on handheld", Hh::Archive, Dt::None, kKeep, {"target"}, -2, false},
      // The archive is a deletion on the handheld: the desktop's change wins, once.
      {"archived, changed on desktop", Hh::Archive, Dt::Edit, {"dt", "keep"}, {}, kModifiedAndDeleted, false},
      {"changed without flag", Hh::EditUnflagged, Dt::None, {"hh", "keep"}, {}, -2, true},
      {"gone from handheld unseen", Hh::Remove, Dt::None, kKeep, {}, -2, true},
  };
}

void applyHandheld(MonitorFixture& f, Hh action) {
  handheld::Database* db = f.db();
  const quint32 id = f.handheldId("target");
  ASSERT_NE(id, 0u);
  switch (action) {
    case Hh::None:
      break;
    case Hh::Edit:
      db->userEdit(id, memoBytes("hh"));
      break;
    case Hh::EditSame:
      db->userEdit(id, memoBytes("same"));
      break;
    case Hh::Delete:
      db->userDelete(id);
      break;
    case Hh::Archive:
      db->userArchive(id);
      break;
    case Hh::EditUnflagged: {
      handheld::Record r = *db->recordById(id);
      r.data = memoBytes("hh");
      r.attributes = 0;
      db->writeRecord(r);
      break;
    }
    case Hh::Remove:
      db->removeRecord(id);
      break;
  }
}

void applyDesktop(MonitorFixture& f, Dt action) {
  if (action == Dt::None) return;
  f.editDesktop("target", [action](rectables::CMemoRecord& r) {
    switch (action) {
      case Dt::Edit:
        r.SetMemo("dt");
        break;
      case Dt::EditSame:
        r.SetMemo("same");
        break;
      case Dt::Delete:
        r.SetStatus(rectables::RS_DELETED);
        break;
      case Dt::Archive:
        r.SetArchiveBit(1);
        break;
      case Dt::None:
        break;
    }
  });
}

TEST(ConflictRules, TableInFastAndSlowSync) {
  for (const Row& row : rows()) {
    for (int type : {0, 1}) {
      if (row.slowOnly && type == 0) continue;
      SCOPED_TRACE(std::string(row.name) + (type == 0 ? " / fast" : " / slow"));
      MonitorFixture f;
      f.db()->userAdd(memoBytes("keep"), 0);
      f.db()->userAdd(memoBytes("target"), 0);
      // The simulator gives a new record the id after the highest one left: a record
      // after "target" keeps it from taking the id of a "target" just purged.
      f.db()->userAdd(memoBytes("tail"), 0);
      ASSERT_EQ(f.run(0).result, 0);  // no desktop file yet: a copy from the handheld
      ASSERT_EQ(f.desktopMemos(), QStringList({"keep", "tail", "target"}));
      QStringList both = row.both;
      both << "tail";
      both.sort();
      applyHandheld(f, row.hh);
      applyDesktop(f, row.dt);
      const RunOutcome out = f.run(type);
      EXPECT_EQ(out.result, 0) << out.texts().join('\n').toStdString();
      EXPECT_EQ(f.desktopMemos(), both);
      EXPECT_EQ(f.handheldMemos(), both);
      EXPECT_EQ(f.archiveMemos("Unfiled"), row.archived);
      if (row.code != -2) {
        EXPECT_TRUE(out.has(row.code));
      }
      EXPECT_FALSE(out.has(conduitmonitor::code::kFailure)) << out.texts().join('\n').toStdString();
      // The next fast sync finds both sides in step: nothing moves, nothing is logged.
      const RunOutcome again = f.run(0);
      EXPECT_EQ(again.result, 0);
      EXPECT_EQ(f.desktopMemos(), both);
      EXPECT_EQ(f.handheldMemos(), both);
      EXPECT_EQ(again.lines.size(), 2u) << again.texts().join('\n').toStdString();
    }
  }
}

}  // namespace
}  // namespace monitortest
