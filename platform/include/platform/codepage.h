#pragma once
// The 8-bit character set of the suite's files and of the handheld: Windows-1252.
#include <QByteArray>
#include <QString>

#include "platform/platform_core_export.h"

namespace platform {

PLATFORM_CORE_EXPORT QString fromCp1252(const QByteArray& bytes);
PLATFORM_CORE_EXPORT QString fromCp1252(const char* data, qsizetype size);
// Characters that Windows-1252 cannot hold become '?'.
PLATFORM_CORE_EXPORT QByteArray toCp1252(const QString& text);

}  // namespace platform
