#pragma once
// A synchronisation session against the handheld simulator inside the test process: the
// sync server runs on its own thread at one end of a byte channel, the desktop's
// transport and syncapi at the other.
#include <QString>
#include <memory>
#include <thread>

#include "commlayer/commlayer.h"
#include "handheld/device.h"
#include "handheld/sync_server.h"
#include "wire/channel.h"

namespace simtest {

// Waits for the knock on the transport, accepts it and calls SyncInit. 0 or the failure.
int32_t connectDesktop(CTransportBase* transport, int waitMs = 5000);

class SimSession {
 public:
  // Starts the server on `handheldEnd` and connects the desktop over `desktopEnd`.
  SimSession(handheld::Device& device, std::unique_ptr<wire::Channel> desktopEnd,
             std::unique_ptr<wire::Channel> handheldEnd, handheld::SyncServerOptions options = {});
  // An in-memory pipe between the two.
  explicit SimSession(handheld::Device& device, handheld::SyncServerOptions options = {})
      : SimSession(device, wire::makeMemoryPipe(), std::move(options)) {}
  ~SimSession();

  int32_t initResult() const { return init_; }
  // Ends the sync (when still connected) and waits for the server.
  handheld::SyncServer::Outcome finish(int16_t status = 0);
  // Waits for the server without sending the end of sync.
  handheld::SyncServer::Outcome join();
  CTransportBase* transport() const { return transport_.get(); }
  wire::Channel* handheldChannel() const { return handheldEnd_.get(); }
  const handheld::SyncServer& server() const { return *server_; }

 private:
  SimSession(handheld::Device& device,
             std::pair<std::unique_ptr<wire::Channel>, std::unique_ptr<wire::Channel>> ends,
             handheld::SyncServerOptions options)
      : SimSession(device, std::move(ends.first), std::move(ends.second), std::move(options)) {}

  handheld::Device& device_;
  std::unique_ptr<wire::Channel> desktopEnd_;
  std::unique_ptr<wire::Channel> handheldEnd_;
  std::unique_ptr<handheld::SyncServer> server_;
  std::unique_ptr<CTransportBase> transport_;
  std::thread thread_;
  handheld::SyncServer::Outcome outcome_ = handheld::SyncServer::Outcome::NoAnswer;
  int32_t init_ = -1;
  bool joined_ = false;
};

}  // namespace simtest
