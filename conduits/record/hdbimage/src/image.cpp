#include "hdbimage/image.h"

#include <QFileInfo>

#include "platform/atomicfile.h"
#include "platform/codepage.h"

namespace hdbimage {

namespace {

void put16(char* p, quint16 v) {
  p[0] = char(v >> 8);
  p[1] = char(v);
}

void put32(char* p, quint32 v) {
  p[0] = char(v >> 24);
  p[1] = char(v >> 16);
  p[2] = char(v >> 8);
  p[3] = char(v);
}

// Callers check that the bytes are there before they read them.
quint16 get16(const QByteArray& b, qint64 at) { return quint16((quint8(b[at]) << 8) | quint8(b[at + 1])); }

quint32 get32(const QByteArray& b, qint64 at) {
  return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16) |
         (quint32(quint8(b[at + 2])) << 8) | quint32(quint8(b[at + 3]));
}

quint32 refuse(QString* error, const QString& why) {
  if (error) *error = why;
  return kInvalidImage;
}

QByteArray storedName(const QByteArray& name) {
  QByteArray n = name;
  const qsizetype nul = n.indexOf('\0');
  if (nul >= 0) n.truncate(nul);
  return n.left(kNameSize - 1);
}

}  // namespace

quint8 entryByte(quint8 attributes, quint8 category) {
  quint8 high = attributes & 0xF0;
  if (attributes & kArchivedAttribute) high |= kDeletedAttribute;
  return quint8(high | (category & 0x0F));
}

qint64 headSize(const Image& image) {
  const qint64 n = image.isResourceDb() ? image.resources.size() : image.records.size();
  return 80 + n * (image.isResourceDb() ? kResourceEntrySize : kRecordEntrySize);
}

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
  if (total > 0xFFFFFFFFLL) {
    if (error) *error = QStringLiteral("the image would be larger than 4 GB");
    return false;
  }

  QByteArray out(total, '\0');
  char* p = out.data();
  const QByteArray name = storedName(image.name);
  memcpy(p, name.constData(), size_t(name.size()));
  put16(p + 32, image.attributes);
  put16(p + 34, image.version);
  put32(p + 36, image.created);
  put32(p + 40, image.modified);
  put32(p + 44, image.lastBackup);
  put32(p + 48, image.modificationNumber);
  put32(p + 52, image.appInfo.isEmpty() ? 0 : quint32(head));
  put32(p + 56, image.sortInfo.isEmpty() ? 0 : quint32(head + image.appInfo.size()));
  put32(p + 60, image.type);
  put32(p + 64, image.creator);
  put32(p + 68, image.uniqueIdSeed);
  put32(p + 72, image.nextRecordListId);
  put16(p + 76, quint16(n));

  qint64 at = head;
  memcpy(p + at, image.appInfo.constData(), size_t(image.appInfo.size()));
  at += image.appInfo.size();
  memcpy(p + at, image.sortInfo.constData(), size_t(image.sortInfo.size()));
  at += image.sortInfo.size();

  char* entry = p + kHeaderSize;
  for (qint64 i = 0; i < n; ++i) {
    const QByteArray& data = resource ? image.resources[i].data : image.records[i].data;
    if (resource) {
      const ResourceEntry& r = image.resources[i];
      put32(entry, r.type);
      put16(entry + 4, r.id);
      put32(entry + 6, quint32(at));
      entry += kResourceEntrySize;
    } else {
      const RecordEntry& r = image.records[i];
      put32(entry, quint32(at));
      entry[4] = char(entryByte(r.attributes, r.category));
      entry[5] = char(r.uniqueId >> 16);
      entry[6] = char(r.uniqueId >> 8);
      entry[7] = char(r.uniqueId);
      entry += kRecordEntrySize;
    }
    memcpy(p + at, data.constData(), size_t(data.size()));
    at += data.size();
  }
  *bytes = out;
  return true;
}

