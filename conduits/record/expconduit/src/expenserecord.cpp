/*
 * Converts dates and texts between desktop form and the handheld's, with a cache in front of the
 * date functions. Packing and unpacking go through local calendar days, so both depend on the
 * current time zone.
 */
#include "expenserecord.h"

#include <algorithm>

#include "platform/codepage.h"
#include "platform/localtime.h"

namespace expconduit {

namespace {
constexpr int kFirstYear = 1904;
// The year field has seven bits, so it reaches 1904 + 127 = 2031.
constexpr int kLastYear = kFirstYear + 0x7F;
}  // namespace

uint16_t packDate(rectables::TimeValue date) {
  if (date >= rectables::maxDate()) return kNoDate;
  const platform::LocalParts p = platform::splitLocal(date);
  const int year = std::clamp(p.year, kFirstYear, kLastYear);
  // 7 March 2005 gives 101 << 9, 3 << 5 and 7, together 0xCA67. Without the clamp a year outside
  // the range would not fit its seven bits.
  return uint16_t(((year - kFirstYear) << 9) | (p.month << 5) | p.day);
}

long unpackDate(uint16_t packed, rectables::TimeValue* date) {
  if (packed == kNoDate) {
    *date = rectables::maxDate();
    return 0;
  }
  int year = kFirstYear + (packed >> 9);
  int month = (packed >> 5) & 0x0F;
  int day = packed & 0x1F;
  if (month == 0 || month > 12) month = 12;
  long result = 0;
  if (year < platform::kFirstDesktopYear) {
    year = platform::kFirstDesktopYear;
    result = kMovedTo1970;
  }
  // Must follow the change of year, since the length of February depends on it: 29 February 1968
  // becomes 28 February 1970.
  day = std::clamp(day, 1, platform::daysInMonth(year, month));
  *date = platform::makeLocal(year, month, day);
  return result;
}

QByteArray toHandheldText(const QString& text) {
  if (!text.contains(QLatin1Char('\r'))) return platform::toCp1252(text);
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('\r')) {
      if (++i >= text.size()) break;
    }
    out += text[i];
  }
  return platform::toCp1252(out);
}

uint16_t DateCache::pack(rectables::TimeValue date) {
  const auto found = packed_.find(date);
  if (found != packed_.end()) return found->second;
  return packed_.emplace(date, packDate(date)).first->second;
}

long DateCache::unpack(uint16_t packed, rectables::TimeValue* date) {
  auto found = unpacked_.find(packed);
  if (found == unpacked_.end()) {
    Unpacked u;
    u.result = unpackDate(packed, &u.date);
    found = unpacked_.emplace(packed, u).first;
  }
  *date = found->second.date;
  // The result is cached with the date, so each record with a moved date reports it, not just the
  // first.
  return found->second.result;
}

}  // namespace expconduit
