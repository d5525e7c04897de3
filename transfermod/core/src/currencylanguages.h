#pragma once
// The language (the locale id that formats its amounts) of each currency of an expense
// table, looked up once per currency: imports and exports ask for it on every record.
#include <QHash>

#include "rectables/expense.h"

namespace transfermod::detail {

class CurrencyLanguages {
 public:
  explicit CurrencyLanguages(const rectables::CExpenseTable& table) : m_table(table) {}
  unsigned operator()(int currency) {
    auto it = m_languages.constFind(currency);
    if (it != m_languages.constEnd()) return *it;
    rectables::CCurInfo info;
    m_table.GetCurrencyInfo(currency, info);
    return *m_languages.insert(currency, static_cast<unsigned>(info.GetLangID()));
  }

 private:
  const rectables::CExpenseTable& m_table;
  QHash<int, unsigned> m_languages;
};

}  // namespace transfermod::detail
