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
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <thread>
#include <vector>

#include "commlayer/testing.h"
#include "handshaking.h"
#include "logging.h"
#include "wire/frame.h"
#include "wire/link.h"
#include "wire/seal.h"

namespace commlayer {

namespace {

using Clock = std::chrono::steady_clock;

// How long a connection may take from its first byte to a finished handshake: a real
// handheld needs a few milliseconds on a network.
constexpr int kHandshakeTimeoutMs = 5000;
// How long a connection that is ready waits for the manager to take it.
constexpr int kReadyWaitMs = 30000;
// Unfinished handshakes at once, from one peer address and from all.
constexpr size_t kMaxUnfinishedPerPeer = 8;
constexpr size_t kMaxUnfinished = 32;
// Finished ones waiting for the manager (each peer had to hold the password).
constexpr size_t kMaxReady = 64;
// A refused connection is drained this long for the peer to read its refusal; at most
// this many at once, the rest are closed at once.
constexpr int kLingerMs = 2000;
constexpr size_t kMaxLingering = 64;
// Hellos a peer may repeat (it knocks until it hears the challenge).
constexpr int kMaxRepeatedHellos = 256;
// The same peer's refusals go to the log once a minute.
constexpr auto kNoteInterval = std::chrono::minutes(1);
constexpr size_t kMaxNotes = 256;

std::atomic<int> gWakeUpTimeoutMs{kHandshakeTimeoutMs};
std::function<bool(const QHostAddress&)> gThisPc;
QMutex gThisPcMutex;

QHostAddress plain(QHostAddress a) {
  // An IPv4 address seen through an IPv6 socket counts as that IPv4 address.
  bool v4 = false;
  const quint32 ip = a.toIPv4Address(&v4);
  return v4 ? QHostAddress(ip) : a;
}

// Sends a handshake frame without waiting; false when the peer cannot take it now (a
// handshake frame is small: a peer whose buffer is full is not reading).
bool sendAll(int fd, const QByteArray& bytes) {
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::send(fd, p, static_cast<size_t>(left), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= n;
  }
  return true;
}

const char kBusyText[] = "The PC is busy with another Vexlink operation.";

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

void setWakeUpTimeout(int ms) { gWakeUpTimeoutMs = ms > 0 ? ms : kHandshakeTimeoutMs; }

}  // namespace testing

struct Listener::Impl {
  enum class Step { Hello, Share, Confirm, AwaitingPassword, Ready };
  struct Conn {
    int fd = -1;
    QHostAddress peer;
    Clock::time_point deadline;
    wire::FrameDecoder decoder{4096};
    Step step = Step::Hello;
    std::unique_ptr<wire::DesktopHandshake> handshake;
    KeyDecision decision;
    std::unique_ptr<wire::FrameSealer> sealer;
    int hellos = 0;
    bool unfinished() const { return step != Step::Ready; }
    bool takeable() const { return step == Step::Ready || step == Step::AwaitingPassword; }
  };
  struct Closing {
    int fd = -1;
    Clock::time_point until;
  };
  struct PeerNotes {
    Clock::time_point lastNoted;
    int unnoted = 0;
  };

  explicit Impl(TransKeyLookup keys) : lookup(std::move(keys)) {}

  TransKeyLookup lookup;
  int listenFd = -1;
  int wakeFd = -1;
  quint16 port = 0;
  std::thread thread;
  std::atomic<bool> stop{false};

  mutable QMutex mutex;   // guards everything below
  std::list<Conn> conns;  // oldest first
  std::vector<Closing> closing;
  std::deque<QString> notes;
  std::map<QString, PeerNotes> noted;
  bool busy = false;

  void wake() {
    const uint64_t one = 1;
    if (::write(wakeFd, &one, sizeof one) < 0) {
      // The thread looks again within a second anyway.
    }
  }

  void note(const QHostAddress& peer, const QString& text) {
    qCInfo(lcCommlayer).noquote() << text;
    PeerNotes& p = noted[peer.toString()];
    const auto now = Clock::now();
    if (p.lastNoted != Clock::time_point() && now - p.lastNoted < kNoteInterval) {
      ++p.unnoted;
      return;
    }
    QString line = text;
    if (p.unnoted > 0)
      line += QStringLiteral(" (%1 more refusals of %2 in the minute before)")
                  .arg(p.unnoted)
                  .arg(peer.toString());
    p.lastNoted = now;
    p.unnoted = 0;
    if (notes.size() >= kMaxNotes) notes.pop_front();
    notes.push_back(line);
  }

  // Ends the sending side and lets the listener drain the socket until the peer is gone
  // (or a moment has passed), so that a refusal written just before is not lost to a
  // reset.
  void linger(int fd) {
    if (closing.size() >= kMaxLingering) {
      ::close(fd);
      return;
    }
    ::shutdown(fd, SHUT_WR);
    closing.push_back({fd, Clock::now() + std::chrono::milliseconds(kLingerMs)});
    wake();
  }

  void sendRefusal(int fd, uint32_t code, const QByteArray& reason) {
    sendAll(fd, wire::encodeFrame(0, wire::frametype::kRefuse, wire::encodeRefusal({code, reason})));
  }

