// The application's commands: Save All and its enabled state, Users... during a Vexlink
// operation, Page Setup filling the record 0xBEC3 lends, and the About box.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "deskcore/deskmessages.h"
#include "deskcore/keywords.h"
#include "deskcore/ui/userdlgs.h"
#include "password/scramble.h"
#include "platform/commands.h"
#include "platform/library.h"
#include "platform/ui/dialog.h"
#include "shell/aboutdlg.h"
#include "shell/bars.h"
#include "shell/dialogs.h"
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

// Asks the frame for the state of a command with the same update request a menu would use. When no
// handler has set a state the optional is empty and the command counts as enabled, so a false
// result means that something disabled it.
bool isEnabled(shell::CMainFrame& frame, uint32_t id) {
  platform::CommandUI ui(id);
  frame.OnCmdMsg(id, platform::CmdMsg::Update, &ui);
  return ui.enabled().value_or(true);
}

class Commands : public testing::Test {
 protected:
  void SetUp() override {
    world.registerModule("memo", testModule("shelltestmemo"));
    world.addUser("Pat");
    // Bo's id is kept for the operation messages. He is not the current user, so the refusal of
    // the users dialog holds for an operation on anyone's files.
    bo = world.addUser("Bo");
    shell::profile::writeString(IDS_KW_PREFERENCES, IDS_KW_LASTUSERNAME, "Pat");
    ASSERT_TRUE(world.start());
    world.takeTrace();
  }
  shell::CMainFrame& frame() { return world.frame(); }

  ShellWorld world;
  uint32_t bo = 0;
};

TEST_F(Commands, SaveAllIsEnabledWhileAModuleHoldsChanges) {
  EXPECT_FALSE(isEnabled(frame(), shell::ID_SAVE_ALL));
  // The module is loaded by its path to reach a function it exports for tests. That function puts
  // a memo into the active view, which gives the module an unsaved change without any typing.
  platform::Library module;
  ASSERT_TRUE(module.load(testModule("shelltestmemo")));
  auto addMemo = module.function<void (*)(QWidget*, const QString*)>("TestModuleAddMemo");
  ASSERT_NE(addMemo, nullptr);
  const QString text = "New memo";
  addMemo(frame().GetActiveView(), &text);
  EXPECT_TRUE(isEnabled(frame(), shell::ID_SAVE_ALL));
  EXPECT_TRUE(platform::ExecuteCommand(&frame(), shell::ID_SAVE_ALL));
  // One module is registered, so exactly one save entry is expected. After it the command is
  // disabled again, and the memo is read back from Pat's data file to show that it reached the
  // disk.
  EXPECT_TRUE(world.takeTrace().filter(":save ").size() == 1);
  EXPECT_FALSE(isEnabled(frame(), shell::ID_SAVE_ALL));
  EXPECT_EQ(world.readMemos(world.dataFile("Pat")), QStringList{"New memo"});
  // Printing and its set-up are always there (a PDF file stands in for a printer).
  EXPECT_TRUE(isEnabled(frame(), platform::ID_FILE_PAGE_SETUP));
  EXPECT_TRUE(isEnabled(frame(), platform::ID_FILE_PRINT));
}

