/*
 * Checks the key word block and the desktop options, which are kept in two places:
 * application-wide values in the settings store below kDesk, and a password flag in a small
 * xtrauser.dat in the user's own folder. Every options test makes a TestEnvironment first, then
 * writes through one side and reads through another. The root of the users' folders comes from the
 * Core\Path setting, so a test that needs its own root sets it before SetUser.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "deskcore/keywords.h"
#include "deskcore/options.h"
#include "platform/archive.h"
#include "platform/atomicfile.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "testsupport/testenv.h"

namespace {
const QString kDesk = QStringLiteral("Software\\Tredmark\\Skiff Desktop");

platform::SettingsStore& settings() { return platform::SettingsStore::instance(); }

// The caller owns the user. The tests hold it in a unique_ptr declared before the options object,
// so that the raw pointer given to SetUser outlives that object.
CUser* userIn(const QString& folder) {
  auto* u = new CUser;
  u->SetDirectory(folder);
  return u;
}
}  // namespace

TEST(KeyWords, TheBlockRunsFrom30000To30087WithItsRepeatedWords) {
  EXPECT_TRUE(KeyWord(29999).isNull());
  EXPECT_TRUE(KeyWord(30088).isNull());
  for (int i = 0; i < kKeyWordCount; ++i) {
    // The table has no gaps and stays in id order, so a word's index is its id less the first one:
    // 30046 sits at index 46.
    EXPECT_EQ(KeyWordStrings()[i].id, kFirstKeyWordId + static_cast<uint32_t>(i));
    EXPECT_FALSE(KeyWord(kFirstKeyWordId + i).isEmpty());
  }
  EXPECT_EQ(KeyWord(IDS_KW_TREDMARK), "Tredmark");
  EXPECT_EQ(KeyWord(IDS_KW_CORE), "Core");
  EXPECT_EQ(KeyWord(IDS_KW_PATH), "Path");
  EXPECT_EQ(KeyWord(IDS_KW_DESKTOPKEY), kDesk);
  EXPECT_EQ(KeyWord(IDS_KW_SOFTWARE), "Software\\");
  EXPECT_EQ(KeyWord(IDS_KW_ADDRESS), "address");
  EXPECT_EQ(KeyWord(IDS_KW_WEBADDRESS), "WebAddress");
  for (auto [a, b] : {std::pair{30007u, 30046u}, {30044u, 30075u}, {30066u, 30077u}, {30074u, 30081u}})
    EXPECT_EQ(KeyWord(a), KeyWord(b));
}

TEST(DesktopOptions, ConstructionAndAFirstStartWithEmptySettings) {
  testsupport::TestEnvironment env;
  CDesktopOptions o;
  EXPECT_EQ(o.IsPasswordRequired(), 0);
  EXPECT_EQ(o.IsConfirmOnDelete(), 1);
  EXPECT_EQ(o.IsAutoArchive(), 1);
  EXPECT_EQ(o.IsAlarmSet(), 0);
  EXPECT_EQ(o.IsShowingPrivate(), 0);
  EXPECT_EQ(o.GetWorkDayBegins(), 0);
  EXPECT_EQ(o.GetAlarmAdvance(), 5);

  // Moved off their defaults first, so the load has to put the defaults back and not merely leave
  // absent values alone: the advance goes from 9 to 5, its unit from 2 to 0.
  o.SetConfirmOnDelete(0);
  o.SetAutoArchive(0);
  o.SetAlarmAdvance(9);
  o.SetAlarmAdvUnit(2);
  o.LoadAppWideOptions();
  EXPECT_EQ(o.IsConfirmOnDelete(), 1);
  EXPECT_EQ(o.IsAutoArchive(), 1);
  // An empty store does not give the constructor's values: private items go from hidden to shown
  // here, and the work day's start from 0 to 8.
  EXPECT_EQ(o.IsShowingPrivate(), 1);
  EXPECT_EQ(o.IsAlarmSet(), 0);
  EXPECT_EQ(o.GetWorkDayBegins(), 8);
  EXPECT_EQ(o.GetWorkWeekBegins(), 0);
  EXPECT_EQ(o.GetAlarmAdvance(), 5);
  EXPECT_EQ(o.GetAlarmAdvUnit(), 0);
  EXPECT_EQ(o.GetStartupApp(), "");
  EXPECT_EQ(o.GetDataDir(), platform::dataHome());
}

TEST(DesktopOptions, AppWideValuesRoundTripThroughTheSettings) {
  testsupport::TestEnvironment env;
  CDesktopOptions o;
  // Each value differs from what a load from empty settings gives, such as 7 against 8 for the
  // work day, so one lost on the way would show in the second object.
  o.SetAutoArchive(0);
  o.SetConfirmOnDelete(0);
  o.SetStartupApp("Calbook");
  o.SetShowingPrivate(0);
  o.SetDataDir(env.desktopRoot());
  o.SetWorkDayBegins(7);
  o.SetWorkWeekBegins(1);
  o.SetAlarmSet(1);
  o.SetAlarmAdvance(15);
  o.SetAlarmAdvUnit(1);
  o.SaveAppWideOptions();
  EXPECT_EQ(settings().readInt(kDesk + "\\Preferences", "Archive", -1), 0);
  EXPECT_EQ(settings().readString(kDesk + "\\Preferences", "Startup"), "Calbook");
  EXPECT_EQ(settings().readString(kDesk + "\\Core", "Path"), env.desktopRoot());
  EXPECT_EQ(settings().readInt(kDesk + "\\Calbook", "AlarmTime", -1), 15);
  // The calendar's values are written in their fixed order.
  EXPECT_EQ(settings().valueNames(kDesk + "\\Calbook"),
            QStringList({"WorkDayBegins", "WorkWeekBegins", "AlarmOn", "AlarmTime", "AlarmUnit"}));
  EXPECT_EQ(settings().valueNames(kDesk + "\\Preferences"),
            QStringList({"Archive", "ConfirmDelete", "Startup", "Private"}));

  CDesktopOptions back;
  back.LoadAppWideOptions();
  EXPECT_EQ(back.IsAutoArchive(), 0);
  EXPECT_EQ(back.IsConfirmOnDelete(), 0);
  EXPECT_EQ(back.GetStartupApp(), "Calbook");
  EXPECT_EQ(back.IsShowingPrivate(), 0);
  EXPECT_EQ(back.GetDataDir(), env.desktopRoot());
  EXPECT_EQ(back.GetWorkDayBegins(), 7);
  EXPECT_EQ(back.GetWorkWeekBegins(), 1);
  EXPECT_EQ(back.IsAlarmSet(), 1);
  EXPECT_EQ(back.GetAlarmAdvance(), 15);
  EXPECT_EQ(back.GetAlarmAdvUnit(), 1);
}

TEST(DesktopOptions, ALongDataFolderIsReadWhole) {
  testsupport::TestEnvironment env;
  // Over 300 characters, well past the 259 that CRegistryData still reads, so the data folder must
  // not be read under that limit.
  const QString deep = env.desktopRoot() + "/" + QString(300, 'd');
  ASSERT_TRUE(settings().writeString(kDesk + "\\Core", "Path", deep));
  CDesktopOptions o;
  o.LoadAppWideOptions();
  EXPECT_EQ(o.GetDataDir(), deep);
}

TEST(DesktopOptions, PerUserFileSitsInTheUsersFolderUnderTheRoot) {
  testsupport::TestEnvironment env;
  std::unique_ptr<CUser> smith(userIn("SmithJ"));
  CDesktopOptions o;
  o.SetUser(smith.get());
  EXPECT_EQ(o.GetUserFile(), platform::dataHome() + "/SmithJ/xtrauser.dat")
      << "no Core\\Path: the data folder";
  for (const QString& root : {QStringLiteral("/srv/Desk"), QStringLiteral("/srv/Desk/")}) {
    ASSERT_TRUE(settings().writeString(kDesk + "\\Core", "Path", root));
    // SetUser again with the same user has to pick up the new root, and a root ending in a slash
    // must not double it.
    o.SetUser(smith.get());
    EXPECT_EQ(o.GetUserFile(), "/srv/Desk/SmithJ/xtrauser.dat");
  }
}

TEST(DesktopOptions, XtrauserFileIsSixBytesAndRoundTrips) {
  testsupport::TestEnvironment env;
  ASSERT_TRUE(settings().writeString(kDesk + "\\Core", "Path", env.desktopRoot()));
  ASSERT_TRUE(QDir().mkpath(env.desktopRoot() + "/Al"));
  std::unique_ptr<CUser> al(userIn("Al"));
  CDesktopOptions o;
  o.SetUser(al.get());
  o.SetPasswordRequired(1);
  ASSERT_TRUE(o.SavePerUserOptions());
  QByteArray bytes;
  ASSERT_TRUE(platform::readWholeFile(env.desktopRoot() + "/Al/xtrauser.dat", &bytes));
  // A length byte 01, the one character 31, then the flag as a four-byte number, low byte first: 1
  // + 1 + 4 = 6 bytes.
  EXPECT_EQ(bytes, QByteArray::fromHex("013101000000"));
  EXPECT_EQ(testsupport::permissionsOf(env.desktopRoot() + "/Al/xtrauser.dat"), 0600);

  // Constructing with a user already loads the file: there is no load call, and the flag would
  // otherwise be 0.
  CDesktopOptions back(al.get());
  EXPECT_EQ(back.IsPasswordRequired(), 1);
  EXPECT_TRUE(back.errorString().isEmpty());

  // The leading text is not looked at.
  ASSERT_TRUE(platform::writeFileAtomically(
      o.GetUserFile(), QByteArray::fromHex("03414243") + QByteArray::fromHex("00000000")));
  // The length byte 3 puts the number at offset 4, after the three letters; its value 0 turns the
  // flag off.
  back.LoadPerUserOptions();
  EXPECT_EQ(back.IsPasswordRequired(), 0);
}

TEST(DesktopOptions, MissingFileClearsThePasswordFlagButAnUnreadableOneKeepsItOn) {
  testsupport::TestEnvironment env;
  ASSERT_TRUE(settings().writeString(kDesk + "\\Core", "Path", env.desktopRoot()));
  std::unique_ptr<CUser> al(userIn("Al"));
  CDesktopOptions o;
  o.SetUser(al.get());
  o.SetPasswordRequired(1);
  // Neither the file nor its folder exists yet. That counts as no password and no error, so the
  // flag set above must be cleared.
  o.LoadPerUserOptions();
  EXPECT_EQ(o.IsPasswordRequired(), 0);
  EXPECT_TRUE(o.errorString().isEmpty());

  const QString file = env.desktopRoot() + "/Al/xtrauser.dat";
  ASSERT_TRUE(QDir().mkpath(env.desktopRoot() + "/Al"));
  // In turn: nothing at all, a text with no number after it, two of the number's four bytes, and a
  // length of 5 with three bytes left. The flag must end up on, since an unreadable file does not
  // show that no password is wanted.
  for (const QByteArray& damaged : {QByteArray(), QByteArray::fromHex("0131"),
                                    QByteArray::fromHex("01310100"), QByteArray::fromHex("05310100")}) {
    SCOPED_TRACE(damaged.toHex().toStdString());
    ASSERT_TRUE(platform::writeFileAtomically(file, damaged));
    o.SetPasswordRequired(0);
    o.LoadPerUserOptions();
    EXPECT_EQ(o.IsPasswordRequired(), 1);
    EXPECT_TRUE(o.errorString().contains(file)) << o.errorString().toStdString();
  }
  // Not a file at all.
  ASSERT_TRUE(QFile::remove(file));
  // A folder under the file's name exists but cannot be read as a file, so it must take the
  // unreadable path and not the missing one.
  ASSERT_TRUE(QDir().mkpath(file));
  o.SetPasswordRequired(0);
  o.LoadPerUserOptions();
  EXPECT_EQ(o.IsPasswordRequired(), 1);
  EXPECT_FALSE(o.errorString().isEmpty());
}

TEST(DesktopOptions, AUserFolderOutsideTheRootIsNeitherReadNorWritten) {
  testsupport::TestEnvironment env;
  // The root two levels down, and a folder "escaped" beside the top, where
  // "../../escaped" would lead.
  const QString root = env.root() + "/a/b";
  ASSERT_TRUE(QDir().mkpath(root));
  ASSERT_TRUE(QDir().mkpath(env.root() + "/escaped"));
  ASSERT_TRUE(settings().writeString(kDesk + "\\Core", "Path", root));
  const QString outside = env.root() + "/escaped/xtrauser.dat";
  ASSERT_TRUE(platform::writeFileAtomically(outside, QByteArray::fromHex("013100000000")));
  // The first climbs to the folder beside the top, the second to the root's parent, and the empty
  // name would put the file in the root itself.
  for (const QString& folder : {QStringLiteral("../../escaped"), QStringLiteral(".."), QString()}) {
    SCOPED_TRACE(folder.toStdString());
    std::unique_ptr<CUser> user(userIn(folder));
    user->SetName("Mallory");
    CDesktopOptions o;
    o.SetUser(user.get());
    EXPECT_TRUE(o.GetUserFile().isEmpty());
    EXPECT_TRUE(o.errorString().contains("Mallory")) << o.errorString().toStdString();
    // The file outside says "no password"; it must not be believed, nor written.
    o.LoadPerUserOptions();
    // A refused folder is not treated as a missing file, which would clear the flag: with no file
    // name to read, the load turns it on.
    EXPECT_EQ(o.IsPasswordRequired(), 1);
    o.SetPasswordRequired(0);
    EXPECT_FALSE(o.SavePerUserOptions());
    QByteArray bytes;
    ASSERT_TRUE(platform::readWholeFile(outside, &bytes));
    EXPECT_EQ(bytes, QByteArray::fromHex("013100000000"));
  }
  // A plain folder name goes on working after a refused one.
  ASSERT_TRUE(QDir().mkpath(root + "/Al"));
  std::unique_ptr<CUser> al(userIn("Al"));
  CDesktopOptions o;
  o.SetUser(al.get());
  EXPECT_EQ(o.GetUserFile(), root + "/Al/xtrauser.dat");
  EXPECT_TRUE(o.SavePerUserOptions());
}

TEST(DesktopOptions, SavingIntoAMissingFolderFailsQuietlyForTheSettings) {
  testsupport::TestEnvironment env;
  ASSERT_TRUE(settings().writeString(kDesk + "\\Core", "Path", env.desktopRoot()));
  std::unique_ptr<CUser> ghost(userIn("Ghost"));
  CDesktopOptions o;
  o.SetUser(ghost.get());
  o.SetAlarmAdvance(30);
  // The missing folder fails the call, yet the settings half is still written, and the save does
  // not create the folder.
  EXPECT_FALSE(o.SaveOptions());
  EXPECT_FALSE(QFileInfo::exists(env.desktopRoot() + "/Ghost"));
  EXPECT_EQ(settings().readInt(kDesk + "\\Calbook", "AlarmTime", -1), 30);
}

TEST(DesktopOptions, ASettingsBatchThatFailsMakesTheSaveFailWithItsReason) {
  testsupport::TestEnvironment env;
  // With no Core\Path the users' folders are in the data folder. A damaged settings file
  // refuses every change.
  ASSERT_TRUE(QDir().mkpath(env.dataHome() + "/Al"));
  const QByteArray damaged = "[K]\nV=b:0g\n";
  ASSERT_TRUE(platform::writeFileAtomically(platform::settingsFilePath(), damaged));
  std::unique_ptr<CUser> al(userIn("Al"));
  std::unique_ptr<CUser> ghost(userIn("Ghost"));

  CDesktopOptions o;
  o.SetUser(al.get());
  o.SetAlarmAdvance(30);
  EXPECT_FALSE(o.SaveOptions());
  EXPECT_TRUE(QFileInfo::exists(o.GetUserFile())) << "the per-user file is written all the same";
  EXPECT_TRUE(o.errorString().contains(platform::settingsFilePath())) << o.errorString().toStdString();

  // Both failing: each fault is told.
  CDesktopOptions both;
  both.SetUser(ghost.get());
  EXPECT_FALSE(both.SaveOptions());
  EXPECT_TRUE(both.errorString().contains("/Ghost/xtrauser.dat")) << both.errorString().toStdString();
  EXPECT_TRUE(both.errorString().contains(platform::settingsFilePath())) << both.errorString().toStdString();

  QByteArray bytes;
  ASSERT_TRUE(platform::readWholeFile(platform::settingsFilePath(), &bytes));
  EXPECT_EQ(bytes, damaged);
  ASSERT_TRUE(QFile::remove(platform::settingsFilePath()));
  // The same object still holds the 30, and the store recovers once the damaged file is gone, with
  // no restart.
  EXPECT_TRUE(o.SaveOptions()) << o.errorString().toStdString();
  EXPECT_EQ(settings().readInt(kDesk + "\\Calbook", "AlarmTime", -1), 30);
}
