/*
 * Passes window-style messages between programs of the same user over local sockets named after a
 * window's class or title. A sender connects, writes one encoded request and, unless it is a post,
 * waits for a reply with a status and a result. On the receiving side a Listener accepts
 * connections, a Connection cuts the incoming bytes into requests, and Impl::deliver checks them
 * against the accepted set before calling the target. Handlers may run an event loop or close the
 * endpoint, so the receiving objects are deleted later and watched through QPointer.
 */
#include "platform/ipc.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <functional>

#include <QDeadlineTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QSocketNotifier>

#include "ipcwire.h"
#include "localsocket.h"
#include "platform/bytes.h"
#include "platform/filelock.h"
#include "platform/paths.h"
#include "runtimename.h"

namespace platform {

using namespace detail;

namespace {

Q_LOGGING_CATEGORY(lcIpc, "orvo.platform.ipc")

QByteArray encodeReply(uint8_t status, int64_t result) {
  // The reply is four magic bytes, one status byte and an eight-byte result; transact() takes it
  // apart in the same order.
  ByteWriter out;
  out.raw(kReplyMagic, 4);
  out.u8(status);
  out.i64(result);
  return out.take();
}

// The prefix keeps the two kinds of name apart, so a class and a title with the same text get
// different sockets.
QString socketPath(bool byClass, const QString& name) {
  return runtimeDir() + u'/' +
         detail::runtimeFileName(byClass ? QStringLiteral("class-") : QStringLiteral("title-"), name,
                                 QStringLiteral(".sock"));
}

void setError(QString* error, const QString& text) {
  if (error) *error = text;
}

// Connects to the endpoint behind `path`; invalid (and *error) when no live program of
// this user listens there.
SocketFd connectTo(const QString& path, int timeoutMs, QString* error) {
  if (path.isEmpty()) {
    setError(error, QStringLiteral("No window was given"));
    return {};
  }
  QString why;
  // A negative timeout is raised to zero because QDeadlineTimer takes -1 as "wait forever".
  SocketFd socket = connectLocal(path, QDeadlineTimer(qMax(0, timeoutMs)), &why);
  if (!socket) {
    setError(error, QStringLiteral("No program answers at %1: %2").arg(path, why));
    return {};
  }
  // The owner is checked before the caller gets the socket, so no message goes to another user's
  // program.
  if (!peerIsSameUser(socket.get())) {
    setError(error, QStringLiteral("The program at %1 runs as another user").arg(path));
    return {};
  }
  return socket;
}

std::optional<LRESULT> transact(const RemoteWindow& window, const Request& request, int timeoutMs,
                                QString* error) {
  // One deadline covers connecting, sending and waiting for the answer; connecting is further
  // capped at kConnectTimeoutMs.
  QDeadlineTimer deadline(qMax(0, timeoutMs));
  SocketFd socket = connectTo(window.socketPath(), qMin(timeoutMs, kConnectTimeoutMs), error);
  if (!socket) return std::nullopt;
  if (!sendAll(socket.get(), encodeRequest(request), deadline)) {
    setError(error, QStringLiteral("The message could not be handed to %1").arg(window.socketPath()));
    return std::nullopt;
  }
  QByteArray reply;
  for (;;) {
    const ReadResult got = readAvailable(socket.get(), reply);
    // The size is tested before Closed, so a full answer counts even when the other program hangs
    // up right after it.
    if (reply.size() >= kReplySize) break;
    if (got == ReadResult::Closed) {
      setError(error, QStringLiteral("The program at %1 ended before it answered").arg(window.socketPath()));
      return std::nullopt;
    }
    // Running out of time here does not mean the message was lost: it has been sent, and the
    // target may still act on it.
    if (!waitReadable(socket.get(), deadline)) {
      setError(error, QStringLiteral("The program at %1 did not answer within %2 ms")
                          .arg(window.socketPath())
                          .arg(timeoutMs));
      return std::nullopt;
    }
  }
  socket.reset();
  ByteReader in(reply);
  if (in.peek(4) != QByteArrayView(kReplyMagic, 4)) {
    setError(
        error,
        QStringLiteral("The program at %1 gave an answer that is not understood").arg(window.socketPath()));
    return std::nullopt;
  }
  in.skip(4);
  const uint8_t status = in.u8();
  const int64_t result = in.i64();
  // A refusal has its own status, so it is not confused with a handler that returned 0.
  if (status != kAnswered) {
    setError(error, QStringLiteral("The window at %1 does not accept message 0x%2")
                        .arg(window.socketPath())
                        .arg(request.msg, 0, 16));
    return std::nullopt;
  }
  return LRESULT(result);
}

}  // namespace

// An address from one program means nothing in another, so listen() turns down an accepted set
// that holds one of these messages.
bool messageCarriesPointer(uint32_t msg) {
  switch (msg) {
    case 0xBEBE:  // to-do link: out pointer
    case 0xBEC0:  // archive mode: int* or path
    case 0xBEC1:  // data path
    case 0xBEC2:  // current user: QString* or int*
    case 0xBEC3:  // page setup: record**
    case 0xBEC8:  // address link: out pointer
    case 0xBEC9:  // password check: name and password
    case 0xBECA:  // options: object**
    case 0x83F2:  // view-state queries: int*
    case 0x83F4:
    case 0x83F6:
      return true;
    default:
      return false;
  }
}

RemoteWindow FindWindow(const QString& className, const QString& windowName) {
  if (className.isEmpty() && windowName.isEmpty()) return {};
  if (!runtimeDirIsPrivate()) return {};
  // The class name wins: when both are given, the title is not looked at.
  const QString path = className.isEmpty() ? socketPath(false, windowName) : socketPath(true, className);
  if (!QFile::exists(path)) return {};
  // The socket file may be left from a program that has ended, so a connection is tried. It closes
  // again at once, without a request.
  if (!connectTo(path, kConnectTimeoutMs, nullptr)) return {};
  return RemoteWindow(path);
}

// Waits until the target's handler has returned. An empty optional is a failure, while a result of
// 0 is a normal answer.
std::optional<LRESULT> SendMessage(const RemoteWindow& window, uint32_t msg, WPARAM wParam, LPARAM lParam,
                                   int timeoutMs, QString* error) {
  Request r;
  r.kind = kSend;
  r.msg = msg;
  r.wParam = wParam;
  r.lParam = lParam;
  return transact(window, r, timeoutMs, error);
}

std::optional<LRESULT> SendCopyData(const RemoteWindow& window, std::uintptr_t dwData, const QByteArray& data,
                                    int timeoutMs, QString* error) {
  if (data.size() > qsizetype(kMaxData)) {
    setError(error, QStringLiteral("The block of %1 bytes is too large to hand over").arg(data.size()));
    return std::nullopt;
  }
  Request r;
  r.kind = kCopyData;
  r.msg = WM_COPYDATA;
  r.wParam = 0;
  // dwData travels in the lParam field, and deliver() puts it back into the CopyDataStruct.
  r.lParam = LPARAM(dwData);
  r.data = data;
  return transact(window, r, timeoutMs, error);
}

// True means that the bytes were handed over. The receiver sends no reply to a post, so a refused
// message goes unnoticed here.
bool PostMessage(const RemoteWindow& window, uint32_t msg, WPARAM wParam, LPARAM lParam, QString* error) {
  SocketFd socket = connectTo(window.socketPath(), kConnectTimeoutMs, error);
  if (!socket) return false;
  Request r;
  r.kind = kPost;
  r.msg = msg;
  r.wParam = wParam;
  r.lParam = lParam;
  // The bytes only have to reach the socket's buffer; the receiver need not be awake.
  if (!sendAll(socket.get(), encodeRequest(r), QDeadlineTimer(kConnectTimeoutMs))) {
    setError(error, QStringLiteral("The message could not be handed to %1").arg(window.socketPath()));
    return false;
  }
  return true;
}

PreparedPost::PreparedPost() {
  static_assert(sizeof(address_) >= sizeof(sockaddr_un));
  std::memset(address_, 0, sizeof address_);
  std::memset(message_, 0, sizeof message_);
}

// Does the work that needs Qt strings and allocation ahead of time, leaving the address and the
// encoded request in fixed arrays for post(). ready_ is cleared first, so a failed call also
// disables what an earlier one prepared.
bool PreparedPost::prepare(const QString& className, uint32_t msg, WPARAM wParam, LPARAM lParam) {
  ready_ = false;
  if (className.isEmpty() || !runtimeDirIsPrivate()) return false;
  const QByteArray path = QFile::encodeName(socketPath(true, className));
  sockaddr_un address{};
  // The path must leave room for its closing zero, which comes from the zeroed struct and is
  // counted by the + 1 in the address length.
  if (path.size() >= qsizetype(sizeof address.sun_path)) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
  std::memcpy(address_, &address, sizeof address);
  addressLength_ = unsigned(offsetof(sockaddr_un, sun_path) + size_t(path.size()) + 1);
  Request r;
  r.kind = kPost;
  r.msg = msg;
  r.wParam = wParam;
  r.lParam = lParam;
  const QByteArray bytes = encodeRequest(r);
  if (bytes.size() > qsizetype(sizeof message_)) return false;
  std::memcpy(message_, bytes.constData(), size_t(bytes.size()));
  messageLength_ = unsigned(bytes.size());
  ready_ = true;
  return true;
}

bool PreparedPost::post() const noexcept {
  if (!ready_) return false;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool sent = ::connect(fd, reinterpret_cast<const sockaddr*>(address_), socklen_t(addressLength_)) == 0;
  // write() may take just a part of the message, so the loop goes on from the bytes already
  // written.
  for (unsigned done = 0; sent && done < messageLength_;) {
    const ssize_t n = ::write(fd, message_ + done, messageLength_ - done);
    if (n <= 0)
      sent = false;
    else
      done += unsigned(n);
  }
  ::close(fd);
  return sent;
}

// ---------------------------------------------------------------------------------------

namespace {

// One program's connection to the endpoint: requests are read as they come and
// answered in order; an answer the program does not take at once waits here.
class Connection : public QObject {
 public:
  using Deliver = std::function<void(const Request&, Connection*)>;
  Connection(SocketFd socket, Deliver deliver, QObject* parent)
      : QObject(parent),
        socket_(std::move(socket)),
        deliver_(std::move(deliver)),
        reader_(socket_.get(), QSocketNotifier::Read),
        writer_(socket_.get(), QSocketNotifier::Write) {
    // A socket is writable nearly all the time, so this notifier would fire without pause; flush()
    // turns it on while output is waiting.
    writer_.setEnabled(false);
    QObject::connect(&reader_, &QSocketNotifier::activated, this, [this] { read(); });
    QObject::connect(&writer_, &QSocketNotifier::activated, this, [this] { flush(); });
  }

