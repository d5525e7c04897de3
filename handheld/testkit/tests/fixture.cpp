/*
 * Builds the simulated device that the tests share: a fixed user, system and clock in a temporary
 * folder, then databases and planned faults on request. Tests set up databases and faults first
 * and start a session afterwards, since the session's server works on the same device from another
 * thread.
 */
#include "fixture.h"

#include <gtest/gtest.h>

#include <cstring>

#include "wire/commands.h"

namespace simtest {

DeviceFixture::DeviceFixture() {
  handheld::DeviceSetup setup;
  // A clock that stands still lets a test compare a stamped date with kFixedNow exactly.
  setup.clock.fixed = true;
  setup.clock.fixedTime = kFixedNow;
  setup.user.name = "Pat Doe";
  setup.user.userId = 4711;
  setup.user.lastPcId = 77;
  setup.user.lastSyncTime = 1600000000;
  setup.user.password = QByteArray(32, '\x5A');
  setup.user.reserved = QByteArray("ABCDEFGH");
  setup.system.romMajor = 3;
  setup.system.romMinor = 0x10;
  setup.system.osMajor = 3;
  setup.system.osMinor = 5;
  setup.system.productMajor = 2;
  setup.system.productMinor = 1;
  setup.logCapacity = 600;
  QString error;
  device = handheld::Device::create(env.path("handheld"), setup, &error);
  // Googletest's ASSERT macros cannot be used in a constructor, so a failed create is reported
  // here and the test runs on with a null device.
  EXPECT_TRUE(device) << error.toStdString();
}

handheld::Database* DeviceFixture::makeDb(const QByteArray& name, quint32 creator, bool rom,
                                          quint16 attributes, int card) {
  handheld::DatabaseInfo info;
  info.name = name;
  info.card = card;
  info.inRom = rom;
  info.attributes = attributes;
  // The type follows from the resource attribute, so callers choose only the attributes.
  info.type =
      (attributes & handheld::dbattr::kResource) ? handheld::fourCC("appl") : handheld::fourCC("DATA");
  info.creator = creator;
  info.version = 3;
  quint32 code = 0;
  handheld::Database* db = device->createDatabase(info, &code);
  EXPECT_EQ(code, 0u) << name.constData();
  return db;
}

handheld::Database* DeviceFixture::memos(int n) {
  handheld::Database* db = makeDb("Memos", handheld::fourCC("memo"), false, handheld::dbattr::kBackup);
  for (int i = 0; i < n; ++i) {
    handheld::Record r;
    r.data = QByteArray("record ") + QByteArray::number(i);
    // The categories repeat 0, 1, 2, 3: with n = 6, records 1 and 5 are in category 1.
    r.category = static_cast<quint8>(i % 4);
    // Whole-number division: with n = 3 only record 0 is marked as changed, with n = 10 records 0
    // to 4.
    r.attributes = i < n / 2 ? handheld::recattr::kDirty : 0;
    db->writeRecord(r);
  }
  return db;
}

void planFault(handheld::Device& device, handheld::Fault::Kind kind, const char* request, int nth,
               quint32 code) {
  // A fault on a name no request has would never fire: the test could pass unawares.
  bool known = std::strcmp(request, "*") == 0;
  for (int type = 1; type <= 0x5F && !known; ++type) {
    const char* call = wire::cmd::callName(static_cast<uint8_t>(type));
    // Types without a call have a null name and are passed over.
    known = call && std::strcmp(call, request) == 0;
  }
  EXPECT_TRUE(known) << "no request is named " << request;
  // The fault is added to the present plan, so several calls add up instead of replacing each
  // other.
  handheld::FaultConfig config = device.faults();
  handheld::Fault fault;
  fault.kind = kind;
  fault.request = QString::fromLatin1(request);
  fault.nth = nth;
  fault.code = code;
  config.faults.append(fault);
  device.setFaults(config);
}

}  // namespace simtest
