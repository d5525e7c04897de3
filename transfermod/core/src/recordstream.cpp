#include "recordstream.h"

#include <QByteArrayView>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "platform/resources.h"
#include "svfield.h"
#include "transfermod/transferstrings.h"

namespace transfermod {

namespace {

// The window: a few thousand records of a usual file are read from the file at a time.
constexpr qsizetype kWindow = 256 * 1024;
// What a record is first read from at least; the window is topped up once less is left.
constexpr qsizetype kFirstAhead = 4 * 1024;
// How near the end of a window a reading may come and still be trusted: the reader looks
// at most a few bytes past where it stops.
constexpr qsizetype kMargin = 16;
constexpr uint64_t kMultiplier = 0xFF51AFD7ED558CCDull;

}  // namespace

// ---------------------------------------------------------------- digest

void StreamDigest::word(uint64_t w) {
  m_hash = (m_hash ^ w) * kMultiplier;
  m_hash = (m_hash << 29) | (m_hash >> 35);
}

void StreamDigest::add(const char* bytes, qsizetype size) {
  m_total += static_cast<uint64_t>(size);
  while (size > 0 && m_carried > 0) {
    m_carry[m_carried++] = *bytes++;
    --size;
    if (m_carried == 8) {
      uint64_t w;
      std::memcpy(&w, m_carry, 8);
      word(w);
      m_carried = 0;
    }
  }
  for (; size >= 8; size -= 8, bytes += 8) {
    uint64_t w;
    std::memcpy(&w, bytes, 8);
    word(w);
  }
  std::memcpy(m_carry + m_carried, bytes, static_cast<size_t>(size));
  m_carried += static_cast<int>(size);
}

uint64_t StreamDigest::value() const {
  uint64_t tail = 0;
  std::memcpy(&tail, m_carry, static_cast<size_t>(m_carried));
  uint64_t h = (m_hash ^ tail ^ m_total) * kMultiplier;
  return h ^ (h >> 33);
}

// ---------------------------------------------------------------- stream

bool RecordStream::open(const QString& path, qint64 offset, int line) {
  m_name = path;
  m_file.setFileName(path);
  m_window = {};
  m_base = m_offset = offset;
  m_have = 0;
  m_atEnd = false;
  m_line = line;
  m_ahead = kFirstAhead;
  m_utf8 = true;
  m_digest = {};
  m_error.clear();
  if (QFileInfo(path).isDir() || !m_file.open(QIODevice::ReadOnly) || (offset > 0 && !m_file.seek(offset))) {
    const QString reason =
        QFileInfo(path).isDir() ? TransferString(IDS_TARGET_IS_FOLDER) : m_file.errorString();
    m_error = platform::FormatString(TransferString(IDS_CANNOT_READ), {path, reason});
    return false;
  }
  if (offset == 0) {
    if (!fill(3)) return false;
    if (m_have >= 3 && QByteArrayView(m_window.data(), 3) == QByteArrayView("\xEF\xBB\xBF", 3)) m_offset = 3;
  }
  return true;
}

bool RecordStream::fill(qsizetype ahead) {
  if (m_atEnd || m_base + m_have - m_offset >= ahead) return true;
  // What lies before the next record is done with: the rest moves to the front.
  const qsizetype keep = static_cast<qsizetype>(m_base + m_have - m_offset);
  const qsizetype from = static_cast<qsizetype>(m_offset - m_base);
  if (keep > 0 && from > 0) std::memmove(m_window.data(), m_window.data() + from, static_cast<size_t>(keep));
  m_base = m_offset;
  m_have = keep;
  const qsizetype want = std::max(ahead, kWindow);
  if (static_cast<qsizetype>(m_window.size()) < want) {
    ImportStore::Large<char> bigger(static_cast<size_t>(want));
    std::memcpy(bigger.data(), m_window.data(), static_cast<size_t>(m_have));
    m_window = std::move(bigger);
  }
  while (m_have < static_cast<qsizetype>(m_window.size())) {
    const qint64 got = m_file.read(m_window.data() + m_have, static_cast<qint64>(m_window.size()) - m_have);
    if (got < 0) {
      m_error = platform::FormatString(TransferString(IDS_CANNOT_READ), {m_name, m_file.errorString()});
      return false;
    }
    if (got == 0) {
      m_atEnd = true;
      break;
    }
    m_digest.add(m_window.data() + m_have, static_cast<qsizetype>(got));
    m_have += static_cast<qsizetype>(got);
  }
  return true;
}

RecordStream::Result RecordStream::next(StreamedRecord& record) {
  const auto sep = m_separator;
  for (;;) {
    if (!fill(m_ahead)) return kReadFailed;
    const char* const window = m_window.data() + (m_offset - m_base);
    const qsizetype available = static_cast<qsizetype>(m_base + m_have - m_offset);
    m_reader.setWindow(window, available, m_line, m_atEnd, m_name);
    // Room for every byte of the window twice (a line break grows to CR LF) and for the
    // reader's wide copies past the last byte.
    const size_t room = static_cast<size_t>(2 * available + 32);
    if (record.store.bytes.size() < room) record.store.bytes.resize(room);
    int rc = SV_END_OF_RECORD;
    char* const base = record.store.bytes.data();
    char* at = base;
    // Line ends with no field before them are passed over within the same window.
    while (rc == SV_END_OF_RECORD) {
      record.line = m_reader.line();
      record.store.ends.clear();
      at = base;
      for (;;) {
        detail::BufferSink sink{at, true};
        rc = detail::readField<true>(m_reader, sink, sep);
        at = sink.at;
        if (rc != SV_FIELD) break;
        record.store.ends.push_back(at - base);
        if (sink.recordEnded) {
          rc = SV_END_OF_RECORD;
          break;
        }
      }
      if (!record.store.ends.empty() || rc != SV_END_OF_RECORD) break;
    }
    if (!m_atEnd && m_reader.end() - m_reader.cursor() < kMargin) {
      // Too near the end of what was read to be sure: read again with more.
      m_ahead = std::max(m_ahead, available) * 2;
      continue;
    }
    if (rc == SV_BAD_INPUT) {
      m_error = m_reader.errorText();
      return kBadInput;
    }
    m_ahead = kFirstAhead;
    const qsizetype used = m_reader.cursor() - window;
    m_utf8 = m_utf8 && QByteArrayView(window, used).isValidUtf8();
    m_offset += used;
    m_line = m_reader.line();
    return record.store.ends.empty() ? kEnd : kRecord;
  }
}

}  // namespace transfermod
