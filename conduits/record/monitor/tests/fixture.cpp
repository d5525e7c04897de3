/*
 * Builds the simulated handheld and desktop folder a test works on, and carries out conduit runs
 * between them. The tests change records on either side, call `run`, then compare both sides
 * through the reading helpers, which reopen the desktop file or look up the database each time.
 * State therefore carries from one run to the next through the device and the files, while the
 * monitor and its session are made anew for each run.
 */
#include "fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <algorithm>

#include "conduitmonitor/runmark.h"
#include "handheld/categories.h"
#include "rectables/memo.h"
#include "synclog/synclog.h"
#include "testkit/simsession.h"

namespace monitortest {

using handheld::fourCC;

bool RunOutcome::has(int code) const {
  return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.first == code; });
}

QStringList RunOutcome::texts() const {
  QStringList out;
  for (const auto& l : lines) out << l.second;
  return out;
}

// The NUL counts as part of the record: "a" becomes two bytes. `handheldId` compares whole
// records, so it builds its search bytes here too.
QByteArray memoBytes(const QByteArray& text) { return text + '\0'; }

// A file that cannot be opened reads as empty, so two missing files compare equal.
QByteArray fileBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

MonitorFixture::MonitorFixture(uint32_t romVersion) {
  handheld::DeviceSetup setup;
  setup.clock.fixed = true;
  setup.clock.fixedTime = kNow;
  setup.user.name = "Pat";
  setup.user.userId = 4711;
  // The top byte is the major version and the next one the minor: 0x03000000 gives 3 and 0. The
  // cast drops the higher bits left by the second shift.
  setup.system.romMajor = static_cast<quint8>(romVersion >> 24);
  setup.system.romMinor = static_cast<quint8>(romVersion >> 16);
  device = handheld::Device::create(env.path("hh"), setup);
  handheld::DatabaseInfo info;
  info.name = "MemoDB";
  info.type = fourCC("DATA");
  info.creator = fourCC("memo");
  handheld::Database* memo = device->createDatabase(info);
  handheld::CategoryBlock cats;
  cats.names[0] = "Unfiled";
  cats.add("Work");
  cats.renamed = 0;
  memo->setAppInfo(cats.toBytes());
  folder = env.path("root/Pat/Memo/x");
  // Removing the "x" leaves the path ending in "/", which `desktopPath` needs because it joins
  // folder and file directly.
  folder.chop(1);
  QDir().mkpath(folder);
  LogOpenSession();
  LogSetFile(env.path("root/Pat/Vexlink.Log"));
}

MonitorFixture::~MonitorFixture() { LogCloseSession(); }

// Looked up by the current `remote` on every call, so it is null once the database is deleted.
handheld::Database* MonitorFixture::db() const { return device->findDatabase(remote.toLatin1()); }

RunOutcome MonitorFixture::run(int syncType, const Maker& make) {
  RunOutcome outcome;
  vexlink::SyncProperties props{};
  props.syncType = syncType;
  const QByteArray folderBytes = QFile::encodeName(folder);
  const QByteArray fileBytes8 = QFile::encodeName(file);
  // The copies bring no terminator; the zeroed `props` supplies the NUL after each path.
  std::copy(folderBytes.begin(), folderBytes.end(), props.localFolder);
  std::copy(fileBytes8.begin(), fileBytes8.end(), props.localFile);
  // `props` keeps only a pointer into these bytes, so they must outlive the monitor's run.
  const QByteArray name = remote.toLatin1();
  props.remoteNames[0] = name.constData();
  props.remoteCount = 1;
  props.creator = fourCC("memo");
  props.databaseType = fourCC("DATA");
  props.firstOperation = firstOperation;
  std::unique_ptr<conduitmonitor::ConduitMonitor> monitor =
      make ? make(props)
           : std::make_unique<testconduit::MemoMonitor>([](const char*) { return 0; }, props,
                                                        &testconduit::memoResources());
  monitor->log().observer = [&](int code, const QString& text) { outcome.lines.emplace_back(code, text); };
  {
    simtest::SimSession session(*device);
    // Without a session the monitor never runs, and `finalType` stays -1.
    if (session.initResult() != 0) {
      outcome.result = session.initResult();
      return outcome;
    }
    outcome.result = monitor->RunSync();
    session.finish(0);
  }
  // Read after the run, since a run can change its type: a fast sync, 0, may end as slow, 1.
  outcome.finalType = monitor->syncType();
  return outcome;
}

