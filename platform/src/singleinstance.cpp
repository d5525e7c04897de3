#include "platform/singleinstance.h"

#include <QLockFile>

#include "platform/paths.h"
#include "runtimename.h"

namespace platform {

struct SingleInstanceGuard::Lock {
  explicit Lock(const QString& path) : file(path) {}
  QLockFile file;
};

SingleInstanceGuard::SingleInstanceGuard(const QString& name) : name_(name) {}

SingleInstanceGuard::~SingleInstanceGuard() { release(); }

SingleInstanceGuard::Result SingleInstanceGuard::tryAcquire() {
  if (isHeld()) return Result::Acquired;
  error_.clear();
  QString why;
  if (!runtimeDirIsPrivate(&why)) {
    error_ = QStringLiteral("The single-instance lock \"%1\" cannot be used: %2").arg(name_, why);
    return Result::Failed;
  }
  path_ = runtimeDir() + u'/' +
          detail::runtimeFileName(QStringLiteral("instance-"), name_, QStringLiteral(".lock"));
  auto lock = std::make_unique<Lock>(path_);
  // A holder counts as long as its process lives, however old the lock: the default
  // age limit would let a second instance in after half a minute.
  lock->file.setStaleLockTime(0);
  if (lock->file.tryLock(0)) {
    lock_ = std::move(lock);
    return Result::Acquired;
  }
  switch (lock->file.error()) {
    case QLockFile::LockFailedError:
      return Result::HeldElsewhere;
    case QLockFile::PermissionError:
      error_ = QStringLiteral("No permission to create the lock file %1").arg(path_);
      return Result::Failed;
    default:
      error_ = QStringLiteral("The lock file %1 could not be created").arg(path_);
      return Result::Failed;
  }
}

bool SingleInstanceGuard::isHeld() const { return lock_ && lock_->file.isLocked(); }

void SingleInstanceGuard::release() {
  if (lock_) lock_->file.unlock();
  lock_.reset();
}

}  // namespace platform
