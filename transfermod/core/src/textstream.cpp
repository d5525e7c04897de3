/*
 * Reads text by the byte or by the line, and writes text through a buffer into an atomic file.
 * open() loads a whole file, setData() takes a byte array and setWindow() borrows the caller's
 * memory; each sets the position, end and line number that the reading methods then move. The
 * writer's flush() passes the buffered bytes to the file, and commit() or cancel() ends it. A zero
 * m_capacity means that the writer takes no more bytes.
 */
#include "transfermod/textstream.h"

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "logging.h"
#include "platform/atomicfile.h"
#include "platform/resources.h"
#include "transfermod/transferstrings.h"

namespace transfermod {

namespace {
// Large writes let the page cache take the file in large blocks: a megabyte at a time
// costs the kernel about half the processor time of 64 KiB at a time.
constexpr qsizetype kWriteChunk = 1024 * 1024;
}  // namespace

// ---------------------------------------------------------------- reader

bool TextReader::open(const QString& path) {
  m_name = path;
  clear();
  QFile file(path);
  if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
    const QString reason =
        QFileInfo(path).isDir() ? TransferString(IDS_TARGET_IS_FOLDER) : file.errorString();
    m_error = platform::FormatString(TransferString(IDS_CANNOT_READ), {path, reason});
    return false;
  }
  // Read straight into memory of its own, to the end even if the file grows meanwhile (the
  // byte beyond the size shows when it did).
  qint64 used = 0;
  // A 100-byte file gets 101 bytes, so a full first read leaves one byte free and the next read
  // can report the end without a doubling. The extra byte also keeps the size above zero, which
  // doubling could not raise.
  m_file.resize(static_cast<size_t>(std::max<qint64>(file.size(), 0)) + 1);
  for (;;) {
    if (used == static_cast<qint64>(m_file.size())) m_file.resize(2 * m_file.size());
    const qint64 got = file.read(m_file.data() + used, static_cast<qint64>(m_file.size()) - used);
    if (got < 0) {
      const QString reason = file.errorString();
      // clear() also empties m_error, so the message has to be set after it.
      clear();
      m_error = platform::FormatString(TransferString(IDS_CANNOT_READ), {path, reason});
      return false;
    }
    if (got == 0) break;
    used += got;
  }
  m_file.resize(static_cast<size_t>(used));
  start(m_file.data(), used);
  return true;
}

void TextReader::setData(QByteArray bytes, const QString& name) {
  m_name = name;
  clear();
  m_bytes = std::move(bytes);
  start(m_bytes.constData(), m_bytes.size());
}

// Only the pointer is kept, so the caller's memory must outlive the reading. Ctrl-Z is trimmed
// from the last window alone, as in an earlier one it could lie in the middle of the text.
void TextReader::setWindow(const char* data, qsizetype size, int line, bool last) {
  if (!m_error.isEmpty()) m_error.clear();
  m_window = true;
  m_data = data;
  m_begin = m_pos = 0;
  m_end = size;
  m_line = line;
  m_lastStep = 0;
  m_utf8 = -1;
  if (last)
    while (m_end > 0 && m_data[m_end - 1] == '\x1A') --m_end;
}

void TextReader::clear() {
  m_file = {};
  m_bytes.clear();
  start(nullptr, 0);
  m_error.clear();
}

// The bytes EF BB BF 41 1A give m_begin 3 and m_end 4, so only the 41 is read.
void TextReader::start(const char* data, qsizetype size) {
  m_window = false;
  m_data = data;
  m_end = size;
  m_pos = 0;
  m_line = 1;
  m_lastStep = 0;
  m_utf8 = -1;
  if (m_end >= 3 && QByteArrayView(m_data, 3) == QByteArrayView("\xEF\xBB\xBF", 3)) m_pos = 3;
  m_begin = m_pos;
  // Ctrl-Z once marked the end of a text file; what follows the last real byte is padding.
  while (m_end > m_pos && m_data[m_end - 1] == '\x1A') --m_end;
}

// Checks the whole text from m_begin, wherever reading stands, and keeps the answer until the
// source changes; -1 means not yet checked.
bool TextReader::isUtf8() const {
  if (m_utf8 < 0) m_utf8 = QByteArrayView(m_data + m_begin, m_end - m_begin).isValidUtf8() ? 1 : 0;
  return m_utf8 == 1;
}

