// Feeds arbitrary bytes to the Subsc.dat reader: it must answer without reading past its
// input, and the links it accepts must come back the same when written and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "linkfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  filelinker::LinkList links;
  QString error;
  const filelinker::ReadResult result = filelinker::decodeLinks(bytes, &links, &error);
  if (result == filelinker::ReadDamaged && error.isEmpty()) std::abort();
  if (result == filelinker::ReadEmpty && !links.empty()) std::abort();
  if (links.empty()) return 0;
  // What was read, written and read again, is written the same.
  const QByteArray written = filelinker::encodeLinks(links);
  filelinker::LinkList again;
  if (filelinker::decodeLinks(written, &again, &error) != filelinker::ReadComplete) std::abort();
  if (again.size() != links.size() || filelinker::encodeLinks(again) != written) std::abort();
  return 0;
}
