/*
 * Pins how money amounts and date texts are read and written under chosen locales.
 * GetDefaultCurrencyFormat fills a CurrencyFormat from the default locale and ApplyCurrencyFormat
 * writes an amount by such a format, while csGetLocaleCurrencyFormat and FormatAmount are given a
 * language id. The default locale and the time zone are process-wide state, so tests set them
 * through a LocaleGuard or ZoneGuard held for the scope that needs them.
 */
#include <gtest/gtest.h>

#include "deskcore/currency.h"
#include "platform/localtime.h"
#include "testsupport/zoneguard.h"

using testsupport::LocaleGuard;
using testsupport::ZoneGuard;

TEST(Currency, DefaultFormatComesFromTheUserLocale) {
  struct Case {
    const char* locale;
    unsigned digits, leadingZero, grouping;
    const char* decimal;
    const char* thousands;
    unsigned negative, positive;
    const char* symbol;
  } cases[] = {
      {"en_US", 2, 1, 3, ".", ",", 0, 0, "$"},
      {"de_DE", 2, 1, 3, ",", ".", 8, 3, "\u20ac"},
      {"fr_FR", 2, 1, 3, ",", "\u202f", 15, 3, "\u20ac"},
      {"nl_NL", 2, 1, 3, ",", ".", 14, 2, "\u20ac"},
      {"pt_BR", 2, 1, 3, ",", ".", 12, 2, "R$"},
      {"ja_JP", 0, 1, 3, ".", ",", 0, 0, "\uffe5"},
      {"en_IN", 2, 1, 3, ".", ",", 0, 0, "\u20b9"},
  };
  for (const Case& c : cases) {
    LocaleGuard locale(c.locale);
    CurrencyFormat f;
    GetDefaultCurrencyFormat(f, 1);
    EXPECT_EQ(f.NumDigits, c.digits) << c.locale;
    EXPECT_EQ(f.LeadingZero, c.leadingZero) << c.locale;
    EXPECT_EQ(f.Grouping, c.grouping) << c.locale;
    EXPECT_EQ(f.DecimalSep, QString::fromUtf8(c.decimal)) << c.locale;
    EXPECT_EQ(f.ThousandSep, QString::fromUtf8(c.thousands)) << c.locale;
    EXPECT_EQ(f.NegativeOrder, c.negative) << c.locale;
    EXPECT_EQ(f.PositiveOrder, c.positive) << c.locale;
    EXPECT_EQ(f.CurrencySymbol, QString::fromUtf8(c.symbol)) << c.locale;
    // The same f is filled again on purpose: with 0 the call must clear the separator that the
    // call with 1 left there.
    GetDefaultCurrencyFormat(f, 0);
    EXPECT_TRUE(f.ThousandSep.isEmpty());
  }
}

