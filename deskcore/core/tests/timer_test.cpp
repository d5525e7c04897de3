#include <gtest/gtest.h>

#include <QTest>

#include "deskcore/timer.h"

namespace {
class CountingTimer : public CTimer {
 public:
  void OnTimerTick(uint32_t) override { ++ticks; }
  int ticks = 0;
};
}  // namespace

TEST(Timer, TicksUntilStoppedAndRefusesASecondStart) {
  CountingTimer timer;
  const int before = CTimer::RunningTimerCount();
  ASSERT_EQ(timer.Start(5), 1);
  EXPECT_EQ(timer.Start(5), 0);
  EXPECT_TRUE(timer.IsRunning());
  EXPECT_EQ(CTimer::RunningTimerCount(), before + 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return timer.ticks >= 2; }, 2000));
  timer.Stop();
  EXPECT_FALSE(timer.IsRunning());
  EXPECT_EQ(CTimer::RunningTimerCount(), before);
  const int seen = timer.ticks;
  // A timer of the same interval started now ticks three times; a stopped timer that
  // still ran would have ticked among them.
  CountingTimer witness;
  ASSERT_EQ(witness.Start(5), 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return witness.ticks >= 3; }, 2000));
  witness.Stop();
  EXPECT_EQ(timer.ticks, seen);
}

TEST(Timer, ACopyGoingAwayLeavesTheOriginalRunning) {
  CountingTimer timer;
  ASSERT_EQ(timer.Start(5), 1);
  { CountingTimer copy = timer; }
  timer.ticks = 0;
  EXPECT_TRUE(QTest::qWaitFor([&] { return timer.ticks >= 1; }, 2000));
  timer.Stop();
}
