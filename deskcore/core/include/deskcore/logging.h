#pragma once
// deskcore's logging category, "orvo.deskcore", for both halves of the library: what it
// notes for whoever looks at the log (damaged files set aside, refused folder names).
// QT_LOGGING_RULES="orvo.deskcore.debug=true" shows its debugging lines too.
#include <QLoggingCategory>

#include "deskcore/deskcore_core_export.h"

namespace deskcore {
DESKCORE_CORE_EXPORT const QLoggingCategory& lcDeskcore();  // Q_DECLARE_LOGGING_CATEGORY, exported
}
