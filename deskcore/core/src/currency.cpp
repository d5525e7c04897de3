#include "deskcore/currency.h"

#include <QVarLengthArray>
#include <algorithm>
#include <vector>

#include "deskcore/localeformat.h"

namespace {

struct LcidName {
  unsigned id;
  const char* name;
};

// The locale ids the expense currencies and the Parts use, with the locale they name.
constexpr LcidName kLocaleIds[] = {
    {0x0401, "ar_SA"}, {0x0403, "ca_ES"}, {0x0404, "zh_TW"}, {0x0405, "cs_CZ"}, {0x0406, "da_DK"},
    {0x0407, "de_DE"}, {0x0408, "el_GR"}, {0x0409, "en_US"}, {0x040a, "es_ES"}, {0x040b, "fi_FI"},
    {0x040c, "fr_FR"}, {0x040d, "he_IL"}, {0x040e, "hu_HU"}, {0x040f, "is_IS"}, {0x0410, "it_IT"},
    {0x0411, "ja_JP"}, {0x0412, "ko_KR"}, {0x0413, "nl_NL"}, {0x0414, "nb_NO"}, {0x0415, "pl_PL"},
    {0x0416, "pt_BR"}, {0x0418, "ro_RO"}, {0x0419, "ru_RU"}, {0x041a, "hr_HR"}, {0x041b, "sk_SK"},
    {0x041d, "sv_SE"}, {0x041e, "th_TH"}, {0x041f, "tr_TR"}, {0x0421, "id_ID"}, {0x0422, "uk_UA"},
    {0x0424, "sl_SI"}, {0x0425, "et_EE"}, {0x0426, "lv_LV"}, {0x0427, "lt_LT"}, {0x0439, "hi_IN"},
    {0x043e, "ms_MY"}, {0x0804, "zh_CN"}, {0x0807, "de_CH"}, {0x0809, "en_GB"}, {0x080a, "es_MX"},
    {0x080c, "fr_BE"}, {0x0810, "it_CH"}, {0x0813, "nl_BE"}, {0x0814, "nn_NO"}, {0x0816, "pt_PT"},
    {0x0c04, "zh_HK"}, {0x0c07, "de_AT"}, {0x0c09, "en_AU"}, {0x0c0a, "es_ES"}, {0x0c0c, "fr_CA"},
    {0x1004, "zh_SG"}, {0x1009, "en_CA"}, {0x100c, "fr_CH"}, {0x1407, "de_LI"}, {0x1409, "en_NZ"},
    {0x140c, "fr_LU"}, {0x1809, "en_IE"}, {0x1c09, "en_ZA"}, {0x2009, "en_JM"}, {0x4009, "en_IN"},
};

bool isDigitText(QStringView s) {
  for (QChar c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// The locale's currency layout, read off its own currency formatting of 1 and -1 with a
// marker symbol: where the symbol stands, whether a blank separates it, and how a
// negative amount is shown.
struct Layout {
  unsigned positiveOrder = 0;
  unsigned negativeOrder = 1;
};

QString shape(const QString& formatted) {
  QString s;
  bool inNumber = false;
  for (QChar c : formatted) {
    if (c == QChar(0x00A4)) {
      s += u'$';
      inNumber = false;
    } else if (c.isDigit()) {
      if (!inNumber) s += u'N';
      inNumber = true;
    } else if (c == u'-' || c == QChar(0x2212)) {
      s += u'-';
      inNumber = false;
    } else if (c == u'(' || c == u')') {
      s += c;
      inNumber = false;
    } else if (c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F)) {
      if (!s.endsWith(u' ')) s += u' ';
      inNumber = false;
    }
    // Separators inside the number, direction marks and other format characters carry
    // no layout.
  }
  return s.trimmed();
}

constexpr const char* kNegativeShapes[16] = {
    "($N)", "-$N",  "$-N",  "$N-",  "(N$)", "-N$",  "N-$",   "N$-",
    "-N $", "-$ N", "N $-", "$ N-", "$ -N", "N- $", "($ N)", "(N $)",
};

Layout layoutOf(const QLocale& locale) {
  Layout l;
  const QString marker(QChar(0x00A4));
  const QString pos = shape(locale.toCurrencyString(1.0, marker));
  if (pos == QLatin1String("N$"))
    l.positiveOrder = 1;
  else if (pos == QLatin1String("$ N"))
    l.positiveOrder = 2;
  else if (pos == QLatin1String("N $"))
    l.positiveOrder = 3;
  else
    l.positiveOrder = 0;
  const QString neg = shape(locale.toCurrencyString(-1.0, marker));
  static constexpr unsigned kMinusBefore[4] = {1, 5, 9, 8};
  l.negativeOrder = kMinusBefore[l.positiveOrder];
  for (unsigned i = 0; i < 16; ++i)
    if (neg == QLatin1String(kNegativeShapes[i])) l.negativeOrder = i;
  return l;
}

// The size of the last group of digits in the locale's grouping of a large number.
unsigned groupingOf(const QLocale& locale) {
  const QString big = locale.toString(1234567890.0, 'f', 0);
  const QString sep = locale.groupSeparator();
  if (sep.isEmpty()) return 3;
  const qsizetype at = big.lastIndexOf(sep);
  if (at < 0) return 0;
  return static_cast<unsigned>(big.size() - at - sep.size());
}

QString applyNegativeOrder(unsigned order, QStringView n, QStringView sym) {
  const char* shape = kNegativeShapes[order > 15 ? 1 : order];
  QString out;
  out.reserve(n.size() + sym.size() + 4);
  for (const char* c = shape; *c; ++c) {
    if (*c == 'N')
      out += n;
    else if (*c == '$')
      out += sym;
    else
      out += QLatin1Char(*c);
  }
  return out;
}

QString applyPositiveOrder(unsigned order, QString&& n, QStringView sym) {
  // The common case, no symbol before or after the number, makes no new string.
  if (sym.isEmpty() && order <= 1) return std::move(n);
  QString out;
  out.reserve(n.size() + sym.size() + 1);
  switch (order) {
    case 1:
      out += n;
      out += sym;
      break;
    case 2:
      out += sym;
      out += u' ';
      out += n;
      break;
    case 3:
      out += n;
      out += u' ';
      out += sym;
      break;
    default:
      out += sym;
      out += n;
  }
  return out;
}

}  // namespace

QLocale LocaleFromLangId(unsigned langId) {
  // Made once per id: building a locale from its name is slow, and imports and exports
  // ask for the same few currencies' locales on every record.
  thread_local std::vector<std::pair<unsigned, QLocale>> made;
  for (const auto& [id, locale] : made)
    if (id == langId) return locale;
  for (const LcidName& e : kLocaleIds) {
    if (e.id == langId) {
      made.emplace_back(langId, QLocale(QString::fromLatin1(e.name)));
      return made.back().second;
    }
  }
  return deskcore::localeformat::userLocale();
}

namespace {

int currencyDigitsOf(const QLocale& locale) {
  const QString one = locale.toCurrencyString(1.0, QStringLiteral("X"));
  const QString point = locale.decimalPoint();
  const qsizetype at = one.indexOf(point);
  if (at < 0) return 0;
  int n = 0;
  for (qsizetype i = at + point.size(); i < one.size() && one[i].isDigit(); ++i) ++n;
  return n;
}

// A locale's currency format with thousands separator, read off its own formatting of
// sample amounts. That formatting is slow, so each locale's is worked out once (a thread
// keeps the few it met last).
const CurrencyFormat& currencyFormatOf(const QLocale& locale) {
  constexpr size_t kKept = 8;
  thread_local std::vector<std::pair<QLocale, CurrencyFormat>> known;
  for (const auto& [l, format] : known)
    if (l == locale) return format;
  if (known.size() == kKept) known.erase(known.begin());
  CurrencyFormat f;
  const Layout layout = layoutOf(locale);
  f.NumDigits = static_cast<unsigned>(currencyDigitsOf(locale));
  f.LeadingZero = locale.toString(0.5, 'f', 1).startsWith(locale.zeroDigit()) ? 1 : 0;
  f.Grouping = groupingOf(locale);
  f.DecimalSep = locale.decimalPoint();
  f.ThousandSep = locale.groupSeparator();
  f.NegativeOrder = layout.negativeOrder;
  f.PositiveOrder = layout.positiveOrder;
  f.CurrencySymbol = locale.currencySymbol(QLocale::CurrencySymbol);
  known.emplace_back(locale, f);
  return known.back().second;
}

bool hasNonZeroDigit(QStringView digits) {
  for (QChar c : digits)
    if (c >= u'1' && c <= u'9') return true;
  return false;
}

}  // namespace

int CurrencyDigits(const QLocale& locale) { return static_cast<int>(currencyFormatOf(locale).NumDigits); }

void GetDefaultCurrencyFormat(CurrencyFormat& f, int useThousandSep) {
  f = currencyFormatOf(deskcore::localeformat::userLocale());
  if (!useThousandSep) f.ThousandSep.clear();
}

namespace {

// ApplyCurrencyFormat on a view. Imports and exports format an amount for every record,
// so the digits are worked on in one small buffer rather than in many strings.
bool applyCurrencyFormat(QStringView amount, const CurrencyFormat& f, QString& out) {
  if (f.CurrencySymbol.size() > kMaxCurrencySymbol || f.NumDigits > 9 || f.PositiveOrder > 3 ||
      f.NegativeOrder > 15)
    return false;
  QStringView text = amount;
  const bool negative = text.startsWith(u'-');
  if (negative) text = text.mid(1);
  const qsizetype point = text.indexOf(u'.');
  const QStringView integerIn = point < 0 ? text : text.left(point);
  const QStringView fractionIn = point < 0 ? QStringView() : text.mid(point + 1);
  if (!isDigitText(integerIn) || !isDigitText(fractionIn) || (integerIn.isEmpty() && fractionIn.isEmpty()))
    return false;

  // The integer digits, then exactly NumDigits fraction digits, rounded half up.
  const qsizetype fractionDigits = f.NumDigits;
  QVarLengthArray<char16_t, 64> digits;
  for (QChar c : integerIn) digits.append(c.unicode());
  for (qsizetype i = 0; i < fractionDigits; ++i)
    digits.append(i < fractionIn.size() ? fractionIn[i].unicode() : u'0');
  if (fractionIn.size() > fractionDigits && fractionIn[fractionDigits] >= u'5') {
    qsizetype i = digits.size() - 1;
    for (; i >= 0 && digits[i] == u'9'; --i) digits[i] = u'0';
    if (i >= 0)
      ++digits[i];
    else
      digits.insert(digits.begin(), u'1');
  }
  const qsizetype integerEnd = digits.size() - fractionDigits;
  qsizetype integerStart = 0;
  while (integerEnd - integerStart > 1 && digits[integerStart] == u'0') ++integerStart;
  QStringView integer(digits.data() + integerStart, integerEnd - integerStart);
  const QStringView fraction(digits.data() + integerEnd, fractionDigits);
  static const char16_t kZero = u'0';
  if (integer == u"0" && !f.LeadingZero && f.NumDigits > 0) integer = QStringView();
  if (integer.isEmpty() && (f.LeadingZero || f.NumDigits == 0)) integer = QStringView(&kZero, 1);

  QString number;
  number.reserve(integer.size() * 2 + fraction.size() + f.DecimalSep.size());
  const bool grouped = f.Grouping > 0 && !f.ThousandSep.isEmpty();
  const qsizetype group = static_cast<qsizetype>(f.Grouping);
  for (qsizetype i = 0; i < integer.size(); ++i) {
    // A separator before every full group counted from the right.
    if (grouped && i > 0 && (integer.size() - i) % group == 0) number += f.ThousandSep;
    number += integer[i];
  }
  if (f.NumDigits > 0) {
    number += f.DecimalSep;
    number += fraction;
  }
  const bool isZero = !hasNonZeroDigit(integer) && !hasNonZeroDigit(fraction);
  out = negative && !isZero ? applyNegativeOrder(f.NegativeOrder, number, f.CurrencySymbol)
                            : applyPositiveOrder(f.PositiveOrder, std::move(number), f.CurrencySymbol);
  return true;
}

}  // namespace

bool ApplyCurrencyFormat(const QString& amount, const CurrencyFormat& f, QString& out) {
  return applyCurrencyFormat(amount, f, out);
}

QString csGetLocaleCurrencyFormat(unsigned langId, const QString& symbol, const QString& amount, int digits,
                                  int useThousandSep) {
  CurrencyFormat f;
  GetDefaultCurrencyFormat(f, useThousandSep);
  f.DecimalSep = QStringLiteral(".");
  f.CurrencySymbol = symbol;
  if (digits < 0) digits = CurrencyDigits(LocaleFromLangId(langId));
  f.NumDigits = static_cast<unsigned>(digits);

  // The leading run of the number: an optional minus, then digits and points.
  qsizetype end = amount.startsWith(u'-') ? 1 : 0;
  while (end < amount.size() && ((amount[end] >= u'0' && amount[end] <= u'9') || amount[end] == u'.')) ++end;
  QStringView value = QStringView(amount).left(end);
  const qsizetype point = value.indexOf(u'.');
  if (point >= 0) value.truncate(std::min(value.size(), point + 1 + digits));  // cut, not rounded

  QString out;
  if (applyCurrencyFormat(value, f, out)) return out.trimmed();
  f.CurrencySymbol.clear();
  if (!applyCurrencyFormat(value, f, out)) return {};
  while (!out.isEmpty() && out.back().isSpace()) out.chop(1);
  return applyPositiveOrder(f.PositiveOrder, std::move(out), symbol);
}

namespace {
// Index of the first character that is not a digit, after any leading sign or bracket
// (so that a negative amount keeps its sign); -1 when there is none.
qsizetype firstNonDigitAfterDigits(const QString& s) {
  qsizetype i = 0;
  while (i < s.size() && !s[i].isDigit() && (s[i] == u'-' || s[i] == u'(')) ++i;
  for (; i < s.size(); ++i)
    if (!s[i].isDigit()) return i;
  return -1;
}
}  // namespace

QString FormatAmount(QString amount, unsigned langId, int maxLength, int restorePoint) {
  const qsizetype at = firstNonDigitAfterDigits(amount);
  // Only a change makes the text a copy of its own.
  if (at >= 0 && amount.at(at) != u'.') amount[at] = u'.';
  QString result = csGetLocaleCurrencyFormat(langId, QString(), amount, -1, 0);
  if (maxLength > 0) result.truncate(maxLength);
  if (restorePoint) {
    const qsizetype p = firstNonDigitAfterDigits(result);
    if (p >= 0 && result.at(p) != u'.') result[p] = u'.';
  }
  return result;
}

platform::TimeValue lParseDateString(const QString& text) {
  if (text.isEmpty()) return -1;
  const auto parsed = deskcore::localeformat::parseDate(deskcore::localeformat::userLocale(), text);
  if (!parsed) return -1;
  int year = parsed->yearDigits ? parsed->year : platform::splitLocal(platform::currentTime()).year;
  if (year < 38) year += 2000;
  if (year < 100) year += 1900;
  // The desktop keeps dates up to 2031-12-31 only.
  if (year > platform::kLastDesktopYear) year = platform::kLastDesktopYear;
  if (year <= platform::kFirstDesktopYear) year = platform::kFirstDesktopYear;
  if (parsed->day > platform::daysInMonth(year, parsed->month)) return -1;
  return platform::makeLocal(year, parsed->month, parsed->day, 23, 59, 59);
}
