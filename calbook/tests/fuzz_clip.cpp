// Clipboard blocks of the calendar's format come from any program: any bytes must be
// refused or read into a record whose times and alarm are within their ranges, never a
// crash or a read past the block.
#include <cstdint>
#include <cstdlib>

#include "eventclipformat.h"

namespace {

bool TimeOfDay(int32_t value) { return value >= 0 && value / 100 < 24 && value % 100 < 60; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  calbook::EventClipRecord record;
  if (!calbook::ParseEventClipRecord(reinterpret_cast<const char*>(data), size, record)) return 0;
  if (size < static_cast<size_t>(calbook::kEventClipFixedSize)) abort();
  if (record.start != -1 && !TimeOfDay(record.start)) abort();
  if (record.duration != 0 && !TimeOfDay(record.duration)) abort();
  if (record.alarmUnit < 0 || record.alarmUnit > 2) abort();
  if (record.alarmAdvance < 0 || record.alarmAdvance > 99) abort();
  if (static_cast<size_t>(record.description.toUtf8().size() + record.note.toUtf8().size()) > size * 3)
    abort();
  int hour = 0, minute = 0;
  calbook::GetClipEnd(record, hour, minute);
  if (!record.IsUntimed() && (hour < 0 || hour > 23 || minute < 0 || minute > 59)) abort();
  return 0;
}
