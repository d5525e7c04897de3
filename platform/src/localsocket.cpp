#include "localsocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include <QFile>

namespace platform::detail {

namespace {

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// The address of `path`; false when it does not fit a socket address.
bool addressOf(const QString& path, sockaddr_un* address, socklen_t* length) {
  const QByteArray name = QFile::encodeName(path);
  *address = sockaddr_un{};
  if (name.isEmpty() || name.size() >= qsizetype(sizeof address->sun_path)) return false;
  address->sun_family = AF_UNIX;
  std::memcpy(address->sun_path, name.constData(), size_t(name.size()));
  *length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(name.size()) + 1);
  return true;
}

int remainingMs(const QDeadlineTimer& deadline) {
  const qint64 left = deadline.remainingTime();
  return left < 0 ? -1 : int(qMin<qint64>(left, 1 << 30));
}

// Waits for `events` on the socket until the deadline; false on a timeout.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, remainingMs(deadline));
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return true;  // the next call on the socket says what is wrong
  }
}

// A new socket for `path` with its address; an empty one (and the reason) when the name
// does not fit a socket address or the system gives no socket.
SocketFd socketFor(const QString& path, sockaddr_un* address, socklen_t* length, QString* error) {
  if (!addressOf(path, address, length)) {
    if (error) *error = QStringLiteral("the name does not fit a socket address");
    return {};
  }
  SocketFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd && error) *error = systemError(errno);
  return fd;
}

}  // namespace

SocketFd& SocketFd::operator=(SocketFd&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

void SocketFd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool peerIsSameUser(int fd) {
  struct ucred cred {};
  socklen_t length = sizeof cred;
  if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return false;
  return cred.uid == ::geteuid();
}

SocketFd connectLocal(const QString& path, const QDeadlineTimer& deadline, QString* error) {
  sockaddr_un address;
  socklen_t length = 0;
  SocketFd fd = socketFor(path, &address, &length, error);
  if (!fd) return {};
  for (;;) {
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), length) == 0) return fd;
    const int code = errno;
    if (code == EINTR) continue;
    // A listener whose queue of new connections is full: it may take ours in a moment.
    if (code == EAGAIN && !deadline.hasExpired()) {
      ::poll(nullptr, 0, qMin(5, qMax(0, remainingMs(deadline))));
      continue;
    }
    if (error)
      *error = code == EAGAIN ? QStringLiteral("the program takes no connection") : systemError(code);
    return {};
  }
}

bool sendAll(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
    if (n > 0) {
      done += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && !deadline.hasExpired() && waitFor(fd, POLLOUT, deadline)) continue;
    return false;
  }
  return true;
}

ReadResult readAvailable(int fd, QByteArray& buffer) {
  bool got = false;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n > 0) {
      buffer.append(chunk, n);
      got = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return got ? ReadResult::Data : ReadResult::Again;
    return ReadResult::Closed;
  }
}

bool waitReadable(int fd, const QDeadlineTimer& deadline) { return waitFor(fd, POLLIN, deadline); }

SocketFd listenLocal(const QString& path, QString* error) {
  sockaddr_un address;
  socklen_t length = 0;
  SocketFd fd = socketFor(path, &address, &length, error);
  if (!fd) return {};
  ::unlink(address.sun_path);
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    if (error) *error = systemError(errno);
    return {};
  }
  // Only this user may connect (the folder is private as well; each connection's peer is
  // checked too).
  if (::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd.get(), 50) != 0) {
    if (error) *error = systemError(errno);
    ::unlink(address.sun_path);
    return {};
  }
  return fd;
}

SocketFd acceptLocal(int listenFd) {
  for (;;) {
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0 || errno != EINTR) return SocketFd(fd);
  }
}

}  // namespace platform::detail
