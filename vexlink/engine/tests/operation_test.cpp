// Whole Vexlink operations with a real orvo-handheld process on a pseudo-terminal: the
// user found, created or chosen, the password, refusals, cancels and a broken line;
// then the handheld's user block, the conduits' files, Vexlink.Log, LastSync and
// users.dat are checked.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "commlayer/testkit.h"
#include "conduitreg/conduitreg.h"
#include "deskcore/usermgr.h"
#include "operation_fixture.h"
#include "orvocmn/orvocmn.h"
#include "password/scramble.h"
#include "vexlink/errors.h"
#include "vexlink/handhelduser.h"

using namespace vexlink;
using namespace vxtest;

namespace {

// The pointer starts as null so that a name that is not found can be told by it. The user belongs
// to the list, so the list must outlive its use.
CUser* findUser(CUserMgr& users, const QString& name) {
  CUser* user = nullptr;
  users.FindName(name, user);
  return user;
}

// The default is empty text, so a missing setting and an empty one look the same to the tests.
QString setting(const char* section, const char* key) {
  char buffer[261] = {};
  uint32_t size = sizeof buffer;
  CmnReadSettingString(section, key, buffer, &size, "");
  return QString::fromUtf8(buffer);
}

}  // namespace

// Name and id 4711 agree on both sides and neither has a password, so nothing is scripted: any
// question to the person would fail the test.
TEST(Operation, AMatchedUserSynchronisesItsConduitsAndGetsThisPcsId) {
  OperationTest t;
  t.makeHandheld();
  t.addDesktopUser("Pat Doe", 4711);
  t.registerConduits();
  EXPECT_EQ(t.run(), 0) << t.handheldOutput().toStdString();
  const QString log = t.readLog("Pat Doe");
  EXPECT_TRUE(log.contains("Vexlink operation started")) << log.toStdString();
  EXPECT_TRUE(log.contains("Vexlink operation complete")) << log.toStdString();
  EXPECT_EQ(t.testRecords("Pat Doe"), "record 0\nrecord 1\nrecord 2\nrecord 3\nrecord 4\n");
  EXPECT_TRUE(QFileInfo::exists(t.userFolder("Pat Doe") + "/memo/memo.dat"));
  // Opened again from its folder, the device shows what the handheld process saved, not what the
  // test first set up.
  const auto device = t.device();
  ASSERT_TRUE(device);
  EXPECT_EQ(device->user().lastPcId, uint32_t(CondRegReadPcId()));
  EXPECT_NE(device->user().lastSyncTime, 0u);
  EXPECT_EQ(device->session().lastEndStatus, 0);
  EXPECT_FALSE(setting("Vexlink Manager", "LastSync").isEmpty());
  EXPECT_EQ(setting("Preferences", "LastUserName"), "Pat Doe");
  EXPECT_TRUE(t.view.notices.isEmpty());
  EXPECT_TRUE(t.view.tip.startsWith("Last Vexlink: ")) << t.view.tip.toStdString();
  CUserMgr users;
  users.SetDirectory(t.world().root());
  ASSERT_TRUE(findUser(users, "Pat Doe"));
  EXPECT_TRUE(findUser(users, "Pat Doe")->IsInstalled());
  // The conduit was told the user, its file and its one database.
  const QString calls = readText(t.userFolder("Pat Doe") + "/test/calls.txt");
  EXPECT_TRUE(calls.contains("user=Pat Doe file=memo.dat count=1")) << calls.toStdString();
  EXPECT_TRUE(calls.contains("names=TestDB slots=1")) << calls.toStdString();
  // The conduit is told 1 for a direct line; the network tests look for 0 in the same place.
  EXPECT_TRUE(calls.contains("connection=1")) << calls.toStdString();
}

