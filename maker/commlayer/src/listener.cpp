#include "listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <list>
#include <thread>
#include <vector>

#include "commlayer/testing.h"
#include "logging.h"
#include "wire/frame.h"
#include "wire/handshake.h"
#include "wire/link.h"

namespace commlayer {

namespace {

using Clock = std::chrono::steady_clock;

// How long a connection may take from its first byte to a finished handshake.
constexpr int kWakeUpTimeoutMs = 10000;
// Connections waiting at once; more are refused as busy.
constexpr size_t kMaxWaiting = 16;
// A refused connection is drained this long for the peer to read its refusal.
constexpr int kLingerMs = 2000;

std::atomic<int> gWakeUpTimeoutMs{kWakeUpTimeoutMs};
std::function<bool(const QHostAddress&)> gThisPc;
QMutex gThisPcMutex;

QHostAddress plain(QHostAddress a) {
  // An IPv4 address seen through an IPv6 socket counts as that IPv4 address.
  bool v4 = false;
  const quint32 ip = a.toIPv4Address(&v4);
  return v4 ? QHostAddress(ip) : a;
}

void sendAll(int fd, const QByteArray& bytes) {
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::send(fd, p, static_cast<size_t>(left), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    left -= n;
  }
}

QByteArray refusalFrame(uint32_t code, const QByteArray& reason) {
  return wire::encodeFrame(0, wire::frametype::kRefuse, wire::encodeRefusal({code, reason}));
}

}  // namespace

bool isThisPc(const QHostAddress& peer) {
  {
    QMutexLocker lock(&gThisPcMutex);
    if (gThisPc) return gThisPc(plain(peer));
  }
  return plain(peer).isLoopback();
}

int wakeUpTimeoutMs() { return gWakeUpTimeoutMs; }

namespace testing {

void setThisPcCheck(std::function<bool(const QHostAddress&)> check) {
  QMutexLocker lock(&gThisPcMutex);
  gThisPc = std::move(check);
}

void setWakeUpTimeout(int ms) { gWakeUpTimeoutMs = ms > 0 ? ms : kWakeUpTimeoutMs; }

}  // namespace testing

struct Listener::Impl {
  struct Waiting {
    int fd = -1;
    QHostAddress peer;
    Clock::time_point deadline;
    wire::FrameDecoder decoder{4096};
    bool knocked = false;
    QByteArray hello;
  };
  struct Closing {
    int fd = -1;
    Clock::time_point until;
  };

  int listenFd = -1;
  int wakeFd = -1;
  quint16 port = 0;
  std::thread thread;
  std::atomic<bool> stop{false};

  mutable QMutex mutex;  // guards everything below
  std::list<Waiting> waiting;
  std::vector<Closing> closing;
  bool busy = false;

  void wake() {
    const uint64_t one = 1;
    if (::write(wakeFd, &one, sizeof one) < 0) {
      // The thread looks again within a second anyway.
    }
  }

  // Ends the sending side and lets the listener drain the socket until the peer is gone
  // (or a moment has passed), so that a refusal written just before is not lost to a
  // reset. With the mutex held.
  void linger(int fd) {
    ::shutdown(fd, SHUT_WR);
    closing.push_back({fd, Clock::now() + std::chrono::milliseconds(kLingerMs)});
    wake();
  }

  void refuseLocked(int fd, uint32_t code, const QByteArray& reason) {
    sendAll(fd, refusalFrame(code, reason));
    linger(fd);
  }

