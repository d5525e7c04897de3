/*
 * Turns a database image held in memory into the big-endian bytes of an image file and back, and
 * derives file names from database names. The bytes are a 78-byte header, the entry table, two
 * zero bytes, the app info and sort info blocks, then the entries' data. Offsets are stored but no
 * lengths, so encode lays everything out back to back and decode takes each length from the offset
 * that follows. The functions for whole files wrap these two and add the path to their messages;
 * readHeader works alone on the first bytes of a file.
 */
#include "hdbimage/image.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <vector>

#include "platform/atomicfile.h"
#include "platform/bytes.h"
#include "platform/codepage.h"

namespace hdbimage {

using platform::ByteOrder;
using platform::ByteReader;
using platform::ByteWriter;

namespace {

Q_LOGGING_CATEGORY(lcImage, "orvo.hdbimage")

// Callers may not ask for the reason; it is logged for debugging either way.
quint32 refuse(QString* error, const QString& why) {
  qCDebug(lcImage).noquote() << "image refused:" << why;
  if (error) *error = why;
  return kInvalidImage;
}

// Cuts at the first NUL, then at 31 bytes, so that encode always has room for a terminating zero.
// A name of 32 bytes, which decode accepts, loses its last byte here.
QByteArray storedName(const QByteArray& name) {
  QByteArray n = name;
  const qsizetype nul = n.indexOf('\0');
  if (nul >= 0) n.truncate(nul);
  return n.left(kNameSize - 1);
}

}  // namespace

// The low nibble of the result belongs to the category, so the archived bit, which lies there, has
// to travel as the deleted bit: 0x48 with category 3 gives 0x40 | 0x80 | 3 = 0xC3.
quint8 entryByte(quint8 attributes, quint8 category) {
  quint8 high = attributes & 0xF0;
  if (attributes & kArchivedAttribute) high |= kDeletedAttribute;
  return quint8(high | (category & 0x0F));
}

// The 80 is the header plus the two zero bytes after the entry table. Two records of 8 bytes each
// give 96, two resources of 10 bytes give 100.
qint64 headSize(const Image& image) {
  const qint64 n = image.isResourceDb() ? image.resources.size() : image.records.size();
  return 80 + n * (image.isResourceDb() ? kResourceEntrySize : kRecordEntrySize);
}

// Every limit is checked before the first byte is written, and the result is handed over only at
// the end, so a failure leaves the caller's bytes as they were.
bool encode(const Image& image, QByteArray* bytes, QString* error) {
  const bool resource = image.isResourceDb();
  const qint64 n = resource ? image.resources.size() : image.records.size();
  if (n > 0xFFFF) {
    if (error) *error = QStringLiteral("too many entries for an image (%1, at most 65535)").arg(n);
    return false;
  }
  const qint64 head = headSize(image);
  qint64 total = head + image.appInfo.size() + image.sortInfo.size();
  for (qint64 i = 0; i < n; ++i) {
    const qint64 size = resource ? image.resources[i].data.size() : image.records[i].data.size();
    if (size >= kEntrySizeLimit) {
      if (error)
        *error =
            QStringLiteral("entry %1 holds %2 bytes, more than an image entry can hold").arg(i).arg(size);
      return false;
    }
    total += size;
  }
  // Offsets are 32 bits wide. No offset exceeds the total, so this check on the 64-bit sum keeps
  // the casts to quint32 below from losing bits.
  if (total > 0xFFFFFFFFLL) {
    if (error) *error = QStringLiteral("the image would be larger than 4 GB");
    return false;
  }

  ByteWriter out(ByteOrder::BigEndian);
  out.reserve(total);
  const QByteArray name = storedName(image.name);
  out.bytes(name);
  out.zeros(kNameSize - name.size());
  out.u16(image.attributes);
  out.u16(image.version);
  out.u32(image.created);
  out.u32(image.modified);
  out.u32(image.lastBackup);
  out.u32(image.modificationNumber);
  // Offset 0 means that there is no such block. An empty block gets it instead of its real
  // position, because decode would otherwise use that position as a boundary.
  out.u32(image.appInfo.isEmpty() ? 0 : quint32(head));
  out.u32(image.sortInfo.isEmpty() ? 0 : quint32(head + image.appInfo.size()));
  out.u32(image.type);
  out.u32(image.creator);
  out.u32(0);  // unique id seed
  out.u32(0);  // next record list id
  out.u16(quint16(n));

  // The entries, each with the offset its data will have.
  qint64 at = head + image.appInfo.size() + image.sortInfo.size();
  // The running offset must follow the order in which the data is written at the end. With a head
  // of 96 bytes and a first record of 6, the second entry gets 102.
  for (qint64 i = 0; i < n; ++i) {
    // A resource entry carries its offset last, a record entry carries it first; decode reads them
    // in the same two orders.
    if (resource) {
      const ResourceEntry& r = image.resources[i];
      out.u32(r.type);
      out.u16(r.id);
      out.u32(quint32(at));
      at += r.data.size();
    } else {
      const RecordEntry& r = image.records[i];
      out.u32(quint32(at));
      out.u8(entryByte(r.attributes, r.category));
      out.u24(r.uniqueId);
      at += r.data.size();
    }
  }
  // headSize already counts these two bytes. Without them every stored offset would point two
  // bytes too far.
  out.zeros(2);
  out.bytes(image.appInfo);
  out.bytes(image.sortInfo);
  for (qint64 i = 0; i < n; ++i) out.bytes(resource ? image.resources[i].data : image.records[i].data);
  Q_ASSERT(out.size() == total);
  *bytes = out.take();
  return true;
}

quint32 decode(const QByteArray& bytes, Image* image, QString* error) {
  const qint64 size = bytes.size();
  if (size < kHeaderSize) {
    return refuse(error, QStringLiteral("the image is %1 bytes long, shorter than its %2-byte header")
                             .arg(size)
                             .arg(kHeaderSize));
  }
  ByteReader in(bytes, ByteOrder::BigEndian);
  // Everything is collected in a local image and copied out at the end, so a refusal leaves the
  // caller's image untouched.
  Image img;
  const char* name = in.view(kNameSize);
  // A name may fill its field without a NUL, so the search for one must stop at the end of the
  // field.
  img.name = QByteArray(name, qstrnlen(name, kNameSize));
  if (img.name.isEmpty()) return refuse(error, QStringLiteral("the image has no database name"));
  img.attributes = in.u16();
  img.version = in.u16();
  img.created = in.u32();
  img.modified = in.u32();
  img.lastBackup = in.u32();
  img.modificationNumber = in.u32();
  const quint32 appOffset = in.u32();
  const quint32 sortOffset = in.u32();
  img.type = in.u32();
  img.creator = in.u32();
  in.skip(8);  // unique id seed and next record list id: not kept
  const int n = in.u16();

  if (img.created == 0) return refuse(error, QStringLiteral("the image has no creation date"));
  if (img.creator == 0) return refuse(error, QStringLiteral("the image has no creator"));
  if (appOffset > size || sortOffset > size) {
    return refuse(error,
                  QStringLiteral("a block offset of the image lies past its end (%1 bytes)").arg(size));
  }
  const bool resource = img.isResourceDb();
  const int entrySize = resource ? kResourceEntrySize : kRecordEntrySize;
  // The division rounds down, so a table cut short is caught before it is read: 12 bytes left hold
  // one record entry of 8 bytes, not two.
  if (n > in.remaining() / entrySize) {
    return refuse(error,
                  QStringLiteral("the image's %1 entries do not fit in its %2 bytes").arg(n).arg(size));
  }

  // One shape for both kinds of entry. The whole table is read first because the length of an
  // entry's data depends on the offset of the next entry.
  struct Entry {
    quint32 offset;
    quint32 typeOrUid;
    quint16 idOrAttributes;
  };
  std::vector<Entry> entries(static_cast<size_t>(n));
  for (Entry& e : entries) {
    if (resource) {
      e.typeOrUid = in.u32();
      e.idOrAttributes = in.u16();
      e.offset = in.u32();
    } else {
      e.offset = in.u32();
      e.idOrAttributes = in.u8();
      e.typeOrUid = in.u24();
    }
  }
  for (int i = 0; i < n; ++i) {
    // An offset equal to the size is accepted; it belongs to an entry without data at the end of
    // the image.
    if (entries[size_t(i)].offset > size) {
      return refuse(error, QStringLiteral("entry %1's data offset %2 lies past the end of the image")
                               .arg(i)
                               .arg(entries[size_t(i)].offset));
    }
  }
  // Without entries, the blocks may run to the end of the image.
  const qint64 firstData = n > 0 ? entries[0].offset : size;

  // The blocks: each runs from its offset to the next one's. Only a record database's
  // app info block goes to a handheld, so only its extent can make an image unusable;
  // the others are kept when they are well placed and passed over otherwise.
  const auto block = [&in](qint64 from, qint64 to) {
    // Needs from <= to <= size, which the callers check. It moves the reader, so the entry table
    // must have been read before the first call.
    in.seek(from);
    return in.bytes(to - from);
  };
  if (appOffset != 0) {
    const qint64 end = sortOffset != 0 ? sortOffset : firstData;
    if (end >= appOffset)
      img.appInfo = block(appOffset, end);
    else if (!resource)
      return refuse(error, QStringLiteral("the image's app info block ends before it starts"));
  }
  if (sortOffset != 0 && firstData >= sortOffset) img.sortInfo = block(sortOffset, firstData);

  for (int i = 0; i < n; ++i) {
    const Entry& e = entries[size_t(i)];
    const qint64 own = e.offset;
    // Equal offsets give an empty entry, and the last entry runs to the end of the image, so bytes
    // appended to a file become part of it.
    const qint64 next = i + 1 < n ? qint64(entries[size_t(i) + 1].offset) : size;
    if (next < own) return refuse(error, QStringLiteral("entry %1's data ends before it starts").arg(i));
    if (next - own >= kEntrySizeLimit) {
      return refuse(
          error,
          QStringLiteral("entry %1 holds %2 bytes, too many for an image entry").arg(i).arg(next - own));
    }
    const QByteArray data = block(own, next);
    if (resource) {
      img.resources.append({e.typeOrUid, e.idOrAttributes, data});
    } else {
      const auto attr = quint8(e.idOrAttributes);
      // Splits the byte that entryByte joined: 0x83 gives attributes 0x80 and category 3. An entry
      // written as archived therefore comes back as deleted.
      img.records.append({quint8(attr & 0xF0), quint8(attr & 0x0F), e.typeOrUid, data});
    }
  }
  // Every offset was checked against the size, so the reader cannot have failed.
  if (!in.ok()) return refuse(error, in.errorString());
  *image = img;
  return 0;
}

quint32 readImageFile(const QString& path, Image* image, QString* error) {
  QByteArray bytes;
  QString why;
  // The size is asked before reading, so that a huge file is not loaded. A missing file has size 0
  // here and gets its message from readWholeFile.
  if (QFileInfo(path).size() > kMaxImageFileSize) {
    if (error) *error = QStringLiteral("%1: larger than an image can be").arg(path);
    return kInvalidImage;
  }
  if (!platform::readWholeFile(path, &bytes, &why)) {
    if (error) *error = why;
    return kInvalidImage;
  }
  const quint32 result = decode(bytes, image, &why);
  if (result != 0 && error) *error = QStringLiteral("%1: %2").arg(path, why);
  return result;
}

bool writeImageFile(const QString& path, const Image& image, QString* error) {
  QByteArray bytes;
  QString why;
  // The file is not touched unless the image could be encoded.
  if (!encode(image, &bytes, &why)) {
    if (error) *error = QStringLiteral("%1: %2").arg(path, why);
    return false;
  }
  return platform::writeFileAtomically(path, bytes, error);
}

// Reads only the head, so it costs little even for a large file. Unlike decode, it does not refuse
// an empty name, a missing date or a missing creator.
bool readHeader(const QString& path, Header* header, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("%1: %2").arg(path, file.errorString());
    return false;
  }
  const QByteArray bytes = file.read(kHeadSize);
  if (bytes.size() < kHeadSize) {
    if (error) *error = QStringLiteral("%1: shorter than the head of an image").arg(path);
    return false;
  }
  ByteReader in(bytes, ByteOrder::BigEndian);
  const char* name = in.view(kNameSize);
  Header h;
  // At most 31 bytes are taken here, while decode keeps all 32 of an unterminated name.
  h.name = QByteArray(name, qstrnlen(name, kMaxNameLength));
  h.attributes = in.u16();
  in.skip(2);  // version
  h.created = in.u32();
  h.modified = in.u32();
  in.skip(16);  // last backup, modification number, block offsets
  h.type = in.u32();
  h.creator = in.u32();
  *header = h;
  return true;
}

