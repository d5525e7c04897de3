// The calendar in the desktop program as a person reaches it: the real orvo process with
// the calendar module over a user's DATE.DAT, through the test driver: the folder's Day,
// Week and Month panes chosen from the View commands, a month job in Print Preview, and the
// event dialogs.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

#include "conduitreg/registry.h"
#include "deskcore/keywords.h"
#include "deskcore/user.h"
#include "deskcore/usermgr.h"
#include "orvodriver/orvodriver.h"
#include "platform/localtime.h"
#include "platform/messagebox.h"
#include "rectables/calbook.h"
#include "rectables/rectables.h"
#include "shell/profile.h"
#include "testsupport/testenv.h"

namespace {

using orvodriver::Desktop;

// Controls of the calendar's view: the folder, the three panes' grids, and the print
// range section's month choice; the view's commands.
constexpr int kFolder = 6014, kDayGrid = 6015, kWeekGrid = 6013, kMonthGrid = 6031;
constexpr int kPrintMonths = 5119;
constexpr int kViewDay = 32924, kViewWeek = 32925, kViewMonth = 32926;
constexpr int kFilePrintPreview = 57609;
constexpr int kNewEvent = 6697, kPurgeEvents = 6685;

class RealCalendar : public ::testing::Test {
 protected:
  void SetUp() override {
    rectables::InitTables5DLL();
    shell::profile::writeString(IDS_KW_CORE, IDS_KW_PATH, env.desktopRoot());
    conduitreg::ModuleEntry entry{"date", testsupport::builtLibrary("libcalbook.so"), "Calbook", "DATE.DAT"};
    ASSERT_TRUE(conduitreg::putModule(entry));
    CUserMgr users;
    users.SetDirectory(env.desktopRoot());
    auto* pat = new CUser;
    pat->SetName("Pat");
    ASSERT_EQ(users.AddUser(pat), UserErrorNone);
    ASSERT_EQ(users.SaveUsers(), UserErrorNone);
    const QString dateFile = env.desktopRoot() + "/" + pat->GetDirectory() + "/Calbook/DATE.DAT";
    shell::profile::writeString(IDS_KW_PREFERENCES, IDS_KW_LASTUSERNAME, "Pat");
    shell::profile::writeString(IDS_KW_PREFERENCES, IDS_KW_STARTUP, "Date");
    // An event today, so the month page has a line to print.
    QDir().mkpath(QFileInfo(dateFile).path());
    rectables::CCalBkTable table;
    rectables::CCalBkRecord event(&table);
    ASSERT_EQ(table.AppendBlankRecord(event), 0);
    const platform::TimeValue today = platform::localMidnight(platform::currentTime());
    event.SetDescription("Dentist");
    event.SetStartTime(today + 9 * 3600);
    event.SetEndTime(today + 10 * 3600);
    ASSERT_EQ(table.SaveTo(dateFile), 0) << table.errorString().toStdString();
  }

  // The calendar's view once the grid with this id shows in it.
  static QJsonObject viewShowing(Desktop& desktop, int gridId) {
    return desktop.requestUntil({{"do", "view"}}, [gridId](const QJsonObject& v) {
      return Desktop::control(v, gridId)["visible"].toBool();
    });
  }

  static std::string dump(const QJsonObject& object) { return QJsonDocument(object).toJson().toStdString(); }

  testsupport::TestEnvironment env;
};

TEST_F(RealCalendar, TheFolderShowsDayWeekAndMonthAndPreviewShowsAMonthJob) {
  Desktop desktop;
  ASSERT_TRUE(desktop.connected()) << desktop.errorOutput().toStdString();
  // The calendar opens on its Day pane, inside the folder.
  QJsonObject view = viewShowing(desktop, kDayGrid);
  ASSERT_TRUE(Desktop::control(view, kDayGrid)["visible"].toBool()) << dump(view);
  EXPECT_TRUE(Desktop::control(view, kFolder)["visible"].toBool()) << dump(view);

  struct Step {
    int command;
    int shown;
  };
  for (const Step& step : {Step{kViewWeek, kWeekGrid}, Step{kViewMonth, kMonthGrid}, Step{kViewDay, kDayGrid},
                           Step{kViewMonth, kMonthGrid}}) {
    ASSERT_TRUE(desktop.request({{"do", "command"}, {"id", step.command}})["ok"].toBool(true));
    view = viewShowing(desktop, step.shown);
    EXPECT_TRUE(Desktop::control(view, step.shown)["visible"].toBool()) << step.command << dump(view);
  }

  // Print Preview from the Month pane: the range section comes alone with the months
  // chosen; OK shows the pages.
  ASSERT_TRUE(desktop.request({{"do", "command"}, {"id", kFilePrintPreview}})["ok"].toBool(true));
  const QJsonObject range = desktop.waitForModal("Print Range");
  ASSERT_FALSE(range.isEmpty()) << desktop.errorOutput().toStdString();
  EXPECT_TRUE(Desktop::control(range, kPrintMonths)["checked"].toBool()) << dump(range);
  ASSERT_TRUE(desktop.request({{"do", "click"}, {"id", platform::IDOK}})["ok"].toBool(true));
  const QJsonObject answer = desktop.requestUntil({{"do", "modal"}}, [](const QJsonObject& a) {
    return a["window"].isObject() && a["window"]["class"].toString() == "QPrintPreviewDialog";
  });
  ASSERT_EQ(answer["window"]["class"].toString(), "QPrintPreviewDialog") << dump(answer);
  ASSERT_TRUE(desktop.request({{"do", "reject"}})["ok"].toBool(true));
  ASSERT_TRUE(desktop.waitForNoModal());
  EXPECT_TRUE(desktop.boxes().isEmpty()) << desktop.errorOutput().toStdString();
  EXPECT_EQ(desktop.closeAndWait(), 0) << desktop.errorOutput().toStdString();
}

// The calendar's own dialogs in the real program: New Event opens Edit Event, Purge Events
// its dialog; each is cancelled and nothing beeps in a box.
TEST_F(RealCalendar, NewEventAndPurgeEventsOpenTheirDialogs) {
  Desktop desktop;
  ASSERT_TRUE(desktop.connected()) << desktop.errorOutput().toStdString();
  viewShowing(desktop, kDayGrid);
  struct Step {
    int command;
    const char* title;
  };
  for (const Step& step : {Step{kNewEvent, "Edit Event"}, Step{kPurgeEvents, "Purge Events"}}) {
    ASSERT_TRUE(desktop.request({{"do", "command"}, {"id", step.command}})["ok"].toBool(true));
    const QJsonObject dialog = desktop.waitForModal(step.title);
    ASSERT_FALSE(dialog.isEmpty()) << step.title << desktop.errorOutput().toStdString();
    ASSERT_TRUE(desktop.request({{"do", "reject"}})["ok"].toBool(true));
    ASSERT_TRUE(desktop.waitForNoModal());
  }
  EXPECT_TRUE(desktop.boxes().isEmpty()) << desktop.errorOutput().toStdString();
  EXPECT_EQ(desktop.closeAndWait(), 0) << desktop.errorOutput().toStdString();
}

}  // namespace
