#include "expenserecord.h"

#include <algorithm>
#include <cstring>

#include "platform/codepage.h"
#include "platform/localtime.h"

namespace expconduit {

namespace {
constexpr int kFirstYear = 1904;
constexpr int kLastYear = kFirstYear + 0x7F;
}  // namespace

uint16_t packDate(rectables::TimeValue date) {
  if (date >= rectables::maxDate()) return kNoDate;
  const platform::LocalParts p = platform::splitLocal(date);
  const int year = std::clamp(p.year, kFirstYear, kLastYear);
  return uint16_t(((year - kFirstYear) << 9) | (p.month << 5) | p.day);
}

long unpackDate(uint16_t packed, rectables::TimeValue* date) {
  if (packed == kNoDate) {
    *date = rectables::maxDate();
    return 0;
  }
  int year = kFirstYear + (packed >> 9);
  int month = (packed >> 5) & 0x0F;
  int day = packed & 0x1F;
  if (month == 0 || month > 12) month = 12;
  long result = 0;
  if (year < platform::kFirstDesktopYear) {
    year = platform::kFirstDesktopYear;
    result = kMovedTo1970;
  }
  day = std::clamp(day, 1, platform::daysInMonth(year, month));
  *date = platform::makeLocal(year, month, day);
  return result;
}

QByteArray toHandheldText(const QString& text) {
  if (!text.contains(QLatin1Char('\r'))) return platform::toCp1252(text);
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('\r')) {
      if (++i >= text.size()) break;
    }
    out += text[i];
  }
  return platform::toCp1252(out);
}

namespace {

// The UTF-8 form of each byte from 0x80 up, taken once from the platform's character set.
struct HighBytes {
  char utf8[0x80][3];
  uint8_t size[0x80];
};

const HighBytes& highBytes() {
  static const HighBytes table = [] {
    HighBytes t{};
    for (int b = 0x80; b <= 0xFF; ++b) {
      const char byte = char(b);
      const QByteArray utf8 = platform::fromCp1252(&byte, 1).toUtf8();
      // One character of the basic plane: two or three bytes.
      t.size[b - 0x80] = uint8_t(std::min<qsizetype>(utf8.size(), 3));
      std::memcpy(t.utf8[b - 0x80], utf8.constData(), t.size[b - 0x80]);
    }
    return t;
  }();
  return table;
}

// How many bytes at the start are plain ASCII other than the line feed and the NUL: eight
// at a time, then byte by byte from the first word that holds another. One pass finds both
// where a plain text ends and whether it needs converting.
qsizetype plainPrefix(const unsigned char* in, qsizetype size) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  constexpr uint64_t kLineFeeds = 0x0A0A0A0A0A0A0A0Au;
  qsizetype i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, in + i, sizeof word);
    const uint64_t lineFeedsZero = word ^ kLineFeeds;
    // A byte's high bit, or a zero byte of the word or of its line feeds marked.
    if ((word | ((lineFeedsZero - kOnes) & ~lineFeedsZero) | ((word - kOnes) & ~word)) & kHighBits) break;
  }
  while (i < size && in[i] != 0 && in[i] < 0x80 && in[i] != '\n') ++i;
  return i;
}

}  // namespace

QByteArrayView handheldTextUtf8(const char* data, qsizetype size, QByteArray& buffer, qsizetype& taken) {
  const auto* in = reinterpret_cast<const unsigned char*>(data);
  const qsizetype plain = plainPrefix(in, size);
  if (plain == size || in[plain] == 0) {
    taken = plain < size ? plain + 1 : plain;
    return QByteArrayView(data, plain);
  }
  const auto* end = static_cast<const unsigned char*>(std::memchr(in + plain, 0, size_t(size - plain)));
  const qsizetype length = end ? end - in : size;
  taken = end ? length + 1 : length;
  // A byte becomes three bytes at most (a line feed two).
  if (buffer.size() < length * 3) buffer.resize(length * 3);
  char* out = buffer.data();
  std::memcpy(out, data, size_t(plain));
  out += plain;
  const HighBytes& high = highBytes();
  for (qsizetype i = plain; i < length; ++i) {
    const unsigned char c = in[i];
    if (c >= 0x80) {
      std::memcpy(out, high.utf8[c - 0x80], high.size[c - 0x80]);
      out += high.size[c - 0x80];
      continue;
    }
    if (c == '\n') *out++ = '\r';
    *out++ = char(c);
  }
  return QByteArrayView(buffer.constData(), out - buffer.constData());
}

uint16_t DateCache::pack(rectables::TimeValue date) {
  const auto found = packed_.find(date);
  if (found != packed_.end()) return found->second;
  return packed_.emplace(date, packDate(date)).first->second;
}

long DateCache::unpack(uint16_t packed, rectables::TimeValue* date) {
  auto found = unpacked_.find(packed);
  if (found == unpacked_.end()) {
    Unpacked u;
    u.result = unpackDate(packed, &u.date);
    found = unpacked_.emplace(packed, u).first;
  }
  *date = found->second.date;
  return found->second.result;
}

}  // namespace expconduit
