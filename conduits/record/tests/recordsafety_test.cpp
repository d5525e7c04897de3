// What a record sync leaves after a fault, as a table of cases run with the memo test
// conduit and with the expense conduit (conduit-run against real orvo-handheld
// processes): after each case and one more sync every record is on each side once, with
// its latest content, and a run that failed to read or write said so.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <functional>

#include "conduitrun.h"
#include "expensedata.h"
#include "handheld/device.h"
#include "platform/localtime.h"
#include "rectables/expense.h"
#include "rectables/memo.h"
#include "testsupport/testenv.h"

namespace conduittest {
namespace {

// One conduit as the cases use it: records are named by one word (a memo's text, an
// expense's vendor), made on the handheld and changed on the desktop by that name.
struct Kind {
  const char* name;
  Conduit conduit;
  QByteArray (*handheldBytes)(const QByteArray& name);
  QString (*nameOfHandheld)(const QByteArray& data);
  // Live desktop records by name, sorted; the desktop's record ids alongside.
  QStringList (*desktopNames)(const QString& path, QList<uint32_t>* ids);
  // Gives the desktop record `from` the name `to` (marking it changed), or adds `to` as
  // a new record when `from` is empty.
  void (*changeDesktop)(const QString& path, const QString& from, const QString& to);
};

QByteArray memoBytes(const QByteArray& name) { return name + '\0'; }
QString memoName(const QByteArray& data) { return QString::fromLatin1(data.left(data.indexOf('\0'))); }

QStringList memoDesktop(const QString& path, QList<uint32_t>* ids) {
  rectables::CMemoTable table;
  QStringList names;
  EXPECT_EQ(table.OpenFrom(path), 0) << path.toStdString();
  rectables::CMemoRecord r(table);
  rectables::CBaseIterator it(table);
  for (long rc = it.FindFirst(r, 1); rc == 0; rc = it.FindNext(r, 1)) {
    names << r.GetMemo();
    ids->append(r.GetRecordId());
  }
  names.sort();
  return names;
}

void memoChange(const QString& path, const QString& from, const QString& to) {
  rectables::CMemoTable table;
  ASSERT_EQ(table.OpenFrom(path), 0);
  rectables::CMemoRecord r(table);
  rectables::CBaseIterator it(table);
  bool done = false;
  for (long rc = it.FindFirst(r, 0); rc == 0 && !from.isEmpty(); rc = it.FindNext(r, 0)) {
    if (r.GetMemo() != from) continue;
    r.SetMemo(to);
    done = true;
  }
  if (from.isEmpty()) {
    ASSERT_EQ(table.AppendBlankRecord(r), 0);
    r.SetMemo(to);
    done = true;
  }
  ASSERT_TRUE(done) << from.toStdString();
  ASSERT_EQ(table.SaveTo(path), 0);
}

QByteArray expenseRecord(const QByteArray& name) { return expenseBytes(2023, 5, 1, "1.00", name); }

QString expenseName(const QByteArray& data) {
  return data.size() < 6 ? QString() : QString::fromLatin1(data.mid(6).split('\0').value(1));
}

QStringList expenseDesktop(const QString& path, QList<uint32_t>* ids) {
  rectables::CExpenseTable table;
  QStringList names;
  EXPECT_EQ(table.OpenFrom(path), 0) << path.toStdString();
  rectables::CExpenseRecord r(table);
  rectables::CBaseIterator it(table);
  for (long rc = it.FindFirst(r, 1); rc == 0; rc = it.FindNext(r, 1)) {
    names << r.GetVendor();
    ids->append(r.GetRecordId());
  }
  names.sort();
  return names;
}

void expenseChange(const QString& path, const QString& from, const QString& to) {
  rectables::CExpenseTable table;
  ASSERT_EQ(table.OpenFrom(path), 0);
  rectables::CExpenseRecord r(table);
  rectables::CBaseIterator it(table);
  bool done = false;
  for (long rc = it.FindFirst(r, 0); rc == 0 && !from.isEmpty(); rc = it.FindNext(r, 0)) {
    if (r.GetVendor() != from) continue;
    r.SetVendor(to);
    done = true;
  }
  if (from.isEmpty()) {
    ASSERT_EQ(table.AppendBlankRecord(r), 0);
    r.SetVendor(to);
    r.SetAmount("1.00");
    r.SetDate(platform::makeLocal(2023, 5, 1));
    done = true;
  }
  ASSERT_TRUE(done) << from.toStdString();
  ASSERT_EQ(table.SaveTo(path), 0);
}

const Kind kKinds[] = {
    {"memo",
     {"libtestmemoconduit.so", 0, "Memo", "MEMO.DAT", "MemoDB", "memo"},
     memoBytes,
     memoName,
     memoDesktop,
     memoChange},
    {"expense",
     {"libexpconduit.so", 0, "Expense", "EXPENSE.DAT", "Expense DB", "exps"},
     expenseRecord,
     expenseName,
     expenseDesktop,
     expenseChange},
};

// What one case does between the first sync (A, B and C on both sides) and the sync
// that meets the fault.
struct Case {
  const char* what;
  // The person's changes on the handheld: the database, a record's id by name, and the
  // bytes of a record of a name.
  std::function<void(handheld::Database& db, const std::function<quint32(const char*)>& idOf,
                     const std::function<QByteArray(const char*)>& bytes)>
      onHandheld;
  std::vector<std::pair<const char*, const char*>> onDesktop;  // from -> to; from "" adds
  handheld::Fault fault;                                       // request empty: none
  bool runFails;                                               // the run with the fault reports a failure
  QString logHas;                                              // a text the run's log must hold
  QString logHasNot;                                           // and one it must not
  QStringList after;  // both sides, after one more sync without the fault
};

class RecordSafety : public ::testing::Test {
 protected:
  void makeHandheld(const Kind& kind) {
    auto device = handheld::Device::create(deviceFolder(), patsHandheld(1700000000));
    ASSERT_TRUE(device);
    handheld::DatabaseInfo info;
    info.name = kind.conduit.remote.toLatin1();
    info.type = handheld::fourCC("DATA");
    info.creator = handheld::fourCC(kind.conduit.creator == "memo" ? "memo" : "exps");
    handheld::Database* db = device->createDatabase(info);
    for (const char* name : {"A", "B", "C"}) db->userAdd(kind.handheldBytes(name), 0);
    ASSERT_TRUE(device->save());
  }

