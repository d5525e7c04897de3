/*
 * Checks a clipboard block into a record and does the time-of-day arithmetic on it. The parser
 * reads the fixed numbers, checks the lengths before it uses them to reach the texts, and fills
 * the record only after the last check. GetClipEnd and the paste code both add the duration
 * through AddClipDuration, so they cap a late end alike.
 */
#include "eventclipformat.h"

#include <algorithm>
#include <cstdint>

#include "platform/bytes.h"

namespace calbook {

namespace {

// The last two digits must be minutes: 1259 passes, 1260 does not.
bool IsTimeOfDay(int32_t value) { return value >= 0 && value / 100 < 24 && value % 100 < 60; }

}  // namespace

const QString& RegisterEventClipFormat() {
  static const QString format = QStringLiteral("application/x-DATE_CLIP_FMT");
  return format;
}

bool ParseEventClipRecord(const char* data, size_t size, EventClipRecord& record) {
  // The 34 bytes are eight 4-byte numbers and the two terminating zeros, so the reads below stay
  // inside the block.
  if (!data || size < static_cast<size_t>(kEventClipFixedSize)) return false;
  platform::ByteReader in(data, static_cast<qsizetype>(std::min<size_t>(size, INT64_MAX)));
  const int32_t descriptionLength = in.i32();
  const int32_t noteLength = in.i32();
  const int32_t duration = in.i32();
  const int32_t start = in.i32();
  const int32_t unit = in.i32();
  const int32_t advance = in.i32();
  const int32_t isPrivate = in.i32();
  const int32_t alarm = in.i32();
  if (descriptionLength < 0 || noteLength < 0) return false;
  // The sum in 64 bits: two large lengths must not wrap round into a small one.
  const int64_t needed = int64_t{kEventClipFixedSize} + descriptionLength + noteLength;
  // Both lengths are known not to be negative here, so the cast keeps the value. Bytes beyond the
  // needed size are accepted and ignored.
  if (static_cast<uint64_t>(needed) > size) return false;
  const char* description = in.view(descriptionLength);
  const bool descriptionEnds = in.u8() == 0;
  const char* note = in.view(noteLength);
  const bool noteEnds = in.u8() == 0;
  if (!in.ok() || !descriptionEnds || !noteEnds) return false;
  if (start != -1 && !IsTimeOfDay(start)) return false;
  if (duration != 0 && !IsTimeOfDay(duration)) return false;

  record.duration = duration;
  record.start = start;
  record.alarmUnit = unit >= 0 && unit <= 2 ? unit : 0;
  record.alarmAdvance = advance < 0 ? 1 : std::min(advance, 99);
  record.isPrivate = isPrivate ? 1 : 0;
  record.alarm = alarm ? 1 : 0;
  // Makes its own copy, so the record outlives the caller's block.
  record.description = QString::fromUtf8(description, descriptionLength);
  record.note = QString::fromUtf8(note, noteLength);
  return true;
}

void AddClipDuration(int startHour, int startMinute, int32_t duration, int& hour, int& minute) {
  minute = startMinute + duration % 100;
  // 9:50 plus 120 gives minute 70, so hour 9 + 1 + 1 and 11:10; 22:50 plus 130 reaches hour 24 and
  // becomes 23:55.
  hour = startHour + duration / 100 + minute / 60;
  minute %= 60;
  if (hour >= 24) {
    hour = 23;
    minute = 55;
  }
}

void GetClipStart(const EventClipRecord& record, int& hour, int& minute) {
  if (record.IsUntimed()) {
    hour = minute = -1;
    return;
  }
  hour = record.start / 100;
  minute = record.start % 100;
}

void GetClipEnd(const EventClipRecord& record, int& hour, int& minute) {
  if (record.IsUntimed()) {
    hour = minute = -1;
    return;
  }
  AddClipDuration(record.start / 100, record.start % 100, record.duration, hour, minute);
}

}  // namespace calbook
