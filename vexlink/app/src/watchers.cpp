/*
 * Turns system events into calls of a bool callback. Sleep signals pass straight through, while a
 * change in /dev only prompts a fresh port list, which is compared with the last one kept. Both
 * need a running Qt event loop to deliver anything.
 */
#include "watchers.h"

#include <QDBusConnection>
#include <QSerialPortInfo>

namespace vexlink {

QStringList usbSerialPorts() {
  QStringList ports;
  for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
    if (info.hasVendorIdentifier()) ports << info.systemLocation();
  return ports;
}

PowerWatcher::PowerWatcher(std::function<void(bool)> onChange) : onChange_(std::move(onChange)) {
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) return;
  watching_ = bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                          QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
                          this, SLOT(prepareForSleep(bool)));
}

void PowerWatcher::prepareForSleep(bool start) {
  if (onChange_) onChange_(start);
}

HotPlugWatcher::HotPlugWatcher(std::function<QStringList()> ports, std::function<void(bool)> onChange)
    : ports_(std::move(ports)), onChange_(std::move(onChange)) {
  // Taken before the watch begins, so ports already plugged in are not reported as arrivals.
  known_ = ports_();
  watcher_.addPath(QStringLiteral("/dev"));
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { check(); });
}

void HotPlugWatcher::check() {
  const QStringList now = ports_();
  bool arrived = false;
  bool removed = false;
  for (const QString& port : now) arrived |= !known_.contains(port);
  for (const QString& port : known_) removed |= !now.contains(port);
  // Stored before the callbacks run, so whatever they trigger compares against the new list.
  known_ = now;
  // One call per direction, however many ports changed: ttyUSB0 replaced by ttyUSB1 between two
  // checks gives true, then false.
  if (arrived) onChange_(true);
  if (removed) onChange_(false);
}

}  // namespace vexlink
