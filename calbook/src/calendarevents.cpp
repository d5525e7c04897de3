#include "calendarevents.h"

#include <algorithm>

#include "eventitem.h"
#include "rectables/calbook.h"

namespace calbook {

using platform::TimeValue;
using rectables::CCalBkIterator;
using rectables::CCalBkRecord;
using rectables::CCalBkTable;
using rectables::CRepeateEventIterator;

std::vector<CalendarEvents::DayList> CalendarEvents::Collect(CCalBkTable* table, TimeValue firstDay,
                                                             int dayCount, bool hidePrivate) {
  std::vector<DayList> days(static_cast<size_t>(std::max(dayCount, 0)));
  if (!table || dayCount <= 0) return days;
  const TimeValue rangeEnd = std::min(platform::addDays(firstDay, dayCount) - 1, rectables::maxDate());
  auto dayIndex = [&](TimeValue t) { return platform::daysBetween(firstDay, t); };
  auto hidden = [&](const CCalBkRecord& r) { return r.IsArchived() || (hidePrivate && r.IsPrivate()); };

  // Single events, from the first that starts in the range.
  {
    CCalBkIterator it(table);
    auto record = std::make_shared<CCalBkRecord>(table);
    for (long rc = it.FindFirstFrom(*record, firstDay); rc == rectables::RT_OK; rc = it.FindNext(*record)) {
      const TimeValue start = record->GetStartTime();
      if (start > rangeEnd) break;
      if (record->IsRepeatingEvt() || hidden(*record)) continue;
      const int index = dayIndex(start);
      if (index < 0 || index >= dayCount) continue;
      days[static_cast<size_t>(index)].push_back(std::make_unique<CEventItem>(table, record));
      record = std::make_shared<CCalBkRecord>(table);
    }
  }

  // Repeating events: the series whose days meet the range, each walked occurrence by
  // occurrence; an exception leaves out its own date only.
  CRepeateEventIterator it(table);
  auto record = std::make_shared<CCalBkRecord>(table);
  TimeValue occurrence = 0;
  for (long rc = it.FindFirstRepEvent(*record, firstDay, rangeEnd, occurrence);
       rc == rectables::RT_OK || rc == rectables::RT_REP_EXCEPTION;
       rc = it.FindNextRepEvent(*record, firstDay, rangeEnd, occurrence)) {
    if (hidden(*record) || occurrence == rectables::maxDate()) continue;
    bool taken = false;
    for (;;) {
      if (occurrence > rangeEnd) break;
      if (!record->IsException(occurrence)) {
        const int index = dayIndex(occurrence);
        if (index >= 0 && index < dayCount) {
          auto item = std::make_unique<CEventItem>(table, record);
          item->m_bShared = taken ? 1 : 0;
          const platform::LocalParts p = platform::splitLocal(occurrence);
          item->ShiftToDate(p.year, p.month, p.day);
          days[static_cast<size_t>(index)].push_back(std::move(item));
          taken = true;
        }
      }
      const TimeValue next = platform::addDays(occurrence, 1);
      if (next <= occurrence || record->CalcNextOccurrance(next, occurrence) != rectables::RT_OK) break;
    }
    if (taken) record = std::make_shared<CCalBkRecord>(table);
  }
  return days;
}

}  // namespace calbook
