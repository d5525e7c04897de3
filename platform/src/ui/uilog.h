#pragma once
// The platform's user-interface library's logging category, "orvo.platform.ui".
#include <QLoggingCategory>

namespace platform {
Q_DECLARE_LOGGING_CATEGORY(lcPlatformUi)
}
