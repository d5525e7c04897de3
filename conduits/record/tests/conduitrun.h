#pragma once
// One Vexlink operation of the record conduits as the tests run it: conduit-run waits on
// a free loopback port and calls each conduit given, and a real orvo-handheld process
// presses the sync button against it.
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

namespace handheld {
struct DeviceSetup;
}

namespace conduittest {

// One --conduit of conduit-run: the library by its file name in the build's library
// folder, the sync type, the folder under the user's folder, the desktop file and,
// for a record conduit, the handheld database and its creator.
struct Conduit {
  QString library;
  int type = 0;
  QString folder;
  QString file = QStringLiteral("NONE");
  QString remote;
  QString creator;
};

struct RunResult {
  int exitCode = -1;
  QString output;
  // The code conduit-run printed for a library; -2 when it printed none.
  int resultOf(const QString& library) const;
};

struct Operation {
  QString device;
  QString root;
  QString user = QStringLiteral("Pat");
  int firstOperation = 0;
  QList<Conduit> conduits;
  // Called on conduit-run's process before it starts (limits, environment).
  std::function<void(QProcess&)> prepareDesktop;
};

RunResult runOverTcp(const Operation& operation);

// Runs orvo-handheld with a device command ("add", "fault-add" ...); its output.
QString handheldCommand(const QString& device, const QStringList& words, int* exitCode = nullptr);

// A copy of a folder tree, replacing `to`.
bool copyTree(const QString& from, const QString& to);

// Pat's handheld as the process tests make it: user id 4711, its clock held at `clock`.
handheld::DeviceSetup patsHandheld(quint32 clock);

// The handheld's fault plan: the line dropped at its nth request, or no fault.
void planDrop(const QString& device, int n);
void clearFaults(const QString& device);

// The line cut at every request of a run. For n = 1, 2, ...: `restore` puts the world back
// as it was before, the handheld drops the line at its nth request and `run` runs; the walk
// ends with the first run that completes uncut, or at the first failure. After each cut the
// faults are cleared and `afterCut` checks what the cut left (and runs again to see it
// mended). Gives the number of cuts made.
int cutAtEveryRequest(const QString& device, const std::function<void()>& restore,
                      const std::function<RunResult()>& run,
                      const std::function<void(const RunResult& cut)>& afterCut);

}  // namespace conduittest
