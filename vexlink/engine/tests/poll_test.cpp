// The transports and the poll, with fake transports: the order they are asked in, the
// retry of missing ones on every 301st poll, and a failing network transport that turns
// Network off.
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
