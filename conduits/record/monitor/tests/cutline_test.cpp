// conduit-run with the test memo conduit against a real orvo-handheld process: the line
// cut at every request of a run (TCP), and one whole run over a pseudo-terminal.
//
// For each record sync type a dozen records are changed in every way on both sides, with
// a category renamed and records moved between categories. The run is repeated from the
// same start with the line dropped at its 1st, 2nd, ... request until a run completes
// uncut. After each cut the desktop file, baseline and archives load and are as before
// or a complete save, with no temporary file left; one clean fast sync then brings both
// sides to the end state of an uncut run followed by a fast sync.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "conduitrun.h"
#include "handheld/categories.h"
#include "handheld/device.h"
#include "rectables/memo.h"
#include "testsupport/testenv.h"

namespace {

using handheld::fourCC;

constexpr quint32 kNow = 1700000000;

QByteArray memo(const char* text) { return QByteArray(text) + '\0'; }

using conduittest::RunResult;

// One conduit-run of the memo conduit against one orvo-handheld sync over TCP.
RunResult syncOverTcp(const QString& device, const QString& root, int type) {
  conduittest::Operation op;
  op.device = device;
  op.root = root;
  op.conduits = {{"libtestmemoconduit.so", type, "Memo", "MEMO.DAT", "MemoDB", "memo"}};
  return conduittest::runOverTcp(op);
}

using conduittest::copyTree;

// What one side holds, in a form that compares: records by data, categories, archives.
struct SideState {
  QStringList records;
  QStringList categories;
  QStringList archives;
  bool operator==(const SideState&) const = default;
};

std::ostream& operator<<(std::ostream& os, const SideState& s) {
  return os << "records " << s.records.join(',').toStdString() << " categories "
            << s.categories.join(',').toStdString() << " archives " << s.archives.join(',').toStdString();
}

QStringList tableRecords(rectables::CMemoTable& table) {
  QStringList out;
  rectables::CMemoRecord r(table);
  rectables::CBaseIterator it(table);
  for (long rc = it.FindFirst(r, 1); rc == 0; rc = it.FindNext(r, 1))
    out << QStringLiteral("%1/%2").arg(r.GetMemo()).arg(r.GetCategoryId());
  out.sort();
  return out;
}

SideState desktopState(const QString& folder) {
  SideState s;
  rectables::CMemoTable table;
  EXPECT_EQ(table.OpenFrom(folder + "/MEMO.DAT"), 0);
  s.records = tableRecords(table);
  const rectables::CCategoryMgr* cats = table.GetCategoryManager();
  for (int i = 0; i < cats->GetCount(); ++i)
    s.categories << QStringLiteral("%1:%2").arg(cats->GetAt(i)->GetIndex()).arg(cats->GetAt(i)->GetName());
  for (const QString& name : QDir(folder).entryList({"*.MMA"}, QDir::Files, QDir::Name)) {
    rectables::CMemoTable archive;
    EXPECT_EQ(archive.OpenFrom(folder + "/" + name), 0);
    s.archives << name + "=" + tableRecords(archive).join(';');
  }
  return s;
}

SideState handheldState(const QString& device) {
  SideState s;
  auto d = handheld::Device::open(device);
  EXPECT_TRUE(d);
  if (!d) return s;
  handheld::Database* db = d->findDatabase("MemoDB");
  for (int i = 0; db && i < db->entryCount(); ++i) {
    const handheld::Record* r = db->recordAt(i);
    if (!(r->attributes & handheld::recattr::kDeleted))
      s.records << QStringLiteral("%1/%2").arg(QString::fromLatin1(r->data.constData())).arg(r->category);
  }
  s.records.sort();
  const handheld::CategoryBlock b = handheld::CategoryBlock::parse(db ? db->appInfo() : QByteArray());
  for (int i = 0; i < 16; ++i)
    if (!b.names[i].isEmpty())
      s.categories << QStringLiteral("%1:%2").arg(i).arg(QString::fromLatin1(b.names[i]));
  return s;
}

class CutLine : public ::testing::Test {
 protected:
  testsupport::TestEnvironment env;
  QString work() const { return env.path("work"); }
  QString device() const { return work() + "/hh"; }
  QString root() const { return work() + "/root"; }
  QString memoFolder() const { return root() + "/Pat/Memo"; }
  QString log() const {
    QFile f(root() + "/Pat/Vexlink.Log");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  // A dozen records in step on both sides, then changed on both.
  void prepare() {
    {
      auto d = handheld::Device::create(device(), conduittest::patsHandheld(kNow));
      ASSERT_TRUE(d);
      handheld::DatabaseInfo info;
      info.name = "MemoDB";
      info.type = fourCC("DATA");
      info.creator = fourCC("memo");
      handheld::Database* db = d->createDatabase(info);
      handheld::CategoryBlock cats;
      cats.names[0] = "Unfiled";
      cats.add("Work");
      cats.add("Home");
      cats.renamed = 0;
      db->setAppInfo(cats.toBytes());
      for (int i = 1; i <= 12; ++i)
        db->userAdd(memo(QByteArray("r%1").replace("%1", QByteArray::number(i)).constData()), i % 3);
      ASSERT_TRUE(d->save());
    }
    const RunResult first = syncOverTcp(device(), root(), 2);
    ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
    auto d = handheld::Device::open(device());
    handheld::Database* db = d->findDatabase("MemoDB");
    auto id = [&](const char* m) {
      for (int i = 0; i < db->entryCount(); ++i)
        if (db->recordAt(i)->data == memo(m)) return db->recordAt(i)->id;
      return 0u;
    };
    db->userEdit(id("r1"), memo("r1h"));
    db->userDelete(id("r2"));
    db->userArchive(id("r3"));
    db->userAdd(memo("h13"), 1);
    db->userAdd(memo("h14"), 2);
    db->userSetCategory(id("r4"), 2);
    db->userEdit(id("r5"), memo("r5h"));
    db->userEdit(id("r6"), memo("r6h"));
    handheld::CategoryBlock cats = handheld::CategoryBlock::parse(db->appInfo());
    cats.rename(2, "Family");
    db->setAppInfo(cats.toBytes());
    ASSERT_TRUE(d->save());

    rectables::CMemoTable table;
    const QString file = memoFolder() + "/MEMO.DAT";
    ASSERT_EQ(table.OpenFrom(file), 0);
    rectables::CMemoRecord r(table);
    rectables::CBaseIterator it(table);
    for (long rc = it.FindFirst(r, 0); rc == 0; rc = it.FindNext(r, 0)) {
      const QString m = r.GetMemo();
      if (m == "r5") r.SetMemo("r5d");
      if (m == "r6") r.SetMemo("r6h");  // the same change on both sides
      if (m == "r7") r.SetMemo("r7d");
      if (m == "r8") r.SetStatus(rectables::RS_DELETED);
      if (m == "r9") r.SetArchiveBit(1);
      if (m == "r10") r.SetCategoryId(1);
      if (m == "r11") r.SetStatus(rectables::RS_DELETED);
    }
    for (const char* m : {"d15", "d16"}) {
      ASSERT_EQ(table.AppendBlankRecord(r), 0);
      r.SetMemo(m);
      r.SetCategoryId(1);
    }
    ASSERT_EQ(table.SaveTo(file), 0);
    ASSERT_TRUE(copyTree(work(), env.path("before")));
  }

  void restoreBefore() { ASSERT_TRUE(copyTree(env.path("before"), work())); }

  // After a cut: every desktop file loads and is as before or a complete save; nothing
  // temporary is left.
  void checkDesktopFiles() {
    const QString before = env.path("before") + "/root/Pat/Memo";
    for (const QString& name : QDir(memoFolder()).entryList(QDir::Files)) {
      SCOPED_TRACE(name.toStdString());
      const bool known =
          name == "MEMO.DAT" || name == "MEMO.bak" || name == "MEMO.run" || name.endsWith(".MMA");
      EXPECT_TRUE(known) << "left behind";
      if (name == "MEMO.run" || !known) continue;
      QFile a(memoFolder() + "/" + name);
      QFile b(before + "/" + name);
      a.open(QIODevice::ReadOnly);
      if (b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll()) continue;
      rectables::CMemoTable table;
      EXPECT_EQ(table.OpenFrom(memoFolder() + "/" + name), 0);
    }
  }

  void cutAtEveryRequest(int type) {
    prepare();
    // The reference: an uncut run, then a fast sync.
    ASSERT_EQ(syncOverTcp(device(), root(), type).exitCode, 0);
    ASSERT_EQ(syncOverTcp(device(), root(), 0).exitCode, 0);
    const SideState refDesktop = desktopState(memoFolder());
    const SideState refHandheld = handheldState(device());
    EXPECT_EQ(refDesktop.records, refHandheld.records);
    EXPECT_EQ(refDesktop.categories, refHandheld.categories);

    const int cuts = conduittest::cutAtEveryRequest(
        device(), [&] { restoreBefore(); }, [&] { return syncOverTcp(device(), root(), type); },
        [&](const RunResult& cut) {
          checkDesktopFiles();
          // Cut before the conduit started, the operation is made again as it was asked
          // for; once the conduit ran, its mark makes a fast sync repeat what it left
          // unfinished.
          const bool conduitRan = cut.output.contains("RESULT");
          const RunResult clean = syncOverTcp(device(), root(), conduitRan ? 0 : type);
          ASSERT_EQ(clean.exitCode, 0) << clean.output.toStdString();
          EXPECT_EQ(desktopState(memoFolder()), refDesktop)
              << cut.output.toStdString() << clean.output.toStdString();
          QFile log(root() + "/Pat/Vexlink.Log");
          log.open(QIODevice::ReadOnly);
          EXPECT_EQ(handheldState(device()), refHandheld) << log.readAll().toStdString();
        });
    EXPECT_GT(cuts, 10);  // the run makes more requests than that
  }
};

// A power cut may leave a mark of no copy with its name on the disk but not its bytes
// (only the name is flushed before the run changes anything): cut after the handheld
// took the desktop's changes, and again after the desktop file was saved, with the mark
// then emptied, the next fast sync still repeats the work as it does after a whole mark.
TEST_F(CutLine, AMarkWhoseBytesWereLostIsRepeatedAsAWholeOne) {
  prepare();
  ASSERT_EQ(syncOverTcp(device(), root(), 0).exitCode, 0);
  ASSERT_EQ(syncOverTcp(device(), root(), 0).exitCode, 0);
  const SideState refDesktop = desktopState(memoFolder());
  const SideState refHandheld = handheldState(device());
  for (const char* cutAt : {"SyncGetDBRecordCount", "SyncClearSyncFlags"}) {
    SCOPED_TRACE(cutAt);
    restoreBefore();
    handheld::FaultConfig config;
    handheld::Fault drop;
    drop.kind = handheld::Fault::Kind::Drop;
    drop.request = cutAt;
    drop.nth = 1;
    config.faults.append(drop);
    {
      auto d = handheld::Device::open(device());
      ASSERT_TRUE(d);
      d->setFaults(config);
      ASSERT_TRUE(d->save());
    }
    const RunResult cut = syncOverTcp(device(), root(), 0);
    ASSERT_NE(cut.exitCode, 0) << "the line was not cut";
    conduittest::clearFaults(device());
    QFile mark(memoFolder() + "/MEMO.run");
    ASSERT_TRUE(mark.exists());
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly | QIODevice::Truncate));
    mark.close();

