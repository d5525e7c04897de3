// The calendar's date helpers, and the date header's texts built on them.
#include <gtest/gtest.h>

#include <QFontMetrics>

#include "dateheader.h"
#include "datehelpers.h"
#include "deskcore/intltime.h"
#include "module.h"
#include "testkit.h"
#include "testsupport/zoneguard.h"

using namespace calbook;
using platform::makeLocal;

namespace {

// The module's week start for one test.
class WeekStartScope {
 public:
  // SetWeekSettings takes the week start and the day start together, so both are saved and the day
  // start is passed back unchanged. The members are set before the body runs and so hold the old
  // values, which the destructor puts back for the next case or test.
  explicit WeekStartScope(int weekStart) : m_saved(WeekStart()), m_day(DayStart()) {
    SetWeekSettings(weekStart, m_day);
  }
  ~WeekStartScope() { SetWeekSettings(m_saved, m_day); }

 private:
  int m_saved, m_day;
};

}  // namespace

TEST(DateHelpers, EdgeValuesOfThePartsRules) {
  testsupport::ZoneGuard zone("Europe/Berlin");
  struct Case {
    const char* what;
    int weekStart;
    // A function and not a number, because the result depends on the week start, which is set for
    // each row only in the loop below.
    std::function<int()> value;
    int expected;
  };
  // WeekdayColumn counts from 1 at the first day of the week: 10 March 2024, a Sunday, is column 1
  // in weeks from Sunday and column 7 in weeks from Monday.
  const Case cases[] = {
      {"WeekdayColumn of a Sunday, weeks from Sunday", 0,
       [] { return WeekdayColumn(makeLocal(2024, 3, 10)); }, 1},
      {"WeekdayColumn of a Sunday, weeks from Monday", 1,
       [] { return WeekdayColumn(makeLocal(2024, 3, 10)); }, 7},
      {"WeekdayColumn of a Saturday, weeks from Sunday", 0,
       [] { return WeekdayColumn(makeLocal(2024, 3, 9)); }, 7},
      {"WeekdayColumn of a Saturday, weeks from Monday", 1,
       [] { return WeekdayColumn(makeLocal(2024, 3, 9)); }, 6},
      {"WeekdayBit of 1 January 1971 (a Friday)", 0,
       [] {
         uint8_t bit = 0;
         // The bits start with Sunday at bit 0, so Friday is bit 5, which is 0x20.
         WeekdayBit(bit, makeLocal(1971, 1, 1));
         return int(bit);
       },
       0x20},
      {"CompareDays of 10:00 and 23:59 of one day", 0,
       [] { return CompareDays(makeLocal(2024, 5, 1, 10), makeLocal(2024, 5, 1, 23, 59)); }, 0},
      {"CompareDays of 23:59 and 00:01 of the next day", 0,
       [] { return CompareDays(makeLocal(2024, 5, 1, 23, 59), makeLocal(2024, 5, 2, 0, 1)); }, -1},
      {"CompareDays the other way round", 0,
       [] { return CompareDays(makeLocal(2024, 5, 2, 0, 1), makeLocal(2024, 5, 1, 23, 59)); }, 1},
      {"WeekOfMonth of 31 January 2031 (the fifth Friday)", 0,
       [] {
         int n = 0;
         // Counts how often the weekday has come up in the month so far. The Fridays of January
         // 2031 are the 3rd, 10th, 17th, 24th and 31st, hence 5.
         WeekOfMonth(n, makeLocal(2031, 1, 31));
         return n;
       },
       5},
      {"WeekOfMonth of 1 January 2031", 0,
       [] {
         int n = 0;
         WeekOfMonth(n, makeLocal(2031, 1, 1));
         return n;
       },
       1},
      {"WeekOfMonth of the second Tuesday, weeks from Monday", 1,
       [] {
         int n = 0;
         // This tells the count of weekdays from the row in a month grid: with weeks from Monday
         // 12 March 2024 lies in the third row (1-3, 4-10, 11-17), but it is the second Tuesday,
         // so the result is 2.
         WeekOfMonth(n, makeLocal(2024, 3, 12));
         return n;
       },
       2},
      {"WeekOfYear of 1 January 2027 (a Friday), weeks from Sunday", 0,
       [] { return WeekOfYear(CIntlTime(2027, 1, 1, 0, 0, 0)); }, 0},
      {"WeekOfYear of 1 January 2027, weeks from Monday", 1,
       [] { return WeekOfYear(CIntlTime(2027, 1, 1, 0, 0, 0)); }, 53},
      {"WeekOfYear of 7 January 2027, weeks from Sunday", 0,
       [] { return WeekOfYear(CIntlTime(2027, 1, 7, 0, 0, 0)); }, 1},
      {"WeekOfYear of 9 January 2021 (1 January a Friday), weeks from Monday", 1,
       [] { return WeekOfYear(CIntlTime(2021, 1, 9, 0, 0, 0)); }, 1},
      {"WeekOfYear of 8 January 2022 (1 January a Saturday), weeks from Monday", 1,
       [] { return WeekOfYear(CIntlTime(2022, 1, 8, 0, 0, 0)); }, 1},
      {"DaysInMonth(2, 2000)", 0, [] { return DaysInMonth(2, 2000); }, 29},
      {"DaysInMonth(2, 2031)", 0, [] { return DaysInMonth(2, 2031); }, 28},
      {"DaysInMonth(4, 2024)", 0, [] { return DaysInMonth(4, 2024); }, 30},
  };
  for (const Case& c : cases) {
    // Must stand before the call of value(). The same 1 January 2027 gives week 0 with weeks from
    // Sunday and week 53 with weeks from Monday.
    WeekStartScope scope(c.weekStart);
    EXPECT_EQ(c.value(), c.expected) << c.what;
  }
}

