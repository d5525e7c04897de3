/*
 * Defines the log category used for messages about second starts.
 */
#include "logging.h"

namespace installtool {
Q_LOGGING_CATEGORY(lcInstallTool, "orvo.installtool")
}
