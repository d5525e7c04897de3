#pragma once
// Sealed frames: after the network handshake every frame's payload is encrypted and
// authenticated with XChaCha20-Poly1305, one key and one stream header for each
// direction, with the frame's SEQ and TYPE bound in as additional data. Each frame's
// nonce is the sender's header with the frame's number in that direction mixed into its
// last eight bytes, so no nonce is used twice under a key, and a frame dropped, repeated,
// reordered or changed in any byte fails to open.
#include <QByteArray>
#include <cstdint>
#include <memory>

#include "wire/handshake.h"
#include "wire/wire_export.h"

namespace wire {

class WIRE_EXPORT FrameSealer {
 public:
  // Bytes a sealed payload has more than the plain one (the authentication tag).
  static constexpr int kOverhead = 16;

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

  // Seals size bytes of payload into out (size + kOverhead bytes; out may be payload
  // itself). False when the cipher failed: nothing may be sent then.
  bool seal(uint8_t seq, uint8_t type, const char* payload, qsizetype size, char* out);
  // Opens size sealed bytes into *payload (size - kOverhead bytes); false when they do not
  // open (damaged, replayed, out of order, or not from the peer), *payload then empty.
  bool open(uint8_t seq, uint8_t type, const char* sealed, qsizetype size, QByteArray* payload);

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace wire
