#pragma once
// The field reader under SVGetField, written once for two kinds of output: a QByteArray
// (SVGetField itself) and a buffer with room enough for the whole file (the import
// engine, which also turns every line break into CR LF as it reads, as ExpandCRs does).
#include <QByteArray>
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "transfermod/fields.h"
#include "transfermod/textstream.h"

namespace transfermod::detail {

// Byte classes: where a run of plain bytes stops.
enum : unsigned char { kPlain = 0, kIgnored = 1, kLineEnd = 2, kNul = 3, kQuote = 4, kVerticalTab = 5 };

constexpr std::array<unsigned char, 256> makeClasses(bool quoted, bool expand) {
  std::array<unsigned char, 256> t{};
  for (int b = 0x01; b <= 0x08; ++b) t[b] = kIgnored;
  t[0x0C] = kIgnored;
  for (int b = 0x0E; b <= 0x1A; ++b) t[b] = kIgnored;
  t[0] = kNul;
  t['\r'] = kLineEnd;
  t['\n'] = kLineEnd;
  if (quoted) t['"'] = kQuote;
  if (expand) t['\v'] = kVerticalTab;
  return t;
}
inline constexpr auto kUnquoted = makeClasses(false, false);
inline constexpr auto kQuoted = makeClasses(true, false);
inline constexpr auto kUnquotedExpanding = makeClasses(false, true);
inline constexpr auto kQuotedExpanding = makeClasses(true, true);

// Output into a QByteArray.
struct ArraySink {
  QByteArray& bytes;
  void append(const char* p, qsizetype n) { bytes.append(p, n); }
  void put(char c) { bytes.append(c); }
};

// Output into a buffer the caller made large enough: the file's size plus one byte for
// every CR, LF and vertical tab in it bounds what the expanding reader writes.
struct BufferSink {
  char* at;
  // With takeRecordEnd, a plain record end right after a quoted field (one line break with
  // the next record's first byte after it) is taken with the field and recordEnded set,
  // so that the loader needs no second call to learn of it.
  bool takeRecordEnd = false;
  bool recordEnded = false;
  void append(const char* p, qsizetype n) {
    std::memcpy(at, p, static_cast<size_t>(n));
    at += n;
  }
  void put(char c) { *at++ = c; }
};

// The bytes of a CR LF or LF at `p` when a byte that starts a record follows it, else 0
// (blank lines and blanks that start a line are the full reader's).
inline qsizetype plainLineEnd(const char* p, const char* end) {
  if (end - p < 2) return 0;
  qsizetype size = 0;
  if (p[0] == '\n')
    size = 1;
  else if (p[0] == '\r' && p[1] == '\n')
    size = 2;
  if (size == 0 || end - p <= size) return 0;
  const char next = p[size];
  return next == '\r' || next == '\n' || next == ' ' ? 0 : size;
}

int badInput(TextReader& in, int line, bool nul);

// Copies plain bytes while none of them is below 0x20 (control bytes, line ends) or equal
// to `stop` (the quote, or the separator); gives the first byte not taken. Sixteen bytes
// at a time where the processor has the instructions for it, else eight. Only for the
// buffer sink, which has room for the bytes written at once past the last one taken.
inline const char* copyPlainRun(const char* p, const char* end, BufferSink& out, unsigned char stop) {
#if defined(__SSE2__)
  const __m128i stops = _mm_set1_epi8(static_cast<char>(stop));
  const __m128i lastControl = _mm_set1_epi8(0x1F);
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out.at), bytes);
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, lastControl), bytes);
    const __m128i match = _mm_cmpeq_epi8(bytes, stops);
    const auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, match)));
    if (found) {
      const int taken = __builtin_ctz(found);
      out.at += taken;
      return p + taken;
    }
    p += 16;
    out.at += 16;
  }
