/*
 * Carries changes to a device through a file of checksummed entries. The note functions serialize
 * changes into the device's unkept buffer, append() writes that buffer as one entry and empties it
 * once the entry is durable, and replay() reads the entries back and hands each payload to
 * apply(). The note functions and apply() must agree field by field, since nothing in a payload
 * names its fields. journalKept and journalSeen tie reading to writing: the first ends the whole
 * entries, the second the file, and a difference between them tells append() to cut the tail.
 */
#include "journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/atomicfile.h"

namespace handheld {
namespace journal {

const QString kFileName = QStringLiteral("journal");

namespace {

using platform::ByteReader;
using platform::ByteWriter;
using platform::LengthPrefix;

// Shares the kind byte with the values of Change, so it has to stay outside their range; apply()
// tests for both extra kinds before its range check.
constexpr quint8 kLogAppend = 0x20;
constexpr quint8 kUserBlock = 0x21;
// Three u32 fields: size, inverted size and checksum.
constexpr qsizetype kEntryHead = 12;

constexpr std::array<quint32, 256> makeCrcTable() {
  std::array<quint32, 256> table{};
  for (quint32 i = 0; i < 256; ++i) {
    quint32 c = i;
    // One step per bit of the byte, lowest bit first. For i = 128 seven shifts bring c down to 1,
    // and the eighth step finds that bit set and leaves 0xEDB88320 as the table entry.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

quint32 crc32(const char* data, qsizetype size) {
  static constexpr std::array<quint32, 256> kTable = makeCrcTable();
  quint32 c = 0xFFFFFFFFu;
  for (qsizetype i = 0; i < size; ++i) c = kTable[(c ^ quint8(data[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Applies one entry's changes; false with the reason.
bool apply(Device* device, ByteReader& r, QString* why) {
  DeviceImpl* d = DeviceAccess::of(device);
  // Changes take effect one by one, so a failure further on leaves the earlier ones applied;
  // replay() then reports failure for the device as a whole.
  while (r.ok() && !r.atEnd()) {
    const quint8 kind = r.u8();
    if (kind == kLogAppend) {
      d->log += r.block(LengthPrefix::U32);
      continue;
    }
    if (kind == kUserBlock) {
      UserBlock u;
      u.name = r.block(LengthPrefix::U8, 63);
      u.password = r.block(LengthPrefix::U8, 64);
      u.lastSyncTime = r.u32();
      u.lastPcId = r.u32();
      u.userId = r.u32();
      u.reserved = r.block(LengthPrefix::U8, 8);
      // Replaces the user block only when all its fields were read, so a short payload cannot
      // leave half of one.
      if (r.ok()) d->user = u;
      continue;
    }
    // Change::Whole falls below this range and is refused: it stands for a change with no journal
    // form.
    if (kind < quint8(Change::Header) || kind > quint8(Change::MoveCategory)) {
      *why = QStringLiteral("an unknown change %1").arg(kind);
      return false;
    }
    const int card = r.u8();
    const QByteArray name = r.block(LengthPrefix::U8);
    DatabaseInfo header;
    header.attributes = r.u16();
    header.version = r.u16();
    header.modificationNumber = r.u32();
    header.modified = r.u32();
    header.lastBackup = r.u32();
    header.miscFlags = r.u8();
    const quint32 nextUniqueId = r.u32();
    if (!r.ok()) break;
    Database* db = device->findDatabase(name, card);
    if (!db) {
      *why = QStringLiteral("a change to database \"%1\" on card %2, which the device does not hold")
                 .arg(QString::fromLatin1(name))
                 .arg(card);
      return false;
    }
    DbImpl* in = DeviceAccess::of(db);
    // XOR leaves the bits that differ, and the mask keeps just the resource bit. Other attributes
    // may change through the journal, but not which kind of database this is.
    if ((header.attributes ^ in->info.attributes) & dbattr::kResource) {
      *why = QStringLiteral("a change of kind to database \"%1\"").arg(QString::fromLatin1(name));
      return false;
    }
    switch (Change(kind)) {
      case Change::PutRecord: {
        Record rec;
        rec.id = r.u32();
        rec.attributes = r.u8();
        rec.category = r.u8();
        rec.data = r.block(LengthPrefix::U32, kMaxRecordSize);
        // Leaves just the switch; the check after the switch then ends the loop.
        if (!r.ok()) break;
        // Ids are nonzero and fit in 24 bits, so 0xFFFFFF is the highest accepted.
        if (rec.id == 0 || rec.id > 0xFFFFFF || rec.category >= kMaxCategories || in->info.inRom) {
          *why = QStringLiteral("a record that database \"%1\" cannot hold").arg(QString::fromLatin1(name));
          return false;
        }
        in->put(rec);
        break;
      }
      case Change::RemoveRecord: {
        const quint32 id = r.u32();
        if (r.ok() && !in->erase(id)) {
          *why = QStringLiteral("the removal of record %1, which database \"%2\" does not hold")
                     .arg(id)
                     .arg(QString::fromLatin1(name));
          return false;
        }
        break;
      }
      case Change::ClearDirty:
        in->clearDirty();
        break;
      case Change::SetAppInfo:
        in->appInfo = r.block(LengthPrefix::U32, kMaxRecordSize);
        break;
      case Change::SetSortInfo:
        in->sortInfo = r.block(LengthPrefix::U32, kMaxRecordSize);
        break;
      case Change::PurgeDeleted:
        in->removeWhere([](const Record& rec) { return (rec.attributes & recattr::kDeleted) != 0; });
        break;
      case Change::PurgeCategory: {
        const int category = r.u8();
        in->removeWhere([category](const Record& rec) { return rec.category == category; });
        break;
      }
      case Change::RemoveAll:
        in->removeWhere([](const Record&) { return true; });
        break;
      case Change::MoveCategory: {
        const int from = r.u8();
        const int to = r.u8();
        // Only the target needs a limit: a source category no record has moves nothing, while a
        // bad target would leave records in a category that cannot exist.
        if (to >= kMaxCategories) {
          *why = QStringLiteral("a move to category %1").arg(to);
          return false;
        }
        in->moveCategory(from, to);
        break;
      }
      case Change::Whole:
      case Change::Header:
        break;
    }
    if (!r.ok()) break;
    // Set after the contents and taken as recorded, so these values end up as they were when the
    // change was noted, whatever the steps above did to them.
    in->info.attributes = header.attributes;
    in->info.version = header.version;
    in->info.modificationNumber = header.modificationNumber;
    in->info.modified = header.modified;
    in->info.lastBackup = header.lastBackup;
    in->info.miscFlags = header.miscFlags;
    in->nextUniqueId = nextUniqueId;
    // The image of the generation no longer holds this database: the next save writes it.
    in->dirty = true;
  }
  if (!r.ok()) {
    *why = r.errorString();
    return false;
  }
  return true;
}

}  // namespace

void noteDatabaseChange(const DbImpl& db, Change what, quint32 arg) {
  const quint32 id = arg;
  ByteWriter& w = DeviceAccess::of(db.owner)->unkept;
  const Record* rec = nullptr;
  if (what == Change::PutRecord) {
    // The index goes stale after removals. The id must belong to a record of db, as value() gives
    // 0 for an unknown id and so would pick the first record.
    if (!db.idIndexValid) db.rebuildIndex();
    rec = &db.records[db.idIndex.value(id)];
  }
  w.reserve(32 + db.info.name.size() + (rec ? rec->data.size() : 0) +
            (what == Change::SetAppInfo ? db.appInfo.size() : 0) +
            (what == Change::SetSortInfo ? db.sortInfo.size() : 0));
  w.u8(quint8(what));
  w.u8(quint8(db.info.card));
  w.block(LengthPrefix::U8, db.info.name);
  w.u16(db.info.attributes);
  w.u16(db.info.version);
  w.u32(db.info.modificationNumber);
  w.u32(db.info.modified);
  w.u32(db.info.lastBackup);
  w.u8(db.info.miscFlags);
  w.u32(db.nextUniqueId);
  // Set for PutRecord alone. Kinds with no branch below, such as ClearDirty and RemoveAll, are
  // complete with the header.
  if (rec) {
    w.u32(rec->id);
    w.u8(rec->attributes);
    w.u8(rec->category);
    w.block(LengthPrefix::U32, rec->data);
  } else if (what == Change::RemoveRecord) {
    w.u32(id);
  } else if (what == Change::SetAppInfo) {
    w.block(LengthPrefix::U32, db.appInfo);
  } else if (what == Change::SetSortInfo) {
    w.block(LengthPrefix::U32, db.sortInfo);
  } else if (what == Change::PurgeCategory) {
    w.u8(quint8(arg));
  } else if (what == Change::MoveCategory) {
    // Splits the packed pair: moving category 3 to 5 arrives as 0x0305, so the shift gives 3 and
    // the narrowing cast below gives 5.
    w.u8(quint8(arg >> 8));
    w.u8(quint8(arg));
  }
}

void noteUserBlock(DeviceImpl& device) {
  ByteWriter& w = device.unkept;
  const UserBlock& u = device.user;
  w.u8(kUserBlock);
  w.block(LengthPrefix::U8, u.name);
  w.block(LengthPrefix::U8, u.password);
  w.u32(u.lastSyncTime);
  w.u32(u.lastPcId);
  w.u32(u.userId);
  w.block(LengthPrefix::U8, u.reserved);
}

void noteLogAppend(DeviceImpl& device, const QByteArray& text) {
  device.unkept.u8(kLogAppend);
  device.unkept.block(LengthPrefix::U32, text);
}

// On failure the unkept changes stay in memory and journalKept stays put, so a later call can
// write the same entry at the same place.
bool append(DeviceImpl& d, const QString& genDir, QString* error) {
  const QString path = genDir + "/" + kFileName;
  auto failed = [&](const QString& what) {
    if (error) *error = QStringLiteral("%1: %2: %3").arg(path, what, errnoText());
    return false;
  };
  const qsizetype size = d.unkept.size();
  // Left uninitialized because the three header fields and the copy below fill every byte.
  QByteArray entry(kEntryHead + size, Qt::Uninitialized);
  qToLittleEndian<quint32>(quint32(size), entry.data());
  qToLittleEndian<quint32>(~quint32(size), entry.data() + 4);
  qToLittleEndian<quint32>(crc32(d.unkept.constData(), size), entry.data() + 8);
  std::memcpy(entry.data() + kEntryHead, d.unkept.constData(), size_t(size));

  // O_NOFOLLOW makes the open fail if the journal's name is a symbolic link. The file is created
  // on the first append.
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return failed(QStringLiteral("cannot open"));
  // A torn entry a crash left at the end goes before the next one is written.
  bool ok = d.journalSeen == d.journalKept || ::ftruncate(fd, d.journalKept) == 0;
  qint64 at = d.journalKept;
  // pwrite() may take fewer bytes than asked, so the loop goes on from where it stopped. An
  // interrupted call is retried, and a result of 0 counts as failure, which keeps the loop from
  // spinning.
  for (const char *p = entry.constData(), *end = p + entry.size(); ok && p < end;) {
    const ssize_t n = ::pwrite(fd, p, size_t(end - p), at);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    p += n;
    at += n;
  }
  // Runs only after a full write, so errno still belongs to the first step that failed.
  ok = ok && ::fdatasync(fd) == 0;
  if (!ok) {
    // ftruncate() and close() can overwrite errno, which failed() needs for its message.
    const int saved = errno;
    // What did get written is no entry: cut it off, so the next attempt writes the whole
    // change set again where this one began.
    d.journalSeen = ::ftruncate(fd, d.journalKept) == 0 ? d.journalKept : at;
    ::close(fd);
    errno = saved;
    return failed(QStringLiteral("cannot write"));
  }
  ::close(fd);
  const bool newFile = d.journalKept == 0;
  // Moves ahead of journalKept until the folder is flushed. If a first entry of 17 bytes is
  // written but that flush fails, seen is 17 and kept is 0, so the next append cuts the file to 0
  // and starts over.
  d.journalSeen = at;
  if (newFile) {
    // A new file: its name in the generation folder must last as well as its bytes. If
    // that fails, the entry does not count and the next attempt writes it again.
    const int dir = ::open(QFile::encodeName(genDir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool flushed = dir >= 0 && ::fsync(dir) == 0;
    const int saved = errno;
    if (dir >= 0) ::close(dir);
    errno = saved;
    if (!flushed) return failed(QStringLiteral("cannot flush its folder"));
  }
  d.journalKept = at;
  // Emptied last, once nothing can fail any more; clearing it earlier would lose the changes on an
  // error.
  d.unkept.truncate(0);
  return true;
}

qint64 fileSize(const QString& genDir, QString* error) {
  struct stat st;
  const QByteArray path = QFile::encodeName(genDir + "/" + kFileName);
  // lstat() looks at a link itself, not its target, so a link is refused. This -1 comes without an
  // error text, which is how replay() tells it from a failed look.
  if (::lstat(path.constData(), &st) == 0) return S_ISREG(st.st_mode) ? qint64(st.st_size) : -1;
  if (errno == ENOENT) return 0;
  if (error) *error = QStringLiteral("%1/%2: %3").arg(genDir, kFileName, errnoText());
  return -1;
}

bool replay(Device* device, const QString& genDir, QString* error) {
  DeviceImpl* d = DeviceAccess::of(device);
  const QString path = genDir + "/" + kFileName;
  d->journalKept = d->journalSeen = 0;
  QString why;
  const qint64 size = fileSize(genDir, &why);
  if (size < 0) {
    if (error) *error = why.isEmpty() ? QStringLiteral("%1 is not a plain file").arg(path) : why;
    return false;
  }
  if (size == 0) return true;
  QByteArray bytes;
  if (!platform::readWholeFile(path, &bytes, &why)) {
    if (error) *error = why;
    return false;
  }
  const char* data = bytes.constData();
  const qsizetype end = bytes.size();
  qsizetype at = 0;
  while (at < end) {
    const qsizetype rest = end - at;
    // Too short for a header, so no length can be read from it.
    if (rest < kEntryHead) break;  // torn
    const quint32 length = qFromLittleEndian<quint32>(data + at);
    const quint32 check = qFromLittleEndian<quint32>(data + at + 4);
    const quint32 crc = qFromLittleEndian<quint32>(data + at + 8);
    QString damage;
    // A header of zeros fails here too, since the inverse of 0 is 0xFFFFFFFF; the scan below then
    // runs to the end of the file, so that zeros followed by other data still count as damage.
    if (check != ~length) {
      // Zero bytes only: space the file took on before the entry reached it.
      if (std::all_of(data + at, data + end, [](char c) { return c == 0; })) break;
      damage = QStringLiteral("its length is damaged");
    } else if (qint64(length) > rest - kEntryHead) {
      // The length passed its own check, so it is the payload that did not fully arrive.
      break;  // torn
    } else if (crc32(data + at + kEntryHead, length) != crc) {
      // With a length of 28 at byte 0, the entry ends at 40. In a file of 40 bytes it is the last
      // one and is dropped; in a longer file something follows it, so the mismatch is damage.
      if (at + kEntryHead + qsizetype(length) == end) break;  // torn
      damage = QStringLiteral("its checksum does not match");
    } else {
      ByteReader r(data + at + kEntryHead, length);
      // The checksum matched here, so a payload that cannot be applied is an error even in the
      // last entry. apply() puts its reason into damage, which is then wrapped for the message.
      if (!apply(device, r, &damage)) damage = QStringLiteral("it holds %1").arg(damage);
    }
    if (!damage.isEmpty()) {
      if (error)
        *error = QStringLiteral("%1: the entry at byte %2 is damaged (%3); the device was not opened")
                     .arg(path)
                     .arg(at)
                     .arg(damage);
      return false;
    }
    at += kEntryHead + qsizetype(length);
  }
  // at stops before any torn tail. With whole entries up to byte 40 in a file of 47, kept is 40
  // and seen 47, and the next append() cuts the 7 bytes; replay itself leaves the file alone.
  d->journalKept = at;
  d->journalSeen = end;
  return true;
}

}  // namespace journal
}  // namespace handheld
