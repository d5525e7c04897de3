#include "packedtext.h"

#include <QByteArrayView>
#include <algorithm>
#include <cstring>

#include "platform/byteorder.h"

namespace rectables::detail {

namespace {

// Chunks grow to a quarter of a megabyte: little is left unused in the last one.
constexpr size_t kLargestChunk = size_t(256) << 10;

// The UTF-8 form of one character starting at text[i] into out; gives the bytes written
// and moves i past the character. An unpaired surrogate becomes the replacement character.
size_t putUtf8(QStringView text, qsizetype& i, char* out) {
  const char16_t u = text[i++].unicode();
  if (u < 0x80) {
    out[0] = static_cast<char>(u);
    return 1;
  }
  if (u < 0x800) {
    out[0] = static_cast<char>(0xC0 | (u >> 6));
    out[1] = static_cast<char>(0x80 | (u & 0x3F));
    return 2;
  }
  char32_t c = u;
  if (QChar::isSurrogate(u)) {
    if (QChar::isHighSurrogate(u) && i < text.size() && QChar::isLowSurrogate(text[i].unicode())) {
      c = QChar::surrogateToUcs4(u, text[i++].unicode());
      out[0] = static_cast<char>(0xF0 | (c >> 18));
      out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out[3] = static_cast<char>(0x80 | (c & 0x3F));
      return 4;
    }
    c = 0xFFFD;
  }
  out[0] = static_cast<char>(0xE0 | (c >> 12));
  out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (c & 0x3F));
  return 3;
}

// The archive string form of a length.
size_t putLength(size_t n, char* out) {
  if (n < 0xFF) {
    out[0] = static_cast<char>(n);
    return 1;
  }
  out[0] = '\xFF';
  if (n < 0xFFFF) {
    platform::writeLE<uint16_t>(out + 1, static_cast<uint16_t>(n));
    return 3;
  }
  platform::writeLE<uint16_t>(out + 1, 0xFFFF);
  platform::writeLE<uint32_t>(out + 3, static_cast<uint32_t>(n));
  return 7;
}

bool sameBytes(RunView a, RunView b) {
  return a.size == b.size && std::memcmp(a.bytes, b.bytes, a.size) == 0;
}

bool validUtf8(RunView v) { return QByteArrayView(v.bytes, static_cast<qsizetype>(v.size)).isValidUtf8(); }

}  // namespace

char* TextArena::newChunk(size_t bytes) {
  const size_t size = std::max(bytes, m_nextChunk);
  m_chunks.push_back(std::make_unique_for_overwrite<char[]>(size));
  m_next = m_chunks.back().get();
  m_end = m_next + size;
  m_nextChunk = std::min(2 * m_nextChunk, kLargestChunk);
  return m_next;
}

const char* TextArena::copyRun(const char* run) {
  const auto shortLength = static_cast<unsigned char>(run[0]);
  size_t size = size_t(shortLength) + 1;
  if (shortLength == 0xFF) {
    const RunView v = viewRun(run);
    size = static_cast<size_t>(v.bytes - run) + v.size;
  }
  char* at = room(size);
  std::memcpy(at, run, size);
  commit(size);
  return at;
}

RunView viewRun(const char* run) {
  const auto* p = reinterpret_cast<const unsigned char*>(run);
  if (p[0] != 0xFF) return {run + 1, p[0]};
  const uint16_t n16 = platform::readLE<uint16_t>(p + 1);
  if (n16 != 0xFFFF) return {run + 3, n16};
  return {run + 7, platform::readLE<uint32_t>(p + 3)};
}

