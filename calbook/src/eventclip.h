#pragma once
// Whole events on the clipboard: the block of an event, a block applied to a new event,
// and the clipboard's block (eventclipformat.h has the block's layout and checks).
#include <QByteArray>

#include "eventclipformat.h"

class CEventItem;

namespace calbook {

// The block of an event (its own start and end times of day, texts, alarm and private
// flag).
QByteArray WriteEventClipRecord(const CEventItem& event);
// Applies a sound record to an event the grid has just made in the target slot: texts,
// private flag, alarm, and the end from the copied duration (23:55 at the latest, on
// the start's day). False when the description could not be stored (no record).
bool ReadEventClipRecord(const EventClipRecord& record, CEventItem& event);

// The sound block on the clipboard now, if any.
bool ClipboardEventRecord(EventClipRecord& record);
// Whether the clipboard holds a block of the format (sound or not).
bool ClipboardHasEventBlock();
// Puts the event's block on the clipboard (alone: the clipboard is emptied first).
void CopyEventToClipboard(const CEventItem& event);

}  // namespace calbook
