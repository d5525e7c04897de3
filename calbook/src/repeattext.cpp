/*
 * Puts a repeat rule into words using string templates. DescribeRepeat picks a template by kind
 * and interval, prepares the wording of the day and lets FormatRepeatText fill in the
 * placeholders; a weekly rule first builds its list of days through the same formatter.
 * MonthlyWeekOf numbers a date's week in the form DescribeRepeat takes, 0 to 3 for the first to
 * the fourth and 4 for the last. RepeatUnitLabel stands apart and gives just the unit's word.
 */
#include "repeattext.h"

#include <algorithm>

#include "calbookstrings.h"
#include "datehelpers.h"
#include "deskcore/intltime.h"
#include "deskcore/textutil.h"
#include "platform/localtime.h"

namespace calbook {

namespace {

constexpr uint32_t kEveryDayTemplate = IDS_DESC_EVERY_DAY;  // 6700
// Offsets of the templates from 6700.
enum Template : uint32_t {
  // The three templates of a group must stay next to each other in the order One, Other, Every,
  // because ByInterval is given the first and adds 1 or 2.
  kDailyOne = 0,
  kDailyOther = 1,
  kDailyEvery = 2,
  kWeeklyOne = 3,
  kWeeklyOther = 4,
  kWeeklyEvery = 5,
  kLastDay = 6,
  kNextDay = 7,
  kByDateOne = 8,
  kByDateOther = 9,
  kByDateEvery = 10,
  kByDayOne = 11,
  kByDayOther = 12,
  kByDayEvery = 13,
  kYearlyOne = 14,
  kYearlyOther = 15,
  kYearlyEvery = 16,
};

QString Template(uint32_t offset) { return Text(kEveryDayTemplate + offset); }

// One of three templates by the interval: 1, 2 ("other"), or any other.
QString ByInterval(int interval, uint32_t one) {
  // For kWeeklyOne an interval of 2 gives 3 + 1, kWeeklyOther, and 3 gives 3 + 2, kWeeklyEvery; 0
  // also ends up at Every.
  return Template(interval == 1 ? one : interval == 2 ? one + 1 : one + 2);
}

// Replaces the placeholders that start with `stem`; `expand` gives the text of a whole
// placeholder, or a null string when the text at that point is none of them.
template <typename Expand>
void ExpandAll(QString& text, const QString& stem, Expand expand) {
  qsizetype from = 0;
  for (;;) {
    const qsizetype at = text.indexOf(stem, from);
    if (at < 0) return;
    qsizetype length = 0;
    // The view points into text and holds only until the replace below, so expand has to return a
    // string of its own.
    const QString with = expand(QStringView(text).mid(at), length);
    if (with.isNull()) {
      // An unknown placeholder stays in the text, and the search moves past its stem so that it is
      // not found again forever.
      from = at + stem.size();
      continue;
    }
    text.replace(at, length, with);
    // Continues behind the inserted text, so a placeholder inside a replacement is not expanded in
    // the same pass.
    from = at + with.size();
  }
}

QString DayName(int weekday, bool abbreviated) {
  CIntlTime names;
  // Weekdays count from 0 here but from 1 in GetDayName.
  return names.GetDayName(weekday + 1, abbreviated ? 1 : 0);
}

QString WeeklyDayList(uint8_t mask, int weekStart) {
  // Sunday comes last in a week that starts on Monday.
  int order[7];
  // A nonzero week start gives the order 1, 2, 3, 4, 5, 6, 0.
  for (int i = 0; i < 7; ++i) order[i] = weekStart != 0 ? (i + 1) % 7 : i;
  // The count is needed before the list is built: it decides whether names are abbreviated and
  // which day is the last.
  int count = 0;
  for (int d = 0; d < 7; ++d)
    if (mask & (1u << d)) ++count;
  QString list;
  int placed = 0;
  for (int d : order) {
    if (!(mask & (1u << d))) continue;
    const QString name = DayName(d, count > 1);
    if (placed == 0) {
      list += name;
    } else {
      // For Monday, Wednesday and Friday (mask 0x2A) Monday stands alone, Wednesday goes through
      // kNextDay and Friday through kLastDay. With two days, the second uses kLastDay directly.
      QString piece = Template(placed == count - 1 ? kLastDay : kNextDay);
      FormatRepeatText(piece, 0, 0, name);
      list += piece;
    }
    ++placed;
  }
  return list;
}

}  // namespace

QString FormatOrdinal(int n) {
  // Numbers up to 13 have a string each, and negative ones use that of 0. Above that, the last
  // digit's string follows the leading digits: 22 is "2" and then the string for 2.
  if (n <= 13) return Text(IDS_ORDINAL_0 + std::max(n, 0));
  return QString::number(n / 10) + Text(IDS_ORDINAL_0 + n % 10);
}

void FormatRepeatText(QString& text, int every, int dayNumber, const QString& dayText) {
  ExpandAll(text, QStringLiteral("%EVERY"), [&](QStringView at, qsizetype& length) {
    if (at.startsWith(u"%EVERY%")) {
      // The length covers the whole placeholder with both percent signs; a wrong count would leave
      // part of it behind or swallow text after it.
      length = 7;
      return QString::number(every);
    }
    if (at.startsWith(u"%EVERY.O%")) {
      length = 9;
      return FormatOrdinal(every);
    }
    return QString();
  });
  ExpandAll(text, QStringLiteral("%DAY"), [&](QStringView at, qsizetype& length) {
    if (at.startsWith(u"%DAY%")) {
      length = 5;
      return QString::number(dayNumber);
    }
    if (at.startsWith(u"%DAY.O%")) {
      length = 7;
      return FormatOrdinal(dayNumber);
    }
    if (at.startsWith(u"%DAY.S%")) {
      length = 7;
      // Never null: a null answer means "no placeholder here".
      return dayText.isNull() ? QStringLiteral("") : dayText;
    }
    return QString();
  });
}

int MonthlyWeekOf(platform::TimeValue date, bool* fourthIsLast) {
  int n = 0;
  WeekOfMonth(n, date);
  bool ask = false;
  int week = n - 1;
  // Any count from 5 up means the last week.
  if (n >= 5) week = 4;
  if (n == 4) {
    int later = 0;
    // Seven calendar days later (IncrDate: also across a clock change).
    platform::TimeValue weekLater = date;
    IncrDate(weekLater, 7);
    WeekOfMonth(later, weekLater);
    // If the count a week later is 5, a fifth such weekday follows and there is nothing to ask.
    // Any other count means the fourth is also the last; the function still returns 3 and leaves
    // the choice to the caller.
    ask = later != 5;
  }
  if (fourthIsLast) *fourthIsLast = ask;
  return week;
}

QString DescribeRepeat(int kind, int interval, uint8_t weekdayMask, int monthlyWeek,
                       platform::TimeValue startDate, int weekStart) {
  const platform::LocalParts start = platform::splitLocal(startDate);
  QString text;
  switch (kind) {
    case 1:
      text = ByInterval(interval, kDailyOne);
      FormatRepeatText(text, interval, 0, QString());
      break;
    case 2:
      text = ByInterval(interval, kWeeklyOne);
      FormatRepeatText(text, interval, 0, WeeklyDayList(weekdayMask, weekStart));
      break;
    case 3: {
      // Weeks 0 to 3 become the ordinals 1 to 4. The value is not checked, so other numbers would
      // pick some other string.
      const QString week = monthlyWeek == 4 ? Text(IDS_WEEK_LAST) : Text(IDS_ORDINAL_0 + 1 + monthlyWeek);
      text = ByInterval(interval, kByDayOne);
      FormatRepeatText(text, interval, 0, week + QLatin1Char(' ') + DayName(start.weekday, false));
      break;
    }
    case 4:
      text = ByInterval(interval, kByDateOne);
      FormatRepeatText(text, interval, start.day, QString());
      break;
    case 5: {
      CIntlTime date(startDate);
      const QString dayText = date.FormatDate(Text(IDS_DESC_YEARLY_PICTURE));
      text = ByInterval(interval, kYearlyOne);
      FormatRepeatText(text, interval, 0, dayText);
      break;
    }
    // An unknown kind gives an empty text.
    default:
      break;
  }
  return text;
}

QString RepeatUnitLabel(int kind, int interval) {
  // Intervals of 0 or less take the singular too, whereas ByInterval sends them to the Every
  // template.
  const bool one = interval <= 1;
  switch (kind) {
    case 1:
      return Text(one ? IDS_UNIT_DAY : IDS_UNIT_DAYS);
    case 2:
      return Text(one ? IDS_WEEK_WORD : IDS_UNIT_WEEKS);
    case 3:
    case 4:
      return Text(one ? IDS_UNIT_MONTH : IDS_UNIT_MONTHS);
    case 5:
      return Text(one ? IDS_UNIT_YEAR : IDS_UNIT_YEARS);
    default:
      return QString();
  }
}

}  // namespace calbook
