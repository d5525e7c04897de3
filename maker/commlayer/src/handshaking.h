#pragma once
// The desktop's side of the network handshake, shared by the transports whose
// connections are network connections: the listening network transport and a transport
// over a socket accepted elsewhere. Given the hello, it challenges, finds the stored
// password form the manager holds for the claimed user, and either finishes the
// handshake (the conversation begins, sealed), waits for the password the person at the
// PC types, or refuses, naming the peer and the claimed user.
#include <QHostAddress>
#include <memory>

#include "commlayer/commlayer.h"
#include "wire/handshake.h"

namespace commlayer {

class HandshakingTransport : public CTransportBase {
 public:
  ~HandshakingTransport() override;

  uint32_t GetAttributes() const override;
  int ProvePassword(const char* typed) override;
  int GetPeerClaim(TransPeerClaim* claim) const override;
  int GetLinkAuth() const override;

 protected:
  HandshakingTransport();
  // The handshake on a connection whose hello came (its payload, and the bytes after
  // it), to be over within waitMs: 0, kTransNeedsPassword, or the refusal's code.
  int acceptHello(wire::Channel* channel, const QHostAddress& peer, const QByteArray& hello,
                  const QByteArray& rest, int waitMs, int responseTimeoutMs);
  // A connection being accepted, or accepted.
  bool connected() const;
  // Ends the conversation, or the handshake with a refusal when it is not over.
  void endConnection();
  // The connection is over (refused or ended): the transport lets its socket go.
  virtual void connectionOver() = 0;

 private:
  int finish(const QByteArray& key, wire::LinkAuth auth);
  int refuse(int32_t code, const char* why);
  int refused(int32_t code, const QString& why);

  std::unique_ptr<wire::RequesterLink> pending_;  // handshake not finished
  bool awaitingPassword_ = false;
  QHostAddress peer_;
  wire::HelloMsg claim_;
  int auth_ = kTransAuthNone;
};

// The refusal a peer gets when it sends anything but the handshake's hello.
constexpr char kNoHandshake[] = "A network connection must open with the handshake.";

}  // namespace commlayer
