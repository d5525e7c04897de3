// The update schedule: when a link is due, at chosen moments and file times, and the
// next-update text the Update Frequency dialog shows.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <optional>

#include "filelinker/filelinker.h"
#include "orvocmn/orvocmn.h"
#include "platform/localtime.h"
#include "schedule.h"
#include "state.h"
#include "testsupport/testenv.h"
#include "testsupport/zoneguard.h"

namespace {

using platform::makeLocal;
using platform::TimeValue;

// A local time whose unset parts are 0, so {2000, 1, 1} is that day's midnight. value() converts
// in the zone in force when it is called.
struct Moment {
  int year, month, day, hour = 0, minute = 0, second = 0;
  TimeValue value() const { return makeLocal(year, month, day, hour, minute, second); }
};

// Fixes the zone to Berlin, since due times are local midnights and would otherwise move with the
// machine, and starts with an empty link list.
class Schedule : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    SubLoadInfo(dir.filePath("none"));
  }
  // A file modified at that time.
  QString fileModifiedAt(TimeValue when) {
    const QString path = dir.filePath("list.csv");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a,b\n");
    file.close();
    // Set once nothing more is written to it.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    // setFileTime() needs an open file, which is why the closed one is opened again.
    EXPECT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(when), QFileDevice::FileModificationTime));
    return path;
  }

  testsupport::TestEnvironment env;
  testsupport::ZoneGuard zone{"Europe/Berlin"};
  QTemporaryDir dir;
};

}  // namespace