namespace {
// The size of the text's UTF-8 form, and whether it is all ASCII (one byte a unit).
size_t utf8Size(QStringView text, bool& ascii) {
  const char16_t* const u = reinterpret_cast<const char16_t*>(text.data());
  const qsizetype n = text.size();
  char16_t seen = 0;
  for (qsizetype i = 0; i < n; ++i) seen |= u[i];
  ascii = seen < 0x80;
  if (ascii) return static_cast<size_t>(n);
  size_t size = 0;
  char scratch[4];
  for (qsizetype i = 0; i < n;) size += putUtf8(text, i, scratch);
  return size;
}
}  // namespace

size_t writeRun(QStringView text, char* out) {
  bool ascii = false;
  const size_t n = utf8Size(text, ascii);
  char* at = out + putLength(n, out);
  if (ascii) {
    const char16_t* const u = reinterpret_cast<const char16_t*>(text.data());
    for (size_t i = 0; i < n; ++i) at[i] = static_cast<char>(u[i]);
    return static_cast<size_t>(at - out) + n;
  }
  for (qsizetype i = 0; i < text.size();) at += putUtf8(text, i, at);
  return static_cast<size_t>(at - out);
}

size_t writeLongUtf8Run(QByteArrayView utf8, char* out) {
  const auto n = static_cast<size_t>(utf8.size());
  const size_t lengthSize = putLength(n, out);
  if (n > 0) std::memcpy(out + lengthSize, utf8.data(), n);
  return lengthSize + n;
}

bool runIsUtf8(const char* run) { return validUtf8(viewRun(run)); }

Utf8Form utf8Form(QByteArrayView bytes) {
  // Eight bytes at a time up to the first that is not ASCII: nearly every text is ASCII.
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  const char* const p = bytes.data();
  const qsizetype n = bytes.size();
  qsizetype i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, sizeof word);
    if (word & kHighBits) break;
  }
  while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  if (i == n) return Utf8Form::Ascii;
  // ASCII bytes are whole characters: the rest is UTF-8 when it is on its own.
  return bytes.sliced(i).isValidUtf8() ? Utf8Form::Wide : Utf8Form::Invalid;
}

bool sameLongRunBytes(const char* run, QByteArrayView utf8) {
  const RunView v = viewRun(run);
  return v.size == static_cast<size_t>(utf8.size()) && std::memcmp(v.bytes, utf8.data(), v.size) == 0;
}

bool sameRunForm(const char* a, const char* b) {
  const RunView x = viewRun(a);
  const RunView y = viewRun(b);
  return x.bytes - a == y.bytes - b && sameBytes(x, y);
}

bool runHolds(const char* run, QStringView text) {
  const RunView v = viewRun(run);
  bool ascii = false;
  if (v.size == utf8Size(text, ascii) && ascii) {
    const char16_t* const u = reinterpret_cast<const char16_t*>(text.data());
    size_t i = 0;
    while (i < v.size && static_cast<unsigned char>(v.bytes[i]) == u[i]) ++i;
    if (i == v.size) return true;
  }
  // Character by character against the run's bytes: no copy of the text is made.
  size_t at = 0;
  char one[4];
  bool same = true;
  for (qsizetype i = 0; i < text.size() && same;) {
    const size_t n = putUtf8(text, i, one);
    same = at + n <= v.size && std::memcmp(v.bytes + at, one, n) == 0;
    at += n;
  }
  if (same && at == v.size) return true;
  // Different bytes are a different text, unless the run came from a damaged file whose
  // byte sequences decode to replacement characters.
  if (validUtf8(v)) return false;
  return QString::fromUtf8(v.bytes, static_cast<qsizetype>(v.size)) == text;
}

bool sameRunText(const char* a, const char* b) {
  if (!a || !b) return a == b;
  const RunView x = viewRun(a);
  const RunView y = viewRun(b);
  if (sameBytes(x, y)) return true;
  if (validUtf8(x) && validUtf8(y)) return false;
  return QString::fromUtf8(x.bytes, static_cast<qsizetype>(x.size)) ==
         QString::fromUtf8(y.bytes, static_cast<qsizetype>(y.size));
}

}  // namespace rectables::detail
