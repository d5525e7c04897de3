#pragma once
// Fields inside a frame's payload: little-endian integers, 24-bit record ids, base-128
// counts and lengths, length-prefixed byte strings. The reader is for hostile input:
// every read is checked against what is left, the first failure sticks, and later reads
// answer zero or empty.
#include <QByteArray>
#include <cstdint>
#include <utility>

#include "wire/wire_export.h"

namespace wire {

class WIRE_EXPORT PayloadWriter {
 public:
  PayloadWriter() = default;
  explicit PayloadWriter(qsizetype reserve) { out_.reserve(reserve); }

  void u8(uint8_t v) { out_.append(static_cast<char>(v)); }
  void u16(uint16_t v);
  void u24(uint32_t v);
  void u32(uint32_t v);
  void varint(uint32_t v);
  void raw(const char* data, qsizetype size) { out_.append(data, size); }
  // Base-128 length, then the bytes.
  void blob(const char* data, qsizetype size);
  void blob(const QByteArray& bytes) { blob(bytes.constData(), bytes.size()); }
  // u8 length (at most 255; longer texts are cut), then the bytes.
  void text(const QByteArray& bytes);

  const QByteArray& data() const { return out_; }
  QByteArray take() { return std::move(out_); }

 private:
  QByteArray out_;
};

class WIRE_EXPORT PayloadReader {
 public:
  PayloadReader(const char* data, qsizetype size) : p_(data), size_(size) {}
  explicit PayloadReader(const QByteArray& bytes) : p_(bytes.constData()), size_(bytes.size()) {}

  bool ok() const { return ok_; }
  bool atEnd() const { return pos_ == size_; }
  qsizetype remaining() const { return size_ - pos_; }
  void fail() { ok_ = false; }

  uint8_t u8();
  uint16_t u16();
  uint32_t u24();
  uint32_t u32();
  uint32_t varint();
  // size bytes as they are; null (and failure) when fewer are left.
  const char* raw(qsizetype size);
  // A base-128 length and that many bytes; a length above maxSize fails.
  QByteArray blob(qsizetype maxSize);
  // Like blob() but without copying: the bytes stay in the payload.
  const char* blobView(qsizetype maxSize, qsizetype* size);
  // A u8 length and that many bytes; a length above maxSize fails.
  QByteArray text(int maxSize = 255);

 private:
  bool need(qsizetype n);
  const char* p_;
  qsizetype size_;
  qsizetype pos_ = 0;
  bool ok_ = true;
};

}  // namespace wire