TEST(Operation, WhatAnOperationHeldGoesBackAtTheNextTickWithNothingToRun) {
  OperationTest t;
  t.makeHandheld();
  t.addDesktopUser("Pat Doe", 4711);
  t.registerConduits();
  int released = 0;
  bool duringOperation = false;
  // The release callback counts its calls and remembers whether any of them came while the engine
  // was busy or the progress was open. The flag only ever goes from false to true, so one bad call
  // is enough to fail the check at the end.
  t.engine().SetMemoryRelease([&] {
    ++released;
    duringOperation = duringOperation || t.engine().Busy() || t.view.open;
  });
  // The ticks before the handheld knocks have nothing to give back.
  t.engine().OnPollTimer();
  ASSERT_EQ(t.run(), 0) << t.handheldOutput().toStdString();
  EXPECT_EQ(released, 0) << "the operation's own tick waited for the release";
  // Polling has stopped when run returns, so from here the test makes the ticks by hand: the first
  // gives back what the operation held, the second finds nothing more to give.
  t.engine().OnPollTimer();
  EXPECT_EQ(released, 1);
  t.engine().OnPollTimer();
  EXPECT_EQ(released, 1) << "released again with nothing held since";
  EXPECT_FALSE(duringOperation);
}

TEST(Operation, APcListeningOnLoopbackOnlyGivesTheHandheldNoAddressToRelayTo) {
  OperationTest t;
  HandheldSetup setup;
  setup.network = true;
  setup.peerhop = true;  // relaying on, with no Primary PC named yet
  t.makeHandheld(setup);
  t.addDesktopUser("Pat Doe", 4711);
  t.registerConduits();
  // Network Vexlink on, no address set: the transport listens on loopback.
  CmnWriteSettingInt("Vexlink Manager", "Network", 1);
  CmnWriteSettingInt("Vexlink Manager", "NetworkPort", commlayer::testkit::freePort());
  // The operation itself still goes over the pseudo-terminal; the network transport is merely open
  // beside it, which is what raises the question of an address.
  EXPECT_EQ(t.run(), 0) << t.handheldOutput().toStdString();
  const auto device = t.device();
  ASSERT_TRUE(device);
  // The setup switched relaying on, so false here means the operation itself wrote the setting
  // back to the handheld.
  EXPECT_FALSE(device->network().peerhop);
  EXPECT_TRUE(device->network().primaryPcAddress.isEmpty()) << device->network().primaryPcAddress.constData();
  EXPECT_TRUE(device->network().primaryPcName.isEmpty()) << device->network().primaryPcName.constData();
  // Nothing went wrong: no address is no error.
  const QString log = t.readLog("Pat Doe");
  EXPECT_FALSE(log.contains("does not have a hostname")) << log.toStdString();
}

TEST(Operation, AModemLineRunsTheSameOperation) {
  OperationTest t;
  t.makeHandheld();
  t.addDesktopUser("Pat Doe", 4711);
  t.registerConduits();
  // The result, the records and the end status are the same as on a direct line; only the way the
  // engine finds the handheld differs.
  EXPECT_EQ(t.runOverModem(), 0) << t.handheldOutput().toStdString();
  EXPECT_EQ(t.testRecords("Pat Doe"), "record 0\nrecord 1\nrecord 2\nrecord 3\nrecord 4\n");
  EXPECT_TRUE(t.readLog("Pat Doe").contains("Vexlink operation complete"));
  EXPECT_EQ(t.device()->session().lastEndStatus, 0);
}

TEST(Operation, AnAccountIsCreatedWithTheHandheldsPassword) {
  OperationTest t;
  t.makeHandheld({"New Person", 9000, "secret"});
  t.registerConduits();
  // The account question comes before the password, and the script has to follow that order.
  t.prompts.expect("create", kPromptOk);
  t.prompts.expect("password", kPromptOk, "Secret");  // the case does not count
  EXPECT_EQ(t.run(), 0) << t.handheldOutput().toStdString();
  CUserMgr users;
  users.SetDirectory(t.world().root());
  CUser* user = findUser(users, "New Person");
  ASSERT_TRUE(user);
  EXPECT_EQ(user->GetID(), 9000u);
  EXPECT_TRUE(user->IsInstalled());
  // What is stored matches the handheld's password, and the new user also takes the handheld's id
  // 9000.
  EXPECT_TRUE(password::scrambledEquals(user->GetPassword(), "secret"));
  EXPECT_EQ(t.prompts.asked.first(), "create 159");
  // A first operation of the desktop user: handheld's records overwrite.
  const QString calls = readText(t.userFolder("New Person") + "/test/calls.txt");
  EXPECT_TRUE(calls.startsWith("type=2 ")) << calls.toStdString();
}

