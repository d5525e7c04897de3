/*
 * Feeds request names to a FaultTracker and checks on which call a configured fault fires.
 * onRequest() counts a call under its own name and under "*", so each answer depends on the calls
 * made earlier on the same tracker.
 */
#include <gtest/gtest.h>

#include "handheld/faults.h"
#include "handheld/types.h"

using namespace handheld;

TEST(FaultTracker, FiresOnTheNthCallOnce) {
  FaultConfig config;
  config.faults.append({Fault::Kind::Answer, "SyncWriteRemoteRecord", 3, 0x4014});
  config.faults.append({Fault::Kind::Cancel, "SyncReadRecordAt", 2, 0});
  config.faults.append({Fault::Kind::Drop, "*", 9, 0});
  FaultTracker t(config);
  using K = FaultAction::Kind;
  // The numbers in the fault list count calls of that request, not steps: the third write is step
  // 4. The cancel fault is configured with code 0, yet the action carries kHandheldCancelled.
  struct Step {
    const char* request;
    K kind;
    quint32 code;
  } steps[] = {
      {"SyncWriteRemoteRecord", K::None, 0},                      // 1
      {"SyncReadRecordAt", K::None, 0},                           // 2
      {"SyncWriteRemoteRecord", K::None, 0},                      // 3
      {"SyncWriteRemoteRecord", K::Answer, 0x4014},               // 4, third write
      {"SyncReadRecordAt", K::Cancel, code::kHandheldCancelled},  // 5
      {"SyncWriteRemoteRecord", K::None, 0},                      // 6: fired once only
      {"SyncReadRecordAt", K::None, 0},                           // 7
      {"SyncEndOfSync", K::None, 0},                              // 8
      {"SyncEndOfSync", K::Drop, 0},                              // 9: the ninth call of any kind
  };
  for (const Step& s : steps) {
    const FaultAction a = t.onRequest(s.request);
    EXPECT_EQ(a.kind, s.kind) << s.request;
    EXPECT_EQ(a.code, s.code) << s.request;
  }
  EXPECT_EQ(t.callCount("SyncWriteRemoteRecord"), 4);
  EXPECT_EQ(t.callCount("*"), 9);
  EXPECT_EQ(t.callCount("SyncOpenRemoteDb"), 0);
}

TEST(FaultTracker, FirstMatchWinsAndKindNames) {
  FaultConfig config;
  config.faults.append({Fault::Kind::Answer, "SyncOpenRemoteDb", 1, 0x4003});
  config.faults.append({Fault::Kind::Drop, "*", 1, 0});
  config.baudLimit = 9600;
  FaultTracker t(config);
  EXPECT_EQ(t.baudLimit(), 9600);
  // Both faults are due on this first call. The one listed first decides, so the order of the list
  // matters.
  const FaultAction a = t.onRequest("SyncOpenRemoteDb");
  EXPECT_EQ(a.kind, FaultAction::Kind::Answer);
  EXPECT_EQ(a.code, 0x4003u);

  // Each kind must survive the way to its name and back.
  for (Fault::Kind k : {Fault::Kind::Answer, Fault::Kind::Cancel, Fault::Kind::Drop}) {
    Fault::Kind back = Fault::Kind::Answer;
    ASSERT_TRUE(parseFaultKind(faultKindName(k), &back));
    EXPECT_EQ(back, k);
  }
  Fault::Kind k;
  EXPECT_FALSE(parseFaultKind("explode", &k));
}
