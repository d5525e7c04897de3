#pragma once
// Little-endian writer and bounds-checked reader for the table files. Strings use the
// archive string form (a one-byte length below 255, else 0xFF and a wider length), text
// as UTF-8. The reader never reads past its input: the first failure sticks and every
// later read answers zero or empty.
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace rectables::detail {

class BinWriter {
 public:
  // The no-date value of the zone in force, taken once per file.
  int64_t noDate = 0;
  void reserve(qsizetype n) { room(n); }
  void u8(uint8_t v) { raw(&v, 1); }
  void u16(uint16_t v) { raw(&v, 2); }
  void u32(uint32_t v) { raw(&v, 4); }
  void i32(int32_t v) { raw(&v, 4); }
  void i64(int64_t v) { raw(&v, 8); }
  void bytes(const QByteArray& b);  // archive string form
  void text(const QString& s);
  void length(uint64_t n);  // the archive string length prefix
  qsizetype size() const { return size_; }
  // Overwrites a value written earlier (a size or checksum known only at the end).
  void i64At(qsizetype at, int64_t v) { std::memcpy(buf_ + at, &v, 8); }
  const char* dataAt(qsizetype at) const { return buf_ + at; }
  // The bytes written so far; the writer is done with them.
  QByteArray& data() {
    out_.truncate(size_);
    buf_ = nullptr;
    capacity_ = 0;
    return out_;
  }
  void raw(const void* p, qsizetype n) {
    std::memcpy(room(n), p, static_cast<size_t>(n));
    size_ += n;
  }

 private:
  // Where the next n bytes go. The buffer's address is kept rather than asked of the
  // byte array at every write (each ask checks whether it is shared).
  char* room(qsizetype n) {
    if (capacity_ - size_ < n) grow(n);
    return buf_ + size_;
  }
  // Makes room for n more bytes; the buffer at least doubles so appends stay cheap.
  void grow(qsizetype n) {
    out_.resize(std::max(size_ + n, capacity_ * 2 + 256));
    buf_ = out_.data();
    capacity_ = out_.size();
  }
  QByteArray out_;
  char* buf_ = nullptr;
  qsizetype size_ = 0;
  qsizetype capacity_ = 0;
};

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the file format is little-endian");

class BinReader {
 public:
  BinReader(const char* data, qsizetype size) : begin_(data), p_(data), end_(data + size) {}
  int64_t noDate = 0;
  bool ok() const { return ok_; }
  bool atEnd() const { return p_ == end_; }
  qsizetype remaining() const { return end_ - p_; }
  qsizetype offset() const { return p_ - begin_; }
  void fail() {
    ok_ = false;
    p_ = end_;
  }

  uint8_t u8() {
    uint8_t v = 0;
    raw(&v, 1);
    return v;
  }
  uint16_t u16() {
    uint16_t v = 0;
    raw(&v, 2);
    return v;
  }
  uint32_t u32() {
    uint32_t v = 0;
    raw(&v, 4);
    return v;
  }
  int32_t i32() {
    int32_t v = 0;
    raw(&v, 4);
    return v;
  }
  int64_t i64() {
    int64_t v = 0;
    raw(&v, 8);
    return v;
  }
  QByteArray bytes();
  QString text();
  // A count of elements that each take at least minSize bytes; more than fit is damage.
  uint32_t count(uint32_t minSize);

 private:
  void raw(void* dst, qsizetype n) {
    if (!ok_ || end_ - p_ < n) {
      fail();
      return;
    }
    std::memcpy(dst, p_, static_cast<size_t>(n));
    p_ += n;
  }
  bool take(qsizetype n, const char** at);
  qsizetype length();
  const char* begin_;
  const char* p_;
  const char* end_;
  bool ok_ = true;
};

// The file checksum: a word-at-a-time multiply-rotate hash. It can be taken piece by
// piece as a reader moves along, so that its multiply chain runs beside the reading
// instead of in a pass of its own.
class Checksum {
 public:
  Checksum(const char* data, qsizetype size)
      : data_(data), size_(size), h_(0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(size)) {}
  // Takes in the whole words that end at or before offset upTo (at most the size).
  void advance(qsizetype upTo) {
    for (; done_ + 8 <= upTo; done_ += 8) {
      uint64_t w;
      std::memcpy(&w, data_ + done_, 8);
      h_ = (h_ ^ w) * kMultiplier;
      h_ = (h_ << 29) | (h_ >> 35);
    }
  }
  // The checksum of the whole data: takes in what is left, then the tail.
  uint64_t finish();

 private:
  static constexpr uint64_t kMultiplier = 0xFF51AFD7ED558CCDull;
  const char* data_;
  qsizetype size_;
  uint64_t h_;
  qsizetype done_ = 0;
};

uint64_t checksum(const char* data, qsizetype size);

}  // namespace rectables::detail
