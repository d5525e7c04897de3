#pragma once
// Texts from outside (a name a peer claims, a database name, a message from a handheld)
// as they go into a log line: control characters and the backslash are written as
// escapes ("\n", "\t", "\r", "\\", "\x1b"), so one text always stays on one line and can
// never pose as an entry of its own.
#include <QString>

#include "platform/platform_core_export.h"

namespace platform {

PLATFORM_CORE_EXPORT QString escapeControls(const QString& text);

}  // namespace platform
