#include "relay.h"

#include "wire/commands.h"
#include "wire/messages.h"
#include "wire/payload.h"

namespace commlayer {

namespace {

// A user block whose password field no longer holds what came: zeros of the same
// length, or the given form. False for a block that does not add up.
bool replacePassword(QByteArray* userBlock, const QByteArray* stored) {
  wire::PayloadReader r(*userBlock);
  wire::UserBlockMsg m;
  if (!wire::get(r, &m) || !r.atEnd()) return false;
  m.password = stored ? *stored : QByteArray(m.password.size(), '\0');
  wire::PayloadWriter w;
  wire::put(w, m);
  *userBlock = w.take();
  return true;
}

}  // namespace

bool relayRequest(const wire::Frame& request, const QByteArray& ownStored, QByteArray* command) {
  if (!wire::frametype::isRequest(request.type) || request.payload.size() > wire::kMaxPayload) return false;
  QByteArray payload = request.payload;
  // A user block written back keeps the handheld's own password: what came over the
  // network holds zeros there.
  if (request.type == wire::cmd::kWriteUserBlock && !replacePassword(&payload, &ownStored)) return false;
  command->clear();
  command->append(static_cast<char>(request.type));
  command->append(payload);
  return true;
}

bool relayAnswer(uint8_t request, const uint8_t* reply, uint32_t length, RelayAnswer* out) {
  if (length < 1) return false;
  QByteArray payload(reinterpret_cast<const char*>(reply + 1), qsizetype(length) - 1);
  *out = {};
  if (reply[0] == wire::frametype::kOk) {
    // The stored form stays on this PC.
    if (request == wire::cmd::kReadUserBlock && !replacePassword(&payload, nullptr)) return false;
    out->payload = std::move(payload);
    return true;
  }
  if (reply[0] != wire::frametype::kError || length != 5) return false;
  wire::PayloadReader r(payload);
  out->error = true;
  out->code = r.u32();
  return out->code != 0;
}

}  // namespace commlayer
