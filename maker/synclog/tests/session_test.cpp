/*
 * Drives the log's session through its public calls and checks the files, permissions and handheld
 * text that come out. Every call works on one session shared by the whole process: opening it
 * clears the entries and the error count, setting a file writes what was held, and closing writes
 * any remainder. The spool tests play a crash by copying the spool aside, closing normally and
 * then putting the copy back for recovery.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "orvocmn/support.h"
#include "platform/settings.h"
#include "synclog/synclog.h"
#include "testsupport/testenv.h"

namespace {

// A file that cannot be opened reads as a marker text, so a missing log is never mistaken for an
// empty one.
QString readFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<missing>");
  return QString::fromUtf8(f.readAll());
}

struct SyncLog : ::testing::Test {
  testsupport::TestEnvironment env;
  void SetUp() override { platform::SettingsStore::resetInstance(); }
  void TearDown() override {
    // Some tests leave their session open. The session is a static that outlives the fixture, so
    // it is closed while env still exists; without a session the call just returns kLogFailed.
    LogCloseSession();
    platform::SettingsStore::resetInstance();
  }
};

}  // namespace

TEST_F(SyncLog, EntriesWaitForTheFileThenEachOperationIsAppended) {
  const QString file = env.path("desktop/PatD/Vexlink.Log");
  ASSERT_EQ(LogOpenSession(), 0u);
  LogWriteEntry("Vexlink operation started", -1, 1);
  LogWriteEntry("", 19, 0);
  LogWriteEntry("Expense", 20, 0);
  EXPECT_FALSE(QFile::exists(file));  // nothing written before the file is known
  ASSERT_EQ(LogSetFile(file), 0u);
  EXPECT_EQ(LogGetFile(), file);
  QString text = readFile(file);
  // Flag 1 appends two spaces and the date and time; only the century of the year is compared, as
  // the clock is real.
  EXPECT_TRUE(text.startsWith("Vexlink operation started  20")) << text.toStdString();
  EXPECT_TRUE(text.endsWith("\nOK Expense\n")) << text.toStdString();
  LogWriteEntry("After the file", -1, 0);
  // With the file known, an entry is flushed as it is added, so it can be read before the close.
  EXPECT_TRUE(readFile(file).endsWith("OK Expense\nAfter the file\n"));
  ASSERT_EQ(LogCloseSession(), 0u);

  ASSERT_EQ(LogOpenSession(), 0u);
  LogWriteEntry("Second operation", -1, 0);
  ASSERT_EQ(LogSetFile(file), 0u);
  LogCloseSession();
  // Opening again cleared the held entries, so the second operation adds only its own line after
  // the first one's.
  text = readFile(file);
  EXPECT_TRUE(text.contains("After the file\nSecond operation\n")) << text.toStdString();
  EXPECT_TRUE(text.startsWith("Vexlink operation started"));
}

TEST_F(SyncLog, HowEntriesAreWritten) {
  const QString file = env.path("log.txt");
  LogOpenSession();
  LogWriteEntry("", 19, 0);  // the manager starts a run: no line
  LogWriteEntry("", 20, 0);
  LogWriteEntry("-- Expense", -1, 0);
  LogWriteEntry("   - Could not copy:\n      Taxi", 13, 0);  // two lines
  // Trailing line breaks are chopped and one is put back, so this gives one line with its final
  // space kept.
  LogWriteEntry("Failed to initialize. return code = 5 \n", -1, 0);
  // The bell (0x07) turns into '?', while the carriage return is removed outright.
  LogWriteEntry("bell\a and\r\n", -1, 0);
  LogWriteEntry("Expense", 21, 0);
  LogSetFile(file);
  EXPECT_EQ(readFile(file),
            QString("-- Expense\n   - Could not copy:\n      Taxi\nFailed to initialize. return code = 5 \n"
                    "bell? and\nFAILED Expense\n"));
}

TEST_F(SyncLog, ErrorCountCountsWarningsAndFailuresOfTheSession) {
  LogOpenSession();
  EXPECT_EQ(LogErrorCount(), 0);
  struct Case {
    int code;
    bool counts;
  } cases[] = {
      {-1, false}, {19, false}, {20, false}, {0, true},  {8, true},
      {11, true},  {17, true},  {21, true},  {22, true}, {18, false},
  };
  // Follows the count entry by entry; it ends at 6, and 18 falls between the counted ranges.
  int expected = 0;
  for (const Case& c : cases) {
    LogWriteEntry("x", c.code, 0);
    if (c.counts) ++expected;
    EXPECT_EQ(LogErrorCount(), expected) << c.code;
  }
  LogCloseSession();
  LogOpenSession();
  EXPECT_EQ(LogErrorCount(), 0);
}

TEST_F(SyncLog, NoEntryIsLost) {
  // Closed with no file chosen: the default file in the desktop root.
  LogOpenSession();
  LogWriteEntry("kept", -1, 0);
  EXPECT_EQ(LogCloseSession(), 0u);
  const QString fallback = synclog::defaultLogFile();
  EXPECT_TRUE(fallback.startsWith(env.dataHome())) << fallback.toStdString();
  EXPECT_EQ(readFile(fallback), QString("kept\n"));

  // A file that cannot be written: the set fails, the entries stay, the close saves them.
  QFile blocker(env.path("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  LogOpenSession();
  LogWriteEntry("second", -1, 0);
  // The path runs through a regular file, so the append fails. The session still remembers the
  // path: the close tries it once more, then turns to the default file and returns 0.
  EXPECT_EQ(LogSetFile(env.path("blocker") + "/Vexlink.Log"), synclog::kLogFailed);
  EXPECT_EQ(LogCloseSession(), 0u);
  EXPECT_EQ(readFile(fallback), QString("kept\nsecond\n"));

  LogUseDefaultFile();  // no session
  EXPECT_EQ(LogWriteEntry("no session", -1, 0), synclog::kLogFailed);
  EXPECT_EQ(LogUseDefaultFile(), synclog::kLogFailed);
}

TEST_F(SyncLog, FormattedEntriesTakeOutsideTextOnlyAsArguments) {
  const QString file = env.path("f.log");
  LogOpenSession();
  const QByteArray handheldName = "Pat %s%n%x";
  // The format must be a compile-time constant; the name goes in as an argument, and its own %
  // signs are not scanned.
  LogAddFormattedEntry(-1, 0, "   User is  %s", handheldName);
  LogAddFormattedEntry(-1, 0, "Failed to initialize Vexlink Manager. return code = %d \n", 0x4003);
  LogSetFile(file);
  EXPECT_EQ(readFile(file),
            QString("   User is  Pat %s%n%x\nFailed to initialize Vexlink Manager. return code = 16387 \n"));
}

TEST_F(SyncLog, HandheldText) {
  char buffer[2048];
  EXPECT_EQ(LogReadHandheldText(buffer, sizeof buffer), synclog::kLogFailed);  // no session
  LogOpenSession();
  LogWriteEntry("Vexlink started", -1, 1);
  LogWriteEntry("", 19, 0);
  LogWriteEntry("", 20, 0);
  LogWriteEntry("   - a warning", 3, 0);
  LogWriteEntry("Caf\xc3\xa9", 20, 0);
  LogWriteEntry("Backup", 21, 0);
  // Needs no log file: the text is built from the held entries, taking success, failure and flag 1
  // entries, so the warning with code 3 is passed over.
  ASSERT_EQ(LogReadHandheldText(buffer, sizeof buffer), 0u);
  const QByteArray text(buffer);
  EXPECT_TRUE(text.startsWith("Vexlink started  20")) << text.constData();
  EXPECT_TRUE(text.endsWith("\nOK Caf\xe9\nFAILED Backup\n")) << text.constData();  // Windows-1252
  EXPECT_FALSE(text.contains("warning"));

  // Only whole lines fit; the start of the operation is kept.
  const int room = int(text.indexOf("FAILED")) + 3;
  std::fill(buffer, buffer + sizeof buffer, 'X');
  // Room ends 3 bytes into the FAILED line. One byte is kept for the NUL, so that line does not
  // fit and is dropped whole.
  ASSERT_EQ(LogReadHandheldText(buffer, room), 0u);
  EXPECT_EQ(QByteArray(buffer), text.left(text.indexOf("FAILED")));
  // The first byte past the given size keeps its filler.
  EXPECT_EQ(buffer[room], 'X');
  // When not even the first line fits it is cut instead: size 4 gives 3 characters and the NUL.
  ASSERT_EQ(LogReadHandheldText(buffer, 4), 0u);
  EXPECT_EQ(QByteArray(buffer), QByteArray("Vex"));
  EXPECT_EQ(LogReadHandheldText(nullptr, 10), synclog::kLogFailed);
  EXPECT_EQ(LogReadHandheldText(buffer, 0), synclog::kLogFailed);
}

// The log tells what a user synchronised: its file is 0600 and a folder made for it
// 0700, whatever the umask.
TEST_F(SyncLog, TheLogIsPrivate) {
  const QString file = env.root() + "/users/PatD/Vexlink.Log";
  // This mask leaves read permission to group and others, so a file or folder made with wider
  // modes would show it below.
  const mode_t oldMask = ::umask(022);
  ASSERT_EQ(LogOpenSession(), 0u);
  LogWriteEntry("Vexlink operation started", -1, 0);
  ASSERT_EQ(LogSetFile(file), 0u);
  LogWriteEntry("appended", -1, 0);
  LogCloseSession();
  ::umask(oldMask);
  EXPECT_EQ(testsupport::permissionsOf(file), 0600);
  EXPECT_EQ(testsupport::permissionsOf(env.root() + "/users"), 0700);
  EXPECT_EQ(testsupport::permissionsOf(env.root() + "/users/PatD"), 0700);
  EXPECT_TRUE(readFile(file).endsWith("appended\n"));
}

TEST_F(SyncLog, ASpoolLeftByAnEndedProgramGoesToItsLogWithTheRunningConduit) {
  // The user's log in the desktop root: a spool may name only a log of this root.
  const QString file = QDir(orvocmn::desktopRoot()).filePath("PatD/Vexlink.Log");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
  ASSERT_EQ(LogOpenSession(), 0u);
  const QString spool = synclog::spoolFile();
  EXPECT_TRUE(QFile::exists(spool));
  EXPECT_EQ(QFile(spool).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
  LogWriteEntry("Vexlink operation started", -1, 1);
  // Only writes a marker into the spool; the session itself still has no file.
  LogSpoolTarget(file);
  LogMarkConduit(QStringLiteral("Memo"));
  LogWriteEntry("a line of the memo conduit", -1, 0);
  // The program ends here: its spool is all that is left.
  QFile::copy(spool, spool + ".kept");
  EXPECT_EQ(LogRecoverSpool(), 0) << "a session still open is not recovered";
  // With no file set, this writes the entries to the default log and removes the spool.
  LogCloseSession();
  EXPECT_FALSE(QFile::exists(spool));
  // Whatever the log holds afterwards can then only come from the recovery.
  QFile::remove(file);
  QFile::rename(spool + ".kept", spool);

  QString recovered;
  EXPECT_EQ(LogRecoverSpool(&recovered), 1);
  EXPECT_EQ(recovered, QFileInfo(file).absoluteFilePath());
  const QString text = readFile(file);
  EXPECT_TRUE(text.startsWith("Vexlink operation started")) << text.toStdString();
  // The marker lines for file and conduit are read but not copied, so the closing line follows the
  // last entry directly.
  EXPECT_TRUE(text.contains("a line of the memo conduit\nConduit 'Memo' ended Vexlink Manager abnormally.\n"))
      << text.toStdString();
  EXPECT_FALSE(QFile::exists(spool));
  EXPECT_EQ(LogRecoverSpool(), 0);
}

TEST_F(SyncLog, ASpoolWithoutAFileGoesToTheDefaultLog) {
  ASSERT_EQ(LogOpenSession(), 0u);
  const QString spool = synclog::spoolFile();
  LogWriteEntry("started", -1, 0);
  QFile::copy(spool, spool + ".kept");
  LogCloseSession();
  // The normal close has just put "started" here too; left in place, it would appear twice in the
  // exact comparison below.
  QFile::remove(synclog::defaultLogFile());
  QFile::rename(spool + ".kept", spool);
  // No marker names a file or a conduit, so recovery picks the default log and the general closing
  // line.
  EXPECT_EQ(LogRecoverSpool(), 1);
  EXPECT_EQ(readFile(synclog::defaultLogFile()),
            "started\nVexlink Manager ended abnormally during a Vexlink operation.\n");
}
