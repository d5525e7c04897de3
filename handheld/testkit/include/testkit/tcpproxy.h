#pragma once
// A hop on loopback between a handheld and the desktop's network transport, for tests
// that watch or change what crosses the network: it takes one connection, forwards
// both ways, keeps what each side sent, and passes every frame from the handheld
// through a hook that may change it.
#include <QByteArray>
#include <functional>
#include <memory>

#include "wire/frame.h"

namespace simtest {

class TcpProxy {
 public:
  // The frame as decoded, and its bytes as they go on (the hook may change them).
  using Hook = std::function<void(const wire::Frame& frame, QByteArray& bytes)>;

  explicit TcpProxy(quint16 desktopPort, Hook fromHandheld = {});
  ~TcpProxy();
  TcpProxy(const TcpProxy&) = delete;
  TcpProxy& operator=(const TcpProxy&) = delete;

  // Where the handheld connects.
  quint16 port() const;
  // What each side sent, as it came (before the hook). Valid once the hop is over.
  QByteArray fromHandheld() const;
  QByteArray fromDesktop() const;
  // Waits until either side has hung up and the hop is over.
  void join();

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace simtest
