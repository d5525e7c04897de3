// "orvo-handheld sync": the line to the desktop, then the sync server on it.
#include <unistd.h>
#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTextStream>
#include <QThread>
#include <cstdio>

#include "handheld/device.h"
#include "handheld/sync_command.h"
#include "handheld/sync_server.h"
#include "modem.h"
#include "wire/channel.h"
#include "wire/link.h"

namespace handheld {

namespace {

const char kSyncHelp[] = R"(orvo-handheld sync: press the sync button
  --serial PATH | --pty | --tcp HOST:PORT     the line to the desktop
  --modem answer | --modem dial:NUMBER        on a serial line: play the desktop's modem,
                                              or dial out through a modem
  --baud N          serial speed (default 115200)
  --line-speed N    hold the line to N baud (also: the device's set-baud)
  --from ADDRESS    with --tcp: connect from this local address
  --wait SECONDS    how long to knock (default 60)
  --timeout SECONDS silence from the desktop that ends the sync (default 120)
)";

// How long a handheld the desktop refused as busy waits before it knocks again.
constexpr int kBusyPauseMs = 250;

struct Options {
  QString serial;
  bool pty = false;
  QString tcpHost;
  quint16 tcpPort = 0;
  QString from;
  QString modem;  // "", "answer" or "dial:NUMBER"
  int baud = 115200;
  int lineSpeed = 0;
  int waitSeconds = 60;
  int timeoutSeconds = 120;
};

void say(const QString& text) {
  QTextStream out(stdout);
  out << text << Qt::endl;
}

int usage(const QString& why) {
  QTextStream err(stderr);
  err << "orvo-handheld sync: " << why << "\n" << kSyncHelp;
  return 2;
}

bool number(const QString& text, int low, int high, int* out) {
  bool ok = false;
  const int v = text.toInt(&ok);
  if (!ok || v < low || v > high) return false;
  *out = v;
  return true;
}

// Parses the words; an empty result means they were good.
QString parse(const QStringList& args, Options* o) {
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    const bool hasValue = i + 1 < args.size();
    const QString value = hasValue ? args[i + 1] : QString();
    if (a == "--pty") {
      o->pty = true;
      continue;
    }
    if (!hasValue) return QStringLiteral("%1 needs a value").arg(a);
    ++i;
    if (a == "--serial") {
      o->serial = value;
    } else if (a == "--tcp") {
      const int colon = value.lastIndexOf(':');
      int port = 0;
      if (colon <= 0 || !number(value.mid(colon + 1), 1, 65535, &port))
        return QStringLiteral("--tcp wants HOST:PORT");
      o->tcpHost = value.left(colon);
      o->tcpPort = static_cast<quint16>(port);
    } else if (a == "--from") {
      if (QHostAddress(value).isNull()) return QStringLiteral("--from wants a local address");
      o->from = value;
    } else if (a == "--modem") {
      const bool dial = value.startsWith("dial:") && value.size() > 5;
      if (value != "answer" && !dial) return QStringLiteral("--modem wants answer or dial:NUMBER");
      // The number goes to the modem as it is: only dialling characters.
      if (dial) {
        for (const QChar c : value.mid(5)) {
          if (!QStringLiteral("0123456789*#,PTWpw+ ").contains(c))
            return QStringLiteral("bad number for --modem dial");
        }
      }
      o->modem = value;
    } else if (a == "--baud") {
      if (!number(value, 50, 4000000, &o->baud)) return QStringLiteral("bad --baud");
    } else if (a == "--line-speed") {
      if (!number(value, 0, 4000000, &o->lineSpeed)) return QStringLiteral("bad --line-speed");
    } else if (a == "--wait") {
      if (!number(value, 1, 86400, &o->waitSeconds)) return QStringLiteral("bad --wait");
    } else if (a == "--timeout") {
      if (!number(value, 1, 86400, &o->timeoutSeconds)) return QStringLiteral("bad --timeout");
    } else {
      return QStringLiteral("unknown option %1").arg(a);
    }
  }
  const int lines = (o->serial.isEmpty() ? 0 : 1) + (o->pty ? 1 : 0) + (o->tcpHost.isEmpty() ? 0 : 1);
  if (lines != 1) return QStringLiteral("give one of --serial, --pty, --tcp");
  if (!o->modem.isEmpty() && !o->tcpHost.isEmpty()) return QStringLiteral("--modem needs a serial line");
  if (!o->from.isEmpty() && o->tcpHost.isEmpty()) return QStringLiteral("--from needs --tcp");
  return {};
}

int finish(SyncServer& server, SyncServer::Outcome outcome, Device& device) {
  const auto& c = server.counters();
  say(QStringLiteral("sync: %1 (%2 requests, %3 bytes in, %4 bytes out)")
          .arg(server.describe())
          .arg(server.callCount())
          .arg(c.bytesIn)
          .arg(c.bytesOut));
  // A crash keeps nothing that was not kept already, as a handheld whose power went.
  if (outcome == SyncServer::Outcome::NotSaved || outcome == SyncServer::Outcome::Crashed) return 1;
  // A completed sync was saved before its end was answered; after a failed one what the
  // desktop changed stays changed. One that changed nothing (refused, say) leaves the
  // device's files alone.
  QString error;
  if (device.isModified() && !device.save(&error)) {
    QTextStream(stderr) << "orvo-handheld sync: the device could not be saved: " << error << Qt::endl;
    return 1;
  }
  return outcome == SyncServer::Outcome::Completed ? 0 : 1;
}

SyncServerOptions serverOptions(const Options& o) {
  SyncServerOptions so;
  so.saveAtEndOfSync = true;
  so.saveEachChange = true;
  so.knockTotalMs = o.waitSeconds * 1000;
  so.idleTimeoutMs = o.timeoutSeconds * 1000;
  so.lineSpeed = o.lineSpeed;
  return so;
}

// Runs the server on a line, with the modem part around it when asked.
int serve(Device& device, wire::Channel& line, const Options& o, std::function<void()> onConnected) {
  SyncServerOptions so = serverOptions(o);
  so.onConnected = std::move(onConnected);
  if (!o.modem.isEmpty()) {
    QString why;
    const bool up = o.modem == "answer"
                        ? playAnsweringModem(line, o.waitSeconds * 1000, &why)
                        : dialThroughModem(line, o.modem.mid(5).toLatin1(), o.waitSeconds * 1000, &why);
    if (!up) {
      say(QStringLiteral("sync: %1").arg(why));
      return 1;
    }
  }
  SyncServer server(device, line, so);
  const auto outcome = server.run();
  if (o.modem == "answer") hangUpAsModem(line);
  return finish(server, outcome, device);
}

// Over TCP a desktop that does not listen yet (its manager still starting) or is busy
// with another operation is knocked at again until the wait is over, as on a cable; any
// other failure ends at once.
int syncOverTcp(Device& device, const Options& o) {
  QElapsedTimer knocking;
  knocking.start();
  const qint64 waitMs = qint64(o.waitSeconds) * 1000;
  bool toldNotListening = false;
  bool toldBusy = false;
  for (;;) {
    QTcpSocket socket;
    for (;;) {
      if (!o.from.isEmpty() && !socket.bind(QHostAddress(o.from))) {
        say(QStringLiteral("sync: cannot connect from %1: %2").arg(o.from, socket.errorString()));
        return 1;
      }
      socket.connectToHost(o.tcpHost, o.tcpPort);
      if (socket.waitForConnected(int(qMax<qint64>(1, waitMs - knocking.elapsed())))) break;
      if (socket.error() != QAbstractSocket::ConnectionRefusedError || knocking.elapsed() + 100 >= waitMs) {
        say(QStringLiteral("sync: cannot reach %1:%2: %3")
                .arg(o.tcpHost)
                .arg(o.tcpPort)
                .arg(socket.errorString()));
        return 1;
      }
      if (!toldNotListening) {
        say(QStringLiteral("sync: %1:%2 does not answer yet: knocking until the wait is over")
                .arg(o.tcpHost)
                .arg(o.tcpPort));
        toldNotListening = true;
      }
      socket.abort();
      QThread::msleep(100);
    }
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    wire::IODeviceChannel line(&socket);
    SyncServerOptions so = serverOptions(o);
    so.networkHandshake = true;
    so.knockTotalMs = int(qMax<qint64>(1, waitMs - knocking.elapsed()));
    SyncServer server(device, line, so);
    const auto outcome = server.run();
    const bool busy = outcome == SyncServer::Outcome::Refused &&
                      server.refusalCode() == static_cast<uint32_t>(wire::linkerr::kBusy);
    if (!busy || knocking.elapsed() + kBusyPauseMs >= waitMs) return finish(server, outcome, device);
    if (!toldBusy) {
      say(QStringLiteral("sync: the desktop is busy: knocking until the wait is over"));
      toldBusy = true;
    }
    socket.abort();
    QThread::msleep(kBusyPauseMs);
  }
}

}  // namespace

