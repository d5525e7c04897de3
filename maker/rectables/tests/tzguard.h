#pragma once
// Pins the process's time zone for one test and puts the previous one back.
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

class TzGuard {
 public:
  explicit TzGuard(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TzGuard() {
    if (saved_) setenv("TZ", saved_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  TzGuard(const TzGuard&) = delete;
  TzGuard& operator=(const TzGuard&) = delete;

 private:
  std::optional<std::string> saved_;
};

// Central Europe with its daylight-saving rules written out, so the tests do not depend
// on the machine's zone database: summer time from the last Sunday of March (02:00) to
// the last Sunday of October (03:00).
inline constexpr const char* kBerlinLikeZone = "CET-1CEST,M3.5.0,M10.5.0/3";
inline constexpr const char* kNewYorkLikeZone = "EST5EDT,M3.2.0,M11.1.0";
