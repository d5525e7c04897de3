#pragma once
// The stored settings the transports read (conduit registry ports and section
// "Vexlink Manager").
#include <QByteArray>
#include <QString>

namespace commlayer {

constexpr int kDefaultNetworkPort = 14238;
constexpr int kDefaultResponseTimeoutMs = 6000;

struct TransportSettings {
  QString localPort;
  int directBaud = 0;  // 0 = as fast as possible
  QString modemPort;
  int modemBaud = 0;
  int modemType = 0;
  QByteArray modemInit;   // the setup string to send
  QString listenAddress;  // empty = loopback
  int networkPort = kDefaultNetworkPort;
  int responseTimeoutMs = kDefaultResponseTimeoutMs;
};

TransportSettings readSettings();
// The setup string for a modem type when no string of its own is stored.
QByteArray modemInitForType(int type);
// "As fast as possible" and unusable speeds become the fastest standard speed.
int effectiveBaud(int stored);

}  // namespace commlayer
