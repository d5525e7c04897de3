/*
 * Pins how CIntlTime formats, stores and parses dates and times. A value is set from parts or from
 * a platform::TimeValue, and the Format and Get calls then render it by the default locale, which
 * a LocaleGuard chooses for each case. The last text made is kept in the object and returned by
 * GetFormat, so the order of calls matters to the tests that read it. Parsing goes the other way
 * and hands back year, month and day through references.
 */
#include <gtest/gtest.h>

#include "deskcore/intltime.h"
#include "platform/localtime.h"
#include "testsupport/zoneguard.h"

using testsupport::LocaleGuard;
using testsupport::ZoneGuard;

// The rows for 1969 and 2032 lie outside the years that lParseDateString allows; CIntlTime formats
// them as they are, without moving them into that range.
TEST(CIntlTime, DateFormatsPerLocale) {
  struct Case {
    const char* locale;
    int y, m, d;
    const char* longDate;
    const char* shortDate;
    const char* dayName;
    const char* monthName;
  } cases[] = {
      {"en_US", 1970, 1, 1, "Thursday, January 1, 1970", "1/1/70", "Thursday", "January"},
      {"en_US", 1969, 12, 31, "Wednesday, December 31, 1969", "12/31/69", "Wednesday", "December"},
      {"en_US", 2031, 12, 31, "Wednesday, December 31, 2031", "12/31/31", "Wednesday", "December"},
      {"en_US", 2032, 2, 29, "Sunday, February 29, 2032", "2/29/32", "Sunday", "February"},
      {"de_DE", 1970, 1, 1, "Donnerstag, 1. Januar 1970", "01.01.70", "Donnerstag", "Januar"},
      {"en_GB", 2031, 3, 9, "Sunday, 9 March 2031", "09/03/2031", "Sunday", "March"},
      {"pt_BR", 2005, 7, 4, "segunda-feira, 4 de julho de 2005", "04/07/2005", "segunda-feira", "julho"},
      {"sv_SE", 1998, 3, 5, "torsdag 5 mars 1998", "1998-03-05", "torsdag", "mars"},
  };
  for (const Case& c : cases) {
    LocaleGuard locale(c.locale);
    CIntlTime t(c.y, c.m, c.d, 10, 0, 0);
    EXPECT_EQ(t.FormatDate(LONG_DATE), QString::fromUtf8(c.longDate)) << c.locale;
    EXPECT_EQ(t.FormatDate(SHORT_DATE), QString::fromUtf8(c.shortDate)) << c.locale;
    EXPECT_EQ(t.FormatDate(DAY_NAME), QString::fromUtf8(c.dayName)) << c.locale;
    EXPECT_EQ(t.FormatDate(MONTH_NAME), QString::fromUtf8(c.monthName)) << c.locale;
    // An unknown type returns the previous result unchanged.
    EXPECT_EQ(t.FormatDate(4), QString::fromUtf8(c.monthName)) << c.locale;
    // GetFormat gives the last rendered text, not the picture it was made from.
    EXPECT_EQ(t.GetFormat(), QString::fromUtf8(c.monthName));
  }
}

// The number of letters chooses the form: M and d give bare numbers, MM and dd two digits, MMM and
// ddd short names, MMMM the full name. Text in single quotes is copied, with a doubled quote
// inside it giving one apostrophe, and a lone t gives just the first letter of AM.
TEST(CIntlTime, PicturesAndNames) {
  LocaleGuard locale("en_US");
  CIntlTime t(2027, 8, 1, 9, 5, 7);
  EXPECT_EQ(t.FormatDate(QStringLiteral("MMMM yyyy")), "August 2027");
  EXPECT_EQ(t.FormatDate(QStringLiteral("MMMM d")), "August 1");
  EXPECT_EQ(t.FormatDate(QStringLiteral("ddd, MMM dd yy")), "Sun, Aug 01 27");
  EXPECT_EQ(t.FormatDate(QStringLiteral("'Week of' d/M/y")), "Week of 1/8/27");
  EXPECT_EQ(t.FormatDate(QStringLiteral("'It''s' hh:mm:ss t")), "It's 09:05:07 A");
  // Days count from 1 for Sunday to 7 for Saturday, and a second argument of 1 asks for the short
  // name. GetDayOfWeek below uses the same numbering.
  EXPECT_EQ(t.GetDayName(1, 0), "Sunday");
  EXPECT_EQ(t.GetDayName(7, 1), "Sat");
  EXPECT_EQ(t.GetDayName(2, 0), "Monday");
  EXPECT_EQ(t.GetMonthName(12, 0), "December");
  EXPECT_EQ(t.GetMonthName(9, 1), "Sep");
  // The name lookups write to the same stored text as FormatDate, so the last of them shows here.
  EXPECT_EQ(t.GetFormat(), "Sep");
  EXPECT_EQ(t.GetDateSeperator(), "/");
  EXPECT_EQ(t.GetTimeSeperator(), ":");
  EXPECT_EQ(t.GetDateFormatA(SHORT_DATE), "M/d/yy");
  EXPECT_EQ(t.GetDateFormatA(LONG_DATE), "dddd, MMMM d, yyyy");
  // Type 7 is unknown and gets the long picture, whereas FormatDate leaves its result alone for an
  // unknown type.
  EXPECT_EQ(t.GetDateFormatA(7), "dddd, MMMM d, yyyy");
  EXPECT_EQ(t.GetTimeFormatA(), "h:mm:ss tt");
  EXPECT_EQ(t.GetDayOfWeek(), 1);

  // t was built under en_US and is not rebuilt, so these answers show that names, pictures and
  // separators are looked up at the time of the call.
  LocaleGuard german("de_DE");
  EXPECT_EQ(t.GetMonthName(3, 1), QString::fromUtf8("März"));
  EXPECT_EQ(t.GetDayName(1, 0), "Sonntag");
  EXPECT_EQ(t.GetDateSeperator(), ".");
  EXPECT_EQ(t.GetDateFormatA(SHORT_DATE), "dd.MM.yy");
  LocaleGuard danish("da_DK");
  EXPECT_EQ(t.GetTimeSeperator(), ".");
}

