// What every pane does alike: new events through the Edit Event dialog (typed or not),
// the keys a pane keeps to itself, and help.
#include <gtest/gtest.h>

#include <QDialog>
#include <memory>

#include "calbookdialogs.h"
#include "calbookpane.h"
#include "deskcore/deskmessages.h"
#include "gridtest.h"
#include "testsupport/messageboxscript.h"

using namespace gridtest;

namespace {

// A pane that shows one week from the view's date and records what it is asked.
class RecordingPane : public CCalbookPane {
 public:
  RecordingPane(QWidget* folder, CCalbookView* view) : CCalbookPane(folder, view) {}
  // The range includes its end: last is one less than midnight of the eighth day. With the view on
  // 11 March 2024 it covers 11 to 17 March, and 18 March is already outside.
  void GetDateRange(TimeValue& first, TimeValue& last) override {
    first = View()->CurrentDate();
    last = platform::addDays(first, 7) - 1;
  }
  // Notes the request without reloading anything, so a test sees only what the pane was asked to
  // do.
  void ReloadPaneEvents() override { calls.push_back(QStringLiteral("reload")); }
  // The three flags go into the text in parameter order, so "refresh 1 0 0" is a call with
  // reloadDate set and the other two clear.
  void RefreshPane(int reloadDate, int reloadSideList, int noUpdate) override {
    calls.push_back(QStringLiteral("refresh %1 %2 %3").arg(reloadDate).arg(reloadSideList).arg(noUpdate));
  }
  // Kept in call order. The tests compare the whole vector, so one call too many fails just as a
  // missing one does.
  std::vector<QString> calls;
};

// Gives its tests a pane over the week of 11 to 17 March 2024, scripted dialogs and an alarm
// preset of 10 minutes. A test queues its dialog answers first, then asks the pane for an event
// and looks at the stored records and the recorded calls.
class PaneBase : public ::testing::Test {
 protected:
  PaneBase() {
    week.host.options.SetAlarmSet(1);
    week.host.options.SetAlarmAdvance(10);
    week.host.options.SetAlarmAdvUnit(0);
    // This date decides which answers count as shown: 14 March falls inside the pane's range, 2
    // April outside it.
    week.fixture->view()->SetCurrentDate(makeLocal(2024, 3, 11));
    pane =
        std::make_unique<RecordingPane>(week.fixture->view()->Folder()->FolderWidget(), week.fixture->view());
  }

  // Members are destroyed in reverse order, so the week must stay first and the pane last. If the
  // folder went first, it would delete its child pane and the unique_ptr would then delete it a
  // second time.
  ShownWeek week;
  calbook::testkit::DialogScope dialogs;
  std::unique_ptr<RecordingPane> pane;  // a child of the folder; goes before it
};

TEST_F(PaneBase, NewEventOpensOnTheViewDateWithTheAlarmPresetAndStoresWhatTheDialogGives) {
  // The answer plays the user and must be queued before NewEvent, which asks for it while it runs.
  // Returning true stands for OK, false for Cancel.
  dialogs->editAnswers.push_back(
      [](const calbook::EventDialogRequest& request, calbook::EventDialogResult& r) {
        // Starting from the request means that only the fields the user changes need setting
        // below.
        r = calbook::testkit::ResultFrom(request);
        EXPECT_EQ(request.existing, 0);
        EXPECT_TRUE(request.keepSelection);
        EXPECT_TRUE(request.description.isEmpty());
        // These three values come from the options set in the fixture's constructor.
        EXPECT_EQ(request.item->IsAlarmSet(), 1);
        EXPECT_EQ(request.item->GetAlarmAdvTime(), 10);
        EXPECT_EQ(request.item->GetAlarmAdvUnit(), 0);
        EXPECT_EQ(request.item->IsPrivate(), 0);
        r.description = QStringLiteral("Dentist");
        r.note = QStringLiteral("bring the card");
        r.start = makeLocal(2024, 3, 14, 9, 30);
        r.end = makeLocal(2024, 3, 14, 10, 0);
        r.noTime = false;
        r.alarm = 1;
        // Unit and advance differ from the preset of 0 and 10, so the checks on the record prove
        // that the dialog's values win.
        r.alarmUnit = 1;
        r.alarmAdvance = 2;
        r.isPrivate = 1;
        return true;
      });
  pane->NewEvent();
  // An assertion, because the next line indexes the vector.
  ASSERT_EQ(dialogs->editRequests.size(), 1u);
  EXPECT_EQ(dialogs->editRequests[0].date, makeLocal(2024, 3, 11));
  const auto records = week.Records();
  ASSERT_EQ(records.size(), 1u);
  const rectables::CCalBkRecord& made = *records[0];
  EXPECT_EQ(made.GetDescription(), QStringLiteral("Dentist"));
  EXPECT_EQ(made.GetNote(), QStringLiteral("bring the card"));
  EXPECT_EQ(made.GetStartTime(), makeLocal(2024, 3, 14, 9, 30));
  EXPECT_EQ(made.GetEndTime(), makeLocal(2024, 3, 14, 10, 0));
  EXPECT_FALSE(made.IsUnTimed());
  EXPECT_TRUE(made.IsAlarm());
  EXPECT_EQ(made.GetAlarmUnit(), 1);
  EXPECT_EQ(made.GetAlarmAdvance(), 2);
  EXPECT_TRUE(made.IsPrivate());
  EXPECT_FALSE(made.IsRepeatingEvt());
  // Inside the shown week: the pane reloads and the date stays.
  EXPECT_EQ(pane->calls, std::vector<QString>{QStringLiteral("reload")});
  EXPECT_EQ(week.fixture->view()->CurrentDate(), makeLocal(2024, 3, 11));
}

TEST_F(PaneBase, AnEventOutsideTheShownDaysTakesThePaneToItsDay) {
  dialogs->editAnswers.push_back(
      [](const calbook::EventDialogRequest& request, calbook::EventDialogResult& r) {
        r = calbook::testkit::ResultFrom(request);
        r.description = QStringLiteral("Trip");
        // 2 April lies after 17 March, the last day shown, so a plain reload would leave the new
        // event out of sight.
        r.start = makeLocal(2024, 4, 2, 0, 0);
        r.end = r.start;
        r.noTime = true;
        return true;
      });
  pane->NewEvent();
  ASSERT_EQ(week.Records().size(), 1u);
  EXPECT_TRUE(week.Records()[0]->IsUnTimed());
  // One refresh with reloadDate set takes the place of the reload, and the view's date moves to
  // the event's day.
  EXPECT_EQ(pane->calls, std::vector<QString>{QStringLiteral("refresh 1 0 0")});
  EXPECT_EQ(week.fixture->view()->CurrentDate(), makeLocal(2024, 4, 2));
}

TEST_F(PaneBase, ATypedCharacterOpensTheDialogWithItAndTheCaretAfterIt) {
  dialogs->editAnswers.push_back(
      [](const calbook::EventDialogRequest& request, calbook::EventDialogResult& r) {
        r = calbook::testkit::ResultFrom(request);
        EXPECT_EQ(request.description, QStringLiteral("L"));
        // The opposite of NewEvent with its empty description: a selected "L" would be replaced by
        // the next key typed.
        EXPECT_FALSE(request.keepSelection);
        r.description = QStringLiteral("Lunch");
        r.start = makeLocal(2024, 3, 25, 12, 0);  // the fourth Monday of March
        r.end = makeLocal(2024, 3, 25, 13, 0);
        r.repeatKind = rectables::eRepMonthlyByDay;
        r.interval = 1;
        // The Mondays of March 2024 are the 4th, 11th, 18th and 25th, so the start gives week 4
        // and a stored index of 3. Answering 4 here makes a plain copy of the dialog's index fail
        // the check below.
        r.weekIndex = 4;  // the dialog's index is not the one used
        r.repeatEnd = rectables::maxDate();
        return true;
      });
  pane->NewEventFromKey(QLatin1Char('L'));
  auto records = week.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]->GetDescription(), QStringLiteral("Lunch"));
  ASSERT_TRUE(records[0]->IsRepeatingEvt());
  // Moves the record out of the vector and leaves records[0] null, so the checks that read it must
  // come before.
  CEventItem item(week.table(), std::shared_ptr<rectables::CCalBkRecord>(std::move(records[0])));
  EXPECT_EQ(item.GetRepeatKind(), rectables::eRepMonthlyByDay);
  // The start's week of the month less one.
  EXPECT_EQ(item.GetRepeatWeekIndex(), 3);
}

