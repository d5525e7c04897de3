#pragma once
// The network transport's listening socket and the connections waiting on it, looked
// after by a thread of its own so that nothing waits on the manager's poll: a connection
// is kept until it knocks with the handshake's hello, for at most the wake-up time-out,
// and many may wait at once (a silent one holds nobody up). While an operation holds
// the transport, every other connection gets one "busy" refusal and is closed; the
// running operation is never disturbed.
#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace commlayer {

// A connection that has knocked: the socket (owned by whoever holds the Knock), the
// peer, the hello's payload and the bytes that came after it.
struct Knock {
  int fd = -1;
  QHostAddress peer;
  QByteArray hello;
  QByteArray rest;
  // The handshake must be over by then.
  std::chrono::steady_clock::time_point deadline;
};

class Listener {
 public:
  Listener();
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  bool listen(const QHostAddress& address, quint16 port, QString* error);
  quint16 port() const;

  // Whether a connection has knocked.
  bool hasKnock() const;
  // The connection that knocked first. From now on the transport is busy: the others
  // waiting and every new one are refused until release().
  std::optional<Knock> take();
  void release();
  // Refuses a connection (one refusal frame, then its end), letting the peer read the
  // refusal before the socket goes: the listener drains and closes it.
  void refuse(int fd, uint32_t code, const QByteArray& reason);
  // Closes a connection once the peer has had its last frames.
  void closeGently(int fd);

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

// What the listener and the transport take as "this PC" and as the time a connection
// has to knock and prove itself. Tests change them (a second loopback address playing
// another host, a short time-out) through commlayer/testing.h.
bool isThisPc(const QHostAddress& peer);
int wakeUpTimeoutMs();

}  // namespace commlayer
