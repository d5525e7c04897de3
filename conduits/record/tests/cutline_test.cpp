// The line cut at every request of one Vexlink operation of the three record conduits:
// install (two queued images), the expense sync and the backup, through conduit-run
// against a real orvo-handheld over TCP. The operation is repeated from the same start
// with the line dropped at its 1st, 2nd, ... request until one completes uncut. After
// each cut every desktop file is intact: the expense file, its baseline and archives
// load and are as before or a complete save, every image decodes and is the previous or
// the new complete one, nothing temporary is left, and a file not installed is still
// queued. One clean operation then brings everything to the uncut reference's end.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include "conduitrun.h"
#include "expensedata.h"
#include "handheld/categories.h"
#include "handheld/device.h"
#include "hdbimage/image.h"
#include "instqueue/instqueue.h"
#include "orvocmn/orvocmn.h"
#include "rectables/expense.h"
#include "testsupport/testenv.h"
#include "usersfile/usersfile.h"

namespace conduittest {
namespace {

using handheld::fourCC;

constexpr quint32 kThen = 1700000000;  // the earlier operation
constexpr quint32 kNow = kThen + 86400;

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray imageBytes(const hdbimage::Image& img) {
  QByteArray b;
  EXPECT_TRUE(hdbimage::encode(img, &b));
  return b;
}

// Every file under a folder, relative to it, with its bytes.
QMap<QString, QByteArray> filesUnder(const QString& folder) {
  QMap<QString, QByteArray> out;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    out[QDir(folder).relativeFilePath(path)] = fileBytes(path);
  }
  return out;
}

// What the handheld holds, in a form that compares: every database with its records by
// data, attributes and category (expense ids are the handheld's to give), resources and
// application info.
QStringList handheldState(const QString& device) {
  QStringList out;
  auto d = handheld::Device::open(device);
  EXPECT_TRUE(d);
  if (!d) return out;
  for (handheld::Database* db : d->allDatabases()) {
    const handheld::DatabaseInfo& i = db->info();
    QStringList entries;
    for (int k = 0; k < db->entryCount(); ++k) {
      if (db->isResourceDb()) {
        const handheld::Resource* r = db->resourceAt(k);
        entries
            << QStringLiteral("%1/%2/%3").arg(r->type).arg(r->id).arg(QString::fromLatin1(r->data.toHex()));
      } else {
        const handheld::Record* r = db->recordAt(k);
        entries << QStringLiteral("%1/%2/%3")
                       .arg(r->attributes)
                       .arg(r->category)
                       .arg(QString::fromLatin1(r->data.toHex()));
      }
    }
    entries.sort();
    out << QStringLiteral("%1 attr=%2 app=%3 [%4]")
               .arg(QString::fromLatin1(i.name))
               .arg(i.attributes)
               .arg(QString::fromLatin1(db->appInfo().toHex()), entries.join(','));
  }
  out.sort();
  return out;
}

class CutLine : public ::testing::Test {
 protected:
  QString work() const { return env.path("work"); }
  QString device() const { return work() + "/hh"; }
  QString root() const { return work() + "/root"; }
  QString user() const { return root() + "/Pat"; }

  void SetUp() override {
    QDir().mkpath(user());
    ASSERT_EQ(CmnWriteSettingString("Core", "Path", root().toUtf8().constData()), kCmnOk);
    usersfile::UserRecord pat;
    pat.id = 300;
    pat.name = "Pat";
    pat.folder = "Pat";
    ASSERT_TRUE(usersfile::writeUsersFile(root() + "/users.dat", {pat}));
    prepare();
  }

  RunResult operation() {
    Operation op;
    op.device = device();
    op.root = root();
    op.conduits = {{"libinstconduit.so", 4, "Install", "NONE", "", ""},
                   {"libexpconduit.so", 0, "Expense", "EXPENSE.DAT", "Expense DB", "exps"},
                   {"libbackconduit.so", 5, "Backup", "NONE", "", ""}};
    return runOverTcp(op);
  }

  void setClock(quint32 when) {
    auto d = handheld::Device::open(device());
    d->setClock({true, when, 0});
    ASSERT_TRUE(d->save());
  }

