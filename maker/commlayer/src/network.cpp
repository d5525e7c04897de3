// The network transport: listens on the configured address (loopback unless a person
// set a LAN address); the listener runs each connection's handshake on its own thread,
// and Accept takes a connection that got through it (or one whose password the person
// at the PC is to type). Made for a relay, it connects out to the Primary PC instead and
// knocks there on the handheld's behalf, with the same handshake.
#include <unistd.h>

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <cstring>

#include "commlayer/commlayer.h"
#include "handshaking.h"
#include "listener.h"
#include "relay.h"
#include "settings.h"
#include "wire/channel.h"
#include "wire/commands.h"
#include "wire/frame.h"
#include "wire/handshake.h"
#include "wire/link.h"
#include "wire/messages.h"
#include "wire/payload.h"

namespace {

// Wake-up flags: the connection comes through a relaying PC; the handheld sits on that
// PC's local serial line.
constexpr uint8_t kFlagRelayed = 0x01;
constexpr uint8_t kFlagLocalSerial = 0x02;
// A Primary PC may ask its user for the password, or wait on its dialogs.
constexpr int kRelayWaitMs = 300000;

QByteArray fieldText(const char* field, size_t size) {
  return field ? QByteArray(field, static_cast<qsizetype>(strnlen(field, size))) : QByteArray();
}

void copyText(char* field, size_t size, const QByteArray& text) {
  const size_t n = qMin(static_cast<size_t>(text.size()), size - 1);
  std::memcpy(field, text.constData(), n);
  std::memset(field + n, 0, size - n);
}

class NetworkTransport : public commlayer::HandshakingTransport {
 public:
  explicit NetworkTransport(const commlayer::TransportSettings& s)
      : addressText_(s.listenAddress),
        port_(static_cast<quint16>(s.networkPort)),
        timeoutMs_(s.responseTimeoutMs) {}
  ~NetworkTransport() override {
    if (connected()) endConnection();
    dropRelay();
    listener_.reset();
  }

  int OpenFirst() override {
    if (addressText_.isEmpty()) {
      address_ = QHostAddress(QHostAddress::LocalHost);
    } else if (!address_.setAddress(addressText_)) {
      setErrorText(QStringLiteral("The network address %1 is not valid.").arg(addressText_));
      return -1;
    }
    return 0;
  }

  int OpenSecond() override {
    auto listener = std::make_unique<commlayer::Listener>(keyLookup());
    QString why;
    if (!listener->listen(address_, port_, &why)) {
      setErrorText(
          QStringLiteral("Cannot listen on %1 port %2: %3").arg(address_.toString()).arg(port_).arg(why));
      return -1;
    }
    listener_ = std::move(listener);
    trace(QStringLiteral("Listening on %1 port %2.").arg(address_.toString()).arg(listener_->port()));
    return 0;
  }

  int Close() override {
    if (connected()) endConnection();
    woken_ = false;
    return 0;
  }

  int WakeUpTest() override {
    if (woken_) return 0;
    if (!listener_ || connected() || !listener_->hasKnock()) return 1;
    woken_ = true;
    trace(QStringLiteral("Wake-up received over the network."));
    return 0;
  }

  int Accept() override {
    if (!woken_ || !listener_) return -1;
    woken_ = false;
    auto knock = listener_->take();
    if (!knock) {
      setErrorText(QStringLiteral("The handheld went away before the connection was made."));
      listener_->release();
      return -1;
    }
    fd_ = knock->fd;
    channel_ = std::make_unique<wire::FdChannel>(fd_, false, true);
    return acceptKnock(channel_.get(), std::move(*knock), timeoutMs_);
  }

  int TakeRefusal(char* text, uint32_t size) override {
    QString note;
    if (!listener_ || !text || size == 0 || !listener_->takeNote(&note)) return -1;
    copyText(text, size, note.toUtf8());
    return 0;
  }

  // ------------------------------------------------------------ relay (outgoing)

  int RelayStartup() override { return 0; }

  int SetRelayUser(const char* userName, uint32_t userId, const uint8_t* stored,
                   uint32_t storedLength) override {
    if (!userName || (storedLength && !stored)) return -1;
    relayUser_.userName = fieldText(userName, 64);
    relayUser_.userId = userId;
    relayUser_.storedForm = QByteArray(reinterpret_cast<const char*>(stored), storedLength);
    haveRelayUser_ = true;
    return 0;
  }

