#pragma once
// Starting other programs: application entries of the launcher, the Quick Tour and the
// synchronisation manager. A program always starts from its path and a list of
// arguments, never through a shell, detached from this one.
#include <QString>
#include <QStringList>

#include "shell/shell_export.h"

namespace shell {

// An entry's argument template as a list of arguments: the template is split as
// platform::splitCommandLine splits a command line, then in each argument
// every %USERNAME% becomes the user's name and every %USERPATH% the user's folder, in one
// pass from left to right (the inserted text is not looked at again). Whatever a name or
// path holds, it stays inside its own argument.
SHELL_EXPORT QStringList expandArguments(const QString& argumentTemplate, const QString& userName,
                                         const QString& userPath);

struct SHELL_EXPORT StartResult {
  bool started = false;
  // The system's error number when it did not start (ENOENT, EACCES ...).
  int error = 0;
};

// Starts the program detached. It counts as started once the program runs.
SHELL_EXPORT StartResult startProgram(const QString& program, const QStringList& arguments);

}  // namespace shell
