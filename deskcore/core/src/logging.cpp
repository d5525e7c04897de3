/*
 * Defines the Qt logging category under which the library reports warnings.
 */
#include "deskcore/logging.h"

namespace deskcore {
Q_LOGGING_CATEGORY(lcDeskcore, "orvo.deskcore")
}
