#pragma once
// The library's one logging category ("orvo.filelinker").
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcFileLinker)
