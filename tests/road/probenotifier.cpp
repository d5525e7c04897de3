// A notifier of the road tests, registered after the desktop's own: when an operation
// starts (the desktop has just been told, and the conduits are about to run) it has the
// desktop's test probe write what the desktop shows, and keeps that file as
// $ROAD_DESKTOP_DURING, so a test sees the desktop as it was during the operation.
// It never refuses anything.
#include <QFile>

#include "platform/ipc.h"

extern "C" __attribute__((visibility("default"))) int VX_Notify(int code, int) {
  const QString during = qEnvironmentVariable("ROAD_DESKTOP_DURING");
  const QString probeFile = qEnvironmentVariable("ROAD_DESKTOP_PROBE");
  if (code != 1 || during.isEmpty() || probeFile.isEmpty()) return 1;
  const platform::RemoteWindow probe = platform::FindWindow(QStringLiteral("Orvo Test Probe"));
  const auto written = probe ? platform::SendMessage(probe, 0xBF00, 0, 0) : std::nullopt;
  if (written && *written == 1) {
    QFile::remove(during);
    QFile::rename(probeFile, during);
  }
  return 1;
}
