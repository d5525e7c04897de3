// orvo-regservice: the registration service's modem side for tests. It plays a Hayes
// modem on a pseudo-terminal or on a network connection ("AT" answers OK, "ATDT"
// connects at 9600; in a call only "+++" between pauses is heard, after which "AT"
// answers OK and "ATH" hangs up), with --x25 the X.25 network's logon (greeting,
// "password", "active", "connected", checking the user id and password that arrive), then
// the service's side of the packet exchange on the wizard's own packet code, as the side
// that opens it: the type, header and record packets in (numbered 2, 1 and 3: the type
// and record packets are the second and third of the wizard's packet, the header packet
// the first of its own), one answer packet out. It writes the fields of the record it
// received as "TAG:value" lines and ends with 0 once the wizard hung up (6 when a packet
// came with another number).
//
//   orvo-regservice (--pty | --tcp HOST:PORT) [--x25 USER:PASSWORD] [--answer FILE]
//                   [--received FILE] [--fault NAME]
//
// --pty prints "pty: PATH"; --tcp listens on HOST:PORT (port 0: any free one), prints
// "tcp: PORT" and serves the first connection. Answer file lines: "COMMAND CONTROL VALUE"
// (SETF's value gets its length byte), or "HEX" and the record's bytes in hexadecimal.
// Faults: busy, no-answer, no-dialtone, silent (no answer to the dial), nak-first (the
// first data packet is refused once), duplicate-answer (the answer is sent twice),
// drop-after-header (the line ends), drop-carrier (after the header the carrier goes:
// "NO CARRIER", and the modem is back in command mode), oversize-length and short-body (a
// broken answer goes before the good one), bad-answer-record (a record whose length runs
// past the packet ends the answer).
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtEndian>
#include <cstdio>
#include <functional>
#include <memory>

#include <regwizard/data/fieldlist.h>
#include <regwizard/enginecore/context.h>
#include <regwizard/submitcore/commdevice.h>
#include <regwizard/submitcore/exchanger.h>
#include <regwizard/submitcore/packet.h>
#include <wire/channel.h>

using namespace regwizard;