#endif
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHighs = 0x8080808080808080ULL;
  const uint64_t stops8 = kOnes * stop;
  while (end - p >= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    std::memcpy(out.at, &word, 8);
    const uint64_t control = (word - kOnes * 0x20) & ~word & kHighs;
    const uint64_t same = word ^ stops8;
    const uint64_t match = (same - kOnes) & ~same & kHighs;
    const uint64_t found = control | match;
    if (!found) {
      p += 8;
      out.at += 8;
      continue;
    }
    // The lowest flag is exact (a borrow only spoils the flags above it).
    const int taken = __builtin_ctzll(found) / 8;
    p += taken;
    out.at += taken;
    break;
  }
  return p;
}

// After a closing quote: drops bytes up to the separator (taken) or a line end (left).
inline int afterClosingQuote(TextReader& in, unsigned char sep) {
  const char* const start = in.cursor();
  const char* p = start;
  const char* const end = in.end();
  while (p < end) {
    const auto b = static_cast<unsigned char>(*p);
    if (b == sep) {
      in.skip(p + 1 - start);
      return SV_FIELD;
    }
    if (b == '\n' || b == '\r') break;
    if (b == 0) {
      in.skip(p - start);
      return badInput(in, in.line(), true);
    }
    ++p;
  }
  in.skip(p - start);
  return SV_FIELD;
}

// The line breaks inside a quoted field, from p (a CR, LF or vertical tab). Without
// `expand` a CR LF pair becomes LF and the rest stays; with it, what the reader would have
// made of the bytes (a pair as LF) goes through ExpandCRs: a CR LF in that, a lone CR, a
// lone LF and a vertical tab each become CR LF. Gives the bytes used; counts lines.
template <bool kExpand, typename Sink>
qsizetype lineBreak(const char* p, const char* end, Sink& out, int& lines) {
  // One byte as the reader gives it: a CR LF pair is one LF.
  auto readerByte = [end](const char* q, qsizetype& used) {
    if (q[0] == '\r' && q + 1 < end && q[1] == '\n') {
      used = 2;
      return '\n';
    }
    used = 1;
    return q[0];
  };
  qsizetype used = 0;
  const char c = readerByte(p, used);
  if (c == '\n' || c == '\r') ++lines;
  if (!kExpand) {
    out.put(c);
    return used;
  }
  if (c == '\r') {
    // A CR and the LF after it are one break, also with dropped control bytes between.
    const char* q = p + used;
    while (q < end && kQuoted[static_cast<unsigned char>(*q)] == kIgnored) ++q;
    qsizetype more = 0;
    if (q < end && readerByte(q, more) == '\n') {
      ++lines;
      used = q + more - p;
    }
  }
  out.put('\r');
  out.put('\n');
  return used;
}

template <bool kExpand, typename Sink>
int readQuoted(TextReader& in, Sink& out, unsigned char sep) {
  const auto& classes = kExpand ? kQuotedExpanding : kQuoted;
  const int openLine = in.line();
  const char* const start = in.cursor();
  const char* const end = in.end();
  const char* p = start;
  const char* run = p;
  int lines = 0;
  while (p < end) {
    if constexpr (std::is_same_v<Sink, BufferSink>) {
      if (p == run) run = p = copyPlainRun(p, end, out, '"');
      if (p == end) break;
    }
    const unsigned char cls = classes[static_cast<unsigned char>(*p)];
    if (cls == kPlain) {
      ++p;
      continue;
    }
    if (p != run) out.append(run, p - run);
    if (cls == kLineEnd || cls == kVerticalTab) {
      p += lineBreak<kExpand>(p, end, out, lines);
    } else if (cls == kQuote) {
      if (p + 1 < end && p[1] == '"') {
        out.put('"');
        p += 2;
      } else if (p + 1 < end && static_cast<unsigned char>(p[1]) == sep) {
        // The usual end: the separator right after the closing quote.
        in.skip(p + 2 - start, lines);
        return SV_FIELD;
      } else {
        in.skip(p + 1 - start, lines);
        return afterClosingQuote(in, sep);
      }
    } else if (cls == kNul) {
      in.skip(p - start, lines);
      return badInput(in, in.line(), true);
    } else {
      ++p;  // an ignored control byte
    }
    run = p;
  }
  in.skip(p - start, lines);
  return badInput(in, openLine, false);
}

