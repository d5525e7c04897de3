#pragma once
// The desktop's side of the network handshake, shared by the transports whose
// connections are network connections: the listening network transport (whose listener
// runs the handshake on its own thread) and a transport over a socket accepted elsewhere
// (which runs it on the caller's thread). What to do with a hello is decided in one
// place: refuse, exchange keys with the password form this PC holds, or wait for the
// person at the PC to type the handheld's password (a user with no account here).
#include <QHostAddress>
#include <memory>

#include "commlayer/commlayer.h"
#include "wire/handshake.h"

namespace commlayer {

struct Knock;

// What the desktop does with a hello.
struct KeyDecision {
  enum class Kind { Refuse, Exchange, AskPerson };
  Kind kind = Kind::Refuse;
  int32_t code = 0;  // Refuse: the link code, and the refusal's text
  QByteArray why;
  QByteArray key;  // Exchange: the password input (empty: neither side has a password)
  wire::LinkAuth auth = wire::LinkAuth::NotMatched;
};

// The rule: an account's password (or its lack of one) must be the handheld's, shown by
// the exchange; without a password on either side only a peer on this PC is taken; a
// password is typed at the PC only for a user this PC has no account for.
KeyDecision decideKey(const wire::HelloMsg& claim, const QHostAddress& peer, const TransKeyLookup& lookup);

// The line that names a refused peer, its claimed user (escaped) and why.
QString refusalText(const QHostAddress& peer, const wire::HelloMsg& claim, const QString& why);

class HandshakingTransport : public CTransportBase {
 public:
  ~HandshakingTransport() override;

  uint32_t GetAttributes() const override;
  int ProvePassword(const char* typed) override;
  int GetPeerClaim(TransPeerClaim* claim) const override;
  int GetLinkAuth() const override;

 protected:
  HandshakingTransport();
  // A connection the listener brought as far as it goes: 0 (the conversation begins,
  // sealed) or kTransNeedsPassword.
  int acceptKnock(wire::Channel* channel, Knock knock, int responseTimeoutMs);
  // The whole handshake on a connection whose hello came (its payload, and the bytes
  // after it), on this thread, to be over within waitMs: 0, kTransNeedsPassword, or the
  // refusal's code.
  int acceptHello(wire::Channel* channel, const QHostAddress& peer, const QByteArray& hello,
                  const QByteArray& rest, int waitMs, int responseTimeoutMs);
  // A connection being accepted, or accepted.
  bool connected() const;
  // Ends the conversation, or the handshake with a refusal when it is not over.
  void endConnection();
  // The connection is over (refused or ended): the transport lets its socket go.
  virtual void connectionOver() = 0;

 private:
  int refuse(int32_t code, const QByteArray& why);
  int refused(int32_t code, const QString& why);
  void begin(wire::Channel* channel, const QHostAddress& peer, const QByteArray& rest, int responseTimeoutMs);

  std::unique_ptr<wire::RequesterLink> pending_;  // handshake not finished
  std::unique_ptr<wire::DesktopHandshake> handshake_;
  int responseTimeoutMs_ = 0;
  bool awaitingPassword_ = false;
  QHostAddress peer_;
  wire::HelloMsg claim_;
  int auth_ = kTransAuthNone;
};

// The refusal a peer gets when it sends anything but the handshake's hello.
constexpr char kNoHandshake[] = "A network connection must open with the handshake.";

}  // namespace commlayer
