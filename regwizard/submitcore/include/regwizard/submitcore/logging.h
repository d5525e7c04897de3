#pragma once
// The submissions' one logging category, "orvo.regwizard.submit", for both halves: the
// Core half here (packets, devices, the modem's line) and the submissions above it.
#include <QLoggingCategory>

#include "regwizard/submitcore/regwizard_submitcore_export.h"

namespace regwizard::submit {
REGWIZARD_SUBMITCORE_EXPORT const QLoggingCategory& lcSubmit();  // Q_DECLARE_LOGGING_CATEGORY, exported
}