QString MonitorFixture::baselinePath() const { return conduitmonitor::sidePath(folder, file, ".bak"); }

QStringList MonitorFixture::desktopMemos() const {
  rectables::CMemoTable table;
  QStringList out;
  if (table.OpenFrom(desktopPath()) != 0) return out;
  rectables::CMemoRecord r(table);
  rectables::CBaseIterator it(table);
  for (long rc = it.FindFirst(r, 1); rc == 0; rc = it.FindNext(r, 1)) out << r.GetMemo();
  // Sorted so that comparisons do not depend on record order.
  out.sort();
  return out;
}

QStringList MonitorFixture::handheldMemos() const {
  QStringList out;
  handheld::Database* d = db();
  if (!d) return out;
  for (int i = 0; i < d->entryCount(); ++i) {
    const handheld::Record* r = d->recordAt(i);
    // Reading from `constData()` stops at the first NUL, which drops the terminator.
    if (!(r->attributes & handheld::recattr::kDeleted)) out << QString::fromLatin1(r->data.constData());
  }
  out.sort();
  return out;
}

QStringList MonitorFixture::archiveMemos(const QString& categoryFileName) const {
  rectables::CMemoTable table;
  QStringList out;
  if (table.OpenFrom(folder + categoryFileName + ".MMA") != 0) return out;
  rectables::CMemoRecord r(table);
  rectables::CBaseIterator it(table);
  for (long rc = it.FindFirst(r, 1); rc == 0; rc = it.FindNext(r, 1)) out << r.GetMemo();
  out.sort();
  return out;
}

// Returns the first match, even one marked deleted, or 0 when there is no match or no database.
quint32 MonitorFixture::handheldId(const QByteArray& memo) const {
  handheld::Database* d = db();
  for (int i = 0; d && i < d->entryCount(); ++i) {
    if (d->recordAt(i)->data == memoBytes(memo)) return d->recordAt(i)->id;
  }
  return 0;
}

void MonitorFixture::editDesktop(const QString& memo,
                                 const std::function<void(rectables::CMemoRecord&)>& change) {
  rectables::CMemoTable table;
  ASSERT_EQ(table.OpenFrom(desktopPath()), 0);
  rectables::CMemoRecord r(table);
  rectables::CBaseIterator it(table);
  bool found = false;
  for (long rc = it.FindFirst(r, 0); rc == 0; rc = it.FindNext(r, 0)) {
    if (r.GetMemo() == memo) {
      change(r);
      found = true;
      break;
    }
  }
  // Checked before saving, so an unknown memo leaves the file untouched. A failed assertion leaves
  // only this helper; the calling test goes on.
  ASSERT_TRUE(found) << memo.toStdString();
  ASSERT_EQ(table.SaveTo(desktopPath()), 0);
}

void MonitorFixture::addDesktop(const QString& memo, int category) {
  rectables::CMemoTable table;
  const long rc = table.OpenFrom(desktopPath());
  // A new table is accepted too, so the first desktop record can be added before any run has made
  // the file.
  ASSERT_TRUE(rc == 0 || rc == rectables::RT_NEW_TABLE);
  rectables::CMemoRecord r(table);
  ASSERT_EQ(table.AppendBlankRecord(r), 0);
  r.SetMemo(memo);
  r.SetCategoryId(category);
  r.SetStatus(rectables::RS_ADDED);
  ASSERT_EQ(table.SaveTo(desktopPath()), 0);
}

// Adds to the faults already planned; `setFaults({})` clears them. With `nth` 2 and code 0x4004,
// the first such request goes through and the second is answered with 0x4004.
void MonitorFixture::plan(handheld::Fault::Kind kind, const char* request, int nth, quint32 code) {
  handheld::FaultConfig config = device->faults();
  handheld::Fault f;
  f.kind = kind;
  f.request = request;
  f.nth = nth;
  f.code = code;
  config.faults.append(f);
  device->setFaults(config);
}

}  // namespace monitortest
