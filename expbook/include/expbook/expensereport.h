#pragma once
// The expense report: the expenses chosen for printing turned into report rows, week by
// week (a row per expense type and currency with its seven day columns and total, a
// sub-total row per currency closing each week, a total row per currency at the end),
// optionally with every amount converted into one currency at rates the person gives.
//
// Money is exact: amounts are read into millionths and summed in 128 bits, so sums never
// drift or overflow; a conversion multiplies by an exact rate, rounds to millionths and
// then cuts to the target currency's decimals.
#include <QString>
#include <array>
#include <vector>

#include "expbook/expbook_export.h"
#include "platform/localtime.h"

namespace rectables {
class CExpenseRecord;
class CExpenseTable;
}  // namespace rectables

namespace expbook {

// An amount in millionths of its currency unit.
using Money = __int128;
inline constexpr Money kMoneyUnit = 1000000;

// Reads an amount text (digits, at most one ".", an optional leading "-"; decimals past
// the sixth are cut). False for anything else (the value is then 0).
EXPBOOK_EXPORT bool ParseMoney(const QString& text, Money& out);
// The amount as a decimal text with the given number of decimals (cut, not rounded).
EXPBOOK_EXPORT QString MoneyText(Money amount, int decimals);

// An exact rate num / den (den > 0): how many target units one source unit is worth.
struct EXPBOOK_EXPORT Rate {
  Money num = 0;
  Money den = 1;
  bool IsSet() const { return num != 0; }
  // The rate as a decimal text: three decimals, or as many as a rate below 0.001 needs
  // (up to 8).
  QString Text() const;
  bool operator==(const Rate& o) const { return num * o.den == o.num * den; }
};
// A decimal text ("2.5", "-0.75") as an exact signed fraction; false when it is none.
EXPBOOK_EXPORT bool ParseRate(const QString& text, Rate& out);
// amount x rate rounded to millionths, then cut towards zero to `digits` decimals.
EXPBOOK_EXPORT Money ConvertMoney(Money amount, const Rate& rate, int digits);

inline constexpr int REPORT_SUBTOTAL = 100;
inline constexpr int REPORT_TOTAL = 101;

struct ExpenseReportRow {
  int m_nKind = 0;                  // an expense type, REPORT_SUBTOTAL or REPORT_TOTAL
  int m_nCurrency = 0;              // report currency index (0 .. n + 4; n + 4 is distance)
  platform::TimeValue m_tDate = 0;  // first expense counted; 0 for totals
  Money m_dAmount[8] = {};          // the seven days of the week, then the row's total
};

// Asks how two currencies convert. `rate` comes in as the value to start from (a leading
// "-" asks for the second direction) and goes out as the answer, with a leading "-" when
// the second direction was chosen: one unit of `source` is worth that many of `target`;
// without it one unit of `target` is worth that many of `source`. False: cancelled.
class EXPBOOK_EXPORT RatePrompt {
 public:
  virtual ~RatePrompt();
  virtual bool AskRate(int source, int target, QString& rate) = 0;
};

// The first and last day (local midnights) of the week that holds `date`, the week
// starting on Sunday (0) or Monday (1); and the day's column in that week (0..6).
EXPBOOK_EXPORT void GetWeekBounds(platform::TimeValue date, int weekStart, platform::TimeValue& first,
                                  platform::TimeValue& last);
EXPBOOK_EXPORT int WeekColumn(platform::TimeValue date, int weekStart);

class EXPBOOK_EXPORT ExpenseReport {
 public:
  explicit ExpenseReport(rectables::CExpenseTable* table);
  ~ExpenseReport();

  int m_nWeekStart = 0;
  bool m_bConvert = false;
  int m_nTarget = 0;  // the target currency (a table index) when converting

  // Builds the rows from the chosen expenses in list order. False when the person
  // cancelled a rate prompt (the rows are then empty).
  bool Build(const std::vector<const rectables::CExpenseRecord*>& records, RatePrompt* prompt);
  // Makes sure the rate of a currency (table index, or 254 for distance) into the target
  // is known, asking the prompt and keeping the answer in the settings ("Expense", entry
  // "A_B" of the two symbols). False when cancelled.
  bool AskConversionRate(int currency, RatePrompt* prompt);

  const std::vector<ExpenseReportRow>& Rows() const { return m_rows; }
  int ReportCurrencyCount() const { return m_nStandard + 5; }
  int DistanceIndex() const { return m_nStandard + 4; }
  // A report currency's rate into the target (unset when never asked).
  Rate RateOf(int reportCurrency) const;
  int RatesAsked() const { return m_nRatesAsked; }
  Money Total(int reportCurrency, int column) const;
  // The report currency an expense counts under (its currency; distance for the distance
  // type; the table's default currency for one that names none or an unknown one).
  int ReportCurrencyOf(const rectables::CExpenseRecord& record) const;
  // The table currency of a report currency (254 for distance).
  int TableCurrency(int reportCurrency) const;
  // The symbol of a report currency.
  QString Symbol(int reportCurrency) const;

 private:
  rectables::CExpenseTable* m_pTable;
  int m_nStandard;
  std::vector<ExpenseReportRow> m_rows;
  std::vector<Rate> m_rates;
  std::vector<std::array<Money, 8>> m_totals;
  int m_nRatesAsked = 0;
};

}  // namespace expbook