// On the twelve-hour clock hours 0 and 12 are both written as 12, and 13 becomes 1 PM. The 42
// seconds are part of each value but must not appear in the text.
TEST(CIntlTime, TimeWithTwelveAndTwentyFourHourClocks) {
  struct Case {
    const char* locale;
    int hour, minute;
    const char* text;
    int is24;
  } cases[] = {
      {"en_US", 0, 30, "12:30 AM", 0}, {"en_US", 11, 59, "11:59 AM", 0}, {"en_US", 12, 0, "12:00 PM", 0},
      {"en_US", 13, 5, "1:05 PM", 0},  {"de_DE", 0, 30, "00:30", 1},     {"de_DE", 13, 5, "13:05", 1},
      {"da_DK", 21, 7, "21.07", 1},    {"ja_JP", 9, 5, "9時05分", 1},
  };
  for (const Case& c : cases) {
    LocaleGuard locale(c.locale);
    CIntlTime t(2026, 5, 4, c.hour, c.minute, 42);
    EXPECT_EQ(t.FormatTime(), QString::fromUtf8(c.text)) << c.locale << " " << c.hour;
    EXPECT_EQ(t.Is24HrFormat(), c.is24) << c.locale;
  }
}

TEST(CIntlTime, ValuesAndTimeValues) {
  ZoneGuard zone("America/New_York");
  // A default-constructed value is 30 December 1899, a Saturday, and counts as valid rather than
  // as unset.
  CIntlTime zero;
  EXPECT_EQ(zero.GetYear(), 1899);
  EXPECT_EQ(zero.GetMonth(), 12);
  EXPECT_EQ(zero.GetDay(), 30);
  EXPECT_EQ(zero.GetDayOfWeek(), 7);
  EXPECT_EQ(zero.GetStatus(), CIntlTime::valid);

  // The years straddle both ends of 1970 to 2031, since a time value must come back unchanged on
  // either side of them, through the constructor as well as through assignment.
  for (int year : {1969, 1970, 2031, 2032}) {
    const platform::TimeValue v = platform::makeLocal(year, 7, 4, 18, 30, 0);
    CIntlTime t(v);
    EXPECT_EQ(t.GetYear(), year);
    EXPECT_EQ(t.GetHour(), 18);
    EXPECT_EQ(t.GetTime(), v) << year;
    CIntlTime u;
    u = v;
    EXPECT_EQ(u.GetTime(), v);
  }
  // A spring-forward and a fall-back day keep their wall-clock times.
  for (int day : {8, 1}) {
    // In New York the clocks change on 8 March and 1 November 2026, hence the month chosen from
    // the day.
    const int month = day == 8 ? 3 : 11;
    CIntlTime t(2026, month, day, 12, 0, 0);
    EXPECT_EQ(platform::splitLocal(t.GetTime()).hour, 12);
  }

  CIntlTime bad(2026, 2, 30, 0, 0, 0);
  EXPECT_EQ(bad.GetStatus(), CIntlTime::invalid);
  EXPECT_EQ(bad.GetTime(), -1);
  // SetDateTime returns 1 for a refused date and 0 for an accepted one. Success also clears the
  // invalid status, so an object can be used again after a bad date.
  EXPECT_EQ(bad.SetDateTime(2026, 13, 1, 0, 0, 0), 1);
  EXPECT_EQ(bad.SetDateTime(2026, 12, 1, 0, 0, 0), 0);
  EXPECT_EQ(bad.GetStatus(), CIntlTime::valid);
}

