#pragma once
// The comma-separated field writer under CSVSetField, inline for the export writer, which
// writes a million fields for a large table.
#include <QString>
#include <QSysInfo>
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

// Writes an ASCII text as one quoted field, as writeCsvField writes its bytes, with no
// byte copy made first; false, with nothing written, when the text holds a character
// beyond ASCII (its UTF-8 bytes then go through writeCsvField).
inline bool writeCsvAscii(TextWriter& writer, const QString& text) {
  const qsizetype size = text.size();
  char* out = writer.reserve(2 * size + 2);
  if (!out) return true;  // the writer has failed and takes nothing more
  const auto* in = reinterpret_cast<const char16_t*>(text.constData());
  const char16_t* const end = in + size;
  *out++ = '"';
  if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
    // Four characters at a time while they are ASCII and hold no quote and no line feed.
    constexpr uint64_t kOnes = 0x0001000100010001ULL, kHighs = 0x8000800080008000ULL;
    while (end - in >= 4) {
      uint64_t units;
      std::memcpy(&units, in, 8);
      const uint64_t quote = units ^ (kOnes * '"'), lineFeed = units ^ (kOnes * '\n');
      if ((units & 0xFF80FF80FF80FF80ULL) ||
          ((((quote - kOnes) & ~quote) | ((lineFeed - kOnes) & ~lineFeed)) & kHighs))
        break;
      const auto bytes = static_cast<uint32_t>((units & 0xFF) | ((units >> 8) & 0xFF00) |
                                               ((units >> 16) & 0xFF0000) | ((units >> 24) & 0xFF000000));
      std::memcpy(out, &bytes, 4);
      out += 4;
      in += 4;
    }
  }
  for (; in < end; ++in) {
    const char16_t c = *in;
    if (c >= 0x80) return false;
    if (c == '"') {
      *out++ = '"';
    } else if (c == '\n' && TextWriter::lineFeedNeedsCr(out[-1])) {
      *out++ = '\r';
    }
    *out++ = static_cast<char>(c);
  }
  *out++ = '"';
  writer.written(out);
  return true;
}

}  // namespace transfermod::detail
