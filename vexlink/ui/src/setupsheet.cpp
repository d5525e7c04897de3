/*
 * Runs the setup sheet around a snapshot. The stored settings are read into a SetupValues, the
 * snapshot fills the pages, and after OK the page values are compared with it so that differences
 * are what gets written. When something changed, or a page says it closed the transports, the
 * engine opens them again at the end. Serial ports and host addresses reach the pages as callables
 * in SetupSources, so a caller can put its own lists in place of the system's.
 */
#include "vexlink/ui/setupsheet.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QSerialPortInfo>
#include <algorithm>

#include "deskcore/ui/orvopropertysheet.h"
#include "settingsio.h"
#include "uistrings.h"
#include "vexlink/engine.h"
#include "vexlink/services.h"
#include "vexlink/ui/setuppages.h"

namespace vexlink::ui {

QStringList systemSerialPorts() {
  QStringList ports;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) ports << info.systemLocation();
  // The order is by plain text, so /dev/ttyS10 comes before /dev/ttyS2.
  std::sort(ports.begin(), ports.end());
  return ports;
}

HostAddresses systemHostAddresses() {
  HostAddresses host;
  host.name = QHostInfo::localHostName();
  if (!host.name.isEmpty()) {
    // The lookup blocks until the resolver answers. When it fails, the plain local name is kept.
    const QHostInfo lookup = QHostInfo::fromName(host.name);
    if (lookup.error() == QHostInfo::NoError && !lookup.hostName().isEmpty()) host.name = lookup.hostName();
  }
  for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
    if (address.protocol() != QAbstractSocket::IPv4Protocol ||
        address == QHostAddress(QHostAddress::LocalHost))
      continue;
    host.addresses << address.toString();
  }
  return host;
}

SetupSources systemSetupSources() { return {systemSerialPorts, systemHostAddresses}; }

QString defaultSerialPort() { return QStringLiteral("/dev/ttyS0"); }

SetupValues readSetupValues() {
  SetupValues v;
  v.startMode = ReadStartMode();
  v.localPort = readStoredPort(0);
  if (v.localPort.isEmpty()) v.localPort = defaultSerialPort();
  v.directBaudRate = readManagerInt("DirectBaudRate", 0);
  v.modemPort = readStoredPort(1);
  // Noted before the default is filled in, so that RunSetupSheet can tell a stored /dev/ttyS0 from
  // one that merely stands in for an empty setting.
  v.modemPortSet = !v.modemPort.isEmpty();
  if (!v.modemPortSet) v.modemPort = defaultSerialPort();
  v.modemBaudRate = readManagerInt("ModemBaudRate", 0);
  v.modemType = readManagerInt("ModemType", 0);
  if (v.modemType < 0 || v.modemType > 7) v.modemType = 0;
  v.modemInitString = readSettingText("Vexlink Manager", "ModemInitString", 260);
  if (v.modemInitString.isEmpty()) {
    // The page shows the usual string, and the value counts as changed.
    v.initStringWasEmpty = true;
    v.modemInitString = UiString(kUiInitStringHayes);
  }
  return v;
}

int RunSetupSheet(CVexlinkEngine& engine, int firstPage, const SetupSources& sources) {
  const SetupValues stored = readSetupValues();
  COrvoPropertySheet sheet(UiString(kUiSetup), nullptr, firstPage);
  sheet.setApplyButtonShown(false);
  auto* general = new CVexlinkGeneralPage;
  general->m_nStartMode = stored.startMode;
  auto* local = new CDirectSetupPage(engine, sources.serialPorts);
  local->m_strPort = stored.localPort;
  local->m_nBaudRate = stored.directBaudRate;
  auto* modem = new CModemSetupPage(engine, sources.serialPorts);
  modem->m_strPort = stored.modemPort;
  modem->m_bPortNotSet = !stored.modemPortSet;
  modem->m_nBaudRate = stored.modemBaudRate;
  modem->m_nModemType = stored.modemType;
  modem->m_strInitString = stored.modemInitString;
  if (stored.modemType == CModemSetupPage::kCustomType) modem->m_strCustomInit = stored.modemInitString;
  // The page pointers are read again after DoModal returns, so the pages must live as long as the
  // sheet does.
  sheet.AddPage(general);
  sheet.AddPage(local);
  sheet.AddPage(modem);
  if (engine.NetworkCapable()) sheet.AddPage(new CNetworkSetupPage(engine, sources.host));
  const int answer = sheet.DoModal();
  // An empty stored init string counts as a change from the start, so the transports are reopened
  // even after Cancel.
  bool changed = stored.initStringWasEmpty;
  if (answer == platform::IDOK) {
    if (general->m_nStartMode != stored.startMode && general->m_nStartMode >= 0) {
      SetStartMode(general->m_nStartMode);
      changed = true;
    }
    if (local->m_strPort != stored.localPort) {
      writeStoredPort(0, local->m_strPort);
      changed = true;
    }
    if (local->m_nBaudRate != stored.directBaudRate) {
      writeManagerInt("DirectBaudRate", local->m_nBaudRate);
      changed = true;
    }
    // A port that was never stored is written even if the person keeps the default shown, since
    // comparing the texts alone would find no difference.
    if (modem->m_strPort != stored.modemPort || !stored.modemPortSet) {
      writeStoredPort(1, modem->m_strPort);
      changed = true;
    }
    if (modem->m_nBaudRate != stored.modemBaudRate) {
      writeManagerInt("ModemBaudRate", modem->m_nBaudRate);
      changed = true;
    }
    if (modem->m_nModemType != stored.modemType) {
      writeManagerInt("ModemType", modem->m_nModemType);
      changed = true;
    }
    // The same reasoning holds for the init string: accepting the usual one stores it. The cut at
    // 260 matches the limit readSetupValues reads with.
    if (modem->m_strInitString.toUtf8() != stored.modemInitString.toUtf8() || stored.initStringWasEmpty) {
      writeManagerText("ModemInitString", modem->m_strInitString.left(260));
      changed = true;
    }
  }
  // Stands outside the OK branch because a page may have closed the transports before a Cancel,
  // and after the writes so that the new settings are stored by the time the engine opens them.
  if (local->m_bTransportsClosed || modem->m_bTransportsClosed || changed) engine.OpenTransports(true);
  return answer;
}

}  // namespace vexlink::ui
