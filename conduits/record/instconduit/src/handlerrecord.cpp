/*
 * Reads the install queue's fixed-layout record for creator 0 and cuts it into folder, filter and
 * area code, with a built-in filter as fallback.
 */
#include "handlerrecord.h"

#include <cstring>
#include <vector>

#include "instqueue/instqueue.h"

namespace instconduit {

namespace {

constexpr char kDefaultFilter[] = "Orvo Applications(*.hrc)|*.hrc|Orvo Databases (*.hdb)|*.hdb";
constexpr int kFolderOffset = 0;
constexpr int kFolderSize = 64;
constexpr int kFilterOffset = 64;
constexpr int kFilterSize = 256;
constexpr int kAreaOffset = 320;

// A field that fills its whole size may have no terminator, so the length stops at size.
QString textAt(const std::vector<char>& record, int offset, int size) {
  const char* start = record.data() + offset;
  return QString::fromUtf8(start, qsizetype(qstrnlen(start, uint(size))));
}

}  // namespace

HandlerRecord readHandlerRecord() {
  std::vector<char> record(INSTQ_RECORD_SIZE, 0);
  uint32_t size = INSTQ_RECORD_SIZE;
  HandlerRecord h;
  if (InstQInstallerRecord(0, record.data(), &size) < 0) {
    h.filter = QString::fromLatin1(kDefaultFilter).toLower();
    return h;
  }
  h.folder = textAt(record, kFolderOffset, kFolderSize);
  h.filter = textAt(record, kFilterOffset, kFilterSize).toLower();
  // Bytes 320 to 323, just past the filter's 64 + 256, taken in host byte order.
  std::memcpy(&h.areaCode, record.data() + kAreaOffset, sizeof h.areaCode);
  return h;
}

}  // namespace instconduit