  // An earlier operation left the expense file and the backups; since then both sides
  // changed their expenses and two images wait in the Install folder.
  void prepare() {
    {
      auto d = handheld::Device::create(device(), patsHandheld(kThen));
      ASSERT_TRUE(d);
      handheld::DatabaseInfo info;
      info.name = "Expense DB";
      info.type = fourCC("DATA");
      info.creator = fourCC("exps");
      info.attributes = 0x0008;
      handheld::Database* db = d->createDatabase(info);
      handheld::CategoryBlock cats;
      cats.names[0] = "Unfiled";
      cats.add("Travel");
      cats.renamed = 0;
      db->setAppInfo(cats.toBytes() + QByteArray(6 + 4 * 28, '\0'));
      db->userAdd(expenseBytes(2023, 5, 1, "120.00", "Hotel"), 1);
      db->userAdd(expenseBytes(2023, 5, 2, "15.50", "Taxi"), 1);
      db->userAdd(expenseBytes(2023, 5, 3, "9.00", "Parking"), 0);
      db->userAdd(expenseBytes(2023, 5, 4, "4.00", "Coffee"), 0);
      info.name = "MemoDB";
      info.creator = fourCC("memo");
      d->createDatabase(info)->userAdd(QByteArray("a memo\0", 7), 0);
      ASSERT_TRUE(d->save());
    }
    Operation first;
    first.device = device();
    first.root = root();
    first.conduits = {{"libexpconduit.so", 0, "Expense", "EXPENSE.DAT", "Expense DB", "exps"},
                      {"libbackconduit.so", 5, "Backup", "NONE", "", ""}};
    const RunResult run = runOverTcp(first);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    setClock(kNow);
    {
      auto d = handheld::Device::open(device());
      handheld::Database* db = d->findDatabase("Expense DB");
      for (int i = 0; i < db->entryCount(); ++i) {
        if (db->recordAt(i)->data.contains("Taxi")) db->userArchive(db->recordAt(i)->id);
        if (db->recordAt(i)->data.contains("Coffee"))
          db->userEdit(db->recordAt(i)->id, expenseBytes(2023, 5, 4, "4.50", "Coffee"));
      }
      db->userAdd(expenseBytes(2023, 5, 6, "11.20", "Lunch"), 0);
      ASSERT_TRUE(d->save());
    }
    ASSERT_NO_FATAL_FAILURE(changeDesktopExpenses(user() + "/Expense/EXPENSE.DAT"));
    hdbimage::Image app;
    app.name = "Clock App";
    app.attributes = 0x0001;
    app.created = 1;
    app.modified = 1;
    app.type = fourCC("appl");
    app.creator = fourCC("Clok");
    app.resources.append({fourCC("code"), 1, "clock code"});
    hdbimage::Image data;
    data.name = "Clock Data";
    data.created = 1;
    data.modified = 1;
    data.type = fourCC("DATA");
    data.creator = fourCC("clok");
    data.records.append({0, 0, 0x10, "alarm 7:00"});
    data.records.append({0, 0, 0x11, "alarm 8:00"});
    for (const auto& [name, bytes] :
         {std::pair{QString("Clock.hrc"), imageBytes(app)}, {"ClockData.hdb", imageBytes(data)}}) {
      const QString staged = env.path("staged/" + name);
      QFile f(staged);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(bytes);
      f.close();
      ASSERT_EQ(InstQQueueFile("Pat", QFile::encodeName(staged).constData()), 0);
    }
    ASSERT_TRUE(copyTree(work(), env.path("before")));
  }

  void restoreBefore() {
    ASSERT_TRUE(copyTree(env.path("before"), work()));
    ASSERT_EQ(InstQRefresh(), 0);  // the queue's mark follows the files restored
  }

