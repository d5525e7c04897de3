#pragma once
// Sealed frames: after the network handshake every frame's payload is encrypted and
// authenticated (libsodium's secretstream, XChaCha20-Poly1305), one stream for each
// direction, with the frame's SEQ and TYPE bound in as additional data. The stream
// itself numbers its messages, so a frame dropped, repeated, reordered or changed in
// any byte fails to open.
#include <QByteArray>
#include <cstdint>
#include <memory>

#include "wire/handshake.h"
#include "wire/wire_export.h"

namespace wire {

class WIRE_EXPORT FrameSealer {
 public:
  // Bytes a sealed payload has more than the plain one.
  static constexpr int kOverhead = 17;

  // The streams of `role` with the keys of one handshake.
  FrameSealer(const SessionKeys& keys, Role role);
  ~FrameSealer();
  FrameSealer(const FrameSealer&) = delete;
  FrameSealer& operator=(const FrameSealer&) = delete;

  // The header of the stream this side sends (goes to the peer in its proof).
  QByteArray header() const;
  // Starts the stream the peer sends, from its header; false for a header of the wrong
  // size.
  bool receiveFrom(const QByteArray& peerHeader);

  // Seals size bytes of payload into out (size + kOverhead bytes).
  void seal(uint8_t seq, uint8_t type, const char* payload, qsizetype size, char* out);
  // Opens a sealed payload in place; false when it fails (damaged, replayed, out of
  // order, or not from the peer).
  bool open(uint8_t seq, uint8_t type, QByteArray* payload);

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace wire