TEST_F(PaneBase, CancelOrAnEmptyDescriptionStoresNothing) {
  dialogs->editAnswers.push_back(
      [](const calbook::EventDialogRequest&, calbook::EventDialogResult&) { return false; });
  dialogs->editAnswers.push_back(
      [](const calbook::EventDialogRequest& request, calbook::EventDialogResult& r) {
        r = calbook::testkit::ResultFrom(request);
        // Removes the "x" that the key brought in. The note that remains is not enough to make an
        // event, even though the dialog is accepted.
        r.description.clear();
        r.note = QStringLiteral("a note alone");
        return true;
      });
  pane->NewEvent();
  pane->NewEventFromKey(QLatin1Char('x'));
  EXPECT_TRUE(week.Records().empty());
  EXPECT_TRUE(pane->calls.empty());
}

TEST(PaneBaseAlone, WithoutDialogsANewEventBeeps) {
  // A plain TEST builds its own week here because the PaneBase fixture would bring a DialogScope
  // with it, and this case needs the dialogs to be absent.
  ShownWeek week;
  RecordingPane pane(week.fixture->view()->Folder()->FolderWidget(), week.fixture->view());
  testsupport::MessageBoxScript boxes;
  pane.NewEvent();
  EXPECT_EQ(boxes.beeps().size(), 1u);
  EXPECT_TRUE(week.Records().empty());
}

TEST_F(PaneBase, EnterAndEscapeNeverEndWhatHoldsThePaneAndHelpOpensTheViewTopic) {
  // QDialog closes on Escape and may press a default button on Return when a child lets those keys
  // through, so a dialog as parent shows whether the pane keeps them.
  QDialog holder;
  auto* held = new RecordingPane(&holder, week.fixture->view());
  holder.show();
  held->setFocus();
  QTest::keyClick(held, Qt::Key_Escape);
  QTest::keyClick(held, Qt::Key_Return);
  EXPECT_TRUE(holder.isVisible());
  EXPECT_EQ(holder.result(), 0);

  // The hit test returns the topic number itself; the boxes expected below carry the same number
  // as lower-case hex text.
  EXPECT_EQ(platform::SendMessage(held, WM_HELPHITTEST, 0, 0), platform::LRESULT(0x2140B));
  testsupport::MessageBoxScript boxes;
  boxes.expect(QStringLiteral("0x2140b"));
  QTest::keyClick(held, Qt::Key_F1);
  EXPECT_EQ(boxes.pending(), 0);
  // F1 and WM_COMMANDHELP are two ways to the same topic. The first box has been used up, so the
  // message needs an expectation of its own.
  boxes.expect(QStringLiteral("0x2140b"));
  EXPECT_EQ(platform::SendMessage(held, WM_COMMANDHELP, 0, 0), 1);
  EXPECT_EQ(boxes.pending(), 0);
}

}  // namespace