  void read() {
    if (!socket_) return;
    if (readAvailable(socket_.get(), input_) == ReadResult::Closed) {
      ended_ = true;  // what came before the end is still delivered
      // A closed socket stays readable, so the notifier would keep firing.
      reader_.setEnabled(false);
    }
    // A handler that runs an event loop (a modal dialog) may bring us back here: the
    // outer call goes on with what was read meanwhile.
    if (reading_) return;
    reading_ = true;
    QPointer<Connection> guard(this);
    const Deliver deliver = deliver_;  // this connection may go inside a handler
    Request r;
    // Zero means that the request is still incomplete and waits for more bytes; a negative state
    // means malformed input and ends the connection. The loop counts on decodeRequest taking a
    // finished request off input_.
    while (socket_ && !input_.isEmpty()) {
      const int state = decodeRequest(input_, &r);
      if (state == 0) break;
      if (state < 0) {
        drop();
        break;
      }
      deliver(r, this);
      // The handler led to this object's deletion, so not even reading_ may be touched.
      if (!guard) return;
    }
    reading_ = false;
    // With the peer gone, an incomplete rest in input_ cannot be finished and is discarded.
    if (ended_) drop();
  }

  void reply(const QByteArray& bytes) {
    if (!socket_) return;
    output_ += bytes;
    flush();
  }

