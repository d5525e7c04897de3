#pragma once
// A lock between programs held on an open file (an advisory lock the system drops when
// the holder closes the file or dies). A writer killed at any moment never holds up the
// next one: there is no owner's id to write and no stale lock to age out. The lock file
// stays on disk (mode 0600, never followed through a symbolic link); removing it while
// it is held would let a second holder in, so nothing removes it.
//
// The lock belongs to the object: two FileLock objects of one process on the same file
// exclude each other as two processes do. An object is used by one thread at a time.
#include <QString>

#include "platform/platform_core_export.h"

namespace platform {

class PLATFORM_CORE_EXPORT FileLock {
 public:
  enum class Error {
    None,
    Busy,    // another holder kept the lock for the whole wait
    Failed,  // the lock file could not be opened or locked (errorString() says why)
  };

  explicit FileLock(QString path);
  ~FileLock();  // releases the lock when held
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the lock, waiting at most timeoutMs (0: only a try). True when held; calling
  // it again while held answers true.
  bool tryLock(int timeoutMs = 0);
  void unlock();
  bool isLocked() const { return fd_ >= 0; }

  QString path() const { return path_; }
  Error error() const { return error_; }
  // After a failed tryLock: a message naming the lock file and the reason.
  QString errorString() const { return errorString_; }

 private:
  bool attempt(bool* busy);
  QString path_;
  int fd_ = -1;
  Error error_ = Error::None;
  QString errorString_;
};

}  // namespace platform
