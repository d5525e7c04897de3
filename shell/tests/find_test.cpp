// Find across modules: the search over every module (the shown one first), the list and
// its count, no hit, Enter without a selection, the last text and options, and the jump
// that switches to the hit's module.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "deskcore/keywords.h"
#include "platform/ui/dialog.h"
#include "platform/ui/view.h"
#include "shell/finddlg.h"
#include "shell/mainframe.h"
#include "shell/profile.h"
#include "shellworld.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"

namespace {

using shell::CGlobalFindDlg;
using shelltest::ShellWorld;
using shelltest::testModule;
using testsupport::MessageBoxScript;
using testsupport::onNextModal;

// Memo (shown) and First, with their memos.
class Find : public testing::Test {
 protected:
  // Registration order gives the module numbers that the hits carry: Memo is 0 and First is 1. The
  // memo files must be there before start(), which loads them. The takeTrace() at the end drops
  // the lines from start-up, so a test sees only what it caused.
  void SetUp() override {
    world.registerModule("memo", testModule("shelltestmemo"), "MEMO.DAT");
    world.registerModule("frst", testModule("shelltestprio0"), "FIRST.DAT");
    world.addUser("Pat");
    world.writeMemos(world.dataFile("Pat", "memo", "MEMO.DAT"), {"Shopping list", "Call Bo about the car"});
    world.writeMemos(world.dataFile("Pat", "memo", "FIRST.DAT"),
                     {"Apple pie recipe", "Buy paint", "pineapple and apples"});
    ASSERT_TRUE(world.start());
    world.frame().show();
    world.takeTrace();
  }
  shell::CMainFrame& frame() { return world.frame(); }
  QString shown() { return frame().GetActiveView() ? frame().GetActiveView()->objectName() : QString(); }
  // Enter in the text field starts the search, and the tests read the list and the count as soon
  // as this returns. It can be called again on the same dialog.
  static void search(QWidget* dialog, const QString& text) {
    // Focus goes only to the active window (the checks follow the focus).
    if (!dialog->isActiveWindow()) {
      dialog->activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
    }
    auto* edit = platform::findControl<QLineEdit>(dialog, CGlobalFindDlg::kFindWhatId);
    // Typing replaces a selection. Without this a second search would look for "applepaint"
    // instead of "paint".
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  static QString count(QWidget* dialog) {
    return platform::findControl<QLabel>(dialog, CGlobalFindDlg::kCountId)->text();
  }

  ShellWorld world;
};

TEST_F(Find, HitsOnlyInAModuleNotShownAndTheJumpSwitchesToIt) {
  ASSERT_EQ(shown(), "Memo");
  // The handler has to be set before OnCommand, which does not return until the dialog is closed.
  // An ASSERT that fails in it leaves only the lambda, not the test.
  onNextModal([](QWidget* modal) {
    auto* dialog = dynamic_cast<CGlobalFindDlg*>(modal);
    ASSERT_NE(dialog, nullptr);
    // The dialog opens without its list and grows once there are hits to show.
    EXPECT_TRUE(dialog->isShort());
    const int shortHeight = dialog->height();
    search(dialog, "apple");
    EXPECT_FALSE(dialog->isShort());
    EXPECT_GT(dialog->height(), shortHeight);
    // Without options the search ignores case and looks inside words, so "apple" finds "Apple pie
    // recipe". "pineapple and apples" holds the text twice but counts as one item. Neither of
    // Memo's two memos has it.
    EXPECT_EQ(count(dialog), "2 Item(s) found");
    ASSERT_EQ(dialog->m_wndResults.ResultCount(), 2);
    EXPECT_EQ(dialog->m_wndResults.GetResult(0).m_nModule, 1);
    EXPECT_EQ(dialog->m_wndResults.GetResult(0).m_strText, "Apple pie recipe");
    EXPECT_EQ(dialog->m_wndResults.GetResult(1).m_strText, "pineapple and apples");
    EXPECT_TRUE(dialog->m_wndResults.hasFocus());
    testsupport::renderWidget(dialog, "shell_find_hits");

    // A second search replaces the list and the count.
    search(dialog, "paint");
    EXPECT_EQ(count(dialog), "1 Item(s) found");
    ASSERT_EQ(dialog->m_wndResults.ResultCount(), 1);
    EXPECT_EQ(dialog->m_wndResults.GetResult(0).m_strText, "Buy paint");

    // Enter with the focus in the list goes to the selected hit.
    dialog->m_wndResults.setFocus();
    // No row is chosen here: the search itself leaves its first hit selected, and Enter takes that
    // one.
    QTest::keyClick(&dialog->m_wndResults, Qt::Key_Return);
  });
  frame().OnCommand(shell::ID_FIND, 0);
  // The switch is a posted command; the module shows the item once it is active.
  QCoreApplication::processEvents();
  EXPECT_EQ(shown(), "First");
  // The trace names the module, the item and, in brackets, the text that was searched for.
  EXPECT_TRUE(world.takeTrace().contains("First:goto Buy paint (paint)"));
}

TEST_F(Find, AHitInTheShownModuleComesFirstAndIsShownAtOnce) {
  // Memo read its file at start-up, so the new memo is found only after LoadAllData(). The trace
  // is emptied again to drop the lines of that reload.
  world.writeMemos(world.dataFile("Pat", "memo", "MEMO.DAT"), {"apple crumble"});
  ASSERT_TRUE(world.app().LoadAllData());
  world.takeTrace();
  onNextModal([](QWidget* modal) {
    auto* dialog = dynamic_cast<CGlobalFindDlg*>(modal);
    ASSERT_NE(dialog, nullptr);
    search(dialog, "apple");
    // One hit from Memo and two from First; Memo is the shown module, so its hit has row 0.
    ASSERT_EQ(dialog->m_wndResults.ResultCount(), 3);
    EXPECT_EQ(dialog->m_wndResults.GetResult(0).m_nModule, 0);
    QTest::mouseClick(platform::findControl<QPushButton>(dialog, CGlobalFindDlg::kGoToId), Qt::LeftButton);
  });
  frame().OnCommand(shell::ID_FIND, 0);
  // No events are processed first, unlike in the test above: the hit's module is already shown, so
  // the item has been reached when OnCommand returns.
  EXPECT_EQ(shown(), "Memo");
  EXPECT_TRUE(world.takeTrace().contains("Memo:goto apple crumble (apple)"));
}

TEST_F(Find, NoHitSaysSoAndEnterWithoutASelectionBeeps) {
  onNextModal([](QWidget* modal) {
    auto* dialog = dynamic_cast<CGlobalFindDlg*>(modal);
    ASSERT_NE(dialog, nullptr);
    {
      // This script covers the first search only; a new one further down counts the beep.
      MessageBoxScript boxes;
      boxes.expect("'kiwi' was not found.");
      search(dialog, "kiwi");
    }
    // The message box gives the activation back when it closes; that too arrives as an event.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    // With no hit the dialog stays short and the text is selected again, so the next word typed
    // replaces it.
    EXPECT_TRUE(dialog->isShort());
    EXPECT_EQ(count(dialog), "0 Item(s) found");
    auto* edit = platform::findControl<QLineEdit>(dialog, CGlobalFindDlg::kFindWhatId);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), "kiwi");
    EXPECT_FALSE(platform::findControl<QPushButton>(dialog, CGlobalFindDlg::kGoToId)->isEnabled());

    search(dialog, "apple");
    ASSERT_EQ(dialog->m_wndResults.ResultCount(), 2);
    // A search leaves its first hit selected, so both the selection and the current row have to be
    // cleared to get a list with nothing chosen. Row -1 means no current row.
    dialog->m_wndResults.clearSelection();
    dialog->m_wndResults.setCurrentRow(-1);
    dialog->m_wndResults.setEnabled(true);
    dialog->m_wndResults.setFocus();
    MessageBoxScript boxes;
    QTest::keyClick(&dialog->m_wndResults, Qt::Key_Return);
    // Enter beeps and leaves the dialog open. Escape must then close it, or OnCommand below would
    // not return.
    EXPECT_EQ(boxes.beeps().size(), 1u);
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  frame().OnCommand(shell::ID_FIND, 0);
  EXPECT_EQ(shown(), "Memo");
  EXPECT_TRUE(world.takeTrace().filter(":goto").isEmpty());
}

TEST_F(Find, TheLastTextStaysForTheRunAndTheOptionsInTheSettings) {
  onNextModal([](QWidget* modal) {
    // A click toggles the box, so this relies on it being clear when the dialog first opens.
    QTest::mouseClick(platform::findControl<QCheckBox>(modal, CGlobalFindDlg::kWholeWordId), Qt::LeftButton);
    search(modal, "paint");
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  frame().OnCommand(shell::ID_FIND, 0);
  // Each default is the opposite of the expected value: a missing entry would read as 0 here and
  // as 1 below, and fail. Leaving the dialog with Escape does not lose the options.
  EXPECT_EQ(shell::profile::readInt(IDS_KW_PREFERENCES, IDS_KW_MATCHWHOLEWORDS, 0), 1);
  EXPECT_EQ(shell::profile::readInt(IDS_KW_PREFERENCES, IDS_KW_MATCHCASE, 1), 0);
  onNextModal([](QWidget* modal) {
    EXPECT_EQ(platform::findControl<QLineEdit>(modal, CGlobalFindDlg::kFindWhatId)->text(), "paint");
    EXPECT_TRUE(platform::findControl<QCheckBox>(modal, CGlobalFindDlg::kWholeWordId)->isChecked());
    EXPECT_FALSE(platform::findControl<QCheckBox>(modal, CGlobalFindDlg::kMatchCaseId)->isChecked());
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  frame().OnCommand(shell::ID_FIND, 0);

  // After a restart the text is empty; the options come from the settings.
  world.stop();
  ASSERT_TRUE(world.start());
  onNextModal([](QWidget* modal) {
    EXPECT_EQ(platform::findControl<QLineEdit>(modal, CGlobalFindDlg::kFindWhatId)->text(), "");
    // There is nothing to search for while the text is empty, so Find cannot be pressed.
    EXPECT_FALSE(platform::findControl<QPushButton>(modal, CGlobalFindDlg::kFindId)->isEnabled());
    EXPECT_TRUE(platform::findControl<QCheckBox>(modal, CGlobalFindDlg::kWholeWordId)->isChecked());
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  world.frame().OnCommand(shell::ID_FIND, 0);
}

TEST_F(Find, AHitWhoseModuleIsGoneIsIgnored) {
  CGlobalFindInfo hit;
  // Only modules 0 and 1 exist, so 7 has no module behind it. GoToFound is called directly,
  // without the dialog.
  hit.m_nModule = 7;
  hit.m_lItemId = 1;
  frame().GoToFound(hit, "apple", 0, 0);
  // A switch would arrive as a posted command, so events are processed before checking that
  // nothing happened.
  QCoreApplication::processEvents();
  EXPECT_EQ(shown(), "Memo");
  EXPECT_TRUE(world.takeTrace().filter(":goto").isEmpty());
}

TEST_F(Find, WholeWordAndMatchCaseReachTheModules) {
  onNextModal([](QWidget* modal) {
    auto* dialog = dynamic_cast<CGlobalFindDlg*>(modal);
    QTest::mouseClick(platform::findControl<QCheckBox>(dialog, CGlobalFindDlg::kWholeWordId), Qt::LeftButton);
    search(dialog, "apple");
    // "pineapple" and "apples" hold the text only as part of a longer word.
    ASSERT_EQ(dialog->m_wndResults.ResultCount(), 1);  // not "pineapple and apples"
    EXPECT_EQ(dialog->m_wndResults.GetResult(0).m_strText, "Apple pie recipe");
    // Whole word stays checked, so both options now apply. The one hit left begins with a capital
    // A, which "apple" no longer matches.
    QTest::mouseClick(platform::findControl<QCheckBox>(dialog, CGlobalFindDlg::kMatchCaseId), Qt::LeftButton);
    {
      MessageBoxScript boxes;
      boxes.expect("'apple' was not found.");
      search(dialog, "apple");
    }
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  frame().OnCommand(shell::ID_FIND, 0);
}

}  // namespace
