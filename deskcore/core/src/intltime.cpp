/*
 * Holds one local date and time and turns it, or the user's locale names and pictures, into text.
 * Values enter through SetDateTime, which the value constructors and the assignment use too, and
 * m_status records whether m_parts may be formatted. Methods that return a reference all hand out
 * m_strResult, so the next such call on the same object changes the text an earlier reference
 * shows. The locale is asked anew on each call through the localeformat functions.
 */
#include "deskcore/intltime.h"

#include <QDate>

#include "deskcore/localeformat.h"

namespace lf = deskcore::localeformat;

CIntlTime::CIntlTime() = default;

CIntlTime::CIntlTime(platform::TimeValue time) { *this = time; }

CIntlTime::CIntlTime(int year, int month, int day, int hour, int minute, int second) {
  SetDateTime(year, month, day, hour, minute, second);
}

CIntlTime& CIntlTime::operator=(platform::TimeValue time) {
  const platform::LocalParts p = platform::splitLocal(time);
  SetDateTime(p.year, p.month, p.day, p.hour, p.minute, p.second);
  return *this;
}

// Returns 0 on success and 1 on failure. A failure marks the object invalid but leaves m_parts as
// they were. The calendar is checked as well as the ranges: 2024-02-29 passes, 2023-02-29 does
// not.
int CIntlTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
  const bool ok = year >= 100 && year <= 9999 && QDate::isValid(year, month, day) && hour >= 0 &&
                  hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
  if (!ok) {
    m_status = invalid;
    return 1;
  }
  m_parts = Parts{year, month, day, hour, minute, second};
  m_status = valid;
  return 0;
}

int CIntlTime::GetDayOfWeek() const {
  // Qt counts Monday 1 to Sunday 7, and this gives Sunday 1 to Saturday 7: Sunday is 7 % 7 + 1 =
  // 1, Monday 1 % 7 + 1 = 2. GetDayName takes the same numbering.
  return QDate(m_parts.year, m_parts.month, m_parts.day).dayOfWeek() % 7 + 1;
}

platform::TimeValue CIntlTime::GetTime() const {
  if (m_status != valid) return -1;
  return platform::makeLocal(m_parts.year, m_parts.month, m_parts.day, m_parts.hour, m_parts.minute,
                             m_parts.second);
}

const QString& CIntlTime::setResult(const QString& text) {
  m_strResult = text;
  return m_strResult;
}

namespace {
lf::CivilTime civil(int y, int mo, int d, int h, int mi, int s) {
  lf::CivilTime t;
  t.year = y;
  t.month = mo;
  t.day = d;
  t.hour = h;
  t.minute = mi;
  t.second = s;
  // CivilTime counts from Sunday 0, one less than GetDayOfWeek: Sunday is 7 % 7 = 0, Saturday 6.
  t.weekday = QDate(y, mo, d).dayOfWeek() % 7;
  return t;
}
}  // namespace

// The time of day goes along with the date, so a picture may mix date and time fields. An invalid
// object gives an empty text.
const QString& CIntlTime::FormatDate(const QString& picture) {
  if (m_status != valid) return setResult(QString());
  const lf::CivilTime t =
      civil(m_parts.year, m_parts.month, m_parts.day, m_parts.hour, m_parts.minute, m_parts.second);
  return setResult(lf::formatPicture(lf::userLocale(), picture, t));
}

const QString& CIntlTime::FormatDate(FormatType type) {
  const QLocale locale = lf::userLocale();
  switch (type) {
    case LONG_DATE:
      return FormatDate(lf::longDatePicture(locale));
    case SHORT_DATE:
      return FormatDate(lf::shortDatePicture(locale));
    case DAY_NAME:
      return FormatDate(QStringLiteral("dddd"));
    // With no day field in the picture, formatPicture uses the standalone form of the month name.
    case MONTH_NAME:
      return FormatDate(QStringLiteral("MMMM"));
  }
  // Reached only by a value outside the cases above; the text of the last call comes back
  // unchanged.
  return m_strResult;
}

const QString& CIntlTime::FormatTime() {
  if (m_status != valid) return setResult(QString());
  const lf::CivilTime t =
      civil(m_parts.year, m_parts.month, m_parts.day, m_parts.hour, m_parts.minute, m_parts.second);
  const QLocale locale = lf::userLocale();
  // Seconds go together with the mark before them: "h:mm:ss tt" is shown by "h:mm tt".
  return setResult(lf::formatPicture(locale, lf::withoutSeconds(lf::timePicture(locale)), t));
}

int CIntlTime::Is24HrFormat() const { return lf::is24Hour(lf::timePicture(lf::userLocale())) ? 1 : 0; }

const QString& CIntlTime::GetMonthName(int month, int abbreviated) {
  if (month < 1 || month > 12) return setResult(QString());
  return setResult(
      lf::userLocale().monthName(month, abbreviated == 1 ? QLocale::ShortFormat : QLocale::LongFormat));
}

const QString& CIntlTime::GetDayName(int weekday, int abbreviated) {
  if (weekday < 1 || weekday > 7) return setResult(QString());
  const int qtDay = weekday == 1 ? 7 : weekday - 1;  // Qt: Monday 1 .. Sunday 7
  return setResult(
      lf::userLocale().dayName(qtDay, abbreviated == 1 ? QLocale::ShortFormat : QLocale::LongFormat));
}

// Takes what stands between the first two fields of the short date, so "dd.MM.yyyy" gives "."; a
// slash stands in when there is nothing between them.
QString CIntlTime::GetDateSeperator() const {
  const QString sep =
      lf::separatorAfterFirstField(lf::shortDatePicture(lf::userLocale()), QStringLiteral("dMy"));
  return sep.isEmpty() ? QStringLiteral("/") : sep;
}

QString CIntlTime::GetTimeSeperator() const {
  const QString sep = lf::separatorAfterFirstField(lf::timePicture(lf::userLocale()), QStringLiteral("hHms"));
  return sep.isEmpty() ? QStringLiteral(":") : sep;
}

const QString& CIntlTime::GetDateFormatA(FormatType type, int) {
  const QLocale locale = lf::userLocale();
  return setResult(type == SHORT_DATE ? lf::shortDatePicture(locale) : lf::longDatePicture(locale));
}

const QString& CIntlTime::GetTimeFormatA() { return setResult(lf::timePicture(lf::userLocale())); }

// The picture and the separator have no effect: the text is read by the user's locale. A missing
// year becomes the current one, while a short year comes back as typed, 98 as 98. On a return of 0
// the out values are not touched.
int CIntlTime::ParseDateFromFormat(const QString&, const QString& text, char, int& year, int& month,
                                   int& day) {
  const std::optional<lf::ParsedDate> parsed = lf::parseDate(lf::userLocale(), text);
  if (!parsed) return 0;
  year = parsed->yearDigits ? parsed->year : platform::splitLocal(platform::currentTime()).year;
  month = parsed->month;
  day = parsed->day;
  return 1;
}
