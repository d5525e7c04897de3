/*
 * Exercises the registry-style front over the settings store: values go in through CRegistryData
 * and are read back through it, or straight from the store to see where they landed. The platform
 * id given at construction decides the layout, or makes the operations fail. An enumeration's
 * position lives in the object, so FindFirst or FindFirstString must come before the matching Next
 * calls, and a copy walks on by itself.
 */
#include <gtest/gtest.h>

#include "deskcore/registrydata.h"
#include "platform/settings.h"
#include "testsupport/testenv.h"

TEST(RegistryData, ValuesRoundTripBelowTheRoot) {
  testsupport::TestEnvironment env;
  CRegistryData reg(HKEY_CLASSES_ROOT);
  EXPECT_TRUE(reg.CreateKey("Word.Basic"));
  // A key just created cannot be opened while it holds no value; the same call gives a key further
  // down, once values are set.
  EXPECT_FALSE(reg.OpenKey("Word.Basic")) << "no value yet";
  ASSERT_TRUE(reg.SetValue("Word.Basic", "", QStringLiteral("/usr/bin/writer %1")));
  // The top bit is set, so a detour through a signed 32-bit number would show: widened to 64 bits
  // it would come back as 0xFFFFFFFFFFFFFFF0.
  ASSERT_TRUE(reg.SetValue("Word.Basic", "Count", 0xFFFFFFF0ul));
  QString text;
  EXPECT_TRUE(reg.QueryValue("Word.Basic", "", text));
  EXPECT_EQ(text, "/usr/bin/writer %1");
  unsigned long n = 0;
  EXPECT_TRUE(reg.QueryValue("Word.Basic", "Count", n));
  EXPECT_EQ(n, 0xFFFFFFF0ul);
  EXPECT_FALSE(reg.QueryValue("Word.Basic", "Missing", text));
  // Only a value of the asked kind counts.
  EXPECT_FALSE(reg.QueryValue("Word.Basic", "Count", text));
  EXPECT_FALSE(reg.QueryValue("Word.Basic", "", n));
  ASSERT_TRUE(reg.SetValue("Word.Basic", "Digits", QStringLiteral("42")));
  EXPECT_FALSE(reg.QueryValue("Word.Basic", "Digits", n));
  // This root's name becomes the first part of the stored path; keys under HKEY_CURRENT_USER are
  // stored with no prefix.
  EXPECT_EQ(platform::SettingsStore::instance().readString("HKEY_CLASSES_ROOT\\Word.Basic", ""),
            "/usr/bin/writer %1");
  CRegistryData::Key key = reg.OpenKey("Word.Basic");
  EXPECT_TRUE(key);
  EXPECT_TRUE(reg.CloseKey(key));
  EXPECT_FALSE(reg.CloseKey(key));

  // A text longer than the 260-byte buffer is not read.
  ASSERT_TRUE(reg.SetValue("Long", "v", QString(259, 'a')));
  EXPECT_TRUE(reg.QueryValue("Long", "v", text));
  ASSERT_TRUE(reg.SetValue("Long", "v", QString(260, 'a')));
  EXPECT_FALSE(reg.QueryValue("Long", "v", text));
}

TEST(RegistryData, EnumeratesSubkeysAndTextValuesOneAtATime) {
  testsupport::TestEnvironment env;
  CRegistryData reg;
  const QString base = "Software\\Tredmark\\Skiff Desktop";
  ASSERT_TRUE(reg.SetValue(base + "\\Core", "Path", QStringLiteral("/d")));
  ASSERT_TRUE(reg.SetValue(base + "\\Core", "VexlinkPath", QStringLiteral("/bin/vx")));
  ASSERT_TRUE(reg.SetValue(base + "\\Calbook", "AlarmOn", 1ul));
  QString name, value;
  EXPECT_FALSE(reg.FindNext(name)) << "no enumeration started";
  QStringList keys;
  // Names come in the order written, not sorted, and Core is listed once though two values were
  // set in it.
  for (int more = reg.FindFirst(base, name); more; more = reg.FindNext(name)) keys << name;
  EXPECT_EQ(keys, QStringList({"Core", "Calbook"}));
  EXPECT_FALSE(reg.FindNext(name)) << "the end ended it";

  QStringList pairs;
  for (int more = reg.FindFirstString(base + "\\Core", name, value); more;
       more = reg.FindNextString(name, value))
    pairs << name + "=" + value;
  EXPECT_EQ(pairs, QStringList({"Path=/d", "VexlinkPath=/bin/vx"}));
  // The number sits between texts, so the walk has to step over it and not stop there: Last must
  // still be found.
  ASSERT_TRUE(reg.SetValue(base + "\\Core", "Number", 5ul));
  ASSERT_TRUE(reg.SetValue(base + "\\Core", "Last", QStringLiteral("z")));
  pairs.clear();
  for (int more = reg.FindFirstString(base + "\\Core", name, value); more;
       more = reg.FindNextString(name, value))
    pairs << name + "=" + value;
  EXPECT_EQ(pairs, QStringList({"Path=/d", "VexlinkPath=/bin/vx", "Last=z"})) << "numbers are skipped";
  EXPECT_FALSE(reg.FindFirst(base + "\\Nothing", name));
}