// The rows cover positive orders 0 to 3 and negative orders 0 to 15. Amounts come with a point as
// decimal sign whatever DecimalSep says, and are rounded: 999.999 carries into a new group and
// gives 1.000,00. The sign is decided after rounding, so -0.001 becomes zero and is placed by
// positive order 0, not by negative order 8.
TEST(Currency, RecordFormattingPlacesSymbolAndSign) {
  CurrencyFormat f;
  f.NumDigits = 2;
  f.LeadingZero = 1;
  f.Grouping = 3;
  f.DecimalSep = ",";
  f.ThousandSep = ".";
  f.CurrencySymbol = "EUR";
  struct Case {
    unsigned positive, negative;
    const char* amount;
    const char* text;
  } cases[] = {
      {0, 0, "1234567.891", "EUR1.234.567,89"},
      {1, 0, "1234.5", "1.234,50EUR"},
      {2, 0, "12", "EUR 12,00"},
      {3, 0, "0.999", "1,00 EUR"},
      {3, 0, ".5", "0,50 EUR"},
      {0, 0, "-1.5", "(EUR1,50)"},
      {0, 1, "-1.5", "-EUR1,50"},
      {0, 2, "-1.5", "EUR-1,50"},
      {0, 3, "-1.5", "EUR1,50-"},
      {0, 4, "-1.5", "(1,50EUR)"},
      {0, 5, "-1.5", "-1,50EUR"},
      {0, 6, "-1.5", "1,50-EUR"},
      {0, 7, "-1.5", "1,50EUR-"},
      {0, 8, "-1.5", "-1,50 EUR"},
      {0, 9, "-1.5", "-EUR 1,50"},
      {0, 10, "-1.5", "1,50 EUR-"},
      {0, 11, "-1.5", "EUR 1,50-"},
      {0, 12, "-1.5", "EUR -1,50"},
      {0, 13, "-1.5", "1,50- EUR"},
      {0, 14, "-1.5", "(EUR 1,50)"},
      {0, 15, "-1.5", "(1,50 EUR)"},
      {0, 8, "-0.001", "EUR0,00"},
      {0, 8, "999.999", "EUR1.000,00"},
  };
  for (const Case& c : cases) {
    f.PositiveOrder = c.positive;
    f.NegativeOrder = c.negative;
    QString out;
    ASSERT_TRUE(ApplyCurrencyFormat(c.amount, f, out)) << c.amount;
    EXPECT_EQ(out, QString::fromUtf8(c.text)) << c.amount << " orders " << c.positive << "/" << c.negative;
  }
  // PositiveOrder is still 0 from the last row, so the symbol stays in front; only the zero before
  // the separator goes.
  f.LeadingZero = 0;
  QString out;
  ASSERT_TRUE(ApplyCurrencyFormat(".5", f, out));
  EXPECT_EQ(out, "EUR,50");
  // Accepted input is one optional leading minus, digits and at most one point. A trailing sign,
  // an exponent, a space or a lone point refuses the whole text instead of formatting a part of
  // it.
  for (const char* bad : {"", ".", "1.2.3", "abc", "--1", "1-", "1e5", " 1"})
    EXPECT_FALSE(ApplyCurrencyFormat(bad, f, out)) << "'" << bad << "'";
  f.CurrencySymbol = QString(kMaxCurrencySymbol + 1, u'X');
  EXPECT_FALSE(ApplyCurrencyFormat("1", f, out));
}

