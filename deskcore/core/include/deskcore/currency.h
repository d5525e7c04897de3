#pragma once
// Currency amounts and date strings: amounts into the user's currency format, and date
// texts typed or imported by the user into date values.
#include <QLocale>
#include <QString>

#include "deskcore/deskcore_core_export.h"
#include "platform/localtime.h"

// The currency-format record of the platform's currency formatting.
struct DESKCORE_CORE_EXPORT CurrencyFormat {
  unsigned NumDigits = 2;
  unsigned LeadingZero = 1;
  unsigned Grouping = 3;
  QString DecimalSep = QStringLiteral(".");
  QString ThousandSep;
  unsigned NegativeOrder = 1;  // 0..15, the platform's negative currency orders
  unsigned PositiveOrder = 0;  // 0 "$1.1", 1 "1.1$", 2 "$ 1.1", 3 "1.1 $"
  QString CurrencySymbol;
};

// Locale ids as the Parts pass them (Win32 LCIDs such as 1033 for English, United States);
// 0, 1024 (user default) and 2048 (system default) and ids the table does not know give
// the user's locale.
constexpr unsigned LOCALE_USER_DEFAULT = 0x0400;
DESKCORE_CORE_EXPORT QLocale LocaleFromLangId(unsigned langId);
// The number of currency decimals of a locale (2 for the dollar, 0 for the yen).
DESKCORE_CORE_EXPORT int CurrencyDigits(const QLocale& locale);

// Fills the record from the user's locale; the thousands separator only when
// useThousandSep is non-zero.
DESKCORE_CORE_EXPORT void GetDefaultCurrencyFormat(CurrencyFormat& format, int useThousandSep);

// The amount (digits, at most one ".", optionally a leading "-") formatted by the record:
// rounded to its digits, grouped, with the symbol placed by the positive or negative
// order. Fails (false) on a text that is no such number, or on a symbol longer than
// kMaxCurrencySymbol characters, as the platform's formatter does.
constexpr int kMaxCurrencySymbol = 12;
DESKCORE_CORE_EXPORT bool ApplyCurrencyFormat(const QString& amount, const CurrencyFormat& format,
                                              QString& out);

// The amount in the user's currency format with "." as decimal point and the given
// symbol; digits below 0 take the currency digits of the given locale. Extra decimals
// are cut, not rounded. An amount that cannot be formatted gives an empty text.
DESKCORE_CORE_EXPORT QString csGetLocaleCurrencyFormat(unsigned langId, const QString& symbol,
                                                       const QString& amount, int digits, int useThousandSep);

// The amount with its first non-digit taken as the decimal point, formatted with the
// locale's currency digits, no symbol and no thousands separator, cut to maxLength when
// that is above 0; restorePoint writes the decimal point back as ".".
DESKCORE_CORE_EXPORT QString FormatAmount(QString amount, unsigned langId, int maxLength, int restorePoint);

// A date text in the user locale's short-date order to the time value of that day at
// 23:59:59 local time; -1 for an empty or unreadable text. A missing year means this
// year; years below 38 are 20xx, below 100 19xx, and the year is then held within the
// desktop's range 1970..2031 (month and day kept).
DESKCORE_CORE_EXPORT platform::TimeValue lParseDateString(const QString& text);
