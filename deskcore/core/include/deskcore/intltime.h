#pragma once
// A date-time value with formatting by the user's regional settings: long and short
// dates, weekday and month names, the time with or without a 24-hour clock, and the
// locale's separators and pictures. Every date or time the desktop shows or prints goes
// through it. The value is a local calendar date and time (no zone), as the class
// library's OLE date type holds it; the locale is QLocale's default.
#include <QString>
#include <cstdint>

#include "deskcore/deskcore_core_export.h"
#include "platform/localtime.h"

// Date formats of FormatDate.
enum FormatType {
  LONG_DATE = 1,
  SHORT_DATE = 2,
  DAY_NAME = 3,    // full weekday name ("dddd")
  MONTH_NAME = 5,  // full month name ("MMMM")
};

class DESKCORE_CORE_EXPORT CIntlTime {
 public:
  enum DateTimeStatus { valid = 0, invalid = 1 };

  // Day 0 of the date type: 30 December 1899, 00:00.
  CIntlTime();
  // The local date and time of a time value (seconds since 1970).
  explicit CIntlTime(platform::TimeValue time);
  CIntlTime(int year, int month, int day, int hour, int minute, int second);
  CIntlTime(const CIntlTime&) = default;
  CIntlTime& operator=(const CIntlTime&) = default;
  CIntlTime& operator=(platform::TimeValue time);

  // The date type's own operations.
  // Sets the value; out-of-range fields make it invalid (and return 1), as the date
  // type does; 0 on success.
  int SetDateTime(int year, int month, int day, int hour, int minute, int second);
  int SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }
  DateTimeStatus GetStatus() const { return m_status; }
  int GetYear() const { return m_parts.year; }
  int GetMonth() const { return m_parts.month; }
  int GetDay() const { return m_parts.day; }
  int GetHour() const { return m_parts.hour; }
  int GetMinute() const { return m_parts.minute; }
  int GetSecond() const { return m_parts.second; }
  // 1 Sunday .. 7 Saturday.
  int GetDayOfWeek() const;

  // The value's local date and time as a time value; -1 when the value is invalid.
  platform::TimeValue GetTime() const;

  // 1 long date, 2 short date, 3 weekday name, 5 month name; any other type leaves the
  // result string as it was. Returns the result string.
  const QString& FormatDate(FormatType type);
  const QString& FormatDate(int type) { return FormatDate(static_cast<FormatType>(type)); }
  // Formats by a date picture ("MMMM d", "dddd", ...).
  const QString& FormatDate(const QString& picture);
  // The time of day in the locale's time format, without seconds.
  const QString& FormatTime();

  // 1 for a 24-hour clock, 0 for a 12-hour clock.
  int Is24HrFormat() const;
  // Month 1-12; abbreviated when abbreviated is 1.
  const QString& GetMonthName(int month, int abbreviated);
  // Weekday 1 (Sunday) .. 7 (Saturday); abbreviated when abbreviated is 1.
  const QString& GetDayName(int weekday, int abbreviated);
  QString GetDateSeperator() const;
  QString GetTimeSeperator() const;
  // The short date picture for type 2, the long date picture for any other; the int is
  // not used.
  const QString& GetDateFormatA(FormatType type, int unused = 0);
  const QString& GetDateFormatA(int type, int unused = 0) {
    return GetDateFormatA(static_cast<FormatType>(type), unused);
  }
  const QString& GetTimeFormatA();

  // Parses the text as a date only, by the user locale's short-date order; the picture
  // and the separator are not consulted. A text without a year means this year. On
  // success stores year (as typed: "98" gives 98), month and day and returns 1;
  // otherwise returns 0 and leaves them alone.
  int ParseDateFromFormat(const QString& picture, const QString& text, char separator, int& year, int& month,
                          int& day);

  // Formatting reads the calendar fields from the value on every call, so a value set
  // through SetDateTime never shows a stale date; there is nothing to rebuild here.
  void SetupSysTime() {}
  const QString& GetFormat() const { return m_strResult; }

 private:
  struct Parts {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
  };
  const QString& setResult(const QString& text);

  Parts m_parts;
  DateTimeStatus m_status = valid;
  QString m_strResult;
};
