#include "conduitmonitor/handheldtext.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/codepage.h"

namespace conduitmonitor {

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

// How many bytes at the start are plain ASCII other than the NUL (and the line feed, when
// it changes): eight at a time, then byte by byte from the first word that holds another.
// One pass finds both where a plain text ends and whether it needs converting.
qsizetype plainPrefix(const unsigned char* in, qsizetype size, bool lineFeedsChange) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  // Marks the line feeds as zero bytes; when they stay, the NULs a second time.
  const uint64_t lineFeeds = lineFeedsChange ? 0x0A0A0A0A0A0A0A0Au : 0;
  const unsigned char stop = lineFeedsChange ? '\n' : 0;
  qsizetype i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    std::memcpy(&word, in + i, sizeof word);
    const uint64_t lineFeedsZero = word ^ lineFeeds;
    // A byte's high bit, or a zero byte of the word or of its line feeds marked.
    if ((word | ((lineFeedsZero - kOnes) & ~lineFeedsZero) | ((word - kOnes) & ~word)) & kHighBits) break;
  }
  while (i < size && in[i] != 0 && in[i] < 0x80 && in[i] != stop) ++i;
  return i;
}

}  // namespace

QByteArrayView handheldTextUtf8(const char* data, qsizetype size, LineFeeds lineFeeds, QByteArray& buffer,
                                qsizetype& taken) {
  const bool lineFeedsChange = lineFeeds == LineFeeds::ToCarriageReturnLineFeed;
  const auto* in = reinterpret_cast<const unsigned char*>(data);
  const qsizetype plain = plainPrefix(in, size, lineFeedsChange);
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
    if (c == '\n' && lineFeedsChange) *out++ = '\r';
    *out++ = char(c);
  }
  return QByteArrayView(buffer.constData(), out - buffer.constData());
}

}  // namespace conduitmonitor
