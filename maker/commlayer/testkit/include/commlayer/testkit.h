#pragma once
// Test-only helpers for the transports: a free port, waiting for a knock, and the trace
// lines a transport writes.
#include <QtGlobal>
#include <cstdint>
#include <string>
#include <vector>

class CTransportBase;

namespace commlayer::testkit {

// A TCP port on loopback that nothing listens on right now.
quint16 freePort();

// Asks the transport until it is woken (at most ms), then accepts. 0, the failure of
// Accept, or -1 when nothing knocked in time.
int32_t waitAndAccept(CTransportBase* transport, int ms = 5000);

// Trace lines of the transports given collect() with SetLogFunc.
class Trace {
 public:
  static void collect(const char* text, int level);
  static void clear();
  // True when a line holds the text.
  static bool contains(const std::string& part);
  static const std::vector<std::string>& lines();
};

}  // namespace commlayer::testkit
