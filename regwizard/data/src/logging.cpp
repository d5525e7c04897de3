/*
 * Holds the one definition of lcData that the header declares.
 */
#include "logging.h"

namespace regwizard::data {
Q_LOGGING_CATEGORY(lcData, "orvo.regwizard.data")
}
