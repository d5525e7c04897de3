// Fault injection on the simulator, cancels, dropped lines, and a handheld whose answers
// break the protocol.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include "commlayer/channel_transport.h"
#include "fixture.h"
#include "syncapi/syncapi.h"
#include "testkit/scriptedhandheld.h"
#include "testkit/simsession.h"
#include "wire/commands.h"
#include "wire/link.h"
#include "wire/messages.h"

using namespace simtest;
using handheld::Fault;

namespace {

// Reads one record and gives back only the result code; the data is dropped. The room of 100 bytes
// holds any "record i" and is less than the 200 bytes one of the hostile answers sends.
int32_t readAt(uint8_t handle, uint16_t index) {
  uint8_t buffer[100];
  SyncRecordBlock b{};
  b.handle = handle;
  b.index = index;
  b.buffer = buffer;
  b.bufferSize = sizeof buffer;
  return SyncReadRecordAt(&b);
}

// The record id stays 0, which makes each call add a new record instead of replacing one.
int32_t writeNew(uint8_t handle) {
  uint8_t data[4] = {1, 2, 3, 4};
  SyncRecordBlock b{};
  b.handle = handle;
  b.buffer = data;
  b.dataSize = 4;
  return SyncWriteRemoteRecord(&b);
}

// A line that goes dead without a hang-up when closed: bytes are swallowed both ways.
class CutCable : public wire::Channel {
 public:
  explicit CutCable(std::unique_ptr<wire::Channel> inner) : inner_(std::move(inner)) {}
  // Claims success once cut, so the sender gets no hint that its bytes went nowhere.
  bool write(const char* d, qsizetype n) override { return cut_ ? true : inner_->write(d, n); }
  qsizetype read(char* b, qsizetype m, int ms) override {
    if (cut_) {
      // Waits the full time like a quiet line does; returning at once would make a reader that
      // polls spin.
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      return 0;
    }
    return inner_->read(b, m, ms);
  }
  bool reliable() const override { return false; }
  // The inner channel stays open, because closing it would tell the other end about the hang-up.
  void close() override { cut_ = true; }

 private:
  std::unique_ptr<wire::Channel> inner_;
  // Atomic because the line may be cut on one thread while another is reading or writing.
  std::atomic<bool> cut_{false};
};

}  // namespace

// A planned fault hits exactly one call: the calls before and after it succeed, and the sync still
// ends as completed.
TEST(SyncFaults, NthCallAnswersTheGivenCode) {
  struct Case {
    const char* request;
    int nth;
    quint32 code;
  };
  const Case cases[] = {
      {"SyncWriteRemoteRecord", 2, 0x4014},
      {"SyncWriteRemoteRecord", 1, 0x4013},
      {"SyncReadRecordAt", 4, 0x10002001},
      {"SyncOpenRemoteDb", 1, 0x4004},
      {"*", 3, 0x4013},  // init, open, then the third request
  };
  for (const Case& c : cases) {
    DeviceFixture f;
    f.memos(10);
    // Planned before the session starts, since the session's constructor already sends init and
    // "*" counts that request too.
    planFault(*f.device, Fault::Kind::Answer, c.request, c.nth, c.code);
    SimSession s(*f.device);
    ASSERT_EQ(s.initResult(), 0);
    uint8_t h = 0;
    const int32_t open = SyncOpenRemoteDb("Memos", 0, &h, kSyncModeRead | kSyncModeWrite);
    if (std::strcmp(c.request, "SyncOpenRemoteDb") == 0) {
      EXPECT_EQ(open, static_cast<int32_t>(c.code));
      // Without a handle there is nothing to read or write; the session's destructor ends the
      // sync.
      continue;
    }
    ASSERT_EQ(open, 0);
    std::vector<int32_t> results;
    for (int i = 0; i < 6; ++i) {
      results.push_back(std::strcmp(c.request, "SyncReadRecordAt") == 0 ? readAt(h, static_cast<uint16_t>(i))
                                                                        : writeNew(h));
    }
    // A named request counts only its own calls, so the 4th read is i = 3. With "*", init is 1 and
    // the open is 2, so the 3rd request is the first write, i = 0.
    const int failing = std::strcmp(c.request, "*") == 0 ? 0 : c.nth - 1;
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(results[i], i == failing ? static_cast<int32_t>(c.code) : 0)
          << c.request << " call " << i + 1;
    }
    EXPECT_EQ(s.finish(), handheld::SyncServer::Outcome::Completed);
  }
}

