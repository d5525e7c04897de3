// Fuzz target: any bytes as what another program writes to a window's socket, read in
// uneven pieces as the endpoint reads them. Each request taken is whole, of a known
// kind, with no more data than the limit, and the buffer shrinks by exactly its size;
// anything not of the protocol stops the reading.
#include <cstdint>
#include <cstdlib>

#include "ipcwire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform::detail;
  QByteArray buffer;
  size_t at = 0;
  size_t piece = 1;
  while (at < size) {
    const size_t n = piece < size - at ? piece : size - at;
    buffer.append(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(n));
    at += n;
    piece = piece * 5 % 97 + 1;
    for (;;) {
      const qsizetype before = buffer.size();
      Request r;
      const int state = decodeRequest(buffer, &r);
      if (state == -1) return 0;
      if (state == 0) break;
      if (r.kind < kSend || r.kind > kCopyData || r.data.size() > qsizetype(kMaxData)) std::abort();
      if (before - buffer.size() != kRequestHeader + r.data.size()) std::abort();
      if (encodeRequest(r).size() != kRequestHeader + r.data.size()) std::abort();
    }
  }
  return 0;
}
