#pragma once
// A transport over a byte channel that already exists (an in-memory pipe, a socket pair,
// a pseudo-terminal opened elsewhere): it wakes when a knock arrives on the channel and
// makes its conversation there. The channel must outlive the transport.
#include "commlayer/commlayer.h"
#include "commlayer/commlayer_export.h"

class QHostAddress;

namespace commlayer {

// A line without the network handshake (serial, pseudo-terminal, in-memory pipe).
COMMLAYER_EXPORT CTransportBase* makeChannelTransport(wire::Channel* channel);

// A network connection accepted elsewhere (peer: where it comes from): it wakes on the
// handshake's hello and Accept finishes the handshake as the network transport does
// (SetKeyLookup, kTransNeedsPassword, ProvePassword); anything else is refused.
COMMLAYER_EXPORT CTransportBase* makeNetworkChannelTransport(wire::Channel* channel,
                                                             const QHostAddress& peer);

}  // namespace commlayer
