#pragma once
// The expense conduit's converter: desktop expense records to handheld record bytes and
// back, categories, and the custom currencies of the application info block. Any bytes
// from the handheld make a record: what is missing is empty or the default.
#include "conduitmonitor/loglines.h"
#include "conduitmonitor/recordconverter.h"
#include "expenserecord.h"

namespace expconduit {

class ExpenseConverter : public conduitmonitor::RecordConverter {
 public:
  // Custom currencies changed on both sides are logged through `log`.
  explicit ExpenseConverter(conduitmonitor::LogLines* log) : log_(log) {}

  // Data larger than block.bufferSize fails (the framework passes over such a record).
  long ToHandheld(const rectables::CBaseRecord& record, SyncRecordBlock& block) override;
  // 0, or kMovedTo1970 when the date was moved into 1970.
  long FromHandheld(const SyncRecordBlock& block, rectables::CBaseRecord& record) override;
  long AppInfoToCategories(const QByteArray& block, rectables::CCategoryMgr& categories) override;
  long CategoriesToAppInfo(const rectables::CCategoryMgr& categories, QByteArray& block) override;
  long AppInfoHook(QByteArray& block, rectables::CBaseTable& desktop, int syncType,
                   int firstOperation) override;

 private:
  conduitmonitor::LogLines* log_;
  DateCache dates_;  // a converter serves one run
};

}  // namespace expconduit
