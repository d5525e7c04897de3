/*
 * Translates message structs to and from their payload bytes, with a put and a get for each
 * struct. The two must handle the fields in the same order and widths, since nothing in the
 * payload names them. The get functions read straight through without checking in between, because
 * a PayloadReader that has failed stays failed and returns zeros or empty values. Their result is
 * the reader's final state, and after false the struct must not be used.
 */
#include "wire/messages.h"

namespace wire {

void put(PayloadWriter& w, const DbInfoMsg& m) {
  w.u8(m.card);
  w.u8(m.rom ? 1 : 0);
  w.u16(m.attributes);
  w.u32(m.type);
  w.u32(m.creator);
  w.u16(m.version);
  w.u32(m.modificationNumber);
  w.u32(m.created);
  w.u32(m.modified);
  w.u32(m.lastBackup);
  w.u8(m.miscFlags);
  w.u32(m.recordCount);
  // Cut to the limit that get enforces, since a longer name would make the whole message
  // unreadable on the other side. The other texts in these messages are treated the same way.
  w.text(m.name.left(kDbNameMax));
}

bool get(PayloadReader& r, DbInfoMsg* m) {
  m->card = r.u8();
  const uint8_t rom = r.u8();
  m->rom = rom != 0;
  m->attributes = r.u16();
  m->type = r.u32();
  m->creator = r.u32();
  m->version = r.u16();
  m->modificationNumber = r.u32();
  m->created = r.u32();
  m->modified = r.u32();
  m->lastBackup = r.u32();
  m->miscFlags = r.u8();
  m->recordCount = r.u32();
  m->name = r.text(kDbNameMax);
  // The flag is written as 0 or 1, so another value shows that the payload is wrong. It fails the
  // reader just as missing bytes would.
  if (rom > 1) r.fail();
  return r.ok();
}

void put(PayloadWriter& w, const UserBlockMsg& m) {
  w.text(m.name.left(kUserNameMax));
  w.text(m.password.left(kPasswordMax));
  w.u32(m.lastSyncTime);
  w.u32(m.lastPcId);
  w.u32(m.userId);
  QByteArray reserved = m.reserved.left(8);
  // The field takes exactly 8 bytes on the wire: 3 given bytes are followed by 5 zeros, and
  // anything past 8 is dropped.
  reserved.append(8 - reserved.size(), '\0');
  w.raw(reserved.constData(), 8);
}

bool get(PayloadReader& r, UserBlockMsg* m) {
  m->name = r.text(kUserNameMax);
  m->password = r.text(kPasswordMax);
  m->lastSyncTime = r.u32();
  m->lastPcId = r.u32();
  m->userId = r.u32();
  const char* reserved = r.raw(8);
  // raw gives null when fewer than 8 bytes are left, and building a QByteArray of 8 from that
  // would read through null.
  m->reserved = reserved ? QByteArray(reserved, 8) : QByteArray();
  return r.ok();
}

void put(PayloadWriter& w, const SystemInfoMsg& m) {
  w.u8(m.romMajor);
  w.u8(m.romMinor);
  w.u16(m.osMajor);
  w.u16(m.osMinor);
  w.u32(m.locale);
  w.text(m.productName.left(kCardTextMax));
}

bool get(PayloadReader& r, SystemInfoMsg* m) {
  m->romMajor = r.u8();
  m->romMinor = r.u8();
  m->osMajor = r.u16();
  m->osMinor = r.u16();
  m->locale = r.u32();
  m->productName = r.text(kCardTextMax);
  return r.ok();
}

void put(PayloadWriter& w, const ProductInfoMsg& m) {
  w.u16(m.major);
  w.u16(m.minor);
  w.text(m.name.left(kCardTextMax));
}

bool get(PayloadReader& r, ProductInfoMsg* m) {
  m->major = r.u16();
  m->minor = r.u16();
  m->name = r.text(kCardTextMax);
  return r.ok();
}

void put(PayloadWriter& w, const CardInfoMsg& m) {
  w.u8(m.card);
  w.u16(m.version);
  w.u32(m.created);
  w.u32(m.romSize);
  w.u32(m.ramSize);
  w.u32(m.freeRam);
  w.text(m.name.left(kCardTextMax));
  w.text(m.manufacturer.left(kCardTextMax));
  w.u16(m.romDbCount);
  w.u16(m.ramDbCount);
}

bool get(PayloadReader& r, CardInfoMsg* m) {
  m->card = r.u8();
  m->version = r.u16();
  m->created = r.u32();
  m->romSize = r.u32();
  m->ramSize = r.u32();
  m->freeRam = r.u32();
  m->name = r.text(kCardTextMax);
  m->manufacturer = r.text(kCardTextMax);
  m->romDbCount = r.u16();
  m->ramDbCount = r.u16();
  return r.ok();
}

void put(PayloadWriter& w, const NetSyncMsg& m) {
  w.u8(m.changeMask);
  w.u8(m.peerhop);
  w.text(m.primaryPcName.left(kNetNameMax));
  w.text(m.primaryPcAddress.left(kNetAddressMax));
  w.text(m.subnetMask.left(kNetAddressMax));
}

bool get(PayloadReader& r, NetSyncMsg* m) {
  m->changeMask = r.u8();
  m->peerhop = r.u8();
  m->primaryPcName = r.text(kNetNameMax);
  m->primaryPcAddress = r.text(kNetAddressMax);
  m->subnetMask = r.text(kNetAddressMax);
  return r.ok();
}

void put(PayloadWriter& w, uint32_t id, uint8_t attributes, uint8_t category, const char* data,
         qsizetype size) {
  // Just the low 24 bits of the id travel, so 0x01000005 would arrive as 5. Category and size are
  // not checked here, but get rejects a category above 15 or data longer than kMaxRecordData.
  w.u24(id);
  w.u8(attributes);
  w.u8(category);
  w.blob(data, size);
}

bool get(PayloadReader& r, RecordMsg* m) {
  m->id = r.u24();
  m->attributes = r.u8();
  m->category = r.u8();
  // The data is not copied: it points into the reader's buffer and must be used or copied while
  // that buffer lives.
  m->data = r.blobView(kMaxRecordData, &m->size);
  if (m->category > 15) r.fail();
  return r.ok();
}

void put(PayloadWriter& w, const ResourceMsg& m) {
  w.u32(m.type);
  w.u16(m.id);
  w.blob(m.data, m.size);
}

bool get(PayloadReader& r, ResourceMsg* m) {
  m->type = r.u32();
  m->id = r.u16();
  // A view into the payload, as with records, so the message must not outlive the bytes it was
  // read from.
  m->data = r.blobView(kMaxRecordData, &m->size);
  return r.ok();
}

}  // namespace wire
