/*
 * Turns Qt's date and time formats into the desktop's pictures, prints a CivilTime by such a
 * picture and reads typed dates back. The locale's own formats pass through win32Picture first;
 * the functions that take a picture then walk it by runs of equal letters and step over quoted
 * text with skipQuoted. parseDate goes the other way: it splits the text into numbers and words,
 * looks for a named month, and gives the numbers their meaning by the field order of the short
 * date picture.
 */
#include "deskcore/localeformat.h"

#include <QDate>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace deskcore::localeformat {

// A default-made QLocale is the application's default locale, so a call to QLocale::setDefault
// takes effect with the next call here.
QLocale userLocale() { return QLocale(); }

namespace {

// Index just past a quoted section that starts at i ('' inside stands for one quote).
qsizetype skipQuoted(const QString& s, qsizetype i) {
  // In "'o''clock'" from 0, the doubled quote at 2 and 3 is passed over and the result is 10. A
  // quote that is never closed gives the end of the text, so the callers' loops still finish.
  qsizetype j = i + 1;
  while (j < s.size()) {
    if (s[j] == u'\'') {
      if (j + 1 < s.size() && s[j + 1] == u'\'') {
        j += 2;
        continue;
      }
      return j + 1;
    }
    ++j;
  }
  return j;
}

// At least 1 for an index inside the text, which is what keeps the callers' loops moving.
qsizetype runLength(const QString& s, qsizetype i) {
  qsizetype j = i;
  while (j < s.size() && s[j] == s[i]) ++j;
  return j - i;
}

QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// Whether the picture has the field letter outside its quoted texts.
bool hasField(const QString& picture, QChar letter) {
  for (qsizetype i = 0; i < picture.size();) {
    if (picture[i] == u'\'') {
      i = skipQuoted(picture, i);
      continue;
    }
    if (picture[i] == letter) return true;
    ++i;
  }
  return false;
}

}  // namespace

// Must not be applied twice: in Qt's format t is the time zone, in the result it is the AM/PM
// marker, so a second pass would drop the marker. "h:mm:ss AP t" becomes "h:mm:ss tt".
QString win32Picture(const QString& qt) {
  QString out;
  qsizetype i = 0;
  while (i < qt.size()) {
    const QChar c = qt[i];
    if (c == u'\'') {
      const qsizetype j = skipQuoted(qt, i);
      out += qt.mid(i, j - i);
      i = j;
    } else if (c == u'A' || c == u'a') {
      // Qt writes the marker as one letter or two, and both become "tt". The following P is taken
      // along here, or it would be copied as literal text.
      out += QStringLiteral("tt");
      i += (i + 1 < qt.size() && (qt[i + 1] == u'P' || qt[i + 1] == u'p')) ? 2 : 1;
    } else if (c == u't' || c == u'z') {
      i += runLength(qt, i);
      // Drop the field with the blank or bracket around it.
      while (!out.isEmpty() && (out.back() == u' ' || out.back() == u'(' || out.back() == u'.')) out.chop(1);
      // The opening bracket of a field such as "(t)" has just been cut from out, so its partner is
      // skipped too.
      if (i < qt.size() && qt[i] == u')') ++i;
    } else {
      out += c;
      ++i;
    }
  }
  return out.trimmed();
}

QString shortDatePicture(const QLocale& locale) {
  return win32Picture(locale.dateFormat(QLocale::ShortFormat));
}

QString longDatePicture(const QLocale& locale) {
  return win32Picture(locale.dateFormat(QLocale::LongFormat));
}

// The long format is used because it has the seconds; where it also carries a time zone,
// win32Picture takes that out.
QString timePicture(const QLocale& locale) { return win32Picture(locale.timeFormat(QLocale::LongFormat)); }

QString withoutSeconds(const QString& picture) {
  QString out;
  qsizetype i = 0;
  while (i < picture.size()) {
    const QChar c = picture[i];
    if (c == u'\'') {
      const qsizetype j = skipQuoted(picture, i);
      out += picture.mid(i, j - i);
      i = j;
      continue;
    }
    if (c != u's') {
      out += c;
      ++i;
      continue;
    }
    i += runLength(picture, i);
    // The separator in front of the seconds goes with them ("h:mm:ss" -> "h:mm"); when
    // the seconds carry a unit after them instead ("H時mm分ss秒"), the unit goes.
    qsizetype k = out.size();
    while (k > 0 && !out[k - 1].isLetter() && out[k - 1] != u'\'' && out[k - 1] != u' ') --k;
    if (k < out.size()) {
      out.truncate(k);
    } else {
      // Stops at a field letter, so a field standing directly after the seconds is kept.
      while (i < picture.size() && picture[i].isLetter() &&
             QStringLiteral("dMyghHmst").indexOf(picture[i]) < 0)
        ++i;
    }
  }
  return out.trimmed();
}

