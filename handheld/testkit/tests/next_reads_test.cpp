// "Next changed" and "next in category" with the records fetched ahead: the same records
// and codes as one read at a time, the handheld's fault plan still hitting the Nth read,
// and whatever comes between two reads seen by the second.
#include <gtest/gtest.h>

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

struct Block {
  uint8_t buffer[300] = {};
  SyncRecordBlock b{};
  explicit Block(uint8_t handle, uint16_t room = 300, uint16_t category = 0) {
    b.handle = handle;
    b.buffer = buffer;
    b.bufferSize = room;
    b.category = category;
  }
  QByteArray data() const { return QByteArray(reinterpret_cast<const char*>(buffer), b.dataSize); }
};

// One read: the index read, or the code (as -code) when it failed.
int64_t nextChanged(uint8_t h, uint16_t room = 300) {
  Block r(h, room);
  const int32_t code = SyncReadNextChanged(&r.b);
  return code != 0 ? -static_cast<int64_t>(code) : r.b.index;
}

int64_t nextInCategory(uint8_t h, uint16_t category) {
  Block r(h, 300, category);
  const int32_t code = SyncReadNextRecInCategory(&r.b);
  return code != 0 ? -static_cast<int64_t>(code) : r.b.index;
}

std::vector<int64_t> range(int from, int to) {
  std::vector<int64_t> v;
  for (int i = from; i < to; ++i) v.push_back(i);
  return v;
}

int64_t failed(int32_t code) { return -static_cast<int64_t>(code); }

}  // namespace

TEST(SyncNextReads, WholeDatabaseInFewExchangesWithTheSameRecordsAndEnd) {
  DeviceFixture f;
  f.memos(2000);  // 0..999 changed, categories i % 4
  SimSession s(*f.device);
  ASSERT_EQ(s.initResult(), 0);
  uint8_t h = 0;
  ASSERT_EQ(SyncOpenRemoteDb("Memos", 0, &h, kSyncModeRead), 0);
  SyncLinkCounters before{};
  SyncGetLinkCounters(&before);
  std::vector<int64_t> got;
  for (int i = 0; i < 1000; ++i) {
    Block r(h);
    ASSERT_EQ(SyncReadNextChanged(&r.b), 0) << i;
    got.push_back(r.b.index);
    EXPECT_EQ(r.data(), "record " + QByteArray::number(i));
    EXPECT_EQ(r.b.category, static_cast<uint16_t>(i % 4));
    EXPECT_TRUE(r.b.attributes & kSyncRecDirty);
  }
  EXPECT_EQ(got, range(0, 1000));
  // The end, and it stays the end.
  EXPECT_EQ(nextChanged(h), failed(kSyncErrNotFound));
  EXPECT_EQ(nextChanged(h), failed(kSyncErrNotFound));
  SyncLinkCounters after{};
  SyncGetLinkCounters(&after);
  EXPECT_LT(after.framesOut - before.framesOut, 40) << "records come many to an answer";

  ASSERT_EQ(SyncResetRecordIndex(h), 0);
  std::vector<int64_t> cat3;
  for (int64_t r = 0; (r = nextInCategory(h, 3)) >= 0;) cat3.push_back(r);
  std::vector<int64_t> want;
  for (int i = 3; i < 2000; i += 4) want.push_back(i);
  EXPECT_EQ(cat3, want);
  EXPECT_EQ(nextInCategory(h, 3), failed(kSyncErrNotFound));
  EXPECT_EQ(s.finish(), handheld::SyncServer::Outcome::Completed);
  // Each record was one call on the handheld: init, open, 1000 + 2 reads, reset,
  // 500 + 2 reads in the category, end of sync.
  EXPECT_EQ(s.server().callCount(), 2 + 1002 + 1 + 502 + 1);
}

