// The Month pane and its grid: the cells of a month and their events, keys, paging, Go to,
// Today, the context menu, typing, layout and a picture.
#include <gtest/gtest.h>

#include <QMenu>
#include <QPushButton>

#include "dateheader.h"
#include "deskcore/ui/datepicker.h"
#include "gridtest.h"
#include "monthpane.h"
#include "monthwnd.h"
#include "selectdatedlgs.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"

using namespace gridtest;

namespace {

// A view showing the Month pane (weeks from Monday, Berlin, en_US).
class ShownMonth {
 public:
  // The date is set before the switch so that the pane opens on its month. If the view's current
  // pane is not a CMonthPane, pane and grid stay null.
  explicit ShownMonth(TimeValue date = makeLocal(2024, 3, 15)) {
    view()->SetCurrentDate(date);
    view()->SwitchPane(kMonthPaneId);
    pane = dynamic_cast<CMonthPane*>(view()->CurrentPane());
    grid = pane ? pane->MonthGrid() : nullptr;
  }
  CCalbookView* view() const { return week.fixture->view(); }
  rectables::CCalBkTable* table() const { return week.table(); }
  // The shown month as year and month.
  std::pair<int, int> Month() const {
    // Taken from the selected date, not from the first cell, which often belongs to the month
    // before.
    const platform::LocalParts d = platform::splitLocal(grid->CurrentDate());
    return {d.year, d.month};
  }
  QStringList Lines(int cell) const {
    QStringList out;
    for (const auto& e : grid->Cell(cell).m_events) out << e->m_pRecord->GetDescription();
    return out;
  }
  // In the grid's own coordinates, as the mouse helpers expect when the grid is their target.
  QPoint CellCentre(int cell) const { return grid->Cell(cell).m_rect.ToQRect().center(); }

  // Holds the view and the table that the accessors above hand out. The two pointers below are
  // borrowed from that view's widgets and are not deleted here.
  ShownWeek week;
  CMonthPane* pane = nullptr;
  CMonthWnd* grid = nullptr;
};

}  // namespace

TEST(MonthPane, KeysMoveByDayAndWeekIntoTheNeighbouringMonths) {
  ShownMonth month(makeLocal(2024, 4, 1));  // Monday 1 April 2024 is cell 0
  ASSERT_NE(month.grid, nullptr);
  month.grid->setFocus();
  EXPECT_EQ(month.grid->SelectedIndex(), 0);
  // Cell 0 has no cell to its left, so the grid has to load March and select its last day. The
  // grid, the view and the header each keep a date, and all three must agree afterwards.
  QTest::keyClick(month.grid, Qt::Key_Left);
  EXPECT_EQ(month.Month(), std::make_pair(2024, 3));
  EXPECT_EQ(month.grid->CurrentDate(), makeLocal(2024, 3, 31));
  EXPECT_EQ(month.view()->CurrentDate(), makeLocal(2024, 3, 31));
  EXPECT_EQ(month.pane->Header()->Date(), makeLocal(2024, 3, 31));
  QTest::keyClick(month.grid, Qt::Key_Right);
  EXPECT_EQ(month.grid->CurrentDate(), makeLocal(2024, 4, 1));
  QTest::keyClick(month.grid, Qt::Key_Down);
  EXPECT_EQ(month.grid->CurrentDate(), makeLocal(2024, 4, 8));
  QTest::keyClick(month.grid, Qt::Key_Up);
  // The first Up goes from 8 to 1 April, and the second leaves the month for 25 March.
  QTest::keyClick(month.grid, Qt::Key_Up);
  EXPECT_EQ(month.grid->CurrentDate(), makeLocal(2024, 3, 25));

  // March 2025 begins on a Saturday: its 31st is cell 35, and Down goes to 7 April.
  month.view()->SetCurrentDate(makeLocal(2025, 3, 31));
  // Setting the view's date doesn't move a pane that is already shown. The refresh takes the date
  // over, with 1 as its first argument here and 0 in the tests where only the events changed.
  month.pane->RefreshPane(1, 0, 0);
  // From Monday, Saturday 1 March is cell 5, so the 31st is cell 5 + 30 = 35. Down would lead to
  // cell 42, past the last of the 42 cells (0 to 41), so the grid changes to April.
  EXPECT_EQ(month.grid->SelectedIndex(), 35);
  QTest::keyClick(month.grid, Qt::Key_Down);
  EXPECT_EQ(month.grid->CurrentDate(), makeLocal(2025, 4, 7));
  EXPECT_EQ(month.Month(), std::make_pair(2025, 4));
}

