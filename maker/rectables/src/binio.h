#pragma once
// The table files' reader and writer: the platform's byte reader and writer,
// little-endian, with the no-date value of the file and the files' text form (the
// archive string form holding UTF-8).
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstring>

#include "packedtext.h"
#include "platform/bytes.h"
#include "platform/filebuffer.h"

namespace rectables::detail {

using platform::LengthPrefix;

class BinWriter : public platform::ByteWriter {
 public:
  // The no-date value of the zone in force, taken once per file.
  int64_t noDate = 0;
  void text(const QString& s);
  // A text in its stored form (see packedtext.h), or null for an empty one, goes out as
  // its bytes, undecoded.
  void textRun(const char* run) {
    if (!run) {
      u8(0);
      return;
    }
    // A short text's run is a length byte and the bytes, as the file holds it: one copy.
    const auto shortLength = static_cast<unsigned char>(run[0]);
    if (shortLength < 0xFF) {
      raw(run, qsizetype(shortLength) + 1);
      return;
    }
    const RunView v = viewRun(run);
    block(LengthPrefix::ArchiveString, v.bytes, static_cast<qsizetype>(v.size));
  }
};

class BinReader : public platform::ByteReader {
 public:
  BinReader(const char* data, qsizetype size) : ByteReader(data, size) {}
  int64_t noDate = 0;
  // The loaded file the reader reads, which the rows keep for their texts.
  const platform::FileBuffer* file = nullptr;
  QString text() {
    qsizetype n = 0;
    const char* at = blockView(LengthPrefix::ArchiveString, &n);
    return at && n > 0 ? QString::fromUtf8(at, n) : QString();
  }
};

// A row's fields read ahead of a reader, with the bounds checked on local pointers: a
// loaded file holds a hundred thousand rows of a few short fields, where the reader's
// checks per field cost more than the fields. done() moves the reader past the row. When
// the bytes run out, the reader reads the same field itself, so that it fails saying
// what was missing and where.
class RowBytes {
 public:
  explicit RowBytes(BinReader& in) : in_(in), begin_(in.view(0)), p_(begin_), end_(begin_ + in.remaining()) {}

  // The next n bytes; null when fewer are left.
  const char* take(qsizetype n) {
    if (n < 0 || n > end_ - p_) {
      failHere().view(n);
      return nullptr;
    }
    const char* at = p_;
    p_ += n;
    return at;
  }
  // A text: where its stored form begins in the file's bytes (see packedtext.h), or null
  // for an empty one; false when it runs past the end.
  bool text(const char*& run) {
    // The short form, a length byte below 0xFF, is nearly every text of a file.
    const qsizetype left = end_ - p_;
    if (left > 0) {
      const auto n = static_cast<uint8_t>(*p_);
      if (n < 0xFF && n < left) {
        run = n > 0 ? p_ : nullptr;
        p_ += 1 + n;
        return true;
      }
    }
    return longText(run);
  }
  void done() { in_.view(p_ - begin_); }

 private:
  // Any other form of length, or a text that runs past the end.
  bool longText(const char*& run);
  BinReader& failHere() {
    done();
    return in_;
  }

  BinReader& in_;
  const char* const begin_;
  const char* p_;
  const char* const end_;
};

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the checksum takes the file's words as they lie");

// The file checksum: a word-at-a-time multiply-rotate hash. It can be taken piece by
// piece as a reader moves along, so that its multiply chain runs beside the reading
// instead of in a pass of its own.
class Checksum {
 public:
  Checksum(const char* data, qsizetype size)
      : data_(data), size_(size), h_(0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(size)) {}
  // Takes in the whole words that end at or before offset upTo (at most the size).
  void advance(qsizetype upTo) {
    // On locals: the words are read through a char pointer, which could alias the members.
    uint64_t h = h_;
    qsizetype done = done_;
    for (; done + 8 <= upTo; done += 8) {
      uint64_t w;
      std::memcpy(&w, data_ + done, 8);
      h = (h ^ w) * kMultiplier;
      h = (h << 29) | (h >> 35);
    }
    h_ = h;
    done_ = done;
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
