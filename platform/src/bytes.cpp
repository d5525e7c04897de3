/*
 * Reads and writes binary data with an error that sticks, so a caller can make a run of calls and
 * check once at the end. The reader jumps to the end of its data on failure, and numbers asked for
 * after that come back as zero. The writer appends to a buffer grown ahead of need and refuses
 * lengths too large for their prefix.
 */
#include "platform/bytes.h"

namespace platform {

void ByteReader::fail(const QString& why) {
  // The first reason is kept, as later ones may just follow from it; the default text ensures
  // error_ is not left empty by a failure.
  if (error_.isEmpty()) error_ = why.isEmpty() ? QStringLiteral("the data is damaged") : why;
  p_ = end_;
}

void ByteReader::tooShort(qsizetype wanted) {
  if (!ok()) return;
  // The text is built before fail() moves p_, so it gives the offset and the bytes left at the
  // failing read.
  fail(QStringLiteral("the data ends early (offset %1: %2 bytes needed, %3 left)")
           .arg(offset())
           .arg(wanted)
           .arg(remaining()));
}

void ByteReader::tooLong(uint64_t length, qsizetype at, qsizetype maxSize) {
  if (!ok()) return;
  fail(QStringLiteral("a length of %1 at offset %2 is above the %3 bytes allowed")
           .arg(length)
           .arg(at)
           .arg(maxSize));
}

bool ByteReader::seek(qsizetype to) {
  if (!ok()) return false;
  if (to < 0 || to > size()) {
    fail(QStringLiteral("offset %1 lies outside the %2 bytes of data").arg(to).arg(size()));
    return false;
  }
  p_ = begin_ + to;
  return true;
}

bool ByteReader::read(void* dst, qsizetype n) {
  const char* at = view(n);
  if (!at) {
    if (n > 0) std::memset(dst, 0, static_cast<size_t>(n));
    return false;
  }
  std::memcpy(dst, at, static_cast<size_t>(n));
  return true;
}

uint32_t ByteReader::u24() {
  const char* at = view(3);
  return at ? read24(order_, at) : 0;
}

uint32_t ByteReader::varint() {
  const qsizetype at = offset();
  uint32_t v = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    const char* byte = view(1);
    if (!byte) return 0;
    const auto b = static_cast<uint8_t>(*byte);
    // At shift 28 four bits are left, so the fifth byte may be at most 0x0F; the mask also catches
    // a continuation bit. The bytes 0xAC 0x02 give 0x2C + (2 << 7) = 300.
    if (shift == 28 && (b & 0xF0)) break;  // more than 32 bits
    v |= static_cast<uint32_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) return v;
  }
  fail(QStringLiteral("the number at offset %1 is longer than 32 bits").arg(at));
  return 0;
}

uint32_t ByteReader::count(LengthPrefix prefix, qsizetype minElementSize) {
  const qsizetype at = offset();
  const uint64_t n = length(prefix);
  if (!ok()) return 0;
  // A product, not a quotient: a table file asks this once for every record.
  uint64_t needed = 0;
  // A count of 1000 with elements of at least 8 bytes needs 8000 bytes left. With a minElementSize
  // of 0 just the 32-bit limit applies.
  if (n > 0xFFFFFFFFu ||
      (minElementSize > 0 && (__builtin_mul_overflow(n, static_cast<uint64_t>(minElementSize), &needed) ||
                              needed > static_cast<uint64_t>(remaining())))) {
    fail(QStringLiteral("a count of %1 at offset %2 is larger than the data").arg(n).arg(at));
    return 0;
  }
  return static_cast<uint32_t>(n);
}

// ---------------------------------------------------------------------------------------

void ByteWriter::fail(const QString& why) {
  if (error_.isEmpty()) error_ = why.isEmpty() ? QStringLiteral("the data could not be written") : why;
}

void ByteWriter::grow(qsizetype n) {
  // An empty buffer asked for 10 bytes gets 256, the next step 768. resize() may move the data, so
  // buf_ is fetched again.
  out_.resize(std::max(size_ + n, capacity_ * 2 + 256));
  buf_ = out_.data();
  capacity_ = out_.size();
}

void ByteWriter::u24(uint32_t v) { write24(order_, extend(3), v); }

void ByteWriter::varint(uint32_t v) {
  while (v >= 0x80) {
    u8(static_cast<uint8_t>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  u8(static_cast<uint8_t>(v));
}

void ByteWriter::zeros(qsizetype n) {
  if (n > 0) std::memset(extend(n), 0, static_cast<size_t>(n));
}

bool ByteWriter::length(LengthPrefix prefix, uint64_t n) {
  uint64_t limit = 0xFFFFFFFFu;
  switch (prefix) {
    case LengthPrefix::U8:
      limit = 0xFF;
      break;
    case LengthPrefix::U16:
      limit = 0xFFFF;
      break;
    default:
      break;
  }
  if (n > limit) {
    fail(QStringLiteral("a length of %1 does not fit its prefix (at most %2)").arg(n).arg(limit));
    return false;
  }
  switch (prefix) {
    case LengthPrefix::U8:
      u8(static_cast<uint8_t>(n));
      break;
    case LengthPrefix::U16:
      u16(static_cast<uint16_t>(n));
      break;
    case LengthPrefix::U32:
      u32(static_cast<uint32_t>(n));
      break;
    case LengthPrefix::Varint:
      varint(static_cast<uint32_t>(n));
      break;
    case LengthPrefix::ArchiveString:
      // 254 fits the single byte; 255 takes the marker and 16 bits, and 65534 already goes to the
      // 32-bit form.
      if (n < 0xFF) {
        u8(static_cast<uint8_t>(n));
      } else if (n < 0xFFFE) {
        u8(0xFF);
        u16(static_cast<uint16_t>(n));
      } else {
        u8(0xFF);
        u16(0xFFFF);
        u32(static_cast<uint32_t>(n));
      }
      break;
    case LengthPrefix::ArchiveCount:
      // 65535 is itself the marker, so it is written as 0xFFFF followed by the 32-bit value.
      if (n < 0xFFFF) {
        u16(static_cast<uint16_t>(n));
      } else {
        u16(0xFFFF);
        u32(static_cast<uint32_t>(n));
      }
      break;
  }
  return true;
}

}  // namespace platform
