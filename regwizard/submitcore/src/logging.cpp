/*
 * Defines the logging category that the submit code writes to.
 */
#include "regwizard/submitcore/logging.h"

namespace regwizard::submit {
Q_LOGGING_CATEGORY(lcSubmit, "orvo.regwizard.submit")
}
