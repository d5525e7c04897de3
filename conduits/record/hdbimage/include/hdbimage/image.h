#pragma once
// The handheld database image: the file form of one whole handheld database (.HDB for a
// record database, .HRC for a resource database). Written by the backup conduit, read by
// the install conduit and used by the simulated handheld as its memory. Every number in
// the file is big-endian:
//
//   0   32  name, NUL-terminated, rest zero     52  4  app info offset (0 = none)
//   32   2  attributes (0x0001 resource)        56  4  sort info offset (0 = none)
//   34   2  version                             60  4  type
//   36   4  creation date                       64  4  creator
//   40   4  modification date                   68  4  unique id seed (written 0)
//   44   4  last backup date (0 = never)        72  4  next record list id (written 0)
//   48   4  modification number                 76  2  entry count n
//
// Then n entries (record: data offset 4, attribute byte 1, unique id 3; resource: type 4,
// id 2, data offset 4), two zero bytes, the app info block, the sort info block, and the
// entries' data in entry order. An entry's data runs to the next entry's offset, the
// last one to the end of the file.
//
// Reading checks what the handheld is given and every bound that keeps the reader
// inside the file: the sort info block and a resource database's app info block are
// never sent to a handheld, so their placement is not held against an image.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include "hdbimage/hdbimage_export.h"

namespace hdbimage {

// Results shared with the conduits.
constexpr quint32 kNoMemory = 4108;
constexpr quint32 kInvalidImage = 4114;

constexpr int kHeaderSize = 78;
// The header, the entry list and its two zero bytes take at least this much.
constexpr int kHeadSize = 80;
constexpr int kNameSize = 32;
// The longest database name a handheld keeps.
constexpr int kMaxNameLength = 31;
constexpr int kRecordEntrySize = 8;
constexpr int kResourceEntrySize = 10;
// An entry's data must be smaller than this.
constexpr qint64 kEntrySizeLimit = 0xFFF1;
// The largest file the format can describe: every offset is a 32-bit number and the last
// entry's data, running to the end, is smaller than kEntrySizeLimit.
constexpr qint64 kMaxImageFileSize = 0xFFFFFFFFLL + kEntrySizeLimit - 1;
constexpr quint16 kResourceAttribute = 0x0001;
constexpr quint8 kArchivedAttribute = 0x08;
constexpr quint8 kDeletedAttribute = 0x80;

struct RecordEntry {
  // Attributes as the handheld reports them. Only the high four bits are stored; an
  // archived record (0x08) is stored marked deleted (0x80).
  quint8 attributes = 0;
  quint8 category = 0;   // low four bits stored
  quint32 uniqueId = 0;  // low 24 bits stored
  QByteArray data;
};

struct ResourceEntry {
  quint32 type = 0;
  quint16 id = 0;
  QByteArray data;
};

struct HDBIMAGE_EXPORT Image {
  QByteArray name;  // 8-bit handheld text; the first 31 bytes are written
  quint16 attributes = 0;
  quint16 version = 0;
  quint32 created = 0;
  quint32 modified = 0;
  quint32 lastBackup = 0;
  quint32 modificationNumber = 0;
  quint32 type = 0;
  quint32 creator = 0;
  // The unique id seed and next record list id are not kept: every image is written
  // with 0 in both.
  QByteArray appInfo;  // empty = none
  // Empty = none, or a block placed where no block can be (a reader sends it nowhere).
  QByteArray sortInfo;
  // A resource database (attribute 0x0001) uses resources, any other records.
  QList<RecordEntry> records;
  QList<ResourceEntry> resources;

  bool isResourceDb() const { return (attributes & kResourceAttribute) != 0; }
};

// The attribute byte of a record entry: (attributes & 0xF0) | (category & 0x0F), with
// 0x80 added for an archived record.
HDBIMAGE_EXPORT quint8 entryByte(quint8 attributes, quint8 category);

// The size of the head: 80 + 8n (records) or 80 + 10n (resources).
HDBIMAGE_EXPORT qint64 headSize(const Image& image);

// The image's bytes. Fails (false, with the reason) when an entry's data would not fit
// the format: 65521 bytes or more, more than 65535 entries, or a file past 4 GB.
HDBIMAGE_EXPORT bool encode(const Image& image, QByteArray* bytes, QString* error = nullptr);

// Reads an image. Returns 0, or kInvalidImage with the reason in error when the image
// is damaged: too short for its header or entry list, creation date or creator 0, a
// name of no characters, a block or entry offset outside the file, a record database's
// app info block that ends before it starts, an entry whose next offset lies before its
// own, or an entry of 65521 bytes or more. Nothing is read outside the bytes given.
HDBIMAGE_EXPORT quint32 decode(const QByteArray& bytes, Image* image, QString* error = nullptr);

// The same for a file; errors name the file. A file larger than kMaxImageFileSize is
// refused unread.
HDBIMAGE_EXPORT quint32 readImageFile(const QString& path, Image* image, QString* error = nullptr);

// What the first 80 bytes of an image say, for a look at a file without reading it all.
struct HDBIMAGE_EXPORT Header {
  QByteArray name;  // at most kMaxNameLength bytes, never past the name field
  quint16 attributes = 0;
  quint32 created = 0;
  quint32 modified = 0;
  quint32 type = 0;
  quint32 creator = 0;
};
// False, with the reason naming the file, when it cannot be opened or is shorter than
// 80 bytes. Nothing else is checked.
HDBIMAGE_EXPORT bool readHeader(const QString& path, Header* header, QString* error = nullptr);
// Encodes and writes the file atomically. False with an error naming the file.
HDBIMAGE_EXPORT bool writeImageFile(const QString& path, const Image& image, QString* error = nullptr);

// The image file name of a database: the name (Windows-1252) with blank and each of
// *+,./:;<=>?[]|\^" replaced by "_", then ".HRC" for a resource database, else ".HDB".
HDBIMAGE_EXPORT QString imageFileName(const QByteArray& dbName, quint16 attributes);
// Whether a creator is four lower-case letters, as those of the handheld's own
// applications are (the backup and install rules treat such databases apart).
HDBIMAGE_EXPORT bool isLowerCaseCreator(quint32 creator);

// Whether a file name has the extension .HDB or .HRC, in any case.
HDBIMAGE_EXPORT bool isImageFileName(const QString& fileName);

}  // namespace hdbimage
