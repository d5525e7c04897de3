#pragma once
// The comparison without its shortcuts, for the tests that check them.
#include <cstdint>

#include "handle.h"

namespace langtext {

// lxIntlStrCmp's comparison walked from the first character of both texts, without
// skipping the units they share or weighing plain characters in a run of their own.
uint32_t strCmpWalkingFromStart(LxIntlHandle& h, uint16_t set, const uint8_t* s1, uint32_t n1,
                                const uint8_t* s2, uint32_t n2, uint16_t flags, int16_t* result);

}  // namespace langtext