TEST(SyncNextReads, AFaultOnTheNthCallInsideABatchHitsTheNthRead) {
  // Batches of 1, 2, 4, 8, 16, 32 ...: reads 32 to 63 are the sixth batch.
  struct Case {
    Fault::Kind kind;
    const char* request;
    int nth;
    quint32 code;
    int failingRead;  // 1-based
    std::vector<int64_t> afterIt;
  };
  const int64_t cancelled = failed(kSyncErrHandheldCancelled);
  const int64_t lost = failed(kSyncErrConnectionLost);
  const Case cases[] = {
      // The failing read leaves the cursor where it was: the next read gets that record.
      {Fault::Kind::Answer, "SyncReadNextChanged", 40, 0x10002001, 40, {39, 40}},
      {Fault::Kind::Answer, "SyncReadNextChanged", 2, 0x4013, 2, {1, 2}},
      {Fault::Kind::Answer, "*", 45, 0x4004, 43, {42, 43}},  // init and open count too
      {Fault::Kind::Cancel, "SyncReadNextChanged", 50, 0, 50, {cancelled, cancelled}},
      {Fault::Kind::Drop, "SyncReadNextChanged", 33, 0, 33, {lost, lost}},
  };
  for (const Case& c : cases) {
    DeviceFixture f;
    f.memos(400);
    planFault(*f.device, c.kind, c.request, c.nth, c.code);
    SimSession s(*f.device);
    ASSERT_EQ(s.initResult(), 0);
    s.transport()->Link()->setTimeout(1000);
    uint8_t h = 0;
    ASSERT_EQ(SyncOpenRemoteDb("Memos", 0, &h, kSyncModeRead), 0);
    std::vector<int64_t> got;
    for (int i = 1; i < c.failingRead; ++i) got.push_back(nextChanged(h));
    EXPECT_EQ(got, range(0, c.failingRead - 1)) << c.request << " " << c.nth;
    const int64_t want = c.kind == Fault::Kind::Cancel ? cancelled
                         : c.kind == Fault::Kind::Drop ? lost
                                                       : failed(static_cast<int32_t>(c.code));
    EXPECT_EQ(nextChanged(h), want) << c.request << " " << c.nth;
    std::vector<int64_t> after;
    for (size_t i = 0; i < c.afterIt.size(); ++i) after.push_back(nextChanged(h));
    EXPECT_EQ(after, c.afterIt) << c.request << " " << c.nth;
    if (c.kind == Fault::Kind::Drop) {
      EXPECT_EQ(s.join(), handheld::SyncServer::Outcome::PlannedDrop);
    } else {
      EXPECT_EQ(s.finish(), handheld::SyncServer::Outcome::Completed);
    }
  }
}

