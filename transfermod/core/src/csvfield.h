#pragma once
// The comma-separated field writer under CSVSetField, inline for the export writer, which
// writes a million fields for a large table.
#include <cstdint>
#include <cstring>

#include "transfermod/textstream.h"

namespace transfermod::detail {

// Writes the bytes as one quoted field: quotes doubled, a line feed as CR LF.
inline void writeCsvField(TextWriter& writer, const char* in, qsizetype size) {
  // At most twice the text, and the two quotes.
  char* out = writer.reserve(2 * size + 2);
  if (!out) return;
  *out++ = '"';
  char before = '"';
  const char* const end = in + size;
  // Eight bytes at a time while they hold no quote and no line feed.
  constexpr uint64_t kOnes = 0x0101010101010101ULL, kHighs = 0x8080808080808080ULL;
  while (end - in >= 8) {
    uint64_t word;
    std::memcpy(&word, in, 8);
    const uint64_t quote = word ^ (kOnes * '"'), lineFeed = word ^ (kOnes * '\n');
    if ((((quote - kOnes) & ~quote) | ((lineFeed - kOnes) & ~lineFeed)) & kHighs) break;
    std::memcpy(out, in, 8);
    out += 8;
    in += 8;
    before = in[-1];
  }
  for (; in < end; ++in) {
    const char c = *in;
    if (c == '"') {
      *out++ = '"';
    } else if (c == '\n' && TextWriter::lineFeedNeedsCr(before)) {
      *out++ = '\r';
    }
    *out++ = c;
    before = c;
  }
  *out++ = '"';
  writer.written(out);
}

}  // namespace transfermod::detail
