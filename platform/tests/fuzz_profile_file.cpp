// Feeds arbitrary bytes to the private profile reader: any file gives an answer within the
// buffer's size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/profilefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QString value = platform::privateProfileString(bytes, QStringLiteral("Lotus Applications"),
                                                       QStringLiteral("notes"), QString(), 260);
  if (value.size() > 259) std::abort();
  return 0;
}
