/*
 * Defines, once for the library, the logging category its header declares.
 */
#include "uilog.h"

namespace platform {
Q_LOGGING_CATEGORY(lcPlatformUi, "orvo.platform.ui")
}
