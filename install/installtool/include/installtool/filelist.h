#pragma once
// The Install Tool's file lists: a command line (of this start or of a second one) as one
// text, its split into file names, and queueing them for a user.
#include <QString>
#include <QStringList>
#include <optional>

#include "installtool/installtool_ui_export.h"

class QWidget;

namespace installtool {

// What a start was asked to do: queue files, or open with a user chosen.
struct CommandLine {
  QString files;                // the file list as one text
  std::optional<QString> user;  // after the switch /u (or /U): then no files
};

// The program's arguments as one command line: the arguments joined by single blanks,
// each file argument made absolute in `currentFolder` first (the running copy that may
// receive them has a current folder of its own). The switch /u is the platform's switch
// helper's prefix form.
INSTALLTOOL_UI_EXPORT CommandLine readCommandLine(const QStringList& arguments, const QString& currentFolder);

// A file list split into names: names are separated by the blanks that start another
// absolute path ("/...", or a drive letter, ":" and "\" or "/"); other blanks belong to
// the name, and a rest of three characters or fewer is the end of the last name.
INSTALLTOOL_UI_EXPORT QStringList splitFileList(const QString& text);

// Queues each name of the list for the user, showing the error box (OK and Cancel) for
// each refusal; Cancel stops the names that follow. Gives the number queued.
INSTALLTOOL_UI_EXPORT int queueFileList(QWidget* owner, const QString& user, const QString& text);

}  // namespace installtool
