/*
 * Finds the folders for settings, data and runtime files, makes them, and checks that the runtime
 * folder is closed to other users. Each folder comes from its own environment variable or else
 * from a standard location, and is made as its path is asked for. Making a folder leaves the mode
 * of an existing one alone, so code that needs a private runtime folder must also call the privacy
 * check.
 */
#include "platform/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

// Negative means the process's effective user; any other value is the uid to expect instead.
std::atomic<long> g_expectedOwner{-1};

QString fromEnv(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

uid_t expectedOwner() {
  const long forced = g_expectedOwner.load();
  return forced >= 0 ? uid_t(forced) : ::geteuid();
}

QString madeFolder(const QString& path) {
  makePrivateFolder(path);  // a failure shows when the folder is used
  return path;
}

}  // namespace

// A name that passes is a single path component; a NUL would cut the path short in C calls.
bool isPlainName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0));
}

bool makePrivateFolder(const QString& path, QString* error) {
  const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
  auto failed = [&](int err) {
    if (error) *error = QStringLiteral("Cannot make the folder %1: %2").arg(path, systemError(err));
    return false;
  };
  if (native.isEmpty()) return failed(ENOENT);
  // Each missing part is made in turn, so every folder made here is 0700 (mkpath would
  // make the parents with the process's default mode).
  for (qsizetype end = 1; end <= native.size(); ++end) {
    // Stops at each '/' and at the end: "/a/b" makes "/a", then "/a/b". cleanPath has already
    // removed doubled and trailing slashes.
    if (end < native.size() && native[end] != '/') continue;
    const QByteArray part = native.left(end);
    if (::mkdir(part.constData(), 0700) == 0) continue;
    // A part that exists is left as it is, mode included; the stat below checks that the last one
    // is a folder.
    if (errno != EEXIST) return failed(errno);
  }
  struct stat st {};
  if (::stat(native.constData(), &st) != 0) return failed(errno);
  if (!S_ISDIR(st.st_mode)) return failed(ENOTDIR);
  return true;
}

QString configHome() {
  QString dir = fromEnv("ORVO_CONFIG_HOME");
  if (dir.isEmpty()) {
    dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/orvo";
  }
  return madeFolder(dir);
}

QString runtimeDir() {
  QString dir = fromEnv("ORVO_RUNTIME_DIR");
  if (dir.isEmpty()) {
    const QString xdg = fromEnv("XDG_RUNTIME_DIR");
    dir = xdg.isEmpty() ? QDir::tempPath() + QStringLiteral("/orvo-%1").arg(::geteuid()) : xdg + "/orvo";
  }
  return madeFolder(dir);
}

bool runtimeDirIsPrivate(QString* why) {
  // This tries to make a missing folder first, so the checks below normally have something to look
  // at.
  const QString dir = runtimeDir();
  const QByteArray native = QFile::encodeName(dir);
  auto refuse = [&](const QString& fault) {
    if (why) *why = fault.arg(dir);
    return false;
  };
  struct stat named {};
  if (::lstat(native.constData(), &named) != 0)
    return refuse(QStringLiteral("%1 cannot be read: ") + systemError(errno));
  if (S_ISLNK(named.st_mode)) return refuse(QStringLiteral("%1 is a symbolic link, not a folder"));
  if (!S_ISDIR(named.st_mode)) return refuse(QStringLiteral("%1 is not a folder"));
  if (named.st_uid != expectedOwner()) return refuse(QStringLiteral("%1 belongs to another user"));
  // Mode 0755 has bits 055 for group and others, so it is cut to 0700; the folder is refused only
  // if that fails.
  if ((named.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    // Close it through a handle of the folder itself: the name may have been swapped for
    // a link since the look above, and a chmod by name would follow it.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat held {};
    // Inode, device and owner must match what lstat saw, or the chmod would land on another
    // folder.
    const bool same = fd >= 0 && ::fstat(fd, &held) == 0 && held.st_ino == named.st_ino &&
                      held.st_dev == named.st_dev && held.st_uid == expectedOwner();
    const bool closed = same && ::fchmod(fd, 0700) == 0;
    if (fd >= 0) ::close(fd);
    if (!closed) return refuse(QStringLiteral("%1 is open to other users"));
  }
  if (why) why->clear();
  return true;
}

QString dataHome() {
  QString dir = fromEnv("ORVO_DATA_HOME");
  if (dir.isEmpty()) {
    dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/orvo";
  }
  return madeFolder(dir);
}

// Asking for the path also makes the config folder.
QString settingsFilePath() { return configHome() + "/orvo.ini"; }

namespace detail {

void setExpectedRuntimeDirOwner(long uid) { g_expectedOwner.store(uid); }

}  // namespace detail
}  // namespace platform
