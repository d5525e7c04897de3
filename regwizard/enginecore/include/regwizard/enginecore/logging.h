#pragma once
// The engine's one logging category, "orvo.regwizard.engine", for both halves of the
// engine: the Core half here and the window half above it.
#include <QLoggingCategory>

#include "regwizard/enginecore/regwizard_enginecore_export.h"

namespace regwizard::engine {
REGWIZARD_ENGINECORE_EXPORT const QLoggingCategory& lcEngine();  // Q_DECLARE_LOGGING_CATEGORY, exported
}
