// The reminder schedule, the registration state and the scheduler's autostart entry.
#include <gtest/gtest.h>

#include <QFile>

#include <platform/atomicfile.h>
#include <platform/localtime.h>
#include <platform/settings.h>

#include "regwizard/data/installer.h"
#include "regwizard/data/regstate.h"
#include "regwizard/data/reminders.h"
#include "testsupport/testenv.h"
#include "testsupport/zoneguard.h"

namespace regwizard::data {
namespace {

const QString kReminders = QString::fromLatin1(places::kRemindersKey);

// Reads the raw stored bytes straight from the settings store, so a test compares what was written
// and not what a keeper holds in memory.
QByteArray schedules() {
  return platform::SettingsStore::instance().readBinary(kReminders, QString::fromLatin1(places::kSchedules));
}

void setTestVals(const QString& text) {
  platform::SettingsStore::instance().writeString(kReminders, QString::fromLatin1(places::kTestVals), text);
}

// A reminder record as the schedule holds it, written out by hand.
QByteArray recordBytes(const char* tag, const char* key, uint32_t created, uint32_t due, uint32_t interval,
                       const char* dueText, uint32_t count, const char* program) {
  // Low byte first whatever the host's byte order: 220 becomes DC 00 00 00.
  auto le32 = [](uint32_t v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i) b[i] = char((v >> (8 * i)) & 0xff);
    return b;
  };
  // Pads with NUL bytes up to the size and, through the last argument, cuts longer text, so a
  // field always has its exact width.
  auto field = [](QByteArray text, int size) { return text.leftJustified(size, '\0', true); };
  // The parts add up to the 220 stored in front: 4 + 4 + 4 + 32 + 3 × 4 + 12 + 4 + 16 + 128 + 2 +
  // 2. This holds only when tag and key are four characters each.
  QByteArray r = le32(220) + tag + key + field("Orvo Desktop", 32) + le32(created) + le32(due) +
                 le32(interval) + field(dueText, 12) + le32(count) + QByteArray(16, '\0') +
                 field(program, 128) + "ZZ" + QByteArray(2, '\0');
  return r;
}

// Every test gets its own environment, zone and clock. The zone is fixed because due texts and
// state stamps are local time; with UTC the clock's start reads 2403151230 on any machine.
class Reminders : public ::testing::Test {
 protected:
  testsupport::TestEnvironment env;
  testsupport::ZoneGuard zone{"UTC"};
  // 2024-03-15 12:30:00 UTC.
  ManualClock clock{1710505800};
};

TEST_F(Reminders, AddWritesTheRecordByteForByte) {
  {
    ReminderKeeper keeper(clock);
    keeper.add("KXRW", "Orvo Desktop", "/opt/orvo/bin/regwizard", 20160);
  }
  const uint32_t now = 1710505800;
  // Due two weeks later: 2024-03-29 12:30.
  EXPECT_EQ(schedules(), recordBytes("RMD1", "KXRW", now, now + 20160 * 60, 20160 * 60, "2403291230", 0,
                                     "/opt/orvo/bin/regwizard"));
  ReminderKeeper reader(clock);
  reader.load();
  ASSERT_EQ(reader.records().size(), 1u);
  const ReminderRecord& r = reader.records()[0];
  EXPECT_EQ(r.productName, "Orvo Desktop");
  EXPECT_EQ(r.program, "/opt/orvo/bin/regwizard");
  EXPECT_EQ(r.dueText, "2403291230");
  EXPECT_FALSE(reader.isDue(r));
  // The clock advances in milliseconds while records count in seconds. This lands one second past
  // the due time.
  clock.advance(qint64(20160) * 60 * 1000 + 1000);
  EXPECT_TRUE(reader.isDue(r));
}

TEST_F(Reminders, TheSameKeyIsReplacedAndANoKeyIsFourBlanks) {
  ReminderKeeper keeper(clock);
  keeper.add("KXRW", "First", "/p", 10);
  // An empty key is stored as four blanks, which keeps the key field at its fixed width.
  keeper.add("", "No code", "/p", 10);
  clock.advance(60000);
  keeper.add("KXRW", "Second", "/p", 20);
  // The first keeper is still alive here, so the reader finds the records only because add stores
  // them at once.
  ReminderKeeper reader(clock);
  reader.load();
  ASSERT_EQ(reader.records().size(), 2u);
  // The replacement takes the old record's place in the order instead of going to the end.
  EXPECT_EQ(reader.records()[0].productName, "Second");
  EXPECT_EQ(reader.records()[0].interval, 1200u);
  EXPECT_EQ(reader.records()[1].key, "    ");
}

TEST_F(Reminders, TestValsSetTheIntervalWhenLongEnough) {
  struct Case {
    QString testVals;
    uint32_t interval;  // seconds
    long cancelMinutes;
  };
  // The third number of the text is the interval in minutes: "1 3 5" gives 5 × 60 = 300 seconds.
  // With fewer than three numbers, or a negative third one, the caller's 20160 minutes apply. The
  // two readers differ on 1000: add accepts it as 60000 seconds, while reminderIntervalMinutes
  // falls back to 20160.
  for (const Case& c :
       {Case{"1 3 5", 300, 5}, Case{"0", 20160 * 60, 20160}, Case{"x y", 20160 * 60, 20160},
        Case{"1 3 1000", 60000, 20160}, Case{"1 3 -4", 20160 * 60, 20160}, Case{"", 20160 * 60, 20160}}) {
    setTestVals(c.testVals);
    ReminderKeeper keeper(clock);
    keeper.add("KXRW", "Orvo", "/p", 20160);
    ASSERT_EQ(keeper.records().size(), 1u);
    EXPECT_EQ(keeper.records()[0].interval, c.interval) << c.testVals.toStdString();
    EXPECT_EQ(reminderIntervalMinutes(), c.cancelMinutes) << c.testVals.toStdString();
  }
  // Blanks and signs are accepted, and scanning ends after three numbers, so the 9 is left out.
  EXPECT_EQ(scanNumbers("  12 -3 +4 9"), (std::vector<long>{12, -3, 4}));
  // The first word that is no number ends the scan; the 6 behind it is not reached.
  EXPECT_EQ(scanNumbers("5 x 6"), std::vector<long>{5});
}

TEST_F(Reminders, TheWalkKeepsTwentyAndStopsAtAForeignTagOrAShortRecord) {
  QByteArray value;
  // One record more than the schedule holds: keys 1000 to 1020, of which 1020 is dropped on
  // loading.
  for (int i = 0; i < 21; ++i)
    value += recordBytes("RMD1", QByteArray::number(1000 + i).constData(), 1, 2, 3, "2403291230", 0, "/p");
  platform::SettingsStore::instance().writeBinary(kReminders, QString::fromLatin1(places::kSchedules), value);
  ReminderKeeper keeper(clock);
  keeper.load();
  ASSERT_EQ(keeper.records().size(), 20u);
  EXPECT_EQ(keeper.records()[19].key, "1019");
  // A full schedule takes no new key; a known key is still replaced.
  keeper.add("NEWK", "Orvo", "/p", 5);
  EXPECT_EQ(keeper.records().size(), 20u);
  keeper.add("1005", "Replaced", "/p", 5);
  EXPECT_EQ(keeper.records()[5].productName, "Replaced");

  // A foreign tag ends the walk instead of being skipped, so CCCC is lost along with BBBB. Parsing
  // also replaces the twenty records held before.
  keeper.parse(recordBytes("RMD1", "AAAA", 1, 2, 3, "x", 0, "/p") +
                   recordBytes("XXD1", "BBBB", 1, 2, 3, "x", 0, "/p") +
                   recordBytes("RMD1", "CCCC", 1, 2, 3, "x", 0, "/p"),
               {});
  EXPECT_EQ(keeper.records().size(), 1u);
  // One byte short of a full record is enough to drop it.
  keeper.parse(recordBytes("RMD1", "AAAA", 1, 2, 3, "x", 0, "/p").left(219), {});
  EXPECT_TRUE(keeper.records().empty());
  // A schedule that is not binary reads as none.
  platform::SettingsStore::instance().writeString(kReminders, QString::fromLatin1(places::kSchedules),
                                                  "RMD1");
  keeper.load();
  EXPECT_TRUE(keeper.records().empty());
}

TEST_F(Reminders, RearmGiveUpAndNextFollowTheKey) {
  {
    ReminderKeeper keeper(clock);
    keeper.add("AAAA", "A", "/p", 10);
    keeper.add("BBBB", "B", "/p", 10);
    keeper.add("CCCC", "C", "/p", 10);
  }
  {
    ReminderKeeper keeper(clock);
    keeper.load();
    // One hour passes, so a due time counted from now can be told apart from one counted from the
    // old due time.
    clock.advance(3600 * 1000);
    // An interval of 0 keeps the record's own, here 10 minutes; line by line below, the count
    // rises to 1 and the due time becomes now plus 600 seconds.
    keeper.rearm("AAAA", 0);
    // A positive interval is in minutes and replaces the old one: 30 is stored as 1800 seconds.
    keeper.rearm("CCCC", 30);
    keeper.giveUp("BBBB");
    EXPECT_TRUE(keeper.changed());
    // Each call to next moves on to the following record and returns null after the last one.
    const ReminderRecord* first = keeper.next();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->key, "AAAA");
    EXPECT_EQ(first->count, 1u);
    EXPECT_EQ(first->interval, 600u);
    EXPECT_EQ(first->due, uint32_t(clock.now() + 600));
    EXPECT_EQ(first->dueText, stampText(clock.now() + 600));
    EXPECT_EQ(keeper.next()->key, "CCCC") << "a given-up record is passed over";
    EXPECT_EQ(keeper.next(), nullptr);
  }  // written back: changed
  ReminderKeeper reader(clock);
  reader.load();
  // The given-up record is left out when the schedule is written back, so CCCC moves up to index
  // 1.
  ASSERT_EQ(reader.records().size(), 2u);
  EXPECT_EQ(reader.records()[1].interval, 1800u);
  EXPECT_EQ(reader.records()[1].productName, "C") << "key and name stay";
}

