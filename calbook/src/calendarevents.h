#pragma once
// The events a time grid shows for a run of days, one list of event items per day: every
// single event that starts on the day, and every occurrence of a repeating event that
// falls on it. Archived events are left out, and so are private ones while private
// records are hidden. The day, week and month grids all collect through here.
#include <memory>
#include <vector>

#include "platform/localtime.h"

class CEventItem;

namespace rectables {
class CCalBkTable;
}

namespace calbook {

struct CalendarEvents {
  using DayList = std::vector<std::unique_ptr<CEventItem>>;

  // The lists of dayCount days from firstDay (a local midnight), stepped by calendar days.
  // A repeating event's boxes share one record object, owned by its first box; an
  // occurrence that is an exception of its series is left out, the series' other
  // occurrences stay. Single events come in start order, then the occurrences.
  static std::vector<DayList> Collect(rectables::CCalBkTable* table, platform::TimeValue firstDay,
                                      int dayCount, bool hidePrivate);
};

}  // namespace calbook
