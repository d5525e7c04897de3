#pragma once
// A whole file read into memory of its own, for readers that keep pointers into its bytes
// for as long as they need them (a loaded table's texts stay in the file's bytes).
//
// A file of more than a few hundred kilobytes goes into memory mapped in large pages
// (largememory.h): read into the ordinary heap, the copy would take a page fault for
// every 4 KB it first touches, which for a file of megabytes costs many times the copy
// itself. The bytes are a copy, never a mapping of the file: another program that cuts
// the file short, or writes or replaces it, while the bytes are held changes nothing in
// them.
#include <QString>
#include <QtGlobal>
#include <memory>

#include "platform/platform_core_export.h"

namespace platform {

class PLATFORM_CORE_EXPORT FileBuffer {
 public:
  // No bytes.
  FileBuffer() = default;

  const char* data() const { return bytes_ ? bytes_.get() : ""; }
  qsizetype size() const { return size_; }
  bool isEmpty() const { return size_ == 0; }

 private:
  friend PLATFORM_CORE_EXPORT bool readWholeFile(const QString& path, FileBuffer* buffer, QString* error);
  // Copies share the bytes, which nothing changes once they are read.
  std::shared_ptr<const char> bytes_;
  qsizetype size_ = 0;
};

// Reads a whole file (as much as it holds when the read ends). On failure returns false,
// leaves `buffer` as it was and, when error is given, a message naming the file.
PLATFORM_CORE_EXPORT bool readWholeFile(const QString& path, FileBuffer* buffer, QString* error = nullptr);

}  // namespace platform
