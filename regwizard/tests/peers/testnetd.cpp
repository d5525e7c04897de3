// orvo-test-netd: the registration service's internet side for tests, on loopback only.
// Its HTTP server answers any GET with the redirect text; its anonymous FTP server
// refuses TLS, offers EPSV and PASV and stores uploads under the root folder (or refuses
// them). It prints "http: PORT" and "ftp: PORT", then a "stored: PATH SIZE" line per
// upload, and runs until it is ended.
//
//   orvo-test-netd --root DIR [--redirect TEXT] [--refuse-upload]
//
// In the redirect text "@FTP@" stands for the FTP server's "127.0.0.1:PORT"; the default
// text is "@FTP@/incoming/" and a line end.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdio>

namespace {

// Runs two small servers in one event loop: the work is done in handlers called when a connection,
// bytes or a close arrive, and nothing waits on a socket. An upload goes through FtpSession as
// EPSV or PASV, a data connection whose bytes gather in memory, STOR, and the close of that
// connection, after which the file is written. HTTP sockets and FTP sessions delete themselves
// once their line closes. Output is flushed line by line, so a process reading it through a pipe
// learns the ports at once.
void say(const QByteArray& line) {
  std::fputs(line.constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// One HTTP connection: the request line is read, the text answered, the line closed.
// Anything that does not begin like a request (a TLS hello, say) is closed at once.
void serveHttp(QTcpSocket* socket, const QByteArray& text) {
  QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, text] {
    // peek leaves the bytes in the socket, so a request that comes in pieces is seen from its
    // start each time until its blank line is there.
    const QByteArray seen = socket->peek(4096);
    if (!seen.isEmpty() && !(seen[0] >= 'A' && seen[0] <= 'Z')) {
      socket->abort();
      return;
    }
    if (!seen.contains("\r\n\r\n")) return;
    socket->readAll();
    socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                  QByteArray::number(text.size()) + "\r\nConnection: close\r\n\r\n" + text);
    // This closes only after the written answer has gone out; abort would drop it.
    socket->disconnectFromHost();
  });
  QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

// One FTP session.
class FtpSession : public QObject {
 public:
  FtpSession(QTcpSocket* control, QString root, bool refuseUpload)
      : control_(control), root_(std::move(root)), refuseUpload_(refuseUpload) {
    // The session owns its control socket and deletes itself when that disconnects, taking the
    // data server along as its child.
    control_->setParent(this);
    connect(control_, &QTcpSocket::readyRead, this, &FtpSession::onCommands);
    connect(control_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    reply("220 orvo-test-netd ready");
  }

 private:
  void reply(const QByteArray& line) { control_->write(line + "\r\n"); }

  void onCommands() {
    // Half a line stays in the socket until the rest comes, and several commands sent at once are
    // taken in order. Only the first blank splits: "STOR a b.txt" has the argument "a b.txt".
    while (control_->canReadLine()) {
      const QByteArray line = control_->readLine().trimmed();
      const qsizetype blank = line.indexOf(' ');
      const QByteArray verb = (blank < 0 ? line : line.left(blank)).toUpper();
      const QByteArray argument = blank < 0 ? QByteArray() : line.mid(blank + 1);
      command(verb, argument);
    }
  }

  void command(const QByteArray& verb, const QByteArray& argument) {
    if (verb == "AUTH") {
      reply("534 TLS is not offered here");
    } else if (verb == "USER") {
      reply("331 Any password will do");
    } else if (verb == "PASS") {
      reply("230 Logged on");
    } else if (verb == "PWD") {
      reply("257 \"/" + cwd_.join('/').toUtf8() + "\"");
    } else if (verb == "CWD") {
      // Folders are not looked up: any path of plain names is entered, and finishUpload creates it
      // when a file arrives.
      if (!enter(argument)) return reply("550 No such folder");
      reply("250 Folder changed");
    } else if (verb == "TYPE") {
      reply("200 Type set to " + argument);
    } else if (verb == "EPSV" || verb == "PASV") {
      openData(verb == "EPSV");
    } else if (verb == "STOR") {
      store(argument);
    } else if (verb == "QUIT") {
      reply("221 Goodbye");
      control_->disconnectFromHost();
    } else {
      reply("502 Not implemented");
    }
  }

  // One folder name; ".." and names with separators are refused.
  static bool isPlainName(const QString& name) {
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\\');
  }

  bool enter(const QByteArray& argument) {
    // The path is built in a copy, so a refused part leaves the folder as it was. From /incoming,
    // "x/y" leads to /incoming/x/y, "/x" to /x, and "/" to the root.
    QStringList path = argument.startsWith('/') ? QStringList() : cwd_;
    for (const QString& part : QString::fromUtf8(argument).split('/', Qt::SkipEmptyParts)) {
      if (!isPlainName(part)) return false;
      path << part;
    }
    cwd_ = path;
    return true;
  }

  void openData(bool extended) {
    dataServer_ = new QTcpServer(this);
    dataServer_->listen(QHostAddress::LocalHost, 0);
    connect(dataServer_, &QTcpServer::newConnection, this, &FtpSession::onData);
    // The system chose the port, so it is known only after listen. PASV sends it as two bytes:
    // 40021 becomes 156,85, since 156 * 256 + 85 = 40021.
    const quint16 port = dataServer_->serverPort();
    if (extended)
      reply("229 Entering Extended Passive Mode (|||" + QByteArray::number(port) + "|)");
    else
      reply("227 Entering Passive Mode (127,0,0,1," + QByteArray::number(port / 256) + "," +
            QByteArray::number(port % 256) + ")");
  }

  void onData() {
    data_ = dataServer_->nextPendingConnection();
    connect(data_, &QTcpSocket::readyRead, this, [this] { received_ += data_->readAll(); });
    connect(data_, &QTcpSocket::disconnected, this, &FtpSession::finishUpload);
  }

  void store(const QByteArray& argument) {
    const QString name = QString::fromUtf8(argument);
    if (refuseUpload_ || !isPlainName(name) || !dataServer_) return reply("553 Upload refused");
    target_ = QDir(root_).filePath(cwd_.isEmpty() ? name : cwd_.join('/') + '/' + name);
    reply("150 Send the file");
    uploading_ = true;
    // The data connection may have come and closed before STOR was handled. finishUpload then
    // returned at the flag and that close is not signalled again, so it is called here, with the
    // flag already set.
    if (data_ && data_->state() != QAbstractSocket::ConnectedState) finishUpload();
  }

  void finishUpload() {
    if (!uploading_) return;
    // Bytes that arrived with the close may still be in the socket.
    if (data_) received_ += data_->readAll();
    uploading_ = false;
    QDir().mkpath(QFileInfo(target_).path());
    QFile file(target_);
    if (!file.open(QIODevice::WriteOnly) || file.write(received_) != received_.size()) {
      reply("451 The file could not be written");
      return;
    }
    // Closed before the line and the 226, so whoever waits for either finds the whole file
    // written.
    file.close();
    say("stored: " + target_.toUtf8() + " " + QByteArray::number(received_.size()));
    received_.clear();
    reply("226 Transfer complete");
  }

  QTcpSocket* control_;
  QString root_;
  bool refuseUpload_;
  // Folder names below root_, outermost first; empty at the root.
  QStringList cwd_;
  QPointer<QTcpServer> dataServer_;
  QPointer<QTcpSocket> data_;
  QByteArray received_;
  QString target_;
  bool uploading_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addOption({"root", "Folder the uploads go to.", "DIR"});
  parser.addOption({"redirect", "What any GET answers (@FTP@: the FTP server).", "TEXT"});
  parser.addOption({"refuse-upload", "Answer every STOR with a refusal."});
  parser.addHelpOption();
  parser.process(app);
  if (!parser.isSet("root")) {
    std::fputs("orvo-test-netd: --root DIR is needed\n", stderr);
    return 2;
  }
  const QString root = parser.value("root");
  const bool refuseUpload = parser.isSet("refuse-upload");

  QTcpServer ftp;
  QTcpServer http;
  if (!ftp.listen(QHostAddress::LocalHost, 0) || !http.listen(QHostAddress::LocalHost, 0)) {
    std::fputs("orvo-test-netd: cannot listen on loopback\n", stderr);
    return 1;
  }
  QByteArray redirect = parser.isSet("redirect") ? parser.value("redirect").toUtf8() : "@FTP@/incoming/\r\n";
  // The marker can be filled in only after ftp listens, as its port is not known before.
  redirect.replace("@FTP@", "127.0.0.1:" + QByteArray::number(ftp.serverPort()));

  // One signal can stand for several waiting connections, so the loop takes them until none is
  // left. The captures by reference hold because main stays in exec while the handlers run.
  QObject::connect(&http, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* socket = http.nextPendingConnection()) serveHttp(socket, redirect);
  });
  QObject::connect(&ftp, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* socket = ftp.nextPendingConnection()) new FtpSession(socket, root, refuseUpload);
  });
  say("http: " + QByteArray::number(http.serverPort()));
  say("ftp: " + QByteArray::number(ftp.serverPort()));
  return app.exec();
}
