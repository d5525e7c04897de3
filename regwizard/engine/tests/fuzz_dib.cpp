// Fuzz target: any bytes loaded as a bitmap file image. The loader answers true or false;
// it never reads past the image.
#include <cstdint>

#include "regwizard/engine/dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  regwizard::engine::CDIB dib;
  if (dib.loadMemory(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)))) {
    (void)dib.paletteEntries();
    (void)dib.image().convertToFormat(QImage::Format_ARGB32);
  }
  return 0;
}
