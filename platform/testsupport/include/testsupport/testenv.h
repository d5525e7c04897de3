#pragma once
// A private world for one test: its own settings folder, runtime folder, data folder
// and desktop root, all under one temporary folder that goes away with the object. The
// environment variables of platform/paths.h point there while it lives, so a test never
// touches the real home folder and tests can run in parallel.
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class TestEnvironment {
 public:
  TestEnvironment();
  ~TestEnvironment();
  TestEnvironment(const TestEnvironment&) = delete;
  TestEnvironment& operator=(const TestEnvironment&) = delete;

  QString root() const { return dir_.path(); }
  QString configHome() const { return root() + "/config"; }
  QString runtimeDir() const { return root() + "/run"; }
  QString dataHome() const { return root() + "/data"; }
  // The desktop root folder that the suite's settings name (Core\Path).
  QString desktopRoot() const { return root() + "/desktop"; }
  // Path of a file under root(); its folder is created.
  QString path(const QString& relative) const;

 private:
  QTemporaryDir dir_;
  QByteArray saved_[3];
  bool had_[3] = {};
};

// The permission bits of a file or folder (of a link itself, not what it points to), as
// in 0600; -1 when there is nothing at the path.
int permissionsOf(const QString& path);

// Folder where tests leave files for people to look at (rendered pictures).
QString artifactDir();

// Path of a program built by the suite (ORVO_BIN_DIR; unset: bin beside the running
// program's folder).
QString builtProgram(const QString& name);
// Path of a library built by the suite (ORVO_LIB_DIR; unset: lib beside it).
QString builtLibrary(const QString& fileName);

}  // namespace testsupport
