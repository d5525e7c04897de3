#pragma once
// The table files' reader and writer: the platform's byte reader and writer,
// little-endian, with the no-date value of the file and the files' text form (the
// archive string form holding UTF-8).
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstring>

#include "filetext.h"
#include "platform/bytes.h"

namespace rectables::detail {

using platform::LengthPrefix;

class BinWriter : public platform::ByteWriter {
 public:
  // The no-date value of the zone in force, taken once per file.
  int64_t noDate = 0;
  void text(const QString& s);
  // A text still in its file's bytes goes back out as those bytes, undecoded.
  void text(const FileText& t) {
    qsizetype n = 0;
    if (const char* at = t.fileBytes(&n)) {
      block(LengthPrefix::ArchiveString, at, n);
      return;
    }
    text(t.get());
  }
};

class BinReader : public platform::ByteReader {
 public:
  BinReader(const char* data, qsizetype size) : ByteReader(data, size) {}
  int64_t noDate = 0;
  // The loaded file the reader reads, which the rows keep for their texts.
  const QByteArray* file = nullptr;
  QString text() {
    qsizetype n = 0;
    const char* at = blockView(LengthPrefix::ArchiveString, &n);
    return at && n > 0 ? QString::fromUtf8(at, n) : QString();
  }
  // A row's text: left in the file's bytes (see FileText).
  void text(FileText& t) {
    qsizetype n = 0;
    const char* at = blockView(LengthPrefix::ArchiveString, &n);
    t.setFileBytes(at, at ? n : 0);
  }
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