  void refuseBusy(int fd) {
    sendRefusal(fd, static_cast<uint32_t>(wire::linkerr::kBusy), kBusyText);
    linger(fd);
  }

  // Refuses a connection in its handshake and notes why; the connection is to go.
  void refuse(Conn& c, int32_t code, const QByteArray& why) {
    sendRefusal(c.fd, static_cast<uint32_t>(code), why);
    note(c.peer, refusalText(c.peer, c.handshake ? c.handshake->hello() : wire::HelloMsg(),
                             QString::fromLatin1(why)));
    linger(c.fd);
    c.fd = -1;
  }

  void drop(Conn& c) {
    if (c.fd >= 0) ::close(c.fd);
    c.fd = -1;
  }

  // Drops the oldest unfinished connection for which `counts` holds, while more than
  // `most` of them are there. A dropped peer hears "busy" and knocks again.
  void keepAtMost(size_t most, const std::function<bool(const Conn&)>& counts) {
    size_t n = 0;
    for (const Conn& c : conns) n += c.unfinished() && counts(c);
    for (auto it = conns.begin(); n > most && it != conns.end();) {
      if (it->unfinished() && counts(*it)) {
        note(it->peer, QStringLiteral("Dropped an unfinished network connection from %1: too many at once")
                           .arg(it->peer.toString()));
        refuseBusy(it->fd);
        it = conns.erase(it);
        --n;
      } else {
        ++it;
      }
    }
  }

  void acceptAll() {
    for (;;) {
      sockaddr_storage ss{};
      socklen_t len = sizeof ss;
      const int fd =
          ::accept4(listenFd, reinterpret_cast<sockaddr*>(&ss), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) return;
      const QHostAddress peer = plain(QHostAddress(reinterpret_cast<sockaddr*>(&ss)));
      if (busy) {
        qCInfo(lcCommlayer) << "Refused a connection from" << peer.toString() << ": busy";
        refuseBusy(fd);
        continue;
      }
      const int on = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      Conn c;
      c.fd = fd;
      c.peer = peer;
      c.deadline = Clock::now() + std::chrono::milliseconds(wakeUpTimeoutMs());
      qCInfo(lcCommlayer) << "Connection from" << peer.toString();
      conns.push_back(std::move(c));
      keepAtMost(kMaxUnfinishedPerPeer, [&peer](const Conn& x) { return x.peer == peer; });
      keepAtMost(kMaxUnfinished, [](const Conn&) { return true; });
    }
  }

  // One frame of a connection in its handshake; false when the connection is to go.
  bool advance(Conn& c, const wire::Frame& f) {
    if (f.type == wire::frametype::kRefuse) {
      wire::RefusalMsg why;
      wire::decodeRefusal(f.payload, &why);
      note(c.peer,
           refusalText(
               c.peer, c.handshake ? c.handshake->hello() : wire::HelloMsg(),
               QStringLiteral("the peer ended the handshake: %1").arg(QString::fromLatin1(why.reason))));
      return false;
    }
    // Knocks sent before the challenge arrived are still coming in.
    if (c.step != Step::Hello && f.type == wire::frametype::kHello) return ++c.hellos <= kMaxRepeatedHellos;
    switch (c.step) {
      case Step::Hello: {
        if (f.type != wire::frametype::kHello) {
          refuse(c, wire::linkerr::kBadFrame, kNoHandshake);
          return false;
        }
        c.handshake = std::make_unique<wire::DesktopHandshake>();
        if (const int32_t r = c.handshake->takeHello(f.payload)) {
          refuse(c, r,
                 r == wire::linkerr::kVersion ? "another protocol version" : "the hello does not add up");
          return false;
        }
        c.decision = decideKey(c.handshake->hello(), c.peer, lookup);
        if (c.decision.kind == KeyDecision::Kind::Refuse) {
          refuse(c, c.decision.code, c.decision.why);
          return false;
        }
        if (!sendAll(c.fd, wire::encodeFrame(0, wire::frametype::kChallenge, c.handshake->challenge())))
          return false;
        c.step = Step::Share;
        return true;
      }
      case Step::Share: {
        if (f.type != wire::frametype::kShare || c.handshake->takeShare(f.payload) != 0) {
          refuse(c, wire::linkerr::kBadFrame, "the handheld did not send its share");
          return false;
        }
        if (c.decision.kind == KeyDecision::Kind::AskPerson) {
          c.step = Step::AwaitingPassword;
          c.deadline = Clock::now() + std::chrono::milliseconds(kReadyWaitMs);
          return true;
        }
        const QByteArray reply = c.handshake->reply(c.decision.key);
        if (reply.isEmpty()) {
          refuse(c, wire::linkerr::kBadFrame, "the handheld's share is no key");
          return false;
        }
        if (!sendAll(c.fd, wire::encodeFrame(0, wire::frametype::kReply, reply))) return false;
        c.step = Step::Confirm;
        return true;
      }
      case Step::Confirm: {
        const int32_t r = f.type == wire::frametype::kConfirm ? c.handshake->takeConfirm(f.payload)
                                                              : wire::linkerr::kBadFrame;
        if (r != 0) {
          refuse(c, r,
                 r == wire::linkerr::kNotProven ? "the handheld does not hold the same password"
                                                : "the handheld did not confirm");
          return false;
        }
        c.sealer = c.handshake->takeSealer();
        c.step = Step::Ready;
        c.deadline = Clock::now() + std::chrono::milliseconds(kReadyWaitMs);
        // A finished handshake keeps its place; only a flood of them is bounded.
        keepReadyAtMost(kMaxReady);
        return true;
      }
      case Step::AwaitingPassword:
      case Step::Ready:
        return true;  // their bytes wait for the conversation
    }
    return false;
  }

