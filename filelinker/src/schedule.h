#pragma once
// The update schedule at a given moment: what the schedule exports answer for the current
// time, so that the rules can be checked against any clock.
#include <QString>
#include <cstdint>
#include <optional>

#include "filelinker/subinfo.h"
#include "platform/localtime.h"

namespace filelinker {

// The desktop's week start (Calbook\WorkWeekBegins, days after Sunday), as stored; 0 when
// absent or not a number.
int32_t weekStart();

// Seconds from a weekly link's last update until it is due: to midnight of the Sunday
// that begins the next week, plus the week start in days.
int64_t weeklySpan(platform::TimeValue lastUpdate, int32_t weekStartDays);

// Whether the link is due at `now` (the file's modification time is read from disk).
bool isPendingAt(const CSubInfo& link, platform::TimeValue now);

// When a daily, weekly or monthly link is next due; nothing for other frequencies.
std::optional<platform::TimeValue> nextUpdate(const CSubInfo& link);

// The text SubGetNextUpdate gives.
QString nextUpdateText(const CSubInfo& link);

}  // namespace filelinker