  // Every file the desktop keeps is whole after a cut.
  void checkDesktopFiles(const QMap<QString, QByteArray>& before,
                         const QMap<QString, QByteArray>& reference) {
    const QMap<QString, QByteArray> now = filesUnder(user());
    for (auto f = now.begin(); f != now.end(); ++f) {
      const QString& name = f.key();
      SCOPED_TRACE(name.toStdString());
      EXPECT_FALSE(name.endsWith(".tmp") || name.endsWith(".orvo-new")) << "left behind";
      if (name.startsWith("Expense/")) {
        if (name.endsWith(".run") || before.value(name) == f.value()) continue;
        rectables::CExpenseTable table;
        EXPECT_EQ(table.OpenFrom(user() + "/" + name), 0);
      } else if (name.startsWith("Backup/") || name.startsWith("Archive/")) {
        hdbimage::Image img;
        EXPECT_EQ(hdbimage::decode(f.value(), &img), 0u);
        const QString settled = name.startsWith("Backup/Temp007/") ? "Backup/" + name.mid(15) : name;
        EXPECT_TRUE(f.value() == before.value(name) || f.value() == reference.value(settled))
            << "neither the previous image nor the new one";
      }
    }
    // The queued files not installed are still queued; the installed ones are on the handheld.
    auto d = handheld::Device::open(device());
    bool waiting = false;
    for (const QString& name : {QString("Install/Clock.hrc"), QString("Install/ClockData.hdb")}) {
      if (now.contains(name))
        waiting = true;
      else
        EXPECT_TRUE(d->findDatabase(name.contains("Data") ? "Clock Data" : "Clock App"))
            << name.toStdString();
    }
    if (waiting) {
      EXPECT_GT(InstQFilesWaiting("Pat", 1), 0);
    }
  }

  struct EndState {
    QStringList handheld;
    QStringList expenses;
    QStringList archives;
    QStringList images;
    QStringList install;
    bool operator==(const EndState&) const = default;
  };
  EndState endState() {
    EndState s;
    s.handheld = handheldState(device());
    s.expenses = expenseFileRecords(user() + "/Expense/EXPENSE.DAT");
    for (const QString& name : QDir(user() + "/Expense").entryList({"*.EXA"}, QDir::Files, QDir::Name))
      s.archives << name + "=" + expenseFileRecords(user() + "/Expense/" + name).join(';');
    const QMap<QString, QByteArray> files = filesUnder(user());
    for (auto f = files.begin(); f != files.end(); ++f) {
      if (f.key().startsWith("Backup/") || f.key().startsWith("Archive/")) {
        // An image by what it holds: the handheld's bookkeeping of backups and changes
        // depends on whether it came through Temp007 or straight from a database left
        // half-installed by a cut.
        hdbimage::Image img;
        EXPECT_EQ(hdbimage::decode(f.value(), &img), 0u) << f.key().toStdString();
        img.lastBackup = 0;
        img.modificationNumber = 0;
        s.images << f.key() + "=" + QString::fromLatin1(imageBytes(img).toHex());
      }
      if (f.key().startsWith("Install/")) s.install << f.key();
    }
    return s;
  }

  testsupport::TestEnvironment env;
};

TEST_F(CutLine, EveryRequestOfAnOperation) {
  const QMap<QString, QByteArray> before = filesUnder(user());
  // The reference: the operation uncut, then once more.
  ASSERT_EQ(operation().exitCode, 0);
  ASSERT_EQ(operation().exitCode, 0);
  const EndState reference = endState();
  const QMap<QString, QByteArray> referenceFiles = filesUnder(user());
  EXPECT_EQ(reference.expenses, handheldExpenses(device()));
  EXPECT_TRUE(reference.install.isEmpty());
  EXPECT_TRUE(referenceFiles.contains("Backup/Clock_App.HRC"));

  const int cuts = cutAtEveryRequest(
      device(), [&] { restoreBefore(); }, [&] { return operation(); },
      [&](const RunResult& cut) {
        checkDesktopFiles(before, referenceFiles);
        const RunResult clean = operation();
        ASSERT_EQ(clean.exitCode, 0) << cut.output.toStdString() << clean.output.toStdString();
        const EndState end = endState();
        EXPECT_EQ(end.handheld, reference.handheld);
        EXPECT_EQ(end.expenses, reference.expenses);
        EXPECT_EQ(end.archives, reference.archives);
        EXPECT_EQ(end.images, reference.images);
        EXPECT_EQ(end.install, reference.install);
        if (::testing::Test::HasFailure())
          ADD_FAILURE() << cut.output.toStdString() << clean.output.toStdString()
                        << fileBytes(user() + "/Vexlink.Log").toStdString();
      });
  EXPECT_GT(cuts, 20);  // the operation makes more requests than that
}

}  // namespace
}  // namespace conduittest