TEST_F(Reminders, AProgramPathTooLongIsStoredEmptyNeverCut) {
  ReminderKeeper keeper(clock);
  // With the slash this is 128 characters, which leaves no room for a closing NUL in the 128-byte
  // field; 127 is the longest path that fits. A cut path would name a different file, whereas a
  // long product name is simply cut to 31 characters.
  const QString longPath = "/" + QString(127, 'p');
  keeper.add("KXRW", QByteArray(40, 'n'), longPath, 10);
  keeper.add("ABCD", "fits", QString(127, 'p'), 10);
  ReminderKeeper reader(clock);
  reader.load();
  ASSERT_EQ(reader.records().size(), 2u);
  EXPECT_EQ(reader.records()[0].program, "");
  EXPECT_EQ(reader.records()[0].productName, QByteArray(31, 'n'));
  EXPECT_EQ(reader.records()[1].program, QByteArray(127, 'p'));
}

TEST_F(Reminders, StateValuesAreLetterAndLocalStamp) {
  // Two digits each for year, month, day, hour and minute; the 59 seconds are dropped, not
  // rounded.
  EXPECT_EQ(stampText(platform::makeLocal(2003, 1, 2, 3, 4, 59)), "0301020304");
  ASSERT_TRUE(recordState("KXRW", stateLetter::kRemindLater, clock));
  // A time passed explicitly takes precedence over the clock.
  ASSERT_TRUE(recordState("ABCD", stateLetter::kDeclined, clock, platform::makeLocal(1999, 12, 31, 23, 59)));
  const platform::SettingsStore& store = platform::SettingsStore::instance();
  const QString key = QString::fromLatin1(places::kRegStatusKey);
  EXPECT_EQ(store.readString(key, "KXRW"), "L 2403151230");
  EXPECT_EQ(store.readString(key, "ABCD"), "P 9912312359");
}

