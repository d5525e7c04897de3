/*
 * Fills the user's name and path into an argument template, and starts a program detached from
 * this one. The path is checked step by step before the start, so that a failure comes back as an
 * errno value in the result.
 */
#include "shell/launch.h"

#include <unistd.h>

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cerrno>

#include "platform/cmdline.h"

namespace shell {
namespace {

const QString kUserNameToken = QStringLiteral("%USERNAME%");
const QString kUserPathToken = QStringLiteral("%USERPATH%");

// One pass from left to right: inserted text is not scanned again, so a user named "%USERPATH%"
// keeps that name.
QString replaceTokens(const QString& argument, const QString& userName, const QString& userPath) {
  QString out;
  qsizetype i = 0;
  while (i < argument.size()) {
    if (argument.mid(i, kUserNameToken.size()) == kUserNameToken) {
      out += userName;
      i += kUserNameToken.size();
    } else if (argument.mid(i, kUserPathToken.size()) == kUserPathToken) {
      out += userPath;
      i += kUserPathToken.size();
    } else {
      out += argument[i++];
    }
  }
  return out;
}

}  // namespace

QStringList expandArguments(const QString& argumentTemplate, const QString& userName,
                            const QString& userPath) {
  // Splitting comes before replacing, so a user name with a blank in it stays within one argument.
  QStringList arguments = platform::splitCommandLine(argumentTemplate);
  for (QString& argument : arguments) argument = replaceTokens(argument, userName, userPath);
  return arguments;
}

StartResult startProgram(const QString& program, const QStringList& arguments) {
  StartResult result;
  // The system's reason, when it has one before anything runs.
  // A bare name is looked for on the search path, as the system's own start would.
  const QString path = program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
  if (path.isEmpty()) {
    result.error = ENOENT;
    return result;
  }
  if (::access(QFile::encodeName(path).constData(), X_OK) != 0) {
    result.error = errno;
    return result;
  }
  // A directory that may be searched passes the X_OK test too, so it needs a check of its own.
  if (QFileInfo(path).isDir()) {
    result.error = EISDIR;
    return result;
  }
  QProcess process;
  process.setProgram(path);
  process.setArguments(arguments);
  // The program gets an empty standard input and cannot read from the shell's own.
  process.setStandardInputFile(QProcess::nullDevice());
  if (!process.startDetached()) {
    result.error = errno != 0 ? errno : EIO;
    return result;
  }
  result.started = true;
  return result;
}

}  // namespace shell
