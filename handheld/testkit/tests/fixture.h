#pragma once
// A simulated handheld with a few databases, for the syncapi tests.
#include <QByteArray>
#include <memory>

#include "handheld/device.h"
#include "testsupport/testenv.h"

namespace simtest {

constexpr quint32 kFixedNow = 1700000000;  // the handheld's clock in these tests

struct DeviceFixture {
  DeviceFixture();
  testsupport::TestEnvironment env;
  std::unique_ptr<handheld::Device> device;

  handheld::Database* makeDb(const QByteArray& name, quint32 creator, bool rom = false,
                             quint16 attributes = 0, int card = 0);
  // A record database "Memos" ('memo') with n records "record i" in category i % 4, the
  // first half changed on the handheld.
  handheld::Database* memos(int n);
};

// Adds a fault to the device's plan: the nth call of the request (or "*") fails so.
void planFault(handheld::Device& device, handheld::Fault::Kind kind, const char* request, int nth,
               quint32 code = 0);

}  // namespace simtest