  int RelayConnect(const TransHostInfo* host, int cameInOnLocalSerial) override {
    if (!host) return -1;
    if (!haveRelayUser_) {
      setErrorText(QStringLiteral("No handheld user to prove to the Primary PC."));
      return -1;
    }
    const QByteArray address = fieldText(host->address, sizeof host->address);
    const QByteArray name = fieldText(host->name, sizeof host->name);
    // By name too: the handshake, not the name, tells whether it is the Primary PC.
    const QString target = QString::fromLatin1(address.isEmpty() ? name : address).trimmed();
    if (target.isEmpty()) {
      setErrorText(QStringLiteral("No Primary PC to connect to."));
      return -1;
    }
    relaySocket_ = std::make_unique<QTcpSocket>();
    relaySocket_->connectToHost(target, port_);
    if (!relaySocket_->waitForConnected(timeoutMs_)) {
      setErrorText(QStringLiteral("Cannot reach %1 port %2: %3")
                       .arg(target)
                       .arg(port_)
                       .arg(relaySocket_->errorString()));
      dropRelay();
      return -1;
    }
    relaySocket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (!relayUser_.hasPassword() && !commlayer::isThisPc(relaySocket_->peerAddress())) {
      setErrorText(
          QStringLiteral("The handheld has no password: its data goes to no Primary PC but one on this PC."));
      dropRelay();
      return wire::linkerr::kNotLocal;
    }
    relayChannel_ = std::make_unique<wire::IODeviceChannel>(relaySocket_.get());
    wire::LinkOptions options;
    options.timeoutMs = timeoutMs_;
    relayLink_ = std::make_unique<wire::ResponderLink>(relayChannel_.get(), options);
    const uint8_t flags = kFlagRelayed | (cameInOnLocalSerial ? kFlagLocalSerial : 0);
    wire::RefusalMsg refusal;
    const auto status = relayLink_->knockWithHandshake(relayUser_, flags, 250, commlayer::wakeUpTimeoutMs(),
                                                       kRelayWaitMs, &refusal);
    if (status != wire::ResponderLink::Status::Request) {
      setErrorText(status == wire::ResponderLink::Status::Refused
                       ? QStringLiteral("%1 refused the relay: %2 (0x%3)")
                             .arg(target, QString::fromLatin1(refusal.reason))
                             .arg(refusal.code, 8, 16, QLatin1Char('0'))
                       : QStringLiteral("%1 did not answer.").arg(target));
      dropRelay();
      // A Primary PC that answered but did not prove the password is told apart from one
      // that cannot be reached.
      const auto code = static_cast<int32_t>(refusal.code);
      const bool unproven = status == wire::ResponderLink::Status::Refused &&
                            (code == wire::linkerr::kNotProven || code == wire::linkerr::kNotLocal);
      return unproven ? code : -1;
    }
    trace(QStringLiteral("Relaying to %1.").arg(target));
    cancelSent_ = false;
    lastRelayed_ = 0;
    return 0;
  }

  int RelayReceive(uint8_t** command, uint32_t* length) override {
    if (!command || !length) return 0x4017;
    *command = nullptr;
    *length = 0;
    if (!relayLink_) return 0x400A;
    wire::Frame f;
    // The Primary PC may wait on its user for as long as its dialogs stay up.
    switch (relayLink_->receive(&f, kRelayWaitMs)) {
      case wire::ResponderLink::Status::Request:
        break;
      case wire::ResponderLink::Status::BadFrame:
        return wire::linkerr::kBadFrame;
      default:
        return wire::linkerr::kLost;
    }
    QByteArray relayed;
    if (!commlayer::relayRequest(f, relayUser_.hasPassword() ? relayUser_.storedForm : QByteArray(),
                                 &relayed))
      return wire::linkerr::kBadFrame;
    lastRelayed_ = f.type;
    *command = new uint8_t[relayed.size()];
    std::memcpy(*command, relayed.constData(), static_cast<size_t>(relayed.size()));
    *length = static_cast<uint32_t>(relayed.size());
    return 0;
  }

  int RelaySend(const uint8_t* reply, uint32_t length) override {
    if (!relayLink_) return 0x400A;
    commlayer::RelayAnswer answer;
    if (!reply || !commlayer::relayAnswer(lastRelayed_, reply, length, &answer)) return 0x400F;
    const bool sent =
        answer.error ? relayLink_->respondError(answer.code) : relayLink_->respond(answer.payload);
    return sent ? 0 : wire::linkerr::kLost;
  }

