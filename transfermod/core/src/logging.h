#pragma once
// The library's one logging category ("orvo.transfermod"), for the core and the dialogs.
#include <QLoggingCategory>

#include "transfermod/transfermod_core_export.h"

TRANSFERMOD_CORE_EXPORT const QLoggingCategory& lcTransfer();
