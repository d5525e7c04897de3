/*
 * Picks a wake-up frame out of a byte stream, skipping other and damaged frames; an incomplete one
 * stays in the decoder for the next feed.
 */
#include "knock.h"

namespace commlayer {

bool KnockScanner::feed(const char* data, qsizetype size, uint8_t* flags) {
  decoder_.feed(data, size);
  wire::Frame f;
  for (;;) {
    const auto r = decoder_.next(&f);
    if (r == wire::FrameDecoder::Result::NeedMore) break;
    if (r == wire::FrameDecoder::Result::Frame && f.type == wire::frametype::kWakeUp) {
      if (flags) *flags = f.payload.size() >= 2 ? static_cast<uint8_t>(f.payload[1]) : 0;
      // Bytes behind the knock are dropped too.
      decoder_.clear();
      return true;
    }
  }
  if (overflowing()) decoder_.clear();
  return false;
}

}  // namespace commlayer
