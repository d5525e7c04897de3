#pragma once
// Command-line switches of the suite's programs: a letter after a hyphen, a slash or a
// backslash, in either case, given as an argument of its own ("-r", "/R", "\r"). A
// switch is never looked for inside another argument, so a path such as /home/reports
// or c:\reports does not count as the switch r.
#include <QChar>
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

}  // namespace platform
