#pragma once
// The journal of a generation: the changes kept since the generation was written, in the
// file "journal" inside the generation folder. A save writes a new generation that holds
// them all and switches "current" over to it, which leaves the journal behind with the
// old folder in the same rename: a crash between the two can never apply a change twice.
//
// The file is a row of entries, one per keepChanges(), each flushed to disk before the
// change is answered:
//   u32 size, u32 size ^ 0xFFFFFFFF, u32 CRC-32 of the payload, payload (size bytes)
// A payload is a row of changes (little-endian):
//   1..10 database change: u8 card, u8 name length, name, the header after the change
//         (u16 attributes, u16 version, u32 modification number, u32 modified,
//         u32 last backup, u8 misc flags, u32 next unique id), then by kind:
//         1 header only; 2 record written: u32 id, u8 attributes, u8 category, u32 size,
//         data; 3 record removed: u32 id; 4 every record's dirty flag cleared;
//         5 application block, 6 sort block: u32 size, bytes; 7 deleted records purged;
//         8 a category purged: u8 category; 9 every record removed;
//         10 records moved: u8 from, u8 to
//   0x20  log text appended: u32 size, text
//   0x21  user block: u8-prefixed name and stored password, u32 last sync time,
//         u32 last PC id, u32 user id, u8-prefixed reserved bytes
// Every change carries the state it left, so replay sets ids, counters and modification
// numbers exactly as the answers gave them, never works them out again.
//
// A crash can only cut the entry being written, the last one: an entry that runs past
// the end of the file, fails its checksum as the file's last bytes, or is only zero
// bytes, was never answered and is dropped. Any other damage is an error naming the file.
#include <QByteArray>
#include <QString>

#include "device_p.h"

namespace handheld {
namespace journal {

extern const QString kFileName;

// Notes a change into the device's unkept changes.
void noteDatabaseChange(const DbImpl& db, Change what, quint32 arg);
void noteLogAppend(DeviceImpl& device, const QByteArray& text);
void noteUserBlock(DeviceImpl& device);

// Appends the unkept changes to the journal in genDir as one entry and flushes it; the
// caller holds the device's lock and has checked the generation and the journal's size.
bool append(DeviceImpl& device, const QString& genDir, QString* error);

// The journal's size in genDir, 0 when there is none; -1 when it is no plain file (a
// link, a folder) or cannot be looked at (then with an error).
qint64 fileSize(const QString& genDir, QString* error);

// Applies the journal of genDir to the device just loaded from genDir.
bool replay(Device* device, const QString& genDir, QString* error);

}  // namespace journal
}  // namespace handheld