template <bool kExpand, typename Sink>
int readUnquoted(TextReader& in, Sink& out, unsigned char sep) {
  const auto& classes = kExpand ? kUnquotedExpanding : kUnquoted;
  const char* const start = in.cursor();
  const char* const end = in.end();
  const char* p = start;
  const char* run = p;
  while (p < end) {
    if constexpr (std::is_same_v<Sink, BufferSink>) {
      if (p == run) run = p = copyPlainRun(p, end, out, sep);
      if (p == end) break;
    }
    const auto b = static_cast<unsigned char>(*p);
    const unsigned char cls = classes[b];
    if (cls == kPlain && b != sep) {
      ++p;
      continue;
    }
    out.append(run, p - run);
    if (b == sep) {
      in.skip(p + 1 - start);
      return SV_FIELD;
    }
    if (cls == kLineEnd) {
      in.skip(p - start);
      return SV_FIELD;
    }
    if (cls == kNul) {
      in.skip(p - start);
      return badInput(in, in.line(), true);
    }
    if (cls == kVerticalTab) {
      out.put('\r');
      out.put('\n');
    }
    ++p;  // an ignored control byte, or the tab just written
    run = p;
  }
  out.append(run, p - run);
  in.skip(p - start);
  return SV_FIELD;
}

// Most quoted fields hold plain bytes only and end at the separator or the line end: taken
// in one run, true. Anything else is left for the full reader, which starts again.
inline bool takePlainQuoted(TextReader& in, BufferSink& out, unsigned char sep) {
  const char* const start = in.cursor();
  const char* const end = in.end();
  if (start == end || *start != '"') return false;
  char* const mark = out.at;
  const char* p = copyPlainRun(start + 1, end, out, '"');
  if (p < end && *p == '"') {
    if (p + 1 < end && static_cast<unsigned char>(p[1]) == sep) {
      in.skip(p + 2 - start);
      return true;
    }
    if (p + 1 == end || p[1] == '\n' || p[1] == '\r') {
      const qsizetype lineEnd = out.takeRecordEnd ? plainLineEnd(p + 1, end) : 0;
      in.skip(p + 1 + lineEnd - start, lineEnd ? 1 : 0);
      out.recordEnded = lineEnd != 0;
      return true;
    }
  }
  out.at = mark;
  return false;
}

template <bool kExpand, typename Sink>
int readOtherField(TextReader& in, Sink& out, unsigned char sep) {
  // Most fields start right away with a quote or a plain byte.
  if (in.cursor() < in.end()) {
    const auto first = static_cast<unsigned char>(*in.cursor());
    if (first == '"') {
      in.skip(1);
      return readQuoted<kExpand>(in, out, sep);
    }
    if (first > ' ' && first != sep) return readUnquoted<kExpand>(in, out, sep);
  }
  int c = in.get();
  while (c == ' ') c = in.get();
  if (c == TextReader::kEnd) return SV_END_OF_FILE;
  if (c == '\n' || c == '\r') {
    // Blank lines and the blanks that start the next line belong to this record end.
    do c = in.get();
    while (c == '\n' || c == '\r' || c == ' ');
    if (c == TextReader::kEnd) return SV_END_OF_FILE;
    in.unget();
    return SV_END_OF_RECORD;
  }
  if (c == 0) return badInput(in, in.line(), true);
  if (c == '"') return readQuoted<kExpand>(in, out, sep);
  if (c == sep) return SV_FIELD;
  in.unget();
  return readUnquoted<kExpand>(in, out, sep);
}

// SVGetField without emptying the output first; with kExpand every line break in the
// field is written as CR LF. Always inlined: the loader runs it for every field, and its
// usual case costs less than a call.
template <bool kExpand, typename Sink>
[[gnu::always_inline]] inline int readField(TextReader& in, Sink& out, char separator) {
  const auto sep = static_cast<unsigned char>(separator);
  if constexpr (std::is_same_v<Sink, BufferSink>) {
    if (takePlainQuoted(in, out, sep)) return SV_FIELD;
  }
  return readOtherField<kExpand>(in, out, sep);
}

}  // namespace transfermod::detail
