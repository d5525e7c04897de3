#include "conduitrun.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QTcpServer>

#include "handheld/device.h"
#include "testsupport/testenv.h"

namespace conduittest {

namespace {

quint16 freePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

}  // namespace

int RunResult::resultOf(const QString& library) const {
  const QRegularExpression line(
      QStringLiteral("RESULT \\S*%1 (-?\\d+)").arg(QRegularExpression::escape(library)));
  const QRegularExpressionMatch m = line.match(output);
  return m.hasMatch() ? m.captured(1).toInt() : -2;
}

RunResult runOverTcp(const Operation& op) {
  QProcess desktop;
  desktop.setProcessChannelMode(QProcess::MergedChannels);
  RunResult out;
  // The probed port is free only until it is closed: a test running beside this one may
  // take it first. conduit-run then cannot listen; it is started again on another port,
  // and the handheld is started only once this run's own conduit-run listens.
  quint16 port = 0;
  for (int attempt = 0; attempt < 5 && !out.output.contains("waiting on"); ++attempt) {
    port = freePort();
    QStringList args = {"--tcp", QString::number(port), "--root", op.root, "--user", op.user};
    if (op.firstOperation != 0) args << "--first-op" << QString::number(op.firstOperation);
    for (const Conduit& c : op.conduits) {
      args << "--conduit" << testsupport::builtLibrary(c.library) << QString::number(c.type) << c.folder
           << c.file;
      if (!c.remote.isEmpty()) args << c.remote << c.creator;
    }
    if (op.prepareDesktop) op.prepareDesktop(desktop);
    desktop.start(testsupport::builtProgram("conduit-run"), args);
    out.output.clear();
    while (!out.output.contains("waiting on") && desktop.state() != QProcess::NotRunning) {
      desktop.waitForReadyRead(1000);
      out.output += QString::fromLocal8Bit(desktop.readAll());
    }
    if (!out.output.contains("waiting on")) {
      desktop.waitForFinished(-1);
      out.output += QString::fromLocal8Bit(desktop.readAll());
      if (!out.output.contains("cannot listen")) break;
    }
  }
  if (!out.output.contains("waiting on")) {
    out.exitCode = desktop.exitStatus() == QProcess::NormalExit ? desktop.exitCode() : -1;
    return out;
  }
  QProcess hh;
  hh.setProcessChannelMode(QProcess::MergedChannels);
  hh.start(
      testsupport::builtProgram("orvo-handheld"),
      {"--device", op.device, "sync", "--tcp", QStringLiteral("127.0.0.1:%1").arg(port), "--wait", "20"});
  // Both ends stop on their own (a line that breaks ends them); the test's own time limit
  // catches a hang, so a slow machine is not cut short here.
  hh.waitForFinished(-1);
  desktop.waitForFinished(-1);
  out.output += QString::fromLocal8Bit(desktop.readAll() + hh.readAll());
  out.exitCode = desktop.exitStatus() == QProcess::NormalExit ? desktop.exitCode() : -1;
  return out;
}

QString handheldCommand(const QString& device, const QStringList& words, int* exitCode) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(testsupport::builtProgram("orvo-handheld"), QStringList{"--device", device} + words);
  p.waitForFinished(30000);
  if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return QString::fromLocal8Bit(p.readAll());
}

bool copyTree(const QString& from, const QString& to) {
  QDir(to).removeRecursively();
  return QProcess::execute("cp", {"-a", from, to}) == 0;
}

handheld::DeviceSetup patsHandheld(quint32 clock) {
  handheld::DeviceSetup setup;
  setup.clock.fixed = true;
  setup.clock.fixedTime = clock;
  setup.user.name = "Pat";
  setup.user.userId = 4711;
  return setup;
}

namespace {

void setFaults(const QString& device, const handheld::FaultConfig& config) {
  auto d = handheld::Device::open(device);
  ASSERT_TRUE(d) << device.toStdString();
  d->setFaults(config);
  ASSERT_TRUE(d->save());
}

}  // namespace

void planDrop(const QString& device, int n) {
  handheld::FaultConfig config;
  handheld::Fault f;
  f.kind = handheld::Fault::Kind::Drop;
  f.request = "*";
  f.nth = n;
  config.faults.append(f);
  setFaults(device, config);
}

void clearFaults(const QString& device) { setFaults(device, {}); }

int cutAtEveryRequest(const QString& device, const std::function<void()>& restore,
                      const std::function<RunResult()>& run,
                      const std::function<void(const RunResult& cut)>& afterCut) {
  int cuts = 0;
  // A run makes far fewer requests than this; the bound only keeps a fault from looping.
  for (int n = 1; n < 400 && !::testing::Test::HasFailure(); ++n) {
    SCOPED_TRACE(n);
    restore();
    planDrop(device, n);
    const RunResult cut = run();
    if (cut.exitCode == 0) break;  // the run went through uncut
    ++cuts;
    clearFaults(device);
    afterCut(cut);
  }
  return cuts;
}

}  // namespace conduittest
