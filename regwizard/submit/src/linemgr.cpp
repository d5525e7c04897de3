/*
 * Drives a Hayes modem on a serial port: it opens and probes the line, dials, turns the modem's
 * answers into status texts and hangs up. A call opens the line if needed, writes the dial command
 * and polls until there is a connection, a failure, a cancel or a timeout. The connection and stop
 * flags carry the call's state between these steps. The channel is built on a raw pointer to the
 * serial port, so the channel is always released first.
 */
#include "regwizard/submit/linemgr.h"

#include <QSerialPort>

#include <platform/messagebox.h>
#include <platform/settings.h>
#include <regwizard/wizard/status.h>
#include <wire/channel.h>

#include "logging.h"
#include "regwizard/submit/hayes.h"
#include "submittexts.h"

namespace regwizard::submit {
namespace {

constexpr int kPollMs = 100;
constexpr int kProbeMs = 3000;
constexpr int kEscapeGuardMs = 2000;

}  // namespace

ModemSettings ModemSettings::read() {
  const platform::SettingsStore& store = platform::SettingsStore::instance();
  const QString key = QString::fromLatin1(kKey);
  ModemSettings settings;
  settings.port = store.readString(key, QStringLiteral("Port"));
  settings.speed = store.readInt(key, QStringLiteral("Speed"), kDefaultSpeed);
  // A stored speed of zero or less is replaced, so the port is never opened with it.
  if (settings.speed <= 0) settings.speed = kDefaultSpeed;
  return settings;
}

ComLineMgr::ComLineMgr(engine::WizardContext& context, ModemSettings settings)
    : context_(context), settings_(std::move(settings)) {}

ComLineMgr::~ComLineMgr() { close(); }

void ComLineMgr::report(const engine::WizardText& text) { reportText(context_.text(text)); }

// The code appears in upper-case hexadecimal in place of %X: 26 is shown as 1A.
void ComLineMgr::reportError(uint32_t code) {
  reportText(
      context_.text(cmgr::kUnknownError).replace(QStringLiteral("%X"), QString::number(code, 16).toUpper()));
}

void ComLineMgr::reportText(const QString& text) {
  if (callback_) callback_(text, 0);
}

// The status is nonzero only when no port is set; a port that does not open or answer gives false
// with status 0 and a message box. A line that is already open is taken as it is, without a new
// probe.
bool ComLineMgr::openLine(uint32_t& status) {
  status = 0;
  if (channel_) return true;
  if (settings_.port.isEmpty()) {
    status = kOperationUnavailable;
    return false;
  }
  auto serial = std::make_unique<QSerialPort>();
  serial->setPortName(settings_.port);
  bool opened = serial->open(QIODevice::ReadWrite);
  if (opened) {
    serial->setBaudRate(settings_.speed);
    serial->setDataBits(QSerialPort::Data8);
    serial->setParity(QSerialPort::NoParity);
    serial->setStopBits(QSerialPort::OneStop);
    serial->setFlowControl(QSerialPort::NoFlowControl);
    serial->clearError();
    channel_ = std::make_unique<wire::IODeviceChannel>(serial.get());
    serial_ = std::move(serial);
    // The modem must answer "AT" before a call is placed on it.
    const QByteArray probe = hayes::command("");
    opened = channel_->write(probe.constData(), probe.size());
    QByteArray answer;
    const qint64 started = context_.clock->milliseconds();
    // Bytes pile up in the answer until an OK is found, so one split over several reads still
    // counts. More than 3000 ms, or a lost line, counts as not opened.
    while (opened && hayes::matchAnswer(answer).code != hayes::code::kOk) {
      if (context_.clock->milliseconds() - started > kProbeMs || !readAnswer(answer)) opened = false;
    }
  }
  if (!opened) {
    qCInfo(lcSubmit).noquote() << "The modem on" << settings_.port << "did not open or answer";
    channel_.reset();
    serial_.reset();
    platform::MessageBox(nullptr, context_.text(cmgr::kLineNotOpened),
                         platform::applicationCaption(),
                         platform::MB_OK | platform::MB_SYSTEMMODAL | platform::MB_TOPMOST);
    return false;
  }
  return true;
}

// One look at the line: false when it is gone. Waits a poll when nothing came.
bool ComLineMgr::readAnswer(QByteArray& pending) {
  char buffer[256];
  const qsizetype n = channel_->read(buffer, sizeof buffer, 0);
  // A negative count means the line is gone. An empty read is no error, and the pause below keeps
  // the callers' loops from spinning.
  if (n < 0) return false;
  if (n > 0)
    pending.append(buffer, n);
  else
    context_.clock->sleep(kPollMs);
  return true;
}

int ComLineMgr::makeCall(const QByteArray& number) {
  // A stop left by an earlier call or hang-up would end the wait below at once.
  stopWaiting_ = false;
  uint32_t status = 0;
  if (!openLine(status)) {
    report(cmgr::kNoLine);
    return 0;
  }
  // The number is dialled as it is: a modem dials what it is given.
  const QByteArray dial = "ATDT" + number + '\r';
  if (!channel_->write(dial.constData(), dial.size())) {
    reportError(kOperationUnavailable);
    return 0;
  }
  report(cmgr::kDialing);
  QByteArray pending;
  const qint64 started = context_.clock->milliseconds();
  while (!stopWaiting_) {
    if (connected_) return 1;
    // A cancel or a timeout leaves the loop without hanging up; that is left to a later hangUp or
    // close.
    if (externalCancel_ && *externalCancel_) break;
    if (!readAnswer(pending)) {
      // This releases the channel, so the loop must not touch it again.
      lineClosed();
      break;
    }
    const hayes::Answer answer = hayes::matchAnswer(pending);
    if (answer.code >= 0) {
      // Removed before it is acted on, so one answer counts once; bytes after it stay for the next
      // round.
      pending.remove(0, answer.end);
      onAnswer(answer.code);
    }
    wizard::pump(context_);
    if (context_.clock->milliseconds() - started > kCallWaitSeconds * 1000LL) stopWaiting_ = true;
  }
  return connected_ ? 1 : 0;
}

// True means that the wait may go on, false that the call is over and the line was hung up.
// makeCall ignores the result and goes by the flags set here. Codes not listed change nothing.
bool ComLineMgr::onAnswer(int answerCode) {
  if (hayes::isConnectCode(answerCode)) {
    if (connected_) {
      report(cmgr::kAlreadyConnected);
      return true;
    }
    // The second flag survives a hang-up and is cleared by close. It lets a lost carrier be told
    // as the remote side's disconnect, and tells hangUp that the escape sequence is needed.
    connected_ = wasConnected_ = true;
    report(cmgr::kConnected);
    return true;
  }
  switch (answerCode) {
    case hayes::code::kBusy:
      report(cmgr::kBusy);
      break;
    case hayes::code::kNoDialTone:
      report(cmgr::kNoDialTone);
      break;
    case hayes::code::kNoAnswer:
      report(cmgr::kNoAnswer);
      break;
    case hayes::code::kNoCarrier:
      report(wasConnected_ ? cmgr::kRemoteDisconnected : cmgr::kDisconnectedUnknown);
      break;
    case hayes::code::kRRing:
      report(cmgr::kRingBack);
      return true;
    case hayes::code::kRing:
      // A call offered to us: not ours to take.
      qCInfo(lcSubmit) << "An incoming call was refused";
      break;
    case hayes::code::kError:
      reportError(hayes::code::kError);
      break;
    default:
      return true;
  }
  stopWaiting_ = true;
  hangUp();
  return false;
}

void ComLineMgr::lineClosed() {
  connected_ = false;
  stopWaiting_ = true;
  reportText(context_.text(cmgr::kLineClosed));
  // A second call with an empty text carries the code, after the readable message and before the
  // channel is released.
  if (callback_) callback_(QString(), kLineDead);
  channel_.reset();
  serial_.reset();
}

void ComLineMgr::hangUp() {
  // The flag stops a second hang-up that begins while this one is waiting.
  if (hangingUp_ || !channel_) return;
  hangingUp_ = true;
  stopWaiting_ = true;
  if (wasConnected_) {
    // A modem takes +++ as an escape from data mode only with silence before and after it;
    // otherwise it passes as data. A modem that never connected is still in command mode and needs
    // only ATH.
    context_.clock->sleep(kEscapeGuardMs);
    channel_->write("+++", 3);
    context_.clock->sleep(kEscapeGuardMs);
  }
  const QByteArray hangup = "ATH\r";
  channel_->write(hangup.constData(), hangup.size());
  connected_ = false;
  hangingUp_ = false;
}

void ComLineMgr::close() {
  // Must come before the resets, since hanging up writes to the channel.
  hangUp();
  channel_.reset();
  serial_.reset();
  wasConnected_ = false;
}

}  // namespace regwizard::submit
