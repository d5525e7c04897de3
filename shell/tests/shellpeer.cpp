// The other programs of the desktop's process tests. Modes:
//   manager idle|busy|hang   listens as the synchronisation manager ("Albatross"): answers
//                            presence, says whether an operation runs (busy), and ends on
//                            the close request, printing "close"; "hang" takes the name and
//                            never reads a message. Prints "ready" once it listens.
//   send <msg> <w> <l>       sends a message to the desktop's window ("Gull RX-7") and
//                            prints "answer <n>", or "none" when nothing answered
//   argv <file> [args...]    writes its arguments, one a line, into <file>
//   (no arguments)           as "manager idle", started by the desktop from
//                            Core\VexlinkPath; its lines also go to $SHELL_PEER_LOG
#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <cstdio>

#include "deskcore/deskmessages.h"
#include "platform/ipc.h"

namespace {

void say(const QString& line) {
  std::printf("%s\n", qPrintable(line));
  std::fflush(stdout);
  if (qEnvironmentVariableIsSet("SHELL_PEER_LOG")) {
    QFile log(qEnvironmentVariable("SHELL_PEER_LOG"));
    if (log.open(QIODevice::Append)) log.write(line.toUtf8() + '\n');
  }
}

class FakeManager : public platform::MessageTarget {
 public:
  explicit FakeManager(bool busy) : m_busy(busy) {}
  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM w, platform::LPARAM) override {
    if (msg != WM_VEXLINK_CONTROL) return -1;
    switch (w) {
      case 0:
        return platform::LRESULT(WM_VEXLINK_CONTROL);
      case 1:
        say(QStringLiteral("close"));
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        return platform::LRESULT(WM_VEXLINK_CONTROL);
      case 2:
        return m_busy ? -1 : 0;
      default:
        say(QStringLiteral("request %1").arg(w));
        return 0;
    }
  }

 private:
  bool m_busy;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  if (args.isEmpty()) args = QStringList{QStringLiteral("manager"), QStringLiteral("idle")};
  const QString mode = args.value(0);
  if (mode == QLatin1String("manager") && args.size() == 2) {
    FakeManager manager(args[1] == QLatin1String("busy"));
    platform::WindowEndpoint endpoint(&manager, {WM_VEXLINK_CONTROL});
    if (!endpoint.listen(QStringLiteral("Albatross"))) {
      say("refused " + endpoint.errorString());
      return 1;
    }
    say(QStringLiteral("ready"));
    if (args[1] == QLatin1String("hang")) {
      QThread::sleep(600);
      return 0;
    }
    return app.exec();
  }
  if (mode == QLatin1String("send") && args.size() == 4) {
    const platform::RemoteWindow desktop = platform::FindWindow(QStringLiteral("Gull RX-7"));
    const auto answer = desktop ? platform::SendMessage(desktop, args[1].toUInt(nullptr, 0),
                                                        args[2].toLongLong(), args[3].toLongLong())
                                : std::nullopt;
    say(answer ? QStringLiteral("answer %1").arg(*answer) : QStringLiteral("none"));
    return 0;
  }
  if (mode == QLatin1String("argv") && args.size() >= 2) {
    QFile file(args[1]);
    if (!file.open(QIODevice::WriteOnly)) return 2;
    for (const QString& argument : args.mid(2)) file.write(argument.toUtf8() + '\n');
    return 0;
  }
  return 3;
}
