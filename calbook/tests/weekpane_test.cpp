// The Week pane and its grid: which week shows, paging, Go to, the heading, the arrows
// across weeks, days that count as calendar days in a week with a clock change, and
// pictures.
#include <gtest/gtest.h>

#include <QPushButton>

#include "dateheader.h"
#include "deskcore/ui/datepicker.h"
#include "eventedit.h"
#include "gridtest.h"
#include "selectdatedlgs.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"

using namespace gridtest;

namespace {

void Pick(CCalbookPane* pane, int year, int month, int day) {
  platform::SendMessage(pane, 0x1D69, static_cast<platform::WPARAM>(year),
                        static_cast<platform::LPARAM>((month << 16) | day));
}

QPoint HeadingOf(CWeekWnd* grid, int column) {
  const CRect r = grid->Column(column)->Rect();
  return QPoint((r.left + r.right) / 2, grid->HeadingHeight() / 2);
}

}  // namespace

TEST(WeekPane, AGoToKeepsTheWeekdayOfTheViewDate) {
  ShownWeek week;
  calbook::SetWeekSettings(0, 8);  // weeks from Sunday
  CCalbookView* view = week.fixture->view();
  view->SetCurrentDate(makeLocal(2024, 3, 13));  // a Wednesday
  week.pane()->GoToDate(2024, 3, 13, 0, 0);
  EXPECT_EQ(week.grid()->FirstDay(), makeLocal(2024, 3, 10));
  // A day of the week of 24 March: that week shows and Wednesday 27 March is the view's date.
  Pick(week.pane(), 2024, 3, 25);
  EXPECT_EQ(week.grid()->FirstDay(), makeLocal(2024, 3, 24));
  EXPECT_EQ(view->CurrentDate(), makeLocal(2024, 3, 27));
  EXPECT_EQ(week.pane()->PaneDate(), makeLocal(2024, 3, 24));
  EXPECT_EQ(week.pane()->Header()->Date(), makeLocal(2024, 3, 24));
  EXPECT_EQ(week.grid()->CurrentColumn(), week.grid()->Column(3));
}

TEST(WeekPane, TheShownRangeCountsCalendarDaysInAWeekWithAClockChange) {
  ShownWeek week;  // Berlin, weeks from Monday; the clocks go forward on 31 March 2024
  CCalbookView* view = week.fixture->view();
  struct Case {
    TimeValue viewDate;
    TimeValue first;
    TimeValue last;
  };
  const Case cases[] = {
      {makeLocal(2024, 3, 31, 12, 0), makeLocal(2024, 3, 25, 12, 0), makeLocal(2024, 3, 31, 23, 59, 59)},
      {makeLocal(2024, 3, 25), makeLocal(2024, 3, 25), makeLocal(2024, 3, 31, 23, 59, 59)},
      {makeLocal(2024, 10, 27, 9, 30), makeLocal(2024, 10, 21, 9, 30), makeLocal(2024, 10, 27, 23, 59, 59)},
  };
  for (const Case& c : cases) {
    view->SetCurrentDate(c.viewDate);
    TimeValue first = 0, last = 0;
    week.pane()->GetDateRange(first, last);
    EXPECT_EQ(first, c.first) << c.viewDate;
    EXPECT_EQ(last, c.last) << c.viewDate;
  }
}

TEST(WeekPane, PagingByWeeksStopsAtTheDesktopsEnds) {
  ShownWeek week;
  CCalbookView* view = week.fixture->view();
  testsupport::MessageBoxScript boxes;
  // A Sunday view date is the seventh day of its week; the next week keeps Sunday.
  view->SetCurrentDate(makeLocal(2024, 3, 17));
  week.pane()->GoToDate(2024, 3, 17, 0, 0);
  EXPECT_EQ(week.grid()->FirstDay(), makeLocal(2024, 3, 11));
  week.pane()->OnNext();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(week.grid()->FirstDay(), makeLocal(2024, 3, 18));
  EXPECT_EQ(view->CurrentDate(), makeLocal(2024, 3, 24));
  EXPECT_TRUE(boxes.beeps().empty());

  // The week of 31 December 2031: next beeps, the week stays, the grid has the focus.
  view->SetCurrentDate(makeLocal(2031, 12, 31));
  week.pane()->GoToDate(2031, 12, 31, 0, 0);
  week.pane()->OnNext();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(week.grid()->FirstDay(), makeLocal(2031, 12, 29));
  EXPECT_EQ(boxes.beeps().size(), 1u);
  EXPECT_EQ(QApplication::focusWidget(), week.grid());

  // The week of 1 January 1970 begins there in the heading; its earlier days are off.
  view->SetCurrentDate(makeLocal(1970, 1, 2));
  week.pane()->GoToDate(1970, 1, 2, 0, 0);
  EXPECT_EQ(week.pane()->Header()->Date(), makeLocal(1970, 1, 1));
  EXPECT_EQ(week.pane()->PaneDate(), makeLocal(1970, 1, 1));
  EXPECT_FALSE(week.grid()->Column(0)->IsEnabled());
  EXPECT_TRUE(week.grid()->Column(3)->IsEnabled());
  week.pane()->OnPrevious();
  EXPECT_EQ(boxes.beeps().size(), 2u);
}

