#pragma once
// The events a run of days shows, per day: every single event that starts on the day, and
// every occurrence of a repeating event that falls on it. Archived events are left out,
// and so are private ones while private records are hidden. The month grid and printing
// walk the occurrences; the day and week grids collect event items through them.
#include <memory>
#include <vector>

#include "platform/localtime.h"

class CEventItem;

namespace rectables {
class CCalBkRecord;
class CCalBkTable;
}  // namespace rectables

namespace calbook {

struct CalendarEvents {
  // One event on one day: its record (a series' occurrences share one), the start of the
  // occurrence (its day at the series' time of day), and whether this is the first entry
  // of its record (the one a record-owning list keeps it by).
  struct Occurrence {
    std::shared_ptr<rectables::CCalBkRecord> record;
    platform::TimeValue start = 0;
    bool ownsRecord = true;
  };
  using OccurrenceList = std::vector<Occurrence>;
  using DayList = std::vector<std::unique_ptr<CEventItem>>;

  // The occurrences of dayCount days from firstDay (a local midnight), stepped by calendar
  // days. An occurrence that is an exception of its series is left out and the series'
  // other occurrences stay, the first one of the range included. Per day, single events
  // come in start order, then the occurrences of the series.
  static std::vector<OccurrenceList> Occurrences(rectables::CCalBkTable* table, platform::TimeValue firstDay,
                                                 int dayCount, bool hidePrivate);

  // The same as event items: a repeating event's boxes share one record object, and the
  // first box of a series is the one that marks it.
  static std::vector<DayList> Collect(rectables::CCalBkTable* table, platform::TimeValue firstDay,
                                      int dayCount, bool hidePrivate);
};

}  // namespace calbook
