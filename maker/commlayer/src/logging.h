#pragma once
// The library's logging category, "orvo.commlayer": what the transports do, for
// debugging. (The manager's own log gets trace lines through SetLogFunc.)
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCommlayer)