TEST(Operation, AWrongPasswordOrEscapeEndsTheOperation) {
  // The same wrong text is scripted both times; only the button differs. With OK the text is
  // compared and a message tells the person that it is wrong, with Cancel there is no message.
  for (int answer : {kPromptOk, kPromptCancel}) {
    OperationTest t;
    t.makeHandheld({"New Person", 9000, "secret"});
    t.registerConduits();
    t.prompts.expect("create", kPromptOk);
    t.prompts.expect("password", answer, "wrong");
    EXPECT_EQ(t.run(), kErrPassword);
    EXPECT_EQ(t.prompts.messages.size(), answer == kPromptOk ? 1 : 0);
    CUserMgr users;
    users.SetDirectory(t.world().root());
    // The person had already agreed to the account, but a failed password must leave no user
    // behind in the saved list.
    EXPECT_EQ(users.GetCount(), 0);
    EXPECT_EQ(t.device()->session().lastEndStatus, 3);
    EXPECT_EQ(t.view.notices, QList<int>{kNoticeInterrupted});
  }
}

TEST(Operation, AHandheldWithoutAUserTakesTheChosenAccount) {
  OperationTest t;
  // An empty name and id 0 make a handheld that belongs to nobody yet.
  t.makeHandheld({"", 0});
  t.addDesktopUser("Alpha", 1001);
  t.addDesktopUser("Beta", 1002);
  // The last user is Alpha and the answer is Beta, so the test can tell the preselected account
  // from the one really chosen.
  CmnWriteSettingString("Preferences", "LastUserName", "Alpha");
  t.registerConduits();
  t.prompts.expect("choose", kPromptOk, "Beta");
  EXPECT_EQ(t.run(), 0);
  EXPECT_EQ(t.prompts.preselected, "Alpha");
  const auto device = t.device();
  EXPECT_EQ(device->user().name, QByteArray("Beta"));
  // The choice has to reach the handheld as well, both name and id, or the next operation would
  // ask again.
  EXPECT_EQ(device->user().userId, 1002u);
  EXPECT_FALSE(t.testRecords("Beta").isEmpty());
}

TEST(Operation, CheckUserLogsTheNameAsText) {
  OperationTest t;
  // Taken as a printf format, this name would be read as two conversions and %n would write to
  // memory; the log has to show its four characters as they are.
  t.makeHandheld({"%s%n", 4711});
  // In this mode the operation ends well with no desktop user, no conduit and no question, and its
  // line goes to the root's log because there is no user folder to hold one.
  t.engine().SetCheckUserOnly(true);
  EXPECT_EQ(t.run(), 0);
  EXPECT_TRUE(t.rootLog().contains("   User is  %s%n")) << t.rootLog().toStdString();
  EXPECT_EQ(t.device()->session().lastEndStatus, 0);
}

TEST(Operation, AProductOutside1To3IsRefusedWithoutAHandheldLogText) {
  // Versions 0.9 and 3.1 lie on either side of the accepted range; 3.1 shows that a major number
  // of 3 is not enough by itself.
  for (auto version : {std::pair{0, 9}, std::pair{3, 1}}) {
    OperationTest t;
    t.makeHandheld({"Pat Doe", 4711, {}, 0, version.first, version.second});
    t.addDesktopUser("Pat Doe", 4711);
    t.registerConduits();
    EXPECT_EQ(t.run(), kErrIncompatible);
    const auto device = t.device();
    // A refused product ends with status 4, where a failed operation elsewhere in these tests ends
    // with 3 and a cancelled one with 2.
    EXPECT_EQ(device->session().lastEndStatus, 4);
    EXPECT_TRUE(device->log().isEmpty()) << device->log().toStdString();
    EXPECT_TRUE(t.testRecords("Pat Doe").isEmpty());
  }
}

