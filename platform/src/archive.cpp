#include "platform/archive.h"

namespace platform {

namespace {
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kBigTag = 0x7FFF;
constexpr uint16_t kClassTagBit = 0x8000;
constexpr uint32_t kBigClassBit = 0x80000000u;
}  // namespace

void ArchiveWriter::writeU8(uint8_t v) { out_.append(static_cast<char>(v)); }

void ArchiveWriter::writeU16(uint16_t v) {
  writeU8(static_cast<uint8_t>(v));
  writeU8(static_cast<uint8_t>(v >> 8));
}

void ArchiveWriter::writeU32(uint32_t v) {
  writeU16(static_cast<uint16_t>(v));
  writeU16(static_cast<uint16_t>(v >> 16));
}

void ArchiveWriter::writeU64(uint64_t v) {
  writeU32(static_cast<uint32_t>(v));
  writeU32(static_cast<uint32_t>(v >> 32));
}

void ArchiveWriter::writeBytes(const QByteArray& bytes) { out_.append(bytes); }

void ArchiveWriter::writeString(const QByteArray& bytes) {
  const auto n = static_cast<uint64_t>(bytes.size());
  if (n < 0xFF) {
    writeU8(static_cast<uint8_t>(n));
  } else if (n < 0xFFFE) {
    writeU8(0xFF);
    writeU16(static_cast<uint16_t>(n));
  } else {
    writeU8(0xFF);
    writeU16(0xFFFF);
    writeU32(static_cast<uint32_t>(n));
  }
  writeBytes(bytes);
}

void ArchiveWriter::writeCount(uint32_t count) {
  if (count < 0xFFFF) {
    writeU16(static_cast<uint16_t>(count));
  } else {
    writeU16(0xFFFF);
    writeU32(count);
  }
}

void ArchiveWriter::writeClassReference(uint32_t index) {
  if (index < kBigTag) {
    writeU16(static_cast<uint16_t>(kClassTagBit | index));
  } else {
    writeU16(kBigTag);
    writeU32(kBigClassBit | index);
  }
}

void ArchiveWriter::writeObjectTag(const QByteArray& className, uint16_t schema) {
  const auto it = classIndex_.find(className);
  if (it == classIndex_.end()) {
    writeU16(kNewClassTag);
    writeU16(schema);
    writeU16(static_cast<uint16_t>(className.size()));
    writeBytes(className);
    classIndex_[className] = nextIndex_++;
  } else {
    writeClassReference(it->second);
  }
  ++nextIndex_;  // the object itself takes the next number
}

ArchiveReader::ArchiveReader(const QByteArray& data) : data_(data) {
  classes_.emplace_back();  // number 0 is the null object
}

void ArchiveReader::fail(const QString& why) {
  if (error_.isEmpty()) error_ = why;
}

bool ArchiveReader::need(qsizetype n) {
  if (!ok()) return false;
  if (n < 0 || n > remaining()) {
    fail(QStringLiteral("the data ends early (offset %1, %2 more bytes needed)").arg(pos_).arg(n));
    return false;
  }
  return true;
}

uint8_t ArchiveReader::readU8() {
  if (!need(1)) return 0;
  return static_cast<uint8_t>(data_[pos_++]);
}

uint16_t ArchiveReader::readU16() {
  if (!need(2)) return 0;
  const uint16_t lo = readU8();
  return static_cast<uint16_t>(lo | (readU8() << 8));
}

uint32_t ArchiveReader::readU32() {
  if (!need(4)) return 0;
  const uint32_t lo = readU16();
  return lo | (static_cast<uint32_t>(readU16()) << 16);
}

uint64_t ArchiveReader::readU64() {
  if (!need(8)) return 0;
  const uint64_t lo = readU32();
  return lo | (static_cast<uint64_t>(readU32()) << 32);
}

QByteArray ArchiveReader::readBytes(qsizetype count) {
  if (!need(count)) return {};
  QByteArray out = data_.mid(pos_, count);
  pos_ += count;
  return out;
}

QByteArray ArchiveReader::readString() {
  uint64_t n = readU8();
  if (n == 0xFF) {
    n = readU16();
    if (n == 0xFFFF) n = readU32();
  }
  if (!ok()) return {};
  if (n > static_cast<uint64_t>(remaining())) {
    fail(QStringLiteral("a string at offset %1 is longer than the data").arg(pos_));
    return {};
  }
  return readBytes(static_cast<qsizetype>(n));
}

uint32_t ArchiveReader::readCount(uint32_t minElementSize) {
  uint32_t n = readU16();
  if (n == 0xFFFF) n = readU32();
  if (!ok()) return 0;
  if (minElementSize > 0 && static_cast<uint64_t>(n) * minElementSize > static_cast<uint64_t>(remaining())) {
    fail(QStringLiteral("a count of %1 at offset %2 is larger than the data").arg(n).arg(pos_));
    return 0;
  }
  return n;
}

ArchiveReader::ObjectTag ArchiveReader::readObjectTag() {
  const uint16_t tag = readU16();
  if (!ok()) return {};
  uint32_t classNumber = 0;
  if (tag == kNewClassTag) {
    ObjectTag cls;
    cls.schema = readU16();
    const uint16_t len = readU16();
    cls.className = readBytes(len);
    if (!ok()) return {};
    if (cls.className.isEmpty()) {
      fail(QStringLiteral("an empty class name at offset %1").arg(pos_));
      return {};
    }
    classes_.push_back(cls);
    classes_.emplace_back();  // the object
    return cls;
  }
  if (tag == kBigTag) {
    const uint32_t big = readU32();
    if (!ok()) return {};
    if (!(big & kBigClassBit)) {
      fail(QStringLiteral("an object reference at offset %1").arg(pos_));
      return {};
    }
    classNumber = big & ~kBigClassBit;
  } else if (tag & kClassTagBit) {
    classNumber = tag & ~kClassTagBit;
  } else {
    fail(tag == 0 ? QStringLiteral("a null object at offset %1").arg(pos_)
                  : QStringLiteral("an object reference at offset %1").arg(pos_));
    return {};
  }
  if (classNumber >= classes_.size() || classes_[classNumber].className.isEmpty()) {
    fail(QStringLiteral("an unknown class number %1 at offset %2").arg(classNumber).arg(pos_));
    return {};
  }
  const ObjectTag cls = classes_[classNumber];
  classes_.emplace_back();
  return cls;
}

bool ArchiveReader::expectObject(const QByteArray& className, uint16_t schema) {
  const ObjectTag tag = readObjectTag();
  if (!ok()) return false;
  if (tag.className != className) {
    fail(QStringLiteral("found class %1 where %2 was expected")
             .arg(QString::fromLatin1(tag.className), QString::fromLatin1(className)));
    return false;
  }
  if (tag.schema != schema) {
    fail(QStringLiteral("class %1 has schema %2, expected %3")
             .arg(QString::fromLatin1(className))
             .arg(tag.schema)
             .arg(schema));
    return false;
  }
  return true;
}

}  // namespace platform