TEST(SyncNextReads, WhatComesBetweenTwoReadsIsSeenByTheSecond) {
  // After five reads the batch of four holds two records not handed out (indexes 5 and
  // 6): each case does something to the handheld there and checks the reads that follow
  // against what one read at a time gives.
  struct Case {
    const char* what;
    std::function<void(uint8_t h, const std::vector<quint32>& ids)> between;
    std::vector<int64_t> next;
  };
  auto write = [](uint8_t h, quint32 id, uint8_t attributes, const char* text) {
    SyncRecordBlock b{};
    b.handle = h;
    b.recordId = id;
    b.attributes = attributes;
    b.buffer = reinterpret_cast<uint8_t*>(const_cast<char*>(text));
    b.dataSize = static_cast<uint32_t>(std::strlen(text));
    ASSERT_EQ(SyncWriteRemoteRecord(&b), 0);
  };
  std::vector<int64_t> restFrom5 = range(5, 10);
  restFrom5.push_back(failed(kSyncErrNotFound));
  const std::vector<Case> cases = {
      {"a write that clears the change flag of a record ahead",
       [&](uint8_t h, const auto& ids) { write(h, ids[6], 0, "clean now"); },
       {5, 7, 8, 9, failed(kSyncErrNotFound)}},
      {"a new changed record",
       [&](uint8_t h, const auto&) { write(h, 0, kSyncRecDirty, "new"); },
       {5, 6, 7, 8, 9, 20, failed(kSyncErrNotFound)}},
      {"a delete before the cursor",
       [](uint8_t h, const auto& ids) { ASSERT_EQ(SyncDeleteRemoteRecord(h, ids[0]), 0); },
       {4, 5, 6, 7, 8, failed(kSyncErrNotFound)}},
      {"the change flags cleared",
       [](uint8_t h, const auto&) { ASSERT_EQ(SyncClearSyncFlags(h), 0); },
       {failed(kSyncErrNotFound)}},
      {"the records of category 2 purged",
       [](uint8_t h, const auto&) { ASSERT_EQ(SyncPurgeAllRecsInCategory(h, 2), 0); },
       {4, 5, 6, 7, failed(kSyncErrNotFound)}},  // 0..9 without 2 and 6: 5->4, 7->5, 8->6, 9->7
      {"a reset of the cursor",
       [](uint8_t h, const auto&) { ASSERT_EQ(SyncResetRecordIndex(h), 0); },
       {0, 1, 2, 3}},
      {"a read in category 1 on the same handle",
       [](uint8_t h, const auto&) { EXPECT_EQ(nextInCategory(h, 1), 5); },
       {6, 7, 8, 9, failed(kSyncErrNotFound)}},
      {"a read with less room",
       [](uint8_t h, const auto&) { EXPECT_EQ(nextChanged(h, 4), failed(kSyncErrBufferTooSmall)); },
       restFrom5},
      {"questions that change nothing",
       [](uint8_t h, const auto&) {
         uint16_t n = 0;
         EXPECT_EQ(SyncGetDBRecordCount(h, &n), 0);
         EXPECT_EQ(n, 20);
         uint8_t buffer[64];
         SyncRecordBlock b{};
         b.handle = h;
         b.index = 12;
         b.buffer = buffer;
         b.bufferSize = sizeof buffer;
         EXPECT_EQ(SyncReadRecordAt(&b), 0);
       },
       restFrom5},
  };
  for (const Case& c : cases) {
    DeviceFixture f;
    handheld::Database* db = f.memos(20);  // 0..9 changed
    std::vector<quint32> ids;
    for (int i = 0; i < 20; ++i) ids.push_back(db->recordAt(i)->id);
    SimSession s(*f.device);
    ASSERT_EQ(s.initResult(), 0);
    uint8_t h = 0;
    ASSERT_EQ(SyncOpenRemoteDb("Memos", 0, &h, kSyncModeRead | kSyncModeWrite), 0);
    std::vector<int64_t> first;
    for (int i = 0; i < 5; ++i) first.push_back(nextChanged(h));
    EXPECT_EQ(first, range(0, 5)) << c.what;
    c.between(h, ids);
    std::vector<int64_t> then;
    for (size_t i = 0; i < c.next.size(); ++i) then.push_back(nextChanged(h));
    EXPECT_EQ(then, c.next) << c.what;
    EXPECT_EQ(s.finish(), handheld::SyncServer::Outcome::Completed) << c.what;
  }
}

