#pragma once
// The data library's one logging category: "orvo.regwizard.data".
#include <QLoggingCategory>

namespace regwizard::data {
Q_DECLARE_LOGGING_CATEGORY(lcData)
}
