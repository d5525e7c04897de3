#pragma once
// A name that only one running program of this user can hold at a time: how a program
// keeps to a single running instance ("SkiffDesktopMutex", "VexlinkMutex", "Brevant
// Conduit Manager"). The name is an advisory lock (filelock.h) on a file in the runtime
// folder (paths.h): the system drops it when its holder ends, however it ends, so a
// program that died never keeps the name; a live holder keeps it for as long as it runs.
#include <QString>
#include <memory>

#include "platform/platform_core_export.h"

namespace platform {

class FileLock;

class PLATFORM_CORE_EXPORT SingleInstanceGuard {
 public:
  enum class Result {
    Acquired,       // this process now holds the name
    HeldElsewhere,  // another running process holds it
    Failed,         // the lock could not be made at all (see errorString())
  };

  explicit SingleInstanceGuard(const QString& name);
  ~SingleInstanceGuard();  // releases the name when held
  SingleInstanceGuard(const SingleInstanceGuard&) = delete;
  SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

  // Takes the name without waiting. Calling it again while held answers Acquired.
  Result tryAcquire();
  bool isHeld() const;
  void release();

  QString name() const { return name_; }
  QString lockFilePath() const { return path_; }
  QString errorString() const { return error_; }

 private:
  QString name_;
  QString path_;
  QString error_;
  std::unique_ptr<FileLock> lock_;
};

}  // namespace platform
