#include "charsets.h"

#include <cstdio>

namespace langtext {

uint8_t unicodeToByte(const Table& t, uint16_t u) {
  if (u < 256) return u < t.size ? t.data[u] : uint8_t(kQuestionMark);
  uint16_t value = 0;
  if (findPair(t, 256, u, &value)) return uint8_t(value & 0xFF);
  return uint8_t(kQuestionMark);
}

uint16_t shiftJisPairToUnicode(const Table& t, uint16_t code) {
  const uint8_t lead = uint8_t(code >> 8);
  // Leads 0xEF to 0xF9 (the user-defined area) fold onto the rows of 0xE4 to 0xEE under
  // the row arithmetic below; they have no characters of their own in the table.
  if (lead >= 0xEF && lead <= 0xF9) return kQuestionMark;
  uint16_t shifted;
  if (code < 0xE000) {
    shifted = uint16_t(code + 0x7EC0);
  } else if (code < 0xEF40) {
    shifted = uint16_t(code + 0x3EC0);
  } else {
    shifted = uint16_t(code + 0x33C0);
  }
  // A trail byte outside 0x40..0xFC gives a column past the row's 189 cells.
  const uint32_t column = shifted & 0xFF;
  if (column >= 189) return kQuestionMark;
  const uint32_t index = uint32_t(shifted >> 8) * 189 + column;
  return t.u16(kShiftJisHead / 2 + index, kQuestionMark);
}

const char* setName(uint16_t set, char* buffer, unsigned size) {
  if (set == LXINTL_SET_UNICODE) return "Unicode";
  if (set >= 0x8591 && set <= 0x8599) {
    std::snprintf(buffer, size, "ISO8859%u", unsigned(set - 0x8590));
    return buffer;
  }
  if (set == LXINTL_SET_ISO646) return "ISO646";
  if (set == LXINTL_SET_MACSCRIPT0) return "MacScript0";
  std::snprintf(buffer, size, "%u", unsigned(set));
  return buffer;
}

}  // namespace langtext
