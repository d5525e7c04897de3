// Feeds arbitrary bytes to what a relaying PC passes on: as a request from the Primary
// PC (the first byte its type) and as the handheld's answer to a user block read and to
// another request. A user block that goes on never carries what came in its password
// field: the handheld's own form goes to the handheld, zeros to the Primary PC.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "relay.h"
#include "wire/commands.h"
#include "wire/messages.h"
#include "wire/payload.h"

namespace {

wire::UserBlockMsg userBlockOf(const QByteArray& payload) {
  wire::PayloadReader r(payload);
  wire::UserBlockMsg m;
  if (!wire::get(r, &m) || !r.atEnd()) std::abort();
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const QByteArray own(32, 'o');
  wire::Frame request;
  request.type = data[0];
  request.payload = QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  for (uint8_t type : {request.type, uint8_t(wire::cmd::kWriteUserBlock)}) {
    request.type = type;
    QByteArray command;
    if (!commlayer::relayRequest(request, own, &command)) continue;
    if (command.isEmpty() || uint8_t(command[0]) != type || !wire::frametype::isRequest(type)) std::abort();
    if (type == wire::cmd::kWriteUserBlock && userBlockOf(command.mid(1)).password != own) std::abort();
  }
  for (uint8_t asked : {uint8_t(wire::cmd::kReadUserBlock), uint8_t(wire::cmd::kReadSystemInfo)}) {
    commlayer::RelayAnswer answer;
    if (!commlayer::relayAnswer(asked, data, static_cast<uint32_t>(size), &answer)) continue;
    if (answer.error ? answer.code == 0 : data[0] != wire::frametype::kOk) std::abort();
    if (!answer.error && asked == wire::cmd::kReadUserBlock) {
      const QByteArray password = userBlockOf(answer.payload).password;
      if (password != QByteArray(password.size(), '\0')) std::abort();
    }
  }
  return 0;
}
