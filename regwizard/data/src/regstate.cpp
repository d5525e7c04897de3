/*
 * Formats times as compact local stamps and records a product's registration state in the settings
 * store. recordState() joins a letter and a stamp through stateText() and stores the text under
 * the product code; stampText() also serves the reminders.
 */
#include "regwizard/data/regstate.h"

#include <platform/codepage.h>
#include <platform/settings.h>

#include "logging.h"
#include "regwizard/data/clock.h"

namespace regwizard::data {

// Ten digits, two for each part: 7 March 2031, 09:05 gives 3103070905. The century is dropped.
QByteArray stampText(platform::TimeValue t) {
  const platform::LocalParts parts = platform::splitLocal(t);
  return QString::asprintf("%02d%02d%02d%02d%02d", parts.year % 100, parts.month, parts.day, parts.hour,
                           parts.minute)
      .toLatin1();
}

QByteArray stateText(char letter, platform::TimeValue t) {
  return QByteArray(1, letter) + ' ' + stampText(t);
}

bool recordState(QByteArrayView productCode, char letter, const Clock& clock,
                 std::optional<platform::TimeValue> time) {
  const QByteArray text = stateText(letter, time.value_or(clock.now()));
  platform::SettingsStore& store = platform::SettingsStore::instance();
  if (store.writeString(QString::fromLatin1(places::kRegStatusKey),
                        platform::fromCp1252(productCode.toByteArray()), QString::fromLatin1(text)))
    return true;
  qCWarning(lcData) << "The registration state" << text << "could not be recorded:" << store.errorString();
  return false;
}

}  // namespace regwizard::data
