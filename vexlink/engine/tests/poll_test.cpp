// The transports and the poll, with fake transports: the order they are asked in, the
// retry of missing ones on every 301st poll, a failing network transport that turns
// Network off, and the warning for a handheld knocking while a dialog is open.
#include <gtest/gtest.h>

#include "commlayer/commlayer.h"
#include "fixture.h"
#include "orvocmn/orvocmn.h"
#include "vexlink/engine.h"

using namespace vexlink;

namespace {

struct FakeState {
  int made = 0;
  bool opens = true;
  bool woken = false;
  bool activity = false;  // something is waiting on the line
};

class FakeTransport : public CTransportBase {
 public:
  explicit FakeTransport(FakeState* state) : state_(state) {}
  int OpenFirst() override { return 0; }
  int OpenSecond() override {
    if (state_->opens) return 0;
    setError("the port is in use");
    return 1;
  }
  int Close() override { return 0; }
  int WakeUpTest() override { return state_->woken ? 0 : 1; }
  int Accept() override { return -1; }
  int ActivityTest() override { return state_->activity ? 1 : 0; }

 private:
  FakeState* state_;
};

std::function<CTransportBase*()> maker(FakeState* state) {
  return [state]() -> CTransportBase* {
    ++state->made;
    return new FakeTransport(state);
  };
}

struct PollTest : ::testing::Test {
  vxtest::World world;
  vxtest::ScriptedPrompts prompts;
  FakeState local, modem, network;
  CVexlinkEngine engine;
  void SetUp() override {
    engine.SetPrompts(&prompts);
    engine.SetTransportMakers({maker(&local), maker(&modem), maker(&network)});
  }
};

}  // namespace

TEST_F(PollTest, TheFirstWokenTransportInOrderLocalModemNetworkIsTaken) {
  CmnWriteSettingInt("Vexlink Manager", "Modem", 1);
  CmnWriteSettingInt("Vexlink Manager", "Network", 1);
  ASSERT_EQ(engine.OpenTransports(true), 1);
  EXPECT_EQ(engine.PollTransports(), 0);
  network.woken = modem.woken = true;
  EXPECT_EQ(engine.PollTransports(), 1);
  EXPECT_EQ(engine.ActiveTransport(), engine.Transport(kSlotModem));
  engine.CloseTransports();
  engine.OpenTransports(true);
  local.woken = true;
  EXPECT_EQ(engine.PollTransports(), 1);
  EXPECT_EQ(engine.ActiveTransport(), engine.Transport(kSlotLocal));
}

TEST_F(PollTest, AMissingTransportIsTriedAgainOnEvery301stPoll) {
  local.opens = false;
  EXPECT_EQ(engine.OpenTransports(true), 0);
  EXPECT_EQ(local.made, 1);
  ASSERT_EQ(prompts.messages, QStringList{"the port is in use"});
  local.opens = true;
  for (int i = 0; i < 300; ++i) engine.PollTransports();
  EXPECT_EQ(local.made, 1);
  EXPECT_EQ(engine.Transport(kSlotLocal), nullptr);
  engine.PollTransports();
  EXPECT_EQ(local.made, 2);
  EXPECT_NE(engine.Transport(kSlotLocal), nullptr);
  EXPECT_EQ(prompts.messages.size(), 1) << "the retry is quiet";
  EXPECT_EQ(engine.PollCounter(), 0);
}

TEST_F(PollTest, AFailingNetworkTransportTurnsNetworkOff) {
  CmnWriteSettingInt("Vexlink Manager", "Network", 1);
  network.opens = false;
  engine.OpenTransports(false);
  EXPECT_FALSE(engine.NetworkUsable());
  int32_t value = -1;
  CmnReadSettingInt("Vexlink Manager", "Network", &value, -1);
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(prompts.messages.isEmpty()) << "quiet when errors are not shown";
  // Without network capability the setting is not even read.
  CmnWriteSettingInt("Vexlink Manager", "Network", 1);
  network.opens = true;
  engine.SetNetworkCapable(false);
  engine.OpenTransports(true);
  EXPECT_EQ(engine.Transport(kSlotNetwork), nullptr);
  EXPECT_EQ(network.made, 1);
}

TEST_F(PollTest, NothingIsPolledWhileBusyOrADialogIsOpen) {
  local.woken = true;
  engine.OpenTransports(true);
  engine.SetBusy(true);
  EXPECT_EQ(engine.PollTransports(), 0);
  engine.SetBusy(false);
  ++engine.DialogCount();
  EXPECT_EQ(engine.PollTransports(), 0);
  --engine.DialogCount();
  EXPECT_EQ(engine.PollTransports(), 1);
}

// A handheld knocking on the local line while a View Log or Custom dialog is open, or a
// menu command runs, gets one warning and no operation; the warning comes again only
// after the local transport has woken once.
TEST_F(PollTest, AHandheldKnockingWhileADialogIsOpenIsWarnedOnce) {
  const QString warning = "Exit the current Vexlink Manager dialog to proceed with the synchronization.";
  engine.OpenTransports(true);
  local.activity = true;
  engine.OnPollTimer();  // nothing open: no warning
  EXPECT_TRUE(prompts.messages.isEmpty());

  local.woken = true;
  ++engine.DialogCount();
  for (int i = 0; i < 3; ++i) engine.OnPollTimer();
  EXPECT_EQ(prompts.messages, QStringList{warning});
  EXPECT_EQ(engine.ActiveTransport(), nullptr) << "no poll while the dialog is open";
  --engine.DialogCount();
  engine.SetCommandRunning(true);
  engine.OnPollTimer();
  EXPECT_EQ(prompts.messages.size(), 1) << "not again before the line has woken";
  engine.SetCommandRunning(false);

  // The local wake-up clears the mark; the next knock during a menu command warns again.
  ASSERT_EQ(engine.PollTransports(), 1);
  engine.CloseTransports();
  engine.OpenTransports(true);
  local.woken = false;
  engine.SetCommandRunning(true);
  engine.OnPollTimer();
  engine.SetCommandRunning(false);
  EXPECT_EQ(prompts.messages, (QStringList{warning, warning}));
}
