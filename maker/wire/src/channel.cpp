/*
 * Moves raw bytes over a serial port, a socket, a plain descriptor, a pair of in-memory queues, or
 * another channel slowed to a line's pace. The reads share one convention that callers build on: a
 * positive result is a byte count, 0 means nothing came within msecs, and -1 means the line is
 * gone or failed. A write reports success once it has passed on the whole buffer; when it fails,
 * part of the buffer may already have left.
 */
#include "wire/channel.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>
#include <QAbstractSocket>
#include <QSerialPort>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace wire {

// ---------------------------------------------------------------- IODeviceChannel

namespace {

// A line whose other end hung up (a pseudo-terminal whose far side closed, a modem line
// that dropped) reads as the end of the data, which the serial port reports like any
// passing read error; only the descriptor tells the hang-up apart.
bool hungUp(const QSerialPort& port) {
  pollfd p{static_cast<int>(port.handle()), POLLIN, 0};
  // POLLHUP is reported without being asked for, and the zero timeout makes this a look at the
  // present state, not a wait.
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLHUP) != 0;
}

}  // namespace

IODeviceChannel::IODeviceChannel(QSerialPort* port) : dev_(port), port_(port) {}
IODeviceChannel::IODeviceChannel(QAbstractSocket* socket) : dev_(socket), socket_(socket) {}

// Sorts passing errors from final ones for write() and read(), and leaves the reason in error_ for
// the final ones it can name.
bool IODeviceChannel::gone() {
  if (socket_) {
    if (socket_->state() != QAbstractSocket::ConnectedState) {
      error_ = socket_->errorString();
      return true;
    }
    return false;
  }
  if (!port_->isOpen()) return true;
  const auto err = port_->error();
  if (err == QSerialPort::ResourceError || err == QSerialPort::PermissionError ||
      err == QSerialPort::DeviceNotFoundError || err == QSerialPort::NotOpenError) {
    error_ = port_->errorString();
    return true;
  }
  if (hungUp(*port_)) {
    error_ = QStringLiteral("the line was hung up");
    return true;
  }
  // The port keeps its last error until it is cleared. Without this, a passing one such as a read
  // timeout would still be there at the next check.
  if (err != QSerialPort::NoError) port_->clearError();
  return false;
}

bool IODeviceChannel::write(const char* data, qsizetype size) {
  if (!dev_->isOpen() || gone()) return false;
  if (dev_->write(data, size) != size) {
    error_ = dev_->errorString();
    return false;
  }
  // Push the bytes out now; a blocking caller waits for its answer next.
  while (dev_->bytesToWrite() > 0) {
    if (!dev_->waitForBytesWritten(30000)) {
      // A false wait is not yet a failure: the loop goes on when the line is still up and nothing
      // is left to send.
      if (gone() || dev_->bytesToWrite() > 0) {
        if (error_.isEmpty()) error_ = QStringLiteral("the line does not take more bytes");
        return false;
      }
    }
  }
  return true;
}

qsizetype IODeviceChannel::read(char* buffer, qsizetype max, int msecs) {
  if (!dev_->isOpen()) return -1;
  // Bytes already buffered are handed out before the line is checked, so what came in ahead of a
  // hang-up is not lost.
  if (dev_->bytesAvailable() <= 0) {
    if (gone()) return -1;
    dev_->waitForReadyRead(msecs);
    if (dev_->bytesAvailable() <= 0) return gone() ? -1 : 0;
  }
  const qint64 n = dev_->read(buffer, max);
  if (n < 0) return -1;
  return static_cast<qsizetype>(n);
}

void IODeviceChannel::close() {
  if (socket_) {
    socket_->abort();
  } else if (port_->isOpen()) {
    port_->close();
  }
}

// ---------------------------------------------------------------- FdChannel

FdChannel::FdChannel(int fd, bool owned, bool reliable) : fd_(fd), owned_(owned), reliable_(reliable) {}

// Ownership only decides what happens here; an explicit close() closes a borrowed descriptor as
// well.
FdChannel::~FdChannel() {
  if (owned_) close();
}

bool FdChannel::write(const char* data, qsizetype size) {
  while (size > 0) {
    if (fd_ < 0) return false;
    // A socket whose peer is gone must fail the write, not end the process.
    ssize_t n = socket_ ? ::send(fd_, data, static_cast<size_t>(size), MSG_NOSIGNAL) : -1;
    // The first write finds out what the descriptor is: ENOTSOCK switches to plain write() for
    // good, and the same bytes go out through it at once.
    if (n < 0 && socket_ && errno == ENOTSOCK) socket_ = false;
    if (!socket_) n = ::write(fd_, data, static_cast<size_t>(size));
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd_, POLLOUT, 0};
        if (::poll(&p, 1, 30000) <= 0) {
          error_ = QStringLiteral("the line does not take more bytes");
          return false;
        }
        continue;
      }
      error_ = QString::fromLocal8Bit(std::strerror(errno));
      return false;
    }
    // The system may take only part of the buffer: of 10 bytes with 4 taken, the next round sends
    // the remaining 6.
    data += n;
    size -= n;
  }
  return true;
}

qsizetype FdChannel::read(char* buffer, qsizetype max, int msecs) {
  if (fd_ < 0) return -1;
  pollfd p{fd_, POLLIN, 0};
  int r;
  do {
    r = ::poll(&p, 1, msecs);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return -1;
  if (r == 0) return 0;
  // Readable data wins over a hang-up reported with it, so the last bytes are still read and a
  // later call finds the end.
  if (!(p.revents & POLLIN)) return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) ? -1 : 0;
  ssize_t n;
  do {
    n = ::read(fd_, buffer, static_cast<size_t>(max));
  } while (n < 0 && errno == EINTR);
  if (n < 0 && errno == EAGAIN) return 0;
  // A read of zero bytes is the end of the data. It becomes -1, since 0 already means a timeout to
  // the caller.
  if (n <= 0) {
    if (n < 0) error_ = QString::fromLocal8Bit(std::strerror(errno));
    return -1;
  }
  return n;
}