TEST(MonthPane, TheDesktopsFirstAndLastMonthsBeep) {
  ShownMonth month(makeLocal(1970, 1, 1));
  testsupport::MessageBoxScript boxes;
  // January 1970 from Monday 29 December 1969: the first three cells are 1969, never
  // selected; the range starts on 1 January 1970.
  EXPECT_EQ(month.grid->SelectedIndex(), 3);
  EXPECT_EQ(month.grid->Cell(0).m_nYear, 1969);
  TimeValue first = 0, last = 0;
  month.pane->GetDateRange(first, last);
  EXPECT_EQ(first, makeLocal(1970, 1, 1));
  // The 42 cells hold 3 days of December, 31 of January and 8 of February, so the range ends with
  // the last second of 8 February. Its start is cut to 1 January and is not the date of cell 0.
  EXPECT_EQ(last, makeLocal(1970, 2, 8, 23, 59, 59));
  // Cell 1 is 30 December 1969. It is drawn but can't be selected, so the click beeps and cell 3
  // stays selected. The beep counts in this test add up from one step to the next.
  Click(month.grid, month.CellCentre(1));
  EXPECT_EQ(boxes.beeps().size(), 1u);
  EXPECT_EQ(month.grid->SelectedIndex(), 3);
  month.grid->setFocus();
  QTest::keyClick(month.grid, Qt::Key_Left);
  EXPECT_EQ(boxes.beeps().size(), 2u);
  EXPECT_EQ(month.grid->CurrentDate(), makeLocal(1970, 1, 1));
  month.pane->OnPrevious();
  EXPECT_EQ(boxes.beeps().size(), 3u);

  // The other end of the range: a week after 31 December 2031 would be in 2032, so both Down and
  // the next-month button must beep and leave the date alone.
  month.view()->SetCurrentDate(makeLocal(2031, 12, 31));
  month.pane->RefreshPane(1, 0, 0);
  QTest::keyClick(month.grid, Qt::Key_Down);
  EXPECT_EQ(boxes.beeps().size(), 4u);
  EXPECT_EQ(month.grid->CurrentDate(), makeLocal(2031, 12, 31));
  month.pane->OnNext();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(boxes.beeps().size(), 5u);
  EXPECT_EQ(month.Month(), std::make_pair(2031, 12));
}

TEST(MonthPane, PagingKeepsTheDayWhereTheMonthHasIt) {
  ShownMonth month;
  month.pane->OnNext();
  // Paging finishes through posted events, so they are delivered before the grid is read.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(month.grid->CurrentDate(), makeLocal(2024, 4, 15));
  EXPECT_EQ(month.pane->PaneDate(), makeLocal(2024, 4, 15));
  // From 31 January, February shows with the day 31 February runs on to, then March.
  month.view()->SetCurrentDate(makeLocal(2024, 1, 31));
  month.pane->RefreshPane(1, 0, 0);
  month.pane->GoNext();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(month.Month(), std::make_pair(2024, 2));
  // February 2024 has 29 days, so day 31 runs over by 31 - 29 = 2 and the selection lands on day
  // 2. Paging on gives 2 March and not the 31st, because the original day isn't remembered.
  EXPECT_EQ(month.grid->CurrentDate(), makeLocal(2024, 2, 2));
  month.pane->GoNext();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(month.Month(), std::make_pair(2024, 3));
  EXPECT_EQ(month.grid->CurrentDate(), makeLocal(2024, 3, 2));
}

