#include "platform/ipc.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cstddef>
#include <cstring>

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QPointer>

#include "ipcwire.h"
#include "platform/bytes.h"
#include "platform/filelock.h"
#include "platform/paths.h"
#include "runtimename.h"

namespace platform {

using namespace detail;

namespace {

Q_LOGGING_CATEGORY(lcIpc, "orvo.platform.ipc")

QByteArray encodeReply(uint8_t status, int64_t result) {
  ByteWriter out;
  out.raw(kReplyMagic, 4);
  out.u8(status);
  out.i64(result);
  return out.take();
}

bool peerIsSameUser(qintptr fd) {
  struct ucred cred {};
  socklen_t length = sizeof cred;
  if (fd < 0 || ::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) return false;
  return cred.uid == ::geteuid();
}

QString socketPath(bool byClass, const QString& name) {
  return runtimeDir() + u'/' +
         detail::runtimeFileName(byClass ? QStringLiteral("class-") : QStringLiteral("title-"), name,
                                 QStringLiteral(".sock"));
}

void setError(QString* error, const QString& text) {
  if (error) *error = text;
}

// Connects to the endpoint behind `path`; null (and *error) when no live program of this
// user listens there.
std::unique_ptr<QLocalSocket> connectTo(const QString& path, int timeoutMs, QString* error) {
  if (path.isEmpty()) {
    setError(error, QStringLiteral("No window was given"));
    return nullptr;
  }
  auto socket = std::make_unique<QLocalSocket>();
  socket->connectToServer(path);
  if (!socket->waitForConnected(timeoutMs)) {
    setError(error, QStringLiteral("No program answers at %1: %2").arg(path, socket->errorString()));
    return nullptr;
  }
  if (!peerIsSameUser(socket->socketDescriptor())) {
    socket->abort();
    setError(error, QStringLiteral("The program at %1 runs as another user").arg(path));
    return nullptr;
  }
  return socket;
}

bool writeAll(QLocalSocket& socket, const QByteArray& bytes, const QDeadlineTimer& deadline) {
  if (socket.write(bytes) != bytes.size()) return false;
  while (socket.bytesToWrite() > 0) {
    if (!socket.waitForBytesWritten(int(qMax<qint64>(0, deadline.remainingTime())))) return false;
  }
  return true;
}

std::optional<LRESULT> transact(const RemoteWindow& window, const Request& request, int timeoutMs,
                                QString* error) {
  QDeadlineTimer deadline(qMax(0, timeoutMs));
  auto socket = connectTo(window.socketPath(), qMin(timeoutMs, kConnectTimeoutMs), error);
  if (!socket) return std::nullopt;
  if (!writeAll(*socket, encodeRequest(request), deadline)) {
    setError(error, QStringLiteral("The message could not be handed to %1").arg(window.socketPath()));
    return std::nullopt;
  }
  QByteArray reply;
  while (reply.size() < kReplySize) {
    reply += socket->readAll();
    if (reply.size() >= kReplySize) break;
    if (deadline.hasExpired() || !socket->waitForReadyRead(int(deadline.remainingTime()))) {
      reply += socket->readAll();
      if (reply.size() >= kReplySize) break;
      const bool gone = socket->state() != QLocalSocket::ConnectedState;
      setError(error,
               gone ? QStringLiteral("The program at %1 ended before it answered").arg(window.socketPath())
                    : QStringLiteral("The program at %1 did not answer within %2 ms")
                          .arg(window.socketPath())
                          .arg(timeoutMs));
      socket->abort();
      return std::nullopt;
    }
  }
  socket->disconnectFromServer();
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
  if (status != kAnswered) {
    setError(error, QStringLiteral("The window at %1 does not accept message 0x%2")
                        .arg(window.socketPath())
                        .arg(request.msg, 0, 16));
    return std::nullopt;
  }
  return LRESULT(result);
}

}  // namespace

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
  const QString path = className.isEmpty() ? socketPath(false, windowName) : socketPath(true, className);
  if (!QFile::exists(path)) return {};
  auto socket = connectTo(path, kConnectTimeoutMs, nullptr);
  if (!socket) return {};
  socket->abort();
  return RemoteWindow(path);
}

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
  r.lParam = LPARAM(dwData);
  r.data = data;
  return transact(window, r, timeoutMs, error);
}

