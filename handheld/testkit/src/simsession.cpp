/*
 * Runs a SyncServer on its own thread against the desktop calls made on the test's thread, joined
 * by a pair of channels. The server starts before the desktop connects, because connectDesktop
 * waits for its knock. The server thread writes outcome_ without a lock, so it is read only after
 * the join.
 */
#include "testkit/simsession.h"

#include "commlayer/channel_transport.h"
#include "commlayer/testkit.h"
#include "syncapi/syncapi.h"

namespace simtest {

int32_t connectDesktop(CTransportBase* transport, int waitMs) {
  if (int32_t r = commlayer::testkit::waitAndAccept(transport, waitMs)) return r;
  return SyncInit(transport);
}

SimSession::SimSession(handheld::Device& device, std::unique_ptr<wire::Channel> desktopEnd,
                       std::unique_ptr<wire::Channel> handheldEnd, handheld::SyncServerOptions options)
    : device_(device), desktopEnd_(std::move(desktopEnd)), handheldEnd_(std::move(handheldEnd)) {
  options.knockIntervalMs = 20;
  server_ = std::make_unique<handheld::SyncServer>(device_, *handheldEnd_, options);
  thread_ = std::thread([this] { outcome_ = server_->run(); });
  transport_.reset(commlayer::makeChannelTransport(desktopEnd_.get()));
  transport_->OpenFirst();
  transport_->OpenSecond();
  init_ = connectDesktop(transport_.get());
}

SimSession::~SimSession() {
  // A session already finished or joined skips all of this; one left early by a failed assertion
  // is closed here, so that the server's thread can end before its members go.
  if (!joined_) {
    SyncDeInit(0);
    desktopEnd_->close();
    join();
  }
}

handheld::SyncServer::Outcome SimSession::finish(int16_t status) {
  SyncEndOfSync(status);
  SyncDeInit(0);
  return join();
}

handheld::SyncServer::Outcome SimSession::join() {
  if (!joined_) {
    if (thread_.joinable()) thread_.join();
    joined_ = true;
  }
  return outcome_;
}

}  // namespace simtest