// The object keeps its last text, so this guards against handing out "1/2/26" again once the date
// has changed.
TEST(CIntlTime, SetDateTimeAfterFormattingShowsTheNewDate) {
  LocaleGuard locale("en_US");
  CIntlTime t(2026, 1, 2, 0, 0, 0);
  EXPECT_EQ(t.FormatDate(SHORT_DATE), "1/2/26");
  t.SetDateTime(2027, 3, 4, 0, 0, 0);
  EXPECT_EQ(t.FormatDate(SHORT_DATE), "3/4/27");
}

// The locale decides which number is the month, but a leading four-digit number is taken as the
// year even under en_US. Years come back as written, 98 as 98 and "05" as 5, where
// lParseDateString gives 1998 and 2005. A missing year becomes the current one, and a time after
// the date is ignored. An impossible month such as 13 is refused, not swapped with the day.
TEST(CIntlTime, ParsesDatesInTheLocalesOrder) {
  const int thisYear = platform::splitLocal(platform::currentTime()).year;
  struct Case {
    const char* locale;
    const char* text;
    int ok, year, month, day;
  } cases[] = {
      {"en_US", "3/5/98", 1, 98, 3, 5},
      {"en_US", "3/5/1998", 1, 1998, 3, 5},
      {"en_US", " 03-05-2005 ", 1, 2005, 3, 5},
      {"en_US", "3.5.05", 1, 5, 3, 5},
      {"en_US", "March 5, 1998", 1, 1998, 3, 5},
      {"en_US", "5 Mar 1998", 1, 1998, 3, 5},
      {"en_US", "Thursday, March 5, 1998", 1, 1998, 3, 5},
      {"en_US", "1998-03-05", 1, 1998, 3, 5},
      {"en_US", "3/5/98 10:30 PM", 1, 98, 3, 5},
      {"en_US", "3/5", 1, thisYear, 3, 5},
      {"en_US", "Mar 5", 1, thisYear, 3, 5},
      {"en_US", "2/29/2000", 1, 2000, 2, 29},
      {"en_US", "13/5/98", 0, 0, 0, 0},
      {"en_US", "2/30/98", 0, 0, 0, 0},
      {"en_US", "2/29/1999", 0, 0, 0, 0},
      {"en_US", "4/31/2001", 0, 0, 0, 0},
      {"en_US", "0/5/98", 0, 0, 0, 0},
      {"en_US", "3/5/98/7", 0, 0, 0, 0},
      {"en_US", "hello", 0, 0, 0, 0},
      {"en_US", "5", 0, 0, 0, 0},
      {"en_US", "", 0, 0, 0, 0},
      {"en_US", "March", 0, 0, 0, 0},
      {"en_US", "1234567890123/1/1", 0, 0, 0, 0},
      {"de_DE", "5.3.98", 1, 98, 3, 5},
      {"de_DE", "5. März 1998", 1, 1998, 3, 5},
      {"de_DE", "31.4.98", 0, 0, 0, 0},
      {"en_GB", "05/03/1998", 1, 1998, 3, 5},
      {"pt_BR", "5 de março de 1998", 1, 1998, 3, 5},
      {"sv_SE", "98-03-05", 1, 98, 3, 5},
      {"ja_JP", "1998年3月5日", 1, 1998, 3, 5},
  };
  for (const Case& c : cases) {
    LocaleGuard locale(c.locale);
    CIntlTime t;
    // No date has a part of -7, so any write to the outputs for a refused text is noticed.
    int y = -7, m = -7, d = -7;
    // The separator passed is '/' for every locale, yet texts with points, dashes, spaces or
    // Japanese date signs must parse too.
    const int ok =
        t.ParseDateFromFormat(t.GetDateFormatA(SHORT_DATE), QString::fromUtf8(c.text), '/', y, m, d);
    EXPECT_EQ(ok, c.ok) << c.locale << " '" << c.text << "'";
    if (c.ok) {
      EXPECT_EQ(y, c.year) << c.text;
      EXPECT_EQ(m, c.month) << c.text;
      EXPECT_EQ(d, c.day) << c.text;
    } else {
      EXPECT_EQ(y, -7) << "a refused text leaves the parts alone: " << c.text;
      EXPECT_EQ(m, -7);
      EXPECT_EQ(d, -7);
    }
  }
}
