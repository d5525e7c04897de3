#pragma once
// The platform core's logging category, "orvo.platform".
#include <QLoggingCategory>

namespace platform {
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
}
