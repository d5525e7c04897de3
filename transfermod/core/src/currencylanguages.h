#pragma once
// The language (the locale id that formats its amounts) of each currency of an expense
// table, looked up once per currency: imports and exports ask for it on every record.
#include <array>
#include <climits>

#include "rectables/expense.h"

namespace transfermod::detail {

class CurrencyLanguages {
 public:
  explicit CurrencyLanguages(const rectables::CExpenseTable& table) : m_table(table) {
    m_known.fill(kUnknown);
  }
  unsigned operator()(int currency) {
    // Currency codes are small (the distance unit is the largest); others are asked each time.
    if (currency < 0 || currency >= static_cast<int>(m_known.size())) return lookUp(currency);
    unsigned& language = m_known[static_cast<size_t>(currency)];
    if (language == kUnknown) language = lookUp(currency);
    return language;
  }

 private:
  static constexpr unsigned kUnknown = UINT_MAX;
  unsigned lookUp(int currency) const {
    rectables::CCurInfo info;
    m_table.GetCurrencyInfo(currency, info);
    return static_cast<unsigned>(info.GetLangID());
  }

  const rectables::CExpenseTable& m_table;
  std::array<unsigned, rectables::kDistanceCurrency + 1> m_known;
};

}  // namespace transfermod::detail