TEST_F(Commands, UsersIsRefusedDuringAVexlinkOperation) {
  EXPECT_EQ(frame().OnMessage(WM_DESK_SYNCNOTIFY, 1, bo), 0);
  {
    MessageBoxScript boxes;
    boxes.expect("You cannot edit the users database during a Vexlink operation.");
    frame().OnCommand(shell::ID_USERS, 0);
  }
  // The end of the operation is reported and pending events are run before the command is tried
  // again. Now the dialog opens, which shows that the refusal came from the operation alone.
  frame().OnMessage(WM_DESK_SYNCNOTIFY, 2, bo);
  QCoreApplication::processEvents();
  bool shown = false;
  onNextModal([&shown](QWidget* modal) {
    shown = dynamic_cast<CCondsettingsDlg*>(modal) != nullptr;
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  frame().OnCommand(shell::ID_USERS, 0);
  EXPECT_TRUE(shown);
  EXPECT_EQ(frame().toolBar()->GetSelectedUserName(), "Pat");
}

TEST_F(Commands, PageSetupFillsTheRecordEveryPrintJobStartsFrom) {
  // Before the first Page Setup there is no record, and callers get a null pointer.
  EXPECT_EQ(DeskGetPageSetup(), nullptr);
  onNextModal([](QWidget* modal) {
    // The dialog starts from the record's quarter inch on every side.
    auto* page = qobject_cast<QPageSetupDialog*>(modal);
    ASSERT_NE(page, nullptr);
    const QMarginsF margins = page->printer()->pageLayout().margins(QPageLayout::Inch);
    // The margins pass through floating point units on their way into the dialog, so they are
    // compared with a small tolerance.
    EXPECT_NEAR(margins.left(), 0.25, 0.001);
    EXPECT_NEAR(margins.top(), 0.25, 0.001);
    auto* landscape = modal->findChild<QRadioButton*>("landscape");
    ASSERT_NE(landscape, nullptr);
    // The click goes near the left edge, where the circle of the radio button is, because the
    // middle of a button stretched wide may lie outside the part that reacts.
    QTest::mouseClick(landscape, Qt::LeftButton, {}, QPoint(4, landscape->height() / 2));
    static_cast<QDialog*>(modal)->accept();
  });
  frame().OnCommand(platform::ID_FILE_PAGE_SETUP, 0);
  const PAGESETUPDLG* setup = DeskGetPageSetup();
  ASSERT_NE(setup, nullptr);
  // Orientation 2 is what the record holds after landscape was chosen. The margins are in
  // thousandths of an inch, so the 0.25 shown by the dialog comes back as 250.
  EXPECT_EQ(setup->orientation, 2);
  EXPECT_GE(setup->paperSize, 0);
  // OK without a change keeps the margins it showed.
  EXPECT_EQ(setup->rtMargin, CRect(250, 250, 250, 250));

  // Cancelled: the record stays as it was.
  onNextModal([](QWidget* modal) {
    // Portrait is picked before the dialog is cancelled, so that a record written too early would
    // show up as another orientation below.
    if (auto* portrait = modal->findChild<QRadioButton*>("portrait")) portrait->setChecked(true);
    static_cast<QDialog*>(modal)->reject();
  });
  frame().OnCommand(platform::ID_FILE_PAGE_SETUP, 0);
  EXPECT_EQ(DeskGetPageSetup()->orientation, 2);
}

TEST_F(Commands, AboutShowsTheVersionLineInBold) {
  onNextModal([](QWidget* modal) {
    EXPECT_EQ(modal->windowTitle(), "About Orvo Desktop");
    auto* line = platform::findControl<QLabel>(modal, shell::CAboutDlg::kVersionLineId);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), "Orvo Desktop 3.1");
    EXPECT_TRUE(line->font().bold());
    testsupport::renderWidget(modal, "shell_about");
    // OK is clicked from inside the handler because the command does not return until the box has
    // closed.
    QTest::mouseClick(platform::findControl<QPushButton>(modal, platform::IDOK), Qt::LeftButton);
  });
  frame().OnCommand(platform::ID_APP_ABOUT, 0);
}

}  // namespace

namespace {

// The users dialog of the synchronisation manager asks the desktop for the password of a
// user about to be deleted or renamed (0xBEC9): the desktop's password dialog answers.
TEST_F(Commands, APasswordQuestionIsAnsweredByThePasswordDialog) {
  // The request carries the user's name and the scrambled password, and the dialog compares what
  // is typed with it. Its address travels in the message, so it has to outlive the call;
  // SendMessage returns after the answer, which makes a local object enough.
  const DeskPasswordRequest request{"Bo", password::scramble("secret", 7, "Bo")};
  const auto ask = [&] {
    return platform::SendMessage(platform::mainWindowTarget(), WM_DESK_CHECKPASSWORD,
                                 reinterpret_cast<platform::WPARAM>(&request), 0);
  };
  struct Case {
    const char* typed;  // nullptr: the dialog is cancelled
    platform::LRESULT answer;
  };
  // The right password must give IDOK and a cancelled dialog IDCANCEL. Each pass sets its own
  // handler, because a handler serves one modal window.
  for (const Case c : {Case{"secret", platform::IDOK}, Case{nullptr, platform::IDCANCEL}}) {
    // The null pointer of the cancelled case is replaced by a word, since it cannot be printed as
    // text.
    SCOPED_TRACE(c.typed ? c.typed : "cancelled");
    bool shown = false;
    onNextModal([&](QWidget* modal) {
      shown = true;
      auto* edit = platform::findControl<QLineEdit>(modal, shell::CPasswordDlg::kPasswordEditId);
      ASSERT_NE(edit, nullptr);
      if (!c.typed) {
        QTest::keyClick(modal, Qt::Key_Escape);
        return;
      }
      QTest::keyClicks(edit, c.typed);
      QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(ask(), c.answer);
    // Without this check an answer given with no question at all could pass for the right one.
    EXPECT_TRUE(shown);
  }
}

}  // namespace
