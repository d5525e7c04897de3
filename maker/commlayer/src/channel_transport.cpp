#include "commlayer/channel_transport.h"

#include <QString>

#include "knock.h"
#include "wire/channel.h"

namespace commlayer {

namespace {

class ChannelTransport : public CTransportBase {
 public:
  explicit ChannelTransport(wire::Channel* channel) : channel_(channel) {}

  int OpenFirst() override { return channel_ ? 0 : -1; }
  int OpenSecond() override { return 0; }
  int Close() override {
    endConversation();
    woken_ = false;
    scanner_.clear();
    return 0;
  }

  int WakeUpTest() override {
    if (woken_) return 0;
    char buf[4096];
    const qsizetype n = channel_->read(buf, sizeof buf, 0);
    if (n <= 0) return 1;
    woken_ = scanner_.feed(buf, n);
    return woken_ ? 0 : 1;
  }

  int Accept() override {
    if (!woken_) return -1;
    woken_ = false;
    return startConversation(channel_);
  }

 private:
  wire::Channel* channel_;
  KnockScanner scanner_;
  bool woken_ = false;
};

}  // namespace

CTransportBase* makeChannelTransport(wire::Channel* channel) { return new ChannelTransport(channel); }

}  // namespace commlayer