bool PostMessage(const RemoteWindow& window, uint32_t msg, WPARAM wParam, LPARAM lParam, QString* error) {
  auto socket = connectTo(window.socketPath(), kConnectTimeoutMs, error);
  if (!socket) return false;
  Request r;
  r.kind = kPost;
  r.msg = msg;
  r.wParam = wParam;
  r.lParam = lParam;
  // The bytes only have to reach the socket's buffer; the receiver need not be awake.
  if (!writeAll(*socket, encodeRequest(r), QDeadlineTimer(kConnectTimeoutMs))) {
    setError(error, QStringLiteral("The message could not be handed to %1").arg(window.socketPath()));
    return false;
  }
  socket->disconnectFromServer();
  return true;
}

PreparedPost::PreparedPost() {
  static_assert(sizeof(address_) >= sizeof(sockaddr_un));
  std::memset(address_, 0, sizeof address_);
  std::memset(message_, 0, sizeof message_);
}

bool PreparedPost::prepare(const QString& className, uint32_t msg, WPARAM wParam, LPARAM lParam) {
  ready_ = false;
  if (className.isEmpty() || !runtimeDirIsPrivate()) return false;
  const QByteArray path = QFile::encodeName(socketPath(true, className));
  sockaddr_un address{};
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

struct WindowEndpoint::Impl {
  WindowEndpoint* owner = nullptr;
  MessageTarget* target = nullptr;
  QSet<uint32_t> accepted;
  std::vector<std::unique_ptr<QLocalServer>> servers;

  void accept(QLocalServer* server) {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
      if (!peerIsSameUser(socket->socketDescriptor())) {
        socket->abort();
        socket->deleteLater();
        continue;
      }
      auto buffer = std::make_shared<QByteArray>();
      QObject::connect(socket, &QLocalSocket::readyRead, owner,
                       [this, socket, buffer] { read(socket, *buffer); });
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      if (socket->bytesAvailable() > 0) read(socket, *buffer);
    }
  }

  void read(QLocalSocket* socket, QByteArray& buffer) {
    buffer += socket->readAll();
    Request r;
    QPointer<QLocalSocket> guard(socket);
    for (;;) {
      const int state = buffer.isEmpty() ? 0 : decodeRequest(buffer, &r);
      if (state == 0) return;
      if (state < 0) {
        socket->abort();
        return;
      }
      deliver(r, guard);
      if (!guard) return;
    }
  }

  void deliver(const Request& r, const QPointer<QLocalSocket>& socket) {
    const bool ok = accepted.contains(r.msg) && (r.kind != kCopyData || r.msg == WM_COPYDATA) &&
                    (r.kind == kCopyData || r.msg != WM_COPYDATA);
    if (!ok) {
      qCDebug(lcIpc, "Refused message 0x%x from another program: not accepted by this window", r.msg);
      if (r.kind != kPost && socket) socket->write(encodeReply(kRefused, 0));
      return;
    }
    LRESULT result = 0;
    if (r.kind == kCopyData) {
      CopyDataStruct cds;
      cds.dwData = std::uintptr_t(r.lParam);
      cds.cbData = uint32_t(r.data.size());
      cds.lpData = r.data.constData();
      result = target->OnMessage(WM_COPYDATA, 0, LPARAM(&cds));
    } else {
      result = target->OnMessage(r.msg, WPARAM(r.wParam), LPARAM(r.lParam));
    }
    if (r.kind != kPost && socket) {
      socket->write(encodeReply(kAnswered, int64_t(result)));
      socket->flush();
    }
  }
};

WindowEndpoint::WindowEndpoint(MessageTarget* target, QSet<uint32_t> accepted, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>()) {
  d->owner = this;
  d->target = target;
  d->accepted = std::move(accepted);
}

WindowEndpoint::~WindowEndpoint() { close(); }

bool WindowEndpoint::listen(const QString& className, const QString& windowName) {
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
    if (QFile::exists(path) && connectTo(path, kConnectTimeoutMs, nullptr)) {
      error_ = QStringLiteral("A running program already has the window name \"%1\"").arg(name);
      close();
      return false;
    }
    QLocalServer::removeServer(path);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
      error_ = QStringLiteral("Cannot receive messages at %1: %2").arg(path, server->errorString());
      close();
      return false;
    }
    QLocalServer* raw = server.get();
    QObject::connect(raw, &QLocalServer::newConnection, this, [this, raw] { d->accept(raw); });
    d->servers.push_back(std::move(server));
  }
  return true;
}

void WindowEndpoint::close() {
  // close() may come from inside a message handler, that is from a signal of one of the
  // server's connections: the servers go away once that has returned.
  for (auto& server : d->servers) {
    server->close();
    server.release()->deleteLater();
  }
  d->servers.clear();
}

bool WindowEndpoint::isListening() const { return !d->servers.empty(); }

}  // namespace platform
