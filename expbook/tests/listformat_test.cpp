// The list's date forms and record order.
#include "expbook/listformat.h"
#include "expbooktest.h"
#include "testsupport/zoneguard.h"

using expbooktest::day;
using rectables::CExpenseRecord;
using rectables::CExpenseTable;

// Checks the short date text and the order of expense rows with tables of cases, calling the
// functions directly and opening no window. One test formats days under a given locale with and
// without the year, and cuts full date pictures down to month and day. The other puts records into
// one table and compares them in pairs. Both set the time zone before any date is made.
TEST(ListFormat, DatesShowMonthAndDayInTheLocalesOrder) {
  testsupport::ZoneGuard zone("Europe/Berlin");
  struct Case {
    const char* locale;
    platform::TimeValue date;
    const char* brief;
    const char* full;
  };
  const Case cases[] = {
      {"en_US", day(2024, 3, 5), "3/5", "3/5/24"},
      {"en_US", day(1999, 12, 31), "12/31", "12/31/99"},
      {"de_DE", day(2024, 3, 5), "05.03", "05.03.24"},
      {"en_US", rectables::maxDate(), "", ""},
  };
  for (const Case& c : cases) {
    testsupport::LocaleGuard locale(c.locale);
    EXPECT_EQ(expbook::FormatListDate(c.date, false), c.brief) << c.locale;
    EXPECT_EQ(expbook::FormatListDate(c.date, true), c.full) << c.locale;
  }
  // The year goes together with the separator beside it, whether it stands last or first:
  // "yyyy-MM-dd" gives "MM-dd", with no leading dash.
  EXPECT_EQ(expbook::MonthDayPicture("M/d/yy", "/"), "M/d");
  EXPECT_EQ(expbook::MonthDayPicture("dd.MM.yyyy", "."), "dd.MM");
  EXPECT_EQ(expbook::MonthDayPicture("yyyy-MM-dd", "-"), "MM-dd");
}

TEST(ListFormat, RecordsSortByDayTypeRankAndPlacement) {
  testsupport::ZoneGuard zone("Europe/Berlin");
  CExpenseTable table;
  // Ranks: alphabetical type names, so Airfare (0) < Dinner (5) < Taxi (23).
  auto a = expbooktest::add(table, {.date = platform::makeLocal(2024, 3, 5, 9, 0, 0), .type = 23});
  auto b = expbooktest::add(table, {.date = day(2024, 3, 5), .type = 0});
  auto c = expbooktest::add(table, {.date = day(2024, 3, 4), .type = 23});
  auto d = expbooktest::add(table, {.date = day(2024, 3, 5), .type = 23});
  auto noDate = expbooktest::add(table, {.date = rectables::maxDate(), .type = 0});
  auto minusOne = expbooktest::add(table, {.date = day(2024, 3, 5), .type = 5});
  // Replaces the day given to add, so the record is compared with -1 as its date.
  minusOne->SetDate(-1);
  struct Case {
    const CExpenseRecord* x;
    const CExpenseRecord* y;
    int listBy;
    int want;
    const char* why;
  };
  const Case cases[] = {
      {c.get(), a.get(), 0, -1, "an earlier day first"},
      {a.get(), b.get(), 0, 1, "same day: type rank, whatever the time"},
      {a.get(), d.get(), 0, -1, "same day and type: placement"},
      {d.get(), d.get(), 0, 0, "the same record"},
      {noDate.get(), a.get(), 0, 1, "no date is the last day"},
      {minusOne.get(), c.get(), 0, -1, "-1 before every date"},
      {a.get(), minusOne.get(), 0, 1, "after a -1 date"},
      {b.get(), c.get(), 1, -1, "by type: rank first"},
      {c.get(), a.get(), 1, -1, "by type: then the day"},
      {nullptr, a.get(), 0, 1, "a row without record last"},
      {a.get(), nullptr, 0, -1, "before a row without record"},
  };
  // The results are compared exactly, so CompareRecords must return -1, 0 or 1. Records a and d
  // tie on day and type, and a wins because it was added first, although it carries 9:00.
  for (const Case& k : cases) EXPECT_EQ(expbook::CompareRecords(k.x, k.y, &table, k.listBy), k.want) << k.why;
}
