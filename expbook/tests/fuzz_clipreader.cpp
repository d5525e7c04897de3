// Clipboard blocks come from any program: any bytes must be refused whole or read into
// records whose codes and dates are within the table's ranges, never a crash or a read
// past the block.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "expbook/expenseclip.h"
#include "rectables/expense.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  const QByteArray block(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  expbook::CExpenseClipReader reader(block);
  if (!reader.ok()) {
    if (reader.GetCount() != 0 || reader.errorString().isEmpty()) abort();
    return 0;
  }
  rectables::CExpenseTable table;
  rectables::CExpenseRecord record(&table, 1);
  int read = 0;
  while (table.AppendBlankRecord(record) == 0 && reader.ReadRecord(record)) {
    ++read;
    const int type = record.GetExpenseType(), payment = record.GetPaymentType(),
              currency = record.GetCurrency();
    if (type < 0 || type >= rectables::kExpenseTypeCount) abort();
    if (payment < -1 || payment >= rectables::kPaymentTypeCount) abort();
    if (currency != -1 && !table.IsValidCurrency(currency)) abort();
    if (record.GetDate() < 0 || record.GetDate() > rectables::maxDate()) abort();
    if (record.GetAmount().size() > expbook::kClipMaxAmountChars) abort();
  }
  if (read != reader.GetCount()) abort();
  return 0;
}
