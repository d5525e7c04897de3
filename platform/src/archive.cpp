/*
 * Stores objects' class tags in an archive so that a class's name and schema are written once and
 * later objects refer back to it by number. Classes and objects share one numbering: a new class
 * takes a number and its object the next, while a repeated class costs only the object's number.
 * Writer and reader each keep their own count, so tags must be read in the order they were
 * written.
 */
#include "platform/archive.h"

#include "platform/codepage.h"

namespace platform {

void ArchiveWriter::writeText(const QString& text) { writeString(toCp1252(text)); }

QString ArchiveReader::readText() { return fromCp1252(readString()); }

namespace {
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kBigTag = 0x7FFF;
constexpr uint16_t kClassTagBit = 0x8000;
constexpr uint32_t kBigClassBit = 0x80000000u;
}  // namespace

void ArchiveWriter::writeClassReference(uint32_t index) {
  // 0x7FFE still fits the short form as 0xFFFE; 0x7FFF would become 0xFFFF, the new-class tag, so
  // it takes the long form.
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

ArchiveReader::ArchiveReader(const QByteArray& data) : data_(data), in_(data_) {
  classes_.emplace_back();  // number 0 is the null object
}

// On a fresh reader the first class becomes 1 and its object 2; a following 0x8001 names class 1
// again and its object becomes 3.
ArchiveReader::ObjectTag ArchiveReader::readObjectTag() {
  const uint16_t tag = readU16();
  if (!ok()) return {};
  uint32_t classNumber = 0;
  // Tested first because 0xFFFF also has the class bit set.
  if (tag == kNewClassTag) {
    ObjectTag cls;
    cls.schema = readU16();
    const uint16_t len = readU16();
    cls.className = readBytes(len);
    if (!ok()) return {};
    if (cls.className.isEmpty()) {
      fail(QStringLiteral("an empty class name at offset %1").arg(position()));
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
      fail(QStringLiteral("an object reference at offset %1").arg(position()));
      return {};
    }
    classNumber = big & ~kBigClassBit;
  } else if (tag & kClassTagBit) {
    classNumber = tag & ~kClassTagBit;
  } else {
    fail(tag == 0 ? QStringLiteral("a null object at offset %1").arg(position())
                  : QStringLiteral("an object reference at offset %1").arg(position()));
    return {};
  }
  // Objects and null hold slots with an empty name, so a number that points at one is refused too.
  if (classNumber >= classes_.size() || classes_[classNumber].className.isEmpty()) {
    fail(QStringLiteral("an unknown class number %1 at offset %2").arg(classNumber).arg(position()));
    return {};
  }
  // A copy, since growing the vector may move its elements.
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
