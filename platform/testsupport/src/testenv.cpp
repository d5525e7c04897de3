/*
 * Gives a test its own config, runtime and data folders by pointing environment variables at a
 * temporary folder, and locates artifacts and built programs. The constructor saves the old
 * variables and the destructor puts them back; the settings store is reset at both ends, so its
 * instance does not carry over between environments.
 */
#include "testsupport/testenv.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>

#include "platform/settings.h"

namespace testsupport {
namespace {
const char* const kVars[3] = {"ORVO_CONFIG_HOME", "ORVO_RUNTIME_DIR", "ORVO_DATA_HOME"};
}

TestEnvironment::TestEnvironment() : dir_(QDir::tempPath() + "/orvo-test-XXXXXX") {
  // Same order as kVars, since one index serves both arrays.
  const QString dirs[3] = {configHome(), runtimeDir(), dataHome()};
  for (int i = 0; i < 3; ++i) {
    // Kept apart from the value because qgetenv gives an empty result for unset and empty
    // variables alike.
    had_[i] = qEnvironmentVariableIsSet(kVars[i]);
    saved_[i] = qgetenv(kVars[i]);
    QDir().mkpath(dirs[i]);
    qputenv(kVars[i], QFile::encodeName(dirs[i]));
  }
  QDir().mkpath(desktopRoot());
  platform::SettingsStore::resetInstance();
}

TestEnvironment::~TestEnvironment() {
  platform::SettingsStore::resetInstance();
  for (int i = 0; i < 3; ++i) {
    if (had_[i])
      qputenv(kVars[i], saved_[i]);
    else
      qunsetenv(kVars[i]);
  }
}

QString TestEnvironment::path(const QString& relative) const {
  const QString p = root() + "/" + relative;
  // Only the parent folders are made: "a/b.txt" creates a, not b.txt.
  QDir().mkpath(QFileInfo(p).path());
  return p;
}

int permissionsOf(const QString& path) {
  struct stat st {};
  // lstat reports on a symbolic link itself, not its target.
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  return int(st.st_mode & 07777);
}

QString artifactDir() {
  QString dir = qEnvironmentVariable("ORVO_TEST_ARTIFACTS");
  if (dir.isEmpty()) dir = QDir::tempPath() + "/orvo-test-artifacts";
  QDir().mkpath(dir);
  return dir;
}

namespace {

// The build's folder `name` (bin, lib): the variable ctest sets, else the sibling of the
// running test's or benchmark's own folder (build/tests, build/bench), so that a
// benchmark started by hand finds the suite's programs too.
QString buildFolder(const char* variable, const char* name) {
  const QString set = qEnvironmentVariable(variable);
  if (!set.isEmpty()) return set;
  // Drops the last two parts: /build/tests/foo gives /build, then /build/bin.
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -3) +
         QLatin1Char('/') + QLatin1String(name);
}

}  // namespace

QString builtProgram(const QString& name) { return buildFolder("ORVO_BIN_DIR", "bin") + "/" + name; }

QString builtLibrary(const QString& fileName) { return buildFolder("ORVO_LIB_DIR", "lib") + "/" + fileName; }

}  // namespace testsupport
