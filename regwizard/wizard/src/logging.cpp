/*
 * Defines the logging category shared by the wizard's source files.
 */
#include "logging.h"

namespace regwizard::wizard {
Q_LOGGING_CATEGORY(lcWizard, "orvo.regwizard.wizard")
}
