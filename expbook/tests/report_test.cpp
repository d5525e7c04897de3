// The expense report's preparation without a window: weeks, rows, sub-totals and totals,
// exact money, and the conversion rates with their stored entries.
#include <QRegularExpression>
#include <deque>

#include "expbook/expensereport.h"
#include "expbooktest.h"
#include "orvocmn/support.h"
#include "platform/settings.h"
#include "testsupport/testenv.h"
#include "testsupport/zoneguard.h"

namespace {

using expbook::ExpenseReport;
using expbook::Money;
using expbook::MoneyText;
using expbooktest::day;

// Indexes into the table's currency list. Rows and sub-totals are expected in the order of these
// numbers, not of the symbols.
constexpr int kDollar = 23, kDM = 8, kYen = 12;  // United States, Germany, Japan

// Answers rate prompts from a script and records what it was asked.
struct ScriptedPrompt : expbook::RatePrompt {
  // The rate comes in as the text offered and goes out as the answer. The question is noted before
  // the script is looked at, so a refused one is recorded too; an empty script acts as Cancel.
  bool AskRate(int source, int target, QString& rate) override {
    asked << QStringLiteral("%1->%2 %3").arg(source).arg(target).arg(rate);
    if (answers.empty()) return false;
    rate = answers.front();
    answers.pop_front();
    return true;
  }
  std::deque<QString> answers;
  QStringList asked;
};

// Tests put records into the table through records(), set the report's fields, call Build() and
// compare describe() with the expected rows. The report only points to the table and the records,
// so the fixture keeps both alive.
class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override { table.InitializeStrings(); }
  // The returned reference is to a member of the fixture, and a second call frees the records of
  // the first. A list is therefore good only until the next call.
  const std::vector<const rectables::CExpenseRecord*>& records(
      const std::vector<expbooktest::Expense>& list) {
    keep.clear();
    pointers.clear();
    for (const auto& e : list) {
      keep.push_back(expbooktest::add(table, e));
      pointers.push_back(keep.back().get());
    }
    return pointers;
  }
  // Each row as "kind currency: day amounts... | total", amounts in the given decimals.
  static QStringList describe(const ExpenseReport& report, int decimals = 2) {
    // Columns 0 to 6 are the days counted from the start of the week, and column 7 is the row's
    // total. A zero day is written as "-", so an amount in the wrong column shows at once.
    QStringList out;
    for (const auto& row : report.Rows()) {
      QString kind = row.m_nKind == expbook::REPORT_SUBTOTAL ? "sub"
                     : row.m_nKind == expbook::REPORT_TOTAL  ? "total"
                                                             : QString::number(row.m_nKind);
      QStringList cells;
      for (int c = 0; c < 7; ++c)
        cells << (row.m_dAmount[c] == 0 ? "-" : MoneyText(row.m_dAmount[c], decimals));
      out << QStringLiteral("%1 %2: %3 | %4")
                 .arg(kind)
                 .arg(row.m_nCurrency)
                 .arg(cells.join(' '))
                 .arg(MoneyText(row.m_dAmount[7], decimals));
    }
    return out;
  }
  static QString entry(const QString& name) {
    return orvocmn::store().readString(orvocmn::sectionKey("Expense"), name, "<none>");
  }
  static void store(const QString& name, const QString& value) {
    orvocmn::store().writeString(orvocmn::sectionKey("Expense"), name, value);
  }

  testsupport::TestEnvironment env;
  // Weeks and days are cut by local time, so the zone is fixed to keep a late evening on the same
  // day on every machine.
  testsupport::ZoneGuard zone{"Europe/Berlin"};
  rectables::CExpenseTable table;
  // Owns the records that the plain pointers below refer to. The vector may grow while it is
  // filled, since the records themselves do not move.
  std::vector<std::unique_ptr<rectables::CExpenseRecord>> keep;
  std::vector<const rectables::CExpenseRecord*> pointers;
};

