#pragma once
// CPace over ristretto255 with SHA-512 (the CFRG's balanced PAKE, draft-irtf-cfrg-cpace),
// as the network handshake uses it: a generator made from the password input, the
// channel identifier and the session id; a share per side; the intermediate session key
// ISK from the shared point and both shares. Both sides compute the same ISK only when
// they used the same password input; a share says nothing about it.
#include <QByteArray>

namespace wire::cpace {

constexpr int kPointSize = 32;
constexpr int kScalarSize = 32;
constexpr int kIskSize = 64;

// One side's part of an exchange: its secret scalar and its share. Wiped when dropped.
class Party {
 public:
  Party() = default;
  ~Party();
  Party(const Party&) = delete;
  Party& operator=(const Party&) = delete;

  // Makes the generator from the password input (may be empty), the channel identifier
  // and the session id, and a fresh secret and share on it.
  void start(const QByteArray& passwordInput, const QByteArray& channelId, const QByteArray& sessionId);
  QByteArray share() const;
  // ISK from the peer's share; false when that share is not a group element or the
  // shared point is the neutral element. The initiator's share comes first in the
  // transcript, whichever side computes it.
  bool sessionKey(const QByteArray& sessionId, const QByteArray& initiatorShare,
                  const QByteArray& responderShare, const QByteArray& peerShare, unsigned char* isk) const;

 private:
  unsigned char secret_[kScalarSize] = {};
  unsigned char share_[kPointSize] = {};
};

// The length-prefixed concatenation the construction uses (LEB128 length, then bytes).
void appendLv(QByteArray& out, const QByteArray& part);

}  // namespace wire::cpace