TEST(Currency, LocaleCurrencyFormatCutsAndPlaces) {
  LocaleGuard locale("en_US");
  struct Case {
    unsigned langId;
    const char* symbol;
    const char* amount;
    int digits, thousands;
    const char* text;
  } cases[] = {
      {1033, "$", "1234.5", -1, 1, "$1,234.50"},
      {1033, "$", "1234.5", -1, 0, "$1234.50"},
      {1033, "$", "1.239", -1, 0, "$1.23"},  // cut, not rounded
      {1033, "$", "1.2", 3, 0, "$1.200"},
      {1041, "", "1234.56", -1, 1, "1,234"},  // the yen has no decimals
      {1033, "", "12.5kg", -1, 0, "12.50"},   // the leading number only
      {1033, "$", "-5.5", -1, 0, "($5.50)"},
      {1033, "", "abc", -1, 0, ""},
      {1033, "", "", -1, 0, ""},
      // A symbol the formatter does not take is placed by the positive order.
      {1033, "Sonderwaehrung", "2", -1, 0, "Sonderwaehrung2.00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(csGetLocaleCurrencyFormat(c.langId, c.symbol, c.amount, c.digits, c.thousands),
              QString::fromUtf8(c.text))
        << c.amount << " " << c.langId;

  LocaleGuard german("de_DE");
  EXPECT_EQ(csGetLocaleCurrencyFormat(1031, "\u20ac", "1234.5", -1, 1), QString::fromUtf8("1.234.50 \u20ac"));
  // The long symbol now follows the number after a space, because the positive order of de_DE is
  // 3; under en_US it was 0, which put the symbol directly in front.
  EXPECT_EQ(csGetLocaleCurrencyFormat(1031, "Sonderwaehrung", "2", -1, 0), "2.00 Sonderwaehrung");
  EXPECT_EQ(csGetLocaleCurrencyFormat(1031, "\u20ac", "-2", -1, 0), QString::fromUtf8("-2.00 \u20ac"));
}

// Under de_DE both "12,5" and "1.239" are read with their sign as the decimal one, and the result
// is written with a point. The language id sets the decimals, so 1041 gives "12". A maxLength of 0
// does not shorten; 4 cuts "12.50" to "12.5", and 7 leaves only the digits "1234567" of the long
// number.
TEST(Currency, FormatAmount) {
  LocaleGuard locale("de_DE");
  struct Case {
    const char* amount;
    unsigned langId;
    int maxLength, restore;
    const char* text;
  } cases[] = {
      {"12,5", 1033, 0, 0, "12.50"},        {"12,5", 1033, 4, 0, "12.5"},    {"12,5", 1031, 7, 1, "12.50"},
      {"12", 1033, 0, 1, "12.00"},          {"1.239", 1033, 0, 0, "1.23"},   {"12,5", 1041, 0, 0, "12"},
      {"123456789", 1033, 7, 1, "1234567"}, {"-12,5", 1033, 0, 1, "-12.50"}, {"abc", 1033, 0, 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatAmount(c.amount, c.langId, c.maxLength, c.restore), QString::fromUtf8(c.text))
        << c.amount << " " << c.langId;
}

TEST(Currency, LocaleIds) {
  EXPECT_EQ(LocaleFromLangId(1033).name(), "en_US");
  EXPECT_EQ(LocaleFromLangId(0x0407).name(), "de_DE");
  EXPECT_EQ(LocaleFromLangId(0x0411).name(), "ja_JP");
  LocaleGuard locale("fr_FR");
  EXPECT_EQ(LocaleFromLangId(LOCALE_USER_DEFAULT).name(), "fr_FR");
  // An id that names no locale falls back to the default one, as LOCALE_USER_DEFAULT does.
  EXPECT_EQ(LocaleFromLangId(0xFFFF).name(), "fr_FR");
  EXPECT_EQ(CurrencyDigits(QLocale("ja_JP")), 0);
  EXPECT_EQ(CurrencyDigits(QLocale("en_US")), 2);
}

// Years outside 1970 to 2031 are moved to the nearer end with month and day kept: 12/31/1969
// becomes 12/31/1970, and 1/1/37 becomes 1/1/2031. Validity is judged after that move. A date
// without a year takes the current one.
TEST(DateStrings, ParseToTheEndOfTheDay) {
  ZoneGuard zone("Europe/Berlin");
  LocaleGuard locale("en_US");
  const int thisYear = platform::splitLocal(platform::currentTime()).year;
  struct Case {
    const char* text;
    int year, month, day;  // 0: -1 expected
  } cases[] = {
      {"3/5/98", 1998, 3, 5},
      {"3/5/05", 2005, 3, 5},
      {"1/1/37", 2031, 1, 1},
      {"3/5/1965", 1970, 3, 5},
      {"12/31/1969", 1970, 12, 31},
      {"1/1/1970", 1970, 1, 1},
      {"12/31/2031", 2031, 12, 31},
      {"6/15/2032", 2031, 6, 15},
      {"6/15/2040", 2031, 6, 15},
      {"3/29/2026", 2026, 3, 29},    // spring forward in this zone
      {"10/25/2026", 2026, 10, 25},  // fall back
      {"7/4", thisYear, 7, 4},
      {"2/29/2040", 0, 0, 0},  // moved to 2031, which has no 29 February
      {"", 0, 0, 0},
      {"tomorrow", 0, 0, 0},
      {"13/1/2001", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const platform::TimeValue v = lParseDateString(c.text);
    if (!c.year) {
      EXPECT_EQ(v, -1) << c.text;
      continue;
    }
    EXPECT_EQ(v, platform::makeLocal(c.year, c.month, c.day, 23, 59, 59)) << c.text;
    const platform::LocalParts p = platform::splitLocal(v);
    EXPECT_EQ(p.year, c.year) << c.text;
    EXPECT_EQ(p.month, c.month);
    EXPECT_EQ(p.day, c.day);
    // 86399 is 23 * 3600 + 59 * 60 + 59, the last second by the wall clock. It is taken from the
    // local parts, so it also holds on the two days when Berlin changes its clocks and the day
    // lasts 23 or 25 hours.
    EXPECT_EQ(p.hour * 3600 + p.minute * 60 + p.second, 86399) << c.text;
  }
}
