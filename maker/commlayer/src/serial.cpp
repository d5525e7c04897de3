// The local serial transport and the modem transport: a serial line on which the
// handheld knocks with wake-up frames (after the modem has connected, for the modem).
#include <QElapsedTimer>
#include <QSerialPort>
#include <QThread>

#include "commlayer/commlayer.h"
#include "knock.h"
#include "settings.h"
#include "wire/channel.h"
#include "wire/frame.h"
#include "wire/link.h"

namespace {

// Shared part of the direct and modem transports. OpenFirst makes the port object, OpenSecond
// opens it and builds the channel on it, a derived WakeUpTest sets woken_ and Accept uses that up
// to start the conversation. The channel keeps a raw pointer to the port, so port_ must outlive
// channel_.
class SerialTransport : public CTransportBase {
 public:
  SerialTransport(QString port, int baud, const char* what)
      : portName_(std::move(port)), baud_(baud), what_(what) {}
  ~SerialTransport() override { closePort(); }

  int OpenFirst() override {
    if (portName_.isEmpty()) {
      setErrorText(QStringLiteral("No %1 port is set.").arg(QLatin1String(what_)));
      return -1;
    }
    port_ = std::make_unique<QSerialPort>();
    port_->setPortName(portName_);
    return 0;
  }

  // Needs OpenFirst before it, which creates port_. The line is set up after opening, and the
  // error state cleared last, so that nothing left from the set-up is taken by readNow for a
  // failure of its first read.
  int OpenSecond() override {
    if (!port_) return -1;
    if (!port_->open(QIODevice::ReadWrite)) {
      setErrorText(QStringLiteral("The %1 port %2 cannot be opened: %3")
                       .arg(QLatin1String(what_), portName_, port_->errorString()));
      return -1;
    }
    port_->setBaudRate(commlayer::effectiveBaud(baud_));
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    port_->clearError();
    channel_ = std::make_unique<wire::IODeviceChannel>(port_.get());
    trace(QStringLiteral("%1 port %2 open at %3 baud.")
              .arg(QLatin1String(what_), portName_)
              .arg(commlayer::effectiveBaud(baud_)));
    return 0;
  }

  // A knock is good for one Accept: woken_ is cleared first, so a second call gives -1 until a new
  // wake-up frame has come. The queued knocks go before the acknowledgement is sent, because bytes
  // after it belong to the conversation.
  int Accept() override {
    if (!woken_ || !channel_) return -1;
    woken_ = false;
    scanner_.clear();
    drain();
    return startConversation(channel_.get());
  }

  int ActivityTest() override {
    if (!port_ || !port_->isOpen()) return 0;
    if (port_->bytesAvailable() > 0) return 1;
    // A zero wait lets the port fetch what the system already holds, even when no event loop is
    // running. Nothing is consumed here, so the bytes stay for the next reader.
    port_->waitForReadyRead(0);
    return port_->bytesAvailable() > 0 ? 1 : 0;
  }

 protected:
  // What has arrived, without waiting. False when the port has failed.
  bool readNow(QByteArray* out) {
    out->clear();
    if (!port_ || !port_->isOpen()) return false;
    if (port_->bytesAvailable() <= 0) port_->waitForReadyRead(0);
    *out = port_->readAll();
    const auto err = port_->error();
    // Just these two errors mean the port is gone. Others, such as the timeout a zero wait leaves
    // behind, are cleared below so they do not stick. The error text is built before close().
    if (err == QSerialPort::ResourceError || err == QSerialPort::NotOpenError) {
      setErrorText(QStringLiteral("The %1 port %2 failed: %3")
                       .arg(QLatin1String(what_), portName_, port_->errorString()));
      port_->close();
      return false;
    }
    if (err != QSerialPort::NoError) port_->clearError();
    return true;
  }

  // Looks for a wake-up frame among the bytes.
  bool scanForWakeUp(const char* data, qsizetype size) {
    if (!scanner_.feed(data, size)) return false;
    woken_ = true;
    trace(QStringLiteral("Wake-up received on %1.").arg(portName_));
    return true;
  }

