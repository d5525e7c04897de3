#pragma once
// The expense conduit's monitor: the handheld's expense database against the user's
// EXPENSE.DAT, with archives ".EXA" and a 9000-byte record buffer.
#include "conduitmonitor/conduitmonitor.h"
#include "rectables/expense.h"

namespace expconduit {

class ExpenseMonitor : public conduitmonitor::ConduitMonitor {
 public:
  ExpenseMonitor(vexlink::ProgressCallback callback, const vexlink::SyncProperties& properties,
                 const platform::ResourceModule* resources);

  long CreateTable(std::unique_ptr<rectables::CBaseTable>& table) override;
  long CreateRecord(std::unique_ptr<rectables::CBaseRecord>& record, rectables::CBaseTable& table) override;
  long AfterTablesOpened() override;
  // Seven blanks, the expense type (20 characters), the vendor (20) and the amount (30).
  QString DescribeRecord(const rectables::CBaseRecord& record) override;
  QString GetDisplayName() override;
  // A date moved into 1970 is logged and the record kept; any other failure rejects it.
  long CheckConversion(long converterResult, rectables::CBaseRecord& record) override;

 private:
  rectables::CExpenseTable names_;  // the expense type names
};

}  // namespace expconduit