TEST_F(Schedule, DueAtEachMomentByFrequencyFlagsAndFileTime) {
  // The expected texts spell out weekdays and months in the en_US form, so under another locale
  // they would not match.
  ASSERT_TRUE(QLocale::system().name().startsWith(QLatin1String("en_US"))) << "LANG is not en_US";
  // The edges differ by frequency. A weekly link is not due at the very midnight its week starts
  // but a second later, while a monthly link is due at midnight itself. 2000-01-02 is a Sunday:
  // with weeks starting on Monday the next update is January 10, not the following day, January 3.
  // With the clock put back, a daily link updated on June 20 is due on May 25, as 25 is past 20,
  // but not on May 10.
  struct Case {
    const char* name;
    int frequency;
    Moment last;
    Moment now;
    bool due;
    const char* nextText = nullptr;  // the next-update text, where the case shows one
    int disabled = 0;
    int force = 0;
    std::optional<int> fileAfterLast = std::nullopt;  // the file's time, seconds after the last update
    const char* weekStart = nullptr;                  // Calbook\WorkWeekBegins as written; none: absent
  } cases[] = {
      {"switched off and forced", 1, {2000, 1, 1}, {2000, 3, 1}, false, nullptr, 1, 1},
      {"forced, whatever the frequency",
       7,
       {2000, 1, 1},
       {2000, 1, 1, 0, 0, 1},
       true,
       "Link disabled ",
       0,
       1},
      {"automatic, file modified at the last update",
       0,
       {2000, 1, 1, 12},
       {2000, 2, 1},
       false,
       "When the external file is modified.",
       0,
       0,
       0},
      {"automatic, file modified a second later", 0, {2000, 1, 1, 12}, {2000, 2, 1}, true, nullptr, 0, 0, 1},
      {"automatic without a file", 0, {2000, 1, 1, 12}, {2000, 2, 1}, false},
      {"switched-off automatic link with a changed file",
       0,
       {2000, 1, 1},
       {2000, 2, 1},
       false,
       nullptr,
       1,
       0,
       60},
      {"daily, the same day",
       1,
       {2000, 1, 31, 10},
       {2000, 1, 31, 23, 59, 59},
       false,
       " Tuesday, February 01, 2000"},
      {"daily, across a month end",
       1,
       {2000, 1, 31, 23},
       {2000, 2, 1, 0, 30},
       true,
       " Tuesday, February 01, 2000"},
      {"daily, clock put back to a later day of an earlier month", 1, {2000, 6, 20, 10}, {2000, 5, 25}, true},
      {"daily, clock put back to an earlier day", 1, {2000, 6, 20, 10}, {2000, 5, 10}, false},
      {"weekly from Sunday, before the next Sunday",
       2,
       {2000, 1, 2, 10},
       {2000, 1, 8, 23, 59, 59},
       false,
       " Sunday, January 09, 2000"},
      {"weekly from Sunday, at the next Sunday's midnight", 2, {2000, 1, 2, 10}, {2000, 1, 9}, false},
      {"weekly from Sunday, just after it", 2, {2000, 1, 2, 10}, {2000, 1, 9, 0, 0, 1}, true},
      {"weekly from Sunday, week start Monday, the next day",
       2,
       {2000, 1, 2, 10},
       {2000, 1, 3, 12},
       false,
       " Monday, January 10, 2000",
       0,
       0,
       std::nullopt,
       "1"},
      {"weekly from Sunday, week start Monday, on Sunday",
       2,
       {2000, 1, 2, 10},
       {2000, 1, 9, 12},
       false,
       nullptr,
       0,
       0,
       std::nullopt,
       "1"},
      {"weekly from Sunday, week start Monday, after its midnight",
       2,
       {2000, 1, 2, 10},
       {2000, 1, 10, 0, 0, 1},
       true,
       nullptr,
       0,
       0,
       std::nullopt,
       "1"},
      {"weekly from Wednesday, Saturday night",
       2,
       {2000, 1, 5, 15},
       {2000, 1, 8, 23},
       false,
       " Sunday, January 09, 2000"},
      {"weekly from Wednesday, after Sunday's midnight", 2, {2000, 1, 5, 15}, {2000, 1, 9, 0, 0, 1}, true},
      {"weekly, a week start that is not a number is Sunday",
       2,
       {2000, 1, 5, 15},
       {2000, 1, 9, 0, 0, 1},
       true,
       " Sunday, January 09, 2000",
       0,
       0,
       std::nullopt,
       "Monday"},
      {"monthly, the last second of the month",
       3,
       {2000, 12, 15, 12},
       {2000, 12, 31, 23, 59, 59},
       false,
       " Monday, January 01, 2001"},
      {"monthly, the next month's first midnight", 3, {2000, 12, 15, 12}, {2001, 1, 1}, true},
      {"frequency 7 is never due", 7, {2000, 1, 1}, {2003, 1, 1}, false, "Link disabled "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The setting outlives a case, so a case without a week start deletes the section to keep an
    // earlier value from deciding its result.
    if (c.weekStart)
      CmnWriteSettingString("Calbook", "WorkWeekBegins", c.weekStart);
    else
      CmnDeleteSection("Calbook", 0);
    CSubInfo link;
    link.m_nFrequency = c.frequency;
    link.m_timeLastUpdate = c.last.value();
    link.m_bDisabled = c.disabled;
    link.m_bForceUpdate = c.force;
    // Tests whether a time is given, not its value: 0 stands for a file modified exactly at the
    // last update. Without a time the path stays empty.
    if (c.fileAfterLast) link.m_strFilePath = fileModifiedAt(link.m_timeLastUpdate + *c.fileAfterLast);
    // The moment is passed in, so the result does not depend on the machine's clock.
    EXPECT_EQ(filelinker::isPendingAt(link, c.now.value()), c.due);
    if (c.nextText) {
      QString text;
      SubGetNextUpdate(&link, text);
      // Leading and trailing blanks belong to the text and are compared too, as in "Link disabled
      // ".
      EXPECT_EQ(text.toStdString(), c.nextText);
    }
    if (!link.m_strFilePath.isEmpty()) QFile::remove(link.m_strFilePath);
  }
}

TEST_F(Schedule, MonthlyLinksAreDueFromTheFirstInstantOfAMonthWhoseMidnightIsSkipped) {
  // In Asunción clocks went from 2000-09-30 24:00 straight to 2000-10-01 01:00.
  testsupport::ZoneGuard asuncion("America/Asuncion");
  CSubInfo link;
  link.m_bDisabled = 0;
  link.m_nFrequency = SubFreqMonthly;
  link.m_timeLastUpdate = makeLocal(2000, 9, 15, 12);
  // The midnight asked for does not exist, so makeLocal() answers with 01:00, the first instant
  // after the gap, and the link must fall due at that same instant.
  const TimeValue firstInstant = makeLocal(2000, 10, 1);
  EXPECT_EQ(platform::splitLocal(firstInstant).hour, 1);
  EXPECT_EQ(filelinker::nextUpdate(link), firstInstant);
  QString text;
  SubGetNextUpdate(&link, text);
  EXPECT_EQ(text, " Sunday, October 01, 2000");
  // One second earlier is still September 30, 23:59:59.
  EXPECT_FALSE(filelinker::isPendingAt(link, firstInstant - 1));
  EXPECT_TRUE(filelinker::isPendingAt(link, firstInstant));
}

TEST_F(Schedule, PendingWalksSkipRemovedLinksEvenWhenForced) {
  // Frequency 7 is never due by itself, so among links that are switched on and not removed the
  // force flag alone decides.
  const auto add = [](int removeMode, int disabled, int force) {
    CSubInfo link;
    link.m_nRemoveMode = removeMode;
    link.m_bDisabled = disabled;
    link.m_bForceUpdate = force;
    link.m_nFrequency = 7;
    return SubAppendInfo(&link);
  };
  add(SubRemoveDeleteAll, 0, 1);  // removed, yet forced and switched on
  add(SubActive, 1, 1);           // switched off
  add(SubActive, 0, 0);           // never due
  add(SubActive, 0, 1);           // due
  add(SubRemoveKeepAll, 0, 1);    // removed
  add(SubActive, 0, 1);           // due

  CSubInfo record;
  // The links stand at positions 0 to 5 in the order they were added, and just 3 and 5 are active,
  // switched on and forced. The walk answers 0 for a link found and 2 at its end.
  ASSERT_EQ(SubGetFirstPending(&record), 0);
  EXPECT_EQ(record.m_nIndex, 3);
  ASSERT_EQ(SubGetNextPending(&record), 0);
  EXPECT_EQ(record.m_nIndex, 5);
  EXPECT_EQ(SubGetNextPending(&record), 2);
  // A null link counts as not pending (0), and a walk without a record to fill answers as at its
  // end (2).
  EXPECT_EQ(SubIsPending(nullptr), 0);
  EXPECT_EQ(SubGetFirstPending(nullptr), 2);

  // An automatic link whose file changed after its last update is due now.
  SubLoadInfo(dir.filePath("none"));
  CSubInfo changed;
  changed.m_bDisabled = 0;
  // The walk takes no moment and goes by the current time, so both times are set relative to it:
  // last update 3600 seconds ago, file changed 60 seconds ago. The frequency stays at a new link's
  // 0, automatic.
  changed.m_timeLastUpdate = platform::currentTime() - 3600;
  changed.m_strFilePath = fileModifiedAt(platform::currentTime() - 60);
  SubAppendInfo(&changed);
  EXPECT_EQ(SubGetFirstPending(&record), 0);
  EXPECT_EQ(record.m_strFilePath, changed.m_strFilePath);
}
