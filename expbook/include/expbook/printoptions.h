#pragma once
// The expense print options: the record the Print dialog's expense page fills. They
// persist in the view between print jobs.
#include <QStringList>

struct ExpensePrintOptions {
  int m_bPrintNotes = 1;
  int m_nPrintMode = 1;  // 0 details only, 1 summary only, 2 both
  int m_bConvert = 0;
  // The symbol of every currency of the table, by index (empty ones stay, as empty).
  QStringList m_strlCurrencies;
  // The target of the conversion; -1 none (no conversion until the user chooses one).
  int m_nConvertCurrency = -1;
  int m_nDefaultCurrency = 0;  // chosen when the stored target cannot be
  int m_bSelection = 0;        // print the selected rows (else the category shown)
};
