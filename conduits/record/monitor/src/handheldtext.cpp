#include "conduitmonitor/handheldtext.h"

#include <QByteArray>
#include <algorithm>
#include <bit>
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
// it changes): eight at a time. One pass finds both where a plain text ends and whether it
// needs converting.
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
    // A byte's high bit, or a zero byte of the word or of its line feeds marked. A zero
    // test can mark a byte above a zero byte too, never one below the first: the lowest
    // mark is the first byte that is not plain (the bytes are little-endian in the word).
    const uint64_t marks =
        (word | ((lineFeedsZero - kOnes) & ~lineFeedsZero) | ((word - kOnes) & ~word)) & kHighBits;
    if (marks) return i + std::countr_zero(marks) / 8;
  }
  while (i < size && in[i] != 0 && in[i] < 0x80 && in[i] != stop) ++i;
  return i;
}

}  // namespace

HandheldTextSpan measureHandheldText(const char* data, qsizetype size, LineFeeds lineFeeds) {
  const auto* in = reinterpret_cast<const unsigned char*>(data);
  HandheldTextSpan span;
  span.plain = plainPrefix(in, size, lineFeeds == LineFeeds::ToCarriageReturnLineFeed);
  if (span.plain == size || in[span.plain] == 0) {
    span.length = span.plain;
  } else {
    const auto* end =
        static_cast<const unsigned char*>(std::memchr(in + span.plain, 0, size_t(size - span.plain)));
    span.length = end ? end - in : size;
  }
  span.taken = span.length < size ? span.length + 1 : span.length;
  return span;
}

qsizetype writeHandheldTextUtf8(const char* data, const HandheldTextSpan& span, LineFeeds lineFeeds,
                                char* out) {
  const bool lineFeedsChange = lineFeeds == LineFeeds::ToCarriageReturnLineFeed;
  const auto* in = reinterpret_cast<const unsigned char*>(data);
  char* const start = out;
  if (span.plain > 0) std::memcpy(out, data, size_t(span.plain));
  out += span.plain;
  const HighBytes& high = highBytes();
  // A byte to convert, then the plain bytes up to the next one as they are.
  for (qsizetype i = span.plain; i < span.length;) {
    const unsigned char c = in[i++];
    if (c >= 0x80) {
      std::memcpy(out, high.utf8[c - 0x80], high.size[c - 0x80]);
      out += high.size[c - 0x80];
    } else {
      if (c == '\n' && lineFeedsChange) *out++ = '\r';
      *out++ = char(c);
    }
    const qsizetype plain = plainPrefix(in + i, span.length - i, lineFeedsChange);
    std::memcpy(out, in + i, size_t(plain));
    out += plain;
    i += plain;
  }
  return out - start;
}

}  // namespace conduitmonitor
