/*
 * Answers day-level questions about local times and prepares fonts and text for narrow headings.
 * The week start is shared state: ReadWeekSettings stores it in the module, and the weekday
 * column, the occurrence in the month and the week number read it from there on each call, so
 * their results change with it.
 */
#include "datehelpers.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "calbookstrings.h"
#include "deskcore/calendar.h"
#include "deskcore/deskmessages.h"
#include "deskcore/intltime.h"
#include "deskcore/options.h"
#include "module.h"

namespace calbook {

void GetWeekSettings(int& weekStart, int& dayStart) {
  if (const CDesktopOptions* options = DeskGetOptions()) {
    weekStart = options->GetWorkWeekBegins();
    dayStart = options->GetWorkDayBegins();
  }
}

// The current settings are loaded first because GetWeekSettings leaves its arguments alone when
// there are no options; the old values are then simply stored again.
void ReadWeekSettings() {
  int weekStart = WeekStart();
  int dayStart = DayStart();
  GetWeekSettings(weekStart, dayStart);
  SetWeekSettings(weekStart, dayStart);
}

int WeekdayColumn(TimeValue t) {
  // Counts Sunday as 1 to Saturday as 7. With a week start of 1, Wednesday is 4 - 1 = 3 and
  // Sunday, equal to the start, wraps to 7. The range 1..7 holds for starts 0 and 1.
  const int n = platform::splitLocal(t).weekday + 1;
  return n == WeekStart() ? 7 : n - WeekStart();
}

int CompareDays(TimeValue a, TimeValue b) {
  const platform::LocalParts pa = platform::splitLocal(a);
  const platform::LocalParts pb = platform::splitLocal(b);
  if (pa.year == pb.year && pa.month == pb.month && pa.day == pb.day) return 0;
  return a < b ? -1 : 1;
}

void WeekdayBit(uint8_t& bit, TimeValue t) {
  bit = static_cast<uint8_t>(1u << platform::splitLocal(t).weekday);
}

// Steps up the calendar grid a week at a time until it leaves the month, counting the steps. If
// the 1st is in cell 3, the 14th is in cell 16: cell 9 is the 7th, cell 2 belongs to the month
// before, so the answer is 2 although the day is in the third row.
void WeekOfMonth(int& n, TimeValue t) {
  n = 0;
  const platform::LocalParts p = platform::splitLocal(t);
  const CCalendar calendar(p.month, p.year, static_cast<short>(WeekStart()));
  int c = calendar.GetIndexFromDay(p.day, p.month);
  if (c < 7) {
    n = 1;
    return;
  }
  for (;;) {
    ++n;
    c -= 7;
    // The test for a negative cell comes first so that MonthOfCell is not asked about a cell
    // before the grid.
    if (c < 0 || calendar.MonthOfCell(c) != p.month) return;
  }
}

int WeekOfYear(const CIntlTime& date) {
  const int year = date.GetYear();
  int dayOfYear = date.GetDay();
  for (int month = 1; month < date.GetMonth(); ++month) dayOfYear += DaysInMonth(month, year);
  const int w = dayOfYear / 7;
  const int j = CIntlTime(year, 1, 1, 0, 0, 0).GetDayOfWeek();
  switch (WeekStart()) {
    case 0:
      return j == 6 ? w : w + 1;
    case 1:
      // With 1 January on a Friday, the first six days (w is 0) count as week 53 of the year
      // before: 1 January 2021 gives 53 and 7 January gives 1.
      if (j == 6) return w == 0 ? 53 : w;
      if (j == 7) return w;
      return w + 1;
    default:
      return w;
  }
}

int DaysInMonth(int month, int year) {
  switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
      return 31;
    case 2:
      // 2028 - 1904 = 124 divides by 4, so February has 29 days. The rule has no century exception
      // and needs none from 1970 to 2031, as 2000 was a leap year.
      return (year - 1904) % 4 == 0 ? 29 : 28;
    default:
      return 30;
  }
}

// Only the year is tested; a month or day out of range passes through unchanged when the year is
// in range.
int ClampDate(int& year, int& month, int& day) {
  if (year < platform::kFirstDesktopYear) {
    year = platform::kFirstDesktopYear;
    month = 1;
    day = 1;
    return 0;
  }
  if (year > platform::kLastDesktopYear) {
    year = platform::kLastDesktopYear;
    month = 12;
    day = 31;
    return 0;
  }
  return 1;
}

void TruncateToDay(TimeValue& t) {
  if (t != 0) t = platform::localMidnight(t);
}

TimeValue AtTime(TimeValue date, int hour, int minute) {
  const platform::LocalParts p = platform::splitLocal(date);
  return platform::makeLocal(p.year, p.month, p.day, hour, minute, 0);
}

QFont MakeLogFont(const QString& family, int height, int weight) {
  QFont font(family);
  font.setWeight(weight >= 700 ? QFont::Bold : QFont::Normal);
  font.setStyleStrategy(QFont::PreferDefault);
  if (height < 0) {
    font.setPixelSize(-height);
  } else if (height > 0) {
    // A cell height: the largest pixel size whose line fits it. Each size measured loads
    // a font, so the search starts where a line is usually 1.15 times the size and moves
    // up or down from there (line heights do not shrink as sizes grow): two sizes measured
    // for the grid's cell of 15 where counting down from 15 measured three.
    const auto fits = [&font, height](int size) {
      font.setPixelSize(size);
      return QFontMetrics(font).height() <= height;
    };
    // For a height of 15 this starts at 300 / 23 = 13. The clamp keeps very small heights from
    // starting at size 0.
    int size = std::clamp(height * 20 / 23, 1, height);
    if (fits(size)) {
      while (size < height && fits(size + 1)) ++size;
    } else {
      while (size > 1 && !fits(size - 1)) --size;
      size = std::max(1, size - 1);
    }
    // The size must be set again because the last size that fits() tried, and left in the font,
    // may be one that was too large.
    font.setPixelSize(size);
  }
  return font;
}

bool ScreenNarrowerThan(int width) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen && screen->geometry().width() < width;
}

int GetScreenLogFont(QFont& font) {
  if (ScreenNarrowerThan(800))
    font = MakeLogFont(QStringLiteral("Small Fonts"), -9, 400);
  else
    font = MakeLogFont(QStringLiteral("Arial"), 15, 400);
  return 1;
}

int TextExtentWidth(const QString& text, const QFontMetrics& metrics) {
  return metrics.horizontalAdvance(text);
}

void FitHeaderText(QString& text, const QFontMetrics& metrics, int width) {
  if (width <= 0) {
    text.clear();
    return;
  }
  if (TextExtentWidth(text, metrics) <= width) return;
  const qsizetype at = text.indexOf(Text(IDS_WEEK_WORD), 0, Qt::CaseInsensitive);
  QString head = at < 0 ? QString() : text.left(at);
  const QString tail = QStringLiteral("...") + (at < 0 ? text : text.mid(at));
  const int tailWidth = TextExtentWidth(tail, metrics);
  // The tail is never cut, so the result can be wider than the width asked for. Without the week
  // word the whole text is the tail and gets the dots in front.
  if (tailWidth >= width) {
    text = tail;
    return;
  }
  while (!head.isEmpty() && TextExtentWidth(head, metrics) > width - tailWidth) head.chop(1);
  text = head + tail;
}

}  // namespace calbook
