#pragma once
// One Vexlink operation of the record conduits as the tests run it: conduit-run waits on
// a free loopback port and calls each conduit given, and a real orvo-handheld process
// presses the sync button against it.
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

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

}  // namespace conduittest