TEST(RegistryData, WithoutAPlatformIdEveryOperationFails) {
  testsupport::TestEnvironment env;
  CRegistryData good;
  // Puts a readable value in place, so that the failed reads below come from the platform id and
  // not from an absent key.
  ASSERT_TRUE(good.SetValue("K", "v", QStringLiteral("x")));
  CRegistryData reg(HKEY_CURRENT_USER, CRegistryData::kNoPlatform);
  QString text, name;
  unsigned long n = 0;
  EXPECT_FALSE(reg.CreateKey("K"));
  EXPECT_FALSE(reg.OpenKey("K"));
  EXPECT_FALSE(reg.QueryValue("K", "v", text));
  EXPECT_FALSE(reg.QueryValue("K", "v", n));
  EXPECT_FALSE(reg.SetValue("K", "w", text));
  EXPECT_FALSE(reg.SetValue("K", "w", 1ul));
  EXPECT_FALSE(reg.FindFirst("", name));
  EXPECT_FALSE(reg.FindFirstString("K", name, text));
  EXPECT_FALSE(platform::SettingsStore::instance().contains("K", "w"));
}

TEST(RegistryData, OldPlatformKeepsValuesAsDefaultValuesOfSubkeys) {
  testsupport::TestEnvironment env;
  CRegistryData reg(HKEY_CURRENT_USER, CRegistryData::kPlatformWin32s);
  ASSERT_TRUE(reg.SetValue("K", "Number", 0xBEC4ul));
  ASSERT_TRUE(reg.SetValue("K", "Text", QStringLiteral("hello")));
  auto& s = platform::SettingsStore::instance();
  // Each value becomes a subkey's unnamed text, a number as eight hex digits: 0xBEC4 is kept as
  // 0000BEC4 and parsed back as hex.
  EXPECT_EQ(s.readString("K\\Number", ""), "0000BEC4");
  EXPECT_EQ(s.readString("K\\Text", ""), "hello");
  unsigned long n = 0;
  QString text, name;
  EXPECT_TRUE(reg.QueryValue("K", "Number", n));
  EXPECT_EQ(n, 0xBEC4ul);
  EXPECT_TRUE(reg.QueryValue("K", "Text", text));
  EXPECT_EQ(text, "hello");
  EXPECT_FALSE(reg.FindFirst("K", name)) << "no enumeration on the old platform";
  EXPECT_FALSE(reg.FindFirstString("K", name, text));
}

TEST(RegistryData, CopiesAreIndependent) {
  testsupport::TestEnvironment env;
  CRegistryData reg;
  ASSERT_TRUE(reg.SetValue("A\\B", "x", 1ul));
  ASSERT_TRUE(reg.SetValue("A\\C", "x", 1ul));
  QString name;
  ASSERT_TRUE(reg.FindFirst("A", name));
  // Copied while standing on B. Each object must then reach C on its own; with a shared position
  // the copy's step would leave nothing for the original.
  CRegistryData copy = reg;
  EXPECT_TRUE(copy.FindNext(name));
  EXPECT_EQ(name, "C");
  EXPECT_TRUE(reg.FindNext(name));
  EXPECT_EQ(name, "C");
}
