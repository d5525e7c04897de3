/*
 * Fits the general conduit monitor to expenses by supplying the table, the record, the converter
 * and the log wording. The constructor installs the converter before any record is handled, and
 * CheckConversion later interprets the codes that converter returns. A separate table, names_,
 * serves only to turn expense types into words for the log.
 */
#include "expensemonitor.h"

#include "expenseconverter.h"
#include "expenserecord.h"

namespace expconduit {

using rectables::CExpenseRecord;
using rectables::CExpenseTable;

ExpenseMonitor::ExpenseMonitor(vexlink::ProgressCallback callback, const vexlink::SyncProperties& properties,
                               const platform::ResourceModule* resources)
    : ConduitMonitor(callback, properties, resources) {
  // The converter keeps this pointer, so the log has to outlive it.
  setConverter(std::make_unique<ExpenseConverter>(&log()));
  setRecordBufferSize(kRecordBufferSize);
  names_.InitializeStrings();
}

long ExpenseMonitor::CreateTable(std::unique_ptr<rectables::CBaseTable>& table) {
  table = std::make_unique<CExpenseTable>();
  return 0;
}

long ExpenseMonitor::CreateRecord(std::unique_ptr<rectables::CBaseRecord>& record,
                                  rectables::CBaseTable& table) {
  auto* expenses = dynamic_cast<CExpenseTable*>(&table);
  // Expense records can only be made on an expense table; any other kind is refused and `record`
  // stays as it was.
  if (!expenses) return -1;
  record = std::make_unique<CExpenseRecord>(expenses, 1);
  return 0;
}

long ExpenseMonitor::AfterTablesOpened() {
  setArchiveExtension(QStringLiteral(".EXA"));
  return 0;
}

QString ExpenseMonitor::DescribeRecord(const rectables::CBaseRecord& record) {
  const auto* expense = dynamic_cast<const CExpenseRecord*>(&record);
  if (!expense) return {};
  return QStringLiteral("       ") + names_.GetExpenseTypeString(expense->GetExpenseType()).left(20) +
         QStringLiteral(", ") + expense->GetVendor().left(20) + QStringLiteral(", ") +
         expense->GetAmount().left(30);
}

QString ExpenseMonitor::GetDisplayName() { return log().text(conduitmonitor::text::kExpense); }

long ExpenseMonitor::CheckConversion(long converterResult, rectables::CBaseRecord& record) {
  // By now the record is completely filled in, with the moved date, so returning 0 lets it through
  // after the log line.
  if (converterResult == kMovedTo1970) {
    log().movedTo1970(DescribeRecord(record));
    return 0;
  }
  return converterResult;
}

}  // namespace expconduit
