/*
 * Produces the serial identifier of a registration and remembers it. The kind letter selects the
 * source: the clock (A and C), a settings value (R), or none, with a warning for the developer (M
 * and m). Kind, affixes and settings path must be set before identifier() is first called, because
 * a non-empty result is kept; adopt() puts in an existing identifier instead. made_ records
 * whether a real core was obtained, and mayGoOn() relies on it.
 */
#include "regwizard/wizard/identifier.h"

#include <platform/codepage.h>
#include <platform/messagebox.h>
#include <platform/settings.h>
#include <optional>
#include <random>

#include <regwizard/data/clock.h>

#include <regwizard/enginecore/strings.h>

#include "bytes.h"
#include "logging.h"

namespace regwizard::wizard {
namespace {

QByteArray cut(QByteArrayView text, qsizetype n) {
  return text.first(std::min(text.size(), n)).toByteArray();
}

void developerWarning() {
  platform::MessageBox(nullptr, QString::fromLatin1(engine::fixedText::kMustPutDefine),
                       QString::fromLatin1(engine::fixedText::kDeveloperWarning),
                       platform::MB_OK | platform::MB_TOPMOST);
}

// The value at a settings path ("Key\Sub\Value"), at most 255 bytes; null when a key or
// the text value is missing.
std::optional<QByteArray> settingsValue(const QByteArray& path) {
  const qsizetype last = path.lastIndexOf('\\');
  // Refuses a path without a backslash and one with an empty key. "Key\Sub\Value" splits into the
  // key "Key\Sub" and the name "Value".
  if (last <= 0) return std::nullopt;
  const QString key = platform::fromCp1252(path.left(last));
  const QString name = platform::fromCp1252(path.mid(last + 1));
  const platform::SettingsStore& store = platform::SettingsStore::instance();
  if (store.valueType(key, name) != platform::SettingsValueType::String) return std::nullopt;
  return cut(platform::toCp1252(store.readString(key, name)), SerialMaker::kMaxSettingValue);
}

}  // namespace

SerialMaker::SerialMaker(data::Clock& clock) : clock_(clock), start_(clock.now()) {}

platform::TimeValue SerialMaker::referenceTime() { return platform::makeLocal(1998, 1, 1); }

// Any letter outside A, C, M, R and m becomes A, so a later make() always has a known kind.
void SerialMaker::setKind(char letter) {
  kind_ = (letter == 'A' || letter == 'C' || letter == 'M' || letter == 'R' || letter == 'm') ? letter : 'A';
}

void SerialMaker::setAffixes(QByteArrayView prefix, QByteArrayView suffix) {
  prefix_ = cut(prefix, kMaxAffix);
  suffix_ = cut(suffix, kMaxAffix);
}

void SerialMaker::setSettingsPath(QByteArrayView path) { path_ = cut(path, kMaxPath); }

// Setting made_ lets mayGoOn() succeed without make() having run.
void SerialMaker::adopt(QByteArrayView identifier) {
  identifier_ = cut(identifier, kMaxIdentifier);
  made_ = true;
}

// An empty result is not remembered: the next call runs make() again.
QByteArray SerialMaker::identifier() {
  if (identifier_.isEmpty()) make();
  return identifier_;
}

void SerialMaker::make() {
  QByteArray core;
  switch (kind_) {
    case 'A':
    case 'C': {
      unsigned long n = 0;
      if (kind_ == 'A') {
        // The seconds between construction and this call, reduced to 0 to 999.
        n = static_cast<unsigned long>(clock_.now() - start_) % 1000;
      } else {
        // Seeded with the clock's milliseconds, so the same clock reading gives the same number.
        std::minstd_rand random(static_cast<std::minstd_rand::result_type>(clock_.milliseconds()));
        n = random() % 1000;
      }
      // Seconds since the reference as the unsigned 32-bit number the identifier has
      // always carried, then the three-digit count.
      const auto since = static_cast<uint32_t>(start_ - referenceTime());
      // Both parts are padded with zeros. A start exactly one day after the reference is 86400
      // seconds, and with n = 5 the core becomes 0000864000005.
      core = formatBytes("%09.9lu%04.4lu", static_cast<unsigned long>(since), n);
      made_ = true;
      break;
    }
    case 'M':
    case 'm':
      developerWarning();
      break;
    case 'R':
      if (const std::optional<QByteArray> value = settingsValue(path_)) {
        core = *value;
        made_ = true;
      } else {
        qCInfo(lcWizard) << "The identifier's settings value" << path_ << "is missing";
      }
      break;
    default:
      break;
  }
  // The affixes are added even when no core was obtained, so a non-empty identifier does not prove
  // success; made_ does.
  identifier_ = cut(prefix_ + core + suffix_, kMaxIdentifier);
}

// Kinds M and m never set made_ themselves, so they hold the user back, with the warning repeated,
// unless an identifier was adopted.
bool SerialMaker::mayGoOn() const {
  if (!made_ && (kind_ == 'M' || kind_ == 'm')) developerWarning();
  return kind_ == 0 || made_;
}

}  // namespace regwizard::wizard
