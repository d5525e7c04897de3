#pragma once
// A name that only one running program of this user can hold at a time: how a program
// keeps to a single running instance ("SkiffDesktopMutex", "VexlinkMutex", "Brevant
// Conduit Manager"). The name is a lock file in the runtime folder (paths.h). A lock left
// by a program that died is recovered; a live holder keeps it for as long as it runs.
#include <QString>
#include <memory>

namespace platform {

class SingleInstanceGuard {
 public:
  enum class Result {
    Acquired,       // this process now holds the name
    HeldElsewhere,  // another running process holds it
    Failed,         // the lock could not be made at all (see errorText())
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
  QString errorText() const { return error_; }

 private:
  struct Lock;
  QString name_;
  QString path_;
  QString error_;
  std::unique_ptr<Lock> lock_;
};

}  // namespace platform