  void keepReadyAtMost(size_t most) {
    size_t n = 0;
    for (const Conn& c : conns) n += !c.unfinished();
    for (auto it = conns.begin(); n > most && it != conns.end();) {
      if (!it->unfinished()) {
        refuseBusy(it->fd);
        it = conns.erase(it);
        --n;
      } else {
        ++it;
      }
    }
  }

  // Reads what a connection in its handshake sent; false when it is to go.
  bool readFrom(Conn& c) {
    char buffer[2048];
    for (;;) {
      const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
      if (n == 0) return false;
      if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
      c.decoder.feed(buffer, n);
      wire::Frame f;
      for (;;) {
        if (c.takeable()) return true;  // the rest waits for the conversation
        const auto r = c.decoder.next(&f);
        if (r == wire::FrameDecoder::Result::NeedMore) break;
        if (r == wire::FrameDecoder::Result::Damaged) return false;  // a stream damages nothing
        if (!advance(c, f)) return false;
      }
      if (c.decoder.buffered() > 4096) return false;
    }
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
        for (const Conn& c : conns) {
          // A connection ready to be taken is only watched for its end.
          fds.push_back({c.fd, static_cast<short>(c.takeable() ? POLLRDHUP : (POLLIN | POLLRDHUP)), 0});
          until(c.deadline);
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
      for (auto it = conns.begin(); it != conns.end();) {
        const bool hasEvent = std::find(ready.begin(), ready.end(), it->fd) != ready.end();
        bool keep = true;
        if (hasEvent) keep = it->takeable() ? false : readFrom(*it);
        if (keep && now >= it->deadline) {
          if (it->takeable()) {
            refuseBusy(it->fd);
            it->fd = -1;
          } else {
            note(it->peer, QStringLiteral("Dropped a network connection from %1: no handshake within %2 ms")
                               .arg(it->peer.toString())
                               .arg(wakeUpTimeoutMs()));
          }
          keep = false;
        }
        if (keep) {
          ++it;
        } else {
          drop(*it);
          it = conns.erase(it);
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

Listener::Listener(TransKeyLookup lookup) : d(std::make_unique<Impl>(std::move(lookup))) {}

Listener::~Listener() {
  if (d->thread.joinable()) {
    d->stop = true;
    d->wake();
    d->thread.join();
  }
  for (auto& c : d->conns) d->drop(c);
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
      ::bind(fd, reinterpret_cast<sockaddr*>(&ss), len) != 0 || ::listen(fd, 64) != 0) {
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
  for (const auto& c : d->conns) {
    if (c.takeable()) return true;
  }
  return false;
}

std::optional<Knock> Listener::take() {
  QMutexLocker lock(&d->mutex);
  auto it = std::find_if(d->conns.begin(), d->conns.end(),
                         [](const Impl::Conn& c) { return c.step == Impl::Step::Ready; });
  if (it == d->conns.end())
    it = std::find_if(d->conns.begin(), d->conns.end(), [](const Impl::Conn& c) { return c.takeable(); });
  if (it == d->conns.end()) return std::nullopt;
  Knock k;
  k.fd = it->fd;
  k.peer = it->peer;
  k.claim = it->handshake->hello();
  k.auth = it->decision.auth;
  k.sealer = std::move(it->sealer);
  if (!k.sealer) k.handshake = std::move(it->handshake);
  k.rest = it->decoder.pending();
  d->conns.erase(it);
  d->busy = true;
  for (auto& c : d->conns) {
    qCInfo(lcCommlayer) << "Refused a connection from" << c.peer.toString() << ": busy";
    d->refuseBusy(c.fd);
  }
  d->conns.clear();
  // The socket is read with blocking waits from now on.
  ::fcntl(k.fd, F_SETFL, ::fcntl(k.fd, F_GETFL) & ~O_NONBLOCK);
  return k;
}

void Listener::release() {
  QMutexLocker lock(&d->mutex);
  d->busy = false;
}

void Listener::closeGently(int fd) {
  QMutexLocker lock(&d->mutex);
  d->linger(fd);
}

bool Listener::takeNote(QString* text) {
  QMutexLocker lock(&d->mutex);
  if (d->notes.empty()) return false;
  *text = d->notes.front();
  d->notes.pop_front();
  return true;
}

}  // namespace commlayer
