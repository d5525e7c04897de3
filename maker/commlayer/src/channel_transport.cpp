/*
 * Makes a sync connection over a byte channel the caller owns, as a plain line or as a network
 * connection with a handshake. While waiting, both transports read the channel only in WakeUpTest,
 * without blocking, and note a knock or a hello in woken_; Accept uses up that mark and answers -1
 * without it. The plain line can be woken again after Close. The network one has a single try:
 * after Accept, or after refusing other bytes, done_ keeps it from waking.
 */
#include "commlayer/channel_transport.h"

#include <QHostAddress>
#include <QString>
#include <chrono>

#include "handshaking.h"
#include "knock.h"
#include "listener.h"
#include "settings.h"
#include "wire/channel.h"
#include "wire/frame.h"
#include "wire/handshake.h"
#include "wire/link.h"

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
    // A knock half read before Close must not be completed by bytes that arrive after it.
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

class NetworkChannelTransport : public HandshakingTransport {
 public:
  NetworkChannelTransport(wire::Channel* channel, const QHostAddress& peer)
      : channel_(channel), peer_(peer) {}
  ~NetworkChannelTransport() override {
    // endConnection calls the virtual connectionOver, so it has to run while this class still
    // exists; from the base destructor that call would be pure virtual.
    if (connected()) endConnection();
  }

  int OpenFirst() override { return channel_ ? 0 : -1; }
  int OpenSecond() override { return 0; }
  int Close() override {
    if (connected()) endConnection();
    return 0;
  }

  int WakeUpTest() override {
    if (woken_) return 0;
    if (done_ || connected()) return 1;
    char buf[4096];
    const qsizetype n = channel_->read(buf, sizeof buf, 0);
    if (n <= 0) return 1;
    decoder_.feed(buf, n);
    wire::Frame f;
    const auto r = decoder_.next(&f);
    if (r == wire::FrameDecoder::Result::NeedMore) return 1;
    if (r == wire::FrameDecoder::Result::Frame && f.type == wire::frametype::kHello) {
      hello_ = f.payload;
      // Counted from the hello, not from Accept: with 5000 ms allowed and Accept called 1200 ms
      // later, 3800 ms are left.
      deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(wakeUpTimeoutMs());
      woken_ = true;
      return 0;
    }
    const QByteArray refusal = wire::encodeFrame(
        0, wire::frametype::kRefuse, wire::encodeRefusal({uint32_t(wire::linkerr::kBadFrame), kNoHandshake}));
    channel_->write(refusal.constData(), refusal.size());
    setErrorText(QStringLiteral("Refused the connection from %1: %2").arg(peer_.toString(), kNoHandshake));
    done_ = true;
    return 1;
  }

  int Accept() override {
    if (!woken_) return -1;
    woken_ = false;
    done_ = true;  // one connection, one handshake
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
    // Bytes read behind the hello sit in the decoder and go along as pending(), since the channel
    // will not give them again.
    return acceptHello(channel_, peer_, hello_, decoder_.pending(), static_cast<int>(left.count()),
                       readSettings().responseTimeoutMs);
  }

 private:
  // The channel is the caller's, so there is nothing to let go.
  void connectionOver() override {}

  wire::Channel* channel_;
  QHostAddress peer_;
  wire::FrameDecoder decoder_{4096};
  QByteArray hello_;
  std::chrono::steady_clock::time_point deadline_;
  bool woken_ = false;
  bool done_ = false;
};

}  // namespace

CTransportBase* makeChannelTransport(wire::Channel* channel) { return new ChannelTransport(channel); }

CTransportBase* makeNetworkChannelTransport(wire::Channel* channel, const QHostAddress& peer) {
  return new NetworkChannelTransport(channel, peer);
}

}  // namespace commlayer