TEST(DateHelpers, ClampDateAndTruncateToDay) {
  testsupport::ZoneGuard zone("Europe/Berlin");
  struct Case {
    int y, m, d;
    int result, ey, em, ed;
  };
  // Only the year decides. A year outside 1970 to 2031 gives 0 and moves the whole date to the
  // nearer end, so 15 May 2040 becomes 31 December 2031; a year inside gives 1 and changes
  // nothing, not even 30 February.
  const Case cases[] = {
      {1969, 5, 15, 0, 1970, 1, 1},  {2040, 5, 15, 0, 2031, 12, 31},
      {2000, 2, 30, 1, 2000, 2, 30},  // month and day are taken as they are
      {1970, 1, 1, 1, 1970, 1, 1},   {2031, 12, 31, 1, 2031, 12, 31},
  };
  for (const Case& c : cases) {
    // ClampDate writes to its arguments, so it works on copies and the messages can still show the
    // input.
    int y = c.y, m = c.m, d = c.d;
    EXPECT_EQ(ClampDate(y, m, d), c.result) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(y * 10000 + m * 100 + d, c.ey * 10000 + c.em * 100 + c.ed) << c.y << "-" << c.m << "-" << c.d;
  }
  // Zero is left alone. In Berlin it stands for 1:00 on 1 January 1970, so cutting it to local
  // midnight would give a negative value.
  platform::TimeValue zero = 0;
  TruncateToDay(zero);
  EXPECT_EQ(zero, 0);
  // Clocks went forward that morning, so 15:20:07 is only 14:20:07 after midnight. Subtracting the
  // time shown on the clock would end at 23:00 on the day before.
  platform::TimeValue springDay = makeLocal(2024, 3, 31, 15, 20, 7);
  TruncateToDay(springDay);
  EXPECT_EQ(springDay, makeLocal(2024, 3, 31));
}

TEST(DateHelpers, FitHeaderTextKeepsTheWeekAtTheEnd) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(12);
  const QFontMetrics metrics(font);
  const QString text = QStringLiteral("March 25, 2024 - March 31, 2024 Week 13");
  // The limits below are set relative to this measured width, so the test does not depend on exact
  // glyph widths.
  const int full = metrics.horizontalAdvance(text);

  QString fits = text;
  // The limit is inclusive: a text exactly as wide as the room is left whole.
  FitHeaderText(fits, metrics, full);
  EXPECT_EQ(fits, text);

  QString narrower = text;
  FitHeaderText(narrower, metrics, full - 30);
  EXPECT_TRUE(narrower.endsWith(QStringLiteral("...Week 13"))) << narrower.toStdString();
  EXPECT_TRUE(text.startsWith(narrower.left(narrower.indexOf(QStringLiteral("...")))));
  EXPECT_LE(metrics.horizontalAdvance(narrower), full - 30);
  EXPECT_GT(narrower.indexOf(QStringLiteral("...")), 0);  // some of the head is kept

  QString tiny = text;
  // Too narrow even for the dots and the week. The head is dropped entirely, but the week is not
  // cut, so the result may be wider than the room given.
  FitHeaderText(tiny, metrics, 20);
  EXPECT_EQ(tiny, QStringLiteral("...Week 13"));

  QString none = text;
  // With no width at all the text becomes empty, and not even the week is kept.
  FitHeaderText(none, metrics, 0);
  EXPECT_TRUE(none.isEmpty());

  QString noWeek = QStringLiteral("Monday, a very long heading without the word");
  // Without the word there is no tail to protect: the dots go in front and the text stays whole,
  // however little room there is.
  FitHeaderText(noWeek, metrics, 40);
  EXPECT_EQ(noWeek, QStringLiteral("...Monday, a very long heading without the word"));

  // The word is found whatever its case.
  QString lower = QStringLiteral("a long text before the week 9");
  FitHeaderText(lower, metrics, metrics.horizontalAdvance(lower) - 5);
  EXPECT_TRUE(lower.endsWith(QStringLiteral("...week 9"))) << lower.toStdString();
}