TEST(WeekPane, GoToFollowsThePickerAndCancelGoesBack) {
  ShownWeek week;
  bool followed = false;
  testsupport::onNextModal([&](QWidget* modal) {
    auto* dialog = dynamic_cast<CSelectWeekDlg*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->Picker()->SetSelection(2024, 5, 8, 1);
    QCoreApplication::sendPostedEvents();
    followed = week.grid()->FirstDay() == makeLocal(2024, 5, 6);
    platform::findControl<QPushButton>(dialog, platform::IDCANCEL)->click();
  });
  week.pane()->OnGoto();
  QCoreApplication::processEvents();  // the window is active again after the dialog
  EXPECT_TRUE(followed) << "the pane follows the picker while the dialog is open";
  EXPECT_EQ(week.grid()->FirstDay(), makeLocal(2024, 3, 11)) << "Cancel goes back";
  EXPECT_EQ(week.grid()->window()->focusWidget(), week.grid());
}

TEST(WeekPane, HeadingsArrowsAndTheDayPane) {
  ShownWeek week;
  CWeekWnd* grid = week.grid();
  CCalbookView* view = week.fixture->view();
  // A click on Friday's heading makes it the current day.
  Click(grid, HeadingOf(grid, 4));
  EXPECT_EQ(grid->CurrentColumn(), grid->Column(4));
  EXPECT_EQ(view->CurrentDate(), makeLocal(2024, 3, 15));
  // Right from Sunday shows the next week with its Monday current; Left goes back.
  Click(grid, HeadingOf(grid, 6));
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Right);
  EXPECT_EQ(grid->FirstDay(), makeLocal(2024, 3, 18));
  EXPECT_EQ(grid->CurrentColumn(), grid->Column(0));
  EXPECT_EQ(view->CurrentDate(), makeLocal(2024, 3, 18));
  QTest::keyClick(grid, Qt::Key_Left);
  EXPECT_EQ(grid->FirstDay(), makeLocal(2024, 3, 11));
  EXPECT_EQ(grid->CurrentColumn(), grid->Column(6));
  EXPECT_EQ(view->CurrentDate(), makeLocal(2024, 3, 17));
  // A double click on the current day's heading opens that day in the Day pane, and makes
  // no event.
  Mouse(grid, QEvent::MouseButtonDblClick, HeadingOf(grid, 6));
  Mouse(grid, QEvent::MouseButtonRelease, HeadingOf(grid, 6));
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(view->CurrentPaneId(), kDayPaneId);
  EXPECT_EQ(view->CurrentDate(), makeLocal(2024, 3, 17));
  EXPECT_TRUE(week.Records().empty());
}

TEST(WeekPane, ADragAcrossTheSpringForwardWeekLandsOnTheDayUnderThePointer) {
  ShownWeek week;
  week.fixture->ShowWeek(2024, 3, 27);
  week.Add(QStringLiteral("Run"), makeLocal(2024, 3, 29, 10), makeLocal(2024, 3, 29, 11));
  week.Reload();
  CEventItem* box = week.Box(QStringLiteral("Run"));
  ASSERT_NE(box, nullptr);
  // Each day once, Sunday the 31st in the last column.
  EXPECT_EQ(week.grid()->Column(6)->Date(), makeLocal(2024, 3, 31));
  const QPoint from = ShownWeek::Centre(box);
  const int dx = week.column(6)->Rect().left - week.column(4)->Rect().left;
  Drag(week.grid(), {from, from + QPoint(5, 0), from + QPoint(dx / 2, 0), from + QPoint(dx, 0)});
  const auto records = week.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]->GetStartTime(), makeLocal(2024, 3, 31, 10));
  EXPECT_EQ(records[0]->GetEndTime(), makeLocal(2024, 3, 31, 11));
  ASSERT_NE(week.Box(QStringLiteral("Run")), nullptr);
  EXPECT_EQ(week.Box(QStringLiteral("Run"))->m_pColumn, week.column(6));
}