TEST(Money, ReadsWritesAndConvertsExactly) {
  const struct {
    const char* text;
    bool ok;
    const char* two;
  } reads[] = {{"12.50", true, "12.50"},        {"0.29", true, "0.29"},   {"-3", true, "-3.00"},
               {"9999999", true, "9999999.00"}, {"1.2.3", false, "0.00"}, {"", false, "0.00"},
               {"12a", false, "0.00"},          {".5", true, "0.50"},     {"1.23456789", true, "1.23"}};
  for (const auto& r : reads) {
    Money m = 1;
    EXPECT_EQ(expbook::ParseMoney(r.text, m), r.ok) << r.text;
    // Refused text has to read as 0.00, and surplus decimals are cut in the output: 1.23456789
    // reads 1.23.
    EXPECT_EQ(MoneyText(m, 2), r.two) << r.text;
  }
  // A rate is a fraction, and the result is cut to the given digits towards zero: 12.3456 becomes
  // 12.34 where rounding would give 12.35, and -12.3456 becomes -12.34. 100 at 1/3 gives 33.33
  // with two digits and 33 with none.
  const struct {
    const char* amount;
    expbook::Rate rate;
    int digits;
    const char* out;
  } converts[] = {
      {"0.29", {1, 1}, 2, "0.290000"},     {"9999999", {3, 1}, 2, "29999997.000000"},
      {"12.3456", {1, 1}, 2, "12.340000"}, {"-12.3456", {1, 1}, 2, "-12.340000"},
      {"1", {1, 2000}, 4, "0.000500"},     {"100", {1, 3}, 2, "33.330000"},
      {"100", {1, 3}, 0, "33.000000"},
  };
  for (const auto& c : converts) {
    Money m = 0;
    ASSERT_TRUE(expbook::ParseMoney(c.amount, m));
    // Six decimals are printed so that anything left beyond the allowed digits would show.
    EXPECT_EQ(MoneyText(expbook::ConvertMoney(m, c.rate, c.digits), 6), c.out) << c.amount;
  }
  EXPECT_EQ((expbook::Rate{2, 1}).Text(), "2.000");
  // Three decimals are the usual form, but they would lose a rate as small as 1/2000, so more are
  // shown.
  EXPECT_EQ((expbook::Rate{1, 2000}).Text(), "0.0005");
  EXPECT_EQ((expbook::Rate{1, 3}).Text(), "0.333");
}

TEST_F(ReportTest, WeeksRowsSubTotalsAndTotalsWithoutConversion) {
  ExpenseReport report(&table);
  report.m_nWeekStart = 1;  // Monday
  // Monday 4 March 2024 .. Sunday 10 March; the Sunday at 23:59:59 is still that week.
  const auto& chosen = records({
      {.date = day(2024, 3, 4), .type = 23, .currency = kDollar, .amount = "10.00"},
      {.date = day(2024, 3, 6), .type = 23, .currency = kDollar, .amount = "5.25"},
      {.date = day(2024, 3, 5), .type = 16, .currency = kDM, .amount = "42"},  // distance
      {.date = day(2024, 3, 7), .type = 15, .currency = kDollar, .amount = "8.00"},
      {.date = day(2024, 3, 10), .type = 15, .currency = kDM, .amount = "3.10"},
      {.date = day(2024, 3, 8), .type = 15, .currency = kDollar, .amount = "0.00"},  // left out
      {.date = day(2024, 3, 11), .type = 23, .currency = -1, .amount = "7.00"},      // next week
  });
  // The last record has currency -1 and counts under the default currency, so its 7.00 is expected
  // in the rows of 12.
  table.SetDefaultCurrency(kYen);
  ASSERT_TRUE(report.Build(chosen, nullptr));
  // Distances have an index of their own. The record of type 16 lands there although its currency
  // field says marks.
  const int distance = report.DistanceIndex();
  // Each week lists its currencies by index with the distance last, and within a currency the
  // types by number; the totals follow after the last week. For the dollars, 10.00 + 5.25 = 15.25
  // for type 23, and with the 8.00 of type 15 the sub-total is 23.25.
  EXPECT_EQ(describe(report), (QStringList{
                                  "15 8: - - - - - - 3.10 | 3.10",
                                  "sub 8: - - - - - - 3.10 | 3.10",
                                  "15 23: - - - 8.00 - - - | 8.00",
                                  "23 23: 10.00 - 5.25 - - - - | 15.25",
                                  "sub 23: 10.00 - 5.25 8.00 - - - | 23.25",
                                  QString("16 %1: - 42.00 - - - - - | 42.00").arg(distance),
                                  QString("sub %1: - 42.00 - - - - - | 42.00").arg(distance),
                                  "23 12: 7.00 - - - - - - | 7.00",
                                  "sub 12: 7.00 - - - - - - | 7.00",
                                  "total 8: - - - - - - 3.10 | 3.10",
                                  "total 12: 7.00 - - - - - - | 7.00",
                                  "total 23: 10.00 - 5.25 8.00 - - - | 23.25",
                                  QString("total %1: - 42.00 - - - - - | 42.00").arg(distance),
                              }));
  EXPECT_EQ(report.RatesAsked(), 0);

  // With the week starting on Sunday the Sunday opens the next week, in column 0.
  report.m_nWeekStart = 0;
  // The same report is built again from the same records. Sunday 10 March moves from column 6 of
  // the first week to column 0 of the next.
  ASSERT_TRUE(report.Build(chosen, nullptr));
  EXPECT_TRUE(describe(report).contains("15 8: 3.10 - - - - - - | 3.10"));
}

