// The converters take a record as their kind of record by its exact type first, any
// other by the language's cast: a record of that kind, of a kind derived from it, or none.
#include <gtest/gtest.h>

#include "conduitmonitor/recordconverter.h"
#include "rectables/expense.h"
#include "rectables/memo.h"

namespace {
// A record type derived from the memo record, as a conduit may make.
class NotedMemo : public rectables::CMemoRecord {
 public:
  using CMemoRecord::CMemoRecord;
};
}  // namespace

TEST(RecordConverter, ARecordIsTakenAsItsKindWhateverItsType) {
  rectables::CMemoTable memos;
  rectables::CExpenseTable expenses;
  rectables::CMemoRecord memo(memos);
  NotedMemo noted(memos);
  rectables::CExpenseRecord expense(expenses);
  rectables::CBaseRecord plain(&memos);
  const rectables::CBaseRecord& constMemo = memo;

  EXPECT_EQ(conduitmonitor::recordAs<rectables::CMemoRecord>(memo), &memo);
  EXPECT_EQ(conduitmonitor::recordAs<rectables::CMemoRecord>(constMemo), &memo);
  EXPECT_EQ(conduitmonitor::recordAs<rectables::CMemoRecord>(noted), &noted);
  EXPECT_EQ(conduitmonitor::recordAs<rectables::CMemoRecord>(expense), nullptr);
  EXPECT_EQ(conduitmonitor::recordAs<rectables::CMemoRecord>(plain), nullptr);
  EXPECT_EQ(
      conduitmonitor::recordAs<rectables::CExpenseRecord>(static_cast<const rectables::CBaseRecord&>(memo)),
      nullptr);
}
