#pragma once
// The handshake that opens every network connection, before any request
// (docs/wire-protocol.md, "Network handshake"):
//
//   handheld -> desktop   HELLO      version, flags, user name, user id, salt, nonce Nh
//   desktop  -> handheld  CHALLENGE  version, nonce Nd
//   handheld -> desktop   PROOF      HMAC(K, "handheld" | T | header), its stream header
//   desktop  -> handheld  PROOF      HMAC(K, "desktop" | T | header), its stream header
//
// K is the stored form of the user's password (32 bytes; empty when neither side has
// one), T the SHA-256 of the hello and challenge payloads. The handheld proves first, so
// a desktop never sends a proof to a peer that has not proved itself. Both ends derive
// the keys that seal every later frame (seal.h) with HKDF over HMAC-SHA256 from K and
// both nonces. A side whose proof fails gets one REFUSE frame and the connection ends.
#include <QByteArray>
#include <cstdint>

#include "wire/wire_export.h"

namespace wire {

constexpr int kNonceSize = 16;
constexpr int kSaltSize = 16;
constexpr int kProofSize = 32;
constexpr int kStreamHeaderSize = 24;
constexpr int kSessionKeySize = 32;
constexpr int kRefusalTextMax = 255;

// Who speaks in a handshake: the handheld (or a relaying PC in its place) or the desktop.
enum class Role : uint8_t { Handheld, Desktop };

// How a link was opened, as both ends report it.
enum class LinkAuth : uint8_t {
  None,        // no handshake: a serial, modem or pseudo-terminal line
  Matched,     // both ends proved the same stored password form
  NoPassword,  // neither end has a password (taken only from this PC)
  NotMatched,  // a proof failed or was not given: the connection was refused
};

// What the handheld side proves: its user and the stored form of its password (32
// bytes; empty or all zero when it has none).
struct WIRE_EXPORT LinkIdentity {
  QByteArray userName;
  uint32_t userId = 0;
  QByteArray storedForm;

  bool hasPassword() const;
  // The stored form's salt (not secret): 16 bytes, all zero without a password.
  QByteArray salt() const;
  // The key of the proofs: the stored form, or empty without a password.
  QByteArray key() const;
};

struct WIRE_EXPORT HelloMsg {
  uint8_t version = 0;
  uint8_t flags = 0;  // the wake-up flags: relayed, on the relaying PC's local line
  QByteArray userName;
  uint32_t userId = 0;
  QByteArray salt;   // 16 bytes
  QByteArray nonce;  // 16 bytes
  bool hasPassword() const;
};
WIRE_EXPORT QByteArray encodeHello(const HelloMsg& m);
WIRE_EXPORT bool decodeHello(const QByteArray& payload, HelloMsg* m);

struct ChallengeMsg {
  uint8_t version = 0;
  QByteArray nonce;  // 16 bytes
};
WIRE_EXPORT QByteArray encodeChallenge(const ChallengeMsg& m);
WIRE_EXPORT bool decodeChallenge(const QByteArray& payload, ChallengeMsg* m);

struct ProofMsg {
  QByteArray proof;   // 32 bytes
  QByteArray header;  // 24 bytes: the sender's sealed stream
};
WIRE_EXPORT QByteArray encodeProof(const ProofMsg& m);
WIRE_EXPORT bool decodeProof(const QByteArray& payload, ProofMsg* m);

// Why a side ends the connection: a link code and a short text for the person.
struct RefusalMsg {
  uint32_t code = 0;
  QByteArray reason;
};
WIRE_EXPORT QByteArray encodeRefusal(const RefusalMsg& m);
WIRE_EXPORT bool decodeRefusal(const QByteArray& payload, RefusalMsg* m);

// The keys of one connection, one for each direction; wiped when dropped.
class WIRE_EXPORT SessionKeys {
 public:
  SessionKeys() = default;
  ~SessionKeys();
  SessionKeys(const SessionKeys&) = delete;
  SessionKeys& operator=(const SessionKeys&) = delete;
  // The key of the frames the role sends, and of those it receives.
  const unsigned char* sending(Role role) const { return role == Role::Handheld ? up_ : down_; }
  const unsigned char* receiving(Role role) const { return role == Role::Handheld ? down_ : up_; }

 private:
  friend class Handshake;
  unsigned char up_[kSessionKeySize] = {};    // handheld to desktop
  unsigned char down_[kSessionKeySize] = {};  // desktop to handheld
};

// The computations of one handshake, the same at both ends.
class WIRE_EXPORT Handshake {
 public:
  // A fresh random nonce.
  static QByteArray nonce();
  // Binds the proofs and keys to everything said in the clear.
  static QByteArray transcript(const QByteArray& helloPayload, const QByteArray& challengePayload);
  // HMAC-SHA256 keyed by the stored form over the role, the transcript and the role's
  // stream header.
  static QByteArray proof(const QByteArray& key, Role role, const QByteArray& transcript,
                          const QByteArray& header);
  // Compares in constant time.
  static bool sameProof(const QByteArray& a, const QByteArray& b);
  // HKDF-SHA256: extract with both nonces as salt and the stored form as input, expand
  // with the transcript.
  static void deriveKeys(const QByteArray& key, const QByteArray& helloNonce,
                         const QByteArray& challengeNonce, const QByteArray& transcript, SessionKeys* keys);
};

}  // namespace wire
