#include "transfermod/fields.h"

#include <array>
#include <cstring>

#include "platform/codepage.h"
#include "svfield.h"
#include "transfermod/transferstrings.h"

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

// Byte classes of the field scanner: where a run of plain bytes stops.
enum : unsigned char { kPlain = 0, kIgnored = 1, kLineEnd = 2, kNul = 3, kQuote = 4 };

constexpr std::array<unsigned char, 256> makeClasses(bool quoted) {
  std::array<unsigned char, 256> t{};
  for (int b = 0x01; b <= 0x08; ++b) t[b] = kIgnored;
  t[0x0C] = kIgnored;
  for (int b = 0x0E; b <= 0x1A; ++b) t[b] = kIgnored;
  t[0] = kNul;
  t['\r'] = kLineEnd;
  t['\n'] = kLineEnd;
  if (quoted) t['"'] = kQuote;
  return t;
}
constexpr auto kUnquoted = makeClasses(false);
constexpr auto kQuoted = makeClasses(true);

int badInput(TextReader& in, int line, uint32_t reason) {
  in.setError(line, TransferString(reason));
  return SV_BAD_INPUT;
}

// After a closing quote: drops bytes up to the separator (taken) or a line end (left).
int afterClosingQuote(TextReader& in, unsigned char sep) {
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
      return badInput(in, in.line(), IDS_NUL_BYTE);
    }
    ++p;
  }
  in.skip(p - start);
  return SV_FIELD;
}

int readQuoted(TextReader& in, QByteArray& out, unsigned char sep) {
  const int openLine = in.line();
  const char* const start = in.cursor();
  const char* const end = in.end();
  const char* p = start;
  const char* run = p;
  int lines = 0;
  while (p < end) {
    const auto b = static_cast<unsigned char>(*p);
    const unsigned char cls = kQuoted[b];
    if (cls == kPlain) {
      ++p;
      continue;
    }
    if (cls == kLineEnd) {
      ++lines;
      if (b == '\r' && p + 1 < end && p[1] == '\n') {
        // The pair reaches the field as one line feed.
        out.append(run, p - run);
        run = p + 1;
        p += 2;
      } else {
        ++p;
      }
      continue;
    }
    out.append(run, p - run);
    if (cls == kQuote) {
      if (p + 1 < end && p[1] == '"') {
        out.append('"');
        p += 2;
        run = p;
        continue;
      }
      in.skip(p + 1 - start, lines);
      return afterClosingQuote(in, sep);
    }
    if (cls == kNul) {
      in.skip(p - start, lines);
      return badInput(in, in.line(), IDS_NUL_BYTE);
    }
    ++p;  // an ignored control byte
    run = p;
  }
  in.skip(p - start, lines);
  return badInput(in, openLine, IDS_UNCLOSED_QUOTE);
}

int readUnquoted(TextReader& in, QByteArray& out, unsigned char sep) {
  const char* const start = in.cursor();
  const char* const end = in.end();
  const char* p = start;
  const char* run = p;
  while (p < end) {
    const auto b = static_cast<unsigned char>(*p);
    const unsigned char cls = kUnquoted[b];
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
      return badInput(in, in.line(), IDS_NUL_BYTE);
    }
    ++p;  // an ignored control byte
    run = p;
  }
  out.append(run, p - run);
  in.skip(p - start);
  return SV_FIELD;
}

}  // namespace

namespace transfermod::detail {

int appendField(TextReader& in, QByteArray& out, char separator) {
  const auto sep = static_cast<unsigned char>(separator);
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
  if (c == 0) return badInput(in, in.line(), IDS_NUL_BYTE);
  if (c == '"') return readQuoted(in, out, sep);
  if (c == sep) return SV_FIELD;
  in.unget();
  return readUnquoted(in, out, sep);
}

}  // namespace transfermod::detail

int SVGetField(TextReader& reader, QByteArray& text, char separator) {
  text.clear();
  return transfermod::detail::appendField(reader, text, separator);
}

int CSVSetField(transfermod::TextWriter& writer, const QByteArray& text) {
  writer.put('"');
  const char* p = text.constData();
  const char* const end = p + text.size();
  while (p < end) {
    const char* quote = static_cast<const char*>(memchr(p, '"', static_cast<size_t>(end - p)));
    if (!quote) {
      writer.write(p, end - p);
      break;
    }
    writer.write(p, quote + 1 - p);
    writer.put('"');
    p = quote + 1;
  }
  writer.put('"');
  return 0;
}

int TSVSetField(transfermod::TextWriter& writer, QByteArray& text) {
  if (text.isEmpty()) return 0;
  QByteArray escaped;
  escaped.reserve(text.size() + 8);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      escaped.append('\r');
      ++i;
    } else if (c == '"') {
      escaped.append("\"\"", 2);
    } else if (c == '\t') {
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

bool IsIgnoredControlByte(unsigned char byte) { return kUnquoted[byte] == kIgnored; }

int ConvertToANSI(int code, QByteArray& text) {
  switch (code) {
    case CHARSET_ANSI:
      return 0;
    case CHARSET_DOS:
      text = platform::toCp1252(importText(CHARSET_DOS, text, false));
      return 0;
    case CHARSET_MACINTOSH:
      for (char& c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80) c = static_cast<char>(kMacintoshToAnsi[b - 0x80]);
      }
      return 0;
    default:
      return 1;
  }
}

QString importText(int charset, QByteArrayView bytes, bool fileIsUtf8) {
  switch (charset) {
    case CHARSET_DOS: {
      QString out(bytes.size(), Qt::Uninitialized);
      QChar* dst = out.data();
      for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *dst++ = b < 0x80 ? QChar(b) : QChar(kCp437High[b - 0x80]);
      }
      return out;
    }
    case CHARSET_MACINTOSH: {
      QByteArray ansi(bytes.data(), bytes.size());
      ConvertToANSI(CHARSET_MACINTOSH, ansi);
      return platform::fromCp1252(ansi);
    }
    default:
      return fileIsUtf8 ? QString::fromUtf8(bytes) : platform::fromCp1252(bytes.data(), bytes.size());
  }
}
