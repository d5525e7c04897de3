#pragma once
// Where the suite keeps its files on this machine. Every folder can be moved with an
// environment variable, which tests and demos use to stay out of the real home folder:
//   ORVO_CONFIG_HOME   settings store folder   (default $XDG_CONFIG_HOME/orvo)
//   ORVO_RUNTIME_DIR   locks and local sockets  (default $XDG_RUNTIME_DIR/orvo, else
//                                                $TMPDIR/orvo-<uid>, /tmp when unset)
//   ORVO_DATA_HOME     default desktop root     (default $XDG_DATA_HOME/orvo)
// Folders the suite makes are private (mode 0700); folders that already exist keep
// their mode.
#include <QString>

#include "platform/platform_core_export.h"

namespace platform {

PLATFORM_CORE_EXPORT QString configHome();
// Made with mode 0700 when missing. Check runtimeDirIsPrivate() before trusting it.
PLATFORM_CORE_EXPORT QString runtimeDir();
// True when runtimeDir() is a real folder (not a link) owned by this user that no one
// else may enter. Locks and local sockets are only used in such a folder: anyone who
// could write there could take over a program's name or answer in its place. A folder
// of this user that others may enter is closed (0700) through an open handle, never
// through its name. Otherwise *why names the folder and the fault.
PLATFORM_CORE_EXPORT bool runtimeDirIsPrivate(QString* why = nullptr);
PLATFORM_CORE_EXPORT QString dataHome();

// The suite's settings file inside configHome().
PLATFORM_CORE_EXPORT QString settingsFilePath();

// A name that joined to a folder names exactly one entry in it: not empty, not "." or
// "..", without '/', '\\' or NUL. Names that come from settings or files (a user's
// folder, a module's file, a link's log) are checked with it before they become paths.
PLATFORM_CORE_EXPORT bool isPlainName(const QString& name);

// Makes a folder and any missing parents, each made with mode 0700. True when the folder
// exists afterwards; otherwise *error names the folder and the reason.
PLATFORM_CORE_EXPORT bool makePrivateFolder(const QString& path, QString* error = nullptr);

}  // namespace platform

namespace platform::detail {

// Tests only: the user the runtime folder must belong to in place of this process's
// effective user (-1 restores that), so a test that cannot give a folder away can still
// show how a folder of another user is refused.
PLATFORM_CORE_EXPORT void setExpectedRuntimeDirOwner(long uid);

}  // namespace platform::detail
