/*
 * Switches the process's time zone for the guard's lifetime.
 */
#include "testsupport/zoneguard.h"

#include <cstdlib>
#include <ctime>

namespace testsupport {

ZoneGuard::ZoneGuard(const char* zone) {
  const char* old = std::getenv("TZ");
  had_ = old != nullptr;
  // Copied before setenv, which may invalidate the pointer from getenv.
  if (had_) saved_ = old;
  setenv("TZ", zone, 1);
  tzset();
}

ZoneGuard::~ZoneGuard() {
  if (had_)
    setenv("TZ", saved_.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace testsupport
