// Feeds arbitrary bytes to the compressed Unicode reader (bounded by the input's size),
// and checks that compressing the same bytes read as UTF-16 gives them back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "compress.h"
#include "langtext/lxintl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint32_t n = 0;
  if (langtext::readCharacterCount(data, size, &n)) {
    std::vector<uint16_t> out(n < 65536 ? n : 65536);
    uint32_t produced = 0;
    const uint32_t r = langtext::decompressUnicode(data, size, out.data(), uint32_t(out.size()), &produced);
    if (produced > out.size() || (r == LXINTL_OK && produced != n)) std::abort();
  }

  // Round trip, with a capacity taken from the first byte so that truncation is met too.
  std::vector<uint16_t> text(size / 2);
  if (!text.empty()) std::memcpy(text.data(), data, text.size() * 2);
  const uint32_t full = uint32_t(text.size() * 3 + 16);
  const uint32_t capacity = size && (data[0] & 1) ? 4 + data[0] % 64 : full;
  std::vector<uint8_t> packed(capacity);
  uint32_t packedSize = capacity;
  if (lxIntlCompressUnicode(text.data(), uint32_t(text.size() * 2), packed.data(), &packedSize) !=
      LXINTL_OK) {
    std::abort();
  }
  if (packedSize > capacity) std::abort();
  if (packedSize == 0) return 0;
  uint32_t count = 0;
  if (!langtext::readCharacterCount(packed.data(), packedSize, &count) || count == 0 || count > text.size()) {
    std::abort();
  }
  if (capacity == full && count != text.size()) std::abort();
  std::vector<uint16_t> back(count);
  uint32_t produced = 0;
  if (langtext::decompressUnicode(packed.data(), packedSize, back.data(), count, &produced) != LXINTL_OK ||
      std::memcmp(back.data(), text.data(), count * 2) != 0) {
    std::abort();
  }
  return 0;
}
