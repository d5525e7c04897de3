// The lock between the desktop and a Vexlink operation, driven as other programs drive
// it: message 0xBEC4 sent to "Gull RX-7" by a separate program while the desktop runs
// in this process.
#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "deskcore/deskmessages.h"
#include "deskcore/keywords.h"
#include "deskcore/ui/datatransfer.h"
#include "deskcore/usermgr.h"
#include "shell/bars.h"
#include "shell/mainframe.h"
#include "shell/profile.h"
#include "shell/strings.h"
#include "shellworld.h"
#include "testsupport/messageboxscript.h"

namespace {

using shelltest::ShellWorld;
using shelltest::testModule;
using testsupport::MessageBoxScript;

constexpr long long kNoAnswer = -99;

// Sends 0xBEC4 from another program; the desktop answers from this event loop.
long long sendFromOtherProgram(unsigned code, long long lParam) {
  QProcess sender;
  QEventLoop loop;
  QObject::connect(&sender, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&sender, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
  sender.start(SHELL_PEER,
               {"send", QString::number(WM_DESK_SYNCNOTIFY), QString::number(code), QString::number(lParam)});
  loop.exec();
  const QString line = QString::fromUtf8(sender.readAllStandardOutput()).trimmed();
  return line.startsWith("answer ") ? line.mid(7).toLongLong() : kNoAnswer;
}

// Lets the work the frame does after its answer run.
void settle() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

class Lock : public testing::Test {
 protected:
  void SetUp() override {
    world.registerModule("memo", testModule("shelltestmemo"));
    pat = world.addUser("Pat");
    bo = world.addUser("Bo");
    shell::profile::writeString(IDS_KW_PREFERENCES, IDS_KW_LASTUSERNAME, "Pat");
    ASSERT_TRUE(world.start());
    world.takeTrace();
  }
  QStringList dataTrace() {
    QStringList out;
    for (const QString& line : world.takeTrace())
      if (line.contains(":open ") || line.contains(":save ")) out << line.section(' ', 0, 0);
    return out;
  }
  shell::CMainFrame& frame() { return world.frame(); }

  ShellWorld world;
  uint32_t pat = 0;
  uint32_t bo = 0;
};

TEST_F(Lock, PresenceAndUnknownCodes) {
  EXPECT_EQ(sendFromOtherProgram(0, 0), WM_DESK_SYNCNOTIFY);
  EXPECT_EQ(sendFromOtherProgram(9, 0), -1);
  EXPECT_EQ(sendFromOtherProgram(6, 0), -1);
  EXPECT_EQ(sendFromOtherProgram(5, 0), 0);
}

TEST_F(Lock, AnOperationForTheCurrentUserSavesDisablesAndReloads) {
  EXPECT_EQ(sendFromOtherProgram(1, pat), 0);
  EXPECT_FALSE(frame().isEnabled());
  EXPECT_EQ(dataTrace(), QStringList{"Memo:save"});
  EXPECT_EQ(frame().lock().syncUserId(), int(pat));
  // Whatever user the end names (the crash notice names none), the accepted one ends.
  EXPECT_EQ(sendFromOtherProgram(3, 0), 0);
  settle();
  EXPECT_TRUE(frame().isEnabled());
  EXPECT_EQ(dataTrace(), QStringList{"Memo:open"});
  EXPECT_EQ(frame().lock().syncUserId(), 0);
}

TEST_F(Lock, AnotherUsersOperationTouchesNothingButTheUserList) {
  EXPECT_EQ(sendFromOtherProgram(1, bo), 0);
  EXPECT_TRUE(frame().isEnabled());
  EXPECT_EQ(dataTrace(), QStringList());
  // The manager renamed users meanwhile: the list is read again at the end.
  {
    CUserMgr users;
    users.SetDirectory(world.env.desktopRoot());
    ASSERT_EQ(users.RenameUser(bo, "Bob"), UserErrorNone);
    ASSERT_EQ(users.SaveUsers(), UserErrorNone);
  }
  EXPECT_EQ(sendFromOtherProgram(2, bo), 0);
  settle();
  EXPECT_EQ(dataTrace(), QStringList());
  EXPECT_EQ(frame().toolBar()->UserEntries(), (QStringList{"Bob", "Pat", "Edit Users..."}));
  EXPECT_EQ(frame().toolBar()->GetSelectedUserName(), "Pat");
  EXPECT_EQ(world.app().currentUser()->GetName(), "Pat");
}

struct Refusal {
  const char* name;
  int counted;   // counted dialogs open
  int blocking;  // dialogs that block an operation
  bool archive;
  bool readOnlyData;
  long long mayStart;  // answer to code 5
  const char* text;    // shown when the operation ends (or at once for code 5)
};

class LockRefusals : public Lock, public testing::WithParamInterface<Refusal> {};

TEST_P(LockRefusals, RefusedOperationsSayWhyAtTheEnd) {
  const Refusal& c = GetParam();
  for (int i = 0; i < c.counted; ++i) world.app().dialogCountChanged(true, 0);
  for (int i = 0; i < c.blocking; ++i) world.app().dialogCountChanged(true, 1);
  if (c.archive) frame().SetArchiveMode(true, "/x/old.arc");
  const QString data = world.dataFile("Pat");
  // A folder where the data file should be: no save can succeed (whoever runs the test).
  if (c.readOnlyData) {
    QFile::remove(data);
    ASSERT_TRUE(QDir().mkpath(data));
  }
  {
    MessageBoxScript boxes;
    if (c.mayStart != 0) boxes.expect(c.text);
    EXPECT_EQ(sendFromOtherProgram(5, 0), c.mayStart);
    settle();
  }
  MessageBoxScript boxes;
  if (c.readOnlyData) boxes.expect("Error: Failed to save Memo List database.");
  EXPECT_EQ(sendFromOtherProgram(1, pat), -1);
  EXPECT_TRUE(frame().isEnabled());
  settle();
  EXPECT_EQ(boxes.pending(), 0);  // a save failure is told after the answer
  if (!c.readOnlyData) boxes.expect(c.text);
  EXPECT_EQ(sendFromOtherProgram(2, pat), 0);
  settle();
  EXPECT_EQ(boxes.pending(), 0);
  EXPECT_TRUE(frame().isEnabled());
  if (c.readOnlyData) QDir().rmdir(data);
  for (int i = 0; i < c.counted; ++i) world.app().dialogCountChanged(false, 0);
  for (int i = 0; i < c.blocking; ++i) world.app().dialogCountChanged(false, 1);
  settle();
  // Nothing was saved for the refused operation, so nothing is read over the user's data.
  EXPECT_EQ(dataTrace().filter("open"), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Shell, LockRefusals,
    testing::Values(Refusal{"CountedDialog", 1, 0, false, false, 0, "while editing data"},
                    Refusal{"BlockingDialog", 0, 1, false, false, -1, "while editing data"},
                    Refusal{"ArchiveMode", 0, 0, true, false, 0, "while editing \nan archive"},
                    Refusal{"FailingSave", 0, 0, false, true, 0, nullptr}),
    [](const testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(Lock, TheUserListIsReadAgainOnlyOnceNoDialogIsOpen) {
  world.app().dialogCountChanged(true, 0);
  {
    CUserMgr users;
    users.SetDirectory(world.env.desktopRoot());
    auto* user = new CUser;
    user->SetName("Cy");
    ASSERT_EQ(users.AddUser(user), UserErrorNone);
    ASSERT_EQ(users.SaveUsers(), UserErrorNone);
  }
  CUser* held = world.app().currentUser();
  EXPECT_EQ(sendFromOtherProgram(6, 0), -1);
  settle();
  EXPECT_TRUE(frame().lock().usersReloadPending());
  EXPECT_EQ(world.app().currentUser(), held);  // still the same object
  EXPECT_FALSE(frame().toolBar()->UserEntries().contains("Cy"));
  world.app().dialogCountChanged(false, 0);
  settle();
  EXPECT_FALSE(frame().lock().usersReloadPending());
  EXPECT_TRUE(frame().toolBar()->UserEntries().contains("Cy"));
  EXPECT_EQ(world.app().currentUser()->GetName(), "Pat");

  // A damaged list keeps the users there are, and says so.
  QFile file(world.usersFile());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("garbage");
  file.close();
  MessageBoxScript boxes;
  boxes.expect("The user list could not be read again");
  EXPECT_EQ(sendFromOtherProgram(6, 0), -1);
  settle();
  EXPECT_EQ(boxes.pending(), 0);
  EXPECT_EQ(world.app().currentUser()->GetName(), "Pat");
}

TEST_F(Lock, ATextPostedWithCodeFourIsShownAfterTheAnswer) {
  MessageBoxScript boxes;
  boxes.expect("You cannot start the Orvo Desktop while a Vexlink operation is in progress.");
  EXPECT_EQ(sendFromOtherProgram(4, 20125), 0);
  settle();
  EXPECT_EQ(boxes.pending(), 0);
}

TEST_F(Lock, NoOperationMayStartWhileRecordsAreHandedOver) {
  CDataTransfer::m_bTransferring = 1;
  {
    MessageBoxScript boxes;
    boxes.expect(shell::ShellString(shell::IDS_SYNC_WHILE_TRANSFER).left(30));
    EXPECT_EQ(sendFromOtherProgram(5, 0), -1);
    settle();
    EXPECT_EQ(boxes.pending(), 0);
  }
  CDataTransfer::m_bTransferring = 0;
  EXPECT_EQ(sendFromOtherProgram(5, 0), 0);
}

}  // namespace
