// The journal beside a generation: changes kept one by one are on the device when it is
// opened again, exactly as the device that made them holds them; a torn last entry is
// dropped, damage before it refuses the device, and a save takes the journal's changes
// into its generation once.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "handheld/device.h"
#include "testsupport/testenv.h"

using namespace handheld;

namespace {

// The fixed clock keeps time stamps independent of the host. The log has room for the lines that
// the sync changes append.
DeviceSetup fixedSetup() {
  DeviceSetup s;
  s.clock.fixed = true;
  s.clock.fixedTime = 2000000;
  s.logCapacity = 1000;
  return s;
}

Database* makeDb(Device& device, const QByteArray& name) {
  DatabaseInfo info;
  info.name = name;
  info.type = fourCC("DATA");
  info.creator = fourCC("test");
  return device.createDatabase(info);
}

// Follows the link anew on each call, so the answer changes when a save switches generations.
QString currentGeneration(const QString& folder) { return QFileInfo(folder + "/current").symLinkTarget(); }
// Names the journal of the generation that is current now. A test that needs the old journal after
// a save must keep the path from before it.
QString journalOf(const QString& folder) { return currentGeneration(folder) + "/journal"; }

// A missing file and an empty one both give an empty array, so tests that care about the
// difference ask QFile::exists().
QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Rewrites the file in place and cuts off what it held before. A failed ASSERT leaves only this
// helper, not the calling test.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// Everything a desktop can see of the databases and the log, one line each.
QStringList describe(const Device& device) {
  // Two devices are compared as lists, so databases and records must also come in the same order.
  // Data is written as hex, which keeps every byte visible and puts no percent sign from the data
  // into the text that later arg() calls fill in.
  QStringList out;
  for (const Database* db : device.allDatabases()) {
    const DatabaseInfo& i = db->info();
    out << QStringLiteral("db %1 attr %2 version %3 modnum %4 modified %5 backup %6 misc %7 app %8 sort %9")
               .arg(QString::fromLatin1(i.name))
               .arg(i.attributes)
               .arg(i.version)
               .arg(i.modificationNumber)
               .arg(i.modified)
               .arg(i.lastBackup)
               .arg(i.miscFlags)
               .arg(QString::fromLatin1(db->appInfo().toHex()))
               .arg(QString::fromLatin1(db->sortInfo().toHex()));
    for (int k = 0; k < db->entryCount(); ++k) {
      const Record* r = db->recordAt(k);
      out << QStringLiteral("  %1 attr %2 cat %3 %4")
                 .arg(r->id)
                 .arg(r->attributes)
                 .arg(r->category)
                 .arg(QString::fromLatin1(r->data.toHex()));
    }
  }
  out << "log " + QString::fromLatin1(device.log());
  const UserBlock u = device.user();
  out << QStringLiteral("user %1 %2 %3 %4 %5 %6")
             .arg(QString::fromLatin1(u.name))
             .arg(QString::fromLatin1(u.password.toHex()))
             .arg(u.lastSyncTime)
             .arg(u.lastPcId)
             .arg(u.userId)
             .arg(QString::fromLatin1(u.reserved.toHex()));
  return out;
}

// The id the next new record of each database gets: what the id counter says.
QList<quint32> nextIds(Device& device) {
  // Asking changes the device: a probe record is written to each database and stays there. Compare
  // the contents with describe() first, and probe both devices so that they remain alike.
  QList<quint32> ids;
  for (Database* db : device.allDatabases()) {
    Record r;
    r.data = "probe";
    EXPECT_EQ(db->writeRecord(r), code::kOk);
    ids << r.id;
  }
  return ids;
}

// A device with two databases of records, saved: the journal starts empty.
std::unique_ptr<Device> makeDevice(const QString& folder) {
  // Failures are reported with EXPECT, since ASSERT can't return from a function with a result.
  // Callers check the pointer.
  auto device = Device::create(folder, fixedSetup());
  EXPECT_TRUE(device);
  if (!device) return nullptr;
  Database* memo = makeDb(*device, "Memo");
  Database* todo = makeDb(*device, "ToDo");
  for (int i = 0; i < 5; ++i) {
    // The memos get categories 0, 1, 2, 0 and 1, so that later changes by category have records to
    // work on.
    memo->userAdd("memo " + QByteArray::number(i), i % 3);
    todo->userAdd("todo " + QByteArray::number(i), 0);
  }
  EXPECT_TRUE(device->save());
  return device;
}

// With id 0, writeRecord() picks a fresh id and puts it into the record it was handed, which is
// why callers pass a named variable and can read the id afterwards.
Record record(quint32 id, const QByteArray& data, quint8 attributes = 0, quint8 category = 0) {
  Record r;
  r.id = id;
  r.data = data;
  r.attributes = attributes;
  r.category = category;
  return r;
}

// The changes a sync makes, each kept as the server keeps them, one answer at a time.
const std::vector<std::function<void(Device&)>>& syncChanges() {
  // The order matters, as later changes work on what earlier ones left. Built once and shared, the
  // list holds no device, so tests can also run single entries by index.
  static const std::vector<std::function<void(Device&)>> changes = {
      [](Device& d) {
        Record r = record(0, "new with a fresh id", recattr::kDirty, 2);
        d.findDatabase("Memo")->writeRecord(r);
      },
      [](Device& d) {
        // Ids promised for a batch, and two of them written.
        Database* db = d.findDatabase("ToDo");
        // If the first id is 10, then 10 and 11 are written while 12 to 14 stay promised. No
        // record shows that, so the journal has to carry the id counter as well as the records.
        const quint32 first = db->reserveIds(5);
        Record a = record(first, "batch 1"), b = record(first + 1, "batch 2", 0, 4);
        db->writeRecord(a);
        db->writeRecord(b);
      },
      [](Device& d) {
        Database* db = d.findDatabase("Memo");
        // Using the id of an existing record replaces that record. The removal in the same answer
        // takes another record, so one entry holds both kinds of change.
        Record r = record(db->recordAt(1)->id, "replaced in place", recattr::kSecret, 1);
        db->writeRecord(r);
        db->removeRecord(db->recordAt(3)->id);
      },
      [](Device& d) {
        // An id from outside passes the counter.
        Record r = record(0x123456, "outside id");
        // The log line below belongs to the same answer, so a database change and a log change are
        // kept together.
        d.findDatabase("ToDo")->writeRecord(r);
        d.appendLog("Memo synchronised\n");
      },
      [](Device& d) {
        Database* db = d.findDatabase("Memo");
        // The flags are cleared first. Done the other way round, the clearing could wipe the marks
        // that archiving has just set.
        db->clearSyncFlags();
        db->setLastBackup(2000500);
        db->userArchive(db->recordAt(0)->id);
      },
      [](Device& d) {
        // The blocks, a category moved and purges, as a conduit ends its database.
        Database* db = d.findDatabase("Memo");
        db->setAppInfo("categories");
        db->setSortInfo("sort");
        // The record replaced earlier was given category 1, so the move has something to act on,
        // and the first change put a record in category 2 for the purge at the end.
        db->changeCategory(1, 6);
        // Deleting only marks the record; purgeDeleted() then takes it out. Both steps must be
        // replayed in this order to reach the same contents.
        db->userDelete(db->recordAt(2)->id);
        db->purgeDeleted();
        db->purgeCategory(2);
      },
      [](Device& d) {
        UserBlock u = d.user();
        u.name = "Pat Doe";
        u.password = QByteArray(32, 'p');
        u.lastSyncTime = 2000400;
        u.lastPcId = 77;
        u.userId = 4711;
        u.reserved = "12345678";
        d.setUser(u);
      },
      [](Device& d) {
        Database* db = d.findDatabase("ToDo");
        // Here the order inside one entry counts: if the removal were replayed after the write,
        // the new record would be lost too.
        db->removeAllRecords();
        Record r = record(0, "after removing all");
        db->writeRecord(r);
      },
      [](Device& d) {
        // A record written and removed in the same answer.
        Database* db = d.findDatabase("ToDo");
        // Nothing of this record remains, but it used up an id. The reopened device must not hand
        // that id out again.
        Record r = record(0, "short-lived");
        db->writeRecord(r);
        db->removeRecord(r.id);
        d.appendLog("ToDo synchronised\n");
      },
  };
  return changes;
}

}  // namespace

