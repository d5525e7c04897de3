/*
 * Relays one connection between a handheld and the desktop on a thread of its own and records both
 * directions. The handheld's bytes are split into frames, encoded again and shown to the hook,
 * which may change them; the desktop's bytes pass as they come. The recordings have no lock, so
 * join first and read them afterwards.
 */
#include "testkit/tcpproxy.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "loopback.h"

namespace simtest {

namespace {

// One send may take only part of the bytes, so it repeats from where the last one stopped.
// MSG_NOSIGNAL turns a closed peer into a false result instead of a SIGPIPE that would end the
// test program.
bool sendAll(int fd, const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::send(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done), MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

}  // namespace

struct TcpProxy::Impl {
  int listenFd = -1;
  quint16 port = 0;
  quint16 desktopPort = 0;
  Hook hook;
  QByteArray fromHandheld;
  QByteArray fromDesktop;
  std::thread thread;

  void run() {
    const int hand = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (hand < 0) return;
    const int desk = connectToLoopback(desktopPort);
    wire::FrameDecoder frames;
    wire::FrameCheck check = wire::FrameCheck::Crc;
    char buf[65536];
    while (desk >= 0) {
      pollfd p[2] = {{hand, POLLIN, 0}, {desk, POLLIN, 0}};
      if (::poll(p, 2, 30000) <= 0) break;
      if (p[0].revents) {
        const ssize_t n = ::recv(hand, buf, sizeof buf, 0);
        if (n <= 0) break;
        // Recorded before the hook runs: fromHandheld() gives what the handheld sent, not what the
        // desktop received.
        fromHandheld.append(buf, n);
        frames.feed(buf, n);
        wire::Frame f;
        QByteArray out;
        while (frames.next(&f) == wire::FrameDecoder::Result::Frame) {
          QByteArray bytes = wire::encodeFrame(f.seq, f.type, f.payload, check);
          if (hook) hook(f, bytes);
          out += bytes;
          // The handheld's frames after its confirmation are sealed: no CRC.
          if (f.type == wire::frametype::kConfirm) {
            // Switched only after the confirmation itself was encoded with its CRC. Decoder and
            // encoder change together, before the next frame is taken from the same buffer.
            check = wire::FrameCheck::None;
            frames.setCheck(check);
          }
        }
        if (!sendAll(desk, out)) break;
      }
      if (p[1].revents) {
        const ssize_t n = ::recv(desk, buf, sizeof buf, 0);
        if (n <= 0) break;
        fromDesktop.append(buf, n);
        if (!sendAll(hand, QByteArray(buf, n))) break;
      }
    }
    ::close(hand);
    if (desk >= 0) ::close(desk);
  }
};

TcpProxy::TcpProxy(quint16 desktopPort, Hook fromHandheld) : d(std::make_unique<Impl>()) {
  d->desktopPort = desktopPort;
  d->hook = std::move(fromHandheld);
  d->listenFd = listenOnLoopback(&d->port);
  d->thread = std::thread([this] { d->run(); });
}

// The shutdown wakes a thread still blocked in accept4 when nobody connected. A relay already
// running is waited for until a side closes or 30 seconds pass without traffic. The descriptor is
// closed last because the thread uses it.
TcpProxy::~TcpProxy() {
  ::shutdown(d->listenFd, SHUT_RDWR);
  join();
  ::close(d->listenFd);
}

quint16 TcpProxy::port() const { return d->port; }
QByteArray TcpProxy::fromHandheld() const { return d->fromHandheld; }
QByteArray TcpProxy::fromDesktop() const { return d->fromDesktop; }

void TcpProxy::join() {
  if (d->thread.joinable()) d->thread.join();
}

}  // namespace simtest
