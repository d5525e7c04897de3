/*
 * Keeps a named lock file in the runtime folder locked while the guard holds it, so that one
 * holder at a time can have the name.
 */
#include "platform/singleinstance.h"

#include "platform/filelock.h"
#include "platform/paths.h"
#include "runtimename.h"

namespace platform {

SingleInstanceGuard::SingleInstanceGuard(const QString& name) : name_(name) {}

SingleInstanceGuard::~SingleInstanceGuard() { release(); }

SingleInstanceGuard::Result SingleInstanceGuard::tryAcquire() {
  if (isHeld()) return Result::Acquired;
  error_.clear();
  QString why;
  // The folder is checked before the lock file's path is used.
  if (!runtimeDirIsPrivate(&why)) {
    error_ = QStringLiteral("The single-instance lock \"%1\" cannot be used: %2").arg(name_, why);
    return Result::Failed;
  }
  path_ = runtimeDir() + u'/' +
          detail::runtimeFileName(QStringLiteral("instance-"), name_, QStringLiteral(".lock"));
  // Kept local until the lock is taken, so lock_ does not receive one that failed.
  auto lock = std::make_unique<FileLock>(path_);
  if (lock->tryLock(0)) {
    lock_ = std::move(lock);
    return Result::Acquired;
  }
  // Busy is an answer, not a failure, so error_ stays empty.
  if (lock->error() == FileLock::Error::Busy) return Result::HeldElsewhere;
  error_ =
      QStringLiteral("The single-instance lock \"%1\" cannot be used: %2").arg(name_, lock->errorString());
  return Result::Failed;
}

bool SingleInstanceGuard::isHeld() const { return lock_ && lock_->isLocked(); }

void SingleInstanceGuard::release() { lock_.reset(); }

}  // namespace platform
