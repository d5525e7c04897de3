#pragma once
// Atomic replacement of a data file: the bytes go to a temporary file next to the
// target ("NAME.XXXXXX.tmp"), are flushed to disk, and the temporary file is renamed over
// the target. A failure at any step leaves the previous file exactly as it was.
//
// Files are private: the new file has mode 0600 whatever the old one had, and a symbolic
// link at the target is replaced by the file, never written through.
//
// A writer killed part-way leaves its temporary file behind. Each writer holds an
// advisory lock on its temporary file from creation to rename, so the next successful
// save of the same file removes the temporaries of that name that no live writer holds.
#include <QByteArray>
#include <QString>

#include "platform/platform_core_export.h"

namespace platform {

// On failure returns false and, when error is given, a message naming the file.
PLATFORM_CORE_EXPORT bool writeFileAtomically(const QString& path, const QByteArray& bytes,
                                              QString* error = nullptr);

// Reads a whole file. On failure returns false with a message naming the file.
PLATFORM_CORE_EXPORT bool readWholeFile(const QString& path, QByteArray* bytes, QString* error = nullptr);

// Copies a file whole before anything of it reaches the target (the target is replaced as
// writeFileAtomically replaces it): a copy cut short leaves the target as it was and no
// temporary file. False with a message naming the file that could not be read or written.
PLATFORM_CORE_EXPORT bool copyFileAtomically(const QString& from, const QString& to,
                                             QString* error = nullptr);

// Whether the bytes of the file that linkFileAtomically names again are known to be on
// the disk: Flushed only when the caller wrote them with writeFileAtomically (or a whole
// commit) and nothing writes the file in place.
enum class LinkedBytes { MayBeUnflushed, Flushed };

// Gives `to` the contents of `from` without copying its bytes: `to` becomes another name
// of the same file (a hard link), replacing what had the name as writeFileAtomically
// replaces it, and flushed with its folder before it returns (the bytes too, unless the
// caller says they are already). Only for files that are replaced whole, never written in
// place (a write through one name would show through the other). A file that is not a
// private regular file of this user, or one the file system cannot link, is copied as
// copyFileAtomically copies it instead.
PLATFORM_CORE_EXPORT bool linkFileAtomically(const QString& from, const QString& to, QString* error = nullptr,
                                             LinkedBytes bytes = LinkedBytes::MayBeUnflushed);

// The same in steps, for contents written in pieces (a copy of a large file). Nothing
// reaches the target before commit(); destroying an object that was not committed
// removes its temporary file. One thread at a time.
class PLATFORM_CORE_EXPORT AtomicFile {
 public:
  explicit AtomicFile(QString path);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // What commit() makes durable before it returns.
  enum class Flush {
    Whole,     // the bytes, then the name: after a crash the target is the old file or the new one
    NameOnly,  // the name alone: after a crash the target is the old file, or the new name
               // with all, some or none of the new bytes. Only for a file that its reader
               // takes as present whatever it holds, and whose lost bytes say nothing the
               // old file would have said otherwise.
  };

  bool open();
  bool write(const char* data, qint64 size);
  bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
  bool commit(Flush flush = Flush::Whole);
  void cancel();

  QString path() const { return path_; }
  // After a failure: a message naming the target file and the reason.
  QString errorString() const { return error_; }
  // The reason alone, for callers that name the file in their own words.
  QString failureReason() const { return reason_; }

 private:
  bool fail(const QString& why);
  QString path_;
  QString tempPath_;
  int fd_ = -1;
  QString error_;
  QString reason_;
};

}  // namespace platform
