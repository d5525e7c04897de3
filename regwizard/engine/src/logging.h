#pragma once
// The engine's one logging category: "orvo.regwizard.engine".
#include <QLoggingCategory>

namespace regwizard::engine {
Q_DECLARE_LOGGING_CATEGORY(lcEngine)
}
