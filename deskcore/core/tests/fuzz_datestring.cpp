// Texts from imported files go through the date and amount parsers: any bytes must give
// a date inside the desktop's range or -1, and an amount text or nothing, never a crash.
#include <QLocale>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "deskcore/currency.h"
#include "deskcore/intltime.h"
#include "platform/localtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool pinned = [] {
    setenv("TZ", "Europe/Berlin", 1);
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    return true;
  }();
  (void)pinned;
  if (size > 4096) return 0;
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

  const platform::TimeValue date = lParseDateString(text);
  if (date != -1) {
    const platform::LocalParts p = platform::splitLocal(date);
    if (p.year < platform::kFirstDesktopYear || p.year > platform::kLastDesktopYear || p.hour != 23 ||
        p.minute != 59 || p.second != 59)
      abort();
  }
  CIntlTime t;
  int y = 0, m = 0, d = 0;
  if (t.ParseDateFromFormat(QString(), text, '/', y, m, d) && (m < 1 || m > 12 || d < 1 || d > 31)) abort();

  const QString amount = FormatAmount(text, 1033, 7, 1);
  if (amount.size() > 7) abort();
  (void)csGetLocaleCurrencyFormat(1031, QStringLiteral("EUR"), text, -1, 1);
  return 0;
}