TEST(Operation, ARefusingNotifierStopsBeforeAnyConduit) {
  OperationTest t;
  t.makeHandheld();
  t.addDesktopUser("Pat Doe", 4711);
  t.registerConduits();
  const QString notices = t.world().env().path("notices.txt");
  // The notifier libraries are loaded into this process and learn the path of their log from its
  // environment.
  qputenv("VXTEST_NOTIFIER_LOG", QFile::encodeName(notices));
  // The word is looked for case-sensitively, anywhere in the value's name.
  CmnWriteSettingString("Vexlink Manager", "first notifier",
                        conduitLibrary("vxtest_notifier_yes").toUtf8().constData());
  t.engine().Notifiers().LoadFromSettings();
  EXPECT_EQ(t.engine().Notifiers().Count(), 0);
  CmnWriteSettingString("Vexlink Manager", "A Notifier",
                        conduitLibrary("vxtest_notifier_no").toUtf8().constData());
  CmnWriteSettingString("Vexlink Manager", "NotifierB",
                        conduitLibrary("vxtest_notifier_yes").toUtf8().constData());
  t.engine().Notifiers().LoadFromSettings();
  // The lowercase entry is still in the settings, so a count of 2 also shows that it was passed
  // over again.
  EXPECT_EQ(t.engine().Notifiers().Count(), 2);
  EXPECT_EQ(t.run(), kErrNotifier);
  // The variable belongs to the whole process and would otherwise carry over into the tests that
  // follow.
  qunsetenv("VXTEST_NOTIFIER_LOG");
  // The first refuses; the second is never loaded, so only the first hears of the end.
  EXPECT_EQ(readText(notices), "0 0\n3 4711\n");
  EXPECT_TRUE(t.testRecords("Pat Doe").isEmpty());
  EXPECT_TRUE(t.device()->log().contains("failed to respond to a confirmation query"));
}

TEST(Operation, ADiskShortageStopsBeforeAnyConduit) {
  OperationTest t;
  t.makeHandheld();
  t.addDesktopUser("Pat Doe", 4711);
  t.registerConduits();
  // The probe answers 1000 bytes for whatever folder is asked about, so the shortage does not
  // depend on the real drive.
  t.engine().SetFreeSpaceProbe([](const QString&) { return int64_t(1000); });
  EXPECT_EQ(t.run(), kErrDiskSpace);
  EXPECT_TRUE(t.testRecords("Pat Doe").isEmpty());
  EXPECT_TRUE(t.device()->log().contains("run out of disk space"));
  EXPECT_EQ(t.device()->session().lastEndStatus, 3);
}

// Plants a fault in the saved device: it strikes at the nth request of the given name. Call it
// after makeHandheld, which creates the folder, and before run, whose process works from that
// folder. The last value is the code for an Answer fault and stays 0 here.
void setFault(OperationTest& t, handheld::Fault::Kind kind, const QString& request, int nth) {
  auto device = t.device();
  handheld::FaultConfig faults;
  faults.faults.append({kind, request, nth, 0});
  device->setFaults(faults);
  ASSERT_TRUE(device->save());
}

TEST(Operation, CancelOnEitherSideEndsWithStatus2AndNoNotice) {
  for (bool onHandheld : {true, false}) {
    OperationTest t;
    t.makeHandheld();
    t.addDesktopUser("Pat Doe", 4711);
    t.registerConduits();
    if (onHandheld) {
      // The handheld cancels at its second request for a changed record, so the conduit is already
      // in the middle of its work.
      setFault(t, handheld::Fault::Kind::Cancel, "SyncReadNextChanged", 2);
    } else {
      // The desktop's cancel comes from inside the operation: the view gets the status text while
      // the engine is working, and the first one that starts with Synchronizing triggers it.
      t.view.onStatus = [&t](const QString& text) {
        if (text.startsWith("Synchronizing")) t.engine().Cancel();
      };
    }
    EXPECT_EQ(t.run(), kErrCancelled) << onHandheld;
    EXPECT_EQ(t.device()->session().lastEndStatus, 2) << onHandheld;
    EXPECT_TRUE(t.view.notices.isEmpty()) << onHandheld;
    // Records read before the cancel must not reach the conduit's file, whichever side cancelled.
    EXPECT_TRUE(t.testRecords("Pat Doe").isEmpty()) << onHandheld;
  }
}