quint32 decode(const QByteArray& bytes, Image* image, QString* error) {
  const qint64 size = bytes.size();
  if (size < kHeaderSize) {
    return refuse(error, QStringLiteral("the image is %1 bytes long, shorter than its %2-byte header")
                             .arg(size)
                             .arg(kHeaderSize));
  }
  Image img;
  qsizetype nameLength = 0;
  while (nameLength < kNameSize && bytes[nameLength] != '\0') ++nameLength;
  if (nameLength == 0) return refuse(error, QStringLiteral("the image has no database name"));
  img.name = bytes.left(nameLength);
  img.attributes = get16(bytes, 32);
  img.version = get16(bytes, 34);
  img.created = get32(bytes, 36);
  img.modified = get32(bytes, 40);
  img.lastBackup = get32(bytes, 44);
  img.modificationNumber = get32(bytes, 48);
  const quint32 appOffset = get32(bytes, 52);
  const quint32 sortOffset = get32(bytes, 56);
  img.type = get32(bytes, 60);
  img.creator = get32(bytes, 64);
  img.uniqueIdSeed = get32(bytes, 68);
  img.nextRecordListId = get32(bytes, 72);
  const int n = get16(bytes, 76);

  if (img.created == 0) return refuse(error, QStringLiteral("the image has no creation date"));
  if (img.creator == 0) return refuse(error, QStringLiteral("the image has no creator"));
  if (appOffset > size || sortOffset > size) {
    return refuse(error,
                  QStringLiteral("a block offset of the image lies past its end (%1 bytes)").arg(size));
  }
  const bool resource = img.isResourceDb();
  const int entrySize = resource ? kResourceEntrySize : kRecordEntrySize;
  const qint64 listEnd = kHeaderSize + qint64(n) * entrySize;
  if (listEnd > size) {
    return refuse(error,
                  QStringLiteral("the image's %1 entries do not fit in its %2 bytes").arg(n).arg(size));
  }

  QList<qint64> offsets;
  offsets.reserve(n);
  for (int i = 0; i < n; ++i) {
    const qint64 at = kHeaderSize + qint64(i) * entrySize;
    const qint64 off = get32(bytes, resource ? at + 6 : at);
    if (off > size) {
      return refuse(
          error, QStringLiteral("entry %1's data offset %2 lies past the end of the image").arg(i).arg(off));
    }
    offsets.append(off);
  }
  const qint64 firstData = n > 0 ? offsets[0] : size;

  if (appOffset != 0) {
    const qint64 end = sortOffset != 0 ? sortOffset : firstData;
    if (end < appOffset)
      return refuse(error, QStringLiteral("the image's app info block ends before it starts"));
    img.appInfo = bytes.mid(appOffset, end - appOffset);
  }
  if (sortOffset != 0) {
    if (firstData < sortOffset)
      return refuse(error, QStringLiteral("the image's sort info block ends before it starts"));
    img.sortInfo = bytes.mid(sortOffset, firstData - sortOffset);
  }

  for (int i = 0; i < n; ++i) {
    const qint64 own = offsets[i];
    const qint64 next = i + 1 < n ? offsets[i + 1] : size;
    if (next < own) return refuse(error, QStringLiteral("entry %1's data ends before it starts").arg(i));
    if (next - own >= kEntrySizeLimit) {
      return refuse(
          error,
          QStringLiteral("entry %1 holds %2 bytes, too many for an image entry").arg(i).arg(next - own));
    }
    const qint64 at = kHeaderSize + qint64(i) * entrySize;
    const QByteArray data = bytes.mid(own, next - own);
    if (resource) {
      img.resources.append({get32(bytes, at), get16(bytes, at + 4), data});
    } else {
      const quint8 attr = quint8(bytes[at + 4]);
      const quint32 uid = (quint32(quint8(bytes[at + 5])) << 16) | (quint32(quint8(bytes[at + 6])) << 8) |
                          quint32(quint8(bytes[at + 7]));
      img.records.append({quint8(attr & 0xF0), quint8(attr & 0x0F), uid, data});
    }
  }
  *image = img;
  return 0;
}

quint32 readImageFile(const QString& path, Image* image, QString* error) {
  QByteArray bytes;
  QString why;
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
  if (!encode(image, &bytes, &why)) {
    if (error) *error = QStringLiteral("%1: %2").arg(path, why);
    return false;
  }
  return platform::writeFileAtomically(path, bytes, error);
}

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

bool isImageFileName(const QString& fileName) {
  return fileName.endsWith(QStringLiteral(".HDB"), Qt::CaseInsensitive) ||
         fileName.endsWith(QStringLiteral(".HRC"), Qt::CaseInsensitive);
}

}  // namespace hdbimage