  RunResult sync(const Kind& kind) {
    Operation op;
    op.device = deviceFolder();
    op.root = root();
    op.conduits = {kind.conduit};
    return runOverTcp(op);
  }

  QStringList handheldNames(const Kind& kind, int* entries = nullptr) {
    auto d = handheld::Device::open(deviceFolder());
    EXPECT_TRUE(d);
    QStringList names;
    handheld::Database* db = d ? d->findDatabase(kind.conduit.remote.toLatin1()) : nullptr;
    for (int i = 0; db && i < db->entryCount(); ++i) {
      if (!(db->recordAt(i)->attributes & handheld::recattr::kDeleted))
        names << kind.nameOfHandheld(db->recordAt(i)->data);
    }
    if (entries) *entries = db ? db->entryCount() : -1;
    names.sort();
    return names;
  }

  QString desktopFile(const Kind& kind) const {
    return root() + "/Pat/" + kind.conduit.folder + "/" + kind.conduit.file;
  }
  QString log() const {
    QFile f(root() + "/Pat/Vexlink.Log");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  QString deviceFolder() const { return env.path("hh"); }
  QString root() const { return env.path("root"); }

  testsupport::TestEnvironment env;
};

handheld::Fault fault(handheld::Fault::Kind kind, const char* request, quint32 code = 0) {
  handheld::Fault f;
  f.kind = kind;
  f.request = request;
  f.code = code;
  return f;
}

const QString kModifiedAndDeleted = "was modified on one platform and deleted on the other";
const QString kBothModifiedNotArchived = "The record marked to be archived was not archived";

TEST_F(RecordSafety, EachRecordOnceOnEachSideAfterAFault) {
  using K = handheld::Fault::Kind;
  const Case cases[] = {
      // C deleted on the handheld and changed on the desktop, and a new desktop record:
      // the purge frees C's id before the new record is written, and no id comes back.
      {"a purge, then a new record beside a changed one of the purged id",
       [](handheld::Database& db, const auto& idOf, const auto&) { db.userDelete(idOf("C")); },
       {{"C", "C2"}, {"", "N"}},
       {},
       false,
       kModifiedAndDeleted,
       {},
       {"A", "B", "C2", "N"}},
      {"a changed record the handheld refuses to take",
       {},
       {{"B", "B2"}},
       fault(K::Answer, "SyncWriteRemoteRecord", 0x4014),
       true,
       "Could not modify the following record on the handheld",
       {},
       {"A", "B2", "C"}},
      {"a new record the handheld has no room for",
       {},
       {{"", "N"}},
       fault(K::Answer, "SyncWriteRemoteRecord", 0x4013),
       true,
       {},
       {},
       {"A", "B", "C", "N"}},
      // Archived on the handheld, changed on the desktop: the change wins, as for a
      // deleted record; it is not kept twice.
      {"an archived handheld record against a changed desktop one",
       [](handheld::Database& db, const auto& idOf, const auto&) { db.userArchive(idOf("B")); },
       {{"B", "B2"}},
       {},
       false,
       kModifiedAndDeleted,
       kBothModifiedNotArchived,
       {"A", "B2", "C"}},
      {"a read of the changed records refused",
       [](handheld::Database& db, const auto& idOf, const auto& bytes) {
         db.userEdit(idOf("A"), bytes("A2"));
       },
       {},
       fault(K::Answer, "SyncReadNextChanged", 0x4014),
       true,
       "Could not read the next handheld record",
       {},
       {"A2", "B", "C"}},
      // The handheld dies once the conduit has committed: what it was told it holds,
      // it holds.
      {"the handheld killed after the conduit committed",
       {},
       {{"B", "B2"}, {"", "N"}},
       fault(K::Crash, "SyncConduitEnd"),
       false,
       {},
       {},
       {"A", "B2", "C", "N"}},
  };
  for (const Kind& kind : kKinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind.name) + ": " + c.what);
      QDir(deviceFolder()).removeRecursively();
      QDir(root()).removeRecursively();
      ASSERT_NO_FATAL_FAILURE(makeHandheld(kind));
      RunResult first = sync(kind);
      ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
      QList<uint32_t> ids;
      ASSERT_EQ(kind.desktopNames(desktopFile(kind), &ids), QStringList({"A", "B", "C"}));

