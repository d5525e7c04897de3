// Record objects as handles on table rows, iterators and their orders, categories.
#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

#include "rectables/rectables.h"
#include "testsupport/testenv.h"
#include "tzguard.h"

using namespace rectables;
using platform::makeLocal;

namespace {

template <typename Rec, typename Table>
std::vector<QString> walk(Table& table, CBaseIterator& it, QString (Rec::*get)() const, int skipDeleted = 1) {
  std::vector<QString> out;
  Rec rec(table);
  for (long rc = it.FindFirst(rec, skipDeleted); rc == RT_OK; rc = it.FindNext(rec, skipDeleted))
    out.push_back((rec.*get)());
  return out;
}

}  // namespace

TEST(Records, ChangesThroughAnyObjectReachTheRowAndMarkItModified) {
  CCalBkTable table;
  CCalBkRecord made(table);
  ASSERT_EQ(table.AppendBlankRecord(made), RT_OK);
  EXPECT_TRUE(made.IsAdded());
  made.SetDescription("draft");
  EXPECT_TRUE(made.IsAdded());  // an added record stays added

  made.SetStatus(RS_NONE);
  CCalBkRecord other(table);
  CCalBkIterator it(table);
  ASSERT_EQ(it.FindFirst(other, 1), RT_OK);
  EXPECT_TRUE(other.IsSameRecord(made));
  other.SetDescription("draft");  // the same value: nothing changed
  EXPECT_TRUE(made.IsNone());
  other.SetDescription("final");
  EXPECT_EQ(made.GetDescription(), QString("final"));
  EXPECT_TRUE(made.IsModified());

  // Flags and ids never count as data changes.
  made.SetStatus(RS_NONE);
  made.SetArchiveBit(1);
  made.SetRecordId(77);
  EXPECT_TRUE(other.IsNone());
  other.SetCategoryId(5);
  EXPECT_TRUE(made.IsModified());

  // A record that is in no table keeps its own data.
  CCalBkRecord loose(table);
  loose.SetDescription("loose");
  EXPECT_FALSE(loose.IsBound());
  EXPECT_TRUE(loose.IsNone());
  EXPECT_EQ(loose.GetOffset(), -1);
  EXPECT_EQ(table.GetRecordCount(), 1);
}

TEST(Records, ObjectsOutliveReloadsPurgesAndTheirTable) {
  testsupport::TestEnvironment env;
  auto table = std::make_unique<CExpenseTable>();
  std::vector<std::unique_ptr<CExpenseRecord>> rows;
  for (int i = 0; i < 3; ++i) {
    auto rec = std::make_unique<CExpenseRecord>(*table);
    ASSERT_EQ(table->AppendBlankRecord(*rec), RT_OK);
    rec->SetVendor(QStringLiteral("vendor %1").arg(i));
    rows.push_back(std::move(rec));
  }
  const QString path = env.path("EXPENSE.DAT");
  ASSERT_EQ(table->SaveTo(path), RT_OK);

  // Purge: the deleted row leaves the table, the others move up.
  rows[0]->SetStatus(RS_DELETED);
  ASSERT_EQ(table->PurgeDeletedRecords(), RT_OK);
  EXPECT_EQ(table->GetRecordCount(), 2);
  EXPECT_FALSE(rows[0]->IsBound());
  EXPECT_EQ(rows[0]->GetVendor(), QString("vendor 0"));
  EXPECT_EQ(rows[1]->GetOffset(), 0);
  EXPECT_EQ(rows[2]->GetOffset(), 1);

  // Reload (revert): list rows still hold the objects of the old rows.
  ASSERT_EQ(table->OpenFrom(path, 0), RT_OK);
  EXPECT_EQ(table->GetRecordCount(), 3);
  EXPECT_FALSE(rows[1]->IsBound());
  rows[1]->SetVendor("changed after the reload");
  CExpenseRecord fresh(*table);
  CExpenseIterator it(*table);
  ASSERT_EQ(it.GetAt(fresh, 1), RT_OK);
  EXPECT_EQ(fresh.GetVendor(), QString("vendor 1"));

  // The table goes before the list is refilled.
  table.reset();
  EXPECT_FALSE(fresh.IsBound());
  EXPECT_EQ(fresh.GetTable(), nullptr);
  EXPECT_EQ(fresh.GetVendor(), QString("vendor 1"));
  fresh.SetStatus(RS_DELETED);
  EXPECT_EQ(it.FindFirst(fresh, 1), RT_ERR_BAD_RECORD);
  rows.clear();  // destroying the objects touches no table
}

