/*
 * Runs a monitor inside a simulated session and collects its log lines through an observer, which
 * is taken off before returning because it refers to a local variable.
 */
#include "monitorrun.h"

#include <gtest/gtest.h>

#include "conduitmonitor/conduitmonitor.h"
#include "testkit/simsession.h"

namespace conduittest {

bool MonitorRun::has(int code) const {
  // The space ends the number, so that 12 does not match a line of code 120.
  const QString prefix = QString::number(code) + QLatin1Char(' ');
  for (const QString& line : lines) {
    if (line.startsWith(prefix)) return true;
  }
  return false;
}

MonitorRun runMonitor(handheld::Device& device, conduitmonitor::ConduitMonitor& monitor) {
  MonitorRun out;
  monitor.log().observer = [&](int code, const QString& text) {
    out.lines << QString::number(code) + QLatin1Char(' ') + text;
  };
  simtest::SimSession session(device);
  EXPECT_EQ(session.initResult(), 0);
  out.result = monitor.RunSync();
  session.finish(0);
  monitor.log().observer = nullptr;
  return out;
}

}  // namespace conduittest
