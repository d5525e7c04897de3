/*
 * Runs the requester and responder ends of a link against each other over an in-memory pipe,
 * usually with the answering end on its own thread. The cases cover plain exchanges, damaged
 * bytes, silence, a closed line, the opening knock and a line held to a speed. The two helpers
 * supply a line that flips chosen bits and a peer whose answers are easy to predict. Each thread
 * uses the pipe ends and locals of its test by reference, so it has to be joined before they go
 * out of scope.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <thread>

#include "wire/channel.h"
#include "wire/link.h"
#include "wire/payload.h"

namespace {

// A line that damages bytes: wraps a pipe end, reports itself unreliable and flips a
// bit in chosen bytes of what it writes (counted over the life of the channel).
class DamagingChannel : public wire::Channel {
 public:
  DamagingChannel(std::unique_ptr<wire::Channel> inner, std::vector<qint64> damageAt)
      : inner_(std::move(inner)), damageAt_(std::move(damageAt)) {}
  // Offsets count from the first byte ever written, so a frame sent again lies past the damaged
  // offset and arrives whole. With damage at 5 and writes of 4 and then 10 bytes, the second write
  // covers offsets 4 to 13 and its byte 1 is flipped.
  bool write(const char* data, qsizetype size) override {
    QByteArray copy(data, size);
    for (qint64 at : damageAt_) {
      if (at >= written_ && at < written_ + size)
        copy[at - written_] = static_cast<char>(copy[at - written_] ^ 0x10);
    }
    // Moved on only after the loop, because the offsets above are measured from the start of this
    // write.
    written_ += size;
    return inner_->write(copy.constData(), copy.size());
  }
  // Reads pass unchanged, so one wrapper damages one direction only; a test that wants both wraps
  // both ends.
  qsizetype read(char* buffer, qsizetype max, int msecs) override { return inner_->read(buffer, max, msecs); }
  bool reliable() const override { return false; }
  void close() override { inner_->close(); }

 private:
  std::unique_ptr<wire::Channel> inner_;
  std::vector<qint64> damageAt_;
  qint64 written_ = 0;
};

// Answers requests by echoing the payload reversed; command 0x7 answers error 0x4003;
// stops at command 0x2 (end of sync) or when the line goes.
struct EchoServer {
  explicit EchoServer(wire::Channel* channel, wire::LinkOptions options = {}) : link(channel, options) {}
  void run() {
    for (;;) {
      wire::Frame f;
      const auto st = link.receive(&f, 5000);
      if (st != wire::ResponderLink::Status::Request) {
        endStatus = st;
        return;
      }
      // Counted before the command is looked at, so error answers and the final 0x02 are included.
      ++handled;
      if (f.type == 0x07) {
        link.respondError(0x4003);
        continue;
      }
      QByteArray reversed = f.payload;
      std::reverse(reversed.begin(), reversed.end());
      link.respond(reversed);
      // Checked after the answer has gone out, so the client's last transact still completes
      // before the thread ends.
      if (f.type == 0x02) return;
    }
  }
  wire::ResponderLink link;
  std::atomic<int> handled{0};
  wire::ResponderLink::Status endStatus = wire::ResponderLink::Status::Request;
};

}  // namespace

TEST(Link, RequestAndResponseOverAPipe) {
  auto [a, b] = wire::makeMemoryPipe();
  EchoServer server(b.get());
  std::thread t([&] { server.run(); });
  wire::RequesterLink client(a.get(), {});
  QByteArray answer;
  EXPECT_EQ(client.transact(0x04, "abc", &answer), 0);
  EXPECT_EQ(answer, QByteArray("cba"));
  EXPECT_EQ(client.transact(0x07, {}, &answer), 0x4003);
  // An error answer is the handheld's result, not a broken link.
  EXPECT_FALSE(client.failed());
  EXPECT_EQ(client.transact(0x02, "x", &answer), 0);
  t.join();
  EXPECT_EQ(server.handled, 3);
}

TEST(Link, DamagedFramesOnASerialLineAreSentAgainAndDoneOnce) {
  // Cases: a damaged request (byte 5 of the client's first frame), a damaged response
  // (byte 4 of the server's first frame), both.
  struct Case {
    std::vector<qint64> clientDamage, serverDamage;
  };
  // Byte 0 is the start byte, 1 the length, 2 the sequence number and 3 the type, with the payload
  // from 4. Offset 5 in the client's "hello" frame therefore turns the 'e' (0x65) into 0x75, which
  // the checksum no longer matches.
  for (const Case& c : {Case{{5}, {}}, Case{{}, {4}}, Case{{3}, {2}}}) {
    auto [a, b] = wire::makeMemoryPipe();
    wire::LinkOptions options;
    options.timeoutMs = 3000;
    options.quietMs = 30;
    DamagingChannel clientSide(std::move(a), c.clientDamage);
    DamagingChannel serverSide(std::move(b), c.serverDamage);
    EchoServer server(&serverSide, options);
    std::thread t([&] { server.run(); });
    wire::RequesterLink client(&clientSide, options);
    QByteArray answer;
    EXPECT_EQ(client.transact(0x30, "hello", &answer), 0);
    EXPECT_EQ(answer, QByteArray("olleh"));
    // Which end counts the resend depends on the direction that was damaged, so the two counters
    // are added.
    EXPECT_GE(client.counters().resends + server.link.counters().resends, 1);
    EXPECT_EQ(client.transact(0x02, {}, &answer), 0);
    t.join();
    EXPECT_EQ(server.handled, 2) << "a resent request must not be done twice";
  }
}

TEST(Link, DamagedFrameOnAReliableStreamEndsTheLink) {
  auto [a, b] = wire::makeMemoryPipe();
  wire::RequesterLink client(a.get(), {});
  std::thread t([&] {
    wire::ResponderLink server(b.get(), {});
    wire::Frame f;
    ASSERT_EQ(server.receive(&f, 2000), wire::ResponderLink::Status::Request);
    QByteArray bad = wire::encodeFrame(f.seq, wire::frametype::kOk, "x");
    // Index 4 is the single payload byte; the checksum behind it still belongs to 'x', so the
    // frame fails its check.
    bad[4] = 'y';
    b->write(bad.constData(), bad.size());
  });
  QByteArray answer;
  EXPECT_EQ(client.transact(0x04, {}, &answer), wire::linkerr::kBadFrame);
  // The server thread takes just one request, so this second result comes from the failure the
  // link remembers.
  EXPECT_EQ(client.transact(0x04, {}, &answer), wire::linkerr::kBadFrame);
  t.join();
}

TEST(Link, APeerThatGoesAwayGivesLostWithinTheTimeOut) {
  for (bool closeLine : {true, false}) {
    auto [a, b] = wire::makeMemoryPipe();
    wire::LinkOptions options;
    options.timeoutMs = 400;
    wire::RequesterLink client(a.get(), options);
    std::thread t([&, closeLine] {
      wire::ResponderLink server(b.get(), {});
      wire::Frame f;
      server.receive(&f, 2000);
      if (closeLine) b->close();  // else: silence, the line stays up
    });
    QElapsedTimer timer;
    timer.start();
    QByteArray answer;
    EXPECT_EQ(client.transact(0x30, {}, &answer), wire::linkerr::kLost);
    const qint64 ms = timer.elapsed();
    if (closeLine) {
      EXPECT_LT(ms, 400);
    } else {
      // The 20 ms below the time-out leave room for timer rounding.
      EXPECT_GE(ms, 380);
    }
    EXPECT_LT(ms, 5000);
    t.join();
    EXPECT_EQ(client.transact(0x30, {}, &answer), wire::linkerr::kLost);
  }
}

TEST(Link, SilenceOnASerialLineIsAskedAgainBeforeGivingUp) {
  auto [a, b] = wire::makeMemoryPipe();
  wire::LinkOptions options;
  options.timeoutMs = 2000;
  // No bytes are damaged here; the wrapper serves only to report the line as unreliable.
  DamagingChannel clientSide(std::move(a), {});
  DamagingChannel serverSide(std::move(b), {});
  wire::RequesterLink client(&clientSide, options);
  std::thread t([&] {
    // Swallows the first request as if it was lost on the line, then answers.
    char buf[256];
    qsizetype n = 0;
    while (n <= 0) n = serverSide.read(buf, sizeof buf, 1000);
    // Created after the first request was read away, so the first frame it can receive is one sent
    // again.
    wire::ResponderLink server(&serverSide, options);
    wire::Frame f;
    ASSERT_EQ(server.receive(&f, 3000), wire::ResponderLink::Status::Request);
    server.respond("ok");
  });
  QByteArray answer;
  EXPECT_EQ(client.transact(0x04, "q", &answer), 0);
  EXPECT_EQ(answer, QByteArray("ok"));
  EXPECT_GE(client.counters().resends, 1);
  t.join();
}

TEST(Link, KnockIsAnsweredAndARelayCancelIsSeen) {
  auto [a, b] = wire::makeMemoryPipe();
  std::thread t([&] {
    wire::ResponderLink handheld(b.get(), {});
    ASSERT_EQ(handheld.knock(0x01, 50, 3000), wire::ResponderLink::Status::Request);
    wire::Frame f;
    ASSERT_EQ(handheld.receive(&f, 3000), wire::ResponderLink::Status::Request);
    // Sent ahead of the answer, so the client meets it while still waiting in transact, which must
    // nevertheless return 0.
    handheld.sendControl(wire::frametype::kCancel);
    handheld.respond({});
  });
  // The desktop side: wait for a wake-up frame, acknowledge it, then ask.
  wire::FrameDecoder decoder;
  char buf[64];
  wire::Frame f;
  bool woken = false;
  // At most 100 reads of 50 ms, about five seconds, so a missing knock fails the test instead of
  // hanging it.
  for (int i = 0; i < 100 && !woken; ++i) {
    const qsizetype n = a->read(buf, sizeof buf, 50);
    if (n > 0) decoder.feed(buf, n);
    while (decoder.next(&f) == wire::FrameDecoder::Result::Frame) {
      if (f.type == wire::frametype::kWakeUp) {
        woken = true;
        EXPECT_EQ(f.payload, QByteArray("\x01\x01", 2));
      }
    }
  }
  ASSERT_TRUE(woken);
  // The handheld's knock returns Request only after this, and its thread goes on to receive the
  // request sent below.
  const QByteArray ack = wire::encodeFrame(0, wire::frametype::kWakeUpAck);
  a->write(ack.constData(), ack.size());
  wire::RequesterLink client(a.get(), {});
  QByteArray answer;
  EXPECT_EQ(client.transact(0x04, {}, &answer), 0);
  EXPECT_TRUE(client.cancelledByRelay());
  t.join();
}

TEST(Channel, ThrottlingHoldsBytesToTheLineSpeed) {
  auto [a, b] = wire::makeMemoryPipe();
  wire::ThrottledChannel slow(a.get(), 9600);  // 960 bytes a second
  QElapsedTimer timer;
  timer.start();
  const QByteArray block(480, 'x');
  ASSERT_TRUE(slow.write(block.constData(), block.size()));
  // 480 bytes at 960 a second take 500 ms; the bound allows 50 ms of slack.
  EXPECT_GE(timer.elapsed(), 450);
  char buf[1024];
  EXPECT_EQ(b->read(buf, sizeof buf, 100), 480);
}
