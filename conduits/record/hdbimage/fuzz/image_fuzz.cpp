// Feeds arbitrary bytes to the image reader; a valid image must also survive a write
// and read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "hdbimage/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  hdbimage::Image image;
  if (hdbimage::decode(bytes, &image) != 0) return 0;
  QByteArray again;
  if (!hdbimage::encode(image, &again)) return 0;
  hdbimage::Image second;
  if (hdbimage::decode(again, &second) != 0) abort();
  QByteArray third;
  if (!hdbimage::encode(second, &third) || third != again) abort();
  return 0;
}
