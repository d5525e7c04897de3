/*
 * Checks how COrvoEdit limits and filters what goes into it: typed keys, Ctrl+Tab, clicks and
 * pasted text. Lengths are counted in virtual characters, where a "\r\n" pair is one. The fixture
 * gives its tests a shown, focused multi-line field, while the last two tests call the static
 * helpers or build a single-line field of their own. Refusals are observed through
 * MessageBoxScript, which collects beeps and answers the truncation question, so it is created
 * before the input is sent.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

#include "deskcore/ui/orvoedit.h"
#include "testsupport/messageboxscript.h"
#include "uitest.h"

using deskcore_test::showActive;
using testsupport::MessageBoxScript;

namespace {

// The tests paste through the application's real clipboard, so its text is read before each test
// and put back afterwards.
class EditFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    edit.SetMultiLine(true);
    edit.resize(300, 120);
    ASSERT_TRUE(showActive(&edit));
    // Qt gives keyboard focus only inside the active window, so this follows showActive.
    edit.setFocus();
    savedClipboard = QApplication::clipboard()->text();
  }
  void TearDown() override { QApplication::clipboard()->setText(savedClipboard); }
  void paste(const QString& text) {
    QApplication::clipboard()->setText(text);
    edit.Paste();
  }
  COrvoEdit edit;
  QString savedClipboard;
};

}  // namespace

TEST_F(EditFixture, TypingStopsAtTheLimitCountingLineBreaksOnce) {
  MessageBoxScript boxes;
  QSignalSpy full(&edit, &COrvoEdit::fieldFull);
  edit.SetMaxChars(10);
  edit.SetWindowText("abc\r\ndefgh");
  EXPECT_EQ(edit.GetVirtualCharCount(), 9);
  edit.moveCursor(QTextCursor::End);
  // The text holds 3 + 1 + 5 = 9 virtual characters. The x makes 10 and fits; the y would be the
  // 11th, which gives the single beep and the single fieldFull signal.
  QTest::keyClicks(&edit, "xy");
  EXPECT_EQ(edit.GetWindowText(), "abc\r\ndefghx");
  EXPECT_EQ(boxes.beeps().size(), 1u);
  EXPECT_EQ(full.count(), 1);
  // Enter counts as one character too.
  QTest::keyClick(&edit, Qt::Key_Return);
  EXPECT_EQ(edit.GetWindowText(), "abc\r\ndefghx");
  // Backspace always works, and typing over a selection is allowed at the limit.
  QTest::keyClick(&edit, Qt::Key_Backspace);
  // Backspace brought the count from 10 to 9, so the line break now takes the last place although
  // it adds two characters to the window text.
  QTest::keyClick(&edit, Qt::Key_Return);
  EXPECT_EQ(edit.GetWindowText(), "abc\r\ndefgh\r\n");
  edit.selectAll();
  QTest::keyClicks(&edit, "z");
  EXPECT_EQ(edit.GetWindowText(), "z");
}

TEST_F(EditFixture, CtrlTabTypesATabUnlessTheFieldIsFull) {
  MessageBoxScript boxes;
  edit.SetMaxChars(3);
  edit.SetWindowText("ab");
  edit.moveCursor(QTextCursor::End);
  QTest::keyClick(&edit, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(edit.GetWindowText(), "ab\t");
  QTest::keyClick(&edit, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(edit.GetWindowText(), "ab\t");
  EXPECT_EQ(boxes.beeps().size(), 1u);
}

TEST_F(EditFixture, BlockedFieldRefusesTypingAndClicks) {
  MessageBoxScript boxes;
  edit.SetWindowText("fixed");
  edit.SetBlockMouse(1);
  edit.moveCursor(QTextCursor::End);
  QTest::keyClicks(&edit, "ab");
  QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit.GetWindowText(), "fixed");
  // One beep for each refused key press: a, b and Ctrl+V.
  EXPECT_EQ(boxes.beeps().size(), 3u);
  // A click neither moves the caret nor selects.
  edit.moveCursor(QTextCursor::End);
  // The point lies near the top left corner, by the start of the text, so a click that got through
  // would move the caret away from position 5.
  QTest::mouseClick(edit.viewport(), Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_EQ(edit.textCursor().position(), 5);
}

TEST_F(EditFixture, PasteTurnsFormFeedsIntoLineBreaksAndKeepsTheClipboard) {
  MessageBoxScript boxes;
  // A form feed at the very end adds no line break, but one at the start does. A bare "\n" reads
  // back as "\r\n".
  struct Case {
    QString clip, result;
  } cases[] = {
      {"Page1\fPage2", "Page1\r\nPage2"},
      {"Page1\fPage2\f", "Page1\r\nPage2"},
      {"\fPage", "\r\nPage"},
      {"one\ntwo", "one\r\ntwo"},
  };
  for (const Case& c : cases) {
    edit.SetWindowText("");
    paste(c.clip);
    EXPECT_EQ(edit.GetWindowText(), c.result) << c.clip.toStdString();
    EXPECT_EQ(QApplication::clipboard()->text(), c.clip);
  }
}

TEST_F(EditFixture, OverlongPasteIsCutAfterAsking) {
  // The third text counts 9 + 1 + 2 = 12. A limit of 10 keeps the nine letters and the whole
  // break; a limit of 9 leaves no room for the break. Answering no pastes nothing.
  struct Case {
    int limit;
    QString clip;
    int answer;
    QString result;
  } cases[] = {
      {10, "abcdefghijklmnopqrst", platform::IDYES, "abcdefghij"},
      {10, "abcdefghijklmnopqrst", platform::IDNO, ""},
      {10, "abcdefghi\r\njk", platform::IDYES, "abcdefghi\r\n"},
      {9, "abcdefghi\r\njk", platform::IDYES, "abcdefghi"},
  };
  for (const Case& c : cases) {
    // A fresh script for each case keeps the count of shown boxes to that one paste.
    MessageBoxScript boxes;
    boxes.expect("will be truncated to fit this field", c.answer);
    edit.SetMaxChars(c.limit);
    edit.SetWindowText("");
    paste(c.clip);
    EXPECT_EQ(edit.GetWindowText(), c.result) << c.limit << " " << c.clip.toStdString();
    EXPECT_EQ(boxes.shown().size(), 1u);
  }
  // Pasting over a selection counts what stays; with no room at all it beeps.
  MessageBoxScript boxes;
  boxes.expect("truncated", platform::IDYES);
  edit.SetMaxChars(5);
  edit.SetWindowText("12345");
  edit.moveCursor(QTextCursor::End);
  paste("678");
  EXPECT_EQ(edit.GetWindowText(), "12345");
  EXPECT_EQ(boxes.beeps().size(), 1u);
  // The five selected characters will be replaced, so the room is 5 - 0 = 5 and three letters fit.
  edit.selectAll();
  paste("abc");  // fits once the selection goes: no question
  EXPECT_EQ(edit.GetWindowText(), "abc");
}

TEST(OrvoEdit, FitPasteTextNeverSplitsALineBreak) {
  // Room is given in virtual characters, so a room of 1 still returns both characters of a "\r\n"
  // pair.
  struct Case {
    const char* text;
    int room;
    const char* fitted;
  } cases[] = {
      {"abcdefghi\r\njk", 10, "abcdefghi\r\n"},
      {"abcdefghi\r\njk", 9, "abcdefghi"},
      {"abc", 5, "abc"},
      {"abc", 0, ""},
      {"\r\n\r\n", 1, "\r\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(COrvoEdit::FitPasteText(c.text, c.room), c.fitted) << c.text << " " << c.room;
  EXPECT_EQ(COrvoEdit::GetVirtualCharCount(QString("a\r\nb\r\n")), 4);
  EXPECT_EQ(COrvoEdit::GetVirtualCharCount(QString()), 0);
}

TEST(OrvoEdit, SingleLineFieldLeavesEnterToTheDialogAndPastesOneLine) {
  COrvoEdit edit;
  ASSERT_TRUE(showActive(&edit));
  MessageBoxScript boxes;
  // The event is sent by hand so that its accepted flag can be read afterwards. A key event starts
  // out accepted, so false means the field ignored it, which is what lets Qt pass Enter on to a
  // parent.
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(&edit, &enter);
  EXPECT_FALSE(enter.isAccepted());
  EXPECT_EQ(edit.GetWindowText(), "");
  // There is no fixture here to restore the clipboard, so the test does it itself.
  const QString saved = QApplication::clipboard()->text();
  QApplication::clipboard()->setText("first\nsecond");
  edit.Paste();
  QApplication::clipboard()->setText(saved);
  EXPECT_EQ(edit.GetWindowText(), "first");
}