      {
        auto device = handheld::Device::open(deviceFolder());
        handheld::Database* db = device->findDatabase(kind.conduit.remote.toLatin1());
        auto idOf = [&](const char* name) {
          for (int i = 0; i < db->entryCount(); ++i)
            if (kind.nameOfHandheld(db->recordAt(i)->data) == name) return db->recordAt(i)->id;
          ADD_FAILURE() << name;
          return quint32(0);
        };
        if (c.onHandheld)
          c.onHandheld(*db, idOf, [&kind](const char* name) { return kind.handheldBytes(name); });
        if (!c.fault.request.isEmpty()) device->setFaults({{c.fault}, 0});
        ASSERT_TRUE(device->save());
      }
      for (const auto& [from, to] : c.onDesktop)
        ASSERT_NO_FATAL_FAILURE(kind.changeDesktop(desktopFile(kind), from, to));

      const qsizetype logBefore = log().size();
      const RunResult faulty = sync(kind);
      const QString said = log().mid(logBefore);
      if (c.runFails) {
        EXPECT_NE(faulty.resultOf(kind.conduit.library), 0) << faulty.output.toStdString();
        EXPECT_TRUE(said.contains("FAILED")) << said.toStdString();
      }
      if (!c.logHas.isEmpty()) EXPECT_TRUE(said.contains(c.logHas)) << said.toStdString();
      if (!c.logHasNot.isEmpty()) EXPECT_FALSE(said.contains(c.logHasNot)) << said.toStdString();

      {
        auto device = handheld::Device::open(deviceFolder());
        device->setFaults({});
        ASSERT_TRUE(device->save());
      }
      QStringList expected = c.after;
      expected.sort();
      for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "the sync after the fault" : "one more");
        const RunResult next = sync(kind);
        EXPECT_EQ(next.exitCode, 0) << next.output.toStdString();
        QList<uint32_t> desktopIds;
        EXPECT_EQ(kind.desktopNames(desktopFile(kind), &desktopIds), expected);
        int entries = 0;
        EXPECT_EQ(handheldNames(kind, &entries), expected);
        EXPECT_EQ(entries, expected.size()) << "no record left over on the handheld";
        std::sort(desktopIds.begin(), desktopIds.end());
        EXPECT_EQ(std::adjacent_find(desktopIds.begin(), desktopIds.end()), desktopIds.end())
            << "the desktop holds one id twice";
      }
    }
  }
}

}  // namespace
}  // namespace conduittest
