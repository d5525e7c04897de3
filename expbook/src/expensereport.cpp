/*
 * Adds up expenses into the rows of a report by week, in their own currencies or converted to one
 * target. Money is a whole number of millionths and a rate is a fraction of two such integers.
 * Build does the work: it parses and sorts the expenses, gets missing rates through
 * AskConversionRate, then writes type rows and subtotals for each week and the currency totals at
 * the end. Total and RateOf read what the last Build left behind, so Build has to run first. Rates
 * the user enters are also kept in the settings store for the next time.
 */
#include "expbook/expensereport.h"

#include <algorithm>

#include "deskcore/currency.h"
#include "expbook/strings.h"
#include "orvocmn/support.h"
#include "platform/resources.h"
#include "platform/settings.h"
#include "rectables/expense.h"

namespace expbook {

namespace {

Money pow10(int n) {
  Money p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// a / b rounded half away from zero (b > 0).
Money divRound(Money a, Money b) {
  // Integer division cuts toward zero, so half the divisor is added first: 7 / 2 becomes 8 / 2 =
  // 4. Negative values are turned positive for this, which gives -4 for -7 / 2.
  const Money half = b / 2;
  return a >= 0 ? (a + half) / b : -((-a + half) / b);
}

// Reads [-]digits[.digits] into a value scaled by 10^scale (further decimals cut).
bool parseScaled(const QString& text, int scale, Money& out, int* decimals = nullptr) {
  // Set first so that a failed parse leaves 0; Build relies on this and does not look at the
  // result.
  out = 0;
  const QString t = text.trimmed();
  qsizetype i = 0;
  const bool negative = i < t.size() && t[i] == u'-';
  if (negative) ++i;
  bool digits = false, point = false;
  int fraction = 0;
  Money value = 0;
  for (; i < t.size(); ++i) {
    const QChar c = t[i];
    if (c == u'.' && !point) {
      point = true;
    } else if (c >= u'0' && c <= u'9') {
      digits = true;
      if (!point) {
        // 26 integer digits stay far inside 128 bits at any scale used here.
        if (value > pow10(26)) return false;
        value = value * 10 + (c.unicode() - u'0');
      } else if (fraction < scale) {
        value = value * 10 + (c.unicode() - u'0');
        ++fraction;
      }
    } else {
      return false;
    }
  }
  if (!digits) return false;
  // Fills up the decimals that were not given: "-12.5" at scale 6 has value 125 and fraction 1, so
  // 125 * 10^5 = 12500000, then negated.
  out = value * pow10(scale - fraction);
  if (negative) out = -out;
  if (decimals) *decimals = fraction;
  return true;
}

}  // namespace

bool ParseMoney(const QString& text, Money& out) { return parseScaled(text, 6, out); }

QString MoneyText(Money amount, int decimals) {
  decimals = std::clamp(decimals, 0, 6);
  const bool negative = amount < 0;
  Money a = negative ? -amount : amount;
  // Surplus decimals are cut, not rounded: 1234567 with 2 decimals becomes 123 and prints as 1.23.
  // Small values are padded with zeros below, so 50000 goes from 5 through 005 to 0.05.
  a /= pow10(6 - decimals);
  QString digits;
  do {
    digits.prepend(QChar(u'0' + int(a % 10)));
    a /= 10;
  } while (a > 0);
  while (digits.size() <= decimals) digits.prepend(u'0');
  if (decimals > 0) digits.insert(digits.size() - decimals, u'.');
  return negative ? QStringLiteral("-") + digits : digits;
}

QString Rate::Text() const {
  if (den == 0) return QStringLiteral("0.000");
  // Millionths are not enough for every small rate: eight decimals, cut.
  const Money scaled = num * pow10(8) / den;
  int decimals = 3;
  // Below 0.001 three decimals would show nothing, so up to eight are used and trailing zeros
  // dropped. A rate of 1/2000 gives scaled = 50000, ends with 4 decimals and prints as 0.0005.
  if (scaled != 0 && scaled < 100000 && scaled > -100000) {
    decimals = 8;
    Money s = scaled;
    while (decimals > 3 && s % 10 == 0) {
      s /= 10;
      --decimals;
    }
  }
  const bool negative = scaled < 0;
  Money a = (negative ? -scaled : scaled) / pow10(8 - decimals);
  QString digits;
  do {
    digits.prepend(QChar(u'0' + int(a % 10)));
    a /= 10;
  } while (a > 0);
  while (digits.size() <= decimals) digits.prepend(u'0');
  digits.insert(digits.size() - decimals, u'.');
  return negative ? QStringLiteral("-") + digits : digits;
}

// Takes up to 12 decimals and leaves out untouched if the text is not a number.
bool ParseRate(const QString& text, Rate& out) {
  int decimals = 0;
  Money value = 0;
  if (!parseScaled(text, 12, value, &decimals)) return false;
  out.num = value;
  out.den = pow10(12);
  return true;
}

Money ConvertMoney(Money amount, const Rate& rate, int digits) {
  if (rate.den == 0) return amount;
  // Rounded to a millionth here, then cut to the currency's digits below. 1.23 at a rate of 1/2
  // gives 615000, and with 2 digits the step is 10000, so the result is 0.61.
  const Money micros = divRound(amount * rate.num, rate.den);
  const Money step = pow10(6 - std::clamp(digits, 0, 6));
  return micros / step * step;
}

RatePrompt::~RatePrompt() = default;

void GetWeekBounds(platform::TimeValue date, int weekStart, platform::TimeValue& first,
                   platform::TimeValue& last) {
  // Goes back to the first day of the week: a Wednesday is column 2 in a week from Monday, so
  // first lies two days earlier. Both bounds are midnights, so last is the start of the seventh
  // day, not its end.
  first = platform::addDays(platform::localMidnight(date), -WeekColumn(date, weekStart));
  last = platform::addDays(first, 6);
}

int WeekColumn(platform::TimeValue date, int weekStart) {
  const int weekday = platform::splitLocal(date).weekday;  // 0 Sunday
  // Shifts the count so that Monday is 0 and Sunday, (0 + 6) % 7, is 6. Any weekStart but 1 means
  // a week from Sunday.
  return weekStart == 1 ? (weekday + 6) % 7 : weekday;
}

ExpenseReport::ExpenseReport(rectables::CExpenseTable* table)
    : m_pTable(table),
      m_nStandard(table ? table->GetStandardCurrencyCount() : 0),
      m_rates(size_t(ReportCurrencyCount())),
      m_totals(size_t(ReportCurrencyCount())) {}

ExpenseReport::~ExpenseReport() = default;

// The result indexes m_rates and m_totals, so it has to be in range: an unusable currency falls
// back to the table's default, and an unusable default to 0.
int ExpenseReport::ReportCurrencyOf(const rectables::CExpenseRecord& record) const {
  if (record.GetExpenseType() == rectables::kDistanceType) return DistanceIndex();
  const int currency = record.GetCurrency();
  if (currency >= 0 && currency <= m_nStandard + 3) return currency;
  // No currency, or the distance code on an expense of another type: the default one.
  const int fallback = m_pTable ? m_pTable->GetDefaultCurrency() : 0;
  return fallback >= 0 && fallback <= m_nStandard + 3 ? fallback : 0;
}

int ExpenseReport::TableCurrency(int reportCurrency) const {
  return reportCurrency == DistanceIndex() ? rectables::kDistanceCurrency : reportCurrency;
}

QString ExpenseReport::Symbol(int reportCurrency) const {
  rectables::CCurInfo info;
  if (m_pTable) m_pTable->GetCurrencyInfo(TableCurrency(reportCurrency), info);
  return info.GetSymbolString();
}

Rate ExpenseReport::RateOf(int reportCurrency) const {
  if (reportCurrency < 0 || reportCurrency >= int(m_rates.size())) return {};
  return m_rates[size_t(reportCurrency)];
}

Money ExpenseReport::Total(int reportCurrency, int column) const {
  if (reportCurrency < 0 || reportCurrency >= int(m_totals.size()) || column < 0 || column > 7) return 0;
  return m_totals[size_t(reportCurrency)][size_t(column)];
}

bool ExpenseReport::AskConversionRate(int currency, RatePrompt* prompt) {
  const int index = currency == rectables::kDistanceCurrency ? DistanceIndex() : currency;
  if (index < 0 || index >= ReportCurrencyCount()) return false;
  // The target converts to itself at 1, without a question and without being counted in
  // m_nRatesAsked.
  if (currency == m_nTarget) {
    m_rates[size_t(index)] = Rate{1, 1};
    return true;
  }
  ++m_nRatesAsked;
  const QString source = Symbol(index);
  const QString target = Symbol(m_nTarget);
  // The symbol that sorts first in byte order names the entry first.
  const bool plain = source.toUtf8() < target.toUtf8();
  const QString entry = plain ? source + u'_' + target : target + u'_' + source;
  QString key;
  {
    platform::ResourceScope scope(&Resources());
    key = orvocmn::sectionKey(String(IDS_EXP_SECTION));
  }
  QString stored = orvocmn::store().readString(key, entry);
  if (stored.isEmpty()) stored = QStringLiteral("1");
  auto toggleSign = [](QString text) {
    return text.startsWith(u'-') ? text.mid(1) : QStringLiteral("-") + text;
  };
  QString answer = plain ? stored : toggleSign(stored);
  // Without a prompt, or when the user cancels, nothing is stored and no rate is set.
  if (!prompt ||
      !prompt->AskRate(index == DistanceIndex() ? rectables::kDistanceCurrency : index, m_nTarget, answer))
    return false;
  if (!plain) answer = toggleSign(answer);
  orvocmn::store().writeString(key, entry, answer);

  Rate rate;
  if (!ParseRate(answer, rate) || rate.num == 0) {
    rate = Rate{1, 1};
  } else {
    // As the user sees it, a positive answer divides and a negative one multiplies. In the plain
    // case 2 becomes -2 and then 1/2, while -2 becomes 2. In the other case toggleSign has already
    // turned the sign.
    if (plain) rate.num = -rate.num;
    if (rate.num < 0) rate = Rate{rate.den, -rate.num};  // -1 / r
    // Three decimals, as the rate is shown; a rate that would become 0 keeps its precision.
    const Money cut = rate.num * 1000 / rate.den;
    if (cut > 0) rate = Rate{cut, 1000};
  }
  m_rates[size_t(index)] = rate;
  return true;
}

bool ExpenseReport::Build(const std::vector<const rectables::CExpenseRecord*>& records, RatePrompt* prompt) {
  m_rows.clear();
  m_rates.assign(size_t(ReportCurrencyCount()), Rate{});
  m_totals.assign(size_t(ReportCurrencyCount()), std::array<Money, 8>{});
  m_nRatesAsked = 0;
  if (!m_pTable) return true;
  if (m_bConvert && (m_nTarget < 0 || m_nTarget > m_nStandard + 3))
    m_nTarget = m_pTable->GetDefaultCurrency();

  struct Entry {
    platform::TimeValue date;
    platform::TimeValue day;
    int type;
    int rank;
    int currency;  // report currency
    Money amount;
    size_t order;
  };
  std::vector<Entry> entries;
  for (const rectables::CExpenseRecord* record : records) {
    if (!record) continue;
    Money amount = 0;
    // Text that does not parse leaves 0, so the expense is skipped like a zero one and asks for no
    // rate.
    ParseMoney(record->GetAmount(), amount);
    if (amount == 0) continue;
    const int currency = ReportCurrencyOf(*record);
    // The rate is asked for at the first expense that needs it and then taken from m_rates. A
    // refusal gives up the whole report.
    if (m_bConvert && !m_rates[size_t(currency)].IsSet() &&
        !AskConversionRate(TableCurrency(currency), prompt)) {
      m_rows.clear();
      return false;
    }
    const int type = record->GetExpenseType();
    // The low 16 bits are read as a signed number, so 0xFFFF is rank -1 and sorts before 0. The
    // mask on type keeps the index within 0 to 255.
    const int rank = int16_t(m_pTable->m_expenseTypeSortTable[type & 0xFF] & 0xFFFF);
    entries.push_back({record->GetDate(), platform::localMidnight(record->GetDate()), type, rank, currency,
                       amount, entries.size()});
  }
  // Ascending date: the day, then the type's rank, then list order.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.day != b.day) return a.day < b.day;
    return a.rank < b.rank;
  });

