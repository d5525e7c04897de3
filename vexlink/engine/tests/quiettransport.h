#pragma once
// A transport that always opens and never hears a handheld: for tests that need the
// engine's transports in place without a line behind them.
#include "commlayer/commlayer.h"

namespace vxtest {

class QuietTransport : public CTransportBase {
 public:
  int OpenFirst() override { return 0; }
  int OpenSecond() override { return 0; }
  int Close() override { return 0; }
  int WakeUpTest() override { return 1; }
  int Accept() override { return -1; }
};

}  // namespace vxtest