void FdChannel::close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

// ---------------------------------------------------------------- pseudo-terminal

std::optional<PseudoTerminal> openRawPseudoTerminal() {
  PseudoTerminal terminal;
  char name[256] = {};
  if (openpty(&terminal.master, &terminal.slave, name, nullptr, nullptr) != 0) return std::nullopt;
  termios t{};
  tcgetattr(terminal.slave, &t);
  // Raw mode turns off echo, line editing and newline translation, which would change binary data
  // on its way through.
  cfmakeraw(&t);
  tcsetattr(terminal.slave, TCSANOW, &t);
  // A program started later must not inherit either end, or its copy would keep the line open
  // after this process closed its own.
  fcntl(terminal.master, F_SETFD, FD_CLOEXEC);
  fcntl(terminal.slave, F_SETFD, FD_CLOEXEC);
  terminal.name = QString::fromLocal8Bit(name);
  return terminal;
}

// ---------------------------------------------------------------- memory pipe

namespace {

// One way of the pipe: m guards bytes and closed, and cv wakes a reader when either changes.
struct PipeDirection {
  std::mutex m;
  std::condition_variable cv;
  QByteArray bytes;
  bool closed = false;
};

struct PipeShared {
  PipeDirection ab, ba;
};

class PipeEnd : public Channel {
 public:
  PipeEnd(std::shared_ptr<PipeShared> shared, PipeDirection* out, PipeDirection* in)
      : shared_(std::move(shared)), out_(out), in_(in) {}
  ~PipeEnd() override { close(); }

  bool write(const char* data, qsizetype size) override {
    std::lock_guard lock(out_->m);
    if (out_->closed) return false;
    out_->bytes.append(data, size);
    out_->cv.notify_all();
    return true;
  }

  qsizetype read(char* buffer, qsizetype max, int msecs) override {
    std::unique_lock lock(in_->m);
    in_->cv.wait_for(lock, std::chrono::milliseconds(msecs),
                     [&] { return !in_->bytes.isEmpty() || in_->closed; });
    // Closing does not discard queued bytes: with 5 queued and max 3, a reader gets 3, then 2,
    // then -1.
    if (in_->bytes.isEmpty()) return in_->closed ? -1 : 0;
    const qsizetype n = qMin(max, in_->bytes.size());
    std::memcpy(buffer, in_->bytes.constData(), static_cast<size_t>(n));
    in_->bytes.remove(0, n);
    return n;
  }

  bool reliable() const override { return true; }

  void close() override {
    // The two locks are taken one after the other, never together, so both ends can close at once
    // without a deadlock.
    for (PipeDirection* d : {out_, in_}) {
      std::lock_guard lock(d->m);
      d->closed = true;
      d->cv.notify_all();
    }
  }

 private:
  // Keeps both queues alive for as long as one end exists, since out_ and in_ point into it.
  std::shared_ptr<PipeShared> shared_;
  PipeDirection* out_;
  PipeDirection* in_;
};

qint64 monotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::pair<std::unique_ptr<Channel>, std::unique_ptr<Channel>> makeMemoryPipe() {
  auto shared = std::make_shared<PipeShared>();
  auto a = std::make_unique<PipeEnd>(shared, &shared->ab, &shared->ba);
  auto b = std::make_unique<PipeEnd>(shared, &shared->ba, &shared->ab);
  return {std::move(a), std::move(b)};
}

// ---------------------------------------------------------------- ThrottledChannel

ThrottledChannel::ThrottledChannel(Channel* inner, int baud)
    : inner_(inner), nsPerByte_(baud > 0 ? 1e10 / baud : 0.0) {}

void ThrottledChannel::pace(qint64& busyUntilNs, qsizetype n) {
  if (nsPerByte_ <= 0 || n <= 0) return;
  const qint64 now = monotonicNs();
  // An idle line earns no credit: the new bytes start now or when the earlier ones end, whichever
  // is later. At 9600 baud a byte takes about 1.04 ms, so 19 bytes book about 19.8 ms.
  busyUntilNs = qMax(busyUntilNs, now) + static_cast<qint64>(nsPerByte_ * static_cast<double>(n));
  if (busyUntilNs > now) std::this_thread::sleep_for(std::chrono::nanoseconds(busyUntilNs - now));
}

bool ThrottledChannel::write(const char* data, qsizetype size) {
  // Bytes leave at the line's pace: a long frame is written in slices.
  const qsizetype slice =
      nsPerByte_ > 0 ? qMax<qsizetype>(16, static_cast<qsizetype>(2e7 / nsPerByte_)) : size;
  while (size > 0) {
    const qsizetype n = qMin(size, slice);
    // The wait comes before the write, so the inner channel gets a slice only when the line would
    // have finished carrying it. A slice is about 20 ms of line time but at least 16 bytes: 19
    // bytes at 9600 baud, 230 at 115200.
    pace(writeBusyUntil_, n);
    if (!inner_->write(data, n)) return false;
    data += n;
    size -= n;
  }
  return true;
}

qsizetype ThrottledChannel::read(char* buffer, qsizetype max, int msecs) {
  const qsizetype n = inner_->read(buffer, max, msecs);
  // Reading has its own clock, so traffic one way does not slow the other.
  if (n > 0) pace(readBusyUntil_, n);
  return n;
}

}  // namespace wire
