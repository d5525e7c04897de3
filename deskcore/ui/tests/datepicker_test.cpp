/*
 * Drives a CDatePicker with simulated clicks, keys and window messages and checks which dates it
 * reports. The fixture puts a new picker into a RecordingWindow, where the messages it posts
 * collect; posted() runs the event loop, turns the selection messages into dates and empties the
 * list, so an expectation on it covers just what happened since the last clearing. Calling
 * SetSelection with a last argument of 0 places a date without a message, which is how the tests
 * set their starting point. Many expected dates depend on the weekday on which the shown month
 * begins, because cells are addressed by their position in the grid.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "deskcore/ui/bitmapbutton.h"
#include "deskcore/ui/datepicker.h"
#include "deskcore/ui/uimessages.h"
#include "deskcore/ui/windowclass.h"
#include "orvocmn/orvocmn.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/render.h"
#include "testsupport/testenv.h"
#include "testsupport/zoneguard.h"
#include "uitest.h"

using namespace deskcore::ui;
using deskcore_test::Message;
using deskcore_test::pump;
using deskcore_test::RecordingWindow;
using deskcore_test::showActive;
using testsupport::LocaleGuard;
using testsupport::ZoneGuard;

namespace {

class DatePickerTest : public ::testing::Test {
 protected:
  void SetUp() override { make(0); }
  // Builds the picker anew, so a test can call it again for another style; pointers to the earlier
  // picker or line edit are dead afterwards. The week start is written before the constructor
  // runs, so that the new picker finds it.
  void make(unsigned style, int weekStart = 0) {
    delete picker;
    CmnWriteSettingInt("Calbook", "WorkWeekBegins", weekStart);
    picker = new CDatePicker(&parent, style);
    picker->setGeometry(10, 10, 182, 187);
    picker->show();
    delete after;
    // Created after the picker, because Qt's default tab order is the order of creation: Tab out
    // of the picker has to land here, and Backtab here has to lead back into it.
    after = new QLineEdit(&parent);
    after->setGeometry(10, 220, 100, 20);
    after->show();
    ASSERT_TRUE(showActive(&parent));
    // Drops whatever arrived while the window was being shown, so that a test starts from an empty
    // list.
    parent.messages.clear();
  }
  // Deleting a child takes it out of its parent, so the window does not delete the picker a second
  // time. The line edit is left to the window.
  void TearDown() override { delete picker; }

  void click(const QPoint& at) { QTest::mouseClick(picker, Qt::LeftButton, {}, at); }
  void clickCell(int cell) { click(picker->CellRect(cell).center()); }
  void clickMonth(int month) { click(picker->MonthRect(month).center()); }
  void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(picker, k, mods); }

  // The selections posted since the last call, as dates.
  std::vector<QDate> posted() {
    // Selections are posted, not sent, so they reach the window only once the event loop has run.
    pump();
    std::vector<QDate> out;
    // The year travels in wParam, the month in the high word of lParam and the day in the low
    // word.
    for (const Message& m : parent.of(WM_DATEPICKER_SELECT))
      out.push_back(QDate(int(m.wParam), int(m.lParam >> 16), int(m.lParam & 0xFFFF)));
    // Clears messages of every kind, not just the selections read above.
    parent.messages.clear();
    return out;
  }
  QDate selection() const {
    int y, m, d;
    picker->GetSelection(y, m, d);
    return QDate(y, m, d);
  }
  // The month is needed beside the day because the grid also shows days of the months before and
  // after the shown one.
  int cellOf(int day, int month) const { return picker->Calendar().GetIndexFromDay(day, month); }

  // Members are destroyed in reverse order, so the window goes first and the locale, the zone and
  // the environment outlive it.
  testsupport::TestEnvironment env;
  ZoneGuard zone{"Europe/Berlin"};
  LocaleGuard locale{"en_US"};
  RecordingWindow parent;
  CDatePicker* picker = nullptr;
  QLineEdit* after = nullptr;
};

using Dates = std::vector<QDate>;

}  // namespace

TEST_F(DatePickerTest, SelectionIsPostedOnlyWithinTheDesktopRange) {
  picker->SetSelection(2031, 1, 1, 1);
  pump();
  auto sel = parent.of(WM_DATEPICKER_SELECT);
  ASSERT_EQ(sel.size(), 1u);
  EXPECT_EQ(sel[0].wParam, 2031u);
  // 1 January packs to (1 << 16) | 1 = 65537.
  EXPECT_EQ(sel[0].lParam, 65537);
  parent.messages.clear();
  picker->SetSelection(2026, 5, 17, 0);
  EXPECT_TRUE(posted().empty());
  EXPECT_EQ(selection(), QDate(2026, 5, 17));
  // The last argument asks for a message here, yet a date before 1970 posts none.
  picker->SetSelection(1969, 12, 31, 1);
  EXPECT_TRUE(posted().empty());
  // A notify window takes the selection instead of the parent.
  RecordingWindow other;
  picker->SetNotifyWindow(&other);
  picker->SetSelection(2027, 8, 1, 1);
  pump();
  EXPECT_EQ(other.of(WM_DATEPICKER_SELECT).size(), 1u);
  EXPECT_TRUE(parent.of(WM_DATEPICKER_SELECT).empty());
}

TEST_F(DatePickerTest, ClickingDaysAndMonths) {
  testsupport::MessageBoxScript boxes;
  picker->SetSelection(2026, 3, 31, 0);
  clickMonth(4);  // April has no 31st: its 1st is selected
  // The day falls back to the 1st, not to the month's last day: 31 March becomes 1 April, not 30
  // April.
  EXPECT_EQ(posted(), (Dates{QDate(2026, 4, 1)}));
  EXPECT_EQ(picker->FocusLocation(), CDatePicker::kMonths);
  clickMonth(4);  // the shown month: nothing posted
  EXPECT_TRUE(posted().empty());
  clickCell(cellOf(15, 4));
  EXPECT_EQ(posted(), (Dates{QDate(2026, 4, 15)}));
  EXPECT_EQ(picker->FocusLocation(), CDatePicker::kDays);
  clickCell(cellOf(15, 4));  // already selected
  // April 2026 begins on a Wednesday, so its 1st is in cell 3 and cell 0 holds 29 March.
  EXPECT_TRUE(posted().empty());
  // A day of the month before or after shows that month.
  clickCell(0);
  const QDate firstCell = QDate(2026, 3, 29);
  EXPECT_EQ(posted(), (Dates{firstCell}));
  EXPECT_EQ(picker->Calendar().Month(), 3);
  // March is shown now and begins on a Sunday: cell 0 is 1 March, cell 30 is 31 March and cell 41
  // is 11 April.
  clickCell(41);
  EXPECT_EQ(posted(), (Dates{QDate(2026, 4, 11)}));
  EXPECT_TRUE(boxes.beeps().empty());
}

TEST_F(DatePickerTest, TheRangeEndsBeep) {
  testsupport::MessageBoxScript boxes;
  picker->SetSelection(1970, 1, 10, 0);
  clickCell(0);  // 28 December 1969
  EXPECT_TRUE(posted().empty());
  EXPECT_EQ(selection(), QDate(1970, 1, 10));
  EXPECT_EQ(boxes.beeps().size(), 1u);
  picker->SetSelection(2031, 12, 10, 0);
  // December 2031 begins on a Monday, so the last cell is 10 January 2032, past the end of the
  // range.
  clickCell(41);
  EXPECT_TRUE(posted().empty());
  EXPECT_EQ(selection(), QDate(2031, 12, 10));
  picker->SetFocusLocation(CDatePicker::kYear);
  // In the year area Up asks for the later year, here 2032.
  key(Qt::Key_Up);
  EXPECT_TRUE(posted().empty());
  // The count runs over the whole test: the two refused clicks and the refused key.
  EXPECT_EQ(boxes.beeps().size(), 3u);
  key(Qt::Key_Down);
  EXPECT_EQ(posted(), (Dates{QDate(2030, 12, 10)}));
}

TEST_F(DatePickerTest, PagingWithTheArrowButtonsAndKeys) {
  testsupport::MessageBoxScript boxes;
  picker->SetSelection(2024, 2, 29, 0);
  // The button moves by a whole year and keeps month and day where the target month has that day.
  QTest::mouseClick(picker->FutureButton(), Qt::LeftButton);
  EXPECT_EQ(posted(), (Dates{QDate(2025, 2, 1)}));  // no 29th: the 1st
  // A click on a button must leave the keyboard with the picker, or the arrow keys would stop
  // working after paging.
  EXPECT_TRUE(picker->hasFocus());
  QTest::mouseClick(picker->PastButton(), Qt::LeftButton);
  // The 29th is not remembered: going back starts from the 1st, although February 2024 has a 29th.
  EXPECT_EQ(posted(), (Dates{QDate(2024, 2, 1)}));

  // The 30th exists in each month visited below, so the fall-back to the 1st stays out of this
  // sequence.
  picker->SetSelection(2026, 11, 30, 0);
  picker->SetFocusLocation(CDatePicker::kMonths);
  key(Qt::Key_Right);
  key(Qt::Key_Right);
  key(Qt::Key_Up);    // January is in the top row: no change
  key(Qt::Key_Down);  // January -> July
  key(Qt::Key_Left);
  key(Qt::Key_Down);  // June -> December
  // The months stand in two rows of six, so Down adds six months, while Left and Right step by one
  // and cross the turn of the year. Six keys give five dates, because Up from the top row does
  // nothing and does not beep either.
  EXPECT_EQ(posted(), (Dates{QDate(2026, 12, 30), QDate(2027, 1, 30), QDate(2027, 7, 30), QDate(2027, 6, 30),
                             QDate(2027, 12, 30)}));
  // A letter selects the next month whose name begins with it.
  picker->SetSelection(2027, 3, 5, 0);
  // The search starts behind the shown month: from March the first j finds June, the second July.
  // Starting at the shown month would keep the second j on June.
  QTest::keyClicks(picker, "jj");
  EXPECT_EQ(posted(), (Dates{QDate(2027, 6, 5), QDate(2027, 7, 5)}));
  EXPECT_TRUE(boxes.beeps().empty());
}

TEST_F(DatePickerTest, DayKeysStepAcrossMonths) {
  // 1 March 2026 is a Sunday in cell 0, so both Left and Up have to leave the grid's first cell.
  picker->SetSelection(2026, 3, 1, 0);
  picker->SetFocusLocation(CDatePicker::kDays);
  key(Qt::Key_Left);  // the month's first day -> last of February
  key(Qt::Key_Right);
  key(Qt::Key_Up);  // a week back into February
  key(Qt::Key_Down);
  key(Qt::Key_Down);
  EXPECT_EQ(posted(), (Dates{QDate(2026, 2, 28), QDate(2026, 3, 1), QDate(2026, 2, 22), QDate(2026, 3, 1),
                             QDate(2026, 3, 8)}));
  picker->SetSelection(2026, 3, 31, 0);
  key(Qt::Key_Right);
  key(Qt::Key_Down);
  EXPECT_EQ(posted(), (Dates{QDate(2026, 4, 1), QDate(2026, 4, 8)}));
  EXPECT_EQ(picker->Calendar().Month(), 4);
  // The cell above a day of the second row lies in the month before: that date is taken,
  // never a day number of another month under this month's name.
  picker->SetSelection(2026, 4, 2, 0);
  // 2 April is a Thursday in cell 4 of the top row, so there is no cell above it and the date has
  // to be reckoned seven days back.
  key(Qt::Key_Up);
  EXPECT_EQ(posted(), (Dates{QDate(2026, 3, 26)}));
  EXPECT_EQ(selection(), QDate(2026, 3, 26));
}

TEST_F(DatePickerTest, WeekMode) {
  testsupport::MessageBoxScript boxes;
  make(CDatePicker::kWeekMode);
  picker->SetSelection(2026, 4, 15, 0);
  // In week mode the selection sits on the first cell of its row, whichever day was asked for.
  EXPECT_EQ(picker->SelectedCell() % 7, 0);
  // 22 April is in cell 24, so this clicks cell 27, Saturday the 25th; the row's first cell, 21,
  // is the 19th.
  clickCell(cellOf(22, 4) + 3);  // anywhere in the row of 19-25 April
  EXPECT_EQ(posted(), (Dates{QDate(2026, 4, 19)}));
  // Row 0 starts in March: the posted date is March's, while GetSelection keeps April.
  clickCell(4);
  EXPECT_EQ(posted(), (Dates{QDate(2026, 3, 29)}));
  // The day number 29 comes from the row's first cell and the month from the shown calendar, so
  // the two readings lie a month apart here.
  EXPECT_EQ(selection(), QDate(2026, 4, 29));
  // The last row holds 3-9 May only: May is shown with the row that starts on the 3rd.
  clickCell(35);
  EXPECT_EQ(posted(), (Dates{QDate(2026, 5, 3)}));
  EXPECT_EQ(picker->Calendar().Month(), 5);
  EXPECT_EQ(picker->SelectedCell(), cellOf(3, 5));
  // May 2026 begins on a Friday, so its grid starts with 26 April and the 3rd opens the second
  // row.
  EXPECT_EQ(picker->SelectedCell(), 7);
  // January 1970: the week of 28 December 1969 is taken from 1 January.
  picker->SetSelection(1970, 1, 20, 0);
  // Cell 2 is 30 December 1969. The row also holds days of 1970, so the click is not refused but
  // moved to the first day in range.
  clickCell(2);
  EXPECT_EQ(posted(), (Dates{QDate(1970, 1, 1)}));
  // Keys move by rows.
  picker->SetSelection(2026, 4, 15, 0);
  picker->SetFocusLocation(CDatePicker::kDays);
  key(Qt::Key_Down);
  key(Qt::Key_Up);
  key(Qt::Key_Up);
  key(Qt::Key_Up);  // row 0, which begins in March
  key(Qt::Key_Up);  // from row 0 into March
  // The 15th lies in the row of the 12th, so Down gives the 19th and each Up takes seven days off,
  // across the month boundary as well.
  EXPECT_EQ(posted(), (Dates{QDate(2026, 4, 19), QDate(2026, 4, 12), QDate(2026, 4, 5), QDate(2026, 3, 29),
                             QDate(2026, 3, 22)}));
  // The 10th is in the row of 4 to 10 January. The row above starts on 28 December 1969, and
  // unlike a click on that row, the key is refused with a beep.
  picker->SetSelection(1970, 1, 10, 0);
  key(Qt::Key_Up);
  key(Qt::Key_Up);  // would begin in December 1969
  EXPECT_EQ(posted(), (Dates{}));
  EXPECT_EQ(boxes.beeps().size(), 2u);
  testsupport::renderWidget(picker, "deskcore_datepicker_weeks");
}

TEST_F(DatePickerTest, DragAndDropOverTheDays) {
  picker->SetSelection(2031, 1, 15, 0);
  // 2 February lies in the grid of January 2031, so the drag also covers a day outside the shown
  // month.
  const QPoint target = picker->CellRect(cellOf(2, 2)).center();
  auto screen = [&](const QPoint& p) {
    const QPoint g = picker->mapToGlobal(p);
    // The point is in screen coordinates, y in the high word and x in the low word. The masks keep
    // a negative coordinate from spilling into the other half.
    return platform::LPARAM((g.y() & 0xFFFF) << 16 | (g.x() & 0xFFFF));
  };
  EXPECT_EQ(platform::SendMessage(picker, WM_DATEPICKER_DRAGOVER, 0, screen(target)), 0);
  const QImage tracking = testsupport::renderWidget(picker, "deskcore_datepicker_dragover");
  const QRect targetCell = picker->CellRect(cellOf(2, 2));
  // The pixel is 5 to the right of the cell's edge, because the mark is inset by 4.
  EXPECT_EQ(QColor(tracking.pixel(targetCell.left() + 5, targetCell.top() + 1)),
            picker->palette().color(QPalette::Active, QPalette::Highlight));
  EXPECT_EQ(platform::SendMessage(picker, WM_DATEPICKER_DROP, 0, screen(target)),
            platform::makeLocal(2031, 2, 2));
  // The point (5, 5) lies above the day area, so the drop yields 0 instead of a date.
  EXPECT_EQ(platform::SendMessage(picker, WM_DATEPICKER_DROP, 0, screen(QPoint(5, 5))), 0);
  EXPECT_EQ(platform::SendMessage(picker, WM_DATEPICKER_DRAGEND, 0, 0), 0);
  // Nothing was selected by the drag.
  EXPECT_EQ(selection(), QDate(2031, 1, 15));
  picker->SetSelection(1970, 1, 15, 0);
  // Cell 0 is 28 December 1969: a day is drawn there, but it is out of range and counts as no
  // date.
  EXPECT_EQ(platform::SendMessage(picker, WM_DATEPICKER_DROP, 0, screen(picker->CellRect(0).center())), 0);
  EXPECT_EQ(picker->DetermineDate(picker->CellRect(cellOf(1, 1)).center()), platform::makeLocal(1970, 1, 1));
}

TEST_F(DatePickerTest, DoubleClickGoesToTheParent) {
  picker->SetSelection(2026, 6, 1, 0);
  QTest::mouseDClick(picker, Qt::LeftButton, {}, picker->CellRect(cellOf(3, 6)).center());
  // The notice is posted like the selections, so the loop must run before it can be counted.
  pump();
  EXPECT_EQ(parent.of(WM_DATEPICKER_DBLCLK).size(), 1u);
}

TEST_F(DatePickerTest, TabWalksTheAreasThenLeaves) {
  after->setFocus();
  // Coming in backwards enters at the days; from there the walk runs through the months to the
  // year and forward again.
  QTest::keyClick(after, Qt::Key_Backtab);  // back into the picker: its last area
  EXPECT_TRUE(picker->hasFocus());
  EXPECT_EQ(picker->FocusLocation(), CDatePicker::kDays);
  key(Qt::Key_Backtab);
  EXPECT_EQ(picker->FocusLocation(), CDatePicker::kMonths);
  key(Qt::Key_Backtab);
  EXPECT_EQ(picker->FocusLocation(), CDatePicker::kYear);
  key(Qt::Key_Tab);
  key(Qt::Key_Tab);
  EXPECT_EQ(picker->FocusLocation(), CDatePicker::kDays);
  key(Qt::Key_Tab);
  EXPECT_TRUE(after->hasFocus());
  // Losing the focus resets the area, so an old one is not kept while another widget has the
  // keyboard.
  EXPECT_EQ(picker->FocusLocation(), CDatePicker::kNone);

  make(CDatePicker::kMonthsOnly);
  after->setFocus();
  QTest::keyClick(after, Qt::Key_Backtab);
  // With months alone there is a single area: it is entered first and left by the next Tab.
  EXPECT_EQ(picker->FocusLocation(), CDatePicker::kMonths);
  key(Qt::Key_Tab);
  EXPECT_TRUE(after->hasFocus());
}

TEST_F(DatePickerTest, FollowsTheRightEdgeOfItsParent) {
  picker->move(10, 33);
  picker->ParentResized(0, 500, 400);
  // Only x follows the parent's new width, 500 - 182 = 318; the y of 33 and the size stay.
  EXPECT_EQ(picker->geometry(), QRect(500 - 182, 33, 182, 187));
  QRect days;
  picker->GetDayRect(days);
  // The days start 66 pixels down, below the other areas, with a margin of 2 on the remaining
  // sides: 182 - 4 = 178 wide and 119 high.
  EXPECT_EQ(days, QRect(2, 66, 178, 187 - 66 - 2));
}

TEST_F(DatePickerTest, WeekStartSettingPutsMondayFirst) {
  make(0, 1);
  EXPECT_EQ(picker->Calendar().WeekStart(), 1);
  picker->SetSelection(2027, 8, 10, 0);
  // With Monday in column 0, Sunday is the last column, so the 1st is in cell 6; a Sunday start
  // would put it in cell 0.
  EXPECT_EQ(cellOf(1, 8), 6);  // August 2027 begins on a Sunday
  testsupport::renderWidget(picker, "deskcore_datepicker_monday_first");
}

TEST_F(DatePickerTest, LookOfTheThreeAreas) {
  picker->SetSelection(2026, 5, 13, 0);
  picker->SetFocusLocation(CDatePicker::kDays);
  const QImage img = testsupport::renderWidget(picker, "deskcore_datepicker");
  const QPalette pal = picker->palette();
  const QRect shownMonth = picker->MonthRect(5);
  EXPECT_EQ(QColor(img.pixel(shownMonth.left() + 2, shownMonth.center().y())),
            pal.color(QPalette::Active, QPalette::Highlight));
  const QRect otherMonth = picker->MonthRect(9);
  EXPECT_EQ(QColor(img.pixel(otherMonth.left() + 2, otherMonth.center().y())),
            pal.color(QPalette::Active, QPalette::Base));
  // The selected day is marked inset by 4 pixels left and right.
  const QRect cell = picker->CellRect(picker->SelectedCell());
  EXPECT_EQ(QColor(img.pixel(cell.left() + 5, cell.top() + 1)),
            pal.color(QPalette::Active, QPalette::Highlight));
  // One pixel in from the edge is still outside the mark, so the background shows.
  EXPECT_EQ(QColor(img.pixel(cell.left() + 1, cell.top() + 1)), pal.color(QPalette::Active, QPalette::Base));
  make(CDatePicker::kMonthsOnly);
  testsupport::renderWidget(picker, "deskcore_datepicker_months_only");
  EXPECT_EQ(CDatePicker::RegisterThisClass(), 1);
  QWidget holder;
  // Creation by name relies on the class having been registered; the new control belongs to the
  // holder.
  EXPECT_NE(qobject_cast<CDatePicker*>(CreateWindowOfClass("DatePicker", &holder)), nullptr);
}

TEST_F(DatePickerTest, TypedSignalsComeAtOnceAndTheMessagesCarryTheSame) {
  QSignalSpy dates(picker, &CDatePicker::dateSelected);
  QSignalSpy doubles(picker, &CDatePicker::doubleClicked);
  picker->SetSelection(2026, 6, 1, 1);
  ASSERT_EQ(dates.size(), 1);
  // This must be checked before anything runs the event loop, as the signal is emitted inside
  // SetSelection and the message is only queued.
  EXPECT_TRUE(parent.of(WM_DATEPICKER_SELECT).empty()) << "the message follows through the event loop";
  clickCell(cellOf(17, 6));
  clickMonth(9);
  // The click on September left the focus on the months, so Right moves on to October.
  key(Qt::Key_Right);
  picker->SetSelection(1969, 12, 31, 1);  // outside the desktop's range: neither
  Dates signalled;
  for (const QList<QVariant>& args : dates) signalled.push_back(args.at(0).toDate());
  EXPECT_EQ(signalled.front(), QDate(2026, 6, 1));
  // 1 June, 17 June, 17 September and 17 October; the date in 1969 adds nothing.
  EXPECT_EQ(signalled.size(), 4u);
  EXPECT_EQ(posted(), signalled);
  QTest::mouseDClick(picker, Qt::LeftButton, {}, picker->CellRect(cellOf(3, 9)).center());
  // Checked before the loop runs, while the message is counted after it.
  EXPECT_EQ(doubles.size(), 1);
  pump();
  EXPECT_EQ(parent.of(WM_DATEPICKER_DBLCLK).size(), 1u);
}
