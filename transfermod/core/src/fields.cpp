/*
 * Moves single fields between delimited files and memory, and converts their bytes between
 * character sets. SVGetField reads one field as raw bytes, and importText then makes Unicode text
 * of them, as the template scan does with a description. On the way out, CSVSetField and
 * TSVSetField write one field each and leave separators and line ends to the caller. ConvertToANSI
 * and importText call each other for different character sets, so a change to one can alter the
 * other's result.
 */
#include "transfermod/fields.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "csvfield.h"
#include "platform/codepage.h"
#include "svfield.h"
#include "transfermod/transferstrings.h"

// Indexed by the byte less 0x80. Many entries share 0xA0 or 0x86, so a converted text cannot be
// turned back.
const unsigned char kMacintoshToAnsi[128] = {
    0x41, 0xC5, 0xC7, 0xC8, 0xD1, 0xF6, 0xDC, 0xE1, 0xE0, 0xE2, 0xE4, 0xE3, 0xE5, 0xE7, 0xE9, 0xE8,
    0xEA, 0xEB, 0xED, 0xEC, 0xEE, 0xEF, 0xF1, 0xF3, 0xF2, 0xF4, 0xF6, 0xF5, 0xFA, 0xF9, 0xFB, 0xFC,
    0x86, 0xB0, 0xA2, 0xA3, 0xA7, 0x95, 0xB6, 0xDF, 0xAE, 0xA9, 0x99, 0xB4, 0xA8, 0xA0, 0xC6, 0xD8,
    0xA0, 0xB1, 0xA0, 0xA0, 0xA5, 0xB5, 0xA0, 0xA0, 0xA0, 0xA0, 0xA0, 0xAA, 0xBA, 0xA0, 0xE6, 0xF8,
    0xBF, 0xA1, 0xAC, 0xA0, 0x83, 0xA0, 0xA0, 0xAB, 0xBB, 0x85, 0xA0, 0xC0, 0xC3, 0xD5, 0x8C, 0x9C,
    0x96, 0x97, 0x93, 0x94, 0x92, 0x91, 0xF7, 0xA0, 0xFF, 0x9F, 0x86, 0x86, 0x86, 0x86, 0x86, 0x86,
    0x86, 0x86, 0x86, 0x86, 0x86, 0x86, 0x86, 0x86, 0x86, 0x86, 0x86, 0x86, 0x86, 0x86, 0x86, 0x86,
    0x86, 0x86, 0x86, 0x86, 0x86, 0x86, 0x86, 0x86, 0x86, 0x86, 0x86, 0x86, 0x86, 0x86, 0x86, 0x86,
};

namespace {

using transfermod::TextReader;

// Code page 437, 0x80..0xFF.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

}  // namespace

namespace transfermod::detail {

// Records the message and line on the reader and hands back the code, so that a parser can report
// and leave in one return statement.
int badInput(TextReader& in, int line, bool nul) {
  in.setError(line, TransferString(nul ? IDS_NUL_BYTE : IDS_UNCLOSED_QUOTE));
  return SV_BAD_INPUT;
}

}  // namespace transfermod::detail

// Clearing first lets a caller pass the same array for field after field.
int SVGetField(TextReader& reader, QByteArray& text, char separator) {
  text.clear();
  transfermod::detail::ArraySink out{text};
  return transfermod::detail::readField<false>(reader, out, separator);
}

int CSVSetField(transfermod::TextWriter& writer, const QByteArray& text) {
  transfermod::detail::writeCsvField(writer, text.constData(), text.size());
  return 0;
}

// Changes the caller's text as well as writing it: text ends up escaped but without the outer
// quotes, so passing it in again would double its quotes a second time. An empty text writes
// nothing, not even a pair of quotes.
int TSVSetField(transfermod::TextWriter& writer, QByteArray& text) {
  if (text.isEmpty()) return 0;
  QByteArray escaped;
  escaped.reserve(text.size() + 8);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // CR LF must be taken as a pair and its LF skipped, or one line break would become two CRs. A
    // CR on its own falls through to the last branch and is copied.
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      escaped.append('\r');
      ++i;
    } else if (c == '"') {
      escaped.append("\"\"", 2);
    } else if (c == '\t') {
      // A tab is replaced, not escaped, so reading the file back gives a space.
      escaped.append(' ');
    } else if (c == '\n') {
      escaped.append('\r');
    } else {
      escaped.append(c);
    }
  }
  text = escaped;
  writer.put('"');
  writer.write(text);
  writer.put('"');
  return 0;
}

