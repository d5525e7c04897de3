#pragma once
// Running the condreg tool as its own process, for the tool's tests.
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "testsupport/testenv.h"

namespace condregtest {

struct ToolRun {
  int exitCode = -1;  // -1 when it did not end by itself
  QString out;
  QString err;
};

inline ToolRun condreg(const QStringList& args) {
  QProcess p;
  p.start(testsupport::builtProgram("condreg"), args);
  ToolRun r;
  if (!p.waitForFinished(30000)) return r;
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

// A file that passes for a library or program (condreg only checks that it exists).
inline QString makeFile(const testsupport::TestEnvironment& env, const QString& name) {
  const QString path = env.path("lib/" + name);
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(
      "\x7f"
      "ELF");
  return path;
}

}  // namespace condregtest
