#pragma once
// The submissions' one logging category: "orvo.regwizard.submit".
#include <QLoggingCategory>

namespace regwizard::submit {
Q_DECLARE_LOGGING_CATEGORY(lcSubmit)
}
