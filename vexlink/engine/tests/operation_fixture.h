#pragma once
// A whole Vexlink operation: the engine in this process, a real orvo-handheld process
// on a pseudo-terminal, the test conduits registered.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "fixture.h"
#include "handheld/device.h"
#include "vexlink/engine.h"

namespace simtest {
class HandheldProcess;
}

namespace vxtest {

constexpr uint32_t kMemoCreator = 0x6D656D6F;  // 'memo'
constexpr uint32_t kTestCreator = 0x74737463;  // 'tstc'

struct HandheldSetup {
  QByteArray name = "Pat Doe";
  quint32 userId = 4711;
  QString password = {};  // empty: none
  quint32 lastPcId = 0;
  int productMajor = 2;
  int productMinor = 0;
  int records = 5;
  // Network Vexlink on the handheld: the feature, its application and the Primary PC.
  bool network = false;
  bool peerhop = false;
  QByteArray primaryName = {};
  QByteArray primaryAddress = {};
  int lineSpeed = 0;
};

// Makes a handheld in `folder` (see OperationTest::makeHandheld).
void makeHandheldIn(const QString& folder, const HandheldSetup& setup);

class OperationTest {
 public:
  OperationTest();
  ~OperationTest();

  World& world() { return world_; }
  vexlink::CVexlinkEngine& engine() { return *engine_; }
  RecordingView view;
  ScriptedPrompts prompts;

  // Makes the handheld: the user, a memo application with "MemoDB" and a test
  // application with "TestDB" holding `records` records "record N".
  void makeHandheld(const HandheldSetup& setup = {});
  QString deviceFolder() const { return world_.env().path("handheld"); }
  std::unique_ptr<handheld::Device> device() const;
  // Registers the test records conduit for 'tstc' (and the memo conduit for 'memo').
  void registerConduits(const QString& testConduit = QStringLiteral("vxtest_records"), bool memo = true);
  // A desktop user in users.dat.
  void addDesktopUser(const QString& name, uint32_t id, bool installed = true, const QString& password = {});
  // Runs the handheld process and polls until one operation ran; the engine's result.
  int32_t run(const QStringList& extraSyncArgs = {});
  // The same over the network: the handheld connects to this PC's network transport
  // (from `from` when given). kNotTaken when the listener refused the connection, so no
  // operation ran.
  static constexpr int32_t kNotTaken = -2;
  int32_t runOverNetwork(const QString& from = {});
  // The same through the desktop's modem (the handheld process answers as the modem).
  int32_t runOverModem();
  QString handheldOutput() const { return output_; }

  // The user's files.
  QString userFolder(const QString& name) const;
  QString readLog(const QString& name) const;  // the user's Vexlink.Log
  QString rootLog() const;
  QString testRecords(const QString& name) const;  // records.txt of the test conduit

 private:
  World world_;
  std::unique_ptr<vexlink::CVexlinkEngine> engine_;
  bool openEngine();
  int32_t poll(simtest::HandheldProcess& hh, bool mayBeRefused = false);
  QString output_;
};

QString readText(const QString& path);

}  // namespace vxtest
