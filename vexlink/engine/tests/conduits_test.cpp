// The conduit objects and run lists: versions, the adapter for the older interface,
// display names, priority order and the remote name slots.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "deskcore/usermgr.h"
#include "fixture.h"
#include "vexlink/conduitdll.h"
#include "vexlink/synctask.h"

using namespace vexlink;
using vxtest::conduitLibrary;

namespace {

CConduitDLL::Entry entryFor(const QString& library, uint32_t creator = 0x6D656D6F) {
  CConduitDLL::Entry e;
  e.creator = creator;
  e.library = conduitLibrary(library);
  e.folder = QStringLiteral("memo");
  e.localFiles << QStringLiteral("memo.dat");
  e.remoteNames << QStringLiteral("MemoDB");
  return e;
}

// A file that cannot be opened reads as an empty string, so a missing call record fails the prefix
// check in the test instead of stopping it.
QString readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

int progress(const char*) { return 0; }

}  // namespace

// Both ends of the range are included: 0x101 and 0x200 run, their neighbours 0x100 and 0x201 do
// not. A library that reports no version reads as 0xFFFFFFFF, which falls above the range. Loading
// is a separate matter and must succeed in all five cases.
TEST(ConduitVersion, OnlyVersions0x101To0x200Run) {
  const struct {
    const char* library;
    uint32_t version;
    bool runs;
  } cases[] = {{"vxtest_v100", 0x100, false},
               {"vxtest_v101", 0x101, true},
               {"vxtest_v200", 0x200, true},
               {"vxtest_v201", 0x201, false},
               {"vxtest_noversion", 0xFFFFFFFF, false}};
  for (const auto& c : cases) {
    CConduitDLL conduit(entryFor(c.library));
    ASSERT_TRUE(conduit.Load()) << conduit.LoadError().toStdString();
    EXPECT_EQ(conduit.GetVersion(), c.version) << c.library;
    EXPECT_EQ(ConduitVersionRuns(conduit.GetVersion()), c.runs) << c.library;
    conduit.Free();
    EXPECT_FALSE(conduit.IsLoaded());
  }
}

TEST(ConduitOpen, AConduitWithoutInfoRunsThroughTheAdapter) {
  vxtest::World world;
  const QString folder = world.root() + "/user/memo/";
  QDir().mkpath(folder);
  for (const char* library : {"vxtest_older", "vxtest_v101"}) {
    // The record of the previous library must go first, or its "type=1 " line could pass for a
    // call that the next library never received.
    QFile::remove(folder + "calls.txt");
    CConduitDLL conduit(entryFor(library));
    ASSERT_TRUE(conduit.Probe());
    // Probe has to tell the two interfaces apart before Open, which then has to deliver the same
    // sync type to either library.
    EXPECT_EQ(conduit.GetMfcVersion(),
              std::string(library) == "vxtest_older" ? kLibraryVersionOlder : kLibraryVersionCurrent);
    SyncProperties p{};
    std::strcpy(p.localFolder, QFile::encodeName(folder).constData());
    p.syncType = 1;
    EXPECT_EQ(conduit.Open(progress, &p), 0) << library;
    conduit.Free();
    EXPECT_TRUE(readFile(folder + "calls.txt").startsWith("type=1 ")) << library;
  }
  // Without the adapter the older conduit is not run.
  const QByteArray libDir = qgetenv("ORVO_LIB_DIR");
  // Points the library directory at the test's own root, where there is no adapter. Probe must
  // still recognise the older conduit; it is Open that reports kConduitNotRun.
  qputenv("ORVO_LIB_DIR", QFile::encodeName(world.root()));
  CConduitDLL conduit(entryFor("vxtest_older"));
  ASSERT_TRUE(conduit.Probe());
  SyncProperties p{};
  std::strcpy(p.localFolder, QFile::encodeName(folder).constData());
  EXPECT_EQ(conduit.Open(progress, &p), kConduitNotRun);
  // The environment belongs to the whole process, so the saved value goes back for the tests that
  // run later.
  qputenv("ORVO_LIB_DIR", libDir);
}

// Each case lacks the sources before the one it expects. The first two use the same library and
// differ just in the registry name, which shows that the registry wins over the library's own
// info.
TEST(ConduitName, RegistryThenInfoThenNameThenComponent) {
  auto named = entryFor("vxtest_infoname");
  named.displayName = QStringLiteral("From the registry");
  const struct {
    CConduitDLL::Entry entry;
    const char* expected;
  } cases[] = {{named, "From the registry"},
               {entryFor("vxtest_infoname"), "Info Name"},
               {entryFor("vxtest_plainname"), "Plain Name"},
               {entryFor("vxtest_noname"), "Component"}};
  for (const auto& c : cases) {
    CConduitDLL conduit(c.entry);
    EXPECT_EQ(conduit.DisplayNameWithLoad(), QString::fromLatin1(c.expected));
  }
  // "Component" is the fallback for a library that loads but gives no name; one that cannot be
  // loaded yields an empty name.
  CConduitDLL missing(entryFor("does_not_exist"));
  EXPECT_EQ(missing.DisplayNameWithLoad(), QString());
}

