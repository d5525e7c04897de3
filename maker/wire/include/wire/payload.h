#pragma once
// Fields inside a frame's payload, on the suite's one byte reader and writer
// (platform/bytes.h): little-endian integers, 24-bit record ids, base-128 counts and
// lengths, and the link's two length-prefixed forms: a text (u8 length, at most 255
// bytes) and a blob (base-128 length). The reader is for hostile input: every read is
// checked against what is left, the first failure sticks, and later reads answer zero
// or empty.
#include <QByteArray>
#include <QtGlobal>
#include <cstdint>

#include "platform/bytes.h"

namespace wire {

class PayloadWriter : public platform::ByteWriter {
 public:
  PayloadWriter() = default;
  explicit PayloadWriter(qsizetype reserveBytes) { reserve(reserveBytes); }

  // Base-128 length, then the bytes.
  void blob(const char* data, qsizetype size) { block(platform::LengthPrefix::Varint, data, size); }
  void blob(const QByteArray& bytes) { blob(bytes.constData(), bytes.size()); }
  // u8 length (at most 255; longer texts are cut), then the bytes.
  void text(const QByteArray& bytes) {
    block(platform::LengthPrefix::U8, bytes.constData(), qMin<qsizetype>(bytes.size(), 255));
  }
};

class PayloadReader : public platform::ByteReader {
 public:
  using platform::ByteReader::ByteReader;

  // size bytes as they are; null (and failure) when fewer are left.
  const char* raw(qsizetype size) { return view(size); }
  // A base-128 length and that many bytes; a length above maxSize fails.
  QByteArray blob(qsizetype maxSize) { return block(platform::LengthPrefix::Varint, maxSize); }
  // Like blob() but without copying: the bytes stay in the payload.
  const char* blobView(qsizetype maxSize, qsizetype* size) {
    return blockView(platform::LengthPrefix::Varint, size, maxSize);
  }
  // A u8 length and that many bytes; a length above maxSize fails.
  QByteArray text(int maxSize = 255) { return block(platform::LengthPrefix::U8, maxSize); }
};

}  // namespace wire
