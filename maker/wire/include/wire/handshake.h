#pragma once
// The handshake that opens every network connection, before any request
// (docs/wire-protocol.md, "Network handshake"): a balanced password-authenticated key
// exchange (CPace over ristretto255) whose password input is the stored form of the
// user's password.
//
//   handheld -> desktop   HELLO      version, flags, user name, user id, salt, nonce Nh
//   desktop  -> handheld  CHALLENGE  version, nonce Nd
//   handheld -> desktop   SHARE      Yh
//   desktop  -> handheld  REPLY      Yd, the desktop's confirmation, its stream header
//   handheld -> desktop   CONFIRM    the handheld's confirmation, its stream header
//
// Neither a listener on the line nor a peer that plays one side learns anything that
// tests a password guess away from the line: each guess costs a connection. The stored
// form never crosses the wire. Both confirmations cover everything said before them, so
// a changed hello, a dropped password or a replayed share fails. The keys that seal every
// later frame (seal.h) come from the same exchange.
//
// The two classes here are the steps of each side without any input or output: the
// desktop's listener drives its side on a thread of its own, the links (link.h) drive
// them over a blocking channel.
#include <QByteArray>
#include <cstdint>
#include <memory>

#include "wire/wire_export.h"

namespace wire {

// The version a hello and a challenge carry; a peer with another is refused.
constexpr uint8_t kHandshakeVersion = 3;
constexpr int kNonceSize = 16;
constexpr int kSaltSize = 16;
constexpr int kShareSize = 32;
constexpr int kConfirmationSize = 32;
constexpr int kStreamHeaderSize = 24;
constexpr int kSessionKeySize = 32;
constexpr int kRefusalTextMax = 255;

class FrameSealer;

// Who speaks in a handshake: the handheld (or a relaying PC in its place) or the desktop.
enum class Role : uint8_t { Handheld, Desktop };

// How a link was opened, as both ends report it.
enum class LinkAuth : uint8_t {
  None,        // no handshake: a serial, modem or pseudo-terminal line
  Matched,     // both ends held the same stored password form
  NoPassword,  // neither end has a password (taken only from this PC)
  NotMatched,  // the exchange failed or was not finished: the connection was refused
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
  // The password input of the exchange: the stored form, or empty without a password.
  QByteArray key() const;
};

struct WIRE_EXPORT HelloMsg {
  uint8_t version = 0;
  uint8_t flags = 0;  // the wake-up flags: relayed, on the relaying PC's local line
  QByteArray userName;
  uint32_t userId = 0;
  // 16 bytes; all zero: the handheld has no password. It lets a desktop that holds no
  // account for the user make the stored form from a password typed at the PC.
  QByteArray salt;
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

// The desktop's answer to the handheld's share.
struct ReplyMsg {
  QByteArray share;         // 32 bytes
  QByteArray confirmation;  // 32 bytes
  QByteArray header;        // 24 bytes: the desktop's sealed stream
};
WIRE_EXPORT QByteArray encodeReply(const ReplyMsg& m);
WIRE_EXPORT bool decodeReply(const QByteArray& payload, ReplyMsg* m);

struct ConfirmMsg {
  QByteArray confirmation;  // 32 bytes
  QByteArray header;        // 24 bytes: the handheld's sealed stream
};
WIRE_EXPORT QByteArray encodeConfirm(const ConfirmMsg& m);
WIRE_EXPORT bool decodeConfirm(const QByteArray& payload, ConfirmMsg* m);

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
  unsigned char* up() { return up_; }
  unsigned char* down() { return down_; }

 private:
  unsigned char up_[kSessionKeySize] = {};    // handheld to desktop
  unsigned char down_[kSessionKeySize] = {};  // desktop to handheld
};

// A fresh random nonce.
WIRE_EXPORT QByteArray handshakeNonce();

// The desktop's side of one handshake. Each step answers whether the peer may go on;
// after a failed step the handshake is over (refuse with the code given).
class WIRE_EXPORT DesktopHandshake {
 public:
  DesktopHandshake();
  ~DesktopHandshake();
  DesktopHandshake(const DesktopHandshake&) = delete;
  DesktopHandshake& operator=(const DesktopHandshake&) = delete;

  // The hello: 0, or the code to refuse with (a broken hello, another version).
  int32_t takeHello(const QByteArray& payload);
  const HelloMsg& hello() const;
  // The challenge payload to send (a fresh nonce).
  QByteArray challenge();
  // The handheld's share: 0, or kBadFrame for one that is no point of the group.
  int32_t takeShare(const QByteArray& payload);
  // With the password input (the stored form, or empty when neither side has a
  // password): the reply payload to send. Empty when the exchange fails (refuse with
  // kNotProven).
  QByteArray reply(const QByteArray& passwordInput);
  // The handheld's confirmation: 0 when it holds (then takeSealer), else kNotProven or
  // kBadFrame.
  int32_t takeConfirm(const QByteArray& payload);
  // The sealer for the desktop's frames, once the handshake is done.
  std::unique_ptr<FrameSealer> takeSealer();

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// The handheld's side of one handshake (also a relaying PC's, in the handheld's place).
class WIRE_EXPORT HandheldHandshake {
 public:
  HandheldHandshake(const LinkIdentity& identity, uint8_t flags);
  ~HandheldHandshake();
  HandheldHandshake(const HandheldHandshake&) = delete;
  HandheldHandshake& operator=(const HandheldHandshake&) = delete;

  // The hello payload to knock with.
  QByteArray hello() const;
  // The desktop's challenge: 0 and the share payload to send, or the code to refuse with.
  int32_t takeChallenge(const QByteArray& payload, QByteArray* share);
  // The desktop's reply: 0 and the confirmation payload to send (then takeSealer), or
  // kNotProven (the desktop does not hold the password) or kBadFrame.
  int32_t takeReply(const QByteArray& payload, QByteArray* confirm);
  std::unique_ptr<FrameSealer> takeSealer();
  // Matched or NoPassword, as the identity has a password.
  LinkAuth auth() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace wire
