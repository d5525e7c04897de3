/*
 * Each guard saves a process-wide setting, replaces it and restores it in its destructor, so
 * guards of one kind must end in the reverse order of their creation.
 */
#pragma once
// Pins the local time zone and the user's locale for one test.
#include <QLocale>
#include <cstdlib>
#include <ctime>
#include <string>

namespace deskcore_test {

class ZoneGuard {
 public:
  explicit ZoneGuard(const char* zone) {
    const char* old = getenv("TZ");
    had_ = old != nullptr;
    // Copied before setenv, which may invalidate the pointer; had_ tells an unset TZ from an empty
    // one.
    if (had_) saved_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneGuard() {
    if (had_) setenv("TZ", saved_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  ZoneGuard(const ZoneGuard&) = delete;
  ZoneGuard& operator=(const ZoneGuard&) = delete;

 private:
  bool had_ = false;
  std::string saved_;
};

class LocaleGuard {
 public:
  explicit LocaleGuard(const char* name) : saved_(QLocale()) { QLocale::setDefault(QLocale(name)); }
  ~LocaleGuard() { QLocale::setDefault(saved_); }
  LocaleGuard(const LocaleGuard&) = delete;
  LocaleGuard& operator=(const LocaleGuard&) = delete;

 private:
  QLocale saved_;
};

}  // namespace deskcore_test
