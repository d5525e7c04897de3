#pragma once
// The text files of import and export, byte by byte. Files written by other programs end
// their lines with CR LF, LF or CR, may start with a UTF-8 byte order mark and may end in
// Ctrl-Z bytes; the files we write end every line with CR LF, which spreadsheet programs
// read everywhere.
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>
#include "platform/largememory.h"
#include "transfermod/transfermod_core_export.h"

namespace platform {
class AtomicFile;
}

namespace transfermod {

// Reads a whole file once. A CR LF pair reaches the reader as one LF; a leading UTF-8
// byte order mark and a run of 0x1A bytes at the very end of the file are dropped. The
// reader counts lines (LF, CR LF and a lone CR each end one) for error messages, and
// keeps the first error that a reading function reports.
class TRANSFERMOD_CORE_EXPORT TextReader {
 public:
  static constexpr int kEnd = -1;

  TextReader() = default;
  // False, with errorText() naming the file, when it cannot be read.
  bool open(const QString& path);
  // Reads bytes already in memory; `name` stands for the file in messages.
  void setData(QByteArray bytes, const QString& name = QString());
  // Reads a window on a file that another object reads piece by piece and keeps: the
  // bytes from `data` on, the first of them on line `line`. At the end of the file
  // (`last`) a trailing run of 0x1A bytes is dropped. An error kept before is forgotten.
  void setWindow(const char* data, qsizetype size, int line, bool last);
  // The file that messages name.
  void setFileName(const QString& name) { m_name = name; }

  QString fileName() const { return m_name; }
  // True when the content (without its byte order mark) is valid UTF-8.
  bool isUtf8() const;

  // The next byte (0..255), or kEnd.
  int get() {
    if (m_pos >= m_end) {
      m_lastStep = 0;
      return kEnd;
    }
    const auto c = static_cast<unsigned char>(m_data[m_pos]);
    if (c == '\r') return getLineEnd();
    m_lastStep = 1;
    ++m_pos;
    if (c == '\n') ++m_line;
    return c;
  }
  // The byte get() would give, without taking it.
  int peek() const {
    if (m_pos >= m_end) return kEnd;
    const auto c = static_cast<unsigned char>(m_data[m_pos]);
    return c == '\r' && isCrLf(m_pos) ? '\n' : c;
  }
  // Gives back the byte the last get() took (once).
  void unget();
  bool atEnd() const { return m_pos >= m_end; }
  // The line of the next byte, from 1.
  int line() const { return m_line; }

  // Reads one line without its end; false at the end of the file.
  bool readLine(QByteArray& line);

  // The unread bytes, for readers that scan runs of bytes at once; after such a scan,
  // skip() moves on (the skipped bytes hold no CR and `lines` line feeds).
  const char* cursor() const { return m_data + m_pos; }
  const char* end() const { return m_data + m_end; }
  void skip(qsizetype count, int lines = 0) {
    m_pos += count;
    m_line += lines;
    m_lastStep = 0;
  }

  // The first error kept, as "<file>, line <n>: <reason>" (or the open failure's text).
  void setError(int line, const QString& reason);
  bool hasError() const { return !m_error.isEmpty(); }
  QString errorText() const { return m_error; }

 private:
  bool isCrLf(qsizetype at) const { return at + 1 < m_end && m_data[at + 1] == '\n'; }
  int getLineEnd();
  void clear();
  void start(const char* data, qsizetype size);

  std::vector<char, platform::LargeAllocator<char>> m_file;  // a file read by open()
  QByteArray m_bytes;                                        // bytes given to setData()
  const char* m_data = nullptr;
  qsizetype m_begin = 0;  // after the byte order mark
  qsizetype m_pos = 0;
  qsizetype m_end = 0;
  int m_line = 1;
  int m_lastStep = 0;  // bytes the last get() took; unget() steps back that far
  mutable int m_utf8 = -1;
  bool m_window = false;  // reading a window (setWindow)
  QString m_name;
  QString m_error;
};

// Writes a file whole or not at all: bytes collect in a buffer and go to a temporary file
// beside the target, which replaces the target only when commit() succeeds (the new file
// is private to the user, as every file the suite writes). A line feed
// is written as CR LF (a CR LF pair stays one CR LF). The first error is kept; later
// writes do nothing.
class TRANSFERMOD_CORE_EXPORT TextWriter {
 public:
  TextWriter();
  ~TextWriter();
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  // False, with errorText(), when the temporary file cannot be made.
  bool open(const QString& path);
  bool isOpen() const { return m_file != nullptr; }

  void write(const char* data, qsizetype size);
  void write(const QByteArray& bytes) { write(bytes.constData(), bytes.size()); }
  void put(char c) {
    if (c != '\n' && m_used < m_capacity) {
      m_buffer[static_cast<size_t>(m_used++)] = c;
    } else {
      write(&c, 1);
    }
  }

  // For writers that fill the buffer themselves: room for `size` more bytes (null when
  // nothing is written any more), then written(end) with the end of what they wrote. The
  // bytes must already follow the line-feed rule (lineFeedNeedsCr).
  char* reserve(qsizetype size) {
    return m_used + size <= m_capacity ? m_buffer.get() + m_used : reserveAfterFlush(size);
  }
  void written(const char* end) { m_used = end - m_buffer.get(); }
  // The last byte written (0 before the first).
  char lastByte() const { return m_used > 0 ? m_buffer[static_cast<size_t>(m_used - 1)] : m_last; }
  // A line feed is written as CR LF unless the byte before it is a CR.
  static bool lineFeedNeedsCr(char before) { return before != '\r'; }

  // Writes out the rest and replaces the target. False, with errorText(), when anything
  // failed; the target is then as it was.
  bool commit();
  // Drops what was written; the target stays as it was.
  void cancel();

  bool hasError() const { return !m_error.isEmpty(); }
  QString errorText() const { return m_error; }
  QString fileName() const { return m_path; }

 private:
  char* reserveAfterFlush(qsizetype size);
  void flush();
  void fail(const QString& reason);

  std::unique_ptr<platform::AtomicFile> m_file;
  std::unique_ptr<char[]> m_buffer;
  qsizetype m_capacity = 0;  // 0 while nothing can be written
  qsizetype m_used = 0;
  char m_last = 0;  // the last byte written out of the buffer
  QString m_path;
  QString m_error;
};

}  // namespace transfermod
