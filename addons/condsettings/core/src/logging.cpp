/*
 * Defines the log category that reports conduit libraries which fail to load.
 */
#include "logging.h"

namespace condsettings {
Q_LOGGING_CATEGORY(lcCondsettings, "orvo.condsettings")
}