TEST(SyncFaults, CancelOnTheHandheld) {
  DeviceFixture f;
  f.memos(10);
  planFault(*f.device, Fault::Kind::Cancel, "SyncReadRecordAt", 3);
  SimSession s(*f.device);
  ASSERT_EQ(s.initResult(), 0);
  uint8_t h = 0;
  ASSERT_EQ(SyncOpenRemoteDb("Memos", 0, &h, kSyncModeRead), 0);
  EXPECT_EQ(readAt(h, 0), 0);
  EXPECT_EQ(readAt(h, 1), 0);
  EXPECT_EQ(readAt(h, 2), kSyncErrHandheldCancelled);
  // After the cancel the handheld takes nothing but the end of the sync.
  EXPECT_EQ(SyncCloseRemoteDb(h), kSyncErrHandheldCancelled);
  // The end of the sync still gets through after the cancel, and its status 2 reaches the device.
  EXPECT_EQ(s.finish(2), handheld::SyncServer::Outcome::Completed);
  EXPECT_EQ(f.device->session().lastEndStatus, 2);
}

TEST(SyncFaults, DroppedLineMidReadGivesLostWithinTheTimeOut) {
  // Hung up (the line reports it) and cut (silence): both end in 0x10006410, the cut one
  // after the time-out and not much later.
  for (bool silent : {false, true}) {
    DeviceFixture f;
    f.memos(10);
    planFault(*f.device, Fault::Kind::Drop, "SyncReadRecordAt", 4);
    // The pipe is made here rather than by the session so that the handheld's end can be wrapped.
    // The desktop keeps a plain end and notices the cut only as silence.
    auto [desk, hand] = wire::makeMemoryPipe();
    std::unique_ptr<wire::Channel> handheldEnd = std::move(hand);
    if (silent) handheldEnd = std::make_unique<CutCable>(std::move(handheldEnd));
    SimSession s(*f.device, std::move(desk), std::move(handheldEnd));
    ASSERT_EQ(s.initResult(), 0);
    // Shortened only after init, so that connecting keeps its usual time-out and just the calls
    // below fail quickly.
    s.transport()->Link()->setTimeout(500);
    uint8_t h = 0;
    ASSERT_EQ(SyncOpenRemoteDb("Memos", 0, &h, kSyncModeRead), 0);
    EXPECT_EQ(readAt(h, 0), 0);
    EXPECT_EQ(readAt(h, 1), 0);
    EXPECT_EQ(readAt(h, 2), 0);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(readAt(h, 3), kSyncErrConnectionLost) << (silent ? "cut" : "hung up");
    const qint64 ms = t.elapsed();
    // A hang-up has to be noticed in under 400 ms, less than the time-out of 500, so waiting it
    // out would not pass. The cut line has to use up the time-out; 450 leaves a little slack for
    // the timers.
    EXPECT_LT(ms, silent ? 2000 : 400);
    if (silent) {
      EXPECT_GE(ms, 450);
    }
    // The session stays failed.
    EXPECT_EQ(readAt(h, 4), kSyncErrConnectionLost);
    EXPECT_EQ(SyncEndOfSync(3), kSyncErrConnectionLost);
    // Joined without finish, because the end of the sync was already tried above and could not get
    // through.
    EXPECT_EQ(s.join(), handheld::SyncServer::Outcome::PlannedDrop);
  }
}

// ---------------------------------------------------------------- a hostile handheld

namespace {

// A handheld that answers every request but init with the same payload.
simtest::ScriptedHandheld::Script answering(const QByteArray& answer) {
  // The answer is captured by value: the script runs later, on the handheld's thread.
  return [answer](const wire::Frame&) { return simtest::ScriptedHandheld::Reply{answer}; };
}

QByteArray payload(const std::function<void(wire::PayloadWriter&)>& fill) {
  wire::PayloadWriter w;
  fill(w);
  return w.take();
}

}  // namespace

