#pragma once
// The library's one logging category ("orvo.transfermod").
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTransfer)
