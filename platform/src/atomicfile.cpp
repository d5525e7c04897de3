#include "platform/atomicfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

constexpr char kRandomPart[] = ".XXXXXX";
constexpr char kTempSuffix[] = ".tmp";
constexpr int kRandomLength = 6;

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// The folder and the last part of a path, as written (no link is resolved).
void splitPath(const QByteArray& path, QByteArray* folder, QByteArray* base) {
  const qsizetype slash = path.lastIndexOf('/');
  *folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
  *base = path.mid(slash + 1);
}

bool isTemporaryOf(const char* entry, const QByteArray& base) {
  const size_t length = std::strlen(entry);
  const size_t expected = size_t(base.size()) + 1 + kRandomLength + sizeof kTempSuffix - 1;
  if (length != expected || std::strncmp(entry, base.constData(), size_t(base.size())) != 0) return false;
  const char* rest = entry + base.size();
  if (rest[0] != '.' || std::strcmp(rest + 1 + kRandomLength, kTempSuffix) != 0) return false;
  for (int i = 1; i <= kRandomLength; ++i) {
    const char c = rest[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// Removes temporaries of `base` left by writers that died. A live writer holds the lock
// on its temporary from creation to rename, so one we can lock has no writer any more.
void removeStaleTemporaries(const QByteArray& folder, const QByteArray& base) {
  DIR* dir = ::opendir(folder.constData());
  if (!dir) return;
  const int dirFd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (!isTemporaryOf(entry->d_name, base)) continue;
    const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {};
    struct stat named {};
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_ino == held.st_ino &&
        named.st_dev == held.st_dev) {
      ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(dir);
}

// A temporary name beside the target, of the form the sweep above recognises.
QByteArray temporaryName(const QByteArray& target) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  QByteArray name = target + '.';
  for (int i = 0; i < kRandomLength; ++i)
    name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
  return name + kTempSuffix;
}

// After a rename onto the target: the rename itself reaches the disk only with the
// folder; then the temporaries that dead writers of the same name left go.
void settleRename(const QByteArray& target) {
  QByteArray folder;
  QByteArray base;
  splitPath(target, &folder, &base);
  const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  removeStaleTemporaries(folder, base);
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

// The errors of a file system that keeps no second name for a file.
bool cannotLink(int err) {
  return err == EPERM || err == EOPNOTSUPP || err == EXDEV || err == EMLINK || err == ENOSYS;
}

}  // namespace

AtomicFile::AtomicFile(QString path) : path_(std::move(path)) {}

AtomicFile::~AtomicFile() { cancel(); }

bool AtomicFile::fail(const QString& why) {
  reason_ = why;
  error_ = QStringLiteral("Cannot write %1: %2").arg(path_, why);
  cancel();
  return false;
}

bool AtomicFile::open() {
  cancel();
  error_.clear();
  reason_.clear();
  const QByteArray target = QFile::encodeName(path_);
  if (target.isEmpty() || target.endsWith('/')) return fail(QStringLiteral("it is not a file name"));
  // A stale-temporary sweep of another writer may take a temporary in the instant
  // between its creation and its lock; such a one is gone or replaced: make another.
  for (int attempt = 0; attempt < 8; ++attempt) {
    QByteArray name = target + kRandomPart + kTempSuffix;
    const int fd = ::mkostemps(name.data(), int(sizeof kTempSuffix - 1), O_CLOEXEC);  // mode 0600
    if (fd < 0) return fail(systemError(errno));
    struct stat held {};
    struct stat named {};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
        ::lstat(name.constData(), &named) == 0 && held.st_ino == named.st_ino &&
        held.st_dev == named.st_dev) {
      fd_ = fd;
      tempPath_ = QFile::decodeName(name);
      return true;
    }
    ::close(fd);
  }
  return fail(QStringLiteral("no temporary file could be kept beside it"));
}

bool AtomicFile::write(const char* data, qint64 size) {
  if (fd_ < 0) return error_.isEmpty() ? fail(QStringLiteral("it was not opened")) : false;
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size_t(size));
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(systemError(errno));
    }
    data += n;
    size -= n;
  }
  return true;
}