TEST(Records, DiscardRecordsFromDropsTheTailAndLetsItsObjectsGo) {
  CMemoTable table;
  std::vector<std::unique_ptr<CMemoRecord>> rows;
  for (int i = 0; i < 4; ++i) {
    auto rec = std::make_unique<CMemoRecord>(table);
    ASSERT_EQ(table.AppendBlankRecord(*rec), RT_OK);
    rec->SetMemo(QStringLiteral("memo %1").arg(i));
    rec->SetRecordId(100 + i);
    rows.push_back(std::move(rec));
  }
  EXPECT_EQ(table.DiscardRecordsFrom(-1), RT_ERR_BAD_ARGUMENT);
  EXPECT_EQ(table.DiscardRecordsFrom(4), RT_OK);  // nothing past the end
  EXPECT_EQ(table.GetRecordCount(), 4);

  ASSERT_EQ(table.DiscardRecordsFrom(2), RT_OK);
  EXPECT_EQ(table.GetRecordCount(), 2);
  EXPECT_TRUE(rows[1]->IsBound());
  EXPECT_FALSE(rows[2]->IsBound());
  EXPECT_FALSE(rows[3]->IsBound());
  EXPECT_EQ(rows[3]->GetMemo(), QString("memo 3"));  // the object keeps its data
  rows[3]->SetMemo("changed");                       // and no longer reaches the table

  // Walks and look-ups by id no longer find the dropped rows.
  CMemoRecord rec(table);
  CBaseIterator it(table);
  std::vector<QString> seen;
  for (long rc = it.FindFirst(rec, 0); rc == RT_OK; rc = it.FindNext(rec, 0)) seen.push_back(rec.GetMemo());
  EXPECT_EQ(seen, (std::vector<QString>{"memo 0", "memo 1"}));
  EXPECT_EQ(it.FindByRecordId(102, rec, 0), RT_NOT_FOUND);
  EXPECT_EQ(it.FindByRecordId(101, rec, 0), RT_OK);

  // New rows go after the kept ones.
  CMemoRecord added(table);
  ASSERT_EQ(table.AppendBlankRecord(added), RT_OK);
  EXPECT_EQ(added.GetOffset(), 2);
  ASSERT_EQ(table.DiscardRecordsFrom(0), RT_OK);
  EXPECT_EQ(table.GetRecordCount(), 0);
  EXPECT_FALSE(rows[0]->IsBound());
}

TEST(Records, LargeTablesKeepEveryRowApartAndLoadWhole) {
  // Enough rows for every block size an appending table goes through, up to the largest.
  constexpr int kCount = 60000;
  testsupport::TestEnvironment env;
  auto table = std::make_unique<CExpenseTable>();
  CExpenseRecord first(*table), last(*table);
  for (int i = 0; i < kCount; ++i) {
    CExpenseRecord& rec = i == 0 ? first : last;
    ASSERT_EQ(table->AppendBlankRecord(rec), RT_OK);
    rec.SetVendor(QString::number(i));
    rec.SetExpenseType(i % kExpenseTypeCount);
  }
  const QString path = env.path("EXPENSE.DAT");
  ASSERT_EQ(table->SaveTo(path), RT_OK);

  CExpenseTable loaded;
  ASSERT_EQ(loaded.OpenFrom(path, 0), RT_OK);
  for (CExpenseTable* t : {table.get(), &loaded}) {
    ASSERT_EQ(t->GetRecordCount(), kCount);
    CExpenseRecord rec(*t);
    CExpenseIterator it(*t);
    int i = 0;
    for (long rc = it.FindFirst(rec, 1); rc == RT_OK; rc = it.FindNext(rec, 1), ++i) {
      ASSERT_EQ(rec.GetVendor(), QString::number(i));
      ASSERT_EQ(rec.GetExpenseType(), i % kExpenseTypeCount);
    }
    EXPECT_EQ(i, kCount);
  }

  // Objects bound to the first and the last row keep them after the table is gone.
  table.reset();
  EXPECT_EQ(first.GetVendor(), QString("0"));
  EXPECT_EQ(last.GetVendor(), QString::number(kCount - 1));
  last.SetVendor("changed");
  EXPECT_EQ(last.GetVendor(), QString("changed"));
}

TEST(Records, LatestDateClampIsExactInEveryZone) {
  // One table through every zone: its blank records take the latest date of the zone in
  // force when they are made.
  CExpenseTable lasting;
  CToDoTable todos;
  // The zones furthest ahead of and behind UTC, and UTC.
  for (const char* zone : {"<+14>-14", "<-12>12", "UTC0"}) {
    SCOPED_TRACE(zone);
    TzGuard tz(zone);
    const TimeValue latest = maxDate();
    CExpenseRecord blank(lasting);
    ASSERT_EQ(lasting.AppendBlankRecord(blank), RT_OK);
    EXPECT_EQ(blank.GetDate(), latest);
    CToDoRecord todo(todos);
    ASSERT_EQ(todos.AppendBlankRecord(todo), RT_OK);
    EXPECT_EQ(todo.GetDueDate(), latest);
    for (const TimeValue t : {TimeValue(0), latest - 3 * 86400, latest - 86400 - 1, latest - 1, latest,
                              latest + 1, latest + 86400 * 400}) {
      EXPECT_EQ(clampToMaxDate(t), std::min(t, latest)) << t;
    }
    CExpenseTable table;
    CExpenseRecord rec(table);
    ASSERT_EQ(table.AppendBlankRecord(rec), RT_OK);
    rec.SetDate(latest + 5);
    EXPECT_EQ(rec.GetDate(), latest);
    rec.SetDate(latest - 2 * 86400);
    EXPECT_EQ(rec.GetDate(), latest - 2 * 86400);
  }
}

