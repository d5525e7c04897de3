#include "platform/paths.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace platform {
namespace {

QString fromEnv(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

QString ensureDir(const QString& path, bool privateDir) {
  QDir().mkpath(path);
  if (privateDir) {
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  return path;
}

}  // namespace

QString configHome() {
  QString dir = fromEnv("ORVO_CONFIG_HOME");
  if (dir.isEmpty()) {
    dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/orvo";
  }
  return ensureDir(dir, false);
}

QString runtimeDir() {
  QString dir = fromEnv("ORVO_RUNTIME_DIR");
  if (dir.isEmpty()) {
    const QString xdg = fromEnv("XDG_RUNTIME_DIR");
    dir = xdg.isEmpty() ? QStringLiteral("/tmp/orvo-%1").arg(getuid()) : xdg + "/orvo";
  }
  return ensureDir(dir, true);
}

bool runtimeDirIsPrivate(QString* why) {
  const QString dir = runtimeDir();
  struct stat st {};
  QString fault;
  if (::lstat(QFile::encodeName(dir).constData(), &st) != 0) {
    fault = QStringLiteral("%1 cannot be read").arg(dir);
  } else if (!S_ISDIR(st.st_mode)) {
    fault = QStringLiteral("%1 is not a folder").arg(dir);
  } else if (st.st_uid != ::geteuid()) {
    fault = QStringLiteral("%1 belongs to another user").arg(dir);
  } else if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    fault = QStringLiteral("%1 is open to other users").arg(dir);
  }
  if (why) *why = fault;
  return fault.isEmpty();
}

QString dataHome() {
  QString dir = fromEnv("ORVO_DATA_HOME");
  if (dir.isEmpty()) {
    dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/orvo";
  }
  return ensureDir(dir, false);
}

QString settingsFilePath() { return configHome() + "/orvo.ini"; }

}  // namespace platform
