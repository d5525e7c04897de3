// The network transport: listens on the configured address (loopback unless a person
// set a LAN address) and takes the first connection that knocks. Made for a relay, it
// connects out to the Primary PC instead and knocks there on the handheld's behalf.
#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstring>

#include "commlayer/commlayer.h"
#include "knock.h"
#include "settings.h"
#include "wire/channel.h"
#include "wire/frame.h"
#include "wire/link.h"
#include "wire/payload.h"

namespace {

// A connection that has not knocked within this time is dropped, so that a silent
// visitor cannot hold the transport.
constexpr int kKnockWaitMs = 10000;
// Wake-up flags: the connection comes through a relaying PC; the handheld sits on that
// PC's local serial line.
constexpr uint8_t kFlagRelayed = 0x01;
constexpr uint8_t kFlagLocalSerial = 0x02;

class NetworkTransport : public CTransportBase {
 public:
  explicit NetworkTransport(const commlayer::TransportSettings& s)
      : addressText_(s.listenAddress),
        port_(static_cast<quint16>(s.networkPort)),
        timeoutMs_(s.responseTimeoutMs) {}
  ~NetworkTransport() override {
    dropPeer();
    relayLink_.reset();
    relayChannel_.reset();
    relaySocket_.reset();
  }

  uint32_t GetAttributes() const override {
    return kTransportAttrNetwork | (peerRelayed_ ? kTransportAttrRelayed : 0);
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
    server_ = std::make_unique<QTcpServer>();
    if (!server_->listen(address_, port_)) {
      setErrorText(QStringLiteral("Cannot listen on %1 port %2: %3")
                       .arg(address_.toString())
                       .arg(port_)
                       .arg(server_->errorString()));
      server_.reset();
      return -1;
    }
    trace(QStringLiteral("Listening on %1 port %2.").arg(address_.toString()).arg(server_->serverPort()));
    return 0;
  }

  int Close() override {
    dropPeer();
    return 0;
  }

  int WakeUpTest() override {
    if (woken_) return 0;
    if (!server_ || Link()) return 1;
    server_->waitForNewConnection(0);
    while (server_->hasPendingConnections()) {
      std::unique_ptr<QTcpSocket> s(server_->nextPendingConnection());
      s->setParent(nullptr);
      if (!peer_) {
        peer_ = std::move(s);
        peerAge_.start();
        scanner_.clear();
        trace(QStringLiteral("Connection from %1.").arg(peer_->peerAddress().toString()));
      } else {
        s->abort();  // one handheld at a time
      }
    }
    if (!peer_) return 1;
    if (peer_->bytesAvailable() <= 0) peer_->waitForReadyRead(0);
    const QByteArray bytes = peer_->read(8192);
    uint8_t flags = 0;
    if (!bytes.isEmpty() && scanner_.feed(bytes.constData(), bytes.size(), &flags)) {
      peerRelayed_ = (flags & kFlagRelayed) != 0;
      woken_ = true;
      trace(QStringLiteral("Wake-up received over the network%1.")
                .arg(peerRelayed_ ? QStringLiteral(" (relayed)") : QString()));
      return 0;
    }
    if (peer_->state() != QAbstractSocket::ConnectedState || peerAge_.hasExpired(kKnockWaitMs)) {
      dropPeer();
    }
    return 1;
  }

  int Accept() override {
    if (!woken_ || !peer_) return -1;
    woken_ = false;
    peer_->readAll();  // knocks still queued
    channel_ = std::make_unique<wire::IODeviceChannel>(peer_.get());
    return startConversation(channel_.get());
  }

  // ------------------------------------------------------------ relay (outgoing)

  int RelayStartup() override { return 0; }

  int RelayConnect(const TransHostInfo* host, int cameInOnLocalSerial) override {
    if (!host) return -1;
    const QByteArray address(host->address,
                             static_cast<qsizetype>(strnlen(host->address, sizeof host->address)));
    const QByteArray name(host->name, static_cast<qsizetype>(strnlen(host->name, sizeof host->name)));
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
      relaySocket_.reset();
      return -1;
    }
    relayChannel_ = std::make_unique<wire::IODeviceChannel>(relaySocket_.get());
    wire::LinkOptions options;
    options.timeoutMs = timeoutMs_;
    relayLink_ = std::make_unique<wire::ResponderLink>(relayChannel_.get(), options);
    const uint8_t flags = kFlagRelayed | (cameInOnLocalSerial ? kFlagLocalSerial : 0);
    if (relayLink_->knock(flags, 250, kKnockWaitMs) != wire::ResponderLink::Status::Request) {
      setErrorText(QStringLiteral("%1 did not answer.").arg(target));
      relayLink_.reset();
      relayChannel_.reset();
      relaySocket_.reset();
      return -1;
    }
    trace(QStringLiteral("Relaying to %1.").arg(target));
    cancelSent_ = false;
    return 0;
  }

