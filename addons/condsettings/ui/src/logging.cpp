/*
 * Defines the log category that the settings dialogs and the program share.
 */
#include "logging.h"

namespace condsettings {
Q_LOGGING_CATEGORY(lcCondsettingsUi, "orvo.condsettings.ui")
}
