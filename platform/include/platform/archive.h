#pragma once
// Binary archives for the files the suite keeps as serialised objects (users.dat,
// Subsc.dat, mail.dat): little-endian integers, length-prefixed 8-bit strings, counts,
// and object tags that name a class (with its schema number) the first time it appears
// and refer back to it by number afterwards. Classes and objects share one numbering
// that starts at 1.
//
// The reader never reads past its input: the first failed read sets an error that sticks,
// and every later read answers zero or empty.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/bytes.h"
#include "platform/platform_core_export.h"

namespace platform {

class PLATFORM_CORE_EXPORT ArchiveWriter {
 public:
  void writeU8(uint8_t v) { out_.u8(v); }
  void writeU16(uint16_t v) { out_.u16(v); }
  void writeU32(uint32_t v) { out_.u32(v); }
  void writeI32(int32_t v) { out_.i32(v); }
  void writeU64(uint64_t v) { out_.u64(v); }
  void writeBytes(const QByteArray& bytes) { out_.bytes(bytes); }
  // 8-bit string: u8 length below 255, else FF + u16 below 0xFFFE, else FF FF FF + u32.
  void writeString(const QByteArray& bytes) { out_.block(LengthPrefix::ArchiveString, bytes); }
  // A text as such a string in the Windows-1252 code page, as the suite's files keep texts.
  void writeText(const QString& text);
  // Element count: u16, or FFFF + u32 from 0xFFFF up.
  void writeCount(uint32_t count) { out_.length(LengthPrefix::ArchiveCount, count); }
  // Announces the next object: its class by name the first time, by number later.
  void writeObjectTag(const QByteArray& className, uint16_t schema);

  // A copy of the bytes written so far.
  QByteArray data() const { return QByteArray(out_.constData(), out_.size()); }

 private:
  void writeClassReference(uint32_t index);
  ByteWriter out_;
  std::map<QByteArray, uint32_t> classIndex_;
  uint32_t nextIndex_ = 1;
};

class PLATFORM_CORE_EXPORT ArchiveReader {
 public:
  explicit ArchiveReader(const QByteArray& data);
  ArchiveReader(const ArchiveReader&) = delete;
  ArchiveReader& operator=(const ArchiveReader&) = delete;

  bool ok() const { return in_.ok(); }
  QString errorString() const { return in_.errorString(); }
  bool atEnd() const { return in_.atEnd(); }
  qsizetype position() const { return in_.offset(); }
  qsizetype remaining() const { return in_.remaining(); }
  // Marks the archive as damaged (for checks of the caller's own, e.g. a bad value).
  void fail(const QString& why) { in_.fail(why); }

  uint8_t readU8() { return in_.u8(); }
  uint16_t readU16() { return in_.u16(); }
  uint32_t readU32() { return in_.u32(); }
  int32_t readI32() { return in_.i32(); }
  uint64_t readU64() { return in_.u64(); }
  QByteArray readBytes(qsizetype count) { return in_.bytes(count); }
  QByteArray readString() { return in_.block(LengthPrefix::ArchiveString); }
  // A string read as a text in the Windows-1252 code page.
  QString readText();
  // A count larger than the bytes left (each element taking at least minElementSize
  // bytes) is refused as damaged, so a corrupt count cannot drive a huge allocation.
  uint32_t readCount(uint32_t minElementSize = 1) {
    return in_.count(LengthPrefix::ArchiveCount, minElementSize);
  }

  struct ObjectTag {
    QByteArray className;
    uint16_t schema = 0;
  };
  // Reads the tag of the next object. Only new objects of a known class are accepted;
  // a null object or a back reference to an earlier object is reported as damage,
  // as the suite's files never hold them.
  ObjectTag readObjectTag();
  // Reads an object tag and checks it names this class and schema.
  bool expectObject(const QByteArray& className, uint16_t schema);

 private:
  const QByteArray data_;  // the reader reads these bytes in place
  ByteReader in_;
  std::vector<ObjectTag> classes_;  // by number; objects hold an empty entry
};

}  // namespace platform