  int RelayReceive(uint8_t** command, uint32_t* length) override {
    if (!command || !length) return 0x4017;
    *command = nullptr;
    *length = 0;
    if (!relayLink_) return 0x400A;
    wire::Frame f;
    // The Primary PC may wait on its user for as long as its dialogs stay up.
    switch (relayLink_->receive(&f, 300000)) {
      case wire::ResponderLink::Status::Request:
        break;
      case wire::ResponderLink::Status::BadFrame:
        return wire::linkerr::kBadFrame;
      default:
        return wire::linkerr::kLost;
    }
    *command = new uint8_t[f.payload.size() + 1];
    (*command)[0] = f.type;
    std::memcpy(*command + 1, f.payload.constData(), static_cast<size_t>(f.payload.size()));
    *length = static_cast<uint32_t>(f.payload.size() + 1);
    return 0;
  }

  int RelaySend(const uint8_t* reply, uint32_t length) override {
    if (!relayLink_) return 0x400A;
    if (!reply || length < 1) return 0x400F;
    const QByteArray payload(reinterpret_cast<const char*>(reply + 1), length - 1);
    bool sent = false;
    if (reply[0] == wire::frametype::kOk) {
      sent = relayLink_->respond(payload);
    } else if (reply[0] == wire::frametype::kError && length == 5) {
      wire::PayloadReader r(payload);
      sent = relayLink_->respondError(r.u32());
    } else {
      return 0x400F;
    }
    return sent ? 0 : wire::linkerr::kLost;
  }

  int RelayCancel() override {
    if (!relayLink_) return 0x400A;
    if (cancelSent_) return 0;
    cancelSent_ = true;
    return relayLink_->sendControl(wire::frametype::kCancel) ? 0 : wire::linkerr::kLost;
  }

 private:
  void dropPeer() {
    endConversation();
    channel_.reset();
    if (peer_) peer_->abort();
    peer_.reset();
    woken_ = false;
    peerRelayed_ = false;
    scanner_.clear();
  }

  QString addressText_;
  QHostAddress address_;
  quint16 port_;
  int timeoutMs_;
  std::unique_ptr<QTcpServer> server_;
  std::unique_ptr<QTcpSocket> peer_;
  QElapsedTimer peerAge_;
  std::unique_ptr<wire::IODeviceChannel> channel_;
  commlayer::KnockScanner scanner_;
  bool woken_ = false;
  bool peerRelayed_ = false;

  std::unique_ptr<QTcpSocket> relaySocket_;
  std::unique_ptr<wire::IODeviceChannel> relayChannel_;
  std::unique_ptr<wire::ResponderLink> relayLink_;
  bool cancelSent_ = false;
};

void copyText(char* field, size_t size, const QByteArray& text) {
  const size_t n = qMin(static_cast<size_t>(text.size()), size - 1);
  std::memcpy(field, text.constData(), n);
  std::memset(field + n, 0, size - n);
}

}  // namespace

CTransportBase* TransMakeTCP() { return new NetworkTransport(commlayer::readSettings()); }

int TransIsSameHost(const char* text) {
  if (!text) return 0;
  const QString t = QString::fromLatin1(text, static_cast<qsizetype>(strnlen(text, 256))).trimmed();
  if (t.isEmpty()) return 0;
  QHostAddress address;
  if (address.setAddress(t)) {
    if (address.isLoopback()) return 1;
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
  QHostAddress address;
  QHostAddress mask;
  if (!settings.listenAddress.isEmpty()) address.setAddress(settings.listenAddress);
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
    if (!(iface.flags() & QNetworkInterface::IsUp) || (iface.flags() & QNetworkInterface::IsLoopBack))
      continue;
    for (const QNetworkAddressEntry& entry : iface.addressEntries()) {
      if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol) continue;
      if (address.isNull() || entry.ip() == address) {
        address = entry.ip();
        mask = entry.netmask();
        break;
      }
    }
    if (!mask.isNull()) break;
  }
  if (name.isEmpty() || address.isNull() || address.isLoopback()) return -1;
  copyText(info->name, sizeof info->name, name);
  copyText(info->address, sizeof info->address, address.toString().toLatin1());
  copyText(info->mask, sizeof info->mask, mask.isNull() ? QByteArray() : mask.toString().toLatin1());
  return 0;
}