TEST(MonthPane, GoToThisMonthCancelAndEnter) {
  ShownMonth month;
  const platform::LocalParts now = platform::splitLocal(platform::currentTime());
  bool followed = false, thisMonth = false;
  // Registered before OnGoto(), which doesn't return until the dialog is closed. The lambda runs
  // while the dialog is open and leaves its findings in the two flags. If it stops early they stay
  // false, and the checks after OnGoto() fail.
  testsupport::onNextModal([&](QWidget* modal) {
    auto* dialog = dynamic_cast<CSelectMonthDlg*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Picker()->FocusLocation(), CDatePicker::kMonths);
    dialog->Picker()->SetSelection(2024, 7, 1, 1);
    QCoreApplication::sendPostedEvents();
    // Read while the dialog is still open: the pane behind it follows the picker at once, without
    // OK.
    followed = month.Month() == std::make_pair(2024, 7);
    platform::findControl<QPushButton>(dialog, 6032)->click();
    QCoreApplication::sendPostedEvents();
    thisMonth = month.Month() == std::make_pair(now.year, now.month) && dialog->isVisible();
    // Closes the dialog so that OnGoto() can return. The month shown before it opened, March, must
    // come back although the pane has moved twice.
    platform::findControl<QPushButton>(dialog, platform::IDCANCEL)->click();
  });
  month.pane->OnGoto();
  QCoreApplication::processEvents();  // the window is active again after the dialog
  EXPECT_TRUE(followed);
  EXPECT_TRUE(thisMonth) << "This Month shows the current month and the dialog stays";
  EXPECT_EQ(month.Month(), std::make_pair(2024, 3)) << "Cancel goes back";

  // Enter on Go to runs it and leaves the focus on Today.
  auto* gotoButton = platform::findControl<QPushButton>(month.pane, kGotoButtonId);
  gotoButton->setFocus();
  testsupport::onNextModal(
      [](QWidget* modal) { platform::findControl<QPushButton>(modal, platform::IDOK)->click(); });
  QTest::keyClick(gotoButton, Qt::Key_Return);
  QCoreApplication::processEvents();
  // Asks the window for its focus widget and not the application, since a window keeps this even
  // while it isn't the active one.
  EXPECT_EQ(month.pane->window()->focusWidget(), platform::findControl(month.pane, kTodayButtonId));
  // Enter on the next-month button pages and keeps the focus there.
  QWidget* next = platform::findControl(month.pane, kNextButtonId);
  next->setFocus();
  QTest::keyClick(next, Qt::Key_Return);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(month.Month(), std::make_pair(2024, 4));
  EXPECT_EQ(month.pane->window()->focusWidget(), next);
}

TEST(MonthPane, TabLeavesTheGridAndTodayShowsTheDayPane) {
  ShownMonth month;
  month.grid->setFocus();
  QTest::keyClick(month.grid, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), platform::findControl(month.pane, kGotoButtonId));
  month.grid->setFocus();
  QTest::keyClick(month.grid, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), platform::findControl(month.pane, kTodayButtonId));

  // A double click on the Month tab shows the current month with today selected.
  const TimeValue now = platform::currentTime();
  // The selection must be exactly local midnight, without the time of day. The Today button below
  // differs in this.
  platform::SendMessage(month.view(), WM_FOLDER_TODAY);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(month.grid->CurrentDate(), platform::localMidnight(now));

  // Today keeps the time of day and shows the Day pane.
  platform::findControl<QPushButton>(month.pane, kTodayButtonId)->click();
  // Checked before the posted events run: the view's date already holds a time not earlier than
  // now, so the time of day was kept.
  EXPECT_GE(month.view()->CurrentDate(), now);
  // This brings up the Day pane. From here on the test goes through the view and leaves the
  // month's pane and grid alone.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(month.view()->CurrentPaneId(), kDayPaneId);
  EXPECT_EQ(platform::localMidnight(month.view()->CurrentDate()), platform::localMidnight(now));
}

