/*
 * Plays the handheld's end of an in-memory pipe on its own thread, while the test drives the
 * desktop's end through the transport made here. After the knock, request frames go to the script,
 * which runs on that thread. Init is answered without the script, so a session opens before the
 * scripted answers begin.
 */
#include "testkit/scriptedhandheld.h"

#include "commlayer/channel_transport.h"
#include "syncapi/syncapi.h"
#include "wire/commands.h"
#include "wire/link.h"
#include "wire/payload.h"

namespace simtest {

ScriptedHandheld::ScriptedHandheld(Script script) : script_(std::move(script)) {
  auto [a, b] = wire::makeMemoryPipe();
  desk_ = std::move(a);
  hand_ = std::move(b);
  thread_ = std::thread([this] {
    wire::ResponderLink link(hand_.get(), {});
    if (link.knock(0, 20, 3000) != wire::ResponderLink::Status::Request) return;
    wire::Frame f;
    while (link.receive(&f, 3000) == wire::ResponderLink::Status::Request) {
      if (f.type == wire::cmd::kInit) {
        wire::PayloadWriter w;
        w.u8(wire::kProtocolVersion);
        w.u32(wire::kMaxPayload);
        link.respond(w.take());
        continue;
      }
      const Reply r = script_(f);
      if (r.code != 0) {
        link.respondError(r.code);
      } else {
        link.respond(r.payload);
      }
    }
  });
  transport_.reset(commlayer::makeChannelTransport(desk_.get()));
}

ScriptedHandheld::~ScriptedHandheld() {
  SyncDeInit(0);
  // Closed before the join, so that the thread is not left waiting for another request.
  desk_->close();
  thread_.join();
}

}  // namespace simtest