TEST(SyncNextReads, CountsStayExactWhenRecordsAreGivenBack) {
  // Reads given back are no calls: the 12th read fails although a close and a write came
  // between, each after records fetched ahead and not handed out.
  DeviceFixture f;
  f.memos(100);
  planFault(*f.device, Fault::Kind::Answer, "SyncReadNextChanged", 12, 0x4013);
  SimSession s(*f.device);
  ASSERT_EQ(s.initResult(), 0);
  uint8_t h = 0;
  ASSERT_EQ(SyncOpenRemoteDb("Memos", 0, &h, kSyncModeRead | kSyncModeWrite), 0);
  std::vector<int64_t> got;
  for (int i = 0; i < 5; ++i) got.push_back(nextChanged(h));  // batches 1, 2, 4: two left
  ASSERT_EQ(SyncCloseRemoteDb(h), 0);
  ASSERT_EQ(SyncOpenRemoteDb("Memos", 0, &h, kSyncModeRead | kSyncModeWrite), 0);
  for (int i = 0; i < 5; ++i) got.push_back(nextChanged(h));  // the last batch stops before the 12th
  uint8_t data[3] = {1, 2, 3};
  SyncRecordBlock b{};
  b.handle = h;
  b.buffer = data;
  b.dataSize = sizeof data;
  ASSERT_EQ(SyncWriteRemoteRecord(&b), 0);
  for (int i = 0; i < 3; ++i) got.push_back(nextChanged(h));
  EXPECT_EQ(got, (std::vector<int64_t>{0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 5, failed(0x4013), 6}));
  EXPECT_EQ(s.finish(), handheld::SyncServer::Outcome::Completed);
}

// ---------------------------------------------------------------- the handheld's side

TEST(SyncNextReads, TheHandheldTakesBackOnlyTheBatchJustSent) {
  DeviceFixture f;
  f.memos(60);  // 0..29 changed
  SimSession s(*f.device);
  ASSERT_EQ(s.initResult(), 0);
  uint8_t h = 0;
  ASSERT_EQ(SyncOpenRemoteDb("Memos", 0, &h, kSyncModeRead), 0);
  wire::RequesterLink* link = s.transport()->Link();
  auto fetch = [&](uint16_t most) {
    wire::PayloadWriter w;
    w.u8(h);
    w.u16(most);
    w.u32(4096);
    w.u32(300);
    QByteArray answer;
    EXPECT_EQ(link->transact(wire::cmd::kReadNextChanged, w.take(), &answer), 0);
    wire::PayloadReader rd(answer);
    std::vector<int> indexes;
    const uint16_t n = rd.u16();
    for (uint16_t i = 0; i < n; ++i) {
      wire::RecordMsg m;
      EXPECT_TRUE(wire::get(rd, &m));
      indexes.push_back(rd.u16());
    }
    EXPECT_TRUE(rd.ok() && rd.atEnd());
    return indexes;
  };
  auto handBack = [&](uint8_t handle, uint16_t taken) {
    wire::PayloadWriter w;
    w.u8(handle);
    w.u16(taken);
    QByteArray answer;
    return link->transact(wire::cmd::kHandBackNext, w.take(), &answer);
  };
  EXPECT_EQ(fetch(5), (std::vector<int>{0, 1, 2, 3, 4}));
  // Not all (nothing to give back), not none, not another handle.
  EXPECT_EQ(handBack(h, 5), kSyncErrBadArgument);
  EXPECT_EQ(fetch(5), (std::vector<int>{5, 6, 7, 8, 9}));
  EXPECT_EQ(handBack(h, 0), kSyncErrBadArgument);
  EXPECT_EQ(fetch(5), (std::vector<int>{10, 11, 12, 13, 14}));
  EXPECT_EQ(handBack(static_cast<uint8_t>(h + 1), 1), kSyncErrBadArgument);
  EXPECT_EQ(fetch(5), (std::vector<int>{15, 16, 17, 18, 19}));
  ASSERT_EQ(handBack(h, 2), 0);  // 15 and 16 were handed out
  EXPECT_EQ(handBack(h, 1), kSyncErrBadArgument) << "only once";
  EXPECT_EQ(fetch(1), (std::vector<int>{17}));
  EXPECT_EQ(fetch(5), (std::vector<int>{18, 19, 20, 21, 22}));
  // Only right after its batch: a request between ends the chance.
  uint16_t count = 0;
  ASSERT_EQ(SyncGetDBRecordCount(h, &count), 0);
  EXPECT_EQ(handBack(h, 1), kSyncErrBadArgument);
  EXPECT_EQ(fetch(7), (std::vector<int>{23, 24, 25, 26, 27, 28, 29}));
  wire::PayloadWriter none;
  none.u8(h);
  none.u16(0);
  none.u32(4096);
  none.u32(300);
  QByteArray answer;
  EXPECT_EQ(link->transact(wire::cmd::kReadNextChanged, none.take(), &answer), kSyncErrBadArgument)
      << "a batch of none";
  s.finish();
  // Calls: init, open, 30 reads and the 3 given back, the record count, the refused
  // read, the end of sync.
  EXPECT_EQ(s.server().callCount(), 2 + 30 + 1 + 1 + 1);
}