  void drop() {
    if (!socket_) return;
    reader_.setEnabled(false);
    // The notifiers stop before the descriptor closes, since its number may be reused at once.
    // Deletion waits for the event loop because read() may still be running on this object.
    writer_.setEnabled(false);
    socket_.reset();
    deleteLater();
  }

 private:
  void flush() {
    while (socket_ && !output_.isEmpty()) {
      // MSG_NOSIGNAL turns a vanished reader into an error code, where SIGPIPE would by default
      // end the whole program.
      const ssize_t n = ::send(socket_.get(), output_.constData(), size_t(output_.size()), MSG_NOSIGNAL);
      if (n > 0) {
        output_.remove(0, n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && errno == EAGAIN) {
        // The socket's buffer is full: the rest stays in output_, and the write notifier calls
        // flush() again once there is room.
        break;
      } else {
        output_.clear();  // the program went away: nobody waits for the answer
      }
    }
    if (socket_) writer_.setEnabled(!output_.isEmpty());
  }

  // Declared ahead of the notifiers because members are built in this order and both take their
  // descriptor from it.
  SocketFd socket_;
  Deliver deliver_;
  QSocketNotifier reader_;
  QSocketNotifier writer_;
  QByteArray input_;
  QByteArray output_;
  bool reading_ = false;
  bool ended_ = false;
};

// A name the endpoint listens under; its connections are its children.
class Listener : public QObject {
 public:
  Listener(SocketFd socket, QString path, Connection::Deliver deliver)
      : socket_(std::move(socket)),
        path_(std::move(path)),
        deliver_(std::move(deliver)),
        notifier_(socket_.get(), QSocketNotifier::Read) {
    QObject::connect(&notifier_, &QSocketNotifier::activated, this, [this] { accept(); });
  }

