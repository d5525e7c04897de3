/*
 * Exercises the settings calls from a written value to what comes back in the caller's variables,
 * with absent, mistyped, oversized and damaged data among the cases. Each test sets up a
 * TestEnvironment before it touches the process-wide store. Checks often pair the returned code
 * with the output left behind, because a call that fails may still deliver a default or the size
 * needed.
 */
#include "platform/settings.h"
#include "orvocmn/orvocmn.h"
#include "orvocmn/support.h"
#include "testsupport/testenv.h"

#include <gtest/gtest.h>
#include <QFile>
#include <cstring>
#include <string>

namespace {

const QString kRoot = QStringLiteral("Software\\Tredmark\\Skiff Desktop");

// A buffer with guard bytes after the room handed to the call, to catch overruns.
struct GuardedBuffer {
  // A room of 10 gives 26 bytes of '#', and the last 16 must survive the call.
  explicit GuardedBuffer(uint32_t room) : room(room), bytes(room + 16, '#') {}
  char* data() { return bytes.data(); }
  bool guardIntact() const { return bytes.substr(room) == std::string(16, '#'); }
  // Reads up to the first zero byte, so a call that forgets the terminator shows up as '#'
  // characters in the text.
  std::string text() const { return std::string(bytes.c_str()); }
  uint32_t room;
  std::string bytes;
};

TEST(CmnSettings, IntAndStringRoundTripThroughTheStore) {
  testsupport::TestEnvironment env;
  EXPECT_EQ(CmnWriteSettingInt("Calbook", "WorkWeekBegins", 1), kCmnOk);
  EXPECT_EQ(CmnWriteSettingString("Core", "Path", "/home/ann/Orvo"), kCmnOk);
  EXPECT_EQ(CmnWriteSettingInt("Vexlink Manager", "RequiredDiskspace", -7), kCmnOk);

  int32_t v = 0;
  EXPECT_EQ(CmnReadSettingInt("Calbook", "WorkWeekBegins", &v, 0), kCmnOk);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(CmnReadSettingInt("Vexlink Manager", "RequiredDiskspace", &v, 0), kCmnOk);
  EXPECT_EQ(v, -7);

  char buf[261];
  // The size goes in as the room and comes back as the bytes used: 14 characters and the
  // terminator make 15.
  uint32_t size = sizeof buf;
  EXPECT_EQ(CmnReadSettingString("Core", "Path", buf, &size, ""), kCmnOk);
  EXPECT_STREQ(buf, "/home/ann/Orvo");
  EXPECT_EQ(size, std::strlen("/home/ann/Orvo") + 1);

  // The values sit where other programs of the suite look for them.
  platform::SettingsStore& s = platform::SettingsStore::instance();
  // The default of -1 differs from the written 1, so a value stored under another key fails the
  // check.
  EXPECT_EQ(s.readInt(kRoot + "\\Calbook", "WorkWeekBegins", -1), 1);
  EXPECT_EQ(s.readString(kRoot + "\\Core", "Path"), "/home/ann/Orvo");
}

TEST(CmnSettings, AbsentValuesGiveTheDefault) {
  testsupport::TestEnvironment env;
  // 99 is not the default asked for below, so the check proves that the call wrote to v.
  int32_t v = 99;
  EXPECT_EQ(CmnReadSettingInt("Preferences", "Private", &v, 1), kCmnOk);
  EXPECT_EQ(v, 1);
  char buf[261] = "junk";
  EXPECT_EQ(CmnReadSettingString("Core", "Path", buf, 261, "\\"), kCmnOk);
  EXPECT_STREQ(buf, "\\");
  EXPECT_EQ(CmnReadSettingString("Core", "Path", buf, 261, nullptr), kCmnOk);
  EXPECT_STREQ(buf, "");
}

TEST(CmnSettings, TextWhereANumberIsAskedGivesTheDefaultAndWrongType) {
  testsupport::TestEnvironment env;
  ASSERT_EQ(CmnWriteSettingString("Calbook", "AlarmTime", "soon"), kCmnOk);
  ASSERT_EQ(CmnWriteSettingString("Vexlink Manager", "PrimaryPC", "2"), kCmnOk);
  int32_t v = 0;
  // The error does not withhold the default: v goes from 0 to 5 although the call reports the
  // wrong type.
  EXPECT_EQ(CmnReadSettingInt("Calbook", "AlarmTime", &v, 5), kCmnWrongType);
  EXPECT_EQ(v, 5);
  // A text of digits is a number to a reader that asks for one.
  EXPECT_EQ(CmnReadSettingInt("Vexlink Manager", "PrimaryPC", &v, 5), kCmnOk);
  EXPECT_EQ(v, 2);
}

TEST(CmnSettings, ANumberWhereTextIsAskedGivesWrongType) {
  // The notifier scan skips values that are numbers, not texts of digits.
  testsupport::TestEnvironment env;
  ASSERT_EQ(CmnWriteSettingInt("Vexlink Manager", "Notifier1", 123), kCmnOk);
  ASSERT_EQ(CmnWriteSettingString("Vexlink Manager", "Notifier2", "123"), kCmnOk);
  char buf[32] = "untouched";
  EXPECT_EQ(CmnReadSettingString("Vexlink Manager", "Notifier1", buf, sizeof buf, ""), kCmnWrongType);
  EXPECT_EQ(CmnReadSettingString("Vexlink Manager", "Notifier2", buf, sizeof buf, ""), kCmnOk);
  EXPECT_STREQ(buf, "123");
}

TEST(CmnSettings, StringBufferEdges) {
  testsupport::TestEnvironment env;
  const std::string value(10, 'x');
  ASSERT_EQ(CmnWriteSettingString("Core", "Path", value.c_str()), kCmnOk);

  // sizeAfter is 11 in each row, ten characters and the terminator, whether it tells the bytes
  // used or the bytes needed.
  struct Case {
    uint32_t room;
    int result;
    uint32_t sizeAfter;
    std::string text;
  };
  const Case cases[] = {
      {11, kCmnOk, 11, value},     // exactly the text and its terminator
      {10, kCmnTooSmall, 11, ""},  // one byte short: nothing cut, room needed told
      {1, kCmnTooSmall, 11, ""},
      {0, kCmnTooSmall, 11, ""},  // no room at all: the buffer is not touched
  };
  for (const Case& c : cases) {
    GuardedBuffer b(c.room);
    uint32_t size = c.room;
    // The value exists, so the default "d" must not step in when the value does not fit, although
    // "d" itself would fit in 10 bytes.
    EXPECT_EQ(CmnReadSettingString("Core", "Path", b.data(), &size, "d"), c.result) << c.room;
    EXPECT_EQ(size, c.sizeAfter) << c.room;
    if (c.room > 0) {
      EXPECT_EQ(b.text(), c.text) << c.room;
    } else {
      // Without any room even a lone terminator would be an overrun, so the first guard byte has
      // to stand.
      EXPECT_EQ(b.bytes[0], '#');
    }
    EXPECT_TRUE(b.guardIntact()) << c.room;
  }
  // A default that does not fit is refused the same way.
  GuardedBuffer b(3);
  uint32_t size = 3;
  EXPECT_EQ(CmnReadSettingString("Core", "Missing", b.data(), &size, "long default"), kCmnTooSmall);
  // Twelve characters and the terminator.
  EXPECT_EQ(size, 13u);
  EXPECT_TRUE(b.guardIntact());
  // A null size is refused without touching anything.
  EXPECT_EQ(CmnReadSettingString("Core", "Path", b.data(), nullptr, ""), kCmnBadArgument);
}

TEST(CmnSettings, ValueEnumerationInWrittenOrderAndDeleteSection) {
  testsupport::TestEnvironment env;
  ASSERT_EQ(CmnWriteSettingInt("Vexlink Manager", "WakeUpPoll", 100), kCmnOk);
  ASSERT_EQ(CmnWriteSettingString("Vexlink Manager", "MailNotifier", "/lib/a.so"), kCmnOk);
  ASSERT_EQ(CmnWriteSettingString("Vexlink Manager", "Notifier2", "/lib/b.so"), kCmnOk);
  ASSERT_EQ(CmnWriteSettingString("Setup", "NewUser", "Ann"), kCmnOk);

  uint32_t count = 0;
  ASSERT_EQ(CmnSettingValueCount("Vexlink Manager", &count), kCmnOk);
  ASSERT_EQ(count, 3u);
  // The order is that of writing, not of the alphabet, which would put MailNotifier first.
  const char* expected[] = {"WakeUpPoll", "MailNotifier", "Notifier2"};
  for (uint32_t i = 0; i < count; ++i) {
    char name[261];
    EXPECT_EQ(CmnSettingValueAt("Vexlink Manager", i, name, 261), kCmnOk);
    EXPECT_STREQ(name, expected[i]);
  }
  char name[261];
  // Indexes run from 0 to count - 1, so with three values 3 is the first one past the end.
  EXPECT_EQ(CmnSettingValueAt("Vexlink Manager", 3, name, 261), kCmnNotFound);
  char small[4];
  uint32_t size = sizeof small;
  EXPECT_EQ(CmnSettingValueAt("Vexlink Manager", 0, small, &size), kCmnTooSmall);
  // "WakeUpPoll" has ten characters, and the terminator makes 11.
  EXPECT_EQ(size, 11u);

  // Counting an unknown section succeeds with 0, whereas deleting a section that is already gone
  // gives kCmnNotFound.
  EXPECT_EQ(CmnSettingValueCount("No Such Section", &count), kCmnOk);
  EXPECT_EQ(count, 0u);

  EXPECT_EQ(CmnDeleteSection("Setup", 0), kCmnOk);
  EXPECT_EQ(CmnDeleteSection("Setup", 0), kCmnNotFound);
  char buf[261];
  EXPECT_EQ(CmnReadSettingString("Setup", "NewUser", buf, 261, ""), kCmnOk);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(CmnSettingValueCount("Vexlink Manager", &count), kCmnOk);
  EXPECT_EQ(count, 3u);  // other sections untouched
}

TEST(CmnSettings, DamagedSettingsFileGivesDefaultsAndIsNotWrittenOver) {
  testsupport::TestEnvironment env;
  const QString file = platform::SettingsStore::instance().filePath();
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Software\\\\Tredmark\\\\Skiff Desktop\\\\Core]\nPath=?:broken\n");
  }
  // Drops the instance that was made before the file was damaged, so the calls below meet the
  // broken content.
  platform::SettingsStore::resetInstance();
  int32_t v = 0;
  EXPECT_EQ(CmnReadSettingInt("Core", "Anything", &v, 4), kCmnStoreFailed);
  EXPECT_EQ(v, 4);
  char buf[32];
  EXPECT_EQ(CmnReadSettingString("Core", "Path", buf, 32, "dflt"), kCmnStoreFailed);
  EXPECT_STREQ(buf, "dflt");
  EXPECT_EQ(CmnWriteSettingInt("Core", "X", 1), kCmnStoreFailed);
  // Starting from 7 shows that the count is set to 0 although the call fails.
  uint32_t count = 7;
  EXPECT_NE(CmnSettingValueCount("Core", &count), kCmnOk);
  EXPECT_EQ(count, 0u);
  // The write above was refused, so the broken line must still be in the file.
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("?:broken"));
}

TEST(CmnSettings, DesktopRootFollowsCorePathAndDefaultsToTheDataFolder) {
  testsupport::TestEnvironment env;
  EXPECT_EQ(orvocmn::desktopRoot(), env.dataHome());
  // The slash at the end is there to be removed: desktopRoot cleans the path, so the result equals
  // the folder without it.
  ASSERT_EQ(CmnWriteSettingString("Core", "Path", (env.desktopRoot() + "/").toUtf8().constData()), kCmnOk);
  EXPECT_EQ(orvocmn::desktopRoot(), env.desktopRoot());
}

}  // namespace
