/*
 * Holds the one definition of the category the header declares.
 */
#include "platformlog.h"

namespace platform {
Q_LOGGING_CATEGORY(lcPlatform, "orvo.platform")
}
