// The network handshake and the sealed frames after it, between the two ends of a link
// over an in-memory pipe: who is let in, what each side learns, and what a changed,
// repeated or foreign frame does.
#include <gtest/gtest.h>

#include <QList>
#include <functional>
#include <thread>

#include "wire/channel.h"
#include "wire/frame.h"
#include "wire/handshake.h"
#include "wire/link.h"
#include "wire/payload.h"

using wire::LinkAuth;
using wire::ResponderLink;

namespace {

const QByteArray kStored = QByteArray(16, 's') + QByteArray(16, 'k');  // salt, derived bytes
const QByteArray kOtherStored = QByteArray(16, 's') + QByteArray(16, 'x');

// The frame in the bytes of one write.
wire::Frame frameIn(const QByteArray& bytes) {
  wire::FrameDecoder decoder;
  decoder.feed(bytes.constData(), bytes.size());
  wire::Frame f;
  decoder.next(&f);
  return f;
}

// Passes the bytes one end writes through a hook that may change or repeat them (each
// write is one whole frame), and keeps a copy of all of them.
class TapChannel : public wire::Channel {
 public:
  using Hook = std::function<void(const wire::Frame& frame, QByteArray& bytes)>;
  TapChannel(std::unique_ptr<wire::Channel> inner, Hook hook = {})
      : inner_(std::move(inner)), hook_(std::move(hook)) {}
  bool write(const char* data, qsizetype size) override {
    QByteArray bytes(data, size);
    if (hook_) hook_(frameIn(bytes), bytes);
    seen_ += bytes;
    return inner_->write(bytes.constData(), bytes.size());
  }
  qsizetype read(char* b, qsizetype m, int ms) override { return inner_->read(b, m, ms); }
  bool reliable() const override { return true; }
  void close() override { inner_->close(); }
  const QByteArray& seen() const { return seen_; }

 private:
  std::unique_ptr<wire::Channel> inner_;
  Hook hook_;
  int frames_ = 0;
  QByteArray seen_;
};

// The handheld's end on its own thread: the handshake, then echoes every request's
// payload until the line ends; then it hangs up.
struct HandheldEnd {
  HandheldEnd(wire::Channel* channel, wire::LinkIdentity id) : link(channel, {}), identity(std::move(id)) {
    thread = std::thread([this, channel] {
      status = link.knockWithHandshake(identity, 0, 20, 3000, 3000, &refusal);
      if (status == ResponderLink::Status::Request) {
        wire::Frame f;
        while ((afterwards = link.receive(&f, 3000)) == ResponderLink::Status::Request) {
          requests.append(f.payload);
          link.respond(f.payload);
        }
      }
      channel->close();
    });
  }
  ~HandheldEnd() { join(); }
  void join() {
    if (thread.joinable()) thread.join();
  }
  wire::ResponderLink link;
  wire::LinkIdentity identity;
  std::thread thread;
  ResponderLink::Status status = ResponderLink::Status::Timeout;
  ResponderLink::Status afterwards = ResponderLink::Status::Timeout;
  wire::RefusalMsg refusal;
  QList<QByteArray> requests;
};

// Reads the handheld's first hello from the desktop's end, as a listener would.
QByteArray readHello(wire::Channel* desk) {
  wire::FrameDecoder decoder;
  char buf[512];
  for (int i = 0; i < 100; ++i) {
    const qsizetype n = desk->read(buf, sizeof buf, 50);
    if (n < 0) return {};
    decoder.feed(buf, n);
    wire::Frame f;
    if (decoder.next(&f) == wire::FrameDecoder::Result::Frame && f.type == wire::frametype::kHello)
      return f.payload;
  }
  return {};
}

wire::LinkIdentity user(const QByteArray& stored) { return {"Pat Doe", 4711, stored}; }

}  // namespace

