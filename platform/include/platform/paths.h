#pragma once
// Where the suite keeps its files on this machine. Every folder can be moved with an
// environment variable, which tests and demos use to stay out of the real home folder:
//   ORVO_CONFIG_HOME   settings store folder   (default $XDG_CONFIG_HOME/orvo)
//   ORVO_RUNTIME_DIR   locks and local sockets  (default $XDG_RUNTIME_DIR/orvo, else /tmp/orvo-<uid>)
//   ORVO_DATA_HOME     default desktop root     (default $XDG_DATA_HOME/orvo)
#include <QString>

namespace platform {

QString configHome();
QString runtimeDir();  // created with mode 0700 when missing
// True when runtimeDir() is a real folder (not a link) owned by this user that no one
// else may enter. Locks and local sockets are only used in such a folder: anyone who
// could write there could take over a program's name or answer in its place.
bool runtimeDirIsPrivate(QString* why = nullptr);
QString dataHome();

// The suite's settings file inside configHome().
QString settingsFilePath();

}  // namespace platform