int TextReader::getLineEnd() {
  ++m_line;
  if (isCrLf(m_pos)) {
    m_pos += 2;
    m_lastStep = 2;
    return '\n';
  }
  ++m_pos;
  m_lastStep = 1;
  return '\r';
}

// After a CR LF at 10 the position is 12; m_lastStep 2 brings it back to 10 and the line number
// down by one. A second call without a new read does nothing.
void TextReader::unget() {
  if (m_lastStep == 0) return;
  m_pos -= m_lastStep;
  const char c = m_data[m_pos];
  if (c == '\n' || c == '\r') --m_line;
  m_lastStep = 0;
}

// An empty line gives true with an empty array; false means the end of the text.
bool TextReader::readLine(QByteArray& line) {
  line.clear();
  if (m_pos >= m_end) return false;
  const char* start = m_data + m_pos;
  const char* stop = start;
  const char* const last = m_data + m_end;
  while (stop < last && *stop != '\n' && *stop != '\r') ++stop;
  line = QByteArray(start, stop - start);
  m_pos = stop - m_data;
  if (m_pos < m_end) get();  // the line end
  m_lastStep = 0;
  return true;
}

void TextReader::setError(int line, const QString& reason) {
  if (!m_error.isEmpty()) return;
  m_error =
      platform::FormatString(TransferString(IDS_ERROR_AT_LINE), {m_name, QString::number(line), reason});
  // A window's reader may stop at the window's edge: its owner reads again and logs.
  if (!m_window) qCDebug(lcTransfer) << "bad input:" << m_error;
}

// ---------------------------------------------------------------- writer

TextWriter::TextWriter() = default;

TextWriter::~TextWriter() { cancel(); }

bool TextWriter::open(const QString& path) {
  cancel();
  m_path = path;
  m_error.clear();
  m_last = 0;
  m_used = 0;
  m_file = std::make_unique<platform::AtomicFile>(path);
  if (!m_file->open()) {
    fail(m_file->failureReason());
    m_file.reset();
    return false;
  }
  m_buffer = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(kWriteChunk));
  m_capacity = kWriteChunk;
  return true;
}

// flush() can fail and set m_capacity to zero, hence the second test. The buffer is replaced only
// after the flush, because its bytes are not carried over.
char* TextWriter::reserveAfterFlush(qsizetype size) {
  if (m_capacity == 0) return nullptr;
  flush();
  if (m_capacity == 0) return nullptr;
  if (size > m_capacity) {
    m_buffer = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(size));
    m_capacity = size;
  }
  return m_buffer.get();
}

void TextWriter::write(const char* data, qsizetype size) {
  const char* p = data;
  const char* const end = data + size;
  while (p < end) {
    const char* lf = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
    const qsizetype run = (lf ? lf : end) - p;
    char* out = reserve(run + 2);
    if (!out) return;
    std::memcpy(out, p, static_cast<size_t>(run));
    out += run;
    // With an empty run, the byte before the line feed came from an earlier pass or call.
    const char before = run > 0 ? p[run - 1] : lastByte();
    if (lf) {
      if (lineFeedNeedsCr(before)) *out++ = '\r';
      *out++ = '\n';
    }
    written(out);
    p = lf ? lf + 1 : end;
  }
}

void TextWriter::flush() {
  if (!m_file || m_used == 0) return;
  // Saved before m_used drops to zero, so that the byte before the next chunk is still known.
  m_last = m_buffer[static_cast<size_t>(m_used - 1)];
  if (!hasError() && !m_file->write(m_buffer.get(), m_used)) fail(m_file->failureReason());
  m_used = 0;
}

bool TextWriter::commit() {
  if (!m_file) return false;
  flush();
  if (hasError()) {
    cancel();
    return false;
  }
  m_capacity = 0;
  if (!m_file->commit()) {
    fail(m_file->failureReason());
    m_file.reset();
    return false;
  }
  m_file.reset();
  return true;
}

void TextWriter::cancel() {
  m_capacity = 0;
  m_used = 0;
  if (!m_file) return;
  m_file->cancel();
  m_file.reset();
}

void TextWriter::fail(const QString& reason) {
  // Nothing more is written once a write failed.
  m_capacity = 0;
  if (!m_error.isEmpty()) return;
  m_error = platform::FormatString(TransferString(IDS_CANNOT_WRITE), {m_path, reason});
  qCWarning(lcTransfer) << "write failed:" << m_error;
}

}  // namespace transfermod
