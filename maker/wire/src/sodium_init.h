#pragma once
// libsodium must be set up once before its first use; any thread may be first.
#include <sodium.h>

#include <QtGlobal>

namespace wire {

inline void ensureSodium() {
  static const bool ready = sodium_init() >= 0;
  if (!ready) qFatal("libsodium could not be set up");
}

}  // namespace wire
