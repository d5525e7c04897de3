// The mail settings in sync.ini: the not-set-up warning, reading, the one-batch save, and
// a store that cannot be read.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "mailconduit/mailsettings.h"
#include "maildir/scrambler.h"
#include "platform/settings.h"
#include "synclog/synclog.h"
#include "testsupport/filesizelimit.h"
#include "testsupport/testenv.h"

namespace mailconduit {
namespace {

// Each test works on its own folder tree with a real sync.ini and log file, and checks what the
// settings class leaves in both.
class MailSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    // The settings store is shared by the process. Without the reset a test could go on using the
    // store of the previous one.
    platform::SettingsStore::resetInstance();
    // This also creates the user's folder above it, which writeIni needs because opening a file
    // doesn't create folders.
    QDir().mkpath(conduitFolder);
    LogOpenSession();
    LogSetFile(env.path("log/Vexlink.Log"));
  }
  void TearDown() override { LogCloseSession(); }
  // Closes the session so that everything is in the file before reading, then opens it again,
  // because the test may go on logging and TearDown closes a session.
  QString log() {
    LogCloseSession();
    QFile f(env.path("log/Vexlink.Log"));
    const QString text = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    LogOpenSession();
    LogSetFile(env.path("log/Vexlink.Log"));
    return text;
  }
  // Replaces the whole file. The file object closes at the end of the function, so the text is on
  // disk before the next Load.
  void writeIni(const QByteArray& text) {
    QFile f(user + "/sync.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  QString ini() {
    QFile f(user + "/sync.ini");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  testsupport::TestEnvironment env;
  // Cutting the last two characters removes "/x" and leaves the user's folder. The members depend
  // on each other in this order: env, then user, then conduitFolder.
  QString user = env.path("root/Pat/x").chopped(2);
  QString conduitFolder = user + "/Mail/";
};

// The mark that silences the warning lives in sync.ini. With no such file there is nowhere to keep
// it, so each of the two loads warns.
TEST_F(MailSettings, WithoutSyncIniTheWarningComesEveryTime) {
  for (int operation = 0; operation < 2; ++operation) {
    CMailSettings s;
    EXPECT_EQ(s.Load(conduitFolder), CMailSettings::kNotSetUp);
    EXPECT_FALSE(s.storeFailed());
    EXPECT_FALSE(QFile::exists(user + "/sync.ini")) << "the warning mark makes no sync.ini";
  }
  EXPECT_EQ(log().count("Your Orvo Mail is not properly configured"), 2);
}

TEST_F(MailSettings, AnEmptySystemIsWarnedOnce) {
  writeIni("[Mail]\nInterface=s:mapi32\n");
  CMailSettings first;
  EXPECT_EQ(first.Load(conduitFolder), CMailSettings::kNotSetUp);
  CMailSettings second;
  // The first load wrote the mark, so the second answers 0 although System is still empty. A
  // result of 0 therefore doesn't promise a mail system name.
  EXPECT_EQ(second.Load(conduitFolder), 0);
  EXPECT_TRUE(second.System.isEmpty());
  const QString text = log();
  EXPECT_EQ(text.count("-- Mail"), 1);
  EXPECT_EQ(text.count("not properly configured"), 1);
  EXPECT_TRUE(ini().contains("WarnedUnconfigured=s:1"));
}

TEST_F(MailSettings, ValuesAreReadAndThePasswordUnscrambled) {
  // The same store that Load uses is given to the scrambler, so the text written here is in the
  // form Load can turn back.
  const maildir::MailPasswordScrambler scrambler(platform::SettingsStore::instance());
  writeIni(
      QStringLiteral("[Mail]\nSystem=s:Maildir store\nInterface=s:MAPI32\nUserAccount=s:pat\nProfile=s:Work\n"
                     "Password=s:%1\nPostOffice=s:/po\nGateway=s:gw\nUnknownWord=s:x\n")
          .arg(scrambler.scramble("s3cret"))
          .toUtf8());
  CMailSettings s;
  ASSERT_EQ(s.Load(conduitFolder), 0);
  EXPECT_EQ(s.System, "Maildir store");
  EXPECT_EQ(s.Interface, "MAPI32");
  EXPECT_EQ(s.UserAccount, "pat");
  EXPECT_EQ(s.Profile, "Work");
  EXPECT_EQ(s.Password, "s3cret");
  EXPECT_EQ(s.PostOffice, "/po");
  EXPECT_EQ(s.Gateway, "gw");
  EXPECT_FALSE(log().contains("s3cret"));
  // The new file has no warning mark, so a System value that reads as empty leads to the
  // not-set-up answer again.
  writeIni("[Mail]\nSystem=s:" + QByteArray(300, 'x') + "\nPassword=s:not scrambled\n");
  CMailSettings longValue;
  EXPECT_EQ(longValue.Load(conduitFolder), CMailSettings::kNotSetUp) << "an over-long value reads as empty";
  EXPECT_TRUE(longValue.Password.isEmpty()) << "a password not in the stored form reads as empty";
}

TEST_F(MailSettings, SaveEmptiesNotApplicableInOneBatch) {
  writeIni(
      "[Mail]\nSystem=s:Mail\nInterface=s:mapi32\nPostOffice=s:Not Applicable\nGateway=s:Not Applicable\n");
  CMailSettings s;
  ASSERT_EQ(s.Load(conduitFolder), 0);
  s.Profile = "Not Applicable";
  s.Password = "pw";
  // Save also changes the object: placeholder values are emptied in the members, not just in the
  // file, so both agree afterwards.
  ASSERT_EQ(s.Save(), 0);
  EXPECT_TRUE(s.PostOffice.isEmpty());
  EXPECT_TRUE(s.Profile.isEmpty());
  const QString text = ini();
  EXPECT_FALSE(text.contains("Not Applicable"));
  // The password is stored in its scrambled form, which begins with #. As the file holds it, only
  // the owner may read or write it.
  EXPECT_TRUE(text.contains("Password=s:#"));
  EXPECT_EQ(testsupport::permissionsOf(user + "/sync.ini"), 0600);
  s.System = "Changed";
  {
    // No file can grow past 16 bytes inside this block, so writing the section fails as on a full
    // disk. The block ends the limit before the file is read back.
    testsupport::FileSizeLimit diskFull(16);
    EXPECT_EQ(s.Save(), -1);
  }
  EXPECT_EQ(ini(), text) << "a failed save leaves the section whole";
}

// The return value is non-zero for both conditions, so storeFailed() tells them apart. The error
// names the file, and the not-set-up warning must stay out of the log.
TEST_F(MailSettings, AStoreThatCannotBeReadIsToldApartFromNotSetUp) {
  writeIni("[Mail\nSystem=s:broken");
  CMailSettings s;
  const int r = s.Load(conduitFolder);
  EXPECT_NE(r, 0);
  EXPECT_TRUE(s.storeFailed());
  EXPECT_TRUE(s.storeError().contains("sync.ini")) << s.storeError().toStdString();
  EXPECT_FALSE(log().contains("not properly configured"));
}

// The last folder name is removed whether or not the path ends in a slash, and the result ends in
// one either way, so a file name can be appended directly.
TEST(MailSettingsFolder, TheUsersFolderFromTheConduitsFolder) {
  EXPECT_EQ(CMailSettings::settingsFolder("/root/Pat/Mail/"), "/root/Pat/");
  EXPECT_EQ(CMailSettings::settingsFolder("/root/Pat/Mail"), "/root/Pat/");
}

}  // namespace
}  // namespace mailconduit