TEST_F(ReportTest, AWeekAcrossTheYearsEndIsOneGroupAndADistanceBetweenTwoDollarsGivesOneSubTotal) {
  ExpenseReport report(&table);
  report.m_nWeekStart = 0;  // Sunday 29 December 2024 .. Saturday 4 January 2025
  const auto& chosen = records({
      {.date = day(2024, 12, 30), .type = 23, .currency = kDollar, .amount = "1.00"},
      {.date = day(2024, 12, 31), .type = 16, .currency = kDollar, .amount = "20"},
      {.date = day(2025, 1, 2), .type = 15, .currency = kDollar, .amount = "2.00"},
  });
  ASSERT_TRUE(report.Build(chosen, nullptr));
  const QStringList rows = describe(report);
  // The distance record lies between the two dollar records by date and even carries the dollar
  // index, yet it must not split their group.
  EXPECT_EQ(rows.filter(QRegularExpression("^sub 23:")).size(), 1) << rows.join('\n').toStdString();
  EXPECT_EQ(rows.filter(QRegularExpression("^sub ")).size(), 2);
  // Rows go by type before date, so the 2.00 of 2 January comes first. That Thursday is column 4
  // when Sunday is 0.
  EXPECT_EQ(rows.first(), "15 23: - - - - 2.00 - - | 2.00");
  platform::TimeValue first = 0, last = 0;
  expbook::GetWeekBounds(day(2025, 1, 2), 0, first, last);
  EXPECT_EQ(first, platform::makeLocal(2024, 12, 29));
  // The upper bound is the seventh day itself, not the first day of the next week: 29 December and
  // six days.
  EXPECT_EQ(last, platform::makeLocal(2025, 1, 4));
}

TEST_F(ReportTest, ConversionAsksEachCurrencyOnceKeepsTheAnswerAndConvertsExactly) {
  ExpenseReport report(&table);
  report.m_bConvert = true;
  report.m_nTarget = kDollar;
  const auto& chosen = records({
      {.date = day(2024, 3, 4), .type = 23, .currency = kDollar, .amount = "0.29"},
      {.date = day(2024, 3, 4), .type = 15, .currency = kDM, .amount = "9999999"},
      {.date = day(2024, 3, 5), .type = 23, .currency = kDM, .amount = "10"},
      {.date = day(2024, 3, 5), .type = 15, .currency = kYen, .amount = "2000"},
  });
  ScriptedPrompt prompt;
  // "$" sorts before "DM" and "\u00a5" in byte order: both entries are "$_..." and
  // reversed for these sources, so the stored "1" is offered as "-1". "-3": one DM is
  // worth 3 dollars; "2000": one dollar is worth 2000 yen.
  prompt.answers = {"-3", "2000"};
  ASSERT_TRUE(report.Build(chosen, &prompt));
  // Marks occur in two records but are asked for once, and the dollars, being the target, not at
  // all.
  EXPECT_EQ(prompt.asked, (QStringList{"8->23 -1", "12->23 -1"})) << "each asked once, in list order";
  EXPECT_EQ(report.RatesAsked(), 2);
  // The entry's name puts the dollar first while the question goes from marks to dollars, so the
  // sign is turned both when a value is offered and when it is stored: the answer -3 is kept as 3.
  EXPECT_EQ(entry("$_DM"), "3") << "one DM is worth 3 dollars";
  EXPECT_EQ(entry(QString::fromUtf8("$_\u00a5")), "-2000") << "one dollar is worth 2000 yen";
  EXPECT_EQ(report.RateOf(kDM), (expbook::Rate{3, 1}));
  // With these rates, type 15 has 9999999 x 3 = 29999997.00 on Monday and 2000 / 2000 = 1.00 on
  // Tuesday. Type 23 has 0.29 and 10 x 3 = 30.00. Together that is 30000028.29.
  EXPECT_EQ(report.RateOf(kYen), (expbook::Rate{1, 2000})) << "kept exact below 0.001";
  // Monday 4 March is column 1 of a week starting on Sunday.
  EXPECT_EQ(describe(report), (QStringList{"15 23: - 29999997.00 1.00 - - - - | 29999998.00",
                                           "23 23: - 0.29 30.00 - - - - | 30.29",
                                           "sub 23: - 29999997.29 31.00 - - - - | 30000028.29",
                                           "total 23: - 29999997.29 31.00 - - - - | 30000028.29"}));

  // A second job asks again, starting from the stored answers.
  prompt.asked.clear();
  // The first job used up the script, so it is filled again.
  prompt.answers = {"-3", "2000"};
  ASSERT_TRUE(report.Build(chosen, &prompt));
  EXPECT_EQ(prompt.asked, (QStringList{"8->23 -3", "12->23 2000"}));

  // Cancel in the prompt: no report.
  prompt.answers.clear();
  EXPECT_FALSE(report.Build(chosen, &prompt));
  // The job before left four rows; a cancelled one must not leave them standing as if they were
  // its result.
  EXPECT_TRUE(report.Rows().empty());
}

