/*
 * Collects the transports' settings from the conduit registry (the ports) and one settings section
 * (the rest) into a struct returned by value. Each call of readSettings reads afresh, and an
 * unusable network port or timeout is replaced by its default. Baud rates are passed on as stored
 * and go through effectiveBaud when the line is opened.
 */
#include "settings.h"

#include "conduitreg/conduitreg.h"
#include "orvocmn/orvocmn.h"

namespace commlayer {

namespace {

const char kSection[] = "Vexlink Manager";

int readInt(const char* key, int def) {
  int32_t value = def;
  CmnReadSettingInt(kSection, key, &value, def);
  return value;
}

QByteArray readText(const char* key) {
  char buffer[512] = {};
  uint32_t size = sizeof buffer;
  // A failed read looks the same as an empty value.
  if (CmnReadSettingString(kSection, key, buffer, &size, "") != kCmnOk) return {};
  return QByteArray(buffer);
}

QString corePort(int id) {
  char buffer[512] = {};
  uint32_t size = sizeof buffer;
  if (CondRegReadCoreString(id, buffer, &size) < 0) return {};
  return QString::fromUtf8(buffer).trimmed();
}

}  // namespace

QByteArray modemInitForType(int type) {
  switch (type) {
    case 0:
    case 1:
      return "AT&F&B1&H1&R2S0=1M1L0";
    case 2:
      return "AT&FM1L0&K3+H0S0=1";
    case 3:
    case 4:
    case 5:
    case 6:
      return "ATS0=1M1L0";
    default:
      return "AT";
  }
}

// Exact matches only: 9600 stays 9600, while 0 or 56000 gives 115200.
int effectiveBaud(int stored) {
  static const int kKnown[] = {115200, 57600, 38400, 28800, 19200, 14400, 9600, 4800, 2400, 1200};
  for (int b : kKnown) {
    if (b == stored) return b;
  }
  return 115200;
}

TransportSettings readSettings() {
  TransportSettings s;
  s.localPort = corePort(0);
  s.modemPort = corePort(1);
  s.directBaud = readInt("DirectBaudRate", 0);
  s.modemBaud = readInt("ModemBaudRate", 0);
  s.modemType = readInt("ModemType", 0);
  s.modemInit = readText("ModemInitString").trimmed();
  // A stored string wins over the modem type; one of blanks alone counts as none after trimming.
  if (s.modemInit.isEmpty()) s.modemInit = modemInitForType(s.modemType);
  s.listenAddress = QString::fromUtf8(readText("IPAddress")).trimmed();
  s.networkPort = readInt("NetworkPort", kDefaultNetworkPort);
  if (s.networkPort <= 0 || s.networkPort > 65535) s.networkPort = kDefaultNetworkPort;
  s.responseTimeoutMs = readInt("ResponseTimeout", kDefaultResponseTimeoutMs);
  if (s.responseTimeoutMs < 100) s.responseTimeoutMs = kDefaultResponseTimeoutMs;
  return s;
}

}  // namespace commlayer
