#pragma once
// The one byte reader and writer of the suite: fixed-width integers in either byte order,
// 24-bit numbers, base-128 numbers, and strings or blocks with a length in front, for
// every binary form the suite reads or writes (archives, record tables, handheld images,
// the link's payloads, messages between programs).
//
// ByteReader is made for hostile input. It never reads outside the bytes it was given:
// the first read that does not fit, or the first fail() of the caller, sets an error that
// sticks; from then on every read answers zero or empty, so a decoder can read a whole
// structure and check ok() once at the end. Lengths and counts are checked against what
// is left before anything is allocated for them.
//
// ByteWriter appends to one growing buffer and can patch values written earlier (a size
// or checksum known only at the end). It fails, with the same sticky error, only when a
// length does not fit the prefix chosen for it.
//
// Both stand on byteorder.h, which also serves the reads and writes in place for code
// that has checked its bounds itself.
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "platform/byteorder.h"
#include "platform/platform_core_export.h"

namespace platform {

// How a string or block announces its length (and how a count is written). Multi-byte
// prefixes are in the reader's or writer's byte order.
enum class LengthPrefix : uint8_t {
  U8,
  U16,
  U32,
  // Base-128, seven bits a byte, low bits first, at most 32 bits.
  Varint,
  // The archives' string length: u8 below 0xFF, else FF and a u16 below 0xFFFE, else
  // FF FFFF and a u32.
  ArchiveString,
  // The archives' element count: u16 below 0xFFFF, else FFFF and a u32.
  ArchiveCount,
};

class PLATFORM_CORE_EXPORT ByteReader {
 public:
  // No limit on a block's length beyond the bytes left.
  static constexpr qsizetype kAnySize = std::numeric_limits<qsizetype>::max();

  ByteReader(const char* data, qsizetype size, ByteOrder order = ByteOrder::LittleEndian)
      : begin_(data ? data : ""), p_(begin_), end_(begin_ + (data && size > 0 ? size : 0)), order_(order) {}
  // The reader does not copy: the bytes must outlive it.
  explicit ByteReader(const QByteArray& bytes, ByteOrder order = ByteOrder::LittleEndian)
      : ByteReader(bytes.constData(), bytes.size(), order) {}
  ByteReader(QByteArray&&, ByteOrder = ByteOrder::LittleEndian) = delete;

  bool ok() const { return error_.isEmpty(); }
  // Empty while ok(); else what went wrong first and at which offset.
  QString errorString() const { return error_; }
  // Marks the input as damaged (a check of the caller's own, e.g. a value out of range).
  // Only the first failure is kept; every later read answers zero or empty.
  void fail(const QString& why);

  qsizetype size() const { return end_ - begin_; }
  qsizetype offset() const { return p_ - begin_; }
  qsizetype remaining() const { return end_ - p_; }
  bool atEnd() const { return p_ == end_; }

  uint8_t u8() { return fixed<uint8_t>(); }
  uint16_t u16() { return fixed<uint16_t>(); }
  uint32_t u24();
  uint32_t u32() { return fixed<uint32_t>(); }
  uint64_t u64() { return fixed<uint64_t>(); }
  int8_t i8() { return fixed<int8_t>(); }
  int16_t i16() { return fixed<int16_t>(); }
  int32_t i32() { return fixed<int32_t>(); }
  int64_t i64() { return fixed<int64_t>(); }
  // A base-128 number of at most 32 bits.
  uint32_t varint();

  // The next value without moving on; 0 (and no failure) when fewer bytes are left.
  uint8_t peekU8() const { return peekFixed<uint8_t>(); }
  uint16_t peekU16() const { return peekFixed<uint16_t>(); }
  uint32_t peekU32() const { return peekFixed<uint32_t>(); }
  // Up to n of the next bytes (fewer when fewer are left), without moving on.
  QByteArrayView peek(qsizetype n) const { return {p_, n < remaining() ? (n > 0 ? n : 0) : remaining()}; }

  // Moves past n bytes; false (and failure) when fewer are left.
  bool skip(qsizetype n) { return view(n) != nullptr; }
  // Moves to an offset from the start (at most size()); false (and failure) beyond it.
  bool seek(qsizetype offset);

  // The next n bytes in place, moved past; null (and failure) when fewer are left. Never
  // null for n = 0.
  const char* view(qsizetype n) {
    if (n < 0 || n > remaining()) {
      tooShort(n);
      return nullptr;
    }
    const char* at = p_;
    p_ += n;
    return at;
  }
  // The next n bytes copied into dst; false (and failure, dst zeroed) when fewer are left.
  bool read(void* dst, qsizetype n);
  // A copy of the next n bytes; empty (and failure) when fewer are left.
  QByteArray bytes(qsizetype n) {
    const char* at = view(n);
    return at ? QByteArray(at, n) : QByteArray();
  }

