// The network handshake and the sealed frames after it, between the two ends of a link
// over an in-memory pipe: who is let in, what a listener or a fake peer can learn, and
// what a changed, repeated or foreign frame does.
#include <gtest/gtest.h>
#include <sodium.h>

#include <QList>
#include <functional>
#include <thread>

#include "password/scramble.h"
#include "wire/channel.h"
#include "wire/frame.h"
#include "wire/handshake.h"
#include "wire/link.h"
#include "wire/payload.h"
#include "wire/seal.h"

using wire::LinkAuth;
using wire::ResponderLink;

namespace {

const QByteArray kStored = password::scramble("tulip7", 4711, "Pat Doe");
const QByteArray kOtherStored = password::scramble("tulip8", 4711, "Pat Doe");

// The frames in the bytes of one write: handshake frames end with a CRC, sealed ones
// do not.
QList<wire::Frame> framesIn(const QByteArray& bytes) {
  QList<wire::Frame> frames;
  for (wire::FrameCheck check : {wire::FrameCheck::Crc, wire::FrameCheck::None}) {
    wire::FrameDecoder decoder(wire::kMaxPayload + wire::FrameSealer::kOverhead);
    decoder.setCheck(check);
    decoder.feed(bytes.constData(), bytes.size());
    wire::Frame f;
    // Past what does not decode this way (sealed frames among handshake ones).
    for (auto r = decoder.next(&f); r != wire::FrameDecoder::Result::NeedMore; r = decoder.next(&f))
      if (r == wire::FrameDecoder::Result::Frame) frames.append(f);
    if (!frames.isEmpty()) break;
  }
  return frames;
}

QByteArray frameBytes(uint8_t type, const QByteArray& payload) { return wire::encodeFrame(0, type, payload); }

// Passes the bytes one end writes through a hook that may change or repeat them (each
// write is one whole frame), and keeps a copy of all of them.
class TapChannel : public wire::Channel {
 public:
  using Hook = std::function<void(const wire::Frame& frame, QByteArray& bytes)>;
  TapChannel(std::unique_ptr<wire::Channel> inner, Hook hook = {})
      : inner_(std::move(inner)), hook_(std::move(hook)) {}
  bool write(const char* data, qsizetype size) override {
    QByteArray bytes(data, size);
    const QList<wire::Frame> frames = framesIn(bytes);
    if (hook_ && !frames.isEmpty()) hook_(frames.first(), bytes);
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

// Reads the next frame of a type from the desktop's end, as a listener would (repeated
// hellos are passed over).
wire::Frame readFrame(wire::Channel* desk, uint8_t type) {
  wire::FrameDecoder decoder;
  char buf[512];
  for (int i = 0; i < 100; ++i) {
    const qsizetype n = desk->read(buf, sizeof buf, 50);
    if (n < 0) break;
    decoder.feed(buf, n);
    wire::Frame f;
    while (decoder.next(&f) == wire::FrameDecoder::Result::Frame) {
      if (f.type == type) return f;
    }
  }
  return {};
}

QByteArray readHello(wire::Channel* desk) { return readFrame(desk, wire::frametype::kHello).payload; }

wire::LinkIdentity user(const QByteArray& stored) { return {"Pat Doe", 4711, stored}; }

// The desktop's end of a whole handshake with this password input.
int32_t openAndFinish(wire::RequesterLink& link, wire::Channel* desk, const QByteArray& key) {
  wire::DesktopHandshake handshake;
  if (const int32_t r = link.openHandshake(handshake, readHello(desk), 3000)) return r;
  return link.finishHandshake(handshake, key, key.isEmpty() ? LinkAuth::NoPassword : LinkAuth::Matched, 3000);
}

// The old attack on a recorded handshake: for each word, the stored form made with the
// salt of the hello, and the handheld's HMAC proof over the old transcript and any stream
// header on the line, looked for anywhere in what was said. The word that gives a proof
// found on the line is the password.
QByteArray oldTranscript(const QByteArray& hello, const QByteArray& challenge) {
  wire::PayloadWriter w;
  w.raw("orvo link 1 transcript", 22);
  w.blob(hello);
  w.blob(challenge);
  QByteArray hash(crypto_hash_sha256_BYTES, '\0');
  crypto_hash_sha256(reinterpret_cast<unsigned char*>(hash.data()),
                     reinterpret_cast<const unsigned char*>(w.constData()), w.size());
  return hash;
}

QByteArray oldProof(const QByteArray& key, const char* role, const QByteArray& transcript,
                    const QByteArray& header) {
  crypto_auth_hmacsha256_state s;
  crypto_auth_hmacsha256_init(&s, reinterpret_cast<const unsigned char*>(key.constData()), key.size());
  const QByteArray parts = QByteArray(role) + transcript + header;
  crypto_auth_hmacsha256_update(&s, reinterpret_cast<const unsigned char*>(parts.constData()), parts.size());
  QByteArray mac(32, '\0');
  crypto_auth_hmacsha256_final(&s, reinterpret_cast<unsigned char*>(mac.data()));
  return mac;
}

QStringList wordsThatTest(const QByteArray& recorded, const QStringList& words) {
  const QList<wire::Frame> frames = framesIn(recorded);
  QByteArray hello;
  QByteArray challenge;
  QList<QByteArray> headers;
  for (const wire::Frame& f : frames) {
    if (f.type == wire::frametype::kHello) hello = f.payload;
    if (f.type == wire::frametype::kChallenge) challenge = f.payload;
    // Any 24 bytes of a handshake frame may be a stream header.
    if (f.type >= wire::frametype::kShare && f.type <= wire::frametype::kConfirm)
      for (qsizetype at = 0; at + 24 <= f.payload.size(); ++at) headers.append(f.payload.mid(at, 24));
  }
  wire::HelloMsg m;
  if (!wire::decodeHello(hello, &m)) return {};
  const QByteArray transcript = oldTranscript(hello, challenge);
  QStringList found;
  for (const QString& word : words) {
    const QByteArray key = password::scrambleWithSalt(word, m.salt);
    for (const QByteArray& header : headers) {
      for (const char* role : {"handheld", "desktop"}) {
        if (recorded.contains(oldProof(key, role, transcript, header)) && !found.contains(word))
          found << word;
      }
    }
  }
  return found;
}

}  // namespace

TEST(NetworkHandshake, TheSamePasswordFormOnBothEndsOpensASealedLink) {
  for (const QByteArray& stored : {kStored, QByteArray()}) {
    auto [a, b] = wire::makeMemoryPipe();
    TapChannel desk(std::move(a));
    HandheldEnd hh(b.get(), user(stored));
    wire::RequesterLink link(&desk, {});
    wire::DesktopHandshake handshake;
    ASSERT_EQ(link.openHandshake(handshake, readHello(&desk), 3000), 0);
    EXPECT_EQ(handshake.hello().userName, QByteArray("Pat Doe"));
    EXPECT_EQ(handshake.hello().userId, 4711u);
    EXPECT_EQ(handshake.hello().hasPassword(), !stored.isEmpty());
    const LinkAuth auth = stored.isEmpty() ? LinkAuth::NoPassword : LinkAuth::Matched;
    ASSERT_EQ(link.finishHandshake(handshake, stored, auth, 3000), 0);
    EXPECT_TRUE(link.sealed());
    EXPECT_EQ(link.auth(), auth);

    const QByteArray secretPayload("a record nobody else may read");
    QByteArray answer;
    ASSERT_EQ(link.transact(0x30, secretPayload, &answer), 0);
    EXPECT_EQ(answer, secretPayload);
    ASSERT_EQ(link.transact(0x31, "second", &answer), 0);
    EXPECT_EQ(answer, QByteArray("second"));
    // The largest payload a frame carries still fits once sealed.
    const QByteArray largest(wire::kMaxPayload, 'L');
    ASSERT_EQ(link.transact(0x32, largest, &answer), 0);
    EXPECT_EQ(answer, largest);
    EXPECT_FALSE(desk.seen().contains(secretPayload)) << "the payload went sealed";
    EXPECT_FALSE(desk.seen().contains(kStored.mid(16))) << "the stored form never goes on the line";
    desk.close();
    hh.join();
    EXPECT_EQ(hh.status, ResponderLink::Status::Request);
    EXPECT_TRUE(hh.link.sealed());
    EXPECT_EQ(hh.link.auth(), auth);
    EXPECT_EQ(hh.requests.size(), 3);
  }
}

TEST(NetworkHandshake, ARecordedHandshakeGivesNoWayToTestAPasswordGuess) {
  const QStringList words = {"rose", "daisy", "tulip", "tulip7", "lily", "orchid1"};
  // The attack does find the word where the old handshake's proof is on the line.
  {
    const QByteArray hello =
        wire::encodeHello({1, 0, "Pat Doe", 4711, kStored.left(16), QByteArray(16, 'n')});
    const QByteArray challenge = wire::encodeChallenge({1, QByteArray(16, 'c')});
    const QByteArray header(24, 'h');
    const QByteArray proof = oldProof(kStored, "handheld", oldTranscript(hello, challenge), header);
    const QByteArray recorded = frameBytes(wire::frametype::kHello, hello) +
                                frameBytes(wire::frametype::kChallenge, challenge) +
                                frameBytes(wire::frametype::kShare, proof + header);
    EXPECT_EQ(wordsThatTest(recorded, words), QStringList{"tulip7"});
  }
  // A real handshake: both directions recorded.
  auto [a, b] = wire::makeMemoryPipe();
  TapChannel desk(std::move(a));
  TapChannel hand(std::move(b));
  HandheldEnd hh(&hand, user(kStored));
  wire::RequesterLink link(&desk, {});
  ASSERT_EQ(openAndFinish(link, &desk, kStored), 0);
  desk.close();
  hh.join();
  ASSERT_EQ(hh.status, ResponderLink::Status::Request);
  EXPECT_TRUE(wordsThatTest(hand.seen() + desk.seen(), words).isEmpty());
  // A fake desktop that took the port: it answers with a guess of its own, and what the
  // handheld sends back tests no other word either.
  {
    auto [c, d] = wire::makeMemoryPipe();
    TapChannel fake(std::move(c));
    TapChannel handheld(std::move(d));
    HandheldEnd victim(&handheld, user(kStored));
    wire::RequesterLink fakeLink(&fake, {});
    EXPECT_NE(openAndFinish(fakeLink, &fake, password::scramble("rose", 4711, "Pat Doe")), 0);
    victim.join();
    EXPECT_EQ(victim.status, ResponderLink::Status::Refused);
    EXPECT_TRUE(wordsThatTest(handheld.seen() + fake.seen(), words).isEmpty());
  }
}

TEST(NetworkHandshake, AnotherPasswordFormIsRefusedOnEitherEnd) {
  // The desktop holds another form than the handheld: the handheld refuses its reply.
  {
    auto [a, b] = wire::makeMemoryPipe();
    HandheldEnd hh(b.get(), user(kStored));
    wire::RequesterLink link(a.get(), {});
    EXPECT_EQ(openAndFinish(link, a.get(), kOtherStored), wire::linkerr::kNotProven);
    EXPECT_FALSE(link.sealed());
    QByteArray answer;
    EXPECT_EQ(link.transact(0x30, "x", &answer), wire::linkerr::kNotProven) << "nothing goes after a refusal";
    hh.join();
    EXPECT_EQ(hh.status, ResponderLink::Status::Refused);
    EXPECT_EQ(hh.refusal.code, static_cast<uint32_t>(wire::linkerr::kNotProven));
    EXPECT_TRUE(hh.requests.isEmpty());
  }
  // A handheld with a password against a desktop that has none.
  {
    auto [a, b] = wire::makeMemoryPipe();
    HandheldEnd hh(b.get(), user(kStored));
    wire::RequesterLink link(a.get(), {});
    EXPECT_EQ(openAndFinish(link, a.get(), QByteArray()), wire::linkerr::kNotProven);
    hh.join();
    EXPECT_EQ(hh.status, ResponderLink::Status::Refused);
  }
  // A desktop that answers the share with the neutral element, or a share that is no
  // point: the handheld refuses it and never answers a request.
  for (const QByteArray& share : {QByteArray(32, '\0'), QByteArray(32, '\xff')}) {
    auto [a, b] = wire::makeMemoryPipe();
    HandheldEnd hh(b.get(), user(kStored));
    readHello(a.get());
    QByteArray out = frameBytes(wire::frametype::kChallenge,
                                wire::encodeChallenge({wire::kHandshakeVersion, QByteArray(16, 'n')}));
    a->write(out.constData(), out.size());
    ASSERT_EQ(readFrame(a.get(), wire::frametype::kShare).payload.size(), 32);
    out = frameBytes(wire::frametype::kReply,
                     wire::encodeReply({share, QByteArray(32, 'g'), QByteArray(24, 'h')}));
    a->write(out.constData(), out.size());
    out = wire::encodeFrame(1, 0x04, {});
    a->write(out.constData(), out.size());
    hh.join();
    EXPECT_EQ(hh.status, ResponderLink::Status::Refused);
    EXPECT_EQ(hh.refusal.code, static_cast<uint32_t>(wire::linkerr::kBadFrame));
    EXPECT_TRUE(hh.requests.isEmpty());
  }
}

TEST(NetworkHandshake, AChangedOrReplayedHandshakeFrameIsRefused) {
  struct Case {
    const char* what;
    uint8_t type;  // the frame changed on its way
    std::function<void(QByteArray& payload)> change;
  };
  const Case cases[] = {
      // Dropping the password from the hello, or any other change to it, is seen when
      // the confirmations do not hold.
      {"the hello's salt zeroed", wire::frametype::kHello,
       [](QByteArray& p) { p.replace(p.size() - 32, 16, QByteArray(16, '\0')); }},
      {"the hello's flags", wire::frametype::kHello, [](QByteArray& p) { p[1] = char(p[1] ^ 0x01); }},
      {"the challenge's nonce", wire::frametype::kChallenge, [](QByteArray& p) { p[3] = char(p[3] ^ 0x01); }},
      {"a bit of the share", wire::frametype::kShare, [](QByteArray& p) { p[5] = char(p[5] ^ 0x02); }},
      {"a bit of the reply", wire::frametype::kReply, [](QByteArray& p) { p[40] = char(p[40] ^ 0x01); }},
      {"a bit of the confirmation", wire::frametype::kConfirm,
       [](QByteArray& p) { p[0] = char(p[0] ^ 0x80); }},
  };
  for (const Case& c : cases) {
    auto [a, b] = wire::makeMemoryPipe();
    auto tap = [&c](const wire::Frame& frame, QByteArray& bytes) {
      if (frame.type != c.type) return;
      QByteArray payload = frame.payload;
      c.change(payload);
      bytes = frameBytes(frame.type, payload);
    };
    TapChannel desk(std::move(a), tap);
    TapChannel hand(std::move(b), tap);
    HandheldEnd hh(&hand, user(kStored));
    wire::RequesterLink link(&desk, {});
    EXPECT_NE(openAndFinish(link, &desk, kStored), 0) << c.what;
    EXPECT_FALSE(link.sealed()) << c.what;
    desk.close();
    hh.join();
    // Only the handheld's own confirmation comes after it has taken the desktop's.
    if (c.type != wire::frametype::kConfirm) {
      EXPECT_NE(hh.status, ResponderLink::Status::Request) << c.what;
    }
    EXPECT_TRUE(hh.requests.isEmpty()) << c.what;
  }
  // A recorded conversation played again to a new challenge: the old confirmation does
  // not hold for it.
  QByteArray recorded;
  {
    auto [a, b] = wire::makeMemoryPipe();
    TapChannel hand(std::move(b));
    HandheldEnd hh(&hand, user(kStored));
    wire::RequesterLink link(a.get(), {});
    ASSERT_EQ(openAndFinish(link, a.get(), kStored), 0);
    a->close();
    hh.join();
    recorded = hand.seen();
  }
  const QList<wire::Frame> said = framesIn(recorded);
  auto first = [&said](uint8_t type) {
    for (const wire::Frame& f : said)
      if (f.type == type) return f.payload;
    return QByteArray();
  };
  auto [a, b] = wire::makeMemoryPipe();
  wire::RequesterLink link(a.get(), {});
  for (uint8_t type : {wire::frametype::kShare, wire::frametype::kConfirm}) {
    const QByteArray out = frameBytes(type, first(type));
    b->write(out.constData(), out.size());
  }
  wire::DesktopHandshake handshake;
  ASSERT_EQ(link.openHandshake(handshake, first(wire::frametype::kHello), 3000), 0);
  EXPECT_EQ(link.finishHandshake(handshake, kStored, LinkAuth::Matched, 3000), wire::linkerr::kNotProven);
  EXPECT_FALSE(link.sealed());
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
  // A desktop that challenges in the handshake of version 1 (the one that let a guess be
  // tested) or 2 (its frames sealed as a stream of its own): the handheld does not go
  // back to it.
  for (uint8_t version : {uint8_t(1), uint8_t(2)}) {
    auto [a, b] = wire::makeMemoryPipe();
    HandheldEnd hh(b.get(), user(kStored));
    readHello(a.get());
    const QByteArray out =
        frameBytes(wire::frametype::kChallenge, wire::encodeChallenge({version, QByteArray(16, 'n')}));
    a->write(out.constData(), out.size());
    hh.join();
    EXPECT_EQ(hh.status, ResponderLink::Status::Refused) << int(version);
    EXPECT_EQ(hh.refusal.code, static_cast<uint32_t>(wire::linkerr::kVersion)) << int(version);
  }
  // A hello of another version.
  for (uint8_t version : {uint8_t(1), uint8_t(2), uint8_t(9)}) {
    auto [a, b] = wire::makeMemoryPipe();
    wire::HelloMsg hello{version, 0, "Pat", 1, QByteArray(16, 0), QByteArray(16, 'n')};
    wire::RequesterLink link(a.get(), {});
    wire::DesktopHandshake handshake;
    EXPECT_EQ(link.openHandshake(handshake, wire::encodeHello(hello), 1000), wire::linkerr::kVersion);
    const wire::Frame f = readFrame(b.get(), wire::frametype::kRefuse);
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
      {"a payload byte changed (a sealed frame has no checksum but its seal)",
       [](QByteArray& f) { f[6] = static_cast<char>(f[6] ^ 0x01); }},
      {"the seal's last byte changed",
       [](QByteArray& f) { f[f.size() - 1] = static_cast<char>(f[f.size() - 1] ^ 0x80); }},
      {"the request number changed",
       [](QByteArray& f) {
         const wire::Frame original = framesIn(f).first();
         wire::appendFrame(f = {}, static_cast<uint8_t>(original.seq + 1), original.type,
                           original.payload.constData(), original.payload.size(), wire::FrameCheck::None);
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
    ASSERT_EQ(openAndFinish(link, &desk, kStored), 0);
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
    ASSERT_EQ(openAndFinish(link, a.get(), QByteArray()), 0);
    QByteArray answer;
    EXPECT_EQ(link.transact(0x30, "one", &answer), wire::linkerr::kBadFrame);
    a->close();
    hh.join();
  }
}
