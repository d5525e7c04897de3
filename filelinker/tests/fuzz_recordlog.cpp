// Feeds arbitrary bytes to the record-log reader: it must answer without reading past
// its input, and the ids it accepts must come back the same when written and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "linkfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  std::vector<uint32_t> ids;
  QString error;
  const filelinker::ReadResult result = filelinker::decodeRecordLog(bytes, &ids, &error);
  if (result == filelinker::ReadDamaged && error.isEmpty()) std::abort();
  if (result == filelinker::ReadComplete && static_cast<qsizetype>(ids.size() * 4) > bytes.size())
    std::abort();
  std::vector<uint32_t> again;
  const filelinker::ReadResult back =
      filelinker::decodeRecordLog(filelinker::encodeRecordLog(ids), &again, &error);
  if (back == filelinker::ReadDamaged || again != ids) std::abort();
  return 0;
}
