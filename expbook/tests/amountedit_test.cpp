// The amount field under real keys and pastes: digits and one separator of the user's
// currency format, pastes cut to their leading run of digits and separators, a paste
// too long for the field asked about, and the clipboard always left as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLocale>
#include <QMimeData>
#include <QTest>

#include "expbook/amountedit.h"
#include "expbook/expenseclip.h"
#include "testsupport/messageboxscript.h"

namespace {

struct LocaleScope {
  explicit LocaleScope(const char* name) { QLocale::setDefault(QLocale(name)); }
  ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};

TEST(AmountEdit, TypedCharactersTakeDigitsAndOneSeparator) {
  const struct {
    const char* locale;
    const char* start;
    int selFrom, selTo;  // -1: caret at the end
    const char* typed;
    const char* result;
    size_t beeps;
  } cases[] = {
      {"en_US", "", -1, -1, "12.5", "12.5", 0},
      {"en_US", "12.5", -1, -1, ".", "12.5", 1},  // a second separator
      {"en_US", "12.5", 2, 3, ".", "12.5", 0},    // the selected one is replaced
      {"en_US", "12.5", 2, 3, "7", "1275", 0},
      {"en_US", "", -1, -1, "a-1", "1", 2},   // letters and signs beep
      {"de_DE", "", -1, -1, "3.5", "35", 1},  // "." is no separator there
      {"de_DE", "", -1, -1, "3,5", "3,5", 0},
      {"de_DE", "3,5", -1, -1, ",", "3,5", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.start + " + " + c.typed);
    LocaleScope locale(c.locale);
    CAmountEdit edit;
    edit.SetMaxChars(10);
    edit.SetWindowText(c.start);
    QTextCursor cursor = edit.textCursor();
    if (c.selFrom >= 0) {
      cursor.setPosition(c.selFrom);
      cursor.setPosition(c.selTo, QTextCursor::KeepAnchor);
    } else {
      cursor.movePosition(QTextCursor::End);
    }
    edit.setTextCursor(cursor);
    testsupport::MessageBoxScript boxes;
    QTest::keyClicks(&edit, c.typed);
    EXPECT_EQ(edit.GetWindowText(), c.result);
    EXPECT_EQ(boxes.beeps().size(), c.beeps);
  }
}

TEST(AmountEdit, APasteKeepsTheLeadingNumberAndLeavesTheClipboardAsItWas) {
  LocaleScope locale("en_US");
  const struct {
    const char* clip;
    int limit;
    const char* start;
    int answer;  // 0: no question expected
    const char* result;
    size_t beeps;
  } cases[] = {
      {"12.50 EUR", 7, "", 0, "12.50", 0},
      {"EUR 12", 7, "", 0, "", 0},      // letters first: nothing, no sound
      {"1.2.3", 7, "", 0, "1.2.3", 0},  // several separators go in
      {"123456789", 7, "", platform::IDYES, "1234567", 0},
      {"123456789", 7, "", platform::IDNO, "", 0},
      {"99", 7, "1234567", 0, "1234567", 1},  // no room
      {"5", 0, "", 0, "", 1},                 // no limit: every paste beeps
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.clip) + " into '" + c.start + "'");
    auto* data = new QMimeData;
    data->setText(c.clip);
    data->setData(expbook::kExpenseClipMimeType, QByteArray("block", 5));
    QGuiApplication::clipboard()->setMimeData(data);
    CAmountEdit edit;
    edit.SetMaxChars(c.limit);
    edit.SetWindowText(c.start);
    edit.moveCursor(QTextCursor::End);
    testsupport::MessageBoxScript boxes;
    if (c.answer) boxes.expect("will be truncated to fit this field", c.answer);
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.GetWindowText(), c.result);
    EXPECT_EQ(boxes.beeps().size(), c.beeps);
    const QMimeData* after = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->text(), c.clip);
    EXPECT_EQ(after->data(expbook::kExpenseClipMimeType), QByteArray("block", 5));
  }
}

}  // namespace