TEST_F(ReportTest, StoredEntriesConvertInTheDirectionTheirSignSays) {
  // For the entry A_B a stored 2 converts B to A at 2 and A to B at 0.5; -2 the other way.
  const struct {
    const char* stored;
    int source, target;
    expbook::Rate rate;
  } cases[] = {
      {"2", kDM, kDollar, {2, 1}},                                 // "$_DM" = 2: one DM is 2 dollars
      {"2", kDollar, kDM, {1, 2}},                                 // and one dollar half a DM
      {"-2", kDM, kDollar, {1, 2}},                                // "$_DM" = -2: one dollar is 2 DM
      {"-2", kDollar, kDM, {2, 1}},  {"0", kDM, kDollar, {1, 1}},  // no rate: 1
      {"abc", kDM, kDollar, {1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    store("$_DM", c.stored);
    // A new report for each case, so that no rate from the case before is carried over.
    ExpenseReport report(&table);
    report.m_bConvert = true;
    report.m_nTarget = c.target;
    ScriptedPrompt prompt;
    prompt.answers = {QString()};
    // The prompt shows the stored value for the person and hands it back unchanged.
    struct Echo : expbook::RatePrompt {
      // Leaving the rate untouched and returning true is what a person does who presses OK without
      // typing.
      bool AskRate(int, int, QString&) override { return true; }
    } echo;
    ASSERT_TRUE(report.AskConversionRate(c.source, &echo));
    EXPECT_EQ(report.RateOf(c.source), c.rate) << report.RateOf(c.source).Text().toStdString();
    // When source and target run against the entry's name, the value is turned once for the prompt
    // and once again for storing, so 2 is offered as -2 and still ends up as 2.
    EXPECT_EQ(entry("$_DM"), c.stored) << "an unchanged answer is stored unchanged";
  }
  // The target itself needs no prompt.
  ExpenseReport report(&table);
  report.m_bConvert = true;
  report.m_nTarget = kDM;
  const auto& chosen = records({{.date = day(2024, 3, 4), .type = 23, .currency = kDM, .amount = "1"}});
  ASSERT_TRUE(report.Build(chosen, nullptr));
  EXPECT_EQ(report.RatesAsked(), 0);
}

TEST_F(ReportTest, SymbolsThatLookLikePathsAreEntryNamesAsTheyStand) {
  // Both separators are covered: a slash in the target's symbol and a backslash in the source's.
  table.SetCustomCurrency(0, rectables::CCurInfo("Slash", "a/b", 1033));
  table.SetCustomCurrency(1, rectables::CCurInfo("Back", "c\\d", 1033));
  const int custom = table.GetStandardCurrencyCount();
  ExpenseReport report(&table);
  report.m_bConvert = true;
  report.m_nTarget = custom;
  ScriptedPrompt prompt;
  prompt.answers = {"4"};
  ASSERT_TRUE(report.AskConversionRate(custom + 1, &prompt));
  // "a/b" sorts before "c\d" and so comes first in the name. The question runs from the second to
  // the first, so the answer 4 is stored as -4.
  EXPECT_EQ(entry("a/b_c\\d"), "-4");
  EXPECT_EQ(report.RateOf(custom + 1), (expbook::Rate{1, 4})) << "one a/b is worth 4 c\\d";
}

}  // namespace