TEST(MonthPane, CellsListTheirEventsInTheGridsOrder) {
  ShownMonth month;
  // Timed events last an hour, 3600 seconds, and untimed ones have no length. The record is
  // returned so that a test can go on changing it before the refresh.
  auto add = [&](const char* text, TimeValue start, bool untimed = false) {
    return month.week.Add(QString::fromLatin1(text), start, start + (untimed ? 0 : 3600), untimed);
  };
  add("first untimed", makeLocal(2024, 3, 12), true);
  add("second untimed", makeLocal(2024, 3, 12), true);
  add("at midnight", makeLocal(2024, 3, 12, 0, 0));
  add("morning", makeLocal(2024, 3, 12, 9, 30));
  add("secret", makeLocal(2024, 3, 12, 11, 0))->SetPrivate(1);
  // A weekly series whose first occurrence in the grid is an exception.
  auto series = add("weekly", makeLocal(2024, 1, 2, 18));
  series->SetRepWeekly(rectables::CWeekly(0x04, 1, rectables::maxDate(), 1));
  // 2 January 2024 is a Tuesday, and so is 27 February. The grid begins on Monday 26 February, so
  // the exception falls in cell 1, and the series first appears in cell 8, on 5 March.
  series->AddException(makeLocal(2024, 2, 27));
  month.pane->RefreshPane(0, 0, 0);
  const int cell = month.grid->Calendar().GetIndexFromDay(12, 3);
  // Untimed events come first, the one added last on top, even before a timed event that starts at
  // midnight. The timed ones follow by start, so the weekly one at 18:00 is last.
  EXPECT_EQ(month.Lines(cell),
            (QStringList{"second untimed", "first untimed", "at midnight", "morning", "secret", "weekly"}));
  EXPECT_TRUE(month.Lines(1).isEmpty()) << "27 February is an exception";
  EXPECT_EQ(month.Lines(8), QStringList{"weekly"});
  // The series' lines share one record, owned by the first.
  EXPECT_EQ(month.grid->Cell(8).m_events[0]->m_bBorrowed, 0);
  EXPECT_EQ(month.grid->Cell(cell).m_events.back()->m_bBorrowed, 1);
  EXPECT_EQ(month.grid->Cell(8).m_events[0]->m_pRecord, month.grid->Cell(cell).m_events.back()->m_pRecord);
  // Private events are left out while the pane hides them.
  month.pane->m_bHidePrivate = 1;
  month.pane->RefreshPane(0, 0, 0);
  EXPECT_FALSE(month.Lines(cell).contains(QStringLiteral("secret")));
}

TEST(MonthPane, DoubleClicksAndTheContextMenu) {
  ShownMonth month;
  const int cell = month.grid->Calendar().GetIndexFromDay(20, 3);
  // A double click in the weekday band changes nothing.
  Mouse(month.grid, QEvent::MouseButtonDblClick, QPoint(40, 5));
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(month.view()->CurrentPaneId(), kMonthPaneId);
  // The context menu of a day: Week View shows that day's week.
  Mouse(month.grid, QEvent::MouseButtonPress, month.CellCentre(cell), Qt::RightButton);
  EXPECT_EQ(month.grid->CurrentDate(), makeLocal(2024, 3, 20));
  // Set up before the release that opens the menu, because the menu runs its own event loop and
  // the test can't go on until it closes. The timer fires inside that loop, picks the second entry
  // and closes the menu with Return.
  QTimer::singleShot(0, [&] {
    QMenu* menu = month.grid->ShownPopup();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 4);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("&Day View"));
    menu->setActiveAction(menu->actions()[1]);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  Mouse(month.grid, QEvent::MouseButtonRelease, month.CellCentre(cell), Qt::RightButton);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(month.view()->CurrentPaneId(), kWeekPaneId);
  EXPECT_EQ(month.view()->CurrentDate(), makeLocal(2024, 3, 20));
}

