#pragma once
// One run of a conduit's monitor against the simulated handheld inside the test process,
// over an in-memory link, with the log lines it wrote.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace conduitmonitor {
class ConduitMonitor;
}
namespace handheld {
class Device;
}

namespace conduittest {

struct MonitorRun {
  int32_t result = 0;
  QStringList lines;  // "code text", in order
  QString text() const { return lines.join(QLatin1Char('\n')); }
  bool has(int code) const;
};

MonitorRun runMonitor(handheld::Device& device, conduitmonitor::ConduitMonitor& monitor);

}  // namespace conduittest
