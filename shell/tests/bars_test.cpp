// The toolbar (its buttons in the four size and colour forms, the layout of a narrow
// window, help hit tests), the user combo (its order and its handlers) and the status bar
// (progress over five modules, the archive pane's picture).
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCollator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QTest>

#include "deskcore/keywords.h"
#include "deskcore/options.h"
#include "deskcore/ui/bitmapbutton.h"
#include "deskcore/ui/userdlgs.h"
#include "deskcore/usermgr.h"
#include "platform/commands.h"
#include "platform/library.h"
#include "platform/ui/dialog.h"
#include "platform/ui/view.h"
#include "shell/bars.h"
#include "shell/dialogs.h"
#include "shell/mainframe.h"
#include "shell/profile.h"
#include "shell/strings.h"
#include "shellworld.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"

namespace {

using shelltest::ShellWorld;
using shelltest::testModule;
using testsupport::MessageBoxScript;
using testsupport::onNextModal;

// --- toolbar forms ------------------------------------------------------------------------

struct ToolbarForm {
  // The members stand in the order the parameter list at the end of this test fills them: colour
  // preference, large preference, bitmap id, button size. The first two are written to the profile
  // as they are, the last two are what the bar must then report.
  int colour;
  int large;
  unsigned bitmap;
  QSize button;
};

class ToolbarForms : public testing::TestWithParam<ToolbarForm> {};

// Both preferences are written before start(), so the bar is already in the tested form when it is
// first read. Every form gets a world of its own and nothing is switched while the program runs.
TEST_P(ToolbarForms, ButtonsBitmapAndSizeFollowTheTwoPreferences) {
  const ToolbarForm form = GetParam();
  ShellWorld world;
  world.registerModule("memo", testModule("shelltestmemo"));
  world.addUser("Pat");
  shell::profile::writeInt(IDS_KW_PREFERENCES, IDS_KW_COLORTOOLBAR, form.colour);
  shell::profile::writeInt(IDS_KW_PREFERENCES, IDS_KW_LARGETOOLBAR, form.large);
  ASSERT_TRUE(world.start());
  shell::CMainToolBar* bar = world.frame().toolBar();
  EXPECT_EQ(bar->bitmapId(), form.bitmap);
  EXPECT_EQ(bar->buttonSize(), form.button);
  // The nine command buttons in their positions, each running its command.
  const uint32_t commands[] = {32912,
                               platform::ID_FILE_PRINT,
                               platform::ID_EDIT_CUT,
                               platform::ID_EDIT_COPY,
                               platform::ID_EDIT_PASTE,
                               platform::ID_EDIT_UNDO,
                               20156,
                               32923,
                               platform::ID_CONTEXT_HELP};
  // Starting at -1 lets a first button at x 0 pass the strict comparison. After that each button
  // must begin to the right of the one before, so the order of the array is checked as the order
  // on screen.
  int x = -1;
  for (const uint32_t id : commands) {
    QWidget* button = bar->button(id);
    ASSERT_NE(button, nullptr) << id;
    EXPECT_EQ(button->size(), form.button) << id;
    EXPECT_GT(button->x(), x) << id;
    x = button->x();
  }
  // Positions count the gaps between groups as well: 20156 is the seventh command in the array yet
  // sits at position 8, and position 2 answers 0 because no command is there.
  EXPECT_EQ(bar->PositionCommand(8), 20156u);
  EXPECT_EQ(bar->PositionCommand(2), 0u);
  world.frame().resize(900, 500);
  world.frame().show();
  QCoreApplication::processEvents();
  const QImage picture = testsupport::renderWidget(
      bar, QString("shell_toolbar_colour%1_large%2").arg(form.colour).arg(form.large));
  ASSERT_FALSE(picture.isNull());
  // The colour bitmaps hold colours the grey ones never do (the brown of the magnifier's
  // handle on Find).
  bool brown = false;
  const QWidget* find = bar->button(20156);
  // Only the rectangle of the Find button is scanned, in the bar's own coordinates, so a brown
  // pixel elsewhere cannot decide the test. The outer loop stops after the row in which one was
  // found.
  for (int y = find->y(); y < find->y() + find->height() && !brown; ++y)
    for (int px = find->x(); px < find->x() + find->width(); ++px) {
      const QColor c = picture.pixelColor(px, y);
      // Brown here means strong red, middling green and almost no blue. A pixel of 128, 64, 0
      // passes, while a grey of 128, 128, 128 fails on both green and blue.
      if (c.red() > 100 && c.green() > 40 && c.green() < 90 && c.blue() < 30) brown = true;
    }
  // The comparison works both ways: a colour form without brown fails, and so does a grey form
  // that has some.
  EXPECT_EQ(brown, form.colour != 0);
}

// The button size depends on the large preference alone, while the bitmap changes with both, which
// is why there are four bitmap ids but two sizes.
INSTANTIATE_TEST_SUITE_P(Forms, ToolbarForms,
                         testing::Values(ToolbarForm{0, 0, 1, QSize(23, 22)},
                                         ToolbarForm{0, 1, 20030, QSize(37, 36)},
                                         ToolbarForm{1, 0, 20015, QSize(23, 22)},
                                         ToolbarForm{1, 1, 20031, QSize(37, 36)}));

// --- layout and help --------------------------------------------------------------------

class Toolbar : public testing::Test {
 protected:
  // The private preference is set to 0 before the start because the layout and help tests need the
  // lock on the bar, and the lock shows while private records are hidden.
  void SetUp() override {
    world.registerModule("memo", testModule("shelltestmemo"));
    world.addUser("Pat");
    shell::profile::writeInt(IDS_KW_PREFERENCES, IDS_KW_PRIVATE, 0);
    ASSERT_TRUE(world.start());
    world.frame().show();
  }
  shell::CMainToolBar* bar() { return world.frame().toolBar(); }
  ShellWorld world;
};

TEST_F(Toolbar, ANarrowWindowHidesTheComboLabelAndLockRatherThanCoverTheButtons) {
  world.frame().resize(1000, 500);
  QCoreApplication::processEvents();
  // The help button is the last of the commands from left to right, so its right edge is the end
  // of the whole button group. The lock has to begin beyond it.
  const int buttonsRight = bar()->button(platform::ID_CONTEXT_HELP)->geometry().right();
  EXPECT_TRUE(bar()->combo()->isVisible());
  EXPECT_TRUE(bar()->label()->isVisible());
  EXPECT_TRUE(bar()->lock()->isVisible());  // private records are hidden
  // QRect::right() is x plus width minus 1, so a combo that ends flush with the bar has its right
  // at width() - 1. In a bar 1000 wide, a combo at x 800 and 200 wide has its right at 999.
  EXPECT_EQ(bar()->combo()->geometry().right(), bar()->width() - 1);
  // For the same reason a difference of 5 leaves four free pixels between label and combo, and the
  // difference of 9 below leaves eight between lock and label.
  EXPECT_EQ(bar()->label()->geometry().right(), bar()->combo()->x() - 5);
  EXPECT_EQ(bar()->lock()->geometry().right(), bar()->label()->x() - 9);
  EXPECT_GT(bar()->lock()->x(), buttonsRight);
  testsupport::renderWidget(bar(), "shell_toolbar_wide");

  // Private records shown: the lock goes.
  bar()->SetPrivateShown(true);
  EXPECT_FALSE(bar()->lock()->isVisible());
  // The lock is brought back before the window shrinks; otherwise it would already be hidden and
  // the narrow case would prove nothing about the width.
  bar()->SetPrivateShown(false);

  // Qt keeps a resize within the widget's minimum size, so the minimum is lowered first to let the
  // frame really become 320 wide.
  world.frame().setMinimumSize(100, 100);
  world.frame().resize(320, 500);
  QCoreApplication::processEvents();
  EXPECT_FALSE(bar()->combo()->isVisible());
  EXPECT_FALSE(bar()->label()->isVisible());
  EXPECT_FALSE(bar()->lock()->isVisible());
  testsupport::renderWidget(bar(), "shell_toolbar_narrow");
}

TEST_F(Toolbar, HelpHitTests) {
  world.frame().resize(1000, 500);
  QCoreApplication::processEvents();
  // geometry() is relative to the parent, so these centres are points of the bar, the coordinates
  // the hit test works in.
  auto centre = [](QWidget* w) { return w->geometry().center(); };
  // Combo, label and lock all answer with one shared help context, whereas a command button
  // answers 0x10000 plus its own command id.
  EXPECT_EQ(bar()->HelpHitTest(centre(bar()->combo())), 0x5E800u);
  EXPECT_EQ(bar()->HelpHitTest(centre(bar()->label())), 0x5E800u);
  EXPECT_EQ(bar()->HelpHitTest(centre(bar()->lock())), 0x5E800u);
  EXPECT_EQ(bar()->HelpHitTest(centre(bar()->button(platform::ID_EDIT_CUT))),
            0x10000u + platform::ID_EDIT_CUT);
  // New Item: the command at position 8 of the Edit menu, which modules fill with their New.
  QMenu* edit = world.frame().menu(1);
  // value(8) gives a null action instead of failing when the menu has fewer than nine entries. If
  // no command is found there, the button is expected to answer with the general context of the
  // bar.
  const uint32_t atEight = platform::FrameWindow::commandIdOf(edit->actions().value(8));
  EXPECT_EQ(bar()->HelpHitTest(centre(bar()->button(32923))), atEight ? 0x10000u + atEight : 0x5E800u);
  // The new entry changes the answer at once, so the bar must look into the menu at the hit test
  // and not keep an earlier result. Here the expected value is 65536 + 40123 = 105659.
  world.frame().insertCommand(edit, 8, "&New Memo", 40123);
  EXPECT_EQ(bar()->HelpHitTest(centre(bar()->button(32923))), 0x10000u + 40123);
}

// --- the user combo's order -------------------------------------------------------------

TEST(UserCombo, UsersInLocaleOrderWithEditUsersLast) {
  shell::CMainToolBar bar(nullptr);
  platform::FrameWindow frame;
  ASSERT_TRUE(bar.Create(&frame));
  const QString editUsers = shell::ShellString(shell::IDS_EDIT_USERS);
  // The entry for editing users is in the list from the beginning, so adding the same text again
  // is refused and the count further down stays at one.
  EXPECT_FALSE(bar.AddUser(editUsers));
  // "Bo" and "bo" differ only in case and both must be accepted. "Émile" tells locale order from
  // plain character code order, which would put it after "zoe".
  for (const QString name : {"zoe", "Bo", "Ann (profile)", "bo", "Émile", "Adam"})
    EXPECT_TRUE(bar.AddUser(name));
  const QStringList entries = bar.UserEntries();
  ASSERT_EQ(entries.size(), 7);
  EXPECT_EQ(entries.last(), editUsers);
  EXPECT_EQ(entries.count(editUsers), 1);
  // The expected order is not spelled out because it depends on the system's locale. The same kind
  // of collator checks the neighbours instead, with case counted so that "Bo" and "bo" are not
  // simply equal.
  QCollator collator(QLocale::system());
  collator.setCaseSensitivity(Qt::CaseSensitive);
  // The bound leaves out the pair that contains the last entry, which is fixed in its place and
  // not sorted. With seven entries, i runs from 0 to 4 and the last pair compared is 4 and 5.
  for (int i = 0; i + 2 < entries.size(); ++i)
    EXPECT_LE(collator.compare(entries[i], entries[i + 1]), 0) << entries.join('|').toStdString();
  // A profile is found by its bare name and given back without the suffix.
  EXPECT_TRUE(bar.SelectUserName("Ann"));
  EXPECT_EQ(bar.GetSelectedUserName(), "Ann");
  // Selecting a name minds its case, but removing one does not: "ZOE" below takes "zoe" out of the
  // list.
  EXPECT_FALSE(bar.SelectUserName("ann"));
  bar.RemoveUserName("ZOE");
  EXPECT_FALSE(bar.UserEntries().contains("zoe"));
  // Clearing removes the users and keeps the fixed entry, so the list is never left without a way
  // to the users dialog.
  bar.ClearUsers();
  EXPECT_EQ(bar.UserEntries(), QStringList{editUsers});
}

// --- the combo's handlers ---------------------------------------------------------------

class ComboChoice : public testing::Test {
 protected:
  void SetUp() override {
    world.registerModule("memo", testModule("shelltestmemo"));
    world.addUser("Pat");
    locked = world.addUser("Kim", "secret");
    world.addUser("Lou");
    // The stored last user decides who is current after the start, so all the tests of this
    // fixture begin with Pat.
    shell::profile::writeString(IDS_KW_PREFERENCES, IDS_KW_LASTUSERNAME, "Pat");
    ASSERT_TRUE(world.start());
    world.frame().show();
    // The entries written during the start are taken out here, so that a later look at the trace
    // sees what the test itself caused.
    world.takeTrace();
  }
  shell::CMainFrame& frame() { return world.frame(); }
  shell::CUserCombo* combo() { return frame().toolBar()->combo(); }
  // With no current user this is an empty string, which makes a comparison with a name fail
  // plainly instead of reading through a null pointer.
  QString current() { return world.app().currentUser() ? world.app().currentUser()->GetName() : QString(); }
  // Opens the list, picks the row of the name and closes the list with Enter, as a user does.
  void choose(const QString& entry) {
    // The real list and a real key are used because the result depends on how the list closes:
    // Enter takes the row, Escape gives it up. Setting the index alone would not tell the two
    // apart.
    combo()->showPopup();
    QAbstractItemView* list = combo()->view();
    const int row = combo()->findText(entry);
    // findText gives -1 for a missing entry. A failed ASSERT leaves this helper only, so the
    // calling test still goes on to its own checks.
    ASSERT_GE(row, 0) << entry.toStdString();
    list->setCurrentIndex(combo()->model()->index(row, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QCoreApplication::processEvents();
  }

  ShellWorld world;
  // Kim's user id, needed to find the user again when a test turns the password question on.
  uint32_t locked = 0;
};

TEST_F(ComboChoice, ChoosingAnotherUserSwitchesAndEscapeKeepsTheCurrentOne) {
  choose("Lou");
  EXPECT_EQ(current(), "Lou");
  EXPECT_EQ(frame().toolBar()->GetSelectedUserName(), "Lou");

  // The list closed with Escape after moving to another row: the current user is shown.
  combo()->showPopup();
  combo()->setCurrentIndex(combo()->findText("Pat"));
  QTest::keyClick(combo()->view(), Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_EQ(current(), "Lou");
  EXPECT_EQ(frame().toolBar()->GetSelectedUserName(), "Lou");
}

TEST_F(ComboChoice, EditUsersOpensTheUsersDialogAndLeavesTheCurrentUserSelected) {
  bool shown = false;
  // The handler is set before the choice because the dialog runs its own loop inside choose(),
  // which returns only after the dialog has closed. Escape is sent whatever window came, so a
  // wrong dialog fails the check below and does not hang the test.
  onNextModal([&shown](QWidget* modal) {
    shown = dynamic_cast<CCondsettingsDlg*>(modal) != nullptr;
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  choose(shell::ShellString(shell::IDS_EDIT_USERS));
  EXPECT_TRUE(shown);
  EXPECT_EQ(current(), "Pat");
  EXPECT_EQ(frame().toolBar()->GetSelectedUserName(), "Pat");
}

TEST_F(ComboChoice, APasswordProtectedUserIsAskedForAndHidesPrivateRecordsWithoutARedrawNow) {
  {
    // The requirement is saved and the options object is gone before the combo is touched, so the
    // switch works from the stored options.
    CDesktopOptions options(world.app().FindUser(locked));
    options.SetPasswordRequired(1);
    ASSERT_TRUE(options.SaveOptions());
  }
  // Cancel: nothing happens.
  onNextModal([](QWidget* modal) {
    EXPECT_EQ(modal->windowTitle(), "Enter Password");
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  choose("Kim");
  EXPECT_EQ(current(), "Pat");
  EXPECT_EQ(frame().toolBar()->GetSelectedUserName(), "Pat");

  // The right password (typed in capitals): the switch, and Kim's private records hidden.
  world.takeTrace();
  onNextModal([](QWidget* modal) {
    auto* edit = platform::findControl<QLineEdit>(modal, shell::CPasswordDlg::kPasswordEditId);
    ASSERT_NE(edit, nullptr);
    // Kim was added with the password in small letters, so the switch below also shows that the
    // check ignores case.
    QTest::keyClicks(edit, "SECRET");
    QTest::keyClick(edit, Qt::Key_Return);
  });
  choose("Kim");
  EXPECT_EQ(current(), "Kim");
  EXPECT_FALSE(frame().toolBar()->IsPrivateShown());
  // In the module's trace 0 stands for hidden, and "later" for the redraw being put off.
  EXPECT_TRUE(world.takeTrace().contains("Memo:private 0 later"));
}

TEST_F(ComboChoice, AVetoOrAnOperationForThatUserKeepsTheCurrentUser) {
  // With this property set the view refuses to be left. It is cleared again after the checks, so
  // that each refusal in this test has one cause.
  frame().GetActiveView()->setProperty("vetoLeaving", true);
  choose("Lou");
  EXPECT_EQ(current(), "Pat");
  EXPECT_EQ(frame().toolBar()->GetSelectedUserName(), "Pat");
  frame().GetActiveView()->setProperty("vetoLeaving", false);

  CUser* lou = nullptr;
  world.app().users().FindName("Lou", lou);
  ASSERT_NE(lou, nullptr);
  // In this message 1 begins an operation for the user with the given id and 2 ends it. The answer
  // 0 means that the frame accepted the beginning, without which the refusal below would have no
  // reason.
  ASSERT_EQ(frame().OnMessage(WM_DESK_SYNCNOTIFY, 1, lou->GetID()), 0);
  {
    MessageBoxScript boxes;
    boxes.expect("You cannot switch to Lou's account because Lou's files are in the Vexlink process.");
    choose("Lou");
  }
  EXPECT_EQ(current(), "Pat");
  EXPECT_EQ(frame().toolBar()->GetSelectedUserName(), "Pat");
  // The operation is ended before the archive step, so that the next refusal can come from archive
  // mode alone.
  frame().OnMessage(WM_DESK_SYNCNOTIFY, 2, lou->GetID());
  QCoreApplication::processEvents();

  // In archive mode the archive must be closed first: Cancel keeps the user.
  frame().SetArchiveMode(true, "/tmp/old.MPA");
  bool asked = false;
  onNextModal([&asked](QWidget* modal) {
    asked = dynamic_cast<shell::CCloseArchiveDlg*>(modal) != nullptr;
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  choose("Lou");
  EXPECT_TRUE(asked);
  EXPECT_EQ(current(), "Pat");
  EXPECT_EQ(frame().toolBar()->GetSelectedUserName(), "Pat");
  frame().SetArchiveMode(false, {});

  // The current user's name in another case is no choice at all.
  frame().toolBar()->AddUser("pat");
  // The list takes "pat" as a row of its own next to "Pat", which makes it possible to choose. An
  // empty filter on ":open" then shows that no module was opened again for it.
  world.takeTrace();
  choose("pat");
  EXPECT_EQ(current(), "Pat");
  EXPECT_TRUE(world.takeTrace().filter(":open").isEmpty());
}

// --- the status bar ---------------------------------------------------------------------

TEST(StatusBar, SavingFiveModulesStepsTheProgressFromZeroToFive) {
  ShellWorld world;
  // One test library is registered five times under different names and data files, mem1 with
  // M1.DAT up to mem5 with M5.DAT, so there are five modules to count.
  for (int i = 1; i <= 5; ++i)
    world.registerModule(QString("mem%1").arg(i), testModule("shelltestmemo"), QString("M%1.DAT").arg(i));
  world.addUser("Pat");
  ASSERT_TRUE(world.start());
  ASSERT_EQ(world.app().components().GetModuleCount(), 5);
  QProgressBar* progress = world.frame().progressBar()->progress();
  QList<int> values;
  QStringList messages;
  // valueChanged is sent when the value really changes, so a step reported twice appears once in
  // the list. The message is read inside the handler because it has gone back to "Ready" by the
  // time saving returns.
  QObject::connect(progress, &QProgressBar::valueChanged, progress, [&](int value) {
    values << value;
    messages << world.frame().messageText();
    // isHidden() asks for the bar's own state and does not depend on the frame being on screen.
    // The value 0 is left out because the bar may be set to it before it is shown.
    if (value > 0) EXPECT_FALSE(progress->isHidden());
  });
  ASSERT_TRUE(world.app().SaveAllData());
  EXPECT_EQ(values, (QList<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(progress->maximum(), 5);
  EXPECT_EQ(messages.value(0), "Saving:");
  EXPECT_TRUE(progress->isHidden());
  EXPECT_EQ(world.frame().messageText(), "Ready");
}

TEST(StatusBar, TheArchivePaneShowsItsPicture) {
  ShellWorld world;
  world.registerModule("memo", testModule("shelltestmemo"));
  world.addUser("Pat");
  ASSERT_TRUE(world.start());
  world.frame().resize(700, 400);
  world.frame().show();
  world.frame().SetArchiveMode(true, "/tmp/old.MPA");
  QCoreApplication::processEvents();
  // The pane exists while archive mode is on, so it is looked up after the switch. After the mode
  // ends, the same lookup must give null.
  QLabel* pane = world.frame().indicatorPane(shell::IDS_ARCHIVE_PANE);
  ASSERT_NE(pane, nullptr);
  const QImage picture = testsupport::renderWidget(world.frame().progressBar(), "shell_statusbar_archive");
  ASSERT_FALSE(picture.isNull());
  const QRect area = pane->geometry();
  // Counts the pixels of exactly one colour of the picture inside the pane. Asking for more than
  // 20 proves that it was drawn without tying the test to its precise shape.
  int box = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (picture.pixelColor(x, y) == QColor(192, 160, 96)) ++box;
  EXPECT_GT(box, 20);
  world.frame().SetArchiveMode(false, {});
  QCoreApplication::processEvents();
  EXPECT_EQ(world.frame().indicatorPane(shell::IDS_ARCHIVE_PANE), nullptr);
}

}  // namespace