bool IsIgnoredControlByte(unsigned char byte) {
  return transfermod::detail::kUnquoted[byte] == transfermod::detail::kIgnored;
}

// Works in place and returns 0, or 1 with the text untouched for an unknown code. DOS text goes
// through Unicode by way of importText, while importText sends Macintosh text here; routing both
// sets the same way would recurse without end.
int ConvertToANSI(int code, QByteArray& text) {
  switch (code) {
    case CHARSET_ANSI:
      return 0;
    case CHARSET_DOS:
      text = platform::toCp1252(importText(CHARSET_DOS, text, false));
      return 0;
    case CHARSET_MACINTOSH:
      for (char& c : text) {
        // Plain char may be signed; without the cast, high bytes would be negative and never reach
        // the table.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80) c = static_cast<char>(kMacintoshToAnsi[b - 0x80]);
      }
      return 0;
    default:
      return 1;
  }
}

// The UTF-8 flag counts only in the default case: DOS and Macintosh ignore it. Unlike
// ConvertToANSI, an unknown character set is no error here but is read as UTF-8 or Windows-1252.
QString importText(int charset, QByteArrayView bytes, bool fileIsUtf8) {
  switch (charset) {
    case CHARSET_DOS: {
      // Each byte gives exactly one UTF-16 unit, so the length is known beforehand and the loop
      // fills every unit left uninitialized.
      QString out(bytes.size(), Qt::Uninitialized);
      QChar* dst = out.data();
      for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *dst++ = b < 0x80 ? QChar(b) : QChar(kCp437High[b - 0x80]);
      }
      return out;
    }
    case CHARSET_MACINTOSH: {
      // The conversion works in place, so it needs a copy that leaves the viewed bytes alone.
      QByteArray ansi(bytes.data(), bytes.size());
      ConvertToANSI(CHARSET_MACINTOSH, ansi);
      return platform::fromCp1252(ansi);
    }
    default: {
      if (fileIsUtf8) return QString::fromUtf8(bytes);
      // Windows-1252 differs from Latin-1 only in 0x80..0x9F, which most text lacks: the
      // bytes are widened straight into the text, sixteen at a time where the processor
      // can, and only a text that holds one of those bytes is made again by the table.
      // An import makes a text like this for every field of every record.
      const qsizetype n = bytes.size();
      if (n == 0) return QString::fromLatin1(bytes);
      QString out(n, Qt::Uninitialized);
      auto* dst = reinterpret_cast<char16_t*>(out.data());
      // Unsigned, so that 0xE9 widens to 0x00E9 and is not sign-extended to 0xFFE9.
      const auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
      qsizetype i = 0;
#if defined(__SSE2__)
      // Sixteen bytes, then eight, then the last eight again (overlapping what was done,
      // which writes the same characters twice); short texts byte by byte.
      const __m128i zero = _mm_setzero_si128();
      // The top three bits are 100 for 0x80..0x9F alone: 0x93 masks to 0x80 and matches, while
      // 0xA0 and 0xE9 keep 0xA0 and 0xE0 and do not.
      const __m128i topBits = _mm_set1_epi8(static_cast<char>(0xE0));
      const __m128i c1Range = _mm_set1_epi8(static_cast<char>(0x80));
      auto hasC1 = [&](__m128i v) {
        return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, topBits), c1Range));
      };
      for (; n - i >= 16; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        // The half-filled result is dropped and the whole text is decoded again from the source
        // bytes.
        if (hasC1(v)) return platform::fromCp1252(bytes.data(), n);
        // Interleaving with zero bytes puts 0x00 after each byte, which in little-endian order is
        // the same value as a 16-bit unit.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 8), _mm_unpackhi_epi8(v, zero));
      }
      if (i == n) return out;
      if (n >= 8) {
        for (;;) {
          // Stepping back to n - 8 keeps the load inside the text. With n = 21, i is 16 and the
          // load starts at 13, ending exactly at 21; with n = 30 it starts at 16 and then at 22.
          const qsizetype at = std::min(i, n - 8);
          const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + at));
          if (hasC1(v) & 0xFF) return platform::fromCp1252(bytes.data(), n);
          _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + at), _mm_unpacklo_epi8(v, zero));
          if (at + 8 >= n) return out;
          i = at + 8;
        }
      }
#endif
      // With SSE2 only texts under eight bytes get here; without it, this loop does every length.
      for (; i < n; ++i) {
        if ((src[i] & 0xE0) == 0x80) return platform::fromCp1252(bytes.data(), n);
        dst[i] = src[i];
      }
      return out;
    }
  }
}