TEST(NetworkHandshake, TheSamePasswordFormOnBothEndsOpensASealedLink) {
  for (const QByteArray& stored : {kStored, QByteArray()}) {
    auto [a, b] = wire::makeMemoryPipe();
    TapChannel desk(std::move(a));
    HandheldEnd hh(b.get(), user(stored));
    wire::RequesterLink link(&desk, {});
    const QByteArray hello = readHello(&desk);
    ASSERT_FALSE(hello.isEmpty());
    ASSERT_EQ(link.challenge(hello, 3000), 0);
    EXPECT_EQ(link.hello().userName, QByteArray("Pat Doe"));
    EXPECT_EQ(link.hello().userId, 4711u);
    EXPECT_EQ(link.hello().hasPassword(), !stored.isEmpty());
    const LinkAuth auth = stored.isEmpty() ? LinkAuth::NoPassword : LinkAuth::Matched;
    ASSERT_EQ(link.proveWith(stored, auth), 0);
    EXPECT_TRUE(link.sealed());
    EXPECT_EQ(link.auth(), auth);

    const QByteArray secretPayload("a record nobody else may read");
    QByteArray answer;
    ASSERT_EQ(link.transact(0x30, secretPayload, &answer), 0);
    EXPECT_EQ(answer, secretPayload);
    ASSERT_EQ(link.transact(0x31, "second", &answer), 0);
    EXPECT_EQ(answer, QByteArray("second"));
    EXPECT_FALSE(desk.seen().contains(secretPayload)) << "the payload went sealed";
    EXPECT_FALSE(desk.seen().contains(kStored.mid(16))) << "the stored form never goes on the line";
    desk.close();
    hh.join();
    EXPECT_EQ(hh.status, ResponderLink::Status::Request);
    EXPECT_TRUE(hh.link.sealed());
    EXPECT_EQ(hh.link.auth(), auth);
    EXPECT_EQ(hh.requests.size(), 2);
  }
}

TEST(NetworkHandshake, AProofWithAnotherFormIsRefusedOnEitherEnd) {
  // The desktop holds another form than the handheld: it refuses the handheld's proof.
  {
    auto [a, b] = wire::makeMemoryPipe();
    HandheldEnd hh(b.get(), user(kStored));
    wire::RequesterLink link(a.get(), {});
    ASSERT_EQ(link.challenge(readHello(a.get()), 3000), 0);
    EXPECT_EQ(link.proveWith(kOtherStored, LinkAuth::Matched), wire::linkerr::kNotProven);
    EXPECT_FALSE(link.sealed());
    QByteArray answer;
    EXPECT_EQ(link.transact(0x30, "x", &answer), wire::linkerr::kNotProven) << "nothing goes after a refusal";
    hh.join();
    EXPECT_EQ(hh.status, ResponderLink::Status::Refused);
    EXPECT_EQ(hh.refusal.code, static_cast<uint32_t>(wire::linkerr::kNotProven));
    EXPECT_TRUE(hh.requests.isEmpty());
  }
  // A desktop that answers the challenge with a proof it cannot make: the handheld
  // refuses it and never answers a request.
  {
    auto [a, b] = wire::makeMemoryPipe();
    HandheldEnd hh(b.get(), user(kStored));
    readHello(a.get());
    QByteArray out = wire::encodeFrame(0, wire::frametype::kChallenge,
                                       wire::encodeChallenge({wire::kProtocolVersion, QByteArray(16, 'n')}));
    a->write(out.constData(), out.size());
    // Its proof arrives; a guessed proof goes back, then a request in the clear.
    out = wire::encodeFrame(0, wire::frametype::kProof,
                            wire::encodeProof({QByteArray(32, 'g'), QByteArray(24, 'h')}));
    a->write(out.constData(), out.size());
    out = wire::encodeFrame(1, 0x04, {});
    a->write(out.constData(), out.size());
    hh.join();
    EXPECT_EQ(hh.status, ResponderLink::Status::Refused);
    EXPECT_EQ(hh.refusal.code, static_cast<uint32_t>(wire::linkerr::kNotProven));
    EXPECT_TRUE(hh.requests.isEmpty());
  }
}