TEST(WeekPane, AButtonClickEndsTheGridsEditFirst) {
  ShownWeek week;
  week.Add(QStringLiteral("Plan"), makeLocal(2024, 3, 12, 9), makeLocal(2024, 3, 12, 10));
  week.Reload();
  week.grid()->SelectEvent(week.Box(QStringLiteral("Plan")), CEventGrid::kSelect | CEventGrid::kStartEdit);
  ASSERT_TRUE(week.grid()->Editor()->IsActive());
  week.grid()->Editor()->SetWindowText(QStringLiteral("Plan B"));
  auto* today = platform::findControl<QPushButton>(week.pane(), kTodayButtonId);
  QTest::mousePress(today, Qt::LeftButton);
  EXPECT_FALSE(week.grid()->Editor()->IsActive());
  EXPECT_EQ(week.Records().at(0)->GetDescription(), QStringLiteral("Plan B"));
  QTest::mouseRelease(today, Qt::LeftButton);
  QCoreApplication::sendPostedEvents();
  // Today shows the Day pane at the current time.
  EXPECT_EQ(week.fixture->view()->CurrentPaneId(), kDayPaneId);
}

TEST(WeekPane, AfterAResizeTodaysRightEdgeIsTheGridsAndTheHeadingFitsBetween) {
  ShownWeek week;
  int headingBefore = 0, gridBefore = 0;
  for (QSize size : {QSize(700, 500), QSize(1100, 800)}) {
    week.fixture->view()->resize(size);
    const QRect grid = week.grid()->geometry();
    const QRect today = platform::findControl(week.pane(), kTodayButtonId)->geometry();
    const QRect heading = week.pane()->Header()->geometry();
    EXPECT_EQ(today.right(), grid.right()) << size.width();
    EXPECT_EQ(today.size(), platform::findControl(week.pane(), kGotoButtonId)->size())
        << "the buttons keep their size";
    EXPECT_LT(heading.right(), today.left()) << size.width();
    if (headingBefore) {
      EXPECT_EQ(heading.width() - headingBefore, grid.width() - gridBefore);
    }
    headingBefore = heading.width();
    gridBefore = grid.width();
  }
}

TEST(WeekPane, PicturesOfTheSpringForwardWeekAndSelectWeek) {
  ShownWeek week;
  week.fixture->ShowWeek(2024, 3, 27);
  week.Add(QStringLiteral("Standup"), makeLocal(2024, 3, 25, 9), makeLocal(2024, 3, 25, 9, 30))
      ->SetRepDaily(rectables::CDayName(1, 1, rectables::maxDate(), 1));
  week.Add(QStringLiteral("Easter"), makeLocal(2024, 3, 31), makeLocal(2024, 3, 31), true);
  week.Add(QStringLiteral("Brunch"), makeLocal(2024, 3, 31, 11), makeLocal(2024, 3, 31, 13));
  week.Reload();
  const QImage pane =
      testsupport::renderWidget(week.pane(), QStringLiteral("calbook_week_pane_spring_forward"));
  ASSERT_FALSE(pane.isNull());
  EXPECT_EQ(week.Boxes(QStringLiteral("Standup")), 7);
  EXPECT_EQ(week.pane()->Header()->HeaderText().isEmpty(), false);

  bool pictured = false;
  testsupport::onNextModal([&](QWidget* modal) {
    pictured = !testsupport::renderWidget(modal, QStringLiteral("calbook_select_week")).isNull();
    EXPECT_EQ(modal->windowTitle(), QStringLiteral("Select Week"));
    platform::findControl<QPushButton>(modal, platform::IDOK)->click();
  });
  week.pane()->OnGoto();
  EXPECT_TRUE(pictured);
}
