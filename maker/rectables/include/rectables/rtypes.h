#pragma once
// Common vocabulary of the record tables: result codes, record states, the no-date
// value and the library-wide switches.
#include <QString>
#include <algorithm>
#include <cstdint>

#include "platform/localtime.h"
#include "rectables/rectables_export.h"

namespace rectables {

using TimeValue = platform::TimeValue;

// Results. Members that return long give 0 on success; the codes below are the others.
enum : long {
  RT_OK = 0,
  RT_ERR_READ = 24577,           // the file exists but could not be read
  RT_ERR_WRITE = 24578,          // the file could not be written; the old one is intact
  RT_ERR_CORRUPT = 24579,        // short or damaged file
  RT_REP_EXCEPTION = 24580,      // repeat iterator: occurrence is an exception (go on)
  RT_ERR_FOREIGN = 24581,        // not a file of this kind of table
  RT_NEW_TABLE = 24582,          // no file: a new, empty table (success)
  RT_ERR_NEWER_VERSION = 24583,  // written by a newer version of the format
  RT_ERR_TABLE_FULL = 24584,     // no room for another record
  RT_NOT_FOUND = 24585,          // no (further) record or occurrence
  RT_ERR_BAD_RECORD = 24586,     // record object of another kind, unbound, or table gone
  RT_ERR_BAD_ARGUMENT = 24587,   // a value out of its range
  RT_ERR_NOT_REPEATING = 24588,  // the record has no repeat rule
  RT_SORT_EMPTY = 24589,         // sort of an empty table: nothing to order (success)
  RT_ERR_NOT_LOADED = 24591,     // refusing to write a table over the file it failed to load
};

// Record states (SetStatus / GetStatus).
enum : int {
  RS_NONE = 0,
  RS_ADDED = 1,
  RS_MODIFIED = 2,
  RS_DELETED = 4,
  RS_PENDING = 8,
};

// Most records a table takes.
constexpr int kMaxRecords = 1000000;

// The latest date the tables keep (2031-12-31 23:59:59 local). It also stands for
// "no date" and "no end date". Stored files keep it as a marker, so it survives a
// change of time zone.
RECTABLES_EXPORT TimeValue maxDate();

// The time, or maxDate() when it is later. Every zone's last desktop midnight lies within
// a day of the same date in UTC, so a time two days before that needs no look-up (an
// import sets a date on every one of its records).
inline TimeValue clampToMaxDate(TimeValue t) {
  // 00:00 UTC of the day before the last desktop day.
  static const TimeValue surelyEarlier =
      TimeValue(platform::civilDayNumber(platform::kLastDesktopYear, 12, 30)) * 86400;
  return t < surelyEarlier ? t : std::min(t, maxDate());
}

// The tables never hand control to an event loop while loading or saving, so the
// switch only records what the caller asked for.
RECTABLES_EXPORT void basetable_DisableYield(int disable);
RECTABLES_EXPORT int basetable_IsYieldDisabled();

// One-time library set-up (builds the calendar-day table of the current zone).
RECTABLES_EXPORT void InitTables5DLL();

}  // namespace rectables