bool AtomicFile::commit(Flush flush) {
  if (fd_ < 0) return error_.isEmpty() ? fail(QStringLiteral("it was not opened")) : false;
  if (flush == Flush::Whole && ::fsync(fd_) != 0) return fail(systemError(errno));
  const QByteArray target = QFile::encodeName(path_);
  // rename() replaces whatever has the name, a symbolic link included, and never
  // follows it.
  if (::rename(QFile::encodeName(tempPath_).constData(), target.constData()) != 0)
    return fail(systemError(errno));
  ::close(fd_);  // releases the temporary's lock; it has the target's name now
  fd_ = -1;
  tempPath_.clear();
  settleRename(target);
  return true;
}

void AtomicFile::cancel() {
  if (fd_ < 0) return;
  ::unlink(QFile::encodeName(tempPath_).constData());  // still locked: no sweep races us
  ::close(fd_);
  fd_ = -1;
  tempPath_.clear();
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error) {
  AtomicFile file(path);
  if (file.open() && file.write(bytes) && file.commit()) return true;
  if (error) *error = file.errorString();
  return false;
}

bool linkFileAtomically(const QString& from, const QString& to, QString* error, LinkedBytes bytes) {
  const QByteArray source = QFile::encodeName(from);
  const QByteArray target = QFile::encodeName(to);
  const auto failed = [&](const QString& message) {
    if (error) *error = message;
    return false;
  };
  const auto notWritten = [&](const QString& why) {
    return failed(QStringLiteral("Cannot write %1: %2").arg(to, why));
  };
  if (target.isEmpty() || target.endsWith('/')) return notWritten(QStringLiteral("it is not a file name"));
  for (int attempt = 0; attempt < 8; ++attempt) {
    struct stat shared {};
    if (::lstat(source.constData(), &shared) != 0)
      return failed(QStringLiteral("Cannot read %1: %2").arg(from, systemError(errno)));
    // A second name gives the file's owner and mode to the target too: only a private
    // file of ours is shared so; a copy is private whatever the source was.
    if (!S_ISREG(shared.st_mode) || shared.st_uid != ::geteuid() || (shared.st_mode & 077) != 0)
      return copyFileAtomically(from, to, error);
    const QByteArray name = temporaryName(target);
    if (::link(source.constData(), name.constData()) != 0) {
      const int err = errno;
      if (err == EEXIST) continue;
      if (cannotLink(err)) return copyFileAtomically(from, to, error);
      return notWritten(systemError(err));
    }
    // The source may have been replaced since it was looked at: then look again. The
    // bytes are on the disk before the name appears, whoever wrote them.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat linked {};
    const bool same = fd >= 0 && ::fstat(fd, &linked) == 0 && sameFile(linked, shared);
    const bool flushed = same && (bytes == LinkedBytes::Flushed || ::fsync(fd) == 0);
    const int flushError = errno;
    if (fd >= 0) ::close(fd);
    if (!flushed) {
      ::unlink(name.constData());
      if (same) return notWritten(systemError(flushError));
      continue;
    }
    if (::rename(name.constData(), target.constData()) == 0) {
      settleRename(target);
      return true;
    }
    const int err = errno;
    ::unlink(name.constData());
    // Another save's sweep may take the unlocked name in the instant before the rename.
    if (err != ENOENT) return notWritten(systemError(err));
  }
  return notWritten(QStringLiteral("no temporary name could be kept beside it"));
}

bool readWholeFile(const QString& path, QByteArray* bytes, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
    return false;
  }
  *bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    if (error) *error = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
    return false;
  }
  return true;
}

bool copyFileAtomically(const QString& from, const QString& to, QString* error) {
  QFile in(from);
  if (!in.open(QIODevice::ReadOnly)) {
    if (error) *error = QStringLiteral("Cannot read %1: %2").arg(from, in.errorString());
    return false;
  }
  AtomicFile out(to);
  if (!out.open()) {
    if (error) *error = out.errorString();
    return false;
  }
  QByteArray chunk;
  while (!(chunk = in.read(1 << 20)).isEmpty()) {
    if (!out.write(chunk)) {
      if (error) *error = out.errorString();
      return false;
    }
  }
  if (in.error() != QFileDevice::NoError) {
    if (error) *error = QStringLiteral("Cannot read %1: %2").arg(from, in.errorString());
    return false;
  }
  if (!out.commit()) {
    if (error) *error = out.errorString();
    return false;
  }
  return true;
}

}  // namespace platform