  void acceptAll() {
    for (;;) {
      sockaddr_storage ss{};
      socklen_t len = sizeof ss;
      const int fd =
          ::accept4(listenFd, reinterpret_cast<sockaddr*>(&ss), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) return;
      const QHostAddress peer(reinterpret_cast<sockaddr*>(&ss));
      if (busy || waiting.size() >= kMaxWaiting) {
        qCInfo(lcCommlayer) << "Refused a connection from" << peer.toString() << ": busy";
        refuseLocked(fd, static_cast<uint32_t>(wire::linkerr::kBusy),
                     "The PC is busy with another Vexlink operation.");
        continue;
      }
      const int on = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      Waiting w;
      w.fd = fd;
      w.peer = plain(peer);
      w.deadline = Clock::now() + std::chrono::milliseconds(wakeUpTimeoutMs());
      qCInfo(lcCommlayer) << "Connection from" << w.peer.toString();
      waiting.push_back(std::move(w));
    }
  }

  // Reads what a waiting connection sent; false when it is to go.
  bool readFrom(Waiting& w) {
    char buffer[2048];
    for (;;) {
      const ssize_t n = ::recv(w.fd, buffer, sizeof buffer, 0);
      if (n == 0) return false;
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
      w.decoder.feed(buffer, n);
      wire::Frame f;
      for (;;) {
        const auto r = w.decoder.next(&f);
        if (r == wire::FrameDecoder::Result::NeedMore) break;
        if (r == wire::FrameDecoder::Result::Damaged) return false;  // a stream damages nothing
        if (f.type == wire::frametype::kHello) {
          w.knocked = true;
          w.hello = f.payload;
          return true;
        }
        // A knock without the handshake, or anything else: not spoken here.
        qCInfo(lcCommlayer) << "Refused a connection from" << w.peer.toString() << ": no handshake";
        refuseLocked(w.fd, static_cast<uint32_t>(wire::linkerr::kBadFrame),
                     "A network connection must open with the handshake.");
        w.fd = -1;
        return false;
      }
      if (w.decoder.buffered() > 4096) return false;
    }
  }

  void drop(Waiting& w) {
    if (w.fd >= 0) ::close(w.fd);
    w.fd = -1;
  }

  void run() {
    while (!stop) {
      std::vector<pollfd> fds;
      int timeoutMs = 1000;
      {
        QMutexLocker lock(&mutex);
        const auto now = Clock::now();
        fds.push_back({wakeFd, POLLIN, 0});
        fds.push_back({listenFd, POLLIN, 0});
        auto until = [&](Clock::time_point t) {
          const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t - now).count();
          timeoutMs = static_cast<int>(std::clamp<qint64>(std::min<qint64>(timeoutMs, left + 1), 0, 1000));
        };
        for (const Waiting& w : waiting) {
          // A knocked connection is only watched for its end; its bytes wait for Accept.
          fds.push_back({w.fd, static_cast<short>(w.knocked ? POLLRDHUP : (POLLIN | POLLRDHUP)), 0});
          until(w.deadline);
        }
        for (const Closing& c : closing) {
          fds.push_back({c.fd, POLLIN, 0});
          until(c.until);
        }
      }
      if (::poll(fds.data(), fds.size(), timeoutMs) < 0 && errno != EINTR) break;

      QMutexLocker lock(&mutex);
      if (fds[0].revents & POLLIN) {
        uint64_t count;
        if (::read(wakeFd, &count, sizeof count) < 0) count = 0;
      }
      std::vector<int> ready;
      for (size_t i = 2; i < fds.size(); ++i) {
        if (fds[i].revents) ready.push_back(fds[i].fd);
      }
      const auto now = Clock::now();
      for (auto it = waiting.begin(); it != waiting.end();) {
        const bool hasEvent = std::find(ready.begin(), ready.end(), it->fd) != ready.end();
        bool keep = true;
        if (hasEvent) keep = it->knocked ? false : readFrom(*it);
        if (keep && now >= it->deadline) {
          qCInfo(lcCommlayer) << "Dropped a connection from" << it->peer.toString()
                              << ": no handshake within the wake-up time-out";
          keep = false;
        }
        if (keep) {
          ++it;
        } else {
          drop(*it);
          it = waiting.erase(it);
        }
      }
      for (auto it = closing.begin(); it != closing.end();) {
        bool done = now >= it->until;
        if (!done && std::find(ready.begin(), ready.end(), it->fd) != ready.end()) {
          char sink[4096];
          const ssize_t n = ::recv(it->fd, sink, sizeof sink, MSG_DONTWAIT);
          done = n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR);
        }
        if (done) {
          ::close(it->fd);
          it = closing.erase(it);
        } else {
          ++it;
        }
      }
      if (fds[1].revents & POLLIN) acceptAll();
    }
  }
};

