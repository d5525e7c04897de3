/*
 * Polls transports from a test without an event loop and keeps their trace lines in one
 * process-wide list, which tests clear before use.
 */
#include "commlayer/testkit.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QThread>

#include "commlayer/commlayer.h"

namespace commlayer::testkit {

namespace {
std::vector<std::string> gLines;
}  // namespace

quint16 freePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  // The probe stops listening on return, so the port is free but not reserved.
  return probe.serverPort();
}

int32_t waitAndAccept(CTransportBase* transport, int ms) {
  QElapsedTimer timer;
  timer.start();
  // Tested before the time limit, so even ms = 0 asks once.
  while (transport->WakeUpTest() != 0) {
    if (timer.hasExpired(ms)) return -1;
    QThread::msleep(5);
  }
  return transport->Accept();
}

void Trace::collect(const char* text, int) { gLines.emplace_back(text); }
void Trace::clear() { gLines.clear(); }
const std::vector<std::string>& Trace::lines() { return gLines; }

bool Trace::contains(const std::string& part) {
  for (const auto& line : gLines) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

}  // namespace commlayer::testkit