TEST(Records, AssignCopiesEverythingAndEqualityComparesData) {
  TzGuard tz(kBerlinLikeZone);
  CCalBkTable table;
  CCalBkRecord a(table), b(table);
  ASSERT_EQ(table.AppendBlankRecord(a), RT_OK);
  ASSERT_EQ(table.AppendBlankRecord(b), RT_OK);
  a.SetStartTime(makeLocal(2024, 1, 2, 3, 4));
  a.SetDescription("series");
  ASSERT_EQ(a.SetRepDaily(CDayName(2, 2, maxDate(), 0)), RT_OK);
  ASSERT_EQ(a.AddException(makeLocal(2024, 1, 4)), RT_OK);
  a.SetRecordId(9);
  a.SetStatus(RS_MODIFIED);
  a.SetArchiveBit(1);
  b.Assign(a);
  EXPECT_EQ(b.GetRecordId(), 9u);
  EXPECT_TRUE(b.IsModified());
  EXPECT_TRUE(b.IsArchived());
  EXPECT_TRUE(b == a);
  EXPECT_FALSE(b.IsSameRecord(a));
  // Id, state and archive bit are not data.
  b.SetRecordId(10);
  b.SetStatus(RS_NONE);
  b.SetArchiveBit(0);
  EXPECT_TRUE(b == a);
  // The copied rule is the copy's own.
  ASSERT_EQ(b.AddException(makeLocal(2024, 1, 6)), RT_OK);
  EXPECT_FALSE(b == a);
  EXPECT_FALSE(a.IsException(makeLocal(2024, 1, 6)));

  CCalBkRecord copy(table);
  ASSERT_EQ(table.AppendDuplicateRecord(a, copy, 1), RT_OK);
  EXPECT_TRUE(copy == a);
  EXPECT_EQ(copy.GetOffset(), 2);

  // A record of another kind is refused by the table and by iterators.
  CToDoRecord todo(nullptr);
  EXPECT_EQ(table.AppendBlankRecord(todo), RT_ERR_BAD_RECORD);
  CBaseIterator it(table);
  EXPECT_EQ(it.FindFirst(todo, 1), RT_ERR_BAD_RECORD);
  // The plain base record reaches every kind.
  CBaseRecord any(&table, 0);
  ASSERT_EQ(it.FindFirst(any, 1), RT_OK);
  any.SetCategoryId(4);
  EXPECT_EQ(a.GetCategoryId(), 4);
}

TEST(Iterators, DeletedRecordsAndBaseOrders) {
  CMemoTable table;
  const struct {
    const char* text;
    uint32_t id;
    int status;
    int archived;
    int category;
  } rows[] = {
      {"unchanged", 30, RS_NONE, 0, 2}, {"modified", 10, RS_MODIFIED, 0, 1},
      {"added", 20, RS_ADDED, 0, 2},    {"deleted", 5, RS_DELETED, 0, 0},
      {"archived", 40, RS_NONE, 1, 3},  {"pending", 15, RS_PENDING, 0, 1},
  };
  for (const auto& r : rows) {
    CMemoRecord rec(table);
    ASSERT_EQ(table.AppendBlankRecord(rec), RT_OK);
    rec.SetMemo(r.text);
    rec.SetCategoryId(r.category);
    rec.SetRecordId(r.id);
    rec.SetStatus(r.status);
    rec.SetArchiveBit(r.archived);
  }
  CMemoIterator it(table);
  using V = std::vector<QString>;
  EXPECT_EQ(walk<CMemoRecord>(table, it, &CMemoRecord::GetMemo, 1).size(), 5u);
  EXPECT_EQ(walk<CMemoRecord>(table, it, &CMemoRecord::GetMemo, 0).size(), 6u);
  ASSERT_EQ(it.SortByRecordStatus(), RT_OK);
  EXPECT_EQ(walk<CMemoRecord>(table, it, &CMemoRecord::GetMemo, 0),
            (V{"deleted", "archived", "pending", "added", "modified", "unchanged"}));
  ASSERT_EQ(it.SortByRecordId(), RT_OK);
  EXPECT_EQ(walk<CMemoRecord>(table, it, &CMemoRecord::GetMemo, 0),
            (V{"deleted", "modified", "pending", "added", "unchanged", "archived"}));
  ASSERT_EQ(it.SortByCatId(), RT_OK);
  EXPECT_EQ(walk<CMemoRecord>(table, it, &CMemoRecord::GetMemo, 0),
            (V{"deleted", "modified", "pending", "unchanged", "added", "archived"}));

  CMemoRecord rec(table);
  ASSERT_EQ(it.FindByRecordId(20, rec, 0), RT_OK);
  EXPECT_EQ(rec.GetMemo(), QString("added"));
  long position = -1;
  ASSERT_EQ(it.GetCurrentRowPosition(position), RT_OK);
  EXPECT_EQ(position, 2);
  rec.SetRecordId(21);  // the id index follows the change
  EXPECT_EQ(it.FindByRecordId(20, rec, 0), RT_NOT_FOUND);
  ASSERT_EQ(it.FindByRecordId(21, rec, 0), RT_OK);
  EXPECT_EQ(it.FindByRecordId(5, rec, 1), RT_NOT_FOUND);
  EXPECT_EQ(it.GetAt(rec, 6), RT_NOT_FOUND);
  EXPECT_EQ(it.GetAt(rec, -1), RT_NOT_FOUND);

  // Rows purged during a walk are passed over; the record on the purged row keeps it.
  ASSERT_EQ(it.FindFirst(rec, 0), RT_OK);
  ASSERT_TRUE(rec.IsDeleted());
  ASSERT_EQ(table.PurgeDeletedRecords(), RT_OK);
  EXPECT_FALSE(rec.IsBound());
  EXPECT_EQ(rec.GetMemo(), QString("deleted"));
  CMemoRecord next(table);
  int seen = 0;
  while (it.FindNext(next, 0) == RT_OK) {
    EXPECT_FALSE(next.IsDeleted());
    ++seen;
  }
  EXPECT_EQ(seen, 5);
}