  void close() {
    // A second call does nothing, so it cannot remove a socket file that someone else has since
    // created under the same path.
    if (!socket_) return;
    notifier_.setEnabled(false);
    socket_.reset();
    QFile::remove(path_);
  }

 private:
  void accept() {
    // Takes in the waiting connections in one go. socket_ is tested each time because a handler
    // run by read() below may close this listener.
    while (socket_) {
      SocketFd peer = acceptLocal(socket_.get());
      if (!peer) return;
      if (!peerIsSameUser(peer.get())) continue;
      auto* connection = new Connection(std::move(peer), deliver_, this);
      connection->read();  // what came with the connection
    }
  }

  SocketFd socket_;
  QString path_;
  Connection::Deliver deliver_;
  QSocketNotifier notifier_;
};

}  // namespace

struct WindowEndpoint::Impl {
  MessageTarget* target = nullptr;
  QSet<uint32_t> accepted;
  std::vector<std::unique_ptr<Listener>> listeners;

  void deliver(const Request& r, Connection* connection) {
    // WM_COPYDATA must come as kCopyData and the other way round. As a plain send, its lParam
    // would reach the target as an address chosen by the other program.
    const bool ok = accepted.contains(r.msg) && (r.kind != kCopyData || r.msg == WM_COPYDATA) &&
                    (r.kind == kCopyData || r.msg != WM_COPYDATA);
    if (!ok) {
      qCDebug(lcIpc, "Refused message 0x%x from another program: not accepted by this window", r.msg);
      if (r.kind != kPost) connection->reply(encodeReply(kRefused, 0));
      return;
    }
    QPointer<Connection> guard(connection);
    LRESULT result = 0;
    if (r.kind == kCopyData) {
      CopyDataStruct cds;
      cds.dwData = std::uintptr_t(r.lParam);
      cds.cbData = uint32_t(r.data.size());
      // The block and cds live just for this call, so a target that needs the data later must copy
      // it.
      cds.lpData = r.data.constData();
      result = target->OnMessage(WM_COPYDATA, 0, LPARAM(&cds));
    } else {
      result = target->OnMessage(r.msg, WPARAM(r.wParam), LPARAM(r.lParam));
    }
    // The handler may have closed the endpoint and with it this connection; the guard then drops
    // the answer.
    if (r.kind != kPost && guard) guard->reply(encodeReply(kAnswered, int64_t(result)));
  }
};

WindowEndpoint::WindowEndpoint(MessageTarget* target, QSet<uint32_t> accepted, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>()) {
  // Kept as a plain pointer, so the target must outlive the delivery of messages.
  d->target = target;
  d->accepted = std::move(accepted);
}

WindowEndpoint::~WindowEndpoint() { close(); }

bool WindowEndpoint::listen(const QString& className, const QString& windowName) {
  // Names from an earlier call are given up first, even if this call then fails.
  close();
  error_.clear();
  if (!d->target || (className.isEmpty() && windowName.isEmpty())) {
    error_ = QStringLiteral("A window needs a target and a class name or a title");
    return false;
  }
  for (const uint32_t msg : std::as_const(d->accepted)) {
    if (messageCarriesPointer(msg)) {
      error_ = QStringLiteral("Message 0x%1 carries a pointer and cannot be accepted from other programs")
                   .arg(QString::number(msg, 16).toUpper());
      return false;
    }
  }
  QString why;
  if (!runtimeDirIsPrivate(&why)) {
    error_ = QStringLiteral("Messages from other programs cannot be received: %1").arg(why);
    return false;
  }
  // The names are taken one after the other, and a failure at the title also gives the class name
  // back through close().
  const std::pair<bool, QString> names[2] = {{true, className}, {false, windowName}};
  for (const auto& [byClass, name] : names) {
    if (name.isEmpty()) continue;
    const QString path = socketPath(byClass, name);
    // Two programs starting at once must not both clear and take the same name.
    FileLock claim(path + QStringLiteral(".claim"));
    if (!claim.tryLock(kConnectTimeoutMs)) {
      error_ =
          claim.error() == FileLock::Error::Busy
              ? QStringLiteral("The window name \"%1\" is being taken by another program").arg(name)
              : QStringLiteral("The window name \"%1\" cannot be taken: %2").arg(name, claim.errorString());
      close();
      return false;
    }
    // A file that nobody answers at is a leftover and does not block the name. The claim is held
    // until the end of this pass, so the test and listenLocal() act as one step.
    if (QFile::exists(path) && connectTo(path, kConnectTimeoutMs, nullptr)) {
      error_ = QStringLiteral("A running program already has the window name \"%1\"").arg(name);
      close();
      return false;
    }
    QString why;
    SocketFd socket = listenLocal(path, &why);
    if (!socket) {
      error_ = QStringLiteral("Cannot receive messages at %1: %2").arg(path, why);
      close();
      return false;
    }
    // A connection may outlive the endpoint by a turn of the event loop (closed from a
    // handler): it delivers nothing then.
    d->listeners.push_back(std::make_unique<Listener>(
        std::move(socket), path, [owner = QPointer<WindowEndpoint>(this)](const Request& r, Connection* c) {
          if (owner) owner->d->deliver(r, c);
        }));
  }
  return true;
}

void WindowEndpoint::close() {
  // close() may come from inside a message handler, that is from one of the listeners'
  // connections: the listeners go away once that has returned.
  for (auto& listener : d->listeners) {
    // The name and the socket go at once, while the object stays until the event loop deletes it.
    // release() keeps the unique_ptr from deleting it a second time.
    listener->close();
    listener.release()->deleteLater();
  }
  d->listeners.clear();
}

bool WindowEndpoint::isListening() const { return !d->listeners.empty(); }

}  // namespace platform