int runSyncCommand(const QStringList& args, Device& device) {
  if (args.contains("--help") || args.contains("-h")) {
    fputs(kSyncHelp, stdout);
    return 0;
  }
  Options o;
  if (const QString why = parse(args, &o); !why.isEmpty()) return usage(why);

  if (o.pty) {
    const std::optional<wire::PseudoTerminal> terminal = wire::openRawPseudoTerminal();
    if (!terminal) {
      say(QStringLiteral("sync: no pseudo-terminal could be made"));
      return 1;
    }
    int slave = terminal->slave;
    say(QStringLiteral("pty: %1").arg(terminal->name));
    wire::FdChannel line(terminal->master, true, false);
    // The slave side stays open here while knocking (a pseudo-terminal nobody holds
    // reads as hung up); once the desktop holds it, closing it lets a hang-up show.
    const int result = serve(device, line, o, [&slave] {
      if (slave >= 0) ::close(slave);
      slave = -1;
    });
    if (slave >= 0) ::close(slave);
    return result;
  }

  if (!o.serial.isEmpty()) {
    QSerialPort port;
    port.setPortName(o.serial);
    if (!port.open(QIODevice::ReadWrite)) {
      say(QStringLiteral("sync: cannot open %1: %2").arg(o.serial, port.errorString()));
      return 1;
    }
    port.setBaudRate(o.baud);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    port.clearError();
    wire::IODeviceChannel line(&port);
    return serve(device, line, o, {});
  }

  return syncOverTcp(device, o);
}

}  // namespace handheld
