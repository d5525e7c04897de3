/*
 * Declares the log category for the sources that include it.
 */
#pragma once
#include <QLoggingCategory>

namespace condsettings {
Q_DECLARE_LOGGING_CATEGORY(lcCondsettings)
}