// ---------------------------------------------------------------- a hostile handheld

namespace {

// A handheld that answers next reads with the scripted batch for the number asked, and
// every other request with `other` (0 = success).
simtest::ScriptedHandheld::Script nextReads(std::function<QByteArray(uint16_t most)> next,
                                            quint32 other = 0) {
  return [next, other](const wire::Frame& f) {
    if (f.type != wire::cmd::kReadNextChanged) return simtest::ScriptedHandheld::Reply{{}, other};
    wire::PayloadReader rd(f.payload);
    rd.u8();
    return simtest::ScriptedHandheld::Reply{next(rd.u16())};
  };
}

QByteArray batch(const std::vector<std::pair<uint16_t, int>>& records) {
  wire::PayloadWriter w;
  w.u16(static_cast<uint16_t>(records.size()));
  for (const auto& [index, size] : records) {
    const QByteArray data(size, 'd');
    wire::put(w, 100 + index, 0x40, 0, data.constData(), data.size());
    w.u16(index);
  }
  return w.take();
}

}  // namespace

TEST(SyncNextReads, BatchesThatBreakTheProtocolEndTheLink) {
  struct Case {
    const char* what;
    std::function<QByteArray(uint16_t)> answer;
    int goodReads;
  };
  const Case cases[] = {
      {"no record", [](uint16_t) { return batch({}); }, 0},
      {"more records than asked for",
       [](uint16_t most) {
         return batch(std::vector<std::pair<uint16_t, int>>(most + 1, {1, 5}));
       },
       0},
      {"a record larger than the room",
       [](uint16_t) {
         return batch({{0, 301}});
       },
       0},
      {"indexes going back",
       [](uint16_t most) {
         return most == 1 ? batch({{3, 5}}) : batch({{5, 5}, {4, 5}});
       },
       1},
      {"trailing bytes",
       [](uint16_t) {
         return batch({{0, 5}}) + QByteArray(1, 'x');
       },
       0},
  };
  for (const Case& c : cases) {
    simtest::ScriptedHandheld hh(nextReads(c.answer));
    ASSERT_EQ(connectDesktop(hh.transport()), 0) << c.what;
    for (int i = 0; i < c.goodReads; ++i) EXPECT_GE(nextChanged(1), 0) << c.what;
    EXPECT_EQ(nextChanged(1), failed(kSyncErrBadAnswer)) << c.what;
    EXPECT_EQ(SyncRebootSystem(), kSyncErrBadAnswer) << c.what;
  }
}

TEST(SyncNextReads, AHandheldThatWillNotTakeRecordsBackEndsTheLink) {
  // Otherwise its cursor would stand past records the caller never saw.
  uint16_t index = 0;
  simtest::ScriptedHandheld hh(nextReads(
      [&index](uint16_t most) {
        std::vector<std::pair<uint16_t, int>> r;
        for (uint16_t i = 0; i < most; ++i) r.push_back({index++, 5});
        return batch(r);
      },
      0x400F));
  ASSERT_EQ(connectDesktop(hh.transport()), 0);
  EXPECT_EQ(nextChanged(1), 0);
  EXPECT_EQ(nextChanged(1), 1);  // a batch of two, one left
  EXPECT_EQ(SyncRebootSystem(), kSyncErrBadAnswer);
  EXPECT_EQ(nextChanged(1), failed(kSyncErrBadAnswer));
}
