#pragma once
// The stored form of a mail password, shared by the mail conduit and the mail setup
// program: 32 bytes, each XORed with the next value of a seeded generator, placed by a
// table of 32 distinct positions, written as "#n" numbers. It hides the password from a
// glance at sync.ini; it is no encryption. The seed and the table are settings
// (Software\Tredmark\Skiff Desktop\Mail "ScrambleSeed" and "ScrambleTable") with
// compiled-in defaults, read once per scrambler; the generator is the suite's own
// (docs/mail-password.md), so the stored form does not depend on the C library.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

namespace platform {
class SettingsStore;
}

namespace maildir {

class MailPasswordScrambler {
 public:
  static constexpr int kLength = 32;
  // The seed and table from the settings store (the defaults where absent or unusable).
  explicit MailPasswordScrambler(const platform::SettingsStore& settings);
  MailPasswordScrambler(uint32_t seed, const std::array<uint8_t, kLength>& table);

  static uint32_t defaultSeed();
  static std::array<uint8_t, kLength> defaultTable();

  // Plain bytes to the stored text; only the first 32 bytes are kept.
  QString scramble(const QByteArray& password) const;
  // The stored text to plain bytes; a text not in the stored form gives an empty password.
  QByteArray unscramble(const QString& stored) const;

 private:
  uint32_t seed_;
  std::array<uint8_t, kLength> table_;
};

// The generator: state = state * 1103515245 + 12345 (mod 2^32); each value is bits 16-30
// of the new state.
class MailScrambleGenerator {
 public:
  explicit MailScrambleGenerator(uint32_t seed) : state_(seed) {}
  uint32_t next() {
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 16) & 0x7FFF;
  }

 private:
  uint32_t state_;
};

}  // namespace maildir
