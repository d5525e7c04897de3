#pragma once
// A simulated handheld with the memo database "MemoDB", a desktop root with the user
// "Pat", and one conduit run of the test memo conduit at a time over an in-memory link.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "handheld/device.h"
#include "memomonitor.h"
#include "rectables/memo.h"
#include "testsupport/testenv.h"

namespace monitortest {

constexpr quint32 kNow = 1700000000;

struct RunOutcome {
  int32_t result = 0;
  int finalType = -1;  // the sync type the run ended with
  std::vector<std::pair<int, QString>> lines;
  bool has(int code) const;
  QStringList texts() const;
};

class MonitorFixture {
 public:
  explicit MonitorFixture(uint32_t romVersion = 0x03000000);
  ~MonitorFixture();

  testsupport::TestEnvironment env;
  std::unique_ptr<handheld::Device> device;
  QString folder;  // the conduit's folder, ending in "/"
  QString file = "MEMO.DAT";
  QString remote = "MemoDB";
  int firstOperation = 0;

  handheld::Database* db() const;
  // Runs the memo conduit once with the sync type. `make` builds the monitor (a test
  // may give one that replaces operations).
  using Maker =
      std::function<std::unique_ptr<conduitmonitor::ConduitMonitor>(const vexlink::SyncProperties&)>;
  RunOutcome run(int syncType, const Maker& make = {});

  QString desktopPath() const { return folder + file; }
  QString baselinePath() const;
  // Live desktop memo texts, sorted.
  QStringList desktopMemos() const;
  // Handheld memo texts of records not marked deleted, sorted.
  QStringList handheldMemos() const;
  // Memo texts of an archive file, sorted (empty when there is none).
  QStringList archiveMemos(const QString& categoryFileName) const;
  quint32 handheldId(const QByteArray& memo) const;
  // Changes one desktop record (by memo text) and saves the file.
  void editDesktop(const QString& memo, const std::function<void(rectables::CMemoRecord&)>& change);
  void addDesktop(const QString& memo, int category = 0);
  void plan(handheld::Fault::Kind kind, const char* request, int nth, quint32 code = 0);
};

QByteArray fileBytes(const QString& path);
QByteArray memoBytes(const QByteArray& text);

}  // namespace monitortest
