/*
 * Writes and reads the basic values of a payload: little-endian integers, variable-length counts,
 * and blobs and texts with a length in front. The writer appends to one buffer. The reader moves a
 * position through bytes it does not copy, and its first failure sticks, so callers can read a
 * whole message and check once at the end.
 */
#include "wire/payload.h"

namespace wire {

void PayloadWriter::u16(uint16_t v) {
  const char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
  out_.append(b, 2);
}

void PayloadWriter::u24(uint32_t v) {
  const char b[3] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16)};
  out_.append(b, 3);
}

void PayloadWriter::u32(uint32_t v) {
  const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
  out_.append(b, 4);
}

// Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes AC 02.
void PayloadWriter::varint(uint32_t v) {
  while (v >= 0x80) {
    out_.append(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out_.append(static_cast<char>(v));
}

void PayloadWriter::blob(const char* data, qsizetype size) {
  varint(static_cast<uint32_t>(size));
  if (size > 0) out_.append(data, size);
}

void PayloadWriter::text(const QByteArray& bytes) {
  // The length is a single byte, so longer text is cut at 255.
  const qsizetype n = qMin<qsizetype>(bytes.size(), 255);
  u8(static_cast<uint8_t>(n));
  out_.append(bytes.constData(), n);
}

bool PayloadReader::need(qsizetype n) {
  // Compares with what is left instead of adding n to pos_, which could overflow for a huge n. A
  // failed read does not move the position.
  if (!ok_ || n < 0 || size_ - pos_ < n) {
    ok_ = false;
    return false;
  }
  return true;
}

uint8_t PayloadReader::u8() {
  if (!need(1)) return 0;
  return static_cast<uint8_t>(p_[pos_++]);
}

uint16_t PayloadReader::u16() {
  if (!need(2)) return 0;
  // Read as unsigned bytes, because a signed char of 0x80 or more would spread its sign into the
  // upper bits.
  const auto* b = reinterpret_cast<const uint8_t*>(p_ + pos_);
  pos_ += 2;
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t PayloadReader::u24() {
  if (!need(3)) return 0;
  const auto* b = reinterpret_cast<const uint8_t*>(p_ + pos_);
  pos_ += 3;
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16);
}

uint32_t PayloadReader::u32() {
  if (!need(4)) return 0;
  const auto* b = reinterpret_cast<const uint8_t*>(p_ + pos_);
  pos_ += 4;
  return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
         (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

uint32_t PayloadReader::varint() {
  uint32_t v = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    if (!need(1)) return 0;
    const uint8_t b = static_cast<uint8_t>(p_[pos_++]);
    // The fifth byte has room for four bits: FF FF FF FF 0F gives 0xFFFFFFFF, while a last byte of
    // 10 fails. The mask covers the continuation bit too, so a sixth byte is refused.
    if (shift == 28 && (b & 0xF0)) break;  // more than 32 bits
    v |= static_cast<uint32_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) return v;
  }
  ok_ = false;
  return 0;
}

const char* PayloadReader::raw(qsizetype size) {
  if (!need(size)) return nullptr;
  const char* at = p_ + pos_;
  pos_ += size;
  return at;
}

const char* PayloadReader::blobView(qsizetype maxSize, qsizetype* size) {
  const uint32_t n = varint();
  *size = 0;
  if (!ok_) return nullptr;
  // The limit is checked before the bytes are looked for, so an oversized length fails even if the
  // data is all there.
  if (static_cast<qsizetype>(n) > maxSize) {
    ok_ = false;
    return nullptr;
  }
  const char* at = raw(n);
  if (at) *size = n;
  return at;
}

QByteArray PayloadReader::blob(qsizetype maxSize) {
  qsizetype n = 0;
  const char* at = blobView(maxSize, &n);
  // A failed read and an empty blob both give an empty array; ok() tells them apart.
  return at ? QByteArray(at, n) : QByteArray();
}

QByteArray PayloadReader::text(int maxSize) {
  const uint8_t n = u8();
  if (!ok_) return {};
  if (n > maxSize) {
    ok_ = false;
    return {};
  }
  const char* at = raw(n);
  return at ? QByteArray(at, n) : QByteArray();
}

}  // namespace wire
