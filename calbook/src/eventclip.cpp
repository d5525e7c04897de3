/*
 * Converts between calendar events and the clipboard block. Copying writes the event into bytes
 * and hands them to the clipboard; pasting fetches the bytes, has ParseEventClipRecord check them
 * into a record, and then applies that record to an event that already has its start. The copied
 * start is therefore never applied here, only the length.
 */
#include "eventclip.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <memory>

#include "eventitem.h"
#include "platform/bytes.h"

namespace calbook {

QByteArray WriteEventClipRecord(const CEventItem& event) {
  const QByteArray description = event.GetDescription().toUtf8();
  const QByteArray note = event.GetNote().toUtf8();
  int32_t duration = 0, start = -1;
  if (!event.IsUntimed()) {
    const platform::LocalParts from = platform::splitLocal(event.m_timeStart);
    const platform::LocalParts to = platform::splitLocal(event.m_timeEnd);
    // The minutes borrow from the hours: 9:50 to 11:10 gives 2 and -40, then 1 and 20, so the
    // duration is stored as 120.
    int hours = to.hour - from.hour, minutes = to.minute - from.minute;
    if (minutes < 0) {
      hours -= 1;
      minutes += 60;
    }
    duration = hours * 100 + minutes;
    start = from.hour * 100 + from.minute;
  }
  platform::ByteWriter out;
  // The lengths count UTF-8 bytes, not characters, and the order of the writes must match the
  // reads in ParseEventClipRecord.
  out.i32(static_cast<int32_t>(description.size()));
  out.i32(static_cast<int32_t>(note.size()));
  out.i32(duration);
  out.i32(start);
  out.i32(event.GetAlarmAdvUnit());
  out.i32(event.GetAlarmAdvTime());
  out.i32(event.IsPrivate() ? 1 : 0);
  out.i32(event.IsAlarmSet() ? 1 : 0);
  out.bytes(description);
  out.u8(0);
  out.bytes(note);
  out.u8(0);
  return out.take();
}

bool ReadEventClipRecord(const EventClipRecord& record, CEventItem& event) {
  // Comes first so that a failure returns before the other fields are set.
  if (event.SetDescription(record.description) == -1) return false;
  if (!record.note.isEmpty()) event.SetNote(record.note);
  event.SetPrivate(record.isPrivate);
  event.SetAlarmFlag(record.alarm);
  event.SetAlarmAdvUnit(record.alarmUnit);
  event.SetAlarmAdvTime(record.alarmAdvance);
  const platform::TimeValue start = event.m_timeStart;
  // The event's own state decides, not the record's: a timed record applied to an untimed event
  // ends at its start.
  if (event.IsUntimed()) {
    event.SetEndTime(start, false);
    return true;
  }
  const platform::LocalParts s = platform::splitLocal(start);
  int hour = 0, minute = 0;
  AddClipDuration(s.hour, s.minute, record.duration, hour, minute);
  event.SetEndTime(platform::makeLocal(s.year, s.month, s.day, hour, minute), false);
  return true;
}

bool ClipboardHasEventBlock() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  return data && data->hasFormat(RegisterEventClipFormat());
}

bool ClipboardEventRecord(EventClipRecord& record) {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (!data || !data->hasFormat(RegisterEventClipFormat())) return false;
  const QByteArray block = data->data(RegisterEventClipFormat());
  return ParseEventClipRecord(block.constData(), static_cast<size_t>(block.size()), record);
}

void CopyEventToClipboard(const CEventItem& event) {
  auto data = std::make_unique<QMimeData>();
  data->setData(RegisterEventClipFormat(), WriteEventClipRecord(event));
  // The clipboard takes ownership of the data, hence the release.
  QApplication::clipboard()->setMimeData(data.release());
}

}  // namespace calbook
