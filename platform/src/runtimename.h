#pragma once
// File names in the runtime folder for names that programs choose freely (lock names,
// window classes, window titles): letters, digits, '.', '_' and '-' are kept, anything
// else becomes '_'; a name that had to change, or is long, gets a short hash of the
// original so that two names never share a file.
#include <QString>

#include "platform/platform_core_export.h"

namespace platform::detail {

// Exported for the IPC library, which names its sockets the same way.
PLATFORM_CORE_EXPORT QString runtimeFileName(const QString& prefix, const QString& name,
                                             const QString& suffix);

}  // namespace platform::detail