TEST(Journal, KeptChangesAreOnTheReopenedDeviceAsTheyWereMade) {
  testsupport::TestEnvironment env;
  const QString folder = env.path("hh");
  auto device = makeDevice(folder);
  ASSERT_TRUE(device);
  const QString generation = currentGeneration(folder);
  // Keeping after each change, as a server would after each answer, gives the journal many small
  // entries that must be replayed in sequence.
  for (const auto& change : syncChanges()) {
    change(*device);
    QString error;
    ASSERT_TRUE(device->keepChanges(&error)) << error.toStdString();
  }
  EXPECT_EQ(currentGeneration(folder), generation)
      << "record changes go to the journal, not a new generation";
  EXPECT_GT(readFile(journalOf(folder)).size(), 0);
  EXPECT_TRUE(device->isModified()) << "the generation does not hold the changes yet";

  QString error;
  auto reopened = Device::open(folder, &error);
  ASSERT_TRUE(reopened) << error.toStdString();
  EXPECT_EQ(describe(*reopened), describe(*device));
  // Comes last because it adds probe records to both devices.
  EXPECT_EQ(nextIds(*reopened), nextIds(*device));
}

TEST(Journal, ARareChangeSavesTheWholeDeviceAndTheJournalStartsAgain) {
  testsupport::TestEnvironment env;
  const QString folder = env.path("hh");
  auto device = makeDevice(folder);
  ASSERT_TRUE(device);
  const QString first = currentGeneration(folder);
  Record r = record(0, "journaled");
  // An ordinary change goes to the journal first, so the whole save that follows has a journal to
  // take in.
  device->findDatabase("Memo")->writeRecord(r);
  ASSERT_TRUE(device->keepChanges());
  ASSERT_EQ(currentGeneration(folder), first);

  struct Case {
    const char* what;
    std::function<void(Device&)> change;
  } cases[] = {
      {"new database", [](Device& d) { makeDb(d, "Address"); }},
      {"deleted database", [](Device& d) { d.deleteDatabase("ToDo"); }},
      {"session state",
       [](Device& d) {
         SessionState s = d.session();
         s.remoteModuleCalls = 3;
         d.setSession(s);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString before = currentGeneration(folder);
    c.change(*device);
    // A plain record change rides along with the rare one. It has to end up in the new generation
    // too, since no journal is left to hold it.
    Record after = record(0, QByteArray("after ") + c.what);
    device->findDatabase("Memo")->writeRecord(after);
    ASSERT_TRUE(device->keepChanges());
    EXPECT_NE(currentGeneration(folder), before);
    EXPECT_FALSE(QFile::exists(journalOf(folder)));
    EXPECT_FALSE(device->isModified());
    auto reopened = Device::open(folder);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(describe(*reopened), describe(*device));
    EXPECT_EQ(reopened->session().remoteModuleCalls, device->session().remoteModuleCalls);
  }
}

TEST(Journal, ATornLastEntryIsDroppedAndCutOffByTheNextKeep) {
  testsupport::TestEnvironment env;
  const QString folder = env.path("hh");
  auto device = makeDevice(folder);
  ASSERT_TRUE(device);
  // Stops before the last change, which is made separately below as the entry to be torn. Writing
  // i + 1 < size avoids subtracting from an unsigned number.
  for (size_t i = 0; i + 1 < syncChanges().size(); ++i) {
    syncChanges()[i](*device);
    ASSERT_TRUE(device->keepChanges());
  }
  const QString journal = journalOf(folder);
  const QByteArray whole = readFile(journal);
  // Must be taken before the last change is made: this is the state that a device with a torn last
  // entry has to fall back to.
  const QStringList kept = describe(*device);
  // One more entry, to tear.
  syncChanges().back()(*device);
  ASSERT_TRUE(device->keepChanges());
  // The journal is only added to, so the bytes past its earlier size are exactly the last entry.
  const QByteArray entry = readFile(journal).mid(whole.size());
  ASSERT_GT(entry.size(), 12);
  device.reset();

  QByteArray flipped = entry;
  // Flips one bit and leaves the length alone, so the entry looks complete and only a check of its
  // contents can tell that it is bad.
  flipped[flipped.size() - 1] = char(flipped.back() ^ 0x01);
  const struct {
    const char* what;
    QByteArray tail;
  } tails[] = {
      {"a few bytes of the head", entry.left(5)},
      {"the head and part of the changes", entry.left(entry.size() - 3)},
      {"all of it, the last byte wrong", flipped},
      {"zero bytes the file took on", QByteArray(4096, '\0')},
  };
  for (const auto& t : tails) {
    SCOPED_TRACE(t.what);
    // Each round starts from the same sound entries, which also removes the record the round
    // before had added.
    writeFile(journal, whole + t.tail);
    QString error;
    auto reopened = Device::open(folder, &error);
    ASSERT_TRUE(reopened) << error.toStdString();
    EXPECT_EQ(describe(*reopened), kept);

    // The next change is written where the torn entry began, and read back.
    Record r = record(0, "after the crash");
    reopened->findDatabase("Memo")->writeRecord(r);
    ASSERT_TRUE(reopened->keepChanges(&error)) << error.toStdString();
    auto again = Device::open(folder, &error);
    ASSERT_TRUE(again) << error.toStdString();
    // Had the torn bytes stayed in front of the new entry, they would now be damage before the
    // last one and the device would be refused.
    EXPECT_EQ(describe(*again), describe(*reopened));
  }
}

TEST(Journal, DamageBeforeTheLastEntryRefusesTheDeviceNamingTheJournal) {
  testsupport::TestEnvironment env;
  const QString folder = env.path("hh");
  auto device = makeDevice(folder);
  ASSERT_TRUE(device);
  syncChanges()[0](*device);
  ASSERT_TRUE(device->keepChanges());
  const QString journal = journalOf(folder);
  // Marks where the first entry ends, which the first case below needs to hit a byte inside that
  // entry.
  const qsizetype firstSize = readFile(journal).size();
  syncChanges()[1](*device);
  ASSERT_TRUE(device->keepChanges());
  device.reset();
  const QByteArray good = readFile(journal);

  // Works on a fresh copy each time, so every case has exactly one changed bit. The exclusive or
  // makes sure that the byte really differs.
  auto flip = [&good](qsizetype at) {
    QByteArray b = good;
    b[at] = char(b[at] ^ 0x20);
    return b;
  };
  // The second entry stays whole behind the damage in every case, so the damage can't pass for a
  // write that was cut short at the end.
  const struct {
    const char* what;
    QByteArray bytes;
    const char* reason;
  } cases[] = {
      {"a byte of the first entry's changes", flip(firstSize - 2), "checksum"},
      {"the first entry's length", flip(0), "length"},
      {"the first entry's checksum", flip(9), "checksum"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(journal, c.bytes);
    QString error;
    EXPECT_FALSE(Device::open(folder, &error));
    EXPECT_TRUE(error.contains(journal)) << error.toStdString();
    EXPECT_TRUE(error.contains("damaged")) << error.toStdString();
    EXPECT_TRUE(error.contains(c.reason)) << error.toStdString();
    EXPECT_EQ(readFile(journal), c.bytes) << "nothing is written over";
  }
  // With the sound bytes back the device opens, so the refusals were due to the flipped bits
  // alone.
  writeFile(journal, good);
  EXPECT_TRUE(Device::open(folder));
}

// A save switches "current" to a generation that holds the journal's changes; the old
// generation with its journal stays behind for a while (as a crash right after the
// switch leaves it). Opening reads the new generation alone: nothing is applied twice.
TEST(Journal, ASaveTakesTheJournalIntoItsGenerationOnce) {
  testsupport::TestEnvironment env;
  const QString folder = env.path("hh");
  auto device = makeDevice(folder);
  ASSERT_TRUE(device);
  for (const auto& change : syncChanges()) {
    change(*device);
    ASSERT_TRUE(device->keepChanges());
  }
  // Kept as a path, because after the save journalOf() points into the new generation.
  const QString oldJournal = journalOf(folder);
  ASSERT_TRUE(QFile::exists(oldJournal));
  ASSERT_TRUE(device->save());
  EXPECT_TRUE(QFile::exists(oldJournal)) << "the state a crash right after the switch leaves";
  EXPECT_FALSE(QFile::exists(journalOf(folder)));

  // The first round checks the save above, and the second checks the changes that were kept and
  // saved at the end of the first.
  for (int round = 0; round < 2; ++round) {
    QString error;
    auto reopened = Device::open(folder, &error);
    ASSERT_TRUE(reopened) << error.toStdString();
    EXPECT_EQ(describe(*reopened), describe(*device));
    // The probes also land in the device itself, and the save below takes them along. The reopened
    // device is thrown away with its own, so the next round compares against contents that include
    // them.
    EXPECT_EQ(nextIds(*reopened), nextIds(*device));
    // Kept changes and a save once more: the journal of each generation is its own.
    syncChanges()[0](*device);
    syncChanges()[1](*device);
    ASSERT_TRUE(device->keepChanges());
    ASSERT_TRUE(device->save());
  }
}

TEST(Journal, KeepingRefusesWhenAnotherProgramChangedTheDevice) {
  struct Case {
    const char* what;
    std::function<void(Device&)> other;
  } cases[] = {
      {"saved", [](Device& d) { EXPECT_TRUE(d.save()); }},
      {"kept a change",
       [](Device& d) {
         Record r = record(0, "from the other program");
         d.findDatabase("ToDo")->writeRecord(r);
         EXPECT_TRUE(d.keepChanges());
       }},
  };
  // Every case needs a folder of its own, since it ends with one device out of step with the disk.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TestEnvironment env;
    const QString folder = env.path("hh");
    ASSERT_TRUE(makeDevice(folder));
    auto mine = Device::open(folder);
    auto other = Device::open(folder);
    ASSERT_TRUE(mine && other);
    Record r = record(0, "mine");
    mine->findDatabase("Memo")->writeRecord(r);
    ASSERT_TRUE(mine->keepChanges()) << "my own journal entries are no other program's";
    // The other device was opened before my entry was written and is itself behind by now. It is
    // opened again so that its own change is accepted and mine becomes the late one.
    other.reset();
    other = Device::open(folder);
    ASSERT_TRUE(other);
    c.other(*other);

    Record late = record(0, "too late");
    mine->findDatabase("Memo")->writeRecord(late);
    QString error;
    EXPECT_FALSE(mine->keepChanges(&error));
    EXPECT_TRUE(error.contains("changed by another program")) << error.toStdString();
    // A whole save must be refused as well: it would build a generation from a state that lacks
    // the other program's change and so drop that change.
    EXPECT_FALSE(mine->save(&error));
    EXPECT_TRUE(error.contains("changed by another program")) << error.toStdString();
    auto now = Device::open(folder);
    ASSERT_TRUE(now);
    // The folder holds just what the other program left, so neither refused call wrote the late
    // record.
    EXPECT_EQ(describe(*now), describe(*other));
  }
}
