/*
 * Sorts the table's records into one list per calendar day, in two passes: single events looked up
 * by start time, then repeating series walked date by date. Occurrences chooses the records and
 * works out the start times, and Collect turns its result into event items, slot for slot. Records
 * are held by shared_ptr, so the entries of one series point at a single object. The iterators
 * write into the current record, so it has to be replaced once a list holds it.
 */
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

std::vector<CalendarEvents::OccurrenceList> CalendarEvents::Occurrences(CCalBkTable* table,
                                                                        TimeValue firstDay, int dayCount,
                                                                        bool hidePrivate) {
  // A negative count is clamped first, because cast to size_t it would ask for a huge vector.
  std::vector<OccurrenceList> days(static_cast<size_t>(std::max(dayCount, 0)));
  if (!table || dayCount <= 0) return days;
  // The range is inclusive: a run of 7 days ends one unit before the eighth day begins, so an
  // event at that next midnight stays out.
  const TimeValue rangeEnd = std::min(platform::addDays(firstDay, dayCount) - 1, rectables::maxDate());
  auto dayIndex = [&](TimeValue t) { return platform::daysBetween(firstDay, t); };
  auto hidden = [&](const CCalBkRecord& r) { return r.IsArchived() || (hidePrivate && r.IsPrivate()); };

  // Single events: those that start in the range.
  {
    CCalBkIterator it(table);
    auto record = std::make_shared<CCalBkRecord>(table);
    for (long rc = it.FindFirstBetween(*record, firstDay, rangeEnd); rc == rectables::RT_OK;
         rc = it.FindNext(*record)) {
      const TimeValue start = record->GetStartTime();
      // Nothing has stored the record yet, so the next find may overwrite the same object.
      if (record->IsRepeatingEvt() || hidden(*record)) continue;
      const int index = dayIndex(start);
      if (index < 0 || index >= dayCount) continue;
      days[static_cast<size_t>(index)].push_back({record, start, true});
      record = std::make_shared<CCalBkRecord>(table);
    }
  }

  // Repeating events: the series whose days meet the range, each walked occurrence by
  // occurrence. An exception leaves out its own date only, also when it is the first
  // occurrence the range holds.
  CRepeateEventIterator it(table);
  auto record = std::make_shared<CCalBkRecord>(table);
  TimeValue occurrence = 0;
  // RT_REP_EXCEPTION counts as a hit too. Ending the loop on it would lose the later dates of that
  // series and every series after it.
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
          // The occurrence's day at the series' time of day.
          const platform::LocalParts day = platform::splitLocal(occurrence);
          const platform::LocalParts time = platform::splitLocal(record->GetStartTime());
          const TimeValue start =
              platform::makeLocal(day.year, day.month, day.day, time.hour, time.minute, time.second);
          // The flag follows stored entries, not dates: if the first date is an exception, the
          // second one becomes the owning entry.
          days[static_cast<size_t>(index)].push_back({record, start, !taken});
          taken = true;
        }
      }
      // The search resumes a day later and overwrites occurrence with its result. A date that
      // fails to advance ends the walk, which prevents an endless loop.
      const TimeValue next = platform::addDays(occurrence, 1);
      if (next <= occurrence || record->CalcNextOccurrance(next, occurrence) != rectables::RT_OK) break;
    }
    if (taken) record = std::make_shared<CCalBkRecord>(table);
  }
  return days;
}

std::vector<CalendarEvents::DayList> CalendarEvents::Collect(CCalBkTable* table, TimeValue firstDay,
                                                             int dayCount, bool hidePrivate) {
  std::vector<DayList> days(static_cast<size_t>(std::max(dayCount, 0)));
  const std::vector<OccurrenceList> occurrences = Occurrences(table, firstDay, dayCount, hidePrivate);
  for (size_t i = 0; i < occurrences.size(); ++i) {
    for (const Occurrence& o : occurrences[i]) {
      auto item = std::make_unique<CEventItem>(table, o.record);
      if (o.record->IsRepeatingEvt()) {
        // The first box of a series gets 0 and its later boxes 1, following ownsRecord.
        item->m_bShared = o.ownsRecord ? 0 : 1;
        const platform::LocalParts p = platform::splitLocal(o.start);
        // The record carries the start of the series, so each box is moved to the day of its own
        // occurrence. Single events already have the right date.
        item->ShiftToDate(p.year, p.month, p.day);
      }
      days[i].push_back(std::move(item));
    }
  }
  return days;
}

}  // namespace calbook