TEST(SyncHostileHandheld, AnswersThatBreakTheProtocolEndTheLink) {
  // Declared before the table because one of the calls keeps a reference to it.
  uint8_t buffer[64];
  struct Case {
    const char* what;
    QByteArray answer;
    std::function<int32_t()> call;
  };
  const std::vector<Case> cases = {
      {"user name longer than the field", payload([](auto& w) { w.text(QByteArray(200, 'n')); }),
       [] {
         SyncUserBlock b{};
         return SyncReadUserBlock(&b);
       }},
      {"more records than sent", payload([](auto& w) {
         // The count says three, but only one record follows.
         w.u16(3);
         wire::put(w, 1, 0, 0, "abc", 3);
         w.u32(0);
       }),
       [&] { return readAt(1, 0); }},
      {"record larger than the room asked for", payload([](auto& w) {
         // readAt offers 100 bytes, so a record of 200 must be turned down before it is copied.
         w.u16(1);
         wire::put(w, 1, 0, 0, QByteArray(200, 'x').constData(), 200);
         w.u32(0);
       }),
       [&] { return readAt(1, 0); }},
      {"an empty read-ahead without a result", payload([](auto& w) {
         // No record and a result of 0: the answer gives neither data nor a reason for its
         // absence.
         w.u16(0);
         w.u32(0);
       }),
       [&] { return readAt(1, 0); }},
      {"more databases than room", payload([](auto& w) {
         w.u16(5);
         w.u16(5);
       }),
       [] {
         SyncDbInfo list[2];
         // Room for two entries, while the answer speaks of five.
         uint16_t n = 2;
         return SyncReadDbList(0, 0, 1, list, &n);
       }},
      {"handle 0", payload([](auto& w) { w.u8(0); }),
       [] {
         uint8_t h = 0;
         return SyncOpenRemoteDb("Memos", 0, &h, kSyncModeRead);
       }},
      {"block length beyond the payload", payload([](auto& w) { w.varint(60000); }),
       [&] {
         SyncAppBlock b{};
         b.buffer = buffer;
         b.bufferSize = sizeof buffer;
         return SyncReadAppBlock(1, &b);
       }},
      {"a written record coming back with another id", payload([](auto& w) { w.u24(99); }),
       [] {
         uint8_t d = 1;
         SyncRecordBlock b{};
         b.handle = 1;
         // The record is sent with id 5 and the answer names 99.
         b.recordId = 5;
         b.buffer = &d;
         b.dataSize = 1;
         return SyncWriteRemoteRecord(&b);
       }},
      {"trailing bytes", payload([](auto& w) {
         // The first four bytes would be a full answer; the extra one spoils it, as a payload has
         // to be used up exactly.
         w.u32(1);
         w.u8(0);
       }),
       [] {
         uint32_t v = 0;
         return SyncReadFeature(1, 0, &v);
       }},
  };
  for (const Case& c : cases) {
    // A new handheld for each case, since one bad answer finishes the link for good.
    simtest::ScriptedHandheld hh(answering(c.answer));
    // Connecting works in every case because init is answered by the scripted handheld itself and
    // not by the script.
    ASSERT_EQ(connectDesktop(hh.transport()), 0) << c.what;
    EXPECT_EQ(c.call(), kSyncErrBadAnswer) << c.what;
    // The link is finished: nothing more is asked of such a handheld.
    EXPECT_EQ(SyncRebootSystem(), kSyncErrBadAnswer) << c.what;
  }
}

TEST(SyncFaults, PromisedWritesStopBeforeAPlannedFault) {
  // The 300th write is refused for room; a fault on every request counts the other
  // requests between writes too.
  struct Case {
    const char* request;
    int nth;
    int failingWrite;  // 0-based
  };
  // "*": init 1, open 2, then writes 3.. with a record count read after every 100th.
  for (const Case& c : {Case{"SyncWriteRemoteRecord", 300, 299}, Case{"*", 205, 200}}) {
    DeviceFixture f;
    f.memos(1);
    planFault(*f.device, Fault::Kind::Answer, c.request, c.nth, 0x4014);
    SimSession s(*f.device);
    ASSERT_EQ(s.initResult(), 0);
    uint8_t h = 0;
    ASSERT_EQ(SyncOpenRemoteDb("Memos", 0, &h, kSyncModeRead | kSyncModeWrite), 0);
    int failures = 0;
    for (int i = 0; i < 400; ++i) {
      const int32_t r = writeNew(h);
      if (i == c.failingWrite) {
        EXPECT_EQ(r, kSyncErrInsufficientSpace) << c.request;
        ++failures;
      } else {
        // Also shows that no write was answered 0 too early: the refusal has to appear at its own
        // write, neither before nor after it.
        ASSERT_EQ(r, 0) << c.request << " write " << i;
      }
      if (i % 100 == 99) {
        uint16_t n = 0;
        ASSERT_EQ(SyncGetDBRecordCount(h, &n), 0);
        // One memo from the start plus i + 1 attempts, less the refused one. After i = 299 that is
        // 1 + 300 - 1 = 300 in both cases.
        EXPECT_EQ(n, 1 + i + 1 - failures);
      }
    }
    s.finish();
    // 1 memo and 399 accepted writes; the refused one left nothing behind.
    EXPECT_EQ(f.device->findDatabase("Memos")->entryCount(), 400);
  }
}

TEST(SyncHostileHandheld, AHandheldThatBreaksItsPromiseEndsTheLink) {
  // It grants writes, then refuses them when they come.
  simtest::ScriptedHandheld hh([](const wire::Frame& f) {
    wire::PayloadWriter w;
    if (f.type == wire::cmd::kWriteRecords) return simtest::ScriptedHandheld::Reply{{}, 0x4014};
    if (f.type == wire::cmd::kReserveWrites) {
      // Enough for the two small writes below to be answered before they are sent.
      w.u16(10);
      w.u24(100);
    }
    return simtest::ScriptedHandheld::Reply{w.take()};
  });
  ASSERT_EQ(connectDesktop(hh.transport()), 0);
  EXPECT_EQ(writeNew(1), 0);
  EXPECT_EQ(writeNew(1), 0);
  // The next request sends the two writes; their refusal cannot be told to the callers
  // that were answered 0, so the link ends.
  EXPECT_EQ(SyncRebootSystem(), kSyncErrBadAnswer);
  // The link stays finished, so a further write is no longer promised and gets the same code.
  EXPECT_EQ(writeNew(1), kSyncErrBadAnswer);
}
