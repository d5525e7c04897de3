// Feeds arbitrary bytes, as a peer's frames, to both sides of the network handshake: the
// desktop's side reads as the listener does (frames of at most 4096 bytes; the hello,
// then the share, then the confirmation), the handheld's side reads the challenge and the
// reply. Nothing the input holds can know the password or the other side's secret, so a
// handshake that finishes is a fault, as is any read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "wire/frame.h"
#include "wire/handshake.h"
#include "wire/seal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray key(32, 'k');
  wire::FrameDecoder decoder(4096);
  decoder.feed(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  wire::DesktopHandshake desktop;
  wire::HandheldHandshake handheld({"Pat Doe", 4711, key}, 0);
  int desktopStep = 0;
  int handheldStep = 0;
  wire::Frame f;
  for (int frames = 0; frames < 64; ++frames) {
    const auto result = decoder.next(&f);
    if (result == wire::FrameDecoder::Result::NeedMore) break;
    if (result != wire::FrameDecoder::Result::Frame) continue;
    if (desktopStep == 0 && f.type == wire::frametype::kHello) {
      if (desktop.takeHello(f.payload) == 0 && !desktop.challenge().isEmpty()) desktopStep = 1;
    } else if (desktopStep == 1 && f.type == wire::frametype::kShare) {
      desktopStep = desktop.takeShare(f.payload) == 0 && !desktop.reply(key).isEmpty() ? 2 : 3;
    } else if (desktopStep == 2 && f.type == wire::frametype::kConfirm) {
      if (desktop.takeConfirm(f.payload) == 0 || desktop.takeSealer()) std::abort();
      desktopStep = 3;
    }
    QByteArray out;
    if (handheldStep == 0 && f.type == wire::frametype::kChallenge) {
      handheldStep = handheld.takeChallenge(f.payload, &out) == 0 ? 1 : 2;
      if (handheldStep == 1 && out.size() != wire::kShareSize) std::abort();
    } else if (handheldStep == 1 && f.type == wire::frametype::kReply) {
      if (handheld.takeReply(f.payload, &out) == 0 || handheld.takeSealer()) std::abort();
      handheldStep = 2;
    }
  }
  return 0;
}
