/*
 * Turns a line whose reads come back at once into timed, cancellable reads and writes, with known
 * secrets masked in the log and the dumps. The waiting reads and flush rest on rawRead, which the
 * serial half supplies over the channel given to attach. They share the cancel flag: a cancel met
 * while pumping messages, a failed read or a lost line sets it, and it stays set until close,
 * reset or a caller clears it. Bytes that bytesWaiting takes off the line early are kept in
 * waiting_, which rawRead empties first, so their order holds.
 */
#include "regwizard/submitcore/commdevice.h"

#include <QSerialPort>
#include <algorithm>

#include <platform/codepage.h>
#include <platform/messagebox.h>
#include <regwizard/enginecore/pump.h>
#include <regwizard/enginecore/sinks.h>
#include <regwizard/enginecore/strings.h>
#include <wire/channel.h>

namespace regwizard::submit {
namespace {

// Tenths of a second slept after an empty read, so a "tries" argument of 100 means about 10 s of
// silence.
constexpr int kPollTenths = 1;

}  // namespace

// XOR with the repeated key, so the same call scrambles and descrambles. With an 8-byte key, byte
// 9 of the line meets key[1]. An empty key returns the line unchanged, which also keeps the modulo
// from dividing by zero.
QByteArray descramble(QByteArrayView line, QByteArrayView key) {
  QByteArray out = line.toByteArray();
  if (key.isEmpty()) return out;
  for (qsizetype i = 0; i < out.size(); ++i) out[i] = char(out[i] ^ key[i % key.size()]);
  return out;
}

CommDevice::CommDevice(engine::CoreContext& context) : context_(context), timer_(*context.clock) {}

CommDevice::~CommDevice() = default;

void CommDevice::delay(int tenths) { context_.clock->sleep(qint64(tenths) * 100); }

void CommDevice::showStatus(const QString& text) {
  if (status_) status_->writeText(platform::toCp1252(text));
}

void CommDevice::showStatusVerbose(const QString& text) {
  if (verbose_) showStatus(text);
}

// Text is masked here, so callers may log what they like once a secret is in secrets_. dump()
// writes its bytes as given; dumpSent and dumpReceived mask before calling it.
void CommDevice::log(const QString& text) {
  if (log_) log_->writeText(masked(platform::toCp1252(text)));
}

void CommDevice::dump(const char* title, QByteArrayView bytes) {
  if (dumper_) dumper_->dump(title, bytes, elapsedSeconds());
}

// Each secret gives way to as many asterisks, so lengths and offsets in the dump stay true.
QByteArray CommDevice::masked(QByteArrayView bytes) const {
  QByteArray out = bytes.toByteArray();
  for (const QByteArray& secret : secrets_)
    if (!secret.isEmpty()) out.replace(secret, QByteArray(secret.size(), '*'));
  return out;
}

void CommDevice::dumpSent(QByteArrayView bytes, bool secret) {
  dump("Sent", secret ? QByteArray(bytes.size(), '*') : masked(bytes));
}

// A secret may arrive split across reads, so a tail that could be the start of one is held back
// until more bytes decide it. With the secret "ABCD", the chunk "xxAB" dumps "xx" and holds "AB";
// a following "CD" completes the match and "****" is dumped. The longest such tail over the
// secrets is held, at most one byte less than a whole secret.
void CommDevice::dumpReceived(QByteArrayView bytes) {
  const QByteArray stream = masked(heldReceived_ + bytes.toByteArray());
  qsizetype held = 0;
  for (const QByteArray& secret : secrets_)
    for (qsizetype k = std::min(secret.size() - 1, stream.size()); k > held; --k)
      if (stream.endsWith(QByteArrayView(secret).first(k))) {
        held = k;
        break;
      }
  heldReceived_ = stream.right(held);
  if (stream.size() > held) dump("Rcvd", QByteArrayView(stream).first(stream.size() - held));
}

// The held tail may be the first part of a secret, so it is dumped as asterisks when no more bytes
// will come to settle it.
void CommDevice::flushReceivedDump() {
  if (heldReceived_.isEmpty()) return;
  dump("Rcvd", QByteArray(heldReceived_.size(), '*'));
  heldReceived_.clear();
}

int CommDevice::write(QByteArrayView bytes, bool secret) { return rawWrite(bytes, secret); }

// Returns as soon as anything arrives, perhaps fewer than count bytes. Bytes in hand win over a
// pending cancel, since the flag is looked at only after an empty read.
int CommDevice::readSome(char* buffer, qsizetype count, int tries) {
  for (int empty = 0;;) {
    qsizetype got = 0;
    if (rawRead(buffer, count, got) == -1) {
      cancel_ = true;
      return commResult::kFailed;
    }
    if (got > 0) return int(got);
    if (cancel_) return commResult::kCancelled;
    delay(kPollTenths);
    if (++empty >= tries) return commResult::kTimedOut;
  }
}

// Fills the whole count or returns readSome's failure; received then tells how much did arrive.
// The tries start afresh with each piece, so they limit the silence between pieces and not the
// total time.
int CommDevice::comInMin(char* buffer, qsizetype count, int tries, qsizetype* received) {
  log(QStringLiteral("Entering ComInMin"));
  qsizetype total = 0;
  if (received) *received = 0;
  if (count < 1) return 0;
  while (total < count) {
    const int result = readSome(buffer + total, count - total, tries);
    if (result <= 0) return result;
    total += result;
    if (received) *received = total;
    log(QStringLiteral("In ComInMin up to %1").arg(total));
  }
  return int(count);
}

// Collects until the buffer is full or the line falls silent, and silence is a normal end: the
// count so far is returned, perhaps 0. Arriving bytes restart the count of empty reads. With tries
// at 10 it takes eleven empty reads, about 1.1 s, to end the stream.
int CommDevice::readStream(char* buffer, qsizetype count, int tries) {
  qsizetype total = 0;
  int empty = 0;
  while (total < count) {
    qsizetype got = 0;
    const int result = rawRead(buffer + total, count - total, got);
    if (got > 0) {
      total += got;
      empty = 0;
      continue;
    }
    if (result == commResult::kCancelled || cancel_) return commResult::kCancelled;
    if (result == -1) cancel_ = true;
    delay(kPollTenths);
    if (++empty > tries) {
      if (verbose_) log(QStringLiteral("**** Timed out in stream ****\r"));
      break;
    }
  }
  // A full buffer gets no closing zero, so callers must go by the returned length.
  if (total < count) buffer[total] = 0;
  return int(total);
}

// Reads one byte at a time so that nothing after the text is consumed, unless flushPause asks for
// the rest to be tossed.
int CommDevice::waitForText(QByteArrayView text, int limitTenths, int flushPause) {
  log(QStringLiteral("Waiting for....") + QString::fromLatin1(text));
  if (text.isEmpty()) return 0;
  const qint64 started = context_.clock->milliseconds();
  qsizetype matched = 0;
  while (matched < text.size()) {
    if (cancel_) return commResult::kCancelled;
    if (context_.clock->milliseconds() - started > qint64(limitTenths) * 100) return commResult::kTimedOut;
    char byte = 0;
    const int result = readSome(&byte, 1, 1);
    if (result == commResult::kCancelled) return result;
    // A timeout just goes round again until the limit. A failed read has set the cancel flag, so
    // the next turn returns kCancelled.
    if (result <= 0) continue;
    if (byte == text[matched])
      ++matched;
    else
      matched = byte == text[0] ? 1 : 0;
  }
  if (flushPause != 0) flush(flushPause, flushPause * 10);
  log(QStringLiteral("Got Wait For String"));
  return 0;
}

// Tosses input until a read finds nothing. The pause is in hundredths of a second and the limit in
// tenths: flush(10, 1000) sleeps 100 ms between reads and gives up after 100 s. A limit of 0 sets
// no time limit.
int CommDevice::flush(int pause, int limitTenths) {
  const qint64 started = context_.clock->milliseconds();
  char buffer[100];
  for (;;) {
    qsizetype got = 0;
    int result = rawRead(buffer, sizeof buffer, got);
    log(QStringLiteral("Tossed %1 @ %2").arg(got).arg(elapsedSeconds()));
    if (result == 0 && limitTenths != 0 &&
        context_.clock->milliseconds() - started > qint64(limitTenths) * 100)
      result = commResult::kTimedOut;
    if (got == 0 || result != 0) return result;
    context_.clock->sleep(qint64(pause) * 10);
  }
}

int CommDevice::sendIndirectLine(uint32_t resourceId, int lineNumber, char terminator, bool descrambleIt) {
  QByteArray line = context_.resourceTextLine(resourceId, lineNumber);
  log(QStringLiteral("Got the indirect string (%1,%2)=%3 of len %4")
          .arg(resourceId)
          .arg(lineNumber)
          .arg(descrambleIt ? QStringLiteral("********") : QString::fromLatin1(line))
          .arg(line.size()));
  if (descrambleIt) {
    line = descramble(line, key_);
    // Remembered before the line is sent, so an echo from the other end is already masked when it
    // is read.
    secrets_.push_back(line);
  }
  if (line.isEmpty()) return 0;
  if (terminator != 0) line += terminator;
  return write(line, descrambleIt);
}

// Keeps plain pointers and owns neither object, so whoever attached them must detach before
// destroying them. Bytes left in waiting_ belong to the former line and are dropped. A null port
// means a line without serial settings or signals.
void SerialDevice::attach(wire::Channel* line, QSerialPort* port) {
  line_ = line;
  port_ = line ? port : nullptr;
  waiting_.clear();
  carrierSeen_ = false;
}

// Leaves the device fit for another attach, with the cancel cleared; lineGone also detaches but
// leaves the cancel set, so that running waits end.
void SerialDevice::close() {
  flushReceivedDump();
  attach(nullptr);
  watchCarrier_ = false;
  setCancelled(false);
}

void SerialDevice::report(const QString& text) {
  if (verbose()) {
    showStatus(text);
    return;
  }
  platform::MessageBox(nullptr, text, QString::fromLatin1(engine::fixedText::kErrorOccurred),
                       platform::MB_OK | platform::MB_TOPMOST | platform::MB_ICONINFORMATION);
}

int SerialDevice::configure() {
  if (!line_) {
    report(QStringLiteral("The device has no line"));
    return commResult::kFailed;
  }
  if (verbose()) showPortStatus(statusSink());
  if (port_ && !port_->isOpen()) {
    // Taken before attach(nullptr), which clears port_.
    const QString error = port_->errorString();
    attach(nullptr);
    report(error);
    return commResult::kFailed;
  }
  // Reads already return at once with what is waiting; writes wait for the line.
  return 0;
}

// Without an open serial port, as with a modem on the network, the figures are shown as zeros.
void SerialDevice::showPortStatus(engine::Displayer* sink) const {
  if (!sink) return;
  QSerialPort::PinoutSignals pins;
  int baud = 0, parity = 0;
  bool hardware = false, software = false, dtr = false, rts = false;
  if (port_ && port_->isOpen()) {
    pins = port_->pinoutSignals();
    port_->clearError();  // a pseudo-terminal has no signals to give
    baud = port_->baudRate();
    // As the system's port settings number them: none 0, odd 1, even 2, mark 3, space 4.
    switch (port_->parity()) {
      case QSerialPort::OddParity:
        parity = 1;
        break;
      case QSerialPort::EvenParity:
        parity = 2;
        break;
      case QSerialPort::MarkParity:
        parity = 3;
        break;
      case QSerialPort::SpaceParity:
        parity = 4;
        break;
      default:
        break;
    }
    hardware = port_->flowControl() == QSerialPort::HardwareControl;
    software = port_->flowControl() == QSerialPort::SoftwareControl;
    dtr = port_->isDataTerminalReady();
    rts = port_->isRequestToSend();
    port_->clearError();
  }
  auto on = [&](QSerialPort::PinoutSignal pin) { return pins.testFlag(pin) ? 1 : 0; };
  const QStringList lines = {
      QString::asprintf("CTS %d  DSR %d   Ring %d   RcvLine %d", on(QSerialPort::ClearToSendSignal),
                        on(QSerialPort::DataSetReadySignal), on(QSerialPort::RingIndicatorSignal),
                        on(QSerialPort::DataCarrierDetectSignal)),
      QString::asprintf("Baud  %d ", baud),
      QString::asprintf("Parity  %d   OutCTS %d   OutDSR %d  ", parity, hardware ? 1 : 0, 0),
      QString::asprintf("DTR ctrl %d   sensitivity %d", dtr ? 1 : 0, 0),
      QString::asprintf("XOnOff Out %d  XonOff In %d   RTS %d", software ? 1 : 0, software ? 1 : 0,
                        rts ? 1 : 0)};
  for (const QString& line : lines) sink->writeText(line.toLatin1());
}

// An index outside kSpeeds, such as the -1 that synchronise uses, leaves the speed as it is.
void SerialDevice::setSpeed(int index) {
  if (!line_ || index < 0 || index >= int(kSpeeds.size())) return;
  if (port_) port_->setBaudRate(kSpeeds[std::size_t(index)]);
  log(QStringLiteral("Set Baud to %1").arg(index));
}

void SerialDevice::reset() {
  if (port_) port_->clearError();
  setCancelled(false);
}

// Moves up to 256 bytes per call from the line into waiting_ without waiting. They are dumped only
// when rawRead hands them out, so they appear once.
qsizetype SerialDevice::bytesWaiting() {
  if (line_) {
    char buffer[256];
    const qsizetype n = line_->read(buffer, sizeof buffer, 0);
    if (n > 0) waiting_.append(buffer, n);
  }
  return waiting_.size();
}

void SerialDevice::watchCarrier(bool watch) {
  watchCarrier_ = watch;
  carrierSeen_ = false;
}

// Carrier counts as lost only after it has been seen up since watchCarrier was last called. A
// signal that reads low, high, low gives false, false, true.
bool SerialDevice::carrierLost(QByteArrayView) {
  if (!port_) return false;
  const QSerialPort::PinoutSignals pins = port_->pinoutSignals();
  if (port_->error() != QSerialPort::NoError) {
    port_->clearError();  // a line without modem signals (a pseudo-terminal)
    return false;
  }
  const bool up = pins.testFlag(QSerialPort::DataCarrierDetectSignal);
  if (up) carrierSeen_ = true;
  return carrierSeen_ && !up;
}

int SerialDevice::rawWrite(QByteArrayView bytes, bool secret) {
  if (!line_) {
    log(QStringLiteral("About to SendPtr bad handle"));
    return commResult::kFailed;
  }
  log(QStringLiteral("About to SendPtr"));
  int result = 0;
  if (line_->write(bytes.data(), bytes.size())) {
    dumpSent(bytes, secret);
  } else {
    log(QStringLiteral("The line refused the bytes: ") + line_->errorString());
    lineGone();
    result = commResult::kFailed;
  }
  // Pumping here and on empty reads lets the user's cancel arrive while the device is busy.
  if (engine::pump(context())) setCancelled(true);
  return cancelled() ? commResult::kCancelled : result;
}

// The return value is only a status; the byte count comes back in got. A result of 0 with got at 0
// means nothing is waiting, or that no line is attached.
int SerialDevice::rawRead(char* buffer, qsizetype count, qsizetype& got) {
  got = 0;
  if (!line_) return 0;
  qsizetype n = std::min(count, waiting_.size());
  if (n > 0) {
    std::copy_n(waiting_.constData(), n, buffer);
    waiting_.remove(0, n);
  } else {
    n = line_->read(buffer, count, 0);
  }
  if (n < 0) {
    lineGone();
    return commResult::kFailed;
  }
  // Checked on empty reads too, since a dropped call may send nothing more. Bytes read together
  // with the loss are not handed on, as got is still 0.
  if (watchCarrier_ && carrierLost(QByteArrayView(buffer, n))) {
    log(QStringLiteral("The carrier was lost"));
    lineGone();
    return commResult::kFailed;
  }
  if (n == 0) {
    if (engine::pump(context())) setCancelled(true);
    return 0;
  }
  log(QStringLiteral("\nAbout to Read %1   @ %2").arg(n).arg(elapsedSeconds()));
  log(QStringLiteral("Finished Reading %1   @ %2").arg(n).arg(elapsedSeconds()));
  dumpReceived(QByteArrayView(buffer, n));
  got = n;
  return 0;
}

// Detaches without closing the port, which belongs to whoever attached it. The cancel set here is
// what stops the waits further up.
void SerialDevice::lineGone() {
  log(QStringLiteral("The line is gone"));
  flushReceivedDump();
  attach(nullptr);
  watchCarrier_ = false;
  setCancelled(true);
}

}  // namespace regwizard::submit
