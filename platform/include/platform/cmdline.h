#pragma once
// Command-line switches of the suite's programs: a letter after a hyphen, a slash or a
// backslash, in either case, given as an argument of its own ("-r", "/R", "\r"). A
// switch is never looked for inside another argument, so a path such as /home/reports
// or c:\reports does not count as the switch r.
#include <QChar>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/platform_core_export.h"

namespace platform {

// `arguments` are the program's arguments without the program itself.
PLATFORM_CORE_EXPORT bool hasCommandLineSwitch(const QStringList& arguments, QChar letter);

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
