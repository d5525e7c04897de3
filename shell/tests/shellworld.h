#pragma once
// A desktop for one test: its own settings, runtime and desktop folders, modules
// registered from the test module's variants, users in users.dat, and the desktop
// program's application object started in this process.
#include <QString>
#include <QStringList>
#include <memory>

#include "deskcore/user.h"
#include "shell/desktopapp.h"
#include "testsupport/testenv.h"

namespace shelltest {

// lib<name>.so of the test modules, as built.
QString testModule(const QString& name);

class ShellWorld {
 public:
  ShellWorld();
  ~ShellWorld();

  // Registers a module library (a test module's name, or any path) under a creator.
  void registerModule(const QString& creator, const QString& library, const QString& dataFile = "MEMO.DAT");
  // Registers an application entry.
  void registerEntry(const QString& creator, const QString& program, const QString& displayName,
                     const QString& arguments = {}, bool listed = true, int kind = 1);
  // Adds a user (id 0: a new one above 255) to users.dat; gives its id.
  uint32_t addUser(const QString& name, const QString& password = {}, uint32_t id = 0);
  QString usersFile() const { return env.desktopRoot() + "/users.dat"; }
  // The data file of a module for a user, as the desktop builds it.
  QString dataFile(const QString& userName, const QString& folder = "memo",
                   const QString& file = "MEMO.DAT") const;
  // Writes a memo table with these memos (a memo "!" + text is private).
  void writeMemos(const QString& path, const QStringList& memos) const;
  QStringList readMemos(const QString& path) const;

  // Starts the desktop (InitInstance); false when it refused.
  bool start(const QStringList& arguments = {});
  shell::CDesktopApp& app() { return *m_app; }
  shell::CMainFrame& frame();
  // Ends the desktop without closing it as a user would (nothing is saved).
  void stop();
  // The module trace (see the test module) since the last call.
  QStringList takeTrace();

  testsupport::TestEnvironment env;

 private:
  std::unique_ptr<shell::CDesktopApp> m_app;
};

}  // namespace shelltest
