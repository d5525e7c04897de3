/*
 * Turns the message list into the bytes of mail.dat and back. Loading reads the whole file and
 * parses it message by message, each with its recipients at the end; saving builds all the bytes
 * in memory before the file is written in one atomic step. readMessage and writeMessage must
 * handle the same fields in the same order, and a new field also changes the minimum message size.
 */
#include "mailconduit/maildat.h"

#include <QFileInfo>

#include "platform/archive.h"
#include "platform/atomicfile.h"

namespace mailconduit {

namespace {

// The fewest bytes a message takes: 16 numbers, 6 empty strings and the recipient count.
constexpr qsizetype kMinMessageSize = 16 * 4 + 6 + 4;

void readMessage(platform::ArchiveReader& in, CMessage& m, const Yield& yield) {
  m.recordId = in.readU32();
  m.desktopId = in.readText();
  m.category = in.readI32();
  m.readOnDesktop = in.readI32();
  m.readOnHandheld = in.readI32();
  m.onHandheld = in.readI32();
  m.date = in.readU32();
  m.subject = in.readText();
  m.senderName = in.readText();
  m.senderAddress = in.readText();
  m.body = in.readText();
  m.priority = in.readI32();
  m.confirmRead = in.readI32();
  m.confirmDelivery = in.readI32();
  m.signature = in.readI32();
  m.cutOnHandheld = in.readI32();
  m.conversationId = in.readText();
  m.toCount = in.readI32();
  m.copyCount = in.readI32();
  m.blindCopyCount = in.readI32();
  m.spare[0] = in.readI32();
  m.spare[1] = in.readI32();
  if (yield) yield();
  const uint32_t count = in.readU32();
  // Each recipient takes at least six bytes: a count past the end is damage.
  if (in.ok() && uint64_t(count) * 6 > uint64_t(in.remaining())) {
    in.fail(QStringLiteral("a recipient count of %1 runs past the end").arg(count));
    return;
  }
  for (uint32_t i = 0; i < count && in.ok(); ++i) {
    auto r = std::make_unique<CRecipient>();
    r->kind = in.readI32();
    r->name = in.readText();
    r->address = in.readText();
    // A recipient cut off by the end of the data is discarded, not appended half filled.
    if (in.ok()) m.recipients.Append(std::move(r));
  }
}

void writeMessage(platform::ArchiveWriter& out, const CMessage& m, const Yield& yield) {
  out.writeU32(m.recordId);
  out.writeText(m.desktopId);
  out.writeI32(m.category);
  out.writeI32(m.readOnDesktop);
  out.writeI32(m.readOnHandheld);
  out.writeI32(m.onHandheld);
  out.writeU32(m.date);
  out.writeText(m.subject);
  out.writeText(m.senderName);
  out.writeText(m.senderAddress);
  out.writeText(m.body);
  out.writeI32(m.priority);
  out.writeI32(m.confirmRead);
  out.writeI32(m.confirmDelivery);
  out.writeI32(m.signature);
  out.writeI32(m.cutOnHandheld);
  out.writeText(m.conversationId);
  out.writeI32(m.toCount);
  out.writeI32(m.copyCount);
  out.writeI32(m.blindCopyCount);
  // These zeros fill the places readMessage takes into `spare`. They keep the layout in step, but
  // values read into `spare` are not carried over to the next save.
  out.writeI32(0);
  out.writeI32(0);
  if (yield) yield();
  out.writeU32(uint32_t(m.recipients.Count()));
  for (int i = 0; i < m.recipients.Count(); ++i) {
    const CRecipient* r = m.recipients.At(i);
    out.writeI32(r->kind);
    out.writeText(r->name);
    out.writeText(r->address);
  }
}

}  // namespace

// Appends to the list without clearing it, which is left to loadMailDat. On damage the messages
// read completely before the bad place stay in the list, so the answer has to be checked before
// the list is taken as whole.
int readMailDat(const QByteArray& bytes, CMessageMgr& list, const Yield& yield, QString* why) {
  platform::ArchiveReader in(bytes);
  const uint32_t count = in.readU32();
  // The smallest message takes 64 + 6 + 4 = 74 bytes, so a count of 3 needs at least 222 bytes
  // after it. The 64-bit product keeps a huge count from wrapping round and passing.
  if (in.ok() && uint64_t(count) * kMinMessageSize > uint64_t(in.remaining()))
    in.fail(QStringLiteral("a message count of %1 runs past the end").arg(count));
  for (uint32_t i = 0; i < count && in.ok(); ++i) {
    if (yield) yield();
    auto m = std::make_unique<CMessage>();
    readMessage(in, *m, yield);
    if (in.ok()) list.Append(std::move(m));
  }
  if (in.ok()) return 0;
  if (why) *why = in.errorString();
  return kMailDatDamaged;
}

QByteArray writeMailDat(CMessageMgr& list, const Yield& yield) {
  // Must come before the count is written, or the count would include messages that are not there.
  // It changes the caller's list, so positions held from before may no longer fit.
  list.RemoveDropped();
  platform::ArchiveWriter out;
  out.writeU32(uint32_t(list.Count()));
  for (int i = 0; i < list.Count(); ++i) {
    if (yield) yield();
    writeMessage(out, *list.At(i), yield);
  }
  return out.data();
}

int loadMailDat(const QString& path, CMessageMgr& list, const Yield& yield, QString* why) {
  // A missing file leaves the list as it was and sets no reason. Past this point the old content
  // is gone, even when the read fails.
  if (!QFileInfo::exists(path)) return kMailDatMissing;
  list.RemoveAll();
  QByteArray bytes;
  QString error;
  if (!platform::readWholeFile(path, &bytes, &error)) {
    if (why) *why = error;
    return kMailDatUnreadable;
  }
  QString reason;
  const int r = readMailDat(bytes, list, yield, &reason);
  if (r != 0 && why) *why = QStringLiteral("%1: %2").arg(path, reason);
  return r;
}

int saveMailDat(const QString& path, CMessageMgr& list, const Yield& yield, QString* why) {
  // Dropped messages leave the list here, so they are gone from it even if the write then fails.
  const QByteArray bytes = writeMailDat(list, yield);
  QString error;
  if (!platform::writeFileAtomically(path, bytes, &error)) {
    if (why) *why = error;
    return kMailDatUnreadable;
  }
  return 0;
}

}  // namespace mailconduit
