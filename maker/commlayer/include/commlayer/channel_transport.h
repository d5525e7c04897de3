#pragma once
// A transport over a byte channel that already exists (an in-memory pipe, a socket pair,
// a pseudo-terminal opened elsewhere): it wakes when a knock arrives on the channel and
// makes its conversation there. The channel must outlive the transport.
#include "commlayer/commlayer.h"

namespace commlayer {

CTransportBase* makeChannelTransport(wire::Channel* channel);

}  // namespace commlayer
