#pragma once
// The language (the locale id that formats its amounts) of each currency of an expense
// table, looked up once per currency: imports and exports ask for it on every record.
#include <QHash>
#include <climits>

#include "rectables/expense.h"

namespace transfermod::detail {

class CurrencyLanguages {
 public:
  explicit CurrencyLanguages(const rectables::CExpenseTable& table) : m_table(table) {}
  unsigned operator()(int currency) {
    // Records come in runs of one currency.
    if (currency == m_lastCurrency) return m_lastLanguage;
    auto it = m_languages.constFind(currency);
    if (it == m_languages.constEnd()) {
      rectables::CCurInfo info;
      m_table.GetCurrencyInfo(currency, info);
      it = m_languages.insert(currency, static_cast<unsigned>(info.GetLangID()));
    }
    m_lastCurrency = currency;
    m_lastLanguage = *it;
    return m_lastLanguage;
  }

 private:
  const rectables::CExpenseTable& m_table;
  QHash<int, unsigned> m_languages;
  int m_lastCurrency = INT_MIN;
  unsigned m_lastLanguage = 0;
};

}  // namespace transfermod::detail