namespace {

void say(const QByteArray& line) {
  std::fputs(line.constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// The line as the modem's side sees it.
class Line {
 public:
  explicit Line(wire::Channel& channel) : channel_(channel) {}
  void send(const QByteArray& bytes) { channel_.write(bytes.constData(), bytes.size()); }
  // The next text ended by a carriage return (or "+++"), or null when the line is gone
  // or nothing came within the time.
  QByteArray command(int seconds = 120) {
    for (int waited = 0;;) {
      const qsizetype cr = pending_.indexOf('\r');
      if (pending_.startsWith("+++")) return take(3);
      if (cr >= 0) return take(cr + 1).chopped(1);
      char buffer[256];
      const qsizetype n = channel_.read(buffer, sizeof buffer, 1000);
      if (n < 0) return {};
      if (n == 0 && ++waited > seconds) return {};
      pending_.append(buffer, n);
    }
  }
  // What has come but was not taken (handed to the exchange's device).
  QByteArray rest() { return take(pending_.size()); }

 private:
  QByteArray take(qsizetype n) {
    const QByteArray taken = pending_.left(n);
    pending_.remove(0, n);
    return taken;
  }
  wire::Channel& channel_;
  QByteArray pending_;
};

// Modem commands until a dial connects (true) or the line ends (false).
bool dialled(Line& line, const QString& fault) {
  for (;;) {
    const QByteArray command = line.command();
    if (command.isNull()) return false;
    const QByteArray upper = command.trimmed().toUpper();
    if (!upper.startsWith("AT")) continue;
    // The dial command may follow settings on the same line ("ATE0Q0DT...").
    qsizetype dial = upper.indexOf("DT");
    if (dial < 0) dial = upper.indexOf("DP");
    if (dial < 0) {
      line.send("\r\nOK\r\n");
      continue;
    }
    say("dialled: " + command.trimmed().mid(dial + 2));
    if (fault == "busy") {
      line.send("\r\nBUSY\r\n");
    } else if (fault == "no-answer") {
      line.send("\r\nNO ANSWER\r\n");
    } else if (fault == "no-dialtone") {
      line.send("\r\nNO DIALTONE\r\n");
    } else if (fault != "silent") {
      line.send("\r\nCONNECT 9600\r\n");
      return true;
    }
  }
}

// The network's side of the logon; false when what arrives is not what it expects.
bool x25Logon(Line& line, const QByteArray& user, const QByteArray& password) {
  if (line.command() != "...") return false;
  line.send("\r\nENROLNET\r\n");
  if (line.command() != "NUI " + user) {
    say("x25: wrong user id");
    return false;
  }
  line.send("\r\npassword: ");
  if (line.command() != password) {
    say("x25: wrong password");
    return false;
  }
  line.send("\r\nactive\r\n");
  for (const char* expected : {"PROF 3", "SET 6:1,4:2", "SET 2:0", "31105550147"})
    if (line.command() != expected) return false;
  line.send("\r\nconnected\r\n");
  say("x25: logged on");
  return true;
}

QByteArray answerRecord(const QByteArray& command, const QByteArray& control, const QByteArray& value) {
  QByteArray body = control.leftJustified(4, ' ', true);
  body += command == "SETF" ? char(value.size()) + value : value;
  QByteArray record = command.leftJustified(4, ' ', true);
  char length[4];
  qToBigEndian<uint32_t>(uint32_t(body.size()), length);
  return record + QByteArray(length, 4) + body;
}

QByteArray answerPayload(const QString& path, const QString& fault) {
  QByteArray payload;
  QFile file(path);
  if (!path.isEmpty() && file.open(QIODevice::ReadOnly)) {
    for (const QByteArray& raw : file.readAll().split('\n')) {
      const QByteArray line = raw.trimmed();
      if (line.isEmpty()) continue;
      if (line.startsWith("HEX ")) {
        payload += QByteArray::fromHex(line.mid(4));
        continue;
      }
      const QList<QByteArray> words = line.split(' ');
      const QByteArray value =
          words.size() > 2 ? line.mid(words[0].size() + words[1].size() + 2) : QByteArray();
      payload += answerRecord(words.value(0), words.value(1), value);
    }
  }
  if (fault == "bad-answer-record") payload += QByteArray("SETF\x00\x00\x10\x00LNAM", 12);
  return payload;
}

// `called` runs once the wizard's dial connected.
int serve(wire::Channel& channel, const QCommandLineParser& options, const std::function<void()>& called) {
  const QString fault = options.value("fault");
  bool sequencesRight = true;
  auto checkSequence = [&](const submit::Packet& packet, int expected, const char* what) {
    if (packet.sequence() == expected) return;
    say(QByteArray("wrong sequence: the ") + what + " packet has " + QByteArray::number(packet.sequence()) +
        ", not " + QByteArray::number(expected));
    sequencesRight = false;
  };
  Line line(channel);
  if (!dialled(line, fault)) return 2;
  called();
  if (options.isSet("x25")) {
    const QString logon = options.value("x25");
    if (!x25Logon(line, logon.section(':', 0, 0).toLatin1(), logon.section(':', 1).toLatin1())) return 3;
  }

  engine::CoreContext context;
  submit::SerialDevice device(context);
  device.attach(&channel);
  submit::PacketExchanger exchanger(device, true);
  data::FieldList received;
  try {
    exchanger.start();
    submit::Packet packet;
    if (fault == "nak-first") {
      exchanger.receive(packet, false, true, 0);
      exchanger.sendNak();
    }
    exchanger.receive(packet, true, true, 0);
    checkSequence(packet, 2, "type");
    submit::readFields(packet, nullptr, &received, 0);
    exchanger.receive(packet, true, true, 0);
    checkSequence(packet, 1, "header");
    if (fault == "drop-after-header") {
      say("dropped after the header");
      return 4;
    }
    if (fault == "drop-carrier") {
      line.send("\r\nNO CARRIER\r\n");
      say("carrier dropped after the header");
      // Back in command mode until the wizard lets go of the line.
      for (QByteArray command = line.command(); !command.isNull(); command = line.command())
        if (command.trimmed().toUpper().startsWith("AT")) line.send("\r\nOK\r\n");
      return 7;
    }
    exchanger.receive(packet, true, true, 0);
    checkSequence(packet, 3, "record");
    data::FieldList record;
    submit::readFields(packet, nullptr, &record, 0);
    received.merge(record);

    submit::Packet answer;
    answer.append(answerPayload(options.value("answer"), fault));
    answer.finish();
    QByteArray bytes = answer.bytes().toByteArray();
    if (fault == "oversize-length") qToBigEndian<uint32_t>(0xFFFFFFF0u, bytes.data() + 2);
    if (fault == "short-body") bytes.chop(3);
    // A broken answer first; the good one follows as a resend would.
    if (fault == "oversize-length" || fault == "short-body") channel.write(bytes.constData(), bytes.size());
    exchanger.send(answer);
    if (fault == "duplicate-answer") exchanger.send(answer);
  } catch (const submit::CommFailure&) {
    say("exchange failed");
  }

  if (options.isSet("received")) {
    QFile out(options.value("received"));
    if (out.open(QIODevice::WriteOnly))
      for (const data::Field& field : received) out.write(field.tag() + ":" + field.value() + "\n");
  }
  say("received: " + QByteArray::number(received.count()) + " fields");
  // The wizard hangs up: "+++" brings the modem back to command mode, then "ATH".
  bool commandMode = false;
  for (;;) {
    const QByteArray command = line.command(30);
    if (command.isNull()) return 5;
    if (command == "+++") commandMode = true;
    if (!commandMode) continue;  // in a call, anything else is data
    if (command == "+++" || command.trimmed().toUpper().startsWith("AT")) line.send("\r\nOK\r\n");
    const QByteArray upper = command.trimmed().toUpper();
    if (upper.startsWith("ATH") || upper.startsWith("ATE0Q0H")) {
      say("hung up");
      return sequencesRight ? 0 : 6;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addOption({"pty", "Play the modem on a new pseudo-terminal."});
  parser.addOption({"tcp", "Play the modem on the first connection to HOST:PORT.", "HOST:PORT"});
  parser.addOption({"x25", "Run the X.25 logon, expecting this user id and password.", "USER:PASSWORD"});
  parser.addOption({"answer", "The answer records.", "FILE"});
  parser.addOption({"received", "Where the received fields go.", "FILE"});
  parser.addOption({"fault", "A fault to play.", "NAME"});
  parser.addHelpOption();
  parser.process(app);
  if (parser.isSet("pty") == parser.isSet("tcp")) {
    std::fputs("orvo-regservice: give one of --pty and --tcp HOST:PORT\n", stderr);
    return 2;
  }
  if (parser.isSet("tcp")) {
    const QString address = parser.value("tcp");
    const qsizetype colon = address.lastIndexOf(':');
    bool numeric = false;
    const int port = colon > 0 ? address.mid(colon + 1).toInt(&numeric) : -1;
    QTcpServer server;
    if (!numeric || port < 0 || port > 65535 ||
        !server.listen(QHostAddress(address.left(colon)), quint16(port))) {
      std::fprintf(stderr, "orvo-regservice: cannot listen on %s\n", qPrintable(address));
      return 1;
    }
    say("tcp: " + QByteArray::number(server.serverPort()));
    if (!server.waitForNewConnection(60000)) {
      std::fputs("orvo-regservice: nobody called\n", stderr);
      return 1;
    }
    const std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
    server.close();
    wire::IODeviceChannel channel(socket.get());
    return serve(channel, parser, [] {});
  }
  const std::optional<wire::PseudoTerminal> terminal = wire::openRawPseudoTerminal();
  if (!terminal) {
    std::fputs("orvo-regservice: no pseudo-terminal could be made\n", stderr);
    return 1;
  }
  say("pty: " + terminal->name.toLocal8Bit());
  wire::FdChannel channel(terminal->master, true, false);
  // The slave side stays open here until the wizard holds the line (a terminal nobody
  // holds reads as hung up); from then on the wizard letting go ends the line here.
  int slave = terminal->slave;
  const auto letGo = [&slave] {
    if (slave >= 0) ::close(slave);
    slave = -1;
  };
  const int result = serve(channel, parser, letGo);
  letGo();
  return result;
}
