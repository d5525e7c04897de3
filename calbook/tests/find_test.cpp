// Find and go-to: the module's find dialog (a recording one here), the program's find
// across modules and the go-to of a found item.
#include <gtest/gtest.h>

#include "calbookdialogs.h"
#include "deskcore/globalfind.h"
#include "deskcore/intltime.h"
#include "gridtest.h"
#include "testsupport/messageboxscript.h"

using namespace gridtest;

namespace {

calbook::FindRequest Next(const QString& text, bool matchCase = false, bool wholeWord = false) {
  calbook::FindRequest request;
  request.findNext = true;
  request.text = text;
  request.matchCase = matchCase;
  request.wholeWord = wholeWord;
  return request;
}

class Find : public ::testing::Test {
 protected:
  CCalbookView* view() const { return week.fixture->view(); }
  calbook::testkit::RecordingFindDialog& dialog() { return *dialogs->find; }
  void Open() {
    view()->OnFind();
    ASSERT_NE(dialogs->find, nullptr);
  }

  ShownWeek week;
  calbook::testkit::DialogScope dialogs;
};

}  // namespace

TEST_F(Find, ANoteOnlyMatchIsFoundAndShownThenNoMoreAndAgainFromTheStart) {
  week.Add(QStringLiteral("Lunch"), makeLocal(2024, 3, 5, 12), makeLocal(2024, 3, 5, 13))
      ->SetNote(QStringLiteral("bring the dentist's card"));
  week.Add(QStringLiteral("Dentist"), makeLocal(2024, 4, 2, 9), makeLocal(2024, 4, 2, 9, 45));
  week.Add(QStringLiteral("Walk"), makeLocal(2024, 3, 20, 7), makeLocal(2024, 3, 20, 8));
  Open();
  view()->OnFindRequest(Next(QStringLiteral("dentist")));
  EXPECT_EQ(dialog().description, QStringLiteral("Lunch"));
  EXPECT_EQ(dialog().note, QStringLiteral("bring the dentist's card"));
  EXPECT_EQ(dialog().start, makeLocal(2024, 3, 5, 12));
  EXPECT_EQ(dialog().second, makeLocal(2024, 3, 5, 13));
  // The pane moved to the event and its box is selected.
  EXPECT_EQ(week.grid()->FirstDay(), makeLocal(2024, 3, 4));
  ASSERT_NE(week.grid()->SelectedEvent(), nullptr);
  EXPECT_EQ(week.grid()->SelectedEvent()->GetDescription(), QStringLiteral("Lunch"));

  view()->OnFindRequest(Next(QStringLiteral("dentist")));
  EXPECT_EQ(dialog().description, QStringLiteral("Dentist"));
  EXPECT_EQ(week.grid()->FirstDay(), makeLocal(2024, 4, 1));
  // Whole words only: "dentist's" holds the word; "dent" is no word of either.
  view()->OnFindRequest(Next(QStringLiteral("dent"), false, true));
  EXPECT_EQ(dialog().notFound, std::vector<QString>{QStringLiteral("'dent' was not found.")});
  EXPECT_EQ(dialog().start, -1);
  EXPECT_EQ(dialog().second, -1);
  EXPECT_TRUE(dialog().description.isEmpty());

  view()->OnFindRequest(Next(QStringLiteral("dentist")));
  view()->OnFindRequest(Next(QStringLiteral("dentist")));
  view()->OnFindRequest(Next(QStringLiteral("dentist")));
  ASSERT_EQ(dialog().notFound.size(), 2u);
  EXPECT_EQ(dialog().notFound[1], QStringLiteral("No more occurrences of 'dentist' were encountered."));
  // The next Find Next starts from the first event again.
  view()->OnFindRequest(Next(QStringLiteral("dentist")));
  EXPECT_EQ(dialog().description, QStringLiteral("Lunch"));

  // Closing forgets the dialog; Find opens a new one.
  dialog().Close(view());
  EXPECT_EQ(view()->FindDialog(), nullptr);
  view()->OnFind();
  EXPECT_EQ(dialogs->findsOpened, 2);
}

TEST_F(Find, PrivateEventsAreSkippedUntilANewSearchAfterTheyAreShown) {
  week.host.options.SetShowingPrivate(0);
  week.Add(QStringLiteral("Secret plan"), makeLocal(2024, 3, 13, 9), makeLocal(2024, 3, 13, 10))
      ->SetPrivate(1);
  week.Add(QStringLiteral("Open plan"), makeLocal(2024, 3, 14, 9), makeLocal(2024, 3, 14, 10));
  Open();
  view()->OnFindRequest(Next(QStringLiteral("plan")));
  EXPECT_EQ(dialog().description, QStringLiteral("Open plan"));
  week.host.options.SetShowingPrivate(1);
  view()->OnFindRequest(Next(QStringLiteral("plan")));
  EXPECT_EQ(dialog().notFound.size(), 1u) << "the search keeps the flag it began with";
  dialog().Close(view());
  Open();
  view()->OnFindRequest(Next(QStringLiteral("plan")));
  EXPECT_EQ(dialog().description, QStringLiteral("Secret plan"));
}

