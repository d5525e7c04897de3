#pragma once
// The locale layer under the date, time and currency helpers: the user's locale
// (QLocale's default, which tests pin with QLocale::setDefault), its pictures in the
// Win32 picture syntax the callers use ("dddd", "MMMM yyyy", "h:mm tt"), a formatter for
// those pictures, and a lenient date-only parser for texts the user types or imports.
#include <QLocale>
#include <QString>
#include <optional>

#include "deskcore/deskcore_core_export.h"

namespace deskcore::localeformat {

DESKCORE_CORE_EXPORT QLocale userLocale();

// A Qt date/time format turned into the Win32 picture syntax (AM/PM marker "tt"; Qt's
// time-zone and millisecond fields have no counterpart and are dropped).
DESKCORE_CORE_EXPORT QString win32Picture(const QString& qtFormat);

DESKCORE_CORE_EXPORT QString shortDatePicture(const QLocale& locale);
DESKCORE_CORE_EXPORT QString longDatePicture(const QLocale& locale);
// The time picture with seconds, as the locale gives it.
DESKCORE_CORE_EXPORT QString timePicture(const QLocale& locale);
// The picture without its seconds field (and the separator in front of it).
DESKCORE_CORE_EXPORT QString withoutSeconds(const QString& picture);

// The characters between the first two fields of a picture ("/" for "M/d/yy").
DESKCORE_CORE_EXPORT QString separatorAfterFirstField(const QString& picture, const QString& fieldLetters);
DESKCORE_CORE_EXPORT bool is24Hour(const QString& timePicture);

struct DESKCORE_CORE_EXPORT CivilTime {
  int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
  int weekday = 6;  // 0 Sunday .. 6 Saturday
};

// Formats by a Win32 picture: d dd ddd dddd, M MM MMM MMMM, y yy yyyy, g gg (era, not
// shown), h hh H HH, m mm, s ss, t tt; 'quoted' text; everything else is copied.
DESKCORE_CORE_EXPORT QString formatPicture(const QLocale& locale, const QString& picture, const CivilTime& t);

struct DESKCORE_CORE_EXPORT ParsedDate {
  int year = 0;
  int month = 0;
  int day = 0;
  int yearDigits = 0;  // digits typed for the year; 0 when the text had no year
};

// Parses a date in the locale's short-date order (numbers with any separators, month
// names, a leading ISO year); weekday names and a trailing time of day are ignored. A
// missing year is left at 0 with yearDigits 0. Refuses month or day out of range.
DESKCORE_CORE_EXPORT std::optional<ParsedDate> parseDate(const QLocale& locale, const QString& text);

}  // namespace deskcore::localeformat
