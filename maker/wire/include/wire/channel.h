#pragma once
// The byte stream under a link: a serial line, a modem line, a TCP connection or an
// in-memory pipe. All calls block the calling thread for at most the time given.
#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

#include "wire/wire_export.h"

class QIODevice;
class QSerialPort;
class QAbstractSocket;

namespace wire {

class WIRE_EXPORT Channel {
 public:
  virtual ~Channel() = default;

  // Writes every byte (waiting while the line drains); false when the line is gone.
  virtual bool write(const char* data, qsizetype size) = 0;
  // Reads what has arrived, waiting up to msecs for the first byte (0 = only look).
  // Returns the count read (> 0), 0 when nothing came in time, -1 when the line is gone.
  virtual qsizetype read(char* buffer, qsizetype max, int msecs) = 0;
  // A serial or modem line may lose or damage bytes; a stream socket or a pipe does not.
  virtual bool reliable() const = 0;
  virtual void close() = 0;
  virtual QString errorString() const { return error_; }

 protected:
  QString error_;
};

// A serial line or a TCP socket driven in blocking mode (no event loop needed). The
// channel does not own the device. A serial line whose other end hung up is gone.
class WIRE_EXPORT IODeviceChannel : public Channel {
 public:
  IODeviceChannel(QSerialPort* port);
  IODeviceChannel(QAbstractSocket* socket);
  bool write(const char* data, qsizetype size) override;
  qsizetype read(char* buffer, qsizetype max, int msecs) override;
  bool reliable() const override { return socket_ != nullptr; }
  void close() override;

 private:
  bool gone();
  QIODevice* dev_;
  QSerialPort* port_ = nullptr;
  QAbstractSocket* socket_ = nullptr;
};

// A POSIX file descriptor, e.g. the master side of a pseudo-terminal.
class WIRE_EXPORT FdChannel : public Channel {
 public:
  FdChannel(int fd, bool owned, bool reliable);
  ~FdChannel() override;
  bool write(const char* data, qsizetype size) override;
  qsizetype read(char* buffer, qsizetype max, int msecs) override;
  bool reliable() const override { return reliable_; }
  void close() override;
  int fd() const { return fd_; }

 private:
  int fd_;
  bool owned_;
  bool reliable_;
  bool socket_ = true;  // until a send says otherwise
};

// A new pseudo-terminal carrying raw bytes both ways (no echo, no line editing, no
// character translation), both ends closed on exec. The side that plays the far end of a
// line reads and writes `master` (an FdChannel) and hands `name` to the program that opens
// the line; it keeps `slave` open until that program holds the line, since a terminal
// nobody holds reads as hung up. Both descriptors are the caller's to close.
struct PseudoTerminal {
  int master = -1;
  int slave = -1;
  QString name;
};
// Empty when none can be made (errno says why).
WIRE_EXPORT std::optional<PseudoTerminal> openRawPseudoTerminal();

// Two connected ends in memory, safe to use from two threads (one end each).
WIRE_EXPORT std::pair<std::unique_ptr<Channel>, std::unique_ptr<Channel>> makeMemoryPipe();

// Limits a channel to the byte rate of a serial line at the given speed (10 bits a
// byte), in both directions, the way a slow line would.
class WIRE_EXPORT ThrottledChannel : public Channel {
 public:
  ThrottledChannel(Channel* inner, int baud);
  bool write(const char* data, qsizetype size) override;
  qsizetype read(char* buffer, qsizetype max, int msecs) override;
  bool reliable() const override { return inner_->reliable(); }
  void close() override { inner_->close(); }
  QString errorString() const override { return inner_->errorString(); }

 private:
  // Sleeps until n more bytes would have crossed a line that is busy until busyUntilNs.
  void pace(qint64& busyUntilNs, qsizetype n);
  Channel* inner_;
  double nsPerByte_;
  qint64 writeBusyUntil_ = 0;
  qint64 readBusyUntil_ = 0;
};

}  // namespace wire
