#pragma once
// The stand-ins for the system's power and device broadcasts: logind's PrepareForSleep
// on the system bus (nothing without one), and a watcher of /dev that reports USB
// serial ports coming and going.
#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <functional>

namespace vexlink {

// The USB serial ports present now.
QStringList usbSerialPorts();

class PowerWatcher : public QObject {
  Q_OBJECT

 public:
  explicit PowerWatcher(std::function<void(bool suspending)> onChange);
  bool isWatching() const { return watching_; }

 private slots:
  void prepareForSleep(bool start);

 private:
  std::function<void(bool)> onChange_;
  bool watching_ = false;
};

class HotPlugWatcher : public QObject {
 public:
  HotPlugWatcher(std::function<QStringList()> ports, std::function<void(bool arrived)> onChange);

 private:
  void check();
  std::function<QStringList()> ports_;
  std::function<void(bool)> onChange_;
  QFileSystemWatcher watcher_;
  QStringList known_;
};

}  // namespace vexlink
