#pragma once
// The Setup sheet (caption 322 "Setup"): General, Local, Modem and, where the program is
// network capable, Network. It reads the stored values, lets the pages edit copies and
// on OK writes back only what changed; the transports are opened again when a serial
// page closed them to list the ports, or when a setting changed.
#include <QString>
#include <QStringList>
#include <functional>

#include "vexlink/vexlink_ui_export.h"

class QWidget;

namespace vexlink {
class CVexlinkEngine;
}

namespace vexlink::ui {

// Page indexes of the sheet.
constexpr int kSetupGeneral = 0;
constexpr int kSetupLocal = 1;
constexpr int kSetupModem = 2;
constexpr int kSetupNetwork = 3;

// This PC on the network: its name (empty when it cannot be had) and its IPv4 addresses
// other than 127.0.0.1.
struct HostAddresses {
  QString name;
  QStringList addresses;
};

// Where the pages get what the system has.
struct SetupSources {
  std::function<QStringList()> serialPorts;
  std::function<HostAddresses()> host;
};

// The serial ports present, by their system location, ascending.
VEXLINK_UI_EXPORT QStringList systemSerialPorts();
// The host name (the lookup's official name when it has one) and the machine's
// addresses.
VEXLINK_UI_EXPORT HostAddresses systemHostAddresses();
VEXLINK_UI_EXPORT SetupSources systemSetupSources();

// The port that stands for "COM1" where no port was stored.
VEXLINK_UI_EXPORT QString defaultSerialPort();

// The values the sheet reads and writes (the "Vexlink Manager" settings and the conduit
// registry's stored ports 0 and 1).
struct SetupValues {
  int startMode = 0;
  QString localPort;
  int directBaudRate = 0;
  QString modemPort;
  bool modemPortSet = false;
  int modemBaudRate = 0;
  int modemType = 0;
  QString modemInitString;
  bool initStringWasEmpty = false;
};
VEXLINK_UI_EXPORT SetupValues readSetupValues();

// Runs the sheet opened on `firstPage`; the dialog's answer (IDOK or IDCANCEL).
VEXLINK_UI_EXPORT int RunSetupSheet(CVexlinkEngine& engine, int firstPage, const SetupSources& sources);

}  // namespace vexlink::ui
