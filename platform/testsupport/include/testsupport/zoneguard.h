#pragma once
// Pins the local time zone (TZ) or the user's locale (QLocale's default) for one test and
// puts the previous one back afterwards.
#include <QLocale>
#include <string>

namespace testsupport {

class ZoneGuard {
 public:
  explicit ZoneGuard(const char* zone);
  ~ZoneGuard();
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

}  // namespace testsupport
