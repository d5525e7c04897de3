#pragma once
// The calendar's clipboard block (MIME type application/x-DATE_CLIP_FMT): one event
// without its date, so that a paste gives it the day and slot where it lands.
//
// Layout, 32-bit little-endian numbers: description length, note length (bytes, without
// their terminating zero), duration and start as hours × 100 + minutes (0 and -1 for an
// untimed event), alarm unit (0 minutes, 1 hours, 2 days), alarm advance, private flag,
// alarm flag; then the description and the note as UTF-8, each followed by a zero byte.
// A block holds 34 bytes plus the two lengths.
//
// Any program may put a block of this name on the clipboard, so a reader takes only a
// sound one: at least 34 bytes, lengths that are not negative and fit the block, both
// terminating zeros in place, a start of -1 or a time of day and a duration of 0 or a
// time of day. An alarm unit outside 0..2 reads as 0, an advance below 0 as 1 and above
// 99 as 99. This part needs Qt Core only.
#include <QString>
#include <cstddef>
#include <cstdint>

namespace calbook {

inline constexpr int kEventClipFixedSize = 34;

struct EventClipRecord {
  int32_t duration = 0;  // hours × 100 + minutes; 0 untimed
  int32_t start = -1;    // hours × 100 + minutes; -1 untimed
  int32_t alarmUnit = 0;
  int32_t alarmAdvance = 0;
  int32_t isPrivate = 0;
  int32_t alarm = 0;
  QString description;
  QString note;

  bool IsUntimed() const { return start == -1; }
};

// The format's name on the clipboard, the same for the life of the library.
const QString& RegisterEventClipFormat();

// Reads a block that another program may have written; false (the record untouched)
// when it is not a sound block. Nothing is read past size.
bool ParseEventClipRecord(const char* data, size_t size, EventClipRecord& record);
// The start and end times of day of the record; -1 and -1 for an untimed one. An end at
// or after 24:00 is 23:55.
void GetClipStart(const EventClipRecord& record, int& hour, int& minute);
void GetClipEnd(const EventClipRecord& record, int& hour, int& minute);
// The end time of day of a start plus a duration (hours × 100 + minutes): minutes carry
// into the hour, and 24:00 or later is 23:55.
void AddClipDuration(int startHour, int startMinute, int32_t duration, int& hour, int& minute);

}  // namespace calbook