  // Drops the knocks still queued on the line.
  void drain() {
    QByteArray junk;
    readNow(&junk);
  }

  bool writeText(const QByteArray& text) {
    if (!port_ || !port_->isOpen()) return false;
    if (port_->write(text) != text.size()) return false;
    // The wait also returns false when nothing is left to write, so an empty write buffer counts
    // as success.
    return port_->waitForBytesWritten(2000) || port_->bytesToWrite() == 0;
  }

  // The order matters: the conversation ends while channel and port still exist, then the channel
  // goes, since it points at the port.
  void closePort() {
    endConversation();
    channel_.reset();
    if (port_ && port_->isOpen()) port_->close();
  }

  QString portName_;
  int baud_;
  const char* what_;
  std::unique_ptr<QSerialPort> port_;
  std::unique_ptr<wire::IODeviceChannel> channel_;
  commlayer::KnockScanner scanner_;
  // Set by scanForWakeUp; cleared by Accept and by Close.
  bool woken_ = false;
};

class LocalSerialTransport : public SerialTransport {
 public:
  LocalSerialTransport(QString port, int baud) : SerialTransport(std::move(port), baud, "serial") {}

  // The port stays open for the next knock. Bytes left over from the ended conversation are
  // dropped, so WakeUpTest does not scan them.
  int Close() override {
    endConversation();
    woken_ = false;
    scanner_.clear();
    drain();
    return 0;
  }

  // 0 means woken, and repeated calls keep giving 0 until Accept or Close. A failed port gives 1
  // like a silent line, but leaves an error text.
  int WakeUpTest() override {
    if (woken_) return 0;
    QByteArray bytes;
    if (!readNow(&bytes) || bytes.isEmpty()) return 1;
    return scanForWakeUp(bytes.constData(), bytes.size()) ? 0 : 1;
  }
};

// A modem on a serial line: initialised with the setup string when opened; a ring is
// answered (ATA), and after CONNECT the handheld knocks as on a direct line.
class ModemTransport : public SerialTransport {
 public:
  ModemTransport(QString port, int baud, QByteArray init)
      : SerialTransport(std::move(port), baud, "modem"), init_(std::move(init)) {}

  int OpenSecond() override {
    if (int r = SerialTransport::OpenSecond(); r != 0) return r;
    QByteArray command = init_;
    // A stored "&F" goes out as "AT&F" and an empty string as plain "AT", while "ats0=1" is sent
    // as it stands.
    if (!command.toUpper().startsWith("AT")) command.prepend("AT");
    if (!writeText(command + "\r") || !waitForLine({"OK"}, 3000)) {
      setErrorText(QStringLiteral("The modem on %1 does not answer.").arg(portName_));
      closePort();
      return -1;
    }
    trace(QStringLiteral("Modem on %1 ready.").arg(portName_));
    state_ = State::Idle;
    return 0;
  }

  int Close() override {
    endConversation();
    // Hanging up sleeps 2.3 seconds in all, so it is skipped when no call is up. It follows
    // endConversation, so the link has let go of the line before the modem commands go out.
    if (state_ != State::Idle) hangUp();
    woken_ = false;
    scanner_.clear();
    line_.clear();
    state_ = State::Idle;
    return 0;
  }