// Path separators, blanks and dots are among the characters replaced, so the result is a single
// path component whose only dot starts the suffix: "A b.c" becomes "A_b_c.HDB".
QString imageFileName(const QByteArray& dbName, quint16 attributes) {
  static const QString replaced = QStringLiteral(" *+,./:;<=>?[]|\\^\"");
  QByteArray raw = dbName;
  const qsizetype nul = raw.indexOf('\0');
  if (nul >= 0) raw.truncate(nul);
  QString name = platform::fromCp1252(raw.left(kNameSize));
  for (QChar& c : name) {
    if (replaced.contains(c)) c = QLatin1Char('_');
  }
  return name + ((attributes & kResourceAttribute) ? QStringLiteral(".HRC") : QStringLiteral(".HDB"));
}

bool isLowerCaseCreator(quint32 creator) {
  // Goes through the four characters from the highest byte down; a zero byte fails like a digit or
  // a capital.
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = char((creator >> shift) & 0xFF);
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

bool isImageFileName(const QString& fileName) {
  // The dot is part of the suffix, so a file called just "HDB" does not count.
  return fileName.endsWith(QStringLiteral(".HDB"), Qt::CaseInsensitive) ||
         fileName.endsWith(QStringLiteral(".HRC"), Qt::CaseInsensitive);
}

}  // namespace hdbimage
