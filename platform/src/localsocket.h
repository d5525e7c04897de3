#pragma once
// Local (AF_UNIX stream) sockets on the system's calls, for the messages between
// programs. The IPC library needs nothing more than a named socket, a connection to it
// and bytes with a deadline; doing it here keeps the library on Qt Core, so that a
// program that listens for messages at start does not load the network libraries.
// Private to the IPC library.
#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

namespace platform::detail {

// Owns one socket descriptor; closed when it goes.
class SocketFd {
 public:
  SocketFd() = default;
  explicit SocketFd(int fd) : fd_(fd) {}
  SocketFd(SocketFd&& other) noexcept : fd_(other.release()) {}
  SocketFd& operator=(SocketFd&& other) noexcept;
  SocketFd(const SocketFd&) = delete;
  SocketFd& operator=(const SocketFd&) = delete;
  ~SocketFd() { reset(); }

  int get() const { return fd_; }
  bool isValid() const { return fd_ >= 0; }
  explicit operator bool() const { return isValid(); }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset();

 private:
  int fd_ = -1;
};

// True when the program at the other end runs as this user.
bool peerIsSameUser(int fd);

// A non-blocking connection to the socket at `path`; invalid (and *error) when nothing
// listens there or no connection was taken before the deadline.
SocketFd connectLocal(const QString& path, const QDeadlineTimer& deadline, QString* error);

// Writes all of `bytes` before the deadline. False when the other end went away or the
// time ran out.
bool sendAll(int fd, const QByteArray& bytes, const QDeadlineTimer& deadline);

enum class ReadResult { Data, Again, Closed };
// Appends what can be read now without waiting. Closed: the other end has ended the
// connection (or it failed); what came before it is in `buffer`.
ReadResult readAvailable(int fd, QByteArray& buffer);

// Waits until the socket can be read, at most until the deadline. False on a timeout.
bool waitReadable(int fd, const QDeadlineTimer& deadline);

// A listening socket at `path` that only this user may connect to; a file left there is
// replaced. Invalid (and *error) on failure.
SocketFd listenLocal(const QString& path, QString* error);

// The next waiting connection of a listening socket, non-blocking; invalid when none.
SocketFd acceptLocal(int listenFd);

}  // namespace platform::detail