Listener::Listener() : d(std::make_unique<Impl>()) {}

Listener::~Listener() {
  if (d->thread.joinable()) {
    d->stop = true;
    d->wake();
    d->thread.join();
  }
  for (auto& w : d->waiting) d->drop(w);
  for (auto& c : d->closing) ::close(c.fd);
  if (d->listenFd >= 0) ::close(d->listenFd);
  if (d->wakeFd >= 0) ::close(d->wakeFd);
}

bool Listener::listen(const QHostAddress& address, quint16 port, QString* error) {
  sockaddr_storage ss{};
  socklen_t len = 0;
  const bool v6 = address.protocol() == QAbstractSocket::IPv6Protocol;
  if (v6) {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&ss);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(port);
    const Q_IPV6ADDR a = address.toIPv6Address();
    std::memcpy(&in6->sin6_addr, a.c, sizeof a.c);
    if (!address.scopeId().isEmpty()) in6->sin6_scope_id = ::if_nametoindex(address.scopeId().toLatin1());
    len = sizeof *in6;
  } else {
    auto* in4 = reinterpret_cast<sockaddr_in*>(&ss);
    in4->sin_family = AF_INET;
    in4->sin_port = htons(port);
    in4->sin_addr.s_addr = htonl(address.toIPv4Address());
    len = sizeof *in4;
  }
  const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  const int on = 1;
  if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&ss), len) != 0 || ::listen(fd, 16) != 0) {
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    if (fd >= 0) ::close(fd);
    return false;
  }
  sockaddr_storage bound{};
  socklen_t boundLen = sizeof bound;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &boundLen);
  d->port = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                     : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  d->listenFd = fd;
  d->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  d->thread = std::thread([this] { d->run(); });
  return true;
}

quint16 Listener::port() const { return d->port; }

bool Listener::hasKnock() const {
  QMutexLocker lock(&d->mutex);
  for (const auto& w : d->waiting) {
    if (w.knocked) return true;
  }
  return false;
}

std::optional<Knock> Listener::take() {
  QMutexLocker lock(&d->mutex);
  auto it =
      std::find_if(d->waiting.begin(), d->waiting.end(), [](const Impl::Waiting& w) { return w.knocked; });
  if (it == d->waiting.end()) return std::nullopt;
  Knock k;
  k.fd = it->fd;
  k.peer = it->peer;
  k.hello = it->hello;
  k.rest = it->decoder.pending();
  k.deadline = it->deadline;
  d->waiting.erase(it);
  d->busy = true;
  for (auto& w : d->waiting) {
    qCInfo(lcCommlayer) << "Refused a connection from" << w.peer.toString() << ": busy";
    d->refuseLocked(w.fd, static_cast<uint32_t>(wire::linkerr::kBusy),
                    "The PC is busy with another Vexlink operation.");
  }
  d->waiting.clear();
  // The socket is read with blocking waits from now on.
  ::fcntl(k.fd, F_SETFL, ::fcntl(k.fd, F_GETFL) & ~O_NONBLOCK);
  return k;
}

void Listener::release() {
  QMutexLocker lock(&d->mutex);
  d->busy = false;
}

void Listener::refuse(int fd, uint32_t code, const QByteArray& reason) {
  QMutexLocker lock(&d->mutex);
  d->refuseLocked(fd, code, reason);
}

void Listener::closeGently(int fd) {
  QMutexLocker lock(&d->mutex);
  d->linger(fd);
}

}  // namespace commlayer
