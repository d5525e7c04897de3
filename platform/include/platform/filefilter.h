#pragma once
// File-type filters of the file dialogs. The suite's filters are written as pairs
// "description|patterns|description|patterns|" (patterns separated by ";"), as the
// other system's dialogs take them; Qt's dialogs want one entry per type, "description
// (pattern pattern)", and read the patterns from the last parenthesised group, split at
// blanks only. Every dialog converts through this one function.
#include <QString>
#include <QStringList>

#include "platform/platform_core_export.h"

namespace platform {

// One Qt name filter per pair, in order. The patterns are split at ";" and trimmed, and
// always close the entry in parentheses; a description that already ends in its own
// group of patterns ("Text (*.csv; *.txt)") loses that group, so the patterns are never
// shown twice and never carry a ";" into Qt's list. A pair with an empty description or
// no pattern is left out (the list ends with "||"). A text without "|" is taken as Qt's
// own form, entries separated by ";;".
PLATFORM_CORE_EXPORT QStringList qtNameFilters(const QString& filter);

}  // namespace platform
