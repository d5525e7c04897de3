#pragma once
// The wizard library's one logging category: "orvo.regwizard.wizard".
#include <QLoggingCategory>

namespace regwizard::wizard {
Q_DECLARE_LOGGING_CATEGORY(lcWizard)
}
