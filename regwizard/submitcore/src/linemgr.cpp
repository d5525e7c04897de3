/*
 * Opens the modem's port, serial or over the network, and places and ends calls on it. makeCall
 * opens the line if needed, then lets the modem dial while onAnswer reports each answer and
 * decides whether to go on. The manager owns the port and its channel, and the modem only borrows
 * them, so they are detached before they are destroyed. An open port is kept after a failed call
 * and used again until close or lineClosed.
 */
#include "regwizard/submitcore/linemgr.h"

#include <QSerialPort>
#include <QTcpSocket>

#include <platform/messagebox.h>
#include <platform/settings.h>
#include <wire/channel.h>

#include "linetexts.h"
#include "regwizard/submitcore/hayes.h"
#include "regwizard/submitcore/hayesdevice.h"
#include "regwizard/submitcore/logging.h"

namespace regwizard::submit {
namespace {

constexpr int kConnectMs = 5000;

}  // namespace

ModemSettings ModemSettings::read() {
  const platform::SettingsStore& store = platform::SettingsStore::instance();
  const QString key = QString::fromLatin1(kKey);
  ModemSettings settings;
  settings.port = store.readString(key, QStringLiteral("Port"));
  settings.speed = store.readInt(key, QStringLiteral("Speed"), kDefaultSpeed);
  // Zero and negative speeds are no use to a port, so the default replaces them.
  if (settings.speed <= 0) settings.speed = kDefaultSpeed;
  return settings;
}

ComLineMgr::ComLineMgr(engine::CoreContext& context, ModemSettings settings, HayesDevice& modem)
    : context_(context), settings_(std::move(settings)), modem_(modem) {}

// The modem is still used here, so it must outlive the manager. TapiHayes keeps the manager as a
// member, which is destroyed before its HayesDevice base.
ComLineMgr::~ComLineMgr() { close(); }

void ComLineMgr::report(const engine::WizardText& text) { reportText(context_.text(text)); }

// The code is shown in upper-case hexadecimal: 26 would replace "%X" with "1A".
void ComLineMgr::reportError(uint32_t code) {
  reportText(
      context_.text(cmgr::kUnknownError).replace(QStringLiteral("%X"), QString::number(code, 16).toUpper()));
}

void ComLineMgr::reportText(const QString& text) {
  if (callback_) callback_(text, 0);
}

bool ComLineMgr::openPort() {
  const QString prefix = QString::fromLatin1(ModemSettings::kNetworkPrefix);
  if (settings_.port.startsWith(prefix)) {
    // A modem on the network: "tcp:HOST:PORT".
    const QString address = settings_.port.mid(prefix.size());
    // The last colon divides host and port, so a host may itself contain colons. In "modem:4000"
    // it is at 5 and the port is 4000; a colon at 0 means an empty host and is refused.
    const qsizetype colon = address.lastIndexOf(':');
    bool numeric = false;
    const int port = colon > 0 ? address.mid(colon + 1).toInt(&numeric) : 0;
    if (!numeric || port <= 0 || port > 65535) {
      qCWarning(lcSubmit).noquote() << "The modem's address" << settings_.port << "is not tcp:HOST:PORT";
      return false;
    }
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(address.left(colon), quint16(port));
    // Blocks for up to 5 s. serial_ stays null on this path, so the modem gets a line without
    // speeds or signals.
    if (!socket->waitForConnected(kConnectMs)) {
      qCInfo(lcSubmit).noquote() << "The modem at" << settings_.port
                                 << "did not answer:" << socket->errorString();
      return false;
    }
    channel_ = std::make_unique<wire::IODeviceChannel>(socket.get());
    device_ = std::move(socket);
    return true;
  }
  auto serial = std::make_unique<QSerialPort>();
  serial->setPortName(settings_.port);
  if (!serial->open(QIODevice::ReadWrite)) {
    qCInfo(lcSubmit).noquote() << "The port" << settings_.port << "did not open:" << serial->errorString();
    return false;
  }
  // Only the starting speed: synchronise may change it while looking for one the modem answers at.
  serial->setBaudRate(settings_.speed);
  serial->setDataBits(QSerialPort::Data8);
  serial->setParity(QSerialPort::NoParity);
  serial->setStopBits(QSerialPort::OneStop);
  serial->setFlowControl(QSerialPort::NoFlowControl);
  serial->clearError();
  channel_ = std::make_unique<wire::IODeviceChannel>(serial.get());
  serial_ = serial.get();
  device_ = std::move(serial);
  return true;
}

// The order matters: the modem lets go first, then the channel, which wraps the device, and the
// device last. serial_ only points into device_.
void ComLineMgr::closePort() {
  modem_.attach(nullptr);
  channel_.reset();
  serial_ = nullptr;
  device_.reset();
}

// An open channel is used again without asking the modem anew. status is set only when no port is
// configured; other failures leave it at 0 and show a message box.
bool ComLineMgr::openLine(uint32_t& status) {
  status = 0;
  if (channel_) return true;
  if (settings_.port.isEmpty()) {
    status = kOperationUnavailable;
    return false;
  }
  bool opened = openPort();
  if (opened) {
    // Attached before synchronise, which gives up at once on a device without a line.
    modem_.attach(channel_.get(), serial_);
    // The modem must answer before a call is placed on it; one that does not is reset.
    opened = modem_.synchronise() || (!modem_.cancelled() && modem_.reset());
  }
  if (!opened) {
    qCInfo(lcSubmit).noquote() << "The modem on" << settings_.port << "did not open or answer";
    closePort();
    platform::MessageBox(nullptr, context_.text(cmgr::kLineNotOpened), platform::applicationCaption(),
                         platform::MB_OK | platform::MB_SYSTEMMODAL | platform::MB_TOPMOST);
    return false;
  }
  return true;
}

// Gives 1 when connected and 0 otherwise.
int ComLineMgr::makeCall(const QByteArray& number) {
  uint32_t status = 0;
  if (!openLine(status)) {
    report(cmgr::kNoLine);
    return 0;
  }
  // The number is dialled as it is: a modem dials what it is given.
  report(cmgr::kDialing);
  // Set before dialling, because onAnswer measures the waiting time from here.
  callStarted_ = context_.clock->milliseconds();
  if (modem_.dial(number, [this](int code) { return onAnswer(code); }) == 0) {
    hangUp();
    return 0;
  }
  connected_ = wasConnected_ = true;
  report(cmgr::kConnected);
  return 1;
}

// False makes the modem hang up. Busy, no answer and the like are only reported here and normally
// return true, since dial ends the call on those codes itself.
bool ComLineMgr::onAnswer(int answerCode) {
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
      report(cmgr::kDisconnectedUnknown);
      break;
    case hayes::code::kRRing:
      report(cmgr::kRingBack);
      break;
    case hayes::code::kRing:
      // A call offered to us: not ours to take.
      qCInfo(lcSubmit) << "An incoming call was refused";
      return false;
    case hayes::code::kError:
      reportError(hayes::code::kError);
      return false;
    default:
      break;
  }
  // Silent reads get here too, so the cancel and the time limit are tested even when the modem
  // says nothing.
  if (externalCancel_ && *externalCancel_) return false;
  return context_.clock->milliseconds() - callStarted_ <= kCallWaitSeconds * 1000LL;
}

// For a line that is already gone, so nothing is sent to the modem. The callback gets the text
// first, then kLineDead with no text, and the port closes after both. wasConnected_ stays set
// until close.
void ComLineMgr::lineClosed() {
  connected_ = false;
  reportText(context_.text(cmgr::kLineClosed));
  if (callback_) callback_(QString(), kLineDead);
  closePort();
}

void ComLineMgr::hangUp() {
  // The modem pumps messages while it hangs up, so a second call may come in meanwhile; the flag
  // turns it away.
  if (hangingUp_ || !channel_) return;
  hangingUp_ = true;
  // During a call "H" would go to the other end as data, so the modem is brought back to commands
  // first.
  if (connected_) modem_.escapeToCommandMode();
  modem_.hangUp();
  connected_ = false;
  hangingUp_ = false;
}

void ComLineMgr::close() {
  // Comes before closePort, as the modem needs the port to be told to hang up.
  hangUp();
  closePort();
  wasConnected_ = false;
}

}  // namespace regwizard::submit
