#pragma once
// Lookups in the translation tables, shared by translation and collation.
#include <cstdint>

#include "handle.h"

namespace langtext {

constexpr uint16_t kQuestionMark = 0x003F;

inline bool isShiftJisLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Unicode character of a byte through a single-byte set's table to Unicode.
inline uint16_t byteToUnicode(const Table& t, uint8_t b) { return t.u16(b, kQuestionMark); }

// Byte of a Unicode character through a table from Unicode to a single-byte set; "?"
// when the table has none.
uint8_t unicodeToByte(const Table& t, uint16_t u);

// Unicode character of a two-byte Shift-JIS code through the double-byte area of a
// 932 table. The entry must have been read whole.
uint16_t shiftJisPairToUnicode(const Table& t, uint16_t code);

// Name of a character set in the log.
const char* setName(uint16_t set, char* buffer, unsigned size);

}  // namespace langtext