    const qsizetype logBefore = log().size();
    const RunResult clean = syncOverTcp(device(), root(), 0);
    ASSERT_EQ(clean.exitCode, 0) << clean.output.toStdString();
    const QString said = log().mid(logBefore);
    EXPECT_TRUE(said.contains("The last Vexlink operation did not finish: every record is compared again."))
        << said.toStdString();
    EXPECT_EQ(desktopState(memoFolder()), refDesktop) << clean.output.toStdString();
    EXPECT_EQ(handheldState(device()), refHandheld);
    EXPECT_FALSE(QFile::exists(memoFolder() + "/MEMO.run"));
  }
}

TEST_F(CutLine, FastSync) { cutAtEveryRequest(0); }
TEST_F(CutLine, SlowSync) { cutAtEveryRequest(1); }
TEST_F(CutLine, HandheldOverwritesDesktop) { cutAtEveryRequest(2); }
TEST_F(CutLine, DesktopOverwritesHandheld) { cutAtEveryRequest(3); }

TEST(WholeRun, OverAPseudoTerminal) {
  testsupport::TestEnvironment env;
  const QString device = env.path("hh");
  {
    handheld::DeviceSetup setup;
    auto d = handheld::Device::create(device, setup);
    handheld::DatabaseInfo info;
    info.name = "MemoDB";
    info.type = fourCC("DATA");
    info.creator = fourCC("memo");
    handheld::Database* db = d->createDatabase(info);
    db->userAdd(memo("over the line"), 0);
    ASSERT_TRUE(d->save());
  }
  QProcess hh;
  hh.start(testsupport::builtProgram("orvo-handheld"), {"--device", device, "sync", "--pty", "--wait", "20"});
  QString pty;
  QElapsedTimer t;
  t.start();
  while (pty.isEmpty() && !t.hasExpired(10000)) {
    hh.waitForReadyRead(100);
    while (hh.canReadLine()) {
      const QString line = QString::fromLocal8Bit(hh.readLine()).trimmed();
      if (line.startsWith("pty: ")) pty = line.mid(5);
    }
  }
  ASSERT_FALSE(pty.isEmpty());
  const QString root = env.path("root");
  QProcess desktop;
  desktop.setProcessChannelMode(QProcess::MergedChannels);
  desktop.start(
      testsupport::builtProgram("conduit-run"),
      {"--serial", pty, "--root", root, "--user", "Pat", "--conduit",
       testsupport::builtLibrary("libtestmemoconduit.so"), "0", "Memo", "MEMO.DAT", "MemoDB", "memo"});
  ASSERT_TRUE(desktop.waitForFinished(60000));
  const QString output = QString::fromLocal8Bit(desktop.readAll());
  EXPECT_EQ(desktop.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains(QRegularExpression("RESULT .*libtestmemoconduit.so 0")))
      << output.toStdString();
  hh.waitForFinished(30000);
  EXPECT_EQ(desktopState(root + "/Pat/Memo").records, QStringList{"over the line/0"});
  QFile log(root + "/Pat/Vexlink.Log");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(log.readAll());
  EXPECT_TRUE(text.contains("Vexlink operation started"));
  EXPECT_TRUE(text.contains("OK Memo"));
  EXPECT_TRUE(QFile::exists(root + "/Pat/Memo/MEMO.bak"));
}

}  // namespace
