// Feeds arbitrary bytes to the frame decoder in uneven pieces and every frame it finds
// to the payload decoders, as a hostile peer would. The last byte's low bit picks frames
// with the CRC or without (sealed ones).
#include <cstddef>
#include <cstdint>

#include "wire/frame.h"
#include "wire/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  wire::FrameDecoder decoder(4096);
  decoder.setCheck((data[size - 1] & 1) ? wire::FrameCheck::None : wire::FrameCheck::Crc);
  size_t at = 0;
  size_t piece = 1;
  while (at < size) {
    const size_t n = piece < size - at ? piece : size - at;
    decoder.feed(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(n));
    at += n;
    piece = piece * 3 % 61 + 1;
    wire::Frame frame;
    for (;;) {
      const auto result = decoder.next(&frame);
      if (result == wire::FrameDecoder::Result::NeedMore) break;
      if (result != wire::FrameDecoder::Result::Frame) continue;
      {
        wire::PayloadReader r(frame.payload);
        wire::DbInfoMsg m;
        wire::get(r, &m);
      }
      {
        wire::PayloadReader r(frame.payload);
        wire::UserBlockMsg m;
        wire::get(r, &m);
      }
      {
        wire::PayloadReader r(frame.payload);
        const uint16_t count = r.u16();
        for (uint16_t i = 0; i < count && r.ok(); ++i) {
          wire::RecordMsg m;
          if (wire::get(r, &m) && m.size > 0) {
            volatile char last = m.data[m.size - 1];
            (void)last;
          }
        }
        r.u32();
      }
      {
        wire::PayloadReader r(frame.payload);
        wire::ResourceMsg res;
        wire::get(r, &res);
        wire::NetSyncMsg net;
        wire::get(r, &net);
        wire::CardInfoMsg card;
        wire::get(r, &card);
        r.varint();
      }
    }
  }
  return 0;
}
