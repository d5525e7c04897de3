#pragma once
// The comma-separated field writer under CSVSetField, inline for the export writer, which
// writes a million fields for a large table.
#include <QString>
#include <QSysInfo>
#include <QtGlobal>
#include <cstdint>
#include <cstring>

#include "transfermod/textstream.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace transfermod::detail {

// Puts the bytes at out as one quoted field: quotes doubled, a line feed as CR LF. out has
// room for twice the bytes and the two quotes; gives the end of what was put.
inline char* putCsvField(char* out, const char* in, qsizetype size) {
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
  return out;
}

// Writes the bytes as one quoted field.
inline void writeCsvField(TextWriter& writer, const char* in, qsizetype size) {
  if (char* out = writer.reserve(2 * size + 2)) writer.written(putCsvField(out, in, size));
}

#if defined(__SSE2__)
// The byte mask of the UTF-16 units in a register that a field takes as they are: ASCII,
// and no quote and no line feed (two bits a unit).
inline int plainUnitsMask(__m128i units) {
  const __m128i ascii =
      _mm_cmpeq_epi16(_mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xFF80))), _mm_setzero_si128());
  const __m128i special =
      _mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16('"')), _mm_cmpeq_epi16(units, _mm_set1_epi16('\n')));
  return _mm_movemask_epi8(_mm_andnot_si128(special, ascii));
}

// Copies eight units as eight bytes when the field takes them as they are; false, with
// nothing written, otherwise.
inline bool copyPlainUnits8(const char16_t* in, char* out) {
  const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  if (plainUnitsMask(units) != 0xFFFF) return false;
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(units, units));
  return true;
}

// The same for four units.
inline bool copyPlainUnits4(const char16_t* in, char* out) {
  const __m128i units = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in));
  if ((plainUnitsMask(units) & 0xFF) != 0xFF) return false;
  const auto bytes = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(units, units)));
  std::memcpy(out, &bytes, 4);
  return true;
}
#endif

// How many leading units of a text are copied as bytes to out (which has room for them)
// because they need no escape and no encoding; the rest is left to the caller. A block
// may overlap the one before it: both hold the same bytes. Nothing is read past the end.
Q_ALWAYS_INLINE qsizetype copyPlainPrefix(const char16_t* in, qsizetype size, char* out) {
#if defined(__SSE2__)
  if (size >= 8) {
    qsizetype i = 0;
    while (size - i > 8 && copyPlainUnits8(in + i, out + i)) i += 8;
    if (size - i <= 8 && copyPlainUnits8(in + size - 8, out + size - 8)) return size;
    return i;
  }
  if (size >= 4) {
    if (!copyPlainUnits4(in, out)) return 0;
    return copyPlainUnits4(in + size - 4, out + size - 4) ? size : 4;
  }
  return 0;
#else
  qsizetype i = 0;
  if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
    constexpr uint64_t kOnes = 0x0001000100010001ULL, kHighs = 0x8000800080008000ULL;
    for (; size - i >= 4; i += 4) {
      uint64_t units;
      std::memcpy(&units, in + i, 8);
      const uint64_t quote = units ^ (kOnes * '"'), lineFeed = units ^ (kOnes * '\n');
      if ((units & 0xFF80FF80FF80FF80ULL) ||
          ((((quote - kOnes) & ~quote) | ((lineFeed - kOnes) & ~lineFeed)) & kHighs))
        break;
      const auto bytes = static_cast<uint32_t>((units & 0xFF) | ((units >> 8) & 0xFF00) |
                                               ((units >> 16) & 0xFF0000) | ((units >> 24) & 0xFF000000));
      std::memcpy(out + i, &bytes, 4);
    }
  }
  return i;
#endif
}

// Puts UTF-16 units at out in UTF-8, quotes doubled and line feeds as CR LF (out[-1] is
// the byte before them); gives the end of what was put, or null at a surrogate (a
// character beyond the 16-bit range, or half of one). Out of line: most texts are done
// by copyPlainPrefix alone.
Q_NEVER_INLINE inline char* putCsvUnits(char* out, const char16_t* in, const char16_t* end) {
  for (; in < end; ++in) {
    const char16_t c = *in;
    if (c < 0x80) {
      if (c == '"') {
        *out++ = '"';
      } else if (c == '\n' && TextWriter::lineFeedNeedsCr(out[-1])) {
        *out++ = '\r';
      }
      *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
      *out++ = static_cast<char>(0xC0 | (c >> 6));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c >= 0xD800 && c < 0xE000) {
      return nullptr;
    } else {
      *out++ = static_cast<char>(0xE0 | (c >> 12));
      *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Room a text needs as one quoted field: a unit takes at most three bytes (a doubled
// quote or CR LF two), and the two quotes.
inline qsizetype csvTextRoom(const QString& text) { return 3 * text.size() + 2; }

// Puts a text at out (with csvTextRoom bytes of room) as one quoted field in UTF-8: the
// bytes writeCsvField writes for its UTF-8 form, with no copy made first. Gives the end
// of what was put, or null when the text holds a surrogate; its UTF-8 form then goes
// through writeCsvField.
Q_ALWAYS_INLINE char* putCsvText(char* out, const QString& text) {
  const qsizetype size = text.size();
  const auto* in = reinterpret_cast<const char16_t*>(text.constData());
  *out++ = '"';
  const qsizetype plain = copyPlainPrefix(in, size, out);
  out += plain;
  if (plain < size) {
    out = putCsvUnits(out, in + plain, in + size);
    if (!out) return nullptr;
  }
  *out++ = '"';
  return out;
}

}  // namespace transfermod::detail