TEST(Operation, ALineDroppedMidConduitLosesNothingSaved) {
  OperationTest t;
  t.makeHandheld();
  // The user starts as not installed, so that the mark at the end tells whether the operation got
  // as far as writing the user back.
  t.addDesktopUser("Pat Doe", 4711, false);
  t.registerConduits();
  // A dropped line sends no answer at all, so it is this timeout that lets the engine notice the
  // loss.
  CmnWriteSettingInt("Vexlink Manager", "ResponseTimeout", 1000);
  // Two requests get through and the third drops the line; even so, no partial records file may
  // remain.
  setFault(t, handheld::Fault::Kind::Drop, "SyncReadNextChanged", 3);
  EXPECT_EQ(t.run(), int32_t(0x10006410));
  EXPECT_TRUE(t.testRecords("Pat Doe").isEmpty());
  const QString log = t.readLog("Pat Doe");
  EXPECT_TRUE(log.contains("Connection is lost")) << log.toStdString();
  EXPECT_EQ(t.view.notices, QList<int>{kNoticeInterrupted});
  CUserMgr users;
  users.SetDirectory(t.world().root());
  EXPECT_FALSE(findUser(users, "Pat Doe")->IsInstalled()) << "the write-back did not happen";
}

// The handheld answers the end of the sync that it could not keep the changes: the
// operation fails with its code, the log says so and the problem notice shows.
TEST(Operation, AHandheldThatCouldNotKeepTheChangesFailsTheOperation) {
  OperationTest t;
  t.makeHandheld();
  t.addDesktopUser("Pat Doe", 4711);
  t.registerConduits();
  {
    auto device = t.device();
    handheld::FaultConfig faults;
    // The fault is set by hand because setFault always passes 0 as the code, and this one needs
    // 0x4014 as the handheld's answer.
    faults.faults.append({handheld::Fault::Kind::Answer, "SyncEndOfSync", 1, 0x4014});
    device->setFaults(faults);
    ASSERT_TRUE(device->save());
  }
  EXPECT_EQ(t.run(), 0x4014);
  const QString log = t.readLog("Pat Doe");
  EXPECT_TRUE(log.contains("Protocol Error: Insufficient space.  (4014)")) << log.toStdString();
  // This code is not one that stops an operation, so the log still reaches its closing line, with
  // the error above it, and the code remains the result.
  EXPECT_LT(log.indexOf("(4014)"), log.indexOf("Vexlink operation complete")) << log.toStdString();
  EXPECT_EQ(t.view.notices, QList<int>{kNoticeInterrupted});
}

TEST(OperationFaults, ADamagedUsersFileIsLeftAsItIsAndNewUserKept) {
  OperationTest t;
  t.makeHandheld();
  t.registerConduits();
  const QByteArray garbage("this is not a user list");
  {
    // The file is closed at the end of this block, so the garbage is on disk before the engine
    // loads the users.
    QFile f(t.world().root() + "/users.dat");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(garbage);
  }
  CmnWriteSettingString("Setup", "NewUser", "First User");
  t.engine().LoadUsers();
  EXPECT_FALSE(t.engine().UsersProblem().isEmpty());
  EXPECT_EQ(t.engine().Users()->GetCount(), 0);
  // The run loads the damaged list a second time, and still must not treat it as an empty one.
  EXPECT_EQ(t.run(), kErrUser);
  // Saving the empty list over the file would destroy every account that might still be recovered
  // from it.
  EXPECT_EQ(readText(t.world().root() + "/users.dat").toUtf8(), garbage);
  EXPECT_EQ(setting("Setup", "NewUser"), "First User");
  EXPECT_TRUE(t.rootLog().contains("The user list cannot be read")) << t.rootLog().toStdString();
}