TEST(MonthPane, TypingOnADayOpensANewEventWithTheCharacter) {
  ShownMonth typed;
  calbook::testkit::DialogScope script;
  // The answer stands in for the event dialog, so it must be in place before the key is pressed.
  // Returning false declines the dialog.
  script->editAnswers.push_back([](const calbook::EventDialogRequest& request, calbook::EventDialogResult&) {
    EXPECT_EQ(request.description, QStringLiteral("P"));
    EXPECT_FALSE(request.keepSelection);
    return false;
  });
  typed.grid->setFocus();
  QTest::keyClick(typed.grid, 'P');
  // Proves that the dialog was asked for. Without this count the expectations inside the answer
  // could be skipped unnoticed.
  EXPECT_EQ(script->editsOpened, 1);
  EXPECT_EQ(script->editRequests.at(0).date, makeLocal(2024, 3, 15));
}

TEST(MonthPane, AResizeKeepsTodayOnTheGridsRightEdge) {
  ShownMonth month;
  for (QSize size : {QSize(700, 500), QSize(1000, 760)}) {
    month.view()->resize(size);
    const QRect grid = month.grid->geometry();
    const QRect today = platform::findControl(month.pane, kTodayButtonId)->geometry();
    EXPECT_EQ(today.right(), grid.right()) << size.width();
    // Seven equal columns and one more pixel for the closing line, so the grid's width follows
    // from the cell width and not from the pane's.
    EXPECT_EQ(grid.width(), 7 * month.grid->CellWidth() + 1);
    EXPECT_LT(month.pane->Header()->geometry().right(), today.left());
  }
}

TEST(MonthPane, PictureOfThisMonthWithTodayAndAnOverflowingDay) {
  const TimeValue now = platform::currentTime();
  ShownMonth month(platform::localMidnight(now));
  const platform::LocalParts today = platform::splitLocal(now);
  // Nine meetings of an hour, from 8:00 to 17:00, and the untimed Holiday below make ten lines in
  // one cell, more than it can show at this size.
  for (int i = 0; i < 9; ++i)
    month.week.Add(QStringLiteral("Meeting %1").arg(i + 1),
                   makeLocal(today.year, today.month, today.day, 8 + i),
                   makeLocal(today.year, today.month, today.day, 9 + i));
  const TimeValue day = makeLocal(today.year, today.month, today.day);
  month.week.Add(QStringLiteral("Holiday"), day, day, true);
  month.view()->resize(900, 700);
  month.pane->RefreshPane(0, 0, 0);
  const QImage picture = testsupport::renderWidget(month.pane, QStringLiteral("calbook_month_pane"));
  ASSERT_FALSE(picture.isNull());
  const int cell = month.grid->Calendar().GetIndexFromDay(today.day, today.month);
  const CMonthCell& c = month.grid->Cell(cell);
  EXPECT_TRUE(c.Overflows());
  // The picture is of the whole pane while cell rectangles count from the grid's corner, so the
  // grid's position is added to each point looked up.
  const QPoint origin = month.grid->pos();
  // Today's number is red; the overflow arrow is black at its place.
  int red = 0;
  const QRect box(origin.x() + c.m_rect.right - 25, origin.y() + c.m_rect.top + 1, 24, 14);
  // Counts the pixels of pure red in a box 24 wide and 14 tall at the cell's top right. Blended
  // edge pixels of the digits don't count, so a few are enough.
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) red += picture.pixelColor(x, y) == QColor(255, 0, 0);
  EXPECT_GT(red, 3);
  EXPECT_EQ(picture.pixelColor(origin.x() + c.m_rect.left + 4 + 4, origin.y() + c.m_rect.top + 4 + 5),
            QColor(Qt::black));
}
