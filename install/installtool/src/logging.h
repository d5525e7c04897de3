/*
 * Declares the log category so that sources share one definition.
 */
#pragma once
#include <QLoggingCategory>

namespace installtool {
Q_DECLARE_LOGGING_CATEGORY(lcInstallTool)
}
