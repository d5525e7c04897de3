#pragma once
// Seams for tests of the network transport: which peers count as this PC (a second
// loopback address such as 127.0.0.2 can play a host on the LAN) and how long a
// connection has to knock and finish the handshake.
#include <functional>

#include "commlayer/commlayer_export.h"

class QHostAddress;

namespace commlayer::testing {

// Null restores the default: the loopback addresses are this PC.
COMMLAYER_EXPORT void setThisPcCheck(std::function<bool(const QHostAddress&)> check);
// Milliseconds; 0 restores the default of 5 seconds.
COMMLAYER_EXPORT void setWakeUpTimeout(int ms);

}  // namespace commlayer::testing