// Nine conduits go in and six come out. eeee (priority 5), ffff (priority -1) and hhhh (library
// not found) are dropped, with one problem reported for each. The rest sort by priority: iiii 0,
// bbbb 1, then cccc, dddd and gggg at 2 in the order they were added, and aaaa 3.
TEST(RunList, PriorityOrderKeepsRegistryOrderAndDropsBadPriorities) {
  vxtest::World world;
  const QString lib = conduitLibrary("vxtest_v101");
  world.addConduit("aaaa", lib, 3);
  world.addConduit("bbbb", lib, 1);
  world.addConduit("cccc", lib, 2);
  world.addConduit("dddd", lib, 2);
  world.addConduit("eeee", lib, 2);
  // Overwrites the valid 2 just written, so the out-of-range value is the one reason for this
  // conduit to be dropped.
  world.setConduitValue("eeee", "Priority", 5);
  world.addConduit("ffff", lib, 2);
  world.setConduitValue("ffff", "Priority", -1);
  world.addConduit("gggg", lib, -1);  // no priority: the read fails, 2 is taken
  world.addConduit("hhhh", conduitLibrary("does_not_exist"), 0);
  world.addConduit("iiii", lib, 0, "memo", "MemoDB", 1);  // kind 1 comes after kind 0
  CConduitList list;
  QStringList problems;
  EXPECT_EQ(list.BuildRecordConduits(&problems), 6);
  QStringList order;
  for (int i = 0; i < list.GetCount(); ++i)
    order << QString::fromLatin1(conduitreg::creatorText(list.GetAt(i)->Creator()));
  EXPECT_EQ(order, QStringList({"iiii", "bbbb", "cccc", "dddd", "gggg", "aaaa"}));
  EXPECT_EQ(problems.size(), 3) << problems.join('\n').toStdString();
  // Six entries have indexes 0 to 5; an index just outside either end gives null.
  EXPECT_EQ(list.GetAt(6), nullptr);
  EXPECT_EQ(list.GetAt(-1), nullptr);
}

TEST(RunList, NoBackupLibraryMeansAnEmptyBackupList) {
  vxtest::World world;
  CConduitList list;
  EXPECT_EQ(list.BuildBackupConduit(), 0);
  EXPECT_EQ(list.GetCount(), 0);
}

TEST(RemoteNames, FortyDatabasesFillTheSlotsAndTheWholeArray) {
  CSyncTaskList tasks;
  // Sized once before the loop, which hands out addresses of the elements; a later resize could
  // move them.
  tasks.Records().resize(40);
  CSyncTask* task = tasks.Add(0x6D656D6F);
  for (int i = 0; i < 40; ++i) {
    SyncDbInfo& d = tasks.Records()[size_t(i)];
    std::snprintf(d.name, sizeof d.name, "Database %02d", i);
    task->AddDatabase(&d);
  }
  CConduitDLL conduit(entryFor("vxtest_v101"));
  SyncProperties p{};
  QStringList dropped;
  ASSERT_TRUE(conduit.FillRemoteNames(task, p, &dropped));
  EXPECT_EQ(p.remoteCount, 40);
  EXPECT_NE(p.databaseList, nullptr);
  for (int i = 0; i < 32; ++i) EXPECT_STREQ(p.remoteNames[i], tasks.Records()[size_t(i)].name);
  // There are 32 fixed slots, so index 39 can be reached just through the whole array. The last 8
  // of the 40 names are reported as dropped from the slots, yet remoteCount still covers them.
  EXPECT_STREQ(RemoteNameAt(&p, 39), "Database 39");
  EXPECT_EQ(RemoteNameAt(&p, 40), nullptr);
  EXPECT_EQ(dropped.size(), 8);

  // From the registry: a name of 32 characters has no slot and is reported.
  auto e = entryFor("vxtest_v101");
  e.remoteNames = QStringList{QString(32, QLatin1Char('x')), QStringLiteral("Short")};
  CConduitDLL named(e);
  SyncProperties q{};
  dropped.clear();
  ASSERT_TRUE(named.FillRemoteNames(nullptr, q, &dropped));
  // The dropped name leaves no gap: "Short" moves up to index 0 and the count is 1. A null task
  // makes the entry's own remoteNames the source.
  EXPECT_EQ(q.remoteCount, 1);
  EXPECT_STREQ(RemoteNameAt(&q, 0), "Short");
  EXPECT_EQ(dropped, QStringList{QString(32, QLatin1Char('x'))});
}

TEST(Folders, AConduitFolderStaysInsideTheUsersFolder) {
  vxtest::World world;
  CUserMgr users;
  users.SetDirectory(world.root());
  auto user = std::make_unique<CUser>();
  user->SetName(QStringLiteral("../../x"));
  ASSERT_EQ(users.AddUser(user.get()), UserErrorNone);
  // The unique_ptr keeps ownership until AddUser has succeeded, so a failed assertion above still
  // frees the user.
  CUser* added = user.release();
  const QString userFolder = users.SafeUserFolderPath(added->GetDirectory());
  ASSERT_FALSE(userFolder.isEmpty());
  // The added slash matters: without it a sibling folder whose name merely begins with the root's
  // name would pass. Cleaning both paths first resolves any ".." left in them.
  EXPECT_TRUE(QDir::cleanPath(userFolder).startsWith(QDir::cleanPath(world.root()) + "/"));
  auto e = entryFor("vxtest_v101");
  e.folder = QStringLiteral("../escape");
  CConduitDLL escaping(e);
  SyncProperties p{};
  // A folder that climbs out of the user's folder makes the call fail instead of being shortened
  // to something inside it.
  EXPECT_FALSE(escaping.FillFolder(users, *added, p));
  CConduitDLL plain(entryFor("vxtest_v101"));
  ASSERT_TRUE(plain.FillFolder(users, *added, p));
  EXPECT_EQ(QString::fromUtf8(p.localFolder), userFolder + "/memo/");
  EXPECT_STREQ(p.localFile, "memo.dat");
  // Nothing in the test creates this folder, so FillFolder itself must have made it.
  EXPECT_TRUE(QFileInfo(userFolder + "/memo").isDir());
}
