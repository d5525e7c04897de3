#pragma once
// A separated-values file read record by record through a window of a few hundred
// kilobytes, so that an import never holds the whole file: the window slides along the
// file, and a record whose reading comes near the end of the window (where a longer view
// could read it differently) is read again from a larger one.
#include <QFile>
#include <QString>
#include <cstdint>
#include <memory>

#include "importstore.h"
#include "transfermod/importengine.h"
#include "transfermod/textstream.h"

namespace transfermod {

// A 64-bit digest of a byte stream taken in pieces of any size: two reads of the same
// file give the same digest however their pieces fall.
class StreamDigest {
 public:
  void add(const char* bytes, qsizetype size);
  uint64_t value() const;

 private:
  static constexpr int kBlock = 32;
  void block(const char* bytes);
  uint64_t m_lanes[4] = {0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                         0x27D4EB2F165667C5ull};
  uint64_t m_total = 0;
  char m_carry[kBlock] = {};
  int m_carried = 0;
};

// One record as read: its fields' bytes, every line break as CR LF, and where each ends
// (the store's bytes have room for the window's bytes twice over).
struct StreamedRecord {
  ImportStore store;
  int line = 0;
  int count() const { return static_cast<int>(store.ends.size()); }
};

class RecordStream {
 public:
  enum Result { kRecord, kEnd, kBadInput, kReadFailed };

  explicit RecordStream(char separator) : m_separator(separator) {}

  // Opens the file to read from a byte offset at which line `line` begins (0: the start,
  // past a byte order mark). False, with errorText() naming the file, when it cannot be
  // opened.
  bool open(const QString& path, qint64 offset = 0, int line = 1);
  // Reads the next record with at least one field (line ends with no field before them
  // are passed over). kBadInput and kReadFailed leave errorText() naming file and line.
  Result next(StreamedRecord& record);

  // Where the next record begins, and its line.
  qint64 offset() const { return m_offset; }
  int line() const { return m_line; }
  // Once the end is reached (kEnd): true when the whole file is valid UTF-8.
  bool isUtf8() const { return m_utf8; }
  // The digest of the bytes read from the file so far.
  uint64_t digest() const { return m_digest.value(); }
  QString errorText() const { return m_error; }

 private:
  // Makes at least `ahead` bytes from m_offset on lie in the window, or all that are left.
  bool fill(qsizetype ahead);
  // Checks the bytes taken since the last check for UTF-8.
  void checkUtf8();

  char m_separator;
  QFile m_file;
  QString m_name;
  TextReader m_reader;
  ImportStore::Large<char> m_window;
  qint64 m_base = 0;     // the file offset of the window's first byte
  qsizetype m_have = 0;  // bytes of the window read
  bool m_atEnd = false;  // the window reaches the end of the file
  qint64 m_offset = 0;
  int m_line = 1;
  qsizetype m_ahead;
  bool m_utf8 = true;
  qint64 m_checkedTo = 0;  // the file offset up to which the bytes are checked
  StreamDigest m_digest;
  QString m_error;
};

}  // namespace transfermod

// Where a writer is in the records it writes (see CGetImportFields::nextToWrite).
struct CGetImportFields::WriteFeed {
  size_t next = 0;  // the next held record
  std::unique_ptr<transfermod::RecordStream> stream;
  transfermod::StreamedRecord record;
  ImportRecord current;
  int read = 0;
  bool failed = false;
};
