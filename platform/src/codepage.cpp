#include "platform/codepage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace platform {
namespace {

// 0x80..0x9F of Windows-1252; the five unassigned bytes map to the C1 control of the
// same value so that every byte round-trips.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

QString fromCp1252(const char* data, qsizetype size) {
  // Every byte but 0x80..0x9F is the Latin-1 character of its value, which Qt widens
  // many bytes at a time; the few others are put right after, passing over eight bytes
  // below 0x80 at a time (a sync converts every text of every record).
  QString out = QString::fromLatin1(data, size);
  const auto* from = reinterpret_cast<const unsigned char*>(data);
  char16_t* to = nullptr;
  for (qsizetype i = 0; i < size;) {
    const qsizetype end = std::min<qsizetype>(size, i + 8);
    if (end - i == 8) {
      uint64_t word;
      std::memcpy(&word, from + i, sizeof word);
      if ((word & 0x8080808080808080u) == 0) {
        i = end;
        continue;
      }
    }
    for (; i < end; ++i) {
      const unsigned b = from[i];
      if (b - 0x80u >= 0x20u) continue;
      if (!to) to = reinterpret_cast<char16_t*>(out.data());
      to[i] = kHigh[b - 0x80];
    }
  }
  return out;
}

QString fromCp1252(const QByteArray& bytes) { return fromCp1252(bytes.constData(), bytes.size()); }

QByteArray toCp1252(const QString& text) {
  QByteArray out(text.size(), Qt::Uninitialized);
  const auto* from = reinterpret_cast<const char16_t*>(text.constData());
  char* to = out.data();
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = from[i];
    char byte = '?';
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      byte = static_cast<char>(c);
    } else {
      for (int k = 0; k < 32; ++k) {
        if (kHigh[k] == c) {
          byte = static_cast<char>(0x80 + k);
          break;
        }
      }
    }
    to[i] = byte;
  }
  return out;
}

}  // namespace platform
