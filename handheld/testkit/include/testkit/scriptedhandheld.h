#pragma once
// A handheld the test plays itself on an in-memory pipe: it answers SyncInit as the
// simulator does and every other request as the script says, for how the desktop takes
// a handheld whose answers break the protocol or its promises.
#include <QByteArray>
#include <functional>
#include <memory>
#include <thread>

#include "commlayer/commlayer.h"
#include "wire/channel.h"
#include "wire/frame.h"

namespace simtest {

class ScriptedHandheld {
 public:
  // The answer to one request: the payload of a success, or the error code when not 0.
  struct Reply {
    QByteArray payload;
    quint32 code = 0;
  };
  using Script = std::function<Reply(const wire::Frame& request)>;

  explicit ScriptedHandheld(Script script);
  // Ends the desktop's session and waits for the handheld.
  ~ScriptedHandheld();
  ScriptedHandheld(const ScriptedHandheld&) = delete;
  ScriptedHandheld& operator=(const ScriptedHandheld&) = delete;

  // The desktop's transport on the pipe, for connectDesktop.
  CTransportBase* transport() const { return transport_.get(); }

 private:
  Script script_;
  std::unique_ptr<wire::Channel> desk_;
  std::unique_ptr<wire::Channel> hand_;
  std::unique_ptr<CTransportBase> transport_;
  std::thread thread_;
};

}  // namespace simtest
