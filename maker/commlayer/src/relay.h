#pragma once
// What a relaying PC passes between its Primary PC and the handheld on its own line: the
// Primary PC's requests on to the handheld and the handheld's answers back, with the
// stored password form kept off the network both ways (a user block read goes out with
// zeros in its password field; one written back gets the handheld's own form).
#include <QByteArray>
#include <cstdint>

#include "wire/frame.h"

namespace commlayer {

// The command for the handheld (the request's type byte, then its payload) from a
// request the Primary PC sent; false when it is no request of this protocol or its user
// block does not add up. ownStored: the handheld's stored form (empty: none).
bool relayRequest(const wire::Frame& request, const QByteArray& ownStored, QByteArray* command);

struct RelayAnswer {
  bool error = false;
  uint32_t code = 0;   // error: the handheld's code (never 0)
  QByteArray payload;  // success: what goes back
};
// The handheld's answer (the OK or ERROR type byte, then its payload) to a request of
// type `request`, as it goes back to the Primary PC; false when it is neither or does not
// add up.
bool relayAnswer(uint8_t request, const uint8_t* reply, uint32_t length, RelayAnswer* out);

}  // namespace commlayer