TEST(NetworkHandshake, PeersThatSkipTheHandshakeOrSpeakAnotherVersionAreRefused) {
  // A desktop that answers the hello the old way, or with a request.
  for (uint8_t type : {wire::frametype::kWakeUpAck, uint8_t(0x04)}) {
    auto [a, b] = wire::makeMemoryPipe();
    HandheldEnd hh(b.get(), user(kStored));
    readHello(a.get());
    const QByteArray out = wire::encodeFrame(type == 0x04 ? 1 : 0, type, QByteArray(1, 1));
    a->write(out.constData(), out.size());
    hh.join();
    EXPECT_EQ(hh.status, ResponderLink::Status::Refused) << int(type);
    EXPECT_EQ(hh.refusal.code, static_cast<uint32_t>(wire::linkerr::kBadFrame));
  }
  // A hello of another version.
  {
    auto [a, b] = wire::makeMemoryPipe();
    wire::HelloMsg hello{9, 0, "Pat", 1, QByteArray(16, 0), QByteArray(16, 'n')};
    wire::RequesterLink link(a.get(), {});
    EXPECT_EQ(link.challenge(wire::encodeHello(hello), 1000), wire::linkerr::kVersion);
    char buf[64];
    const qsizetype n = b->read(buf, sizeof buf, 1000);
    ASSERT_GT(n, 0);
    wire::FrameDecoder decoder;
    decoder.feed(buf, n);
    wire::Frame f;
    ASSERT_EQ(decoder.next(&f), wire::FrameDecoder::Result::Frame);
    EXPECT_EQ(f.type, wire::frametype::kRefuse);
    wire::RefusalMsg refusal;
    ASSERT_TRUE(wire::decodeRefusal(f.payload, &refusal));
    EXPECT_EQ(refusal.code, static_cast<uint32_t>(wire::linkerr::kVersion));
  }
}

TEST(NetworkHandshake, AChangedRepeatedOrDroppedSealedFrameEndsTheLink) {
  // What happens to the desktop's second request on its way.
  struct Case {
    const char* what;
    std::function<void(QByteArray&)> change;
  };
  const Case cases[] = {
      {"a payload byte changed, checksum made good again",
       [](QByteArray& f) {
         f[6] = static_cast<char>(f[6] ^ 0x01);
         const uint16_t crc = wire::crc16(f.constData() + 1, f.size() - 3);
         f[f.size() - 2] = static_cast<char>(crc & 0xFF);
         f[f.size() - 1] = static_cast<char>(crc >> 8);
       }},
      {"the request number changed",
       [](QByteArray& f) {
         wire::Frame original;
         wire::FrameDecoder d;
         d.feed(f.constData(), f.size());
         d.next(&original);
         wire::appendFrame(f = {}, static_cast<uint8_t>(original.seq + 1), original.type,
                           original.payload.constData(), original.payload.size());
       }},
      {"the first request again in its place", {}},
  };
  for (const Case& c : cases) {
    QByteArray first;
    auto [a, b] = wire::makeMemoryPipe();
    TapChannel desk(std::move(a), [&](const wire::Frame& frame, QByteArray& bytes) {
      if (frame.type != 0x30) return;
      if (frame.seq == 1) {
        first = bytes;
      } else if (c.change) {
        c.change(bytes);
      } else {
        bytes = first;
      }
    });
    HandheldEnd hh(b.get(), user(kStored));
    wire::RequesterLink link(&desk, {});
    ASSERT_EQ(link.challenge(readHello(&desk), 3000), 0);
    ASSERT_EQ(link.proveWith(kStored, LinkAuth::Matched), 0);
    QByteArray answer;
    ASSERT_EQ(link.transact(0x30, "one", &answer), 0) << c.what;
    // The handheld drops the line at the broken frame.
    EXPECT_EQ(link.transact(0x30, "two", &answer), wire::linkerr::kLost) << c.what;
    hh.join();
    EXPECT_EQ(hh.afterwards, ResponderLink::Status::BadFrame) << c.what;
    EXPECT_EQ(hh.requests.size(), 1) << c.what;
  }
  // An answer changed on its way to the desktop ends the link there.
  {
    auto [a, b] = wire::makeMemoryPipe();
    TapChannel hand(std::move(b), [](const wire::Frame& frame, QByteArray& bytes) {
      if (frame.type == wire::frametype::kOk) bytes[5] = static_cast<char>(bytes[5] ^ 0x40);
    });
    HandheldEnd hh(&hand, user(QByteArray()));
    wire::RequesterLink link(a.get(), {});
    ASSERT_EQ(link.challenge(readHello(a.get()), 3000), 0);
    ASSERT_EQ(link.proveWith({}, LinkAuth::NoPassword), 0);
    QByteArray answer;
    EXPECT_EQ(link.transact(0x30, "one", &answer), wire::linkerr::kBadFrame);
    a->close();
    hh.join();
  }
}
