// lxIntlTranslateStr: single-byte sets through Unicode, Shift-JIS with its two-byte
// codes, and a text passed on unchanged (and logged once) when a table is missing.
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "charsets.h"
#include "handle.h"
#include "platform/byteorder.h"

namespace langtext {
namespace {

constexpr const char* kLogTag = "LXINT";

// The pair of sets logged last in this process, shared by every handle (0 = none).
std::atomic<uint32_t> lastLoggedPair{0};

void logMissingPair(const LxIntlHandle& h, uint16_t source, uint16_t target) {
  const uint32_t pair = (uint32_t(source) << 16) | target;
  if (lastLoggedPair.exchange(pair) == pair) return;
  char a[16], b[16], message[64], line[FW_NFT_BUFFER_SIZE];
  std::snprintf(message, sizeof message, "%s (%s->%s)", kLogTag, setName(source, a, sizeof a),
                setName(target, b, sizeof b));
  // The log is a courtesy: its failures do not change the translation's result.
  if (cFileBuildNftBuffer(0, message, kLogTag, line) == FW_OK) cFileWriteToFile(h.logPath.c_str(), line);
}

uint32_t passUnchanged(const LxIntlHandle& h, uint16_t source, uint16_t target, const uint8_t* src,
                       uint32_t len, uint8_t* dst, uint32_t* size, uint32_t capacity) {
  if (capacity < len) return LXINTL_ERR_BUFFER;
  if (dst != src && len) std::memmove(dst, src, len);
  *size = len;
  logMissingPair(h, source, target);
  return LXINTL_OK;
}

// Where the target overlaps the source, the source is read from a copy: outputs that
// grow (one byte becoming two) would otherwise overwrite what is still to be read.
struct Source {
  const uint8_t* bytes;
  std::vector<uint8_t> copy;
  bool ok = true;
  // sameBufferIsSafe: the caller's order of work allows target == source exactly.
  Source(const uint8_t* src, uint32_t len, const uint8_t* dst, uint32_t dstLen, bool sameBufferIsSafe = false)
      : bytes(src) {
    const bool overlap = len && dstLen && src < dst + dstLen && dst < src + len;
    if (!overlap || (sameBufferIsSafe && src == dst)) return;
    try {
      copy.assign(src, src + len);
      bytes = copy.data();
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
};

// A one-byte result "?" for a character that is not "?" itself: the target has no byte
// for it, and the fallback table may name a replacement (its low byte is taken).
uint32_t applyFallback(LxIntlHandle& h, uint16_t u, uint8_t* b) {
  if (*b != kQuestionMark || u == kQuestionMark) return LXINTL_OK;
  const Table* fallback = nullptr;
  const uint32_t r = fallbackTable(h, &fallback);
  if (r != LXINTL_OK) return r;
  uint16_t replacement = 0;
  if (findPair(*fallback, 0, u, &replacement)) *b = uint8_t(replacement & 0xFF);
  return LXINTL_OK;
}

// One byte of a single-byte target for a Unicode character.
uint32_t targetByte(LxIntlHandle& h, const Table& toTarget, uint16_t u, uint8_t* out) {
  *out = unicodeToByte(toTarget, u);
  return applyFallback(h, u, out);
}

// Writes the Shift-JIS code of a Unicode character: one byte, or two (low byte first).
uint32_t writeShiftJis(LxIntlHandle& h, TranslationEntry& toSjis, uint16_t u, uint8_t* dst,
                       uint32_t& written) {
  uint16_t code;
  if (u < 256) {
    code = toSjis.table.u16(u, kQuestionMark);
  } else {
    const uint32_t r = ensureWhole(h, toSjis);
    if (r != LXINTL_OK) return r;
    if (!findPair(toSjis.table, kShiftJisHead, u, &code)) code = kQuestionMark;
  }
  if (code <= 0xFF) {
    uint8_t b = uint8_t(code);
    const uint32_t r = applyFallback(h, u, &b);
    if (r != LXINTL_OK) return r;
    dst[written++] = b;
  } else {
    platform::writeLE<uint16_t>(dst + written, code);
    written += 2;
  }
  return LXINTL_OK;
}

// Reads one character of a Shift-JIS (932) or pair-table (17316) source through its
// table to Unicode, moving i past it. A lead byte at the end of the text stands alone
// and gives "?": there is no trail byte to take.
uint32_t readShiftJisChar(LxIntlHandle& h, TranslationEntry& toUnicode, bool pairTable, const uint8_t* s,
                          uint32_t len, uint32_t& i, uint16_t* u) {
  const uint8_t b = s[i++];
  if (!isShiftJisLead(b)) {
    *u = byteToUnicode(toUnicode.table, b);
    return LXINTL_OK;
  }
  if (i >= len) {
    *u = kQuestionMark;
    return LXINTL_OK;
  }
  // The lead byte is the code's high byte.
  const uint16_t code = platform::readBE<uint16_t>(s + i - 1);
  ++i;
  const uint32_t r = ensureWhole(h, toUnicode);
  if (r != LXINTL_OK) return r;
  if (pairTable) {
    if (!findPair(toUnicode.table, kShiftJisHead, code, u)) *u = kQuestionMark;
  } else {
    *u = shiftJisPairToUnicode(toUnicode.table, code);
  }
  return LXINTL_OK;
}

uint32_t shiftJisTranslate(LxIntlHandle& h, uint16_t source, const uint8_t* src, uint32_t len,
                           uint16_t target, uint8_t* dst, uint32_t capacity, uint32_t& written) {
  written = 0;
  if (source == LXINTL_SET_UNICODE) {  // Unicode to 932
    if (capacity < len) return LXINTL_ERR_BUFFER;
    TranslationEntry* toSjis = nullptr;
    uint32_t r = translationTable(h, LXINTL_SET_UNICODE, LXINTL_SET_SHIFTJIS, &toSjis);
    if (r != LXINTL_OK) return r;
    Source in(src, len, dst, capacity);
    if (!in.ok) return LXINTL_ERR_MEMORY;
    for (uint32_t i = 0; i + 1 < len; i += 2) {
      const uint16_t u = platform::readLE<uint16_t>(in.bytes + i);
      r = writeShiftJis(h, *toSjis, u, dst, written);
      if (r != LXINTL_OK) return r;
    }
    return LXINTL_OK;
  }
  if (target == LXINTL_SET_UNICODE) {  // 932 to Unicode
    if (uint64_t(capacity) < uint64_t(len) * 2) return LXINTL_ERR_BUFFER;
    TranslationEntry* toUnicode = nullptr;
    uint32_t r = translationTable(h, LXINTL_SET_SHIFTJIS, LXINTL_SET_UNICODE, &toUnicode);
    if (r != LXINTL_OK) return r;
    Source in(src, len, dst, capacity);
    if (!in.ok) return LXINTL_ERR_MEMORY;
    for (uint32_t i = 0; i < len;) {
      uint16_t u = 0;
      r = readShiftJisChar(h, *toUnicode, false, in.bytes, len, i, &u);
      if (r != LXINTL_OK) return r;
      platform::writeLE<uint16_t>(dst + written, u);
      written += 2;
    }
    return LXINTL_OK;
  }
  // Between a Shift-JIS form and another set, through Unicode.
  const uint64_t need = target == LXINTL_SET_SHIFTJIS ? uint64_t(len) * 2 : uint64_t(len);
  if (capacity < need) return LXINTL_ERR_BUFFER;
  uint16_t sourceTable = source;
  if (source == LXINTL_SET_SHIFTJIS && target != LXINTL_SET_SHIFTJIS_PAIRS)
    sourceTable = LXINTL_SET_SHIFTJIS_PAIRS;
  TranslationEntry* toUnicode = nullptr;
  uint32_t r = translationTable(h, sourceTable, LXINTL_SET_UNICODE, &toUnicode);
  if (r != LXINTL_OK) return r;
  TranslationEntry* toTarget = nullptr;
  r = translationTable(h, LXINTL_SET_UNICODE, target, &toTarget);
  if (r != LXINTL_OK) return r;
  // Both are needed together; a small keep limit must not have dropped the first.
  if (!toUnicode->table.data) {
    r = translationTable(h, sourceTable, LXINTL_SET_UNICODE, &toUnicode);
    if (r != LXINTL_OK) return r;
  }
  Source in(src, len, dst, capacity);
  if (!in.ok) return LXINTL_ERR_MEMORY;
  const bool doubleByteSource =
      sourceTable == LXINTL_SET_SHIFTJIS || sourceTable == LXINTL_SET_SHIFTJIS_PAIRS;
  const bool pairTable = sourceTable == LXINTL_SET_SHIFTJIS_PAIRS;
  for (uint32_t i = 0; i < len;) {
    uint16_t u = 0;
    if (doubleByteSource) {
      r = readShiftJisChar(h, *toUnicode, pairTable, in.bytes, len, i, &u);
      if (r != LXINTL_OK) return r;
    } else {
      u = byteToUnicode(toUnicode->table, in.bytes[i++]);
    }
    if (target == LXINTL_SET_SHIFTJIS) {
      r = writeShiftJis(h, *toTarget, u, dst, written);
    } else {
      r = targetByte(h, toTarget->table, u, dst + written);
      if (r == LXINTL_OK) ++written;
    }
    if (r != LXINTL_OK) return r;
  }
  return LXINTL_OK;
}

uint32_t translate(LxIntlHandle& h, uint16_t source, const uint8_t* src, uint32_t len, uint16_t target,
                   uint8_t* dst, uint32_t* size) {
  const uint32_t capacity = *size;
  if (source == target || source == LXINTL_SET_NONE || target == LXINTL_SET_NONE) {
    if (capacity < len) return LXINTL_ERR_BUFFER;
    if (dst != src && len) std::memmove(dst, src, len);
    *size = len;
    return LXINTL_OK;
  }
  if (source == LXINTL_SET_SHIFTJIS || target == LXINTL_SET_SHIFTJIS) {
    uint32_t written = 0;
    const uint32_t r = shiftJisTranslate(h, source, src, len, target, dst, capacity, written);
    if (r == LXINTL_ERR_NO_TABLE) {
      *size = 0;
      return passUnchanged(h, source, target, src, len, dst, size, capacity);
    }
    // A read error or short memory ends the call here: going on to translate the
    // double-byte text byte by byte would hand back a wrong text as a success.
    *size = r == LXINTL_ERR_BUFFER ? 0 : written;
    return r;
  }

  *size = 0;
  Source in(src, len, dst, capacity, true);
  if (!in.ok) return LXINTL_ERR_MEMORY;
  src = in.bytes;
  if (source != LXINTL_SET_UNICODE && target != LXINTL_SET_UNICODE) {
    if (capacity < len) return LXINTL_ERR_BUFFER;
    TranslationEntry* toUnicode = nullptr;
    uint32_t r = translationTable(h, source, LXINTL_SET_UNICODE, &toUnicode);
    if (r == LXINTL_ERR_NO_TABLE)
      return passUnchanged(h, source, LXINTL_SET_UNICODE, src, len, dst, size, capacity);
    if (r != LXINTL_OK) return r;
    TranslationEntry* toTarget = nullptr;
    r = translationTable(h, LXINTL_SET_UNICODE, target, &toTarget);
    if (r == LXINTL_ERR_NO_TABLE)
      return passUnchanged(h, LXINTL_SET_UNICODE, target, src, len, dst, size, capacity);
    if (r != LXINTL_OK) return r;
    if (!toUnicode->table.data) {
      r = translationTable(h, source, LXINTL_SET_UNICODE, &toUnicode);
      if (r != LXINTL_OK) return r;
    }
    // One byte in, one byte out: in place is safe.
    for (uint32_t i = 0; i < len; ++i) {
      const uint16_t u = byteToUnicode(toUnicode->table, src[i]);
      r = targetByte(h, toTarget->table, u, dst + i);
      if (r != LXINTL_OK) return r;
      *size = i + 1;
    }
    return LXINTL_OK;
  }
  if (target == LXINTL_SET_UNICODE) {
    if (uint64_t(capacity) < uint64_t(len) * 2) return LXINTL_ERR_BUFFER;
    TranslationEntry* toUnicode = nullptr;
    const uint32_t r = translationTable(h, source, LXINTL_SET_UNICODE, &toUnicode);
    if (r == LXINTL_ERR_NO_TABLE) return passUnchanged(h, source, target, src, len, dst, size, capacity);
    if (r != LXINTL_OK) return r;
    // From the last byte to the first, so that the translation can run in place.
    for (uint32_t i = len; i-- > 0;) {
      platform::writeLE<uint16_t>(dst + 2 * i, byteToUnicode(toUnicode->table, src[i]));
    }
    *size = len * 2;
    return LXINTL_OK;
  }
  // Unicode to a single-byte set; an odd last byte is ignored.
  const uint32_t units = len / 2;
  if (capacity < units) return LXINTL_ERR_BUFFER;
  TranslationEntry* toTarget = nullptr;
  uint32_t r = translationTable(h, LXINTL_SET_UNICODE, target, &toTarget);
  if (r == LXINTL_ERR_NO_TABLE) return passUnchanged(h, source, target, src, len, dst, size, capacity);
  if (r != LXINTL_OK) return r;
  // Output position i never passes input position 2i: in place is safe.
  for (uint32_t i = 0; i < units; ++i) {
    const uint16_t u = platform::readLE<uint16_t>(src + 2 * i);
    r = targetByte(h, toTarget->table, u, dst + i);
    if (r != LXINTL_OK) return r;
    *size = i + 1;
  }
  return LXINTL_OK;
}

}  // namespace
}  // namespace langtext

extern "C" LANGTEXT_EXPORT uint32_t lxIntlTranslateStr(LXINTL_HANDLE handle, uint16_t sourceSet,
                                                       const void* source, uint32_t sourceLength,
                                                       uint16_t targetSet, void* target, uint32_t* targetSize,
                                                       uint32_t /*reserved*/) {
  if (!langtext::validHandle(handle)) return LXINTL_ERR_HANDLE;
  if (!targetSize) return LXINTL_ERR_BUFFER;
  return langtext::translate(*handle, sourceSet, static_cast<const uint8_t*>(source), sourceLength, targetSet,
                             static_cast<uint8_t*>(target), targetSize);
}
