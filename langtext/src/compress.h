#pragma once
// The compressed Unicode form: a character count, then run and literal segments in
// turn. The reader here is bounded by the size of its input when one is given.
#include <cstddef>
#include <cstdint>

namespace langtext {

uint32_t compressUnicode(const uint16_t* text, uint32_t lengthInBytes, uint8_t* output, uint32_t* outputSize);

// Reads a compressed text of `size` bytes (SIZE_MAX: no bound known) into up to
// `capacity` characters. LXINTL_ERR_BUFFER when it holds more; LXINTL_ERR_DAMAGED when
// its segments cannot supply the characters it announces (the output then holds those
// read so far, *produced says how many).
uint32_t decompressUnicode(const uint8_t* data, size_t size, uint16_t* output, uint32_t capacity,
                           uint32_t* produced);

// The character count at the start of a compressed text; false when it does not fit.
bool readCharacterCount(const uint8_t* data, size_t size, uint32_t* count);

}  // namespace langtext
