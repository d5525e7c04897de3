#pragma once
// A text field of a row. A row loaded from a file keeps its texts as the file's UTF-8
// bytes until they are first read: a big table then loads without one heap string per
// field, and a text that is never shown is never decoded. The bytes belong to the row's
// block (see makeRowBlocks), which lives as long as any of its rows; a copy of a text
// decodes it, so that a copy never points into another block.
//
// Thread rule: like its table, one thread at a time (reading decodes in place).
#include <QString>
#include <cstdint>
#include <cstring>

namespace rectables::detail {

class FileText {
 public:
  FileText() = default;
  FileText(const FileText& o) : text_(o.get()) {}
  FileText& operator=(const FileText& o) {
    if (this != &o) {
      text_ = o.get();
      raw_ = nullptr;
    }
    return *this;
  }
  FileText& operator=(QString text) {
    text_ = std::move(text);
    raw_ = nullptr;
    return *this;
  }

  // Takes n UTF-8 bytes of a loaded file; the caller keeps them alive with the row.
  void setFileBytes(const char* at, qsizetype n) {
    text_ = QString();
    raw_ = n > 0 ? at : nullptr;
    rawSize_ = static_cast<uint32_t>(n);
  }

  const QString& get() const {
    if (raw_) {
      text_ = QString::fromUtf8(raw_, rawSize_);
      raw_ = nullptr;
    }
    return text_;
  }
  operator const QString&() const { return get(); }
  bool isEmpty() const { return raw_ ? false : text_.isEmpty(); }
  // The file bytes while the text has not been read; null afterwards.
  const char* fileBytes(qsizetype* n) const {
    *n = raw_ ? rawSize_ : 0;
    return raw_;
  }

  bool operator==(const FileText& o) const {
    // Equal bytes are equal texts; any other pair is compared as text, since two
    // different damaged sequences can decode to the same replacement characters.
    if (raw_ && o.raw_ && rawSize_ == o.rawSize_ && std::memcmp(raw_, o.raw_, rawSize_) == 0) return true;
    return get() == o.get();
  }
  bool operator==(const QString& s) const { return get() == s; }

 private:
  mutable QString text_;
  mutable const char* raw_ = nullptr;
  uint32_t rawSize_ = 0;
};

}  // namespace rectables::detail
