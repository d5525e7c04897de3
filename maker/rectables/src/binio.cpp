#include "binio.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace rectables::detail {

namespace {
// Copies n UTF-16 units as single bytes; false when any of them is not ASCII.
bool narrowAscii(const char16_t* src, qsizetype n, char* dst) {
  qsizetype i = 0;
#ifdef __SSE2__
  // Sixteen units a step: pack them to bytes and collect their high bits.
  __m128i seen = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 8));
    seen = _mm_or_si128(seen, _mm_or_si128(lo, hi));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
  }
  if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(seen, _mm_set1_epi16(-0x80)), _mm_setzero_si128())) !=
      0xFFFF)
    return false;
#endif
  char16_t rest = 0;
  for (; i < n; ++i) {
    rest |= src[i];
    dst[i] = static_cast<char>(src[i]);
  }
  return rest < 0x80;
}
}  // namespace

void BinWriter::text(const QString& s) {
  // Most texts are plain ASCII: copy them straight in and write a UTF-8 copy only when
  // a wider character turns up. constData(), not utf16(): utf16() allocates for a null
  // string.
  const qsizetype n = s.size();
  const qsizetype start = size();
  length(LengthPrefix::ArchiveString, static_cast<uint64_t>(n));
  if (!narrowAscii(reinterpret_cast<const char16_t*>(s.constData()), n, extend(n))) {
    truncate(start);
    block(LengthPrefix::ArchiveString, s.toUtf8());
  }
}

bool RowBytes::longText(FileText& t) {
  platform::ByteReader rest(p_, end_ - p_);
  qsizetype n = 0;
  const char* at = rest.blockView(LengthPrefix::ArchiveString, &n);
  if (!at) {
    failHere().text(t);
    return false;
  }
  t.setFileBytes(at, n);
  p_ += rest.offset();
  return true;
}

uint64_t Checksum::finish() {
  // Quick over megabytes and sensitive to any changed, dropped or swapped byte, which is
  // all the loader needs to spot damage.
  advance(size_);
  uint64_t tail = 0;
  std::memcpy(&tail, data_ + done_, static_cast<size_t>(size_ - done_));
  uint64_t h = (h_ ^ tail ^ 0xC4CEB9FE1A85EC53ull) * kMultiplier;
  h ^= h >> 33;
  return h;
}

uint64_t checksum(const char* data, qsizetype size) { return Checksum(data, size).finish(); }

}  // namespace rectables::detail
