// The log windows: the newest part of a log, bad files, the user choice.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QTest>

#include "deskcore/usermgr.h"
#include "testsupport/render.h"
#include "testsupport/testenv.h"
#include "uifixture.h"
#include "vexlink/ui/logdlgs.h"

using namespace vexlink::ui;
using vxuitest::addUser;
using vxuitest::writeFile;

namespace {

// Numbered lines of 40 characters each (39 and the line feed).
QByteArray numberedLines(int count) {
  QByteArray text;
  // Line i starts at offset 40 * i, which lets the tests work out the first line of a tail.
  // Numbers up to 999999 keep the six digits and with them the fixed length.
  for (int i = 0; i < count; ++i)
    text += QByteArray::number(i).rightJustified(6, '0') + QByteArray(33, '-') + '\n';
  return text;
}

}  // namespace

TEST(LogText, TheNewestCompleteLinesWithinTheLimit) {
  const QString shortText = QStringLiteral("a\nb\n");
  const QString lines = QString::fromLatin1(numberedLines(1000));  // 40,000 characters
  const QString oneLine(40000, QLatin1Char('x'));
  // Exactly the limit after a line feed: nothing more is cut.
  const QString onBoundary =
      QString(100, QLatin1Char('y')) + QLatin1Char('\n') + QString(kLogViewLimit, QLatin1Char('z'));
  // A text without a line feed in its tail has no complete line to start from, so its last
  // characters are shown as they are. In the last case the cut falls at offset 101, just behind
  // the line feed, so the whole run of z stays and nothing is dropped as a partial line.
  struct Case {
    const char* name;
    QString text;
    QString expected;
  } cases[] = {
      {"short", shortText, shortText},
      {"lines", lines, lines.mid(lines.indexOf(QLatin1Char('\n'), lines.size() - kLogViewLimit) + 1)},
      {"one long line", oneLine, oneLine.right(kLogViewLimit)},
      {"limit starts a line", onBoundary, onBoundary.right(kLogViewLimit)},
  };
  for (const Case& c : cases) {
    const QString shown = newestLogText(c.text);
    EXPECT_EQ(shown, c.expected) << c.name;
    EXPECT_LE(shown.size(), kLogViewLimit) << c.name;
  }
  const QString shown = newestLogText(lines);
  EXPECT_TRUE(shown.endsWith("000999" + QString(33, QLatin1Char('-')) + "\n"));
  EXPECT_TRUE(shown.startsWith("000181")) << "the first whole line within the last 32,767 characters";
}

TEST(LogText, AHugeFileIsReadFromItsTailAndBadBytesAreReplaced) {
  testsupport::TestEnvironment env;
  const QString path = env.path("big.log");
  // Several megabytes of old lines, then a line with bytes that are not UTF-8.
  QByteArray bytes = numberedLines(100000);
  // The bytes 0xFF and 0xFE occur nowhere in valid UTF-8, and each of them must become one
  // replacement character.
  bytes += "bad \xff\xfe bytes\n";
  writeFile(path, bytes);
  QString text;
  ASSERT_TRUE(readLogTail(path, &text));
  EXPECT_LE(text.size(), kLogViewLimit);
  EXPECT_TRUE(text.endsWith(QStringLiteral("bad \uFFFD\uFFFD bytes\n"))) << text.right(40).toStdString();
  EXPECT_TRUE(text.startsWith("099")) << "a whole line of the newest part";
  // A missing file is reported by the result, which keeps it apart from an empty log.
  EXPECT_FALSE(readLogTail(env.path("missing.log"), &text));
}

TEST(LogViewDlg, ShowsTheUsersLogAndFollowsTheUserChoiceIncludingProfiles) {
  testsupport::TestEnvironment env;
  CUserMgr users;
  users.SetDirectory(env.desktopRoot());
  CUser* pat = addUser(users, "Pat Doe", 4711);
  CUser* profile = addUser(users, "Office", 12);
  // The tab must come through to the list unchanged. No log is written for this user, and the last
  // choice below relies on that.
  addUser(users, "Lee\tTabbed", 4712);
  writeFile(userLogPath(users, *pat), "Pat's log\n");
  writeFile(userLogPath(users, *profile), "Office profile log\n");
  CLogViewDlg dlg(&users, pat);
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(dlg.ShownText(), "Pat's log\n");
  EXPECT_EQ(dlg.width(), 630);
  QWidget* edit = dlg.GetDlgItem(CLogTextDlg::kEditId);
  EXPECT_EQ(edit->x(), 5);
  EXPECT_EQ(edit->width(), 615);
  EXPECT_EQ(edit->font().family(), "Courier New");
  auto* combo = dlg.item<QComboBox>(CLogViewDlg::kUserComboId);
  ASSERT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->currentText(), "Pat Doe");
  EXPECT_EQ(combo->itemText(1), "Office (profile)");
  EXPECT_EQ(combo->itemText(2), "Lee\tTabbed");
  testsupport::renderWidget(&dlg, "vexlink_log_viewer");
  // Choosing the profile loads its log; a user without a log file shows why.
  combo->setCurrentIndex(1);
  // Qt does not send activated when the index is set by code, so the test sends it itself, after
  // the index is in place.
  emit combo->activated(1);
  EXPECT_EQ(dlg.User(), profile);
  EXPECT_EQ(dlg.ShownText(), "Office profile log\n");
  combo->setCurrentIndex(2);
  emit combo->activated(2);
  // The path in the middle depends on the test's directory, so only the two ends of the message
  // are compared.
  EXPECT_TRUE(dlg.ShownText().startsWith("The log file ")) << dlg.ShownText().toStdString();
  EXPECT_TRUE(dlg.ShownText().endsWith("Vexlink.Log cannot be found."));
}

TEST(LogViewDlg, FortyThousandCharactersShowTheNewestCompleteLines) {
  testsupport::TestEnvironment env;
  CUserMgr users;
  users.SetDirectory(env.desktopRoot());
  CUser* pat = addUser(users, "Pat Doe", 4711);
  writeFile(userLogPath(users, *pat), numberedLines(1000));
  CLogViewDlg dlg(&users, pat);
  ASSERT_TRUE(dlg.Create());
  // This is the same cut as in the text test, now taken through a file and the window.
  const QString shown = dlg.ShownText();
  EXPECT_TRUE(shown.startsWith("000181"));
  EXPECT_TRUE(shown.contains("000999"));
  EXPECT_LE(shown.size(), kLogViewLimit);
}