TEST(DateHeader, WeekLastDayCountsCalendarDays) {
  testsupport::ZoneGuard zone("Europe/Berlin");
  // The header's texts follow the locale's long date picture, so the English month names below
  // need a fixed locale.
  testsupport::LocaleGuard locale("en_US");
  testkit::PinModuleFonts();
  struct Case {
    int weekStart;
    int y, m, d;
    const char* lastDay;
    const char* week;
  };
  // The last day comes from the calendar week and not from adding six days to the date. 1 January
  // 1970 is a Thursday, so its week ends on Saturday the 3rd or Sunday the 4th, depending on the
  // week start.
  const Case cases[] = {
      // Clocks go back on Sunday 27 October 2024: six days of seconds would end on the
      // Friday.
      {0, 2024, 10, 27, "November 2, 2024", "Week 44"},
      // Spring forward on Sunday 31 March 2024.
      {1, 2024, 3, 25, "March 31, 2024", "Week 13"},
      {0, 2024, 3, 31, "April 6, 2024", "Week 14"},
      // The first week of the desktop's dates is a short one.
      {0, 1970, 1, 1, "January 3, 1970", "Week 1"},
      {1, 1970, 1, 1, "January 4, 1970", "Week 1"},
  };
  CDateHeader header(nullptr, CDateHeader::kWeekStyle);
  // Wide enough that the text is not shortened to fit, which would cut off the last day.
  header.resize(2000, 24);
  for (const Case& c : cases) {
    // One header serves all rows, so the week start has to be in place before SetHeaderDate and
    // until the text has been read.
    WeekStartScope scope(c.weekStart);
    header.SetHeaderDate(c.y, c.m, c.d, 0);
    const QString text = header.HeaderText();
    EXPECT_TRUE(text.contains(QStringLiteral(" - ") + QString::fromLatin1(c.lastDay))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QString::fromLatin1(c.week))) << text.toStdString();
  }
  // The weekday and its comma are taken off the long date picture.
  header.SetHeaderDate(2024, 3, 25, 0);
  EXPECT_FALSE(header.HeaderText().contains(QStringLiteral("Monday")));

  CDateHeader day(nullptr, CDateHeader::kDayStyle);
  day.SetHeaderDate(2024, 3, 25, 1);
  EXPECT_EQ(day.HeaderText(), QStringLiteral("Monday, March 25, 2024"));
  CDateHeader month(nullptr, CDateHeader::kMonthStyle);
  month.SetHeaderDate(2024, 3, 25, 0);
  EXPECT_EQ(month.HeaderText(), QStringLiteral("March, 2024"));
}

// A font given by its cell height takes the largest pixel size whose line fits the cell,
// as counting down from the cell height finds it, for families the font system knows
// under other names and for cells from a few pixels to large ones.
TEST(LogFonts, ACellHeightTakesTheLargestSizeWhoseLineFits) {
  for (const char* family : {"Arial", "MS Sans Serif", "Courier New", "Times New Roman"}) {
    for (int height = 1; height <= 40; ++height) {
      QFont expected(QString::fromLatin1(family));
      expected.setStyleStrategy(QFont::PreferDefault);
      expected.setPixelSize(height);
      // The plain way to the answer, used to check MakeLogFont. It stops at 1 because a pixel size
      // of 0 is not valid, so a cell too small for any line still gets size 1.
      while (expected.pixelSize() > 1 && QFontMetrics(expected).height() > height)
        expected.setPixelSize(expected.pixelSize() - 1);
      const QFont font = calbook::MakeLogFont(QString::fromLatin1(family), height, 400);
      EXPECT_EQ(font.pixelSize(), expected.pixelSize()) << family << ", cell " << height;
    }
  }
  // A negative height is the pixel size itself, not a cell to fit a line into: -9 gives 9
  // directly.
  EXPECT_EQ(calbook::MakeLogFont("Arial", -9, 700).pixelSize(), 9);
  EXPECT_EQ(calbook::MakeLogFont("Arial", -9, 700).weight(), QFont::Bold);
}