TEST_F(Find, ASeriesIsShownOnItsOccurrenceFromTheSearchStartOrItsFirstOne) {
  const TimeValue none = rectables::maxDate();
  // Weekly on Tuesday, from 2 January; the view is on 12 March (a Tuesday).
  auto running = week.Add(QStringLiteral("Choir"), makeLocal(2024, 1, 2, 19), makeLocal(2024, 1, 2, 21));
  running->SetRepWeekly(rectables::CWeekly(0x04, 1, none, 1));
  running->AddException(makeLocal(2024, 3, 12));
  // Daily from 1 to 5 February, whose first day is an exception: wholly before the start.
  auto over = week.Add(QStringLiteral("Choir trip"), makeLocal(2024, 2, 1), makeLocal(2024, 2, 1), true);
  over->SetRepDaily(rectables::CDayName(4, 1, makeLocal(2024, 2, 5), 1));
  over->AddException(makeLocal(2024, 2, 1));
  Open();
  view()->OnFindRequest(Next(QStringLiteral("choir")));
  // The first from the view's date that is no exception: 19 March.
  EXPECT_EQ(dialog().description, QStringLiteral("Choir"));
  EXPECT_EQ(dialog().start, makeLocal(2024, 3, 19, 19));
  EXPECT_EQ(dialog().second, makeLocal(2024, 3, 19, 21));
  EXPECT_EQ(week.grid()->FirstDay(), makeLocal(2024, 3, 18));
  ASSERT_NE(week.grid()->SelectedEvent(), nullptr);
  EXPECT_EQ(week.grid()->SelectedEvent()->m_timeStart, makeLocal(2024, 3, 19, 19));
  view()->OnFindRequest(Next(QStringLiteral("choir")));
  EXPECT_EQ(dialog().description, QStringLiteral("Choir trip"));
  EXPECT_EQ(dialog().start, -1);
  EXPECT_EQ(dialog().second, makeLocal(2024, 2, 2));
}

TEST_F(Find, GlobalFindFillsTheHitAndGoToShowsIt) {
  week.Add(QStringLiteral("Budget\r\nsecond line"), makeLocal(2024, 3, 26, 14, 30),
           makeLocal(2024, 3, 26, 15));
  auto series = week.Add(QStringLiteral("Budget review"), makeLocal(2024, 1, 1), makeLocal(2024, 1, 1), true);
  series->SetRepMonthlyByDate(rectables::CDateOfMonth(1, 1, rectables::maxDate(), 1));
  view()->ResetGlobalFind();
  CGlobalFindInfo hit;
  ASSERT_EQ(view()->GlobalFind(&hit, QStringLiteral("budget"), 0, 0), 1);
  EXPECT_EQ(hit.m_strText, QStringLiteral("Budget review"));
  // The series' occurrence from the search start (1 April), untimed, monthly.
  EXPECT_EQ(hit.m_strDetail,
            CIntlTime(makeLocal(2024, 4, 1)).FormatDate(SHORT_DATE) + QStringLiteral("  Monthly"));
  const long seriesItem = hit.m_lItemId;
  ASSERT_EQ(view()->GlobalFind(&hit, QStringLiteral("budget"), 0, 0), 1);
  EXPECT_EQ(hit.m_strText, QStringLiteral("Budget"));
  CIntlTime when(makeLocal(2024, 3, 26, 14, 30));
  const QString date = when.FormatDate(SHORT_DATE);
  EXPECT_EQ(hit.m_strDetail, date + QLatin1Char(' ') + when.FormatTime());
  EXPECT_EQ(view()->GlobalFind(&hit, QStringLiteral("budget"), 0, 0), 0);

  // Go-to of the single event: the pane shows its week with the box selected.
  view()->SetGotoItem(hit.m_lItemId, QStringLiteral("budget"));
  EXPECT_EQ(view()->GotoItem(), 1);
  EXPECT_EQ(week.grid()->FirstDay(), makeLocal(2024, 3, 25));
  ASSERT_NE(week.grid()->SelectedEvent(), nullptr);
  EXPECT_EQ(week.grid()->SelectedEvent()->GetStartTime(), makeLocal(2024, 3, 26, 14, 30));
  EXPECT_EQ(view()->GetGotoItem(), -1);

  // Without a pane, go-to opens the Day pane for the found day.
  view()->SwitchPane(-1);
  view()->SetGotoItem(seriesItem, QStringLiteral("budget"));
  EXPECT_EQ(view()->GotoItem(), 1);
  EXPECT_EQ(view()->CurrentPaneId(), kDayPaneId);
  EXPECT_EQ(view()->GetGotoItem(), -1);
}

TEST(FindAlone, WithoutAFindDialogTheCommandBeeps) {
  ShownWeek week;
  testsupport::MessageBoxScript boxes;
  week.fixture->view()->OnFind();
  EXPECT_EQ(boxes.beeps().size(), 1u);
  EXPECT_EQ(week.fixture->view()->FindDialog(), nullptr);
}
