/*
 * Checks the undo buffer for deleted and archived records, and at the end the copying of
 * CGlobalFindInfo. Add marks a record and takes ownership of it, Restore hands records back oldest
 * first with their former state, and the caller then owns them. Category changes act on what is
 * still waiting. The table is declared before the buffer, so it outlives the records bound to it.
 */
#include <gtest/gtest.h>

#include "deskcore/globalfind.h"
#include "deskcore/undodelete.h"
#include "rectables/memo.h"

using rectables::CMemoRecord;
using rectables::CMemoTable;

namespace {
// A memo bound to a new row of the table, with a status and category.
CMemoRecord* memo(CMemoTable& table, const char* text, int status, int category) {
  // The status is set last, so the one asked for stands whatever the calls before it do to it.
  auto* r = new CMemoRecord(table);
  EXPECT_EQ(table.AppendBlankRecord(*r), 0);
  r->SetMemo(text);
  r->SetCategoryId(category);
  r->SetStatus(status);
  return r;
}
}  // namespace

TEST(UndoDelete, RestoresInTheOrderDeletedWithTheirFormerState) {
  CMemoTable table;
  CUndoDeleteInfo undo;
  EXPECT_TRUE(undo.IsEmpty());
  EXPECT_EQ(undo.GetCategoryID(), 16);
  EXPECT_EQ(undo.Restore(), nullptr) << "an empty buffer gives nothing back";
  CMemoRecord* a = memo(table, "a", rectables::RS_NONE, 1);
  CMemoRecord* b = memo(table, "b", rectables::RS_MODIFIED, 2);
  CMemoRecord* c = memo(table, "c", rectables::RS_ADDED, 1);
  // A second argument of 0 deletes and 1 archives. Deleting overwrites the status at once, so the
  // former one, RS_ADDED for c, has to be remembered for Restore.
  undo.Add(a, 0);
  undo.Add(b, 1);
  undo.Add(c, 0);
  EXPECT_EQ(a->GetStatus(), rectables::RS_DELETED);
  EXPECT_TRUE(b->IsArchived());
  EXPECT_EQ(b->GetStatus(), rectables::RS_MODIFIED) << "archiving keeps the state";
  EXPECT_EQ(c->GetStatus(), rectables::RS_DELETED);
  EXPECT_EQ(undo.GetCount(), 3);

  const struct {
    const char* text;
    int status;
  } expected[] = {{"a", rectables::RS_NONE}, {"b", rectables::RS_MODIFIED}, {"c", rectables::RS_ADDED}};
  for (const auto& e : expected) {
    std::unique_ptr<rectables::CBaseRecord> back(undo.Restore());
    ASSERT_NE(back, nullptr);
    auto* m = dynamic_cast<CMemoRecord*>(back.get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetMemo(), e.text);
    EXPECT_EQ(m->GetStatus(), e.status);
    EXPECT_FALSE(m->IsArchived());
  }
  EXPECT_TRUE(undo.IsEmpty());
}

TEST(UndoDelete, ADeletedCategoryMovesItsRecordsToUnfiledOrDropsThem) {
  CMemoTable table;
  CUndoDeleteInfo undo;
  undo.SetCategoryID(3);
  EXPECT_EQ(undo.GetCategoryID(), 3);
  undo.Add(memo(table, "in3", rectables::RS_NONE, 3), 0);
  undo.Add(memo(table, "in4", rectables::RS_NONE, 4), 0);
  undo.Add(memo(table, "in3 too", rectables::RS_ADDED, 3), 1);

  // With no second argument the matching records move to category 0. The one in category 4 is left
  // alone.
  undo.ReplaceCategoryID(3);
  std::unique_ptr<rectables::CBaseRecord> first(undo.Restore());
  EXPECT_EQ(first->GetCategoryId(), 0);
  EXPECT_EQ(first->GetStatus(), rectables::RS_NONE) << "moving to Unfiled is not an edit";

  undo.DeleteAllInCategory(4);
  // Of the two records still waiting, "in3 too" is left: it was moved to 0 before, so dropping
  // category 4 passes it by.
  ASSERT_EQ(undo.GetCount(), 1);
  std::unique_ptr<rectables::CBaseRecord> last(undo.Restore());
  EXPECT_EQ(static_cast<CMemoRecord*>(last.get())->GetMemo(), "in3 too");
  EXPECT_EQ(last->GetCategoryId(), 0);
  EXPECT_EQ(last->GetStatus(), rectables::RS_ADDED);

  undo.Add(memo(table, "x", 0, 1), 0);
  undo.Clear();
  EXPECT_TRUE(undo.IsEmpty());
  EXPECT_EQ(undo.GetCategoryID(), 3) << "Clear keeps the category";
}

TEST(UndoDelete, AMergedCategorysRecordsFollowToTheTarget) {
  CMemoTable table;
  CUndoDeleteInfo undo;
  undo.Add(memo(table, "in3", rectables::RS_MODIFIED, 3), 0);
  undo.Add(memo(table, "in5", rectables::RS_NONE, 5), 0);
  // Only "in3" matches; it moves to 7 and keeps RS_MODIFIED, while "in5" stays where it was.
  undo.ReplaceCategoryID(3, 7);
  std::unique_ptr<rectables::CBaseRecord> first(undo.Restore());
  EXPECT_EQ(first->GetCategoryId(), 7);
  EXPECT_EQ(first->GetStatus(), rectables::RS_MODIFIED);
  std::unique_ptr<rectables::CBaseRecord> second(undo.Restore());
  EXPECT_EQ(second->GetCategoryId(), 5);
}

TEST(GlobalFindInfo, CopiesWhole) {
  CGlobalFindInfo a;
  a.m_nModule = 2;
  a.m_lItemId = 77;
  a.m_strText = "Lunch";
  a.m_strDetail = "1/2/2020";
  CGlobalFindInfo b = a;
  // Made first and assigned after, so the assignment operator is tested apart from the copy
  // constructor used for b.
  CGlobalFindInfo c;
  c = a;
  for (const CGlobalFindInfo* x : {&b, &c}) {
    EXPECT_EQ(x->m_nModule, 2);
    EXPECT_EQ(x->m_lItemId, 77);
    EXPECT_EQ(x->m_strText, "Lunch");
    EXPECT_EQ(x->m_strDetail, "1/2/2020");
  }
}