  int WakeUpTest() override {
    if (woken_) return 0;
    QByteArray bytes;
    if (!readNow(&bytes)) return 1;
    qsizetype at = 0;
    // Bytes are text lines until CONNECT and the handheld's data after it, even within one read.
    // For "CONNECT 9600\r\n" plus a frame the loop stops with at = 13, just behind the '\r', and
    // the '\n' and the frame go to the scanner.
    while (at < bytes.size() && state_ != State::Connected) {
      const char c = bytes[at++];
      if (c != '\r' && c != '\n') {
        // Noise without line ends cannot grow the buffer: what exceeds 256 bytes is dropped until
        // the next line end.
        if (line_.size() < 256) line_.append(c);
        continue;
      }
      const QByteArray line = line_.trimmed();
      line_.clear();
      if (!line.isEmpty()) onLine(line);
    }
    if (state_ == State::Answering && since_.hasExpired(60000)) {
      trace(QStringLiteral("Modem: no connection after answering."));
      hangUp();
    }
    if (state_ != State::Connected) return 1;
    if (at < bytes.size()) {
      const QByteArray rest = bytes.mid(at);
      if (rest.contains("NO CARRIER")) {
        trace(QStringLiteral("Modem: the line was dropped."));
        // The modem has hung up by itself, so the state changes without hangUp and its pauses.
        state_ = State::Idle;
        scanner_.clear();
        return 1;
      }
      if (scanForWakeUp(rest.constData(), rest.size())) return 0;
    }
    // Counted from CONNECT, where onLine restarts the timer. Checked after the scan, so a knock in
    // this very read still wins.
    if (since_.hasExpired(30000)) {
      trace(QStringLiteral("Modem: connected, but no handheld knocked."));
      hangUp();
    }
    return 1;
  }

 private:
  enum class State { Idle, Answering, Connected };

  void onLine(const QByteArray& line) {
    // Further RINGs while answering are ignored, so ATA goes out once per call. CONNECT is taken
    // in any state, as a modem set to S0=1 answers without ATA.
    if (line == "RING" && state_ == State::Idle) {
      trace(QStringLiteral("Modem: RING, answering."));
      writeText("ATA\r");
      state_ = State::Answering;
      since_.start();
    } else if (line.startsWith("CONNECT")) {
      trace(QStringLiteral("Modem: %1.").arg(QString::fromLatin1(line)));
      state_ = State::Connected;
      since_.start();
      scanner_.clear();
    } else if (state_ == State::Answering &&
               (line == "NO CARRIER" || line == "BUSY" || line == "NO ANSWER" || line == "ERROR")) {
      trace(QStringLiteral("Modem: %1.").arg(QString::fromLatin1(line)));
      state_ = State::Idle;
    }
  }

  bool waitForLine(std::initializer_list<const char*> wanted, int ms) {
    QElapsedTimer t;
    t.start();
    QByteArray text;
    while (!t.hasExpired(ms)) {
      if (port_->bytesAvailable() <= 0) port_->waitForReadyRead(50);
      text += port_->readAll();
      // All text so far is split again in every round, so an "OK" that arrives in two reads still
      // matches. With command echo, "AT\r\r\nOK\r\n" yields the piece "\nOK", which trims to "OK".
      for (const QByteArray& l : text.split('\r')) {
        for (const char* w : wanted) {
          if (l.trimmed() == w) return true;
        }
      }
      if (!port_->isOpen()) return false;
    }
    return false;
  }

  // Back to command mode after a guard time, then hang up.
  void hangUp() {
    // The modem takes "+++" as an escape only with silence around it, by default one second on
    // either side; without the pauses it would pass as data.
    QThread::msleep(1100);
    writeText("+++");
    QThread::msleep(1100);
    writeText("ATH0\r");
    QByteArray junk;
    QThread::msleep(100);
    readNow(&junk);
    state_ = State::Idle;
    scanner_.clear();
  }

  QByteArray init_;
  QByteArray line_;
  State state_ = State::Idle;
  // Runs from the start of Answering or Connected, and is not read in Idle.
  QElapsedTimer since_;
};

}  // namespace

// The caller owns the returned object. Port and speed are fixed here, so a changed setting needs a
// new transport.
CTransportBase* TransMakeLocalPAD() {
  const auto s = commlayer::readSettings();
  return new LocalSerialTransport(s.localPort, s.directBaud);
}

CTransportBase* TransMakeModemPAD() {
  const auto s = commlayer::readSettings();
  return new ModemTransport(s.modemPort, s.modemBaud, s.modemInit);
}
