#include "commlayer/channel_transport.h"

#include <QString>

#include "wire/channel.h"
#include "wire/frame.h"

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
    scanner_.feed(buf, n);
    wire::Frame f;
    for (;;) {
      const auto r = scanner_.next(&f);
      if (r == wire::FrameDecoder::Result::NeedMore) break;
      if (r == wire::FrameDecoder::Result::Frame && f.type == wire::frametype::kWakeUp) {
        woken_ = true;
        scanner_.clear();
        return 0;
      }
    }
    if (scanner_.buffered() > 4096) scanner_.clear();
    return 1;
  }

  int Accept() override {
    if (!woken_) return -1;
    woken_ = false;
    return startConversation(channel_);
  }

 private:
  wire::Channel* channel_;
  wire::FrameDecoder scanner_{4096};
  bool woken_ = false;
};

}  // namespace

CTransportBase* makeChannelTransport(wire::Channel* channel) { return new ChannelTransport(channel); }

}  // namespace commlayer