  int RelayCancel() override {
    if (!relayLink_) return 0x400A;
    if (cancelSent_) return 0;
    cancelSent_ = true;
    return relayLink_->sendControl(wire::frametype::kCancel) ? 0 : wire::linkerr::kLost;
  }

 private:
  void connectionOver() override {
    channel_.reset();
    if (fd_ >= 0) listener_->closeGently(fd_);
    fd_ = -1;
    listener_->release();
  }

  void dropRelay() {
    relayLink_.reset();
    relayChannel_.reset();
    relaySocket_.reset();
  }

  QString addressText_;
  QHostAddress address_;
  quint16 port_;
  int timeoutMs_;
  std::unique_ptr<commlayer::Listener> listener_;
  bool woken_ = false;
  // The connection being accepted or accepted.
  int fd_ = -1;
  std::unique_ptr<wire::FdChannel> channel_;

  wire::LinkIdentity relayUser_;
  bool haveRelayUser_ = false;
  std::unique_ptr<QTcpSocket> relaySocket_;
  std::unique_ptr<wire::IODeviceChannel> relayChannel_;
  std::unique_ptr<wire::ResponderLink> relayLink_;
  bool cancelSent_ = false;
  uint8_t lastRelayed_ = 0;
};

}  // namespace

CTransportBase* TransMakeTCP() { return new NetworkTransport(commlayer::readSettings()); }

int TransIsSameHost(const char* text) {
  if (!text) return 0;
  const QString t = QString::fromLatin1(text, static_cast<qsizetype>(strnlen(text, 256))).trimmed();
  if (t.isEmpty()) return 0;
  QHostAddress address;
  if (address.setAddress(t)) {
    if (address.isLoopback()) {
      // A PC whose network transport listens on one loopback address of its own (a test
      // host played on 127.0.0.x) is that address only; otherwise loopback is this PC.
      const QHostAddress own(commlayer::readSettings().listenAddress);
      return own.isLoopback() && own != address ? 0 : 1;
    }
    return QNetworkInterface::allAddresses().contains(address) ? 1 : 0;
  }
  if (t.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return 1;
  const QString host = QHostInfo::localHostName();
  if (host.isEmpty()) return 0;
  if (t.compare(host, Qt::CaseInsensitive) == 0) return 1;
  // A short name matches a full one and the other way round.
  const QString shortT = t.section(QLatin1Char('.'), 0, 0);
  const QString shortHost = host.section(QLatin1Char('.'), 0, 0);
  return (t.contains(QLatin1Char('.')) != host.contains(QLatin1Char('.')) &&
          shortT.compare(shortHost, Qt::CaseInsensitive) == 0)
             ? 1
             : 0;
}

int TransGetHostInfo(TransHostInfo* info) {
  if (!info) return -1;
  const auto settings = commlayer::readSettings();
  const QByteArray name = QHostInfo::localHostName().toLatin1();
  // With no address set the transport listens on loopback: nothing a handheld could reach.
  if (settings.listenAddress.isEmpty()) return kTransHostLoopbackOnly;
  // Otherwise only the address it is bound to (or, bound to every address, the first).
  const QHostAddress listening(settings.listenAddress);
  if (listening.isNull() || listening.isLoopback()) return -1;
  const bool anyAddress =
      listening == QHostAddress(QHostAddress::AnyIPv4) || listening == QHostAddress(QHostAddress::Any);
  QHostAddress address;
  QHostAddress mask;
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
    if (!(iface.flags() & QNetworkInterface::IsUp) || (iface.flags() & QNetworkInterface::IsLoopBack))
      continue;
    for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
      if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol) continue;
      if (anyAddress || entry.ip().isEqual(listening, QHostAddress::ConvertV4MappedToIPv4)) {
        address = entry.ip();
        mask = entry.netmask();
        break;
      }
    }
    if (!address.isNull()) break;
  }
  if (name.isEmpty() || address.isNull()) return -1;
  copyText(info->name, sizeof info->name, name);
  copyText(info->address, sizeof info->address, address.toString().toLatin1());
  copyText(info->mask, sizeof info->mask, mask.isNull() ? QByteArray() : mask.toString().toLatin1());
  return 0;
}