// A walk in table order shares the table's list of rows instead of copying it: a change
// made while it walks leaves it on the rows it began with (less those that left the
// table), and a walk begun after the change sees the change.
TEST(Iterators, AWalkInTableOrderKeepsItsRowsWhileTheTableChanges) {
  using V = std::vector<QString>;
  const struct {
    const char* what;
    std::function<void(CMemoTable&)> change;
    V rest;   // what the walk begun before the change goes on to find
    V after;  // what a walk begun after it finds
  } cases[] = {
      {"records appended",
       [](CMemoTable& t) {
         for (const char* text : {"e", "f"}) {
           CMemoRecord r(t);
           t.AppendBlankRecord(r);
           r.SetMemo(text);
         }
       },
       {"b", "c", "d"},
       {"a", "b", "c", "d", "e", "f"}},
      {"one purged",
       [](CMemoTable& t) {
         CMemoRecord r(t);
         CMemoIterator(t).GetAt(r, 2);
         r.SetStatus(RS_DELETED);
         t.PurgeDeletedRecords();
       },
       {"b", "d"},
       {"a", "b", "d"}},
      {"the last two dropped", [](CMemoTable& t) { t.DiscardRecordsFrom(2); }, {"b"}, {"a", "b"}},
      {"all purged", [](CMemoTable& t) { t.PurgeAllRecords(); }, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CMemoTable table;
    for (const char* text : {"a", "b", "c", "d"}) {
      CMemoRecord r(table);
      ASSERT_EQ(table.AppendBlankRecord(r), RT_OK);
      r.SetMemo(text);
    }
    CMemoIterator before(table);
    CMemoRecord r(table);
    ASSERT_EQ(before.FindFirst(r), RT_OK);
    ASSERT_EQ(r.GetMemo(), QString("a"));
    c.change(table);
    V rest;
    while (before.FindNext(r) == RT_OK) rest.push_back(r.GetMemo());
    EXPECT_EQ(rest, c.rest);
    CMemoIterator after(table);
    EXPECT_EQ(walk<CMemoRecord>(table, after, &CMemoRecord::GetMemo), c.after);
    EXPECT_EQ(table.GetRecordCount(), static_cast<long>(c.after.size()));
  }
}

// A walk by state finds the rows in state order, table order among equals, whether the
// table already stands in that order (a table just synchronised) or not; one begun on a
// table in order keeps its rows while the table changes, as a walk in table order does.
TEST(Iterators, AWalkByStateIsInStateOrderWhetherTheTableIsOrNot) {
  using V = std::vector<QString>;
  // Each row: its text, its state, and whether it is archived.
  struct Row {
    const char* text;
    int status;
    int archived;
  };
  const struct {
    const char* what;
    std::vector<Row> rows;
    V want;
  } cases[] = {
      {"all unchanged", {{"a", RS_NONE, 0}, {"b", RS_NONE, 0}, {"c", RS_NONE, 0}}, {"a", "b", "c"}},
      {"in order with ties",
       {{"a", RS_DELETED, 0},
        {"b", RS_NONE, 1},
        {"c", RS_ADDED, 0},
        {"d", RS_ADDED, 0},
        {"e", RS_MODIFIED, 0},
        {"f", RS_NONE, 0}},
       {"a", "b", "c", "d", "e", "f"}},
      {"the last one out of place",
       {{"a", RS_ADDED, 0}, {"b", RS_MODIFIED, 0}, {"c", RS_NONE, 0}, {"d", RS_PENDING, 0}},
       {"d", "a", "b", "c"}},
      {"in reverse",
       {{"a", RS_NONE, 0}, {"b", RS_MODIFIED, 0}, {"c", RS_ADDED, 0}, {"d", RS_DELETED, 0}},
       {"d", "c", "b", "a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CMemoTable table;
    for (const Row& row : c.rows) {
      CMemoRecord r(table);
      ASSERT_EQ(table.AppendBlankRecord(r), RT_OK);
      r.SetMemo(row.text);
      r.SetStatus(row.status);
      r.SetArchiveBit(row.archived);
    }
    CMemoIterator it(table);
    ASSERT_EQ(it.SortByRecordStatus(), RT_OK);
    EXPECT_EQ(walk<CMemoRecord>(table, it, &CMemoRecord::GetMemo, 0), c.want);

    // Begun, then the table changes: a row appended, the last purged, the first's state
    // changed. The walk goes on over the rows it began with, less the purged one.
    CMemoRecord r(table);
    ASSERT_EQ(it.FindFirst(r, 0), RT_OK);
    CMemoRecord added(table);
    ASSERT_EQ(table.AppendBlankRecord(added), RT_OK);
    added.SetMemo("new");
    CMemoRecord last(table);
    ASSERT_EQ(CMemoIterator(table).GetAt(last, static_cast<long>(c.rows.size()) - 1), RT_OK);
    const QString purged = last.GetMemo();
    last.SetStatus(RS_DELETED);
    ASSERT_EQ(table.PurgeDeletedRecords(), RT_OK);
    r.SetStatus(RS_ADDED);
    V rest;
    while (it.FindNext(r, 0) == RT_OK) rest.push_back(r.GetMemo());
    V wantRest(c.want.begin() + 1, c.want.end());
    std::erase(wantRest, purged);
    EXPECT_EQ(rest, wantRest);
  }
}

// The id index is kept as rows are appended and ids change between look-ups (a sync pass
// looks up, appends and renumbers record by record), and made again after a purge.
TEST(Iterators, LookUpsByIdFollowAppendsIdChangesAndPurges) {
  CMemoTable table;
  CMemoIterator it(table);
  CMemoRecord rec(table);
  CMemoRecord found(table);
  auto append = [&](const char* text, uint32_t id) {
    ASSERT_EQ(table.AppendBlankRecord(rec), RT_OK);
    rec.SetMemo(text);
    rec.SetRecordId(id);
  };
  append("a", 7);
  ASSERT_EQ(it.FindByRecordId(7, found), RT_OK);  // the index is made here
  append("b", 9);
  append("c", 7);  // a repeated id: the earlier row comes first
  ASSERT_EQ(it.FindByRecordId(9, found), RT_OK);
  EXPECT_EQ(found.GetMemo(), QString("b"));
  ASSERT_EQ(it.FindByRecordId(7, found), RT_OK);
  EXPECT_EQ(found.GetMemo(), QString("a"));
  found.SetStatus(RS_DELETED);
  ASSERT_EQ(it.FindByRecordId(7, found, 1), RT_OK);
  EXPECT_EQ(found.GetMemo(), QString("c"));

  CMemoRecord copy(table);
  ASSERT_EQ(table.AppendDuplicateRecord(found, copy), RT_OK);  // a copy of "c", id 7
  copy.SetRecordId(11);
  ASSERT_EQ(it.FindByRecordId(11, found), RT_OK);
  EXPECT_EQ(found.GetMemo(), QString("c"));
  CMemoRecord other(table);
  ASSERT_EQ(it.FindByRecordId(9, other), RT_OK);
  other.Assign(copy);  // takes id 11 with the data
  EXPECT_EQ(it.FindByRecordId(9, found), RT_NOT_FOUND);
  ASSERT_EQ(it.FindByRecordId(11, found), RT_OK);
  EXPECT_EQ(found.GetOffset(), 1);

  ASSERT_EQ(table.PurgeDeletedRecords(), RT_OK);  // "a" goes, positions move up
  ASSERT_EQ(it.FindByRecordId(7, found), RT_OK);
  EXPECT_EQ(found.GetMemo(), QString("c"));
  EXPECT_EQ(found.GetOffset(), 1);
  ASSERT_EQ(it.FindByRecordId(11, found), RT_OK);
  EXPECT_EQ(found.GetOffset(), 0);
  ASSERT_EQ(table.PurgeAllRecords(), RT_OK);
  EXPECT_EQ(it.FindByRecordId(11, found), RT_NOT_FOUND);
}

TEST(Iterators, CalendarToDoAddressAndExpenseOrders) {
  TzGuard tz(kBerlinLikeZone);
  using V = std::vector<QString>;
  {
    CCalBkTable table;
    CCalBkIterator it(table);
    EXPECT_EQ(it.SortByStartDate(), RT_SORT_EMPTY);
    for (int d : {5, 1, 3, 1}) {
      CCalBkRecord r(table);
      ASSERT_EQ(table.AppendBlankRecord(r), RT_OK);
      r.SetStartTime(makeLocal(2024, 2, d, 8));
      r.SetDescription(QStringLiteral("%1-%2").arg(d).arg(table.GetRecordCount()));
    }
    ASSERT_EQ(it.SortByStartDate(), RT_OK);
    EXPECT_EQ(walk<CCalBkRecord>(table, it, &CCalBkRecord::GetDescription), (V{"1-2", "1-4", "3-3", "5-1"}));
  }
  {
    CToDoTable table;
    ASSERT_EQ(table.GetCategoryManager()->Add(new CCategory(1, 0, "Zoo")), CatOK);
    ASSERT_EQ(table.GetCategoryManager()->Add(new CCategory(2, 0, "Art")), CatOK);
    const struct {
      const char* text;
      int priority;
      int day;  // 0: no due date
      int category;
    } items[] = {{"a", 2, 3, 1}, {"b", 1, 0, 2}, {"c", 2, 1, 0}, {"d", 1, 5, 1}, {"e", 3, 1, 2}};
    for (const auto& i : items) {
      CToDoRecord r(table);
      ASSERT_EQ(table.AppendBlankRecord(r), RT_OK);
      r.SetDescription(i.text);
      ASSERT_EQ(r.SetPriority(i.priority), RT_OK);
      r.SetDueDate(i.day ? makeLocal(2024, 3, i.day) : maxDate());
      r.SetCategoryId(i.category);
    }
    CToDoIterator it(table);
    ASSERT_EQ(it.SubSortByPriority(), RT_OK);
    EXPECT_EQ(walk<CToDoRecord>(table, it, &CToDoRecord::GetDescription), (V{"d", "b", "c", "a", "e"}));
    ASSERT_EQ(it.SubSortByDueDate(), RT_OK);
    EXPECT_EQ(walk<CToDoRecord>(table, it, &CToDoRecord::GetDescription), (V{"c", "e", "a", "d", "b"}));
    // Categories by name: Art, Unfiled, Zoo.
    ASSERT_EQ(it.SubSortByCatDate(), RT_OK);
    EXPECT_EQ(walk<CToDoRecord>(table, it, &CToDoRecord::GetDescription), (V{"e", "b", "c", "a", "d"}));
    ASSERT_EQ(it.SubSortByCatPriority(), RT_OK);
    EXPECT_EQ(walk<CToDoRecord>(table, it, &CToDoRecord::GetDescription), (V{"b", "e", "c", "d", "a"}));
    CToDoRecord r(table);
    ASSERT_EQ(it.FindByCategoryId(1, r, 1), RT_OK);
    EXPECT_EQ(r.GetDescription(), QString("d"));
    EXPECT_EQ(it.FindByCategoryId(9, r, 1), RT_NOT_FOUND);
    EXPECT_EQ(r.SetPriority(6), RT_ERR_BAD_ARGUMENT);
  }
  {
    CAddressTable table;
    const char* people[][3] = {
        {"smith", "Ann", "Zeta"}, {"Brown", "Carl", ""}, {"Smith", "Adam", "Acme"}, {"", "", "Alpha"}};
    for (auto& p : people) {
      CAddressRecord r(table);
      ASSERT_EQ(table.AppendBlankRecord(r), RT_OK);
      r.SetName(p[0]);
      r.SetFirst(p[1]);
      r.SetCompany(p[2]);
    }
    CAddressIterator it(table);
    ASSERT_EQ(it.SubSortByLastName(), RT_OK);
    EXPECT_EQ(walk<CAddressRecord>(table, it, &CAddressRecord::GetFirst), (V{"", "Carl", "Adam", "Ann"}));
    ASSERT_EQ(it.SubSortByCompanyLastName(), RT_OK);
    EXPECT_EQ(walk<CAddressRecord>(table, it, &CAddressRecord::GetFirst), (V{"Carl", "Adam", "", "Ann"}));
  }
  {
    CExpenseTable table;
    const struct {
      const char* vendor;
      int day;
      int type;
    } items[] = {{"v1", 3, 23}, {"v2", 1, 15}, {"v3", 3, 0}, {"v4", 0, 0}, {"v5", 1, 5}};
    for (const auto& i : items) {
      CExpenseRecord r(table);
      ASSERT_EQ(table.AppendBlankRecord(r), RT_OK);
      r.SetVendor(i.vendor);
      // The module keeps 23:59:59; the day is what orders.
      r.SetDate(i.day ? makeLocal(2024, 6, i.day, 23, 59, 59) : maxDate());
      r.SetExpenseType(i.type);
    }
    CExpenseIterator it(table);
    ASSERT_EQ(it.SubSortByDate(), RT_OK);
    EXPECT_EQ(walk<CExpenseRecord>(table, it, &CExpenseRecord::GetVendor), (V{"v5", "v2", "v3", "v1", "v4"}));
    ASSERT_EQ(it.SubSortByType(), RT_OK);
    // Airfare, Dinner, Lunch, Taxi.
    EXPECT_EQ(walk<CExpenseRecord>(table, it, &CExpenseRecord::GetVendor), (V{"v3", "v4", "v5", "v2", "v1"}));
  }
}

// The expense orders on random dates (some without one, many within hours of each other
// and of the switches to and from summer time), type codes and ties: each walk is the
// stable sort of table order by the local day, then the type's rank (by date), or by the
// rank, then the day (by type).
TEST(Iterators, ExpenseOrdersAreStableSortsOfTableOrder) {
  TzGuard tz(kBerlinLikeZone);
  CExpenseTable table;
  std::mt19937 rng(4711);
  constexpr int kRows = 3000;
  const platform::TimeValue switches[] = {makeLocal(2024, 3, 31), makeLocal(2024, 10, 27)};
  for (int i = 0; i < kRows; ++i) {
    CExpenseRecord r(table);
    ASSERT_EQ(table.AppendBlankRecord(r), RT_OK);
    r.SetVendor(QString::number(i));
    switch (rng() % 4) {
      case 0:
        r.SetDate(maxDate());
        break;
      case 1:
        r.SetDate(makeLocal(2023 + int(rng() % 3), 1 + int(rng() % 12), 1 + int(rng() % 28), int(rng() % 24),
                            int(rng() % 60), 0));
        break;
      default:  // within five days around a switch
        r.SetDate(switches[rng() % 2] - 2 * 86400 + platform::TimeValue(rng() % (5 * 86400)));
        break;
    }
    r.SetExpenseType(int(rng() % kExpenseTypeCount));
  }
  struct Key {
    std::array<int, 3> day;  // local year, month, day
    int16_t rank;
  };
  std::vector<Key> keys;
  CExpenseIterator positions(table);
  for (long i = 0; i < kRows; ++i) {
    CExpenseRecord r(table);
    ASSERT_EQ(positions.GetAt(r, i), RT_OK);
    const platform::LocalParts p = platform::splitLocal(r.GetDate());
    keys.push_back({{p.year, p.month, p.day},
                    static_cast<int16_t>(table.m_expenseTypeSortTable[r.GetExpenseType() & 0xFF])});
  }
  auto expected = [&](bool byType) {
    std::vector<int> order(kRows);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      const Key& x = keys[size_t(a)];
      const Key& y = keys[size_t(b)];
      if (byType && x.rank != y.rank) return x.rank < y.rank;
      if (x.day != y.day) return x.day < y.day;
      return !byType && x.rank < y.rank;
    });
    std::vector<QString> vendors;
    for (int i : order) vendors.push_back(QString::number(i));
    return vendors;
  };
  CExpenseIterator it(table);
  ASSERT_EQ(it.SubSortByDate(), RT_OK);
  EXPECT_EQ(walk<CExpenseRecord>(table, it, &CExpenseRecord::GetVendor), expected(false));
  ASSERT_EQ(it.SubSortByType(), RT_OK);
  EXPECT_EQ(walk<CExpenseRecord>(table, it, &CExpenseRecord::GetVendor), expected(true));
}

TEST(Categories, SlotsNamesIdsAndLookups) {
  CCategoryMgr mgr;
  ASSERT_EQ(mgr.GetCount(), 1);
  CCategory* found = nullptr;
  ASSERT_EQ(mgr.FindIndex(0, found), CatOK);
  EXPECT_EQ(found->GetName(), QString("Unfiled"));
  for (int i = 1; i < 16; ++i) ASSERT_EQ(mgr.Add(new CCategory(QStringLiteral("Cat %1").arg(i))), CatOK);
  EXPECT_EQ(mgr.GetCount(), 16);
  EXPECT_EQ(mgr.GetFreeIndex(), -1);
  EXPECT_EQ(mgr.Add(new CCategory("one too many")), CatFull);

  ASSERT_EQ(mgr.Delete(7), CatOK);
  EXPECT_EQ(mgr.GetFreeIndex(), 7);
  EXPECT_EQ(mgr.Add(new CCategory("cat 3")), CatDuplicate);  // names ignore case
  auto* longName = new CCategory("A name that is much too long");
  EXPECT_EQ(longName->GetName(), QString("A name that is "));
  ASSERT_EQ(mgr.Add(longName), CatOK);
  EXPECT_EQ(longName->GetIndex(), 7);
  EXPECT_GE(longName->GetID(), 128);
  EXPECT_TRUE(longName->GetNameDirty());

  EXPECT_EQ(mgr.FindName("CAT 12", found), CatOK);
  EXPECT_EQ(found->GetIndex(), 12);
  EXPECT_EQ(mgr.FindName("nothing", found), CatNotFound);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(mgr.FindID(longName->GetID(), found), CatOK);
  EXPECT_EQ(mgr.FindID(99, found), CatNotFound);
  EXPECT_EQ(mgr.FindIndex(16, found), CatNotFound);
  EXPECT_EQ(mgr.Rename(12, "Cat 13"), CatDuplicate);
  EXPECT_EQ(mgr.Rename(12, "cat 12"), CatOK);  // a change of case only
  EXPECT_EQ(mgr.Rename(20, "x"), CatNotFound);

  // Manager's own order is index order; a copy is deep.
  for (int i = 1; i < mgr.GetCount(); ++i) EXPECT_LT(mgr.GetAt(i - 1)->GetIndex(), mgr.GetAt(i)->GetIndex());
  CCategoryMgr copy;
  copy = mgr;
  EXPECT_TRUE(copy == mgr);
  copy.GetAt(3)->SetName("changed");
  EXPECT_FALSE(copy == mgr);
  copy.DeleteAllCategories();
  EXPECT_EQ(copy.GetCount(), 0);
  EXPECT_EQ(copy.Add(new CCategory(0, 0, "Unfiled")), CatOK);
}

TEST(Categories, FileNamesAreSafe) {
  const struct {
    const char* name;
    const char* file;
  } cases[] = {{"Paris", "Paris"},      {"../../etc", "Unfiled.._.._etc"},
               {"a/b\\c:d", "a_b_c_d"}, {"..", "Unfiled"},
               {"  ", "Unfiled"},       {"trip.", "trip"}};
  for (const auto& c : cases) {
    CCategory cat(c.name);
    EXPECT_EQ(cat.GetFileName(), QString(c.file)) << c.name;
    EXPECT_FALSE(cat.GetFileName().contains('/'));
  }
}

TEST(Expense, CodesCurrenciesAndTypeNames) {
  CExpenseTable table;
  const int n = table.GetStandardCurrencyCount();
  EXPECT_LE(n + 5, 30);
  EXPECT_GE(table.GetPaymentTypeCount(), 8);
  EXPECT_EQ(table.GetExpenseTypeString(kDistanceType), QString("Mileage"));
  EXPECT_EQ(table.GetExpenseTypeString(kNoTypeChosen), QString("Other"));
  EXPECT_EQ(table.GetExpenseTypeString(28), QString());
  EXPECT_EQ(table.FindExpenseTypeString("taxi"), 23);
  EXPECT_EQ(table.FindPaymentTypeString("Cash"), 1);
  EXPECT_LT(table.FindPaymentTypeString("Barter"), 0);
  // Ranks follow the names; codes without a type rank after every type.
  EXPECT_LT(table.m_expenseTypeSortTable[0], table.m_expenseTypeSortTable[1]);
  EXPECT_EQ(table.m_expenseTypeSortTable[200], kExpenseTypeCount);

  CCurInfo info;
  ASSERT_EQ(table.GetCurrencyInfo(kDistanceCurrency, info), RT_OK);
  EXPECT_EQ(info.GetSymbolString(), QString("mi"));
  table.SetDistanceUnit(1);
  ASSERT_EQ(table.GetCurrencyInfo(kDistanceCurrency, info), RT_OK);
  EXPECT_EQ(info.GetSymbolString(), QString("km"));
  EXPECT_EQ(table.GetCurrencyInfo(n + 4, info), RT_ERR_BAD_ARGUMENT);
  EXPECT_EQ(table.GetCurrencyInfo(-1, info), RT_ERR_BAD_ARGUMENT);
  ASSERT_EQ(table.SetCustomCurrency(3, CCurInfo("Narnia", "N", 1033)), RT_OK);
  EXPECT_EQ(table.FindCurrencySymbol("N"), n + 3);
  EXPECT_EQ(table.FindCurrencySymbol("none such"), -1);
  EXPECT_EQ(table.SetCustomCurrency(4, info), RT_ERR_BAD_ARGUMENT);

  // Codes from outside are brought into range as they enter a record.
  CExpenseRecord r(table);
  ASSERT_EQ(table.AppendBlankRecord(r), RT_OK);
  EXPECT_EQ(r.GetDate(), maxDate());
  EXPECT_EQ(r.GetCurrency(), table.GetDefaultCurrency());
  r.SetExpenseType(99);
  EXPECT_EQ(r.GetExpenseType(), kNoTypeChosen);
  r.SetPaymentType(12);
  EXPECT_EQ(r.GetPaymentType(), kDefaultPayment);
  r.SetPaymentType(-5);
  EXPECT_EQ(r.GetPaymentType(), -1);
  r.SetCurrency(200);
  EXPECT_EQ(r.GetCurrency(), table.GetDefaultCurrency());
  r.SetCurrency(kDistanceCurrency);
  EXPECT_EQ(r.GetCurrency(), kDistanceCurrency);
}