  // A length prefix; 0 on failure. The length is not checked against what is left.
  uint64_t length(LengthPrefix prefix) {
    switch (prefix) {
      case LengthPrefix::U8:
        return u8();
      case LengthPrefix::U16:
        return u16();
      case LengthPrefix::U32:
        return u32();
      case LengthPrefix::Varint:
        return varint();
      case LengthPrefix::ArchiveString: {
        uint64_t n = u8();
        if (n != 0xFF) return n;
        n = u16();
        return n != 0xFFFF ? n : u32();
      }
      case LengthPrefix::ArchiveCount: {
        const uint64_t n = u16();
        return n != 0xFFFF ? n : u32();
      }
    }
    return 0;
  }
  // A string or block: its length, then that many bytes, in place. Null (and failure)
  // when the length runs past the end or is above maxSize; *size is then 0.
  const char* blockView(LengthPrefix prefix, qsizetype* size, qsizetype maxSize = kAnySize) {
    *size = 0;
    const qsizetype at = offset();
    const uint64_t n = length(prefix);
    if (n > static_cast<uint64_t>(maxSize)) {
      tooLong(n, at, maxSize);
      return nullptr;
    }
    if (n > static_cast<uint64_t>(remaining())) {
      tooShort(static_cast<qsizetype>(std::min<uint64_t>(n, static_cast<uint64_t>(kAnySize))));
      return nullptr;
    }
    *size = static_cast<qsizetype>(n);
    return view(*size);
  }
  // The same, copied.
  QByteArray block(LengthPrefix prefix, qsizetype maxSize = kAnySize) {
    qsizetype n = 0;
    const char* at = blockView(prefix, &n, maxSize);
    return at ? QByteArray(at, n) : QByteArray();
  }
  // A count of elements that take at least minElementSize bytes each: a count that
  // cannot fit in what is left fails (0), so a damaged count never drives a huge
  // allocation. 0 as the minimum leaves the count unchecked.
  uint32_t count(LengthPrefix prefix, qsizetype minElementSize = 1);

 private:
  template <class T>
  T fixed() {
    static_assert(std::is_integral_v<T>);
    if (Q_UNLIKELY(remaining() < static_cast<qsizetype>(sizeof(T)))) {
      tooShort(sizeof(T));
      return 0;
    }
    const T v = decode<T>(p_);
    p_ += sizeof(T);
    return v;
  }
  template <class T>
  T peekFixed() const {
    return remaining() < static_cast<qsizetype>(sizeof(T)) ? T(0) : decode<T>(p_);
  }
  template <class T>
  T decode(const char* at) const {
    return platform::read<T>(order_, at);
  }
  // The failures; kept out of line, off the fast path.
  void tooShort(qsizetype wanted);
  void tooLong(uint64_t length, qsizetype at, qsizetype maxSize);

  const char* begin_;
  const char* p_;
  const char* end_;
  ByteOrder order_;
  QString error_;
};

class PLATFORM_CORE_EXPORT ByteWriter {
 public:
  explicit ByteWriter(ByteOrder order = ByteOrder::LittleEndian) : order_(order) {}

  bool ok() const { return error_.isEmpty(); }
  QString errorString() const { return error_; }
  void fail(const QString& why);

  qsizetype size() const { return size_; }
  // Makes room for n more bytes at once.
  void reserve(qsizetype n) { room(n); }

  void u8(uint8_t v) { fixed(v); }
  void u16(uint16_t v) { fixed(v); }
  // The low 24 bits.
  void u24(uint32_t v);
  void u32(uint32_t v) { fixed(v); }
  void u64(uint64_t v) { fixed(v); }
  void i8(int8_t v) { fixed(v); }
  void i16(int16_t v) { fixed(v); }
  void i32(int32_t v) { fixed(v); }
  void i64(int64_t v) { fixed(v); }
  void varint(uint32_t v);

  // Bytes as they are.
  void raw(const void* data, qsizetype n) {
    if (n <= 0) return;
    std::memcpy(room(n), data, static_cast<size_t>(n));
    size_ += n;
  }
  void bytes(const QByteArray& b) { raw(b.constData(), b.size()); }
  // n zero bytes.
  void zeros(qsizetype n);
  // n more bytes at the end for the caller to fill; valid until the next write.
  char* extend(qsizetype n) {
    char* at = room(n);
    size_ += n;
    return at;
  }
  // Drops everything written after the first `size` bytes.
  void truncate(qsizetype size) {
    if (size >= 0 && size < size_) size_ = size;
  }

  // A length prefix. A length the prefix cannot hold fails and writes nothing.
  bool length(LengthPrefix prefix, uint64_t n);
  // A string or block: its length, then the bytes (nothing when the length does not fit).
  void block(LengthPrefix prefix, const char* data, qsizetype n) {
    if (length(prefix, static_cast<uint64_t>(n))) raw(data, n);
  }
  void block(LengthPrefix prefix, const QByteArray& b) { block(prefix, b.constData(), b.size()); }

  // Overwrites a value written earlier at offset `at` (which must lie inside the data).
  template <class T>
  void patch(qsizetype at, T v) {
    static_assert(std::is_integral_v<T>);
    Q_ASSERT(at >= 0 && at + static_cast<qsizetype>(sizeof(T)) <= size_);
    encode(buf_ + at, v);
  }
  // The bytes written so far, in place.
  const char* constData() const { return buf_; }
  // The bytes written; the writer starts empty again.
  QByteArray take() {
    out_.truncate(size_);
    QByteArray done = std::move(out_);
    out_ = QByteArray();
    buf_ = nullptr;
    size_ = capacity_ = 0;
    return done;
  }

 private:
  template <class T>
  void fixed(T v) {
    encode(room(sizeof(T)), v);
    size_ += sizeof(T);
  }
  template <class T>
  void encode(char* at, T v) const {
    platform::write(order_, at, v);
  }
  // Where the next n bytes go. The buffer's address is kept rather than asked of the
  // byte array at every write (each ask checks whether it is shared).
  char* room(qsizetype n) {
    if (capacity_ - size_ < n) grow(n);
    return buf_ + size_;
  }
  // At least doubles, so that appends stay cheap.
  void grow(qsizetype n);

  QByteArray out_;
  char* buf_ = nullptr;
  qsizetype size_ = 0;
  qsizetype capacity_ = 0;
  ByteOrder order_;
  QString error_;
};

}  // namespace platform
