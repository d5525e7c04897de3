// The log lines: golden lines of runs with a fault plan, the memory hint by ROM version,
// the counts line and the heading rule.
#include <gtest/gtest.h>

#include "conduitmonitor/loglines.h"
#include "fixture.h"
#include "synclog/synclog.h"

namespace monitortest {
namespace {

using handheld::Fault;
using Lines = std::vector<std::pair<int, QString>>;

// Ends the cases where a change or a read is refused. A refused new record gets the memory hint in
// its place.
const QString kConnections = "     Please check your connections and try again.";

// Each case puts the memo "a" on both sides with a first run, makes one change, and has the
// handheld answer one request of the second run with an error. The lines of that second run are
// compared whole, code and text.
TEST(LogLines, GoldenLinesOfRunsWithAFaultPlan) {
  struct Case {
    const char* name;
    // The major version stands in the top byte, so 0x03000000 is ROM 3 and 0x01000000 is ROM 1. It
    // decides which menu the memory hint names.
    uint32_t rom;
    // Applied between the two runs, so the second run has just this one difference to carry over.
    std::function<void(MonitorFixture&)> change;
    const char* request;
    Lines expected;
  };
  const std::vector<Case> cases = {
      {"modify refused",
       0x03000000,
       [](MonitorFixture& f) { f.editDesktop("a", [](rectables::CMemoRecord& r) { r.SetMemo("a2"); }); },
       "SyncWriteRemoteRecord",
       {{19, ""},
        {-1, "-- Memo"},
        {11, "   - Could not modify the following record on the handheld:"},
        {-1, "       a2"},
        {-1, kConnections},
        {21, "Memo"}}},
      {"new record refused, ROM 3",
       0x03000000,
       [](MonitorFixture& f) { f.addDesktop("n"); },
       "SyncWriteRemoteRecord",
       {{19, ""},
        {-1, "-- Memo"},
        {9, "   - Could not copy the following record to the handheld:"},
        {-1, "       n"},
        {-1,
         "     The memory in your handheld may be full. To check the available memory, select Menu/Info from "
         "the "
         "handheld's Application Launcher."},
        {14,
         "   - Some PC records were not copied to the handheld. Your handheld may be full. To correct this "
         "situation, delete some records and perform a Vexlink operation again."},
        {-1, "     Desktop = 2, Handheld = 1"},
        {21, "Memo"}}},
      {"new record refused, ROM 1",
       0x01000000,
       [](MonitorFixture& f) { f.addDesktop("n"); },
       "SyncWriteRemoteRecord",
       {{19, ""},
        {-1, "-- Memo"},
        {9, "   - Could not copy the following record to the handheld:"},
        {-1, "       n"},
        {-1,
         "     The memory in your handheld may be full.  To check the available memory, select Memory from "
         "the "
         "handheld's Application Launcher."},
        {14,
         "   - Some PC records were not copied to the handheld. Your handheld may be full. To correct this "
         "situation, delete some records and perform a Vexlink operation again."},
        {-1, "     Desktop = 2, Handheld = 1"},
        {21, "Memo"}}},
      {"read refused",
       0x03000000,
       [](MonitorFixture& f) { f.db()->userEdit(f.handheldId("a"), memoBytes("a3")); },
       "SyncReadNextChanged",
       {{19, ""},
        {-1, "-- Memo"},
        {8, "   - Could not read the next handheld record."},
        {-1, kConnections},
        {21, "Memo"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MonitorFixture f(c.rom);
    f.db()->userAdd(memoBytes("a"), 0);
    // This run must succeed: the changes below look up "a" as a record both sides already know.
    ASSERT_EQ(f.run(2).result, 0);
    // The expected lists start with the heading, which is written only into a log that holds no
    // error, so the second run gets a fresh session.
    LogCloseSession();
    LogOpenSession();  // a log without errors yet
    c.change(f);
    // Planned after the first run, so that run cannot meet the fault. In the cases with a new
    // record the desktop then holds "a" and "n" and the handheld only "a", which gives the line
    // "Desktop = 2, Handheld = 1".
    f.plan(Fault::Kind::Answer, c.request, 1, 0x4004);
    const RunOutcome out = f.run(0);
    EXPECT_EQ(out.lines, c.expected) << out.texts().join('\n').toStdString();
  }
}

// Calls LogLines directly, without a handheld, and collects through the observer what it writes.
TEST(LogLines, CountsLineAndHeadingRule) {
  LogOpenSession();
  Lines lines;
  platform::ResourceModule module("t", conduitmonitor::logStrings().data(),
                                  conduitmonitor::logStrings().size());
  // The callback supplies the name that appears in the heading "-- Memo".
  conduitmonitor::LogLines withTexts(&module, [] { return QStringLiteral("Memo"); });
  withTexts.observer = [&](int code, const QString& text) { lines.emplace_back(code, text); };
  withTexts.counts(conduitmonitor::text::kFewerDesktopRecords, 12, 10);
  withTexts.counts(conduitmonitor::text::kMoreDesktopRecords, 3, 5);
  // The first call gives the heading, its message and the counts, the second only its message and
  // the counts: 3 + 2 = 5.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], std::make_pair(-1, QString("-- Memo")));  // the heading once
  EXPECT_EQ(lines[2].second, "     Desktop = 12, Handheld = 10");
  EXPECT_EQ(lines[3].first, 14);
  EXPECT_EQ(lines[4].second, "     Desktop = 3, Handheld = 5");
  LogCloseSession();

  // A log that already holds an error gets no heading.
  LogOpenSession();
  // Written straight to the log and not through withTexts, so the observer does not see it; it
  // only puts the error there that holds the heading back.
  LogWriteEntry("earlier trouble", 8, 0);
  // The five lines of the first session are still in the list.
  lines.clear();
  withTexts.categoryDeleted(false, "Home");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], std::make_pair(4, QString("   - Desktop category 'Home' has been deleted.")));
  // Outside text is only ever an argument.
  lines.clear();
  // The percent signs must come out as they went in. Taken as a format, %s and %n would reach for
  // arguments nobody passed.
  withTexts.categoryNotMoved("%s%n%x");
  EXPECT_EQ(lines[0].second, "   - Could not move the records in category '%s%n%x' to 'Unfiled'.");
  LogCloseSession();
}

}  // namespace
}  // namespace monitortest