TEST_F(Reminders, TheSchedulerEntryStartsTheProgramInTheLanguage) {
  // The autostart folder is found through this variable, so the entry lands inside the test's own
  // root.
  qputenv("XDG_CONFIG_HOME", env.root().toLocal8Bit() + "/xdg");
  const QString program = "/opt/my \"odd\" $dir\\100%/enrexscheduler";
  ASSERT_TRUE(installSchedulerEntry("DE", program));
  EXPECT_EQ(schedulerEntryPath(), env.root() + "/xdg/autostart/Enrolix Scheduler.desktop");
  QByteArray entry;
  ASSERT_TRUE(platform::readWholeFile(schedulerEntryPath(), &entry));
  // Two layers of escaping apply: first the quoting of the Exec argument, then that of the desktop
  // file's string value. A quote thus gets two backslashes in front, one backslash becomes four,
  // and a percent sign is doubled because a single one starts a field code.
  EXPECT_TRUE(
      entry.contains("Exec=\"/opt/my \\\\\"odd\\\\\" \\\\$dir\\\\\\\\100%%/enrexscheduler\" --language=DE\n"))
      << entry.toStdString();
  EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
  EXPECT_EQ(testsupport::permissionsOf(schedulerEntryPath()), 0600);
  EXPECT_EQ(testsupport::permissionsOf(env.root() + "/xdg/autostart"), 0700);
  // The semicolon is dropped from the language code, and the new entry replaces the earlier one.
  ASSERT_TRUE(installSchedulerEntry("E;N", "/p"));
  ASSERT_TRUE(platform::readWholeFile(schedulerEntryPath(), &entry));
  EXPECT_TRUE(entry.contains("Exec=\"/p\" --language=EN\n")) << entry.toStdString();
  // A line break in the path would start a new line in the entry, so the installation is refused.
  EXPECT_FALSE(installSchedulerEntry("EN", "/p\nX-Bad=1"));
  EXPECT_FALSE(Installer(":/no/such/resource", schedulerEntryPath()).install());
  // A folder that is a file: the write fails and the old entry stays.
  qputenv("XDG_CONFIG_HOME", env.root().toLocal8Bit() + "/blocked");
  // A plain file now stands where the configuration folder should be, so no autostart folder can
  // be created beneath it.
  ASSERT_TRUE(platform::writeFileAtomically(env.root() + "/blocked", "x"));
  EXPECT_FALSE(installSchedulerEntry("EN", "/p"));
  qunsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace regwizard::data
