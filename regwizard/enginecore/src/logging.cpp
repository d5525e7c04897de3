/*
 * Defines the category object behind lcEngine, with Qt's default enabled levels.
 */
#include "regwizard/enginecore/logging.h"

namespace regwizard::engine {
Q_LOGGING_CATEGORY(lcEngine, "orvo.regwizard.engine")
}
