// The other program of the IPC tests. Modes:
//   serve <class> [title]   answers the messages of ipc_peer.h; prints "ready"
//   hang <class>            takes the name, prints "ready", then never reads a message
//   send <class> <msg> <w> <l> [timeout]   prints "answer <n>" or "none <why>"
//   find-as-other-user <class>             (as root) drops to uid 65534 and looks
#include <unistd.h>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <cstdio>

#include "ipc_peer.h"
#include "platform/ipc.h"

namespace {

using platform::LPARAM;
using platform::LRESULT;
using platform::WPARAM;

void say(const QString& line) {
  std::printf("%s\n", qPrintable(line));
  std::fflush(stdout);
}

class Peer : public platform::MessageTarget {
 public:
  LRESULT OnMessage(uint32_t msg, WPARAM w, LPARAM l) override {
    switch (msg) {
      case ipcpeer::kPresence:
        return w == 0 ? LRESULT(ipcpeer::kPresence) : -1;
      case ipcpeer::kEcho:
        return LRESULT(w) + l;
      case ipcpeer::kRecord:
        say(QStringLiteral("posted %1 %2").arg(w).arg(l));
        return 0;
      case ipcpeer::kSlow:
        QThread::msleep(static_cast<unsigned long>(w));
        return 7;
      case ipcpeer::kQuit:
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        return 0;
      case ipcpeer::kNotAccepted:
        say(QStringLiteral("not-accepted message delivered"));
        return 99;
      case platform::WM_COPYDATA: {
        const auto* cds = reinterpret_cast<const platform::CopyDataStruct*>(l);
        const QByteArray bytes(static_cast<const char*>(cds->lpData), cds->cbData);
        say(QStringLiteral("copydata %1 %2").arg(cds->dwData).arg(QString::fromLatin1(bytes.toHex())));
        // The install tool's answer: 1 for an empty text, else 0.
        return bytes.isEmpty() || bytes == QByteArray(1, '\0') ? 1 : 0;
      }
    }
    return 0;
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() < 2) return 3;
  const QString mode = args[0];
  Peer peer;
  platform::WindowEndpoint endpoint(&peer, {ipcpeer::kPresence, ipcpeer::kEcho, ipcpeer::kRecord,
                                            ipcpeer::kSlow, ipcpeer::kQuit, platform::WM_COPYDATA});
  if (mode == "serve" || mode == "hang") {
    if (!endpoint.listen(args[1], args.value(2))) {
      say("refused " + endpoint.errorString());
      return 1;
    }
    say("ready");
    if (mode == "hang") {
      // Alive, holding the name, and never looking at its messages.
      QThread::sleep(600);
      return 0;
    }
    return app.exec();
  }
  if (mode == "send" && args.size() >= 5) {
    const platform::RemoteWindow window = platform::FindWindow(args[1]);
    QString error;
    const auto answer = platform::SendMessage(window, args[2].toUInt(nullptr, 0), args[3].toULongLong(),
                                              args[4].toLongLong(), args.value(5, "5000").toInt(), &error);
    say(answer ? QStringLiteral("answer %1").arg(*answer) : "none " + error);
    return 0;
  }
  if (mode == "find-as-other-user") {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
      say("cannot change user");
      return 2;
    }
    say(platform::FindWindow(args[1]) ? "found" : "not found");
    return 0;
  }
  return 3;
}