// Quoted text counts as part of the separator, without its quotes: "yyyy'年'M" gives "年". The
// result is empty when the picture has none of the letters or nothing follows the first field.
QString separatorAfterFirstField(const QString& picture, const QString& fieldLetters) {
  qsizetype i = 0;
  // Find the first field.
  while (i < picture.size() && !fieldLetters.contains(picture[i])) {
    if (picture[i] == u'\'')
      i = skipQuoted(picture, i);
    else
      ++i;
  }
  if (i >= picture.size()) return {};
  i += runLength(picture, i);
  QString sep;
  while (i < picture.size() && !fieldLetters.contains(picture[i])) {
    if (picture[i] == u'\'') {
      const qsizetype j = skipQuoted(picture, i);
      sep += picture.mid(i + 1, j - i - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
      i = j;
    } else {
      sep += picture[i++];
    }
  }
  return sep;
}

// Judged by the AM/PM marker alone, not by h or H.
bool is24Hour(const QString& picture) { return !hasField(picture, u't'); }

QString formatPicture(const QLocale& locale, const QString& picture, const CivilTime& t) {
  QString out;
  // Many languages change the month's name beside a day: Russian has "март" alone but "5 марта" in
  // a date. Any d field, even a weekday name, selects the form used in dates.
  const bool standaloneMonth = !hasField(picture, u'd');
  const int qtWeekday = t.weekday == 0 ? 7 : t.weekday;  // Qt counts Monday 1 .. Sunday 7
  qsizetype i = 0;
  while (i < picture.size()) {
    const QChar c = picture[i];
    if (c == u'\'') {
      const qsizetype j = skipQuoted(picture, i);
      // Everything after the opening quote is taken and a closing quote cut only if present, so an
      // unclosed text keeps its last letter.
      QString lit = picture.mid(i + 1, j - i - 1);
      if (lit.endsWith(u'\'')) lit.chop(1);
      out += lit.replace(QStringLiteral("''"), QStringLiteral("'"));
      i = j;
      continue;
    }
    const qsizetype n = runLength(picture, i);
    // Hours 0 and 12 both show as 12, and 13 as 1.
    const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
    switch (c.unicode()) {
      case u'd':
        if (n == 1)
          out += QString::number(t.day);
        else if (n == 2)
          out += twoDigits(t.day);
        else if (n == 3)
          out += locale.dayName(qtWeekday, QLocale::ShortFormat);
        else
          out += locale.dayName(qtWeekday, QLocale::LongFormat);
        break;
      case u'M':
        if (n == 1)
          out += QString::number(t.month);
        else if (n == 2)
          out += twoDigits(t.month);
        else if (n == 3)
          out += standaloneMonth ? locale.standaloneMonthName(t.month, QLocale::ShortFormat)
                                 : locale.monthName(t.month, QLocale::ShortFormat);
        else
          out += standaloneMonth ? locale.standaloneMonthName(t.month, QLocale::LongFormat)
                                 : locale.monthName(t.month, QLocale::LongFormat);
        break;
      case u'y':
        // For 2005, y gives "5", yy gives "05" and longer runs give "2005".
        if (n == 1)
          out += QString::number(t.year % 100);
        else if (n == 2)
          out += twoDigits(t.year % 100);
        else
          out += QStringLiteral("%1").arg(t.year, 4, 10, QLatin1Char('0'));
        break;
      case u'g':
        break;  // era: the desktop's dates are all of the current era
      case u'h':
        out += n == 1 ? QString::number(hour12) : twoDigits(hour12);
        break;
      case u'H':
        out += n == 1 ? QString::number(t.hour) : twoDigits(t.hour);
        break;
      case u'm':
        out += n == 1 ? QString::number(t.minute) : twoDigits(t.minute);
        break;
      case u's':
        out += n == 1 ? QString::number(t.second) : twoDigits(t.second);
        break;
      case u't': {
        // Noon counts as PM and midnight as AM.
        const QString marker = t.hour < 12 ? locale.amText() : locale.pmText();
        out += n == 1 ? marker.left(1) : marker;
        break;
      }
      default:
        // Separators and unquoted letters that are no field are copied as often as they stand.
        out += QString(n, c);
        break;
    }
    i += n;
  }
  return out;
}

namespace {

// One piece of a typed date, a number or a word. The digit count is kept beside the value because
// "05" and "2005" differ in what is known about the century, and "005" has the same value as "5".
struct Token {
  bool number = false;
  int value = 0;
  int digits = 0;
  QString word;
};

// Locale names may end in a dot, while a word token holds only letters and marks; without this
// "janv" would not match "janv.".
QString bareName(QString name) {
  while (name.endsWith(u'.')) name.chop(1);
  return name;
}

// Letter runs of a Qt format that are literal text rather than fields ("de", "年").
void collectLiteralWords(const QString& qtFormat, QStringList& words) {
  const QString fields = QStringLiteral("dMyhHmsztaAP");
  QString current;
  auto flush = [&] {
    if (!current.isEmpty()) words << current;
    current.clear();
  };
  for (qsizetype i = 0; i < qtFormat.size(); ++i) {
    const QChar c = qtFormat[i];
    if (c == u'\'') {
      flush();
      const qsizetype j = skipQuoted(qtFormat, i);
      // Quoted text may hold blanks or marks around its words, so "' de '" has to give "de" to
      // match a token.
      for (const QString& w : qtFormat.mid(i + 1, j - i - 2)
                                  .split(QRegularExpression(QStringLiteral("[^\\w]+")), Qt::SkipEmptyParts))
        words << w;
      // The loop's own ++i then lands on the first character after the quote.
      i = j - 1;
    } else if (c.isLetter() && !fields.contains(c)) {
      current += c;
    } else {
      flush();
    }
  }
  flush();
}

// 1 for day, 2 for month, 3 for year, in the order the short date picture has them.
std::vector<int> fieldOrder(const QLocale& locale) {
  const QString picture = shortDatePicture(locale);
  std::vector<int> order;
  for (qsizetype i = 0; i < picture.size();) {
    if (picture[i] == u'\'') {
      i = skipQuoted(picture, i);
      continue;
    }
    int f = 0;
    if (picture[i] == u'd')
      f = 1;
    else if (picture[i] == u'M')
      f = 2;
    else if (picture[i] == u'y')
      f = 3;
    // Only the first appearance counts, so a run such as "yyyy" adds one entry. "M/d/yyyy" gives
    // 2, 1, 3 and "dd.MM.yyyy" gives 1, 2, 3.
    if (f && std::find(order.begin(), order.end(), f) == order.end()) order.push_back(f);
    ++i;
  }
  for (int f : {2, 1, 3})  // a picture lacking a field: month, day, year
    if (std::find(order.begin(), order.end(), f) == order.end()) order.push_back(f);
  return order;
}

// Tries the user's locale first and then the C locale, so English names are understood everywhere.
// Long, short and standalone forms all count, in any case; 0 means that the word is no month.
int monthFromWord(const QLocale& locale, const QString& word) {
  const QLocale c = QLocale::c();
  for (const QLocale* l : {&locale, &c}) {
    for (int m = 1; m <= 12; ++m) {
      for (const QString& name : {l->monthName(m, QLocale::LongFormat), l->monthName(m, QLocale::ShortFormat),
                                  l->standaloneMonthName(m, QLocale::LongFormat),
                                  l->standaloneMonthName(m, QLocale::ShortFormat)}) {
        if (bareName(name).compare(word, Qt::CaseInsensitive) == 0) return m;
      }
    }
  }
  return 0;
}

// Weekday names and the literal words of the locale's formats say nothing that parseDate needs,
// and a weekday is not checked against the date. Any other word makes parseDate give up.
bool isIgnorableWord(const QLocale& locale, const QString& word) {
  const QLocale c = QLocale::c();
  for (const QLocale* l : {&locale, &c}) {
    for (int d = 1; d <= 7; ++d) {
      if (bareName(l->dayName(d, QLocale::LongFormat)).compare(word, Qt::CaseInsensitive) == 0 ||
          bareName(l->dayName(d, QLocale::ShortFormat)).compare(word, Qt::CaseInsensitive) == 0)
        return true;
    }
  }
  QStringList literals;
  collectLiteralWords(locale.dateFormat(QLocale::LongFormat), literals);
  collectLiteralWords(locale.dateFormat(QLocale::ShortFormat), literals);
  for (const QString& w : literals)
    if (w.compare(word, Qt::CaseInsensitive) == 0) return true;
  return false;
}

int maxDay(int month, int year, int yearDigits) {
  if (month == 2 && yearDigits < 3) return 29;  // the century is not known yet
  // The month must already be known to be 1 to 12. Without a full year the length is taken from
  // 2000; a caller that fills in the year has to check 29 February again, as lParseDateString
  // does.
  return QDate(yearDigits >= 3 ? year : 2000, month, 1).daysInMonth();
}

}  // namespace

// Gives nothing unless the whole text is understood. The year is returned as typed, with its digit
// count, and a missing year is allowed; choosing the century or the current year is left to the
// caller.
std::optional<ParsedDate> parseDate(const QLocale& locale, const QString& input) {
  QString text = input.trimmed();
  // A time of day after the date is not part of it.
  static const QRegularExpression trailingTime(
      QStringLiteral("(\\s+|T)\\d{1,2}:\\d{2}(:\\d{2})?(\\s*[A-Za-z.]{1,4})?$"));
  // Otherwise the 14 and 30 of "1998-03-05T14:30" would count as two more numbers and the date
  // would be refused.
  text.remove(trailingTime);

  std::vector<Token> tokens;
  for (qsizetype i = 0; i < text.size();) {
    const QChar c = text[i];
    if (c.isDigit()) {
      Token t;
      t.number = true;
      while (i < text.size() && text[i].isDigit()) {
        // Nine digits always fit an int; a tenth refuses the text before the value could overflow.
        if (++t.digits > 9) return std::nullopt;
        t.value = t.value * 10 + text[i].digitValue();
        ++i;
      }
      tokens.push_back(t);
    } else if (c.isLetter()) {
      // Combining marks stay with their letters, since scripts such as Devanagari write vowels
      // with them and a month name would otherwise fall apart.
      Token t;
      while (i < text.size() && (text[i].isLetter() || text[i].isMark())) t.word += text[i++];
      tokens.push_back(t);
    } else {
      // Separators leave no trace, so "3/5/98", "3-5-98" and "3.5.98" give the same tokens.
      ++i;
    }
  }

  std::vector<Token> numbers;
  int namedMonth = 0;
  for (const Token& t : tokens) {
    if (t.number) {
      numbers.push_back(t);
      continue;
    }
    // Months are tried first, so a short form that a language uses for both a month and a weekday
    // is read as the month.
    if (const int m = monthFromWord(locale, t.word)) {
      if (namedMonth) return std::nullopt;
      namedMonth = m;
    } else if (!isIgnorableWord(locale, t.word)) {
      return std::nullopt;
    }
  }

  // No day or month has three digits or exceeds 31, so "98" and "005" can only be years, while
  // "05" stays open and is settled by the field order.
  auto looksLikeYear = [](const Token& t) { return t.digits >= 3 || t.value > 31; };
  const std::vector<int> order = fieldOrder(locale);
  // fieldOrder always returns all three fields, so both searches find their entry.
  auto before = [&](int a, int b) {
    return std::find(order.begin(), order.end(), a) < std::find(order.begin(), order.end(), b);
  };

  ParsedDate r;
  Token year;
  bool haveYear = false;
  if (namedMonth) {
    r.month = namedMonth;
    if (numbers.size() == 1) {
      // A month and a year without a day, such as "March 1998", is not a date.
      if (looksLikeYear(numbers[0])) return std::nullopt;
      r.day = numbers[0].value;
    } else if (numbers.size() == 2) {
      int dayIndex;
      // "1998 March 5" has its day at index 1 and "March 5, 1998" at index 0. When neither number
      // gives itself away, as in "5 Mar 03", the locale's order of day and year decides.
      if (looksLikeYear(numbers[0]))
        dayIndex = 1;
      else if (looksLikeYear(numbers[1]))
        dayIndex = 0;
      else
        dayIndex = before(1, 3) ? 0 : 1;
      r.day = numbers[dayIndex].value;
      year = numbers[1 - dayIndex];
      haveYear = true;
    } else {
      return std::nullopt;
    }
  } else if (numbers.size() == 3) {
    if (looksLikeYear(numbers[0])) {  // year first, as in 1998-03-05
      year = numbers[0];
      r.month = numbers[1].value;
      r.day = numbers[2].value;
    } else {
      // "3/5/98" is month 3, day 5 under the order 2, 1, 3, but day 3, month 5 under 1, 2, 3.
      int slot = 0;
      for (int f : order) {
        const Token& t = numbers[slot++];
        if (f == 1)
          r.day = t.value;
        else if (f == 2)
          r.month = t.value;
        else
          year = t;
      }
    }
    haveYear = true;
  } else if (numbers.size() == 2) {
    // Two bare numbers are read as day and month only, so "3/1998" is refused.
    if (looksLikeYear(numbers[0]) || looksLikeYear(numbers[1])) return std::nullopt;
    const bool monthFirst = before(2, 1);
    r.month = numbers[monthFirst ? 0 : 1].value;
    r.day = numbers[monthFirst ? 1 : 0].value;
  } else {
    return std::nullopt;
  }
  // Callers test yearDigits to see whether a year was typed, so it is set only here.
  if (haveYear) {
    r.year = year.value;
    r.yearDigits = year.digits;
  }
  // The month has to be checked first, because maxDay builds a date from it.
  if (r.month < 1 || r.month > 12) return std::nullopt;
  if (r.day < 1 || r.day > maxDay(r.month, r.year, r.yearDigits)) return std::nullopt;
  return r;
}

}  // namespace deskcore::localeformat
