// Compressed Unicode: characters that share their high byte are stored as that byte and
// their low bytes (a run), the rest as 16-bit code units (a literal).
#include "compress.h"

#include <cstring>

#include "langtext/lxintl.h"
#include "platform/byteorder.h"

namespace langtext {
namespace {

// A count field holds values below 2^30; longer texts and segments are cut to fit.
constexpr uint32_t kMaxCount = (1u << 30) - 1;
constexpr uint32_t kMaxRunChars = kMaxCount - 8;
constexpr uint32_t kMaxLiteralChars = kMaxCount / 2 - 8;

unsigned countFieldSize(uint32_t v) { return v < 0x80 ? 1 : v < 0x4000 ? 2 : 4; }

void writeCountField(uint8_t* out, uint32_t v, unsigned size) {
  if (size == 1) {
    out[0] = uint8_t(v * 2);
  } else if (size == 2) {
    platform::writeLE<uint16_t>(out, uint16_t(v * 4 + 1));
  } else {
    platform::writeLE<uint32_t>(out, v * 4 + 3);
  }
}

// Reads a count field; false when its bytes run past the end of the input.
bool readCountField(const uint8_t* data, size_t size, size_t pos, uint32_t* value, unsigned* fieldSize) {
  if (pos >= size) return false;
  const uint8_t b = data[pos];
  if ((b & 1) == 0) {
    *value = b >> 1;
    *fieldSize = 1;
    return true;
  }
  if ((b & 3) == 3) {
    if (size - pos < 4) return false;
    *value = platform::readLE<uint32_t>(data + pos) >> 2;
    *fieldSize = 4;
    return true;
  }
  if (size - pos < 2) return false;
  *value = uint32_t(platform::readLE<uint16_t>(data + pos)) >> 2;
  *fieldSize = 2;
  return true;
}

inline uint8_t high(uint16_t c) { return uint8_t(c >> 8); }

// Writes characters [from, to) of a segment: for a run its high byte and their low
// bytes, for a literal the code units. Answers the new write position.
uint32_t writeSegmentBody(uint8_t* out, uint32_t w, const uint16_t* text, uint32_t from, uint32_t to,
                          bool run) {
  if (run) {
    out[w++] = high(text[from]);
    for (uint32_t k = from; k < to; ++k) out[w++] = uint8_t(text[k]);
  } else {
    for (uint32_t k = from; k < to; ++k, w += 2) platform::writeLE<uint16_t>(out + w, text[k]);
  }
  return w;
}

bool fourShareHigh(const uint16_t* t, uint32_t i) {
  const uint8_t h = high(t[i]);
  return high(t[i + 1]) == h && high(t[i + 2]) == h && high(t[i + 3]) == h;
}

}  // namespace

uint32_t compressUnicode(const uint16_t* text, uint32_t lengthInBytes, uint8_t* output,
                         uint32_t* outputSize) {
  const uint32_t capacity = *outputSize;
  if (capacity < 4) return LXINTL_ERR_BUFFER;
  uint32_t n = lengthInBytes / 2;
  if (n > kMaxCount) n = kMaxCount;
  if (n == 0) {
    *outputSize = 0;
    return LXINTL_OK;
  }
  const unsigned nSize = countFieldSize(n);
  writeCountField(output, n, nSize);
  uint32_t w = nSize;
  uint32_t i = 0;
  bool previousWasRun = false;  // before the first segment the previous kind is literal
  while (i < n && capacity - w >= 3) {
    // Classify the segment at i.
    const bool run = n - i >= 4 && fourShareHigh(text, i);
    uint32_t end;
    if (run) {
      const uint8_t h = high(text[i]);
      end = i + 4;
      const uint32_t limit = n - i > kMaxRunChars ? i + kMaxRunChars : n;
      while (end < limit && high(text[end]) == h) ++end;
    } else {
      const uint32_t limit = n - i > kMaxLiteralChars ? i + kMaxLiteralChars : n;
      end = i + 1;
      while (end < limit && !(n - end >= 4 && fourShareHigh(text, end))) ++end;
    }
    if (run == previousWasRun) output[w++] = 0x00;  // an empty segment keeps the alternation
    previousWasRun = run;
    const uint32_t chars = end - i;
    const uint32_t rest = run ? 1 + chars : 2 * chars;
    const unsigned fieldSize = rest <= 126 ? 1 : rest <= 16381 ? 2 : 4;
    const uint32_t length = rest + fieldSize;
    const uint32_t room = capacity - w;
    if (length <= room) {
      writeCountField(output + w, length, fieldSize);
      w = writeSegmentBody(output, w + fieldSize, text, i, end, run);
      i = end;
      continue;
    }
    // The last segment: as many characters as the room allows.
    const uint32_t head = fieldSize + (run ? 1 : 0);
    if (room > head) {
      const uint32_t kept = (room - head) / 2;
      writeCountField(output + w, run ? head + 2 * kept : length, fieldSize);
      w = writeSegmentBody(output, w + fieldSize, text, i, i + kept, run);
      i += kept;
    } else {
      output[w++] = 0x00;
    }
    break;
  }
  if (i == 0) {
    // Nothing fitted: the output is an empty text, not a count of characters it lacks.
    output[0] = 0x00;
    *outputSize = 0;
    return LXINTL_OK;
  }
  if (i != n) writeCountField(output, i, nSize);
  *outputSize = w;
  return LXINTL_OK;
}

bool readCharacterCount(const uint8_t* data, size_t size, uint32_t* count) {
  unsigned fieldSize = 0;
  return readCountField(data, size, 0, count, &fieldSize);
}

uint32_t decompressUnicode(const uint8_t* data, size_t size, uint16_t* output, uint32_t capacity,
                           uint32_t* produced) {
  *produced = 0;
  uint32_t n = 0;
  unsigned fieldSize = 0;
  if (!readCountField(data, size, 0, &n, &fieldSize)) return LXINTL_ERR_DAMAGED;
  if (n > capacity) return LXINTL_ERR_BUFFER;
  size_t pos = fieldSize;
  uint32_t out = 0;
  bool run = true;
  int idle = 0;  // segments in a row that gave no character
  // The writer never leaves two segments in a row without a character while characters
  // are still due, nor a segment shorter than its own head: either means damage, and
  // the reader stops there instead of wandering on through memory.
  while (out < n) {
    uint32_t count = 0;
    if (!readCountField(data, size, pos, &count, &fieldSize)) break;
    uint32_t take = 0;
    if (count == 0) {
      pos += fieldSize;
    } else {
      const unsigned head = fieldSize + (run ? 1u : 0u);
      if (count < head) break;
      const uint32_t available = run ? count - head : (count - head) / 2;
      take = available < n - out ? available : n - out;
      const size_t first = pos + head;
      const size_t need = run ? take : size_t(take) * 2;
      if (first > size || size - first < need) break;
      if (run) {
        const uint16_t h = uint16_t(data[pos + fieldSize] << 8);
        for (uint32_t k = 0; k < take; ++k) output[out++] = uint16_t(h | data[first + k]);
      } else {
        for (uint32_t k = 0; k < take; ++k) output[out++] = platform::readLE<uint16_t>(data + first + 2 * k);
      }
      pos += count;
    }
    idle = take == 0 ? idle + 1 : 0;
    if (idle >= 2) break;
    run = !run;
  }
  *produced = out;
  return out == n ? LXINTL_OK : LXINTL_ERR_DAMAGED;
}

}  // namespace langtext

extern "C" LANGTEXT_EXPORT uint32_t lxIntlCompressUnicode(const uint16_t* text, uint32_t lengthInBytes,
                                                          uint8_t* output, uint32_t* outputSize) {
  if (!outputSize) return LXINTL_ERR_BUFFER;
  return langtext::compressUnicode(text, lengthInBytes, output, outputSize);
}

extern "C" LANGTEXT_EXPORT uint32_t lxIntlDecompressUnicode(const uint8_t* compressed, uint16_t* output,
                                                            uint32_t capacity) {
  // The form carries no total length: the reader is bounded by the segments alone.
  uint32_t produced = 0;
  return langtext::decompressUnicode(compressed, SIZE_MAX, output, capacity, &produced);
}

extern "C" LANGTEXT_EXPORT uint32_t lxIntlGetCompUnicodeNoOfBytes(const uint8_t* compressed) {
  uint32_t n = 0;
  if (!langtext::readCharacterCount(compressed, SIZE_MAX, &n)) return 0;
  return 2 * n;
}
