#include "platform/filelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace platform {
namespace {

QString reason(int err) {
  if (err == ELOOP) return QStringLiteral("it is a symbolic link");
  return QString::fromLocal8Bit(std::strerror(err));
}

}  // namespace

FileLock::FileLock(QString path) : path_(std::move(path)) {}

FileLock::~FileLock() { unlock(); }

bool FileLock::attempt(bool* busy) {
  *busy = false;
  const QByteArray native = QFile::encodeName(path_);
  int fd = -1;
  do {
    fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    errorString_ = QStringLiteral("Cannot open the lock file %1: %2").arg(path_, reason(errno));
    return false;
  }
  struct stat held {};
  if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
    ::close(fd);
    errorString_ = QStringLiteral("Cannot use the lock file %1: it is not a plain file").arg(path_);
    return false;
  }
  int r = 0;
  do {
    r = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) {
      *busy = true;
      return false;
    }
    errorString_ = QStringLiteral("Cannot lock %1: %2").arg(path_, reason(err));
    return false;
  }
  // Someone may have removed or replaced the file while we waited for it: a lock on a
  // file that no longer has the name excludes nobody, so look again.
  struct stat named {};
  if (::lstat(native.constData(), &named) != 0 || named.st_ino != held.st_ino ||
      named.st_dev != held.st_dev) {
    ::close(fd);
    *busy = true;
    return false;
  }
  fd_ = fd;
  return true;
}

bool FileLock::tryLock(int timeoutMs) {
  if (isLocked()) return true;
  error_ = Error::None;
  errorString_.clear();
  const QDeadlineTimer deadline(std::max(0, timeoutMs));
  // The holder may be another object of this process, so waiting must not block in the
  // kernel: poll, starting fast (most holds last a few milliseconds).
  auto pause = std::chrono::microseconds(200);
  for (;;) {
    bool busy = false;
    if (attempt(&busy)) return true;
    if (!busy) {
      error_ = Error::Failed;
      return false;
    }
    if (deadline.hasExpired()) break;
    const auto left = std::chrono::milliseconds(deadline.remainingTime());
    std::this_thread::sleep_for(std::min<std::chrono::microseconds>(pause, left));
    pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(20));
  }
  error_ = Error::Busy;
  errorString_ = QStringLiteral("%1 is held by another program").arg(path_);
  return false;
}

void FileLock::unlock() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing the file releases the lock
  fd_ = -1;
}

}  // namespace platform
