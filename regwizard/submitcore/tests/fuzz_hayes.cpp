// Fuzz target: any bytes as what the modem answered. A match lies inside the bytes read
// and names a row of the table.
#include <cstdint>
#include <cstdlib>

#include "regwizard/submitcore/hayes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace regwizard::submit;
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const hayes::Answer answer = hayes::matchAnswer(bytes);
  if (answer.code >= 0 && (answer.end <= 0 || answer.end > bytes.size() || answer.text.isEmpty()))
    std::abort();
  if (answer.code < 0 && answer.end != 0) std::abort();
  (void)hayes::isConnectCode(answer.code);
  return 0;
}
