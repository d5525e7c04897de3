#pragma once
// Command lines. Switches of the suite's programs: a letter after a hyphen, a slash or a
// backslash, in either case, given as an argument of its own ("-r", "/R", "\r"). A
// switch is never looked for inside another argument, so a path such as /home/reports
// or c:\reports does not count as the switch r.
//
// The one way the suite splits a command line into a program and its arguments, as
// desktop entries write them: arguments are separated by blanks or tabs; double quotes
// group blanks into an argument and are dropped (inside them a backslash keeps the next
// '"', '`', '$' or '\' as it is). Programs are then started from that list, never
// through a shell.
#include <QChar>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/platform_core_export.h"

namespace platform {

// `arguments` are the program's arguments without the program itself.
PLATFORM_CORE_EXPORT bool hasCommandLineSwitch(const QStringList& arguments, QChar letter);

// The argument that follows the first such switch ("/C <folder>"), whatever it holds; none
// when the switch is missing or is the last argument.
PLATFORM_CORE_EXPORT std::optional<QString> commandLineSwitchArgument(const QStringList& arguments,
                                                                      QChar letter);

// The command line as a list: the program first, then its arguments. "%" is left alone,
// so templates with tokens of their own (%USERNAME%) keep them for the caller.
PLATFORM_CORE_EXPORT QStringList splitCommandLine(const QString& commandLine);

// Arguments of a split command line made ready for opening `file`: the field codes of
// desktop entries are filled in: %f, %F, %u and %U become the file (an argument that is
// only the code is dropped when there is no file), %% becomes %, and the other codes (%i,
// %c, %k and the old ones) are removed. Without a file code the file comes last, so the
// program is always handed what it was started for.
PLATFORM_CORE_EXPORT QStringList fillFileCodes(const QStringList& arguments, const QString& file);

// The prefix form, a switch that carries its value ("/uBob"): an argument that begins
// with a lead and the letter, and whose rest holds no "/" (so that /usr/share/a.hrc stays
// a path). The letter is looked for in the case given first, then in the other. The
// value runs from after the letter to the end of the command line (the following
// arguments joined by single blanks, so "/u Bob" gives " Bob"); when it holds a double
// quote, the value is what follows the first one, up to the next one when there is one.
// None when no argument is such a switch.
PLATFORM_CORE_EXPORT std::optional<QString> commandLineSwitchValue(const QStringList& arguments,
                                                                   QChar letter);

}  // namespace platform