  const int digits = [&] {
    rectables::CCurInfo info;
    m_pTable->GetCurrencyInfo(m_nTarget, info);
    return CurrencyDigits(LocaleFromLangId(unsigned(info.GetLangID())));
  }();
  for (size_t begin = 0; begin < entries.size();) {
    platform::TimeValue first = 0, last = 0;
    GetWeekBounds(entries[begin].date, m_nWeekStart, first, last);
    // The entries are in day order, so a week is one unbroken run. The end is exclusive and lies
    // one day after last, which keeps expenses late on the seventh day in the week.
    const platform::TimeValue end = platform::addDays(last, 1);
    size_t stop = begin;
    while (stop < entries.size() && entries[stop].date < end) ++stop;
    // Within the week: by currency (unless converting), then by the type's rank.
    std::stable_sort(entries.begin() + long(begin), entries.begin() + long(stop),
                     [this](const Entry& a, const Entry& b) {
                       // When converting, all amounts end up in the target currency; sorting by
                       // the source would split one type over several rows.
                       if (!m_bConvert && a.currency != b.currency) return a.currency < b.currency;
                       return a.rank < b.rank;
                     });
    ExpenseReportRow typeRow, subTotal;
    for (size_t i = begin; i < stop; ++i) {
      const Entry& e = entries[i];
      int currency = e.currency;
      Money amount = e.amount;
      if (m_bConvert) {
        amount = ConvertMoney(amount, m_rates[size_t(currency)], digits);
        currency = m_nTarget;
      }
      const int column = WeekColumn(e.date, m_nWeekStart);
      if (i == begin) {
        typeRow = ExpenseReportRow{e.type, currency, e.date, {}};
        subTotal = ExpenseReportRow{REPORT_SUBTOTAL, currency, e.date, {}};
      } else if (e.type != typeRow.m_nKind || currency != typeRow.m_nCurrency) {
        // A new type or currency closes the type row, and a new currency closes the subtotal too.
        // Types 1 and 2 in currency 0, then type 1 in currency 3, give two type rows, a subtotal,
        // a type row and a subtotal.
        m_rows.push_back(typeRow);
        if (currency != subTotal.m_nCurrency) {
          m_rows.push_back(subTotal);
          subTotal = ExpenseReportRow{REPORT_SUBTOTAL, currency, e.date, {}};
        }
        typeRow = ExpenseReportRow{e.type, currency, e.date, {}};
      }
      // Columns 0 to 6 are the days and 7 is the sum of the row.
      for (ExpenseReportRow* row : {&typeRow, &subTotal}) {
        row->m_dAmount[column] += amount;
        row->m_dAmount[7] += amount;
      }
      m_totals[size_t(currency)][size_t(column)] += amount;
      m_totals[size_t(currency)][7] += amount;
    }
    // The last rows of a week are still open when the loop ends, as only a change writes them out.
    m_rows.push_back(typeRow);
    m_rows.push_back(subTotal);
    begin = stop;
  }
  for (int currency = 0; currency < ReportCurrencyCount(); ++currency) {
    // A currency that was not used, or whose amounts cancel out, gets no total row.
    if (m_totals[size_t(currency)][7] == 0) continue;
    ExpenseReportRow total{REPORT_TOTAL, currency, 0, {}};
    std::copy(m_totals[size_t(currency)].begin(), m_totals[size_t(currency)].end(), total.m_dAmount);
    m_rows.push_back(total);
  }
  return true;
}

}  // namespace expbook