TEST(OperationFaults, AnIdHeldByAnotherUserIsNotTaken) {
  // "Newcomer" never synchronised, so it would take the handheld's id, which "Pat Doe"
  // holds: nothing runs.
  OperationTest t;
  t.makeHandheld({"Newcomer", 4711});
  t.addDesktopUser("Pat Doe", 4711);
  t.addDesktopUser("Newcomer", 5000, false);
  t.registerConduits();
  EXPECT_EQ(t.run(), kErrUser);
  CUserMgr users;
  users.SetDirectory(t.world().root());
  // Both ids are checked in the saved list: the refusal must leave neither user changed.
  EXPECT_EQ(findUser(users, "Newcomer")->GetID(), 5000u);
  EXPECT_EQ(findUser(users, "Pat Doe")->GetID(), 4711u);
  EXPECT_TRUE(t.testRecords("Newcomer").isEmpty());
  const QString log = t.readLog("Newcomer");
  // The log has to name both users, so that the person can see whose id stands in the way.
  EXPECT_TRUE(log.contains("\"Pat Doe\"") && log.contains("\"Newcomer\"")) << log.toStdString();
}

// "../x" would be a folder beside the desktop root, inside this test's own folder, where
// its absence can be checked; "../../x" would leave the test's folder altogether.
TEST(OperationFaults, AHandheldNameCannotLeaveTheDesktopRoot) {
  for (const char* name : {"../x", "../../x"}) {
    OperationTest t;
    t.makeHandheld({name, 5000});
    t.registerConduits();
    t.prompts.expect("create", kPromptOk);
    EXPECT_EQ(t.run(), 0) << name;
    const QString folder = t.userFolder(name);
    ASSERT_FALSE(folder.isEmpty()) << name;
    // The cleaned path has no dots left to hide behind, and the added slash keeps a neighbour such
    // as root2 from passing as a folder inside root.
    EXPECT_TRUE(QDir::cleanPath(folder).startsWith(QDir::cleanPath(t.world().root()) + "/"))
        << folder.toStdString();
    // The strange name is accepted and its records are saved; only the folder is kept inside the
    // root.
    EXPECT_FALSE(t.testRecords(name).isEmpty()) << name;
    EXPECT_FALSE(QFileInfo::exists(t.world().env().root() + "/x")) << name;
  }
}

TEST(OperationFaults, AHandheldNameWithControlCharactersIsRefused) {
  OperationTest t;
  t.makeHandheld({"Bad\nName", 5000});
  t.registerConduits();
  // No question is scripted, so the refusal has to come before the person is asked to create an
  // account.
  EXPECT_EQ(t.run(), kErrUser);
  CUserMgr users;
  users.SetDirectory(t.world().root());
  EXPECT_EQ(users.GetCount(), 0);
  // The name is shown with its line break escaped: it cannot start a line of its own.
  EXPECT_TRUE(t.rootLog().contains("\"Bad\\nName\"")) << t.rootLog().toStdString();
  EXPECT_FALSE(t.rootLog().contains("Bad\nName")) << t.rootLog().toStdString();
}

TEST(OperationPassword, TheHandheldSetsTheDesktopPasswordOnlyWhenConfirmed) {
  // The desktop user has another password: without the person's confirmation it stays.
  for (bool confirmed : {false, true}) {
    OperationTest t;
    t.makeHandheld({"Pat Doe", 4711, "newpass"});
    t.addDesktopUser("Pat Doe", 4711, true, "oldpass");
    t.registerConduits();
    // The prompt compares this text with the stored password: oldpass confirms, while guess comes
    // back as a cancel even though OK is scripted.
    t.prompts.expect("confirm", kPromptOk, confirmed ? "oldpass" : "guess");
    // A missing confirmation does not fail the operation; it only keeps the old password.
    EXPECT_EQ(t.run(), 0);
    CUserMgr users;
    users.SetDirectory(t.world().root());
    CUser* user = findUser(users, "Pat Doe");
    EXPECT_TRUE(password::scrambledEquals(user->GetPassword(), confirmed ? "newpass" : "oldpass"))
        << confirmed;
    // The line must be in the log exactly when the password was kept: present after guess, absent
    // after oldpass.
    EXPECT_EQ(t.readLog("Pat Doe").contains("Desktop password kept: not confirmed on the PC."), !confirmed);
  }
}
