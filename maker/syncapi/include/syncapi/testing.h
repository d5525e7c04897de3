#pragma once
// A seam for tests of the timing clock: the time it reads, in nanoseconds, so that a
// test moves the clock itself instead of sleeping. Null restores the steady clock.
#include <cstdint>

#include "syncapi/syncapi_export.h"

namespace syncapi::testing {

SYNCAPI_EXPORT void setClock(int64_t (*nowNs)());

}  // namespace syncapi::testing
