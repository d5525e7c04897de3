#include "recordstream.h"

#include <QByteArrayView>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "logging.h"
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

void StreamDigest::block(const char* bytes) {
  // Four lanes, one word each: their multiply chains run side by side.
  for (int lane = 0; lane < 4; ++lane) {
    uint64_t w;
    std::memcpy(&w, bytes + 8 * lane, 8);
    uint64_t h = (m_lanes[lane] ^ w) * kMultiplier;
    m_lanes[lane] = (h << 29) | (h >> 35);
  }
}

void StreamDigest::add(const char* bytes, qsizetype size) {
  m_total += static_cast<uint64_t>(size);
  if (m_carried > 0) {
    const qsizetype take = std::min<qsizetype>(size, kBlock - m_carried);
    std::memcpy(m_carry + m_carried, bytes, static_cast<size_t>(take));
    m_carried += static_cast<int>(take);
    bytes += take;
    size -= take;
    if (m_carried < kBlock) return;
    block(m_carry);
    m_carried = 0;
  }
  for (; size >= kBlock; size -= kBlock, bytes += kBlock) block(bytes);
  if (size > 0) std::memcpy(m_carry, bytes, static_cast<size_t>(size));
  m_carried = static_cast<int>(size);
}

uint64_t StreamDigest::value() const {
  uint64_t h = m_total;
  for (const uint64_t lane : m_lanes) h = (h ^ lane) * kMultiplier;
  for (int i = 0; i < m_carried; ++i) h = (h ^ static_cast<unsigned char>(m_carry[i])) * kMultiplier;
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
  m_checkedTo = offset;
  m_reader.setFileName(path);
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

void RecordStream::checkUtf8() {
  // Records end after a line end, so a character never straddles m_offset.
  const char* const from = m_window.data() + (m_checkedTo - m_base);
  m_utf8 = m_utf8 && QByteArrayView(from, static_cast<qsizetype>(m_offset - m_checkedTo)).isValidUtf8();
  m_checkedTo = m_offset;
}

bool RecordStream::fill(qsizetype ahead) {
  if (m_atEnd || m_base + m_have - m_offset >= ahead) return true;
  checkUtf8();
  // What lies before the next record is done with: the rest moves to the front.
  const qsizetype keep = static_cast<qsizetype>(m_base + m_have - m_offset);
  const qsizetype from = static_cast<qsizetype>(m_offset - m_base);
  if (keep > 0 && from > 0) std::memmove(m_window.data(), m_window.data() + from, static_cast<size_t>(keep));
  m_base = m_offset;
  m_have = keep;
  const qsizetype want = std::max(ahead, kWindow);
  if (static_cast<qsizetype>(m_window.size()) < want) {
    ImportStore::Large<char> bigger(static_cast<size_t>(want));
    if (m_have > 0) std::memcpy(bigger.data(), m_window.data(), static_cast<size_t>(m_have));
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
    m_reader.setWindow(window, available, m_line, m_atEnd);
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
      qCDebug(lcTransfer) << "bad input:" << m_error;
      return kBadInput;
    }
    m_ahead = kFirstAhead;
    const qsizetype used = m_reader.cursor() - window;
    m_offset += used;
    m_line = m_reader.line();
    if (!record.store.ends.empty()) return kRecord;
    checkUtf8();
    return kEnd;
  }
}

}  // namespace transfermod
