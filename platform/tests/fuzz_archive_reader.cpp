// Feeds arbitrary bytes to the archive reader as a users.dat-like object stream.
#include <cstddef>
#include <cstdint>

#include "platform/archive.h"

// Walks a counted list of records, each holding its own counted list, and discards the field
// values, since no result is checked here.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::ArchiveReader r(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  const uint32_t users = r.readCount(4);
  for (uint32_t i = 0; i < users && r.ok(); ++i) {
    r.readObjectTag();
    r.readU32();
    r.readString();
    r.readString();
    r.readU16();
    // The mask keeps the length within 0 to 255, so a stored 0x1234 asks for 0x34, or 52 bytes.
    r.readBytes(r.readU32() & 0xFF);
    const uint32_t prefs = r.readCount(10);
    for (uint32_t k = 0; k < prefs && r.ok(); ++k) {
      r.readObjectTag();
      r.readU64();
    }
  }
  return 0;
}
