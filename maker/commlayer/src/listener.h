#pragma once
// The network transport's listening socket and the connections on it, looked after by a
// thread of its own so that nothing a peer does (or fails to do) holds up the manager.
// The thread runs each connection's handshake without blocking, under a short deadline:
// it reads the hello, decides from what this PC holds for the claimed user, and either
// refuses, or exchanges keys until the peer has shown it holds the same password. Only a
// connection that got that far is offered to the manager (a hello for a user with no
// account here, with a password, goes only as far as the person at the PC must type it).
//
// Connections still in their handshake are bounded per peer address and overall; when a
// new one would pass a bound the oldest unfinished one is dropped, so silent or slow
// peers cannot keep a handheld out. A finished handshake always keeps its place. While an
// operation holds the transport, every other connection gets one "busy" refusal and is
// closed (a handheld knocks again); the running operation is never disturbed.
//
// Refusals are noted for the log, at most once a minute for the same peer.
#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

#include "commlayer/commlayer.h"
#include "wire/handshake.h"
#include "wire/seal.h"

namespace commlayer {

// A connection whose handshake the listener took as far as it goes: finished (a sealer,
// the link's kind), or waiting for the password typed at the PC (the handshake to go on
// with). The socket is owned by whoever holds the Knock.
struct Knock {
  int fd = -1;
  QHostAddress peer;
  wire::HelloMsg claim;
  std::unique_ptr<wire::FrameSealer> sealer;
  wire::LinkAuth auth = wire::LinkAuth::NotMatched;
  std::unique_ptr<wire::DesktopHandshake> handshake;
  // Bytes that came after the last handshake frame.
  QByteArray rest;
};

class Listener {
 public:
  explicit Listener(TransKeyLookup lookup);
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  bool listen(const QHostAddress& address, quint16 port, QString* error);
  quint16 port() const;

  // Whether a connection is ready to be taken.
  bool hasKnock() const;
  // The connection that got ready first (a finished one before one that waits for a
  // password). From now on the transport is busy: the others and every new one are
  // refused until release(). The socket is given in blocking mode.
  std::optional<Knock> take();
  void release();
  // Closes a connection once the peer has had its last frames.
  void closeGently(int fd);
  // The oldest refusal not yet taken, for the log; false when there is none.
  bool takeNote(QString* text);

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

// What the listener and the transport take as "this PC" and as the time a connection
// has to finish its handshake. Tests change them (a second loopback address playing
// another host, a short time-out) through commlayer/testing.h.
bool isThisPc(const QHostAddress& peer);
int wakeUpTimeoutMs();

}  // namespace commlayer
