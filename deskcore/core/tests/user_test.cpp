/*
 * Exercises CUser on its own, without a manager or a desktop folder: the 32-byte password buffer,
 * the permanent and temporary sync preference lists, and the byte layout that Serialize writes and
 * reads. Each test builds its own CUser, so no state passes between them. The setters run first
 * and the getters then show what was kept; the last test also feeds the written bytes to a second
 * CUser.
 */
#include <gtest/gtest.h>

#include "deskcore/user.h"
#include "platform/archive.h"

TEST(User, SetPasswordKeepsAtMostThirtyTwoBytesAndIgnoresEmptyLengths) {
  const QByteArray forty(40, 'p');
  struct Case {
    const char* what;
    const char* bytes;
    long length;
    long expectedLength;
    QByteArray expectedBuffer;
  } cases[] = {
      {"three bytes", "abc", 3, 3, QByteArray("abc") + QByteArray(29, '\0')},
      {"thirty-two", forty.constData(), 32, 32, QByteArray(32, 'p')},
      {"more than thirty-two is cut", forty.constData(), 40, 32, QByteArray(32, 'p')},
      {"null clears", nullptr, 5, 0, QByteArray(32, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CUser u;
    // Starting from a stored password makes leftovers visible: the null case has to wipe these two
    // bytes, and a null pointer clears whatever length comes with it.
    u.SetPassword("zz", 2);
    u.SetPassword(c.bytes, c.length);
    EXPECT_EQ(u.GetPasswordLength(), c.expectedLength);
    EXPECT_EQ(u.GetPassword(), c.expectedBuffer);
    EXPECT_EQ(u.IsPassword() != 0, c.expectedLength > 0);
  }
  // A length of 0 or less with bytes given changes nothing.
  for (long length : {0L, -4L}) {
    CUser u;
    u.SetPassword("xyz", 3);
    u.SetPassword("abc", length);
    EXPECT_EQ(u.GetPasswordLength(), 3);
    EXPECT_EQ(u.GetPassword().left(3), "xyz");
  }
  // A shorter password leaves no tail of the longer one behind.
  CUser u;
  u.SetPassword(forty.constData(), 32);
  u.SetPassword("ab", 2);
  EXPECT_EQ(u.GetPassword(), QByteArray("ab") + QByteArray(30, '\0'));
}

TEST(User, SyncPreferencesReplaceByCreatorAndKeepTheirOrder) {
  CUser u;
  const uint32_t date = 0x64617465, addr = 0x61646472, memo = 0x6D656D6F;
  EXPECT_EQ(u.SetPermSyncPreference(date, UserSyncSynchronize), 1);
  EXPECT_EQ(u.SetPermSyncPreference(addr, UserSyncDoNothing), 1);
  // The second value for the same creator overwrites the first entry in place, so the count stays
  // 2 and date keeps index 0.
  EXPECT_EQ(u.SetPermSyncPreference(date, UserSyncHandheldOverwritesDesktop), 1);
  ASSERT_EQ(u.GetPermSyncPreferenceCount(), 2);
  UserSyncAction action = UserSyncSynchronize;
  EXPECT_EQ(u.FindPermSyncPreference(date, action), 0);
  EXPECT_EQ(action, UserSyncHandheldOverwritesDesktop);
  EXPECT_EQ(u.FindPermSyncPreference(addr, action), 1);
  EXPECT_EQ(action, UserSyncDoNothing);
  // Set to a value that neither stored entry has, so a write on the failed search below would
  // show.
  action = UserSyncDesktopOverwritesHandheld;
  EXPECT_EQ(u.FindPermSyncPreference(memo, action), -1);
  EXPECT_EQ(action, UserSyncDesktopOverwritesHandheld) << "a miss leaves the action alone";

  // The temporary list is separate from the permanent one.
  EXPECT_EQ(u.FindTempSyncPreference(date, action), -1);
  u.SetTempSyncPreference(memo, UserSyncDesktopOverwritesHandheld);
  u.SetTempSyncPreference(date, UserSyncDoNothing);
  // Once memo is gone, date moves up from index 1 to index 0.
  u.RemoveTempSyncPreference(memo);
  u.RemoveTempSyncPreference(addr);  // not there: nothing happens
  ASSERT_EQ(u.GetTempSyncPreferenceCount(), 1);
  EXPECT_EQ(u.FindTempSyncPreference(date, action), 0);
  u.DeleteTempSyncPreferences();
  EXPECT_EQ(u.GetTempSyncPreferenceCount(), 0);
  EXPECT_EQ(u.GetPermSyncPreferenceCount(), 2);
  u.DeletePermSyncPreferences();
  EXPECT_EQ(u.GetPermSyncPreferenceCount(), 0);
}

TEST(User, SerializeWritesPermanentBeforeTemporaryAndReadsBack) {
  CUser u;
  u.SetID(0x1234);
  u.SetName(QStringLiteral("Zoë"));  // 8-bit text in the file
  u.SetDirectory("Zo");
  u.SetInstall(1);
  // Set before the permanent one, so the order in the file cannot simply follow the order of the
  // calls.
  u.SetTempSyncPreference(2, UserSyncDoNothing);
  u.SetPermSyncPreference(1, UserSyncDesktopOverwritesHandheld);
  platform::ArchiveWriter w;
  u.Serialize(w);
  // FFFF announces a new class, followed by schema 1, the name length 5 and the class name.
  // Numbers are little-endian, so 0x1234 is 34120000, and each text has a length byte in front.
  // Each list starts with a two-byte count. The second preference does not repeat its class name:
  // classes and objects share one running number (CUser class 1, its object 2, CUserSyncPreference
  // class 3), so 0380 is 0x8003, a reference to class 3.
  const QByteArray expected =
      QByteArray::fromHex("FFFF01000500") + "CUser" + QByteArray::fromHex("34120000") +
      QByteArray::fromHex("035A6FEB") + QByteArray::fromHex("025A6F") +
      QByteArray::fromHex("0100 00000000").replace(' ', "") + QByteArray::fromHex("0100FFFF01001300") +
      "CUserSyncPreference" + QByteArray::fromHex("0100000001000000") + QByteArray::fromHex("01000380") +
      QByteArray::fromHex("0200000003000000");
  EXPECT_EQ(w.data().toHex(' '), expected.toHex(' '));

  platform::ArchiveReader r(w.data());
  CUser back;
  ASSERT_TRUE(back.Serialize(r)) << r.errorString().toStdString();
  EXPECT_EQ(back.GetName(), QStringLiteral("Zoë"));
  EXPECT_EQ(back.GetID(), 0x1234u);
  UserSyncAction action{};
  EXPECT_EQ(back.FindPermSyncPreference(1, action), 0);
  EXPECT_EQ(action, UserSyncDesktopOverwritesHandheld);
  EXPECT_EQ(back.FindTempSyncPreference(2, action), 0);
  EXPECT_EQ(action, UserSyncDoNothing);

  // A damaged object leaves the user as it was.
  platform::ArchiveReader cut(w.data().left(20));
  // Twenty bytes end just after the folder's length byte, so the id and the name are still
  // complete when reading fails.
  EXPECT_FALSE(back.Serialize(cut));
  EXPECT_EQ(back.GetName(), QStringLiteral("Zoë"));
}
