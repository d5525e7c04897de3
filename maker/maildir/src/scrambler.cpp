/*
 * Turns a password into a line of '#'-separated numbers and back. Both directions step a generator
 * from the same seed and use the same position table, so text reads back only with the seed and
 * table it was written with. These come from the caller or from the settings, where the built-in
 * values stand in for what is absent or malformed.
 */
#include "maildir/scrambler.h"

#include <QStringList>

#include "platform/settings.h"

namespace maildir {

namespace {

const QString kMailSettingsKey = QStringLiteral("Software\\Tredmark\\Skiff Desktop\\Mail");

// The table as stored: 32 numbers 0-31, each once, separated by commas.
bool parseTable(const QString& text, std::array<uint8_t, MailPasswordScrambler::kLength>* table) {
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() != MailPasswordScrambler::kLength) return false;
  uint32_t seen = 0;
  for (int i = 0; i < MailPasswordScrambler::kLength; ++i) {
    bool ok = false;
    const uint v = parts[i].trimmed().toUInt(&ok);
    // Bit v of seen marks a number already used. The range test comes first because shifting by 32
    // or more is undefined.
    if (!ok || v >= uint(MailPasswordScrambler::kLength) || (seen & (1u << v))) return false;
    seen |= 1u << v;
    (*table)[i] = uint8_t(v);
  }
  return true;
}

}  // namespace

uint32_t MailPasswordScrambler::defaultSeed() { return 0x4D41494Cu; }

std::array<uint8_t, MailPasswordScrambler::kLength> MailPasswordScrambler::defaultTable() {
  return {17, 4, 29, 11, 0, 23, 8,  31, 14, 2,  26, 19, 6,  12, 28, 1,
          21, 9, 30, 15, 3, 24, 18, 7,  27, 13, 5,  20, 10, 25, 16, 22};
}

MailPasswordScrambler::MailPasswordScrambler(uint32_t seed, const std::array<uint8_t, kLength>& table)
    : seed_(seed), table_(table) {}

MailPasswordScrambler::MailPasswordScrambler(const platform::SettingsStore& settings)
    : seed_(defaultSeed()), table_(defaultTable()) {
  if (const std::optional<int32_t> seed =
          settings.readIntIfPresent(kMailSettingsKey, QStringLiteral("ScrambleSeed")))
    seed_ = uint32_t(*seed);
  // Parsed into a local, since a failing parse may have filled part of it already.
  std::array<uint8_t, kLength> table;
  if (parseTable(settings.readString(kMailSettingsKey, QStringLiteral("ScrambleTable")), &table))
    table_ = table;
}

QString MailPasswordScrambler::scramble(const QByteArray& password) const {
  if (password.isEmpty()) return {};
  uint8_t out[kLength] = {};
  MailScrambleGenerator generator(seed_);
  for (int j = 0; j < kLength; ++j) {
    const uint8_t plain = j < password.size() ? uint8_t(password[j]) : 0;
    // With a first draw of 16838 (low byte 198), 'a' (97) gives 97 ^ 198 = 167, stored as 168 at
    // position 17 of the default table. 255 + 1 wraps to 0, which the subtraction in unscramble
    // undoes.
    out[table_[j]] = uint8_t((plain ^ generator.next()) + 1);
  }
  QString text;
  for (uint8_t b : out) text += QLatin1Char('#') + QString::number(b);
  return text;
}

QByteArray MailPasswordScrambler::unscramble(const QString& stored) const {
  if (!stored.startsWith(QLatin1Char('#'))) return {};
  uint8_t in[kLength] = {};
  const QStringList numbers = stored.mid(1).split(QLatin1Char('#'));
  for (int i = 0; i < numbers.size() && i < kLength; ++i) in[i] = uint8_t(numbers[i].toUInt());
  QByteArray plain;
  MailScrambleGenerator generator(seed_);
  for (int j = 0; j < kLength; ++j) plain += char(uint8_t((in[table_[j]] - 1) ^ generator.next()));
  // Shorter passwords were padded with zeros, so the first zero ends the text; a full-length one
  // has none.
  const qsizetype zero = plain.indexOf('\0');
  return zero < 0 ? plain : plain.left(zero);
}

}  // namespace maildir
