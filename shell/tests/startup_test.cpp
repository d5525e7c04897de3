// Start-up of the desktop program in this process: the first start (no user list,
// Setup\NewUser, a damaged list answered No and Yes), the clock check, and the module
// loader with the test module's variants.
#include <gtest/gtest.h>

#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "deskcore/keywords.h"
#include "deskcore/ui/namedlg.h"
#include "deskcore/ui/userdlgs.h"
#include "deskcore/usermgr.h"
#include "platform/localtime.h"
#include "platform/ui/dialog.h"
#include "shell/bars.h"
#include "shell/clock.h"
#include "shell/mainframe.h"
#include "shell/profile.h"
#include "shellworld.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"

namespace {

using shelltest::ShellWorld;
using shelltest::testModule;
using testsupport::MessageBoxScript;
using testsupport::onNextModal;

// The users dialog of the first start: a new user typed into its name dialog, then OK.
void answerUsersDialogWithNewUser(const QString& name) {
  // The handlers run later, when the dialogs open, so each captures the name by value. The inner
  // one is set before New is clicked, because that click opens the modal name dialog; OK is
  // clicked only once the new user has been entered.
  onNextModal([name](QWidget* modal) {
    auto* dialog = dynamic_cast<CCondsettingsDlg*>(modal);
    ASSERT_NE(dialog, nullptr);
    onNextModal([name](QWidget* nameDialog) {
      QWidget* edit = platform::findControl<QWidget>(nameDialog, CNameEntryDlg::kEditId);
      ASSERT_NE(edit, nullptr);
      QTest::keyClicks(edit, name);
      QTest::mouseClick(platform::findControl<QPushButton>(nameDialog, platform::IDOK), Qt::LeftButton);
    });
    QTest::mouseClick(dialog->item<QPushButton>(CCondsettingsDlg::kNewId), Qt::LeftButton);
    QTest::mouseClick(dialog->item<QPushButton>(platform::IDOK), Qt::LeftButton);
  });
}

// Reads the list with a manager of its own, so the result is what was saved to disk and not what
// the running desktop holds. The loop ends when the search leaves the pointer null.
QStringList savedUserNames(const QString& root) {
  CUserMgr users;
  users.SetDirectory(root);
  QStringList names;
  CUser* user = nullptr;
  for (users.FindFirst(user); user; users.FindNext(user)) names << user->GetName();
  return names;
}

TEST(Startup, OneUserAndOneModule) {
  ShellWorld world;
  world.registerModule("memo", testModule("shelltestmemo"));
  world.addUser("Pat");
  // Written before the start, so that the module finds the file when it opens. The line break
  // belongs to the first memo, which makes two memos and not three; the trace below ends in "(2)".
  world.writeMemos(world.dataFile("Pat"), {"Buy milk\nand bread", "Call Jo"});
  ASSERT_TRUE(world.start());
  shell::CMainFrame& frame = world.frame();
  EXPECT_TRUE(frame.isVisible());
  EXPECT_EQ(frame.windowTitle(), "Orvo Desktop");
  ASSERT_NE(frame.GetActiveView(), nullptr);
  EXPECT_EQ(frame.menu(2)->actions().first()->text(), "&Memo List\tF2");
  EXPECT_EQ(frame.toolBar()->GetSelectedUserName(), "Pat");
  EXPECT_TRUE(frame.launcherBar()->isChecked(0));
  const QStringList trace = world.takeTrace();
  EXPECT_TRUE(trace.contains("Memo:open " + world.dataFile("Pat") + " (2)"))
      << trace.join('\n').toStdString();
  frame.resize(640, 420);
  const QImage picture = testsupport::renderWidget(&frame, "shell_main_frame");
  EXPECT_FALSE(picture.isNull());
  world.stop();
}

// The person cannot work in the window while the modules open their data; before the
// window is first shown there is nothing to keep from input, and it stays as it is.
TEST(Startup, TheShownWindowTakesNoInputWhileTheDataLoads) {
  ShellWorld world;
  world.registerModule("memo", testModule("shelltestmemo"));
  world.addUser("Pat");
  // The test module notes the main window's state here as it opens its data. With one module
  // registered, one load gives one entry.
  qApp->setProperty("mainWindowAtOpen", QStringList());
  ASSERT_TRUE(world.start());
  EXPECT_EQ(qApp->property("mainWindowAtOpen").toStringList().join(',').toStdString(), "hidden enabled");
  ASSERT_TRUE(world.frame().isVisible());
  // Without this reset the second check would also see the entry of the start, "hidden
  // enabled,shown disabled".
  qApp->setProperty("mainWindowAtOpen", QStringList());
  ASSERT_TRUE(world.app().LoadAllData());
  EXPECT_EQ(qApp->property("mainWindowAtOpen").toStringList().join(',').toStdString(), "shown disabled");
  // The window is disabled only for the length of the load; a window left disabled would take no
  // input afterwards.
  EXPECT_TRUE(world.frame().isEnabled());
  world.stop();
}

struct FirstStart {
  const char* name;
  QByteArray usersFile;  // null: none
  const char* newUser;   // Setup\NewUser, or null
  int damagedAnswer;     // the answer to the damaged-list question (0: not asked)
  bool starts;
  QStringList users;  // users.dat afterwards (null: not looked at)
};

class FirstStartTable : public testing::TestWithParam<FirstStart> {};

TEST_P(FirstStartTable, UserListAtFirstStart) {
  const FirstStart& c = GetParam();
  ShellWorld world;
  world.registerModule("memo", testModule("shelltestmemo"));
  // isNull and not isEmpty decides, so a case could also ask for a file that exists but has no
  // bytes; only a null array means no file.
  if (!c.usersFile.isNull()) {
    QFile file(world.usersFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.usersFile);
  }
  if (c.newUser) shell::profile::writeString(IDS_KW_SETUP, IDS_KW_NEWUSER, c.newUser);
  MessageBoxScript boxes;
  // Boxes and dialogs are answered from inside start(), so every answer has to be prepared before
  // that call.
  if (c.damagedAnswer) boxes.expect(world.usersFile(), c.damagedAnswer);
  // After Yes the desktop needs a new list, so the users dialog comes up as it does with no list
  // at all, and a message names the copy that was kept. A set-up user makes the dialog
  // unnecessary, which is why the next branch checks for one.
  if (c.damagedAnswer == platform::IDYES) {
    answerUsersDialogWithNewUser("Bo");
    boxes.expect("The damaged user list has been kept as " + world.usersFile() + ".damaged");
  } else if (!c.newUser && c.usersFile.isNull()) {
    answerUsersDialogWithNewUser("Bo");
  }
  EXPECT_EQ(world.start(), c.starts);
  if (c.damagedAnswer == platform::IDNO) {
    QFile file(world.usersFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), c.usersFile);  // not touched
    // The start was refused, so there is no running main window for the checks below.
    return;
  }
  EXPECT_EQ(savedUserNames(world.env.desktopRoot()), c.users);
  // The first expected name is also the user selected after the start.
  EXPECT_EQ(world.frame().toolBar()->GetSelectedUserName(), c.users.value(0));
  // The set-up's first user is taken once.
  EXPECT_TRUE(shell::profile::readString(IDS_KW_SETUP, IDS_KW_NEWUSER).isEmpty());
  if (c.damagedAnswer == platform::IDYES) {
    QDir desktop(world.env.desktopRoot());
    // The pattern lets the name go on after "damaged", but just one copy may exist, and it must
    // hold the old bytes unchanged.
    const QStringList kept = desktop.entryList({"users.dat.damaged*"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    QFile file(desktop.filePath(kept[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), c.usersFile);
  }
}

// The length 22 is that of the text without its closing zero, so the file holds exactly these
// characters.
INSTANTIATE_TEST_SUITE_P(
    Shell, FirstStartTable,
    testing::Values(FirstStart{"NoListWithSetupUser", QByteArray(), "Ann Lee", 0, true, {"Ann Lee"}},
                    FirstStart{"NoListNoSetupUser", QByteArray(), nullptr, 0, true, {"Bo"}},
                    FirstStart{"DamagedAnsweredNo",
                               QByteArray("not a user list at all", 22),
                               nullptr,
                               platform::IDNO,
                               false,
                               {}},
                    FirstStart{"DamagedAnsweredYes",
                               QByteArray("not a user list at all", 22),
                               nullptr,
                               platform::IDYES,
                               true,
                               {"Bo"}}),
    [](const testing::TestParamInfo<FirstStart>& info) { return std::string(info.param.name); });

TEST(Startup, OnlyProfilesAskForAUser) {
  ShellWorld world;
  world.registerModule("memo", testModule("shelltestmemo"));
  // The list is not empty, but a profile does not count as a user to work with, so the desktop
  // still asks for one.
  world.addUser("Home", {}, 3);  // a profile
  answerUsersDialogWithNewUser("Cy");
  ASSERT_TRUE(world.start());
  EXPECT_EQ(world.frame().toolBar()->GetSelectedUserName(), "Cy");
  // Cy comes first although Home was added earlier: the profile is listed after the user, and the
  // entry for editing closes the list.
  EXPECT_EQ(world.frame().toolBar()->UserEntries(), (QStringList{"Cy", "Home (profile)", "Edit Users..."}));
}

TEST(Startup, AClockPast2031IsRefusedFirst) {
  ShellWorld world;
  world.registerModule("memo", testModule("shelltestmemo"));
  world.addUser("Pat");
  // One second into 2032, just past the last accepted year. The replaced clock outlives this
  // world, so it is put back below; start() is checked with EXPECT and not ASSERT so that a
  // failure cannot skip that step.
  shell::setDesktopClock([] { return platform::makeLocal(2032, 1, 1, 0, 0, 1); });
  MessageBoxScript boxes;
  boxes.expect("cannot be run with the current system time");
  EXPECT_FALSE(world.start());
  shell::setDesktopClock({});
  EXPECT_EQ(world.takeTrace(), QStringList());  // no module was loaded
}

TEST(Startup, ModulesThatFailAreDroppedAndTheOthersUpdateByPriority) {
  ShellWorld world;
  // Good and failing modules are mixed on purpose. Memo, Last and First load; the other four each
  // fail in their own way, and the messages are expected in the order of registration.
  world.registerModule("memo", testModule("shelltestmemo"), "MEMO.DAT");
  world.registerModule("nini", testModule("shelltestnoinit"), "NOINIT.DAT");
  world.registerModule("last", testModule("shelltestprioneg"), "LAST.DAT");
  world.registerModule("nobm", testModule("shelltestnobitmap"), "NOBM.DAT");
  world.registerModule("gone", world.env.root() + "/missing/libnothing.so", "GONE.DAT");
  world.registerModule("ntpl", testModule("shelltestnotemplate"), "NOTPL.DAT");
  world.registerModule("frst", testModule("shelltestprio0"), "FIRST.DAT");
  world.addUser("Pat");
  MessageBoxScript boxes;
  boxes.expect("Error: " + testModule("shelltestnoinit") + " module failed initialization.")
      .expect("Error: " + testModule("shelltestnobitmap") + " module failed initialization.")
      .expect("Error: " + world.env.root() + "/missing/libnothing.so module failed to load.")
      .expect("Error: " + testModule("shelltestnotemplate") + " module failed initialization.");
  ASSERT_TRUE(world.start());
  // None left pending means that each of the four failures was reported.
  EXPECT_EQ(boxes.pending(), 0);
  shell::CMainFrame& frame = world.frame();
  // Seven modules registered less four dropped.
  EXPECT_EQ(world.app().components().GetModuleCount(), 3);
  QStringList menuTexts;
  for (QAction* action : frame.menu(2)->actions())
    if (!action->isSeparator()) menuTexts << action->text();
  // The menu follows registration, and the keys are given out among the modules that loaded: Last
  // was registered third and First seventh, yet they get F3 and F4, with no gaps for the dropped
  // ones.
  EXPECT_EQ(menuTexts.mid(0, 3), (QStringList{"&Memo List\tF2", "&Last\tF3", "F&irst\tF4"}));
  QStringList updates;
  for (const QString& line : world.takeTrace())
    if (line.endsWith(":initial update")) updates << line;
  // The updates do not follow the menu's order: First, registered last of all, is updated before
  // Memo, and Last comes at the end.
  EXPECT_EQ(updates, (QStringList{"First:initial update", "Memo:initial update", "Last:initial update"}));
  // The first registered module's view is shown.
  EXPECT_EQ(frame.GetActiveView()->objectName(), "Memo");
}

}  // namespace
