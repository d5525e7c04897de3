// The Day pane and its grid without the linked modules: the arrows, drops from the side
// lists, a narrow pane, the stored side-list choice, Today and Enter, the day's range on
// a clock change, an event dragged onto the date picker, and the buttons after a resize.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "dateheader.h"
#include "daycolumn.h"
#include "daypanetest.h"
#include "deskcore/ui/activitypicker.h"
#include "deskcore/ui/datepicker.h"
#include "deskcore/ui/orvoedit.h"
#include "editeventdlg.h"
#include "eventedit.h"
#include "moduledialogs.h"
#include "orvocmn/support.h"
#include "platform/settings.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "timeedit.h"

using namespace daypanetest;

namespace {

// Gives a point in the grid's own coordinates: halfway across the day column and two pixels below
// the y of the time, so that it falls inside the row and not on its edge.
QPoint AtTime(CDayWnd* grid, int hour, int minute) {
  int y = 0;
  grid->DayColumn()->YFromTime(hour, minute, y);
  const CRect r = grid->DayColumn()->Rect();
  return QPoint((r.left + r.right) / 2, y + 2);
}

// Midnight, not the present moment, because the tests compare it with dates held at 00:00.
TimeValue Today() { return platform::localMidnight(platform::currentTime()); }

}  // namespace

TEST(DayGrid, ArrowsMoveByADayOrAWeek) {
  DayWorld world(false);
  CDayPane* pane = world.Show();
  ASSERT_NE(pane, nullptr);
  CDayWnd* grid = world.grid();
  ASSERT_NE(grid, nullptr);
  grid->setFocus();
  const struct {
    Qt::Key key;
    int year, month, day;
  } steps[] = {{Qt::Key_Left, 2024, 3, 11},
               {Qt::Key_Right, 2024, 3, 12},
               {Qt::Key_Up, 2024, 3, 5},
               {Qt::Key_Down, 2024, 3, 12},
               {Qt::Key_Down, 2024, 3, 19}};
  // The steps build on each other, as each key starts from the day the one before it left: from 12
  // March, Left gives 11, Right 12, Up a week back 5, Down 12 and Down again 19. A step put in
  // between shifts the expected dates after it. View, column and header must agree after each key.
  for (const auto& s : steps) {
    QTest::keyClick(world.grid(), s.key);
    EXPECT_EQ(world.view->CurrentDate(), makeLocal(s.year, s.month, s.day)) << s.day;
    EXPECT_EQ(world.grid()->DayColumn()->Date(), makeLocal(s.year, s.month, s.day));
    EXPECT_EQ(pane->Header()->Date(), makeLocal(s.year, s.month, s.day));
  }
  // The last day: Right beeps and nothing changes.
  pane->GoToDate(2031, 12, 31, 0, 0);
  // Installed only now, so it counts just the beeps of the two refused moves. The count is not
  // reset between them, which is why the second check expects 2.
  testsupport::MessageBoxScript boxes;
  QTest::keyClick(world.grid(), Qt::Key_Right);
  EXPECT_EQ(boxes.beeps().size(), 1u);
  EXPECT_EQ(world.view->CurrentDate(), makeLocal(2031, 12, 31));
  pane->GoToDate(1970, 1, 1, 0, 0);
  QTest::keyClick(world.grid(), Qt::Key_Up);
  EXPECT_EQ(boxes.beeps().size(), 2u);
  EXPECT_EQ(world.view->CurrentDate(), makeLocal(1970, 1, 1));
}

TEST(DayGrid, DropsMakeUnselectedEventsAtWholeHours) {
  DayWorld world(false);
  world.Show();
  CDayWnd* grid = world.grid();
  // The table and record live on the stack for the whole test, since the drop messages carry the
  // record's bare address.
  rectables::CToDoTable todos;
  rectables::CToDoRecord todo(&todos);
  todos.AppendBlankRecord(todo);
  todo.SetDescription(QStringLiteral("Water the plants"));
  // The query comes before the drop and tells the grid which list the item comes from, here the
  // to-do list's control id. The drop message itself carries only a point and a record, so the
  // grid has to remember the source.
  EXPECT_EQ(platform::SendMessage(grid, QueryDropMessage(), 6152, 0), 1);
  EXPECT_EQ(grid->DropSource(), 6152);
  // 14:20 is off the hour on purpose: the event must start at 14:00 and last one hour, to 15:00.
  // The point goes over in screen coordinates, by address.
  QPoint at = grid->mapToGlobal(AtTime(grid, 14, 20));
  EXPECT_EQ(platform::SendMessage(grid, DoDropMessage(), reinterpret_cast<platform::WPARAM>(&at),
                                  reinterpret_cast<platform::LPARAM>(&todo)),
            1);
  ASSERT_EQ(grid->DayColumn()->Events().size(), 1u);
  CEventItem* made = grid->DayColumn()->Events().front();
  EXPECT_EQ(made->GetDescription(), QStringLiteral("Water the plants"));
  EXPECT_EQ(made->GetStartTime(), makeLocal(2024, 3, 12, 14, 0));
  EXPECT_EQ(made->GetEndTime(), makeLocal(2024, 3, 12, 15, 0));
  EXPECT_EQ(grid->SelectedEvent(), nullptr) << "the dropped event ends unselected";
  // An address dropped into the untimed band makes an untimed event with the drag text.
  CAddressSideList::DragText() = QStringLiteral("Baker, Ann    555-1234 W");
  // With 6153 as the source the new event takes its text from the static drag text. The same to-do
  // record is passed again, yet its description must not turn up a second time.
  platform::SendMessage(grid, QueryDropMessage(), 6153, 0);
  at = grid->mapToGlobal(QPoint(120, grid->UntimedHeight() / 2));
  platform::SendMessage(grid, DoDropMessage(), reinterpret_cast<platform::WPARAM>(&at),
                        reinterpret_cast<platform::LPARAM>(&todo));
  EXPECT_EQ(world.Events(), (QStringList{"Water the plants", "Baker, Ann    555-1234 W"}));
  // The band is searched by description, so the check does not depend on where the column keeps
  // untimed events.
  bool untimed = false;
  for (CEventItem* item : grid->DayColumn()->Events())
    if (item->GetDescription().startsWith(QStringLiteral("Baker"))) untimed = item->IsUntimed();
  EXPECT_TRUE(untimed);
  // Without an item nothing is made.
  platform::SendMessage(grid, DoDropMessage(), reinterpret_cast<platform::WPARAM>(&at), 0);
  EXPECT_EQ(world.Events().size(), 2);
}

TEST(DayGrid, ANarrowPaneHidesTheGrid) {
  DayWorld world(false);
  CDayPane* pane = world.Show();
  CDayWnd* grid = world.grid();
  // What the pane needs beside the grid. A pane of this margin plus the label width plus n leaves
  // n pixels for the day column, so the limit can be tested to the pixel: hidden at 1, shown at 2.
  const int margin = pane->width() - grid->width();
  pane->resize(margin + kLabelWidth + 1, pane->height());
  EXPECT_FALSE(grid->isVisible()) << "one pixel of column area";
  pane->resize(margin + kLabelWidth + 2, pane->height());
  EXPECT_TRUE(grid->isVisible());
  pane->resize(900, 600);
  EXPECT_TRUE(grid->isVisible());
}

TEST(DayPane, TheStoredSideListChoiceIsShownAndKept) {
  DayWorld world(false);
  const QString section = orvocmn::sectionKey(QStringLiteral("Calbook"));
  const struct {
    int stored;
    bool todos;
  } cases[] = {{1, true}, {0, false}, {7, false}};
  // Only a stored 1 means the to-do list. The 7 stands for any other value: it shows the addresses
  // and is written back as 0. The activity picker numbers the two lists differently from the
  // setting: 2 for to-dos, 1 for addresses.
  for (const auto& c : cases) {
    orvocmn::store().writeInt(section, QStringLiteral("PaneSelection"), c.stored);
    CDayPane* pane = world.Show();
    EXPECT_EQ(pane->ToDoList()->isVisibleTo(pane), c.todos) << c.stored;
    EXPECT_EQ(pane->AddressList()->isVisibleTo(pane), !c.todos);
    EXPECT_EQ(pane->LookupEdit()->isVisibleTo(pane), !c.todos);
    EXPECT_EQ(pane->LookupLabel()->isVisibleTo(pane), !c.todos);
    EXPECT_EQ(pane->ActivityPicker()->CurrentActivity(), c.todos ? 2 : 1);
    // Leaving the pane is what the test uses to get the choice written. The default of -5 in the
    // read below matches neither choice, so a missing entry cannot pass for a stored 0.
    world.view->SwitchPane(-1);
    EXPECT_EQ(orvocmn::store().readInt(section, QStringLiteral("PaneSelection"), -5), c.todos ? 1 : 0);
  }
  // A switch by the activity picker is what is kept.
  orvocmn::store().writeInt(section, QStringLiteral("PaneSelection"), 0);
  CDayPane* pane = world.Show();
  pane->ActivityPicker()->PickActivity(1);
  // Runs the events still queued after the pick, so that the lists are checked in their final
  // state.
  QCoreApplication::processEvents();
  EXPECT_TRUE(pane->ToDoList()->isVisibleTo(pane));
  world.view->SwitchPane(-1);
  EXPECT_EQ(orvocmn::store().readInt(section, QStringLiteral("PaneSelection"), -5), 1);
}

TEST(DayPane, TodayAndEnter) {
  DayWorld world(false);
  calbook::testkit::DialogScope dialogs;
  CDayPane* pane = world.Show();
  // Today on the day shown changes nothing.
  world.view->SetCurrentDate(Today());
  // The date was set on the view alone; the refresh with reloadDate set makes the pane take it
  // over before Today is pressed.
  pane->RefreshPane(1, 0, 0);
  pane->OnToday();
  EXPECT_EQ(world.view->CurrentDate(), Today());
  // From another day: today at 00:00, and the range is today's.
  pane->GoToDate(2024, 3, 12, 0, 0);
  QTest::mouseClick(pane->TodayButton(), Qt::LeftButton);
  EXPECT_EQ(world.view->CurrentDate(), Today());
  EXPECT_EQ(pane->Header()->IsToday(), 1);
  TimeValue first = 0, last = 0;
  pane->GetDateRange(first, last);
  EXPECT_EQ(first, Today());
  // The range includes its last second, so it ends one second before the next midnight. That
  // midnight is found by a calendar step, not by adding 24 hours.
  EXPECT_EQ(last, platform::addDays(Today(), 1) - 1);
  int y = 0, m = 0, d = 0;
  pane->DatePicker()->GetSelection(y, m, d);
  EXPECT_EQ(makeLocal(y, m, d), Today());
  // Enter on Today: today, and the focus goes to New; Enter on New opens the new event.
  pane->GoToDate(2024, 3, 12, 0, 0);
  pane->TodayButton()->setFocus();
  QTest::keyClick(pane->TodayButton(), Qt::Key_Return);
  EXPECT_EQ(world.view->CurrentDate(), Today());
  EXPECT_TRUE(pane->NewButton()->hasFocus());
  (*dialogs).editAnswers.push_back(
      [](const calbook::EventDialogRequest&, calbook::EventDialogResult&) { return false; });
  // The scripted answer returns false, which cancels the dialog. The opening is counted all the
  // same, and the focus must move on to the date picker although no event was made.
  QTest::keyClick(pane->NewButton(), Qt::Key_Return);
  EXPECT_EQ((*dialogs).editsOpened, 1);
  EXPECT_TRUE(pane->DatePicker()->hasFocus());
}

TEST(DayPane, ShiftTabFromTodayOpensTheDaysLastEvent) {
  DayWorld world(false);
  // The records are in the table before the pane is shown. Two of them are needed to tell the last
  // event of the day from the first.
  for (int hour : {9, 15}) {
    rectables::CCalBkRecord record(world.table());
    world.table()->AppendBlankRecord(record);
    record.SetDescription(QStringLiteral("At %1").arg(hour));
    record.SetStartTime(makeLocal(2024, 3, 12, hour));
    record.SetEndTime(makeLocal(2024, 3, 12, hour + 1));
  }
  CDayPane* pane = world.Show();
  pane->TodayButton()->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(pane->TodayButton()->hasFocus());
  // Qt reports Shift+Tab as Key_Backtab, so that is the key to send.
  QTest::keyClick(pane->TodayButton(), Qt::Key_Backtab, Qt::ShiftModifier);
  CDayWnd* grid = world.grid();
  ASSERT_NE(grid->SelectedEvent(), nullptr);
  EXPECT_EQ(grid->SelectedEvent()->GetDescription(), QStringLiteral("At 15"));
  EXPECT_TRUE(grid->Editor()->IsActive()) << "opened for text editing";
  // A press on another control ends the edit, its text kept.
  grid->Editor()->SetWindowText(QStringLiteral("At 15, moved"));
  QTest::mouseClick(pane->Header(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_FALSE(grid->Editor()->IsActive());
  EXPECT_TRUE(world.Events().contains(QStringLiteral("At 15, moved")));
  // Opens an edit again, so that the cancel below has something to end and the grid then gets
  // Shift+Tab with no editor open.
  grid->SelectEvent(grid->DayColumn()->Events().back(), CEventGrid::kSelect | CEventGrid::kStartEdit);
  ASSERT_TRUE(grid->Editor()->IsActive());
  // Shift+Tab in the grid itself goes on to the control before it.
  grid->CancelEdit(true);
  grid->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_FALSE(grid->hasFocus());
}

TEST(DayPane, TheDayRangeEndsAtTheDaysLastSecondOnAClockChange) {
  // Needs a local time zone that changes its clocks on 31 March and 27 October 2024, as Central
  // Europe does. There the two differences are 82799 and 89999 seconds; on a day without a change
  // it would be 86399.
  DayWorld world(false, 2024, 3, 31);
  CDayPane* pane = world.Show();
  TimeValue first = 0, last = 0;
  pane->GetDateRange(first, last);
  EXPECT_EQ(first, makeLocal(2024, 3, 31));
  EXPECT_EQ(last, makeLocal(2024, 3, 31, 23, 59, 59));
  EXPECT_EQ(last - first, 23 * 3600 - 1) << "the spring-forward day has 23 hours";
  pane->GoToDate(2024, 10, 27, 0, 0);
  pane->GetDateRange(first, last);
  EXPECT_EQ(last - first, 25 * 3600 - 1);
}

TEST(DayPane, AnEventDraggedOntoTheDatePicker) {
  DayWorld world(false);
  CDayPane* pane = world.Show();
  CDatePicker* picker = pane->DatePicker();
  CDayWnd* grid = world.grid();
  const QRect cell = picker->CellRect(20);
  const QPoint global = picker->mapToGlobal(cell.center());
  const TimeValue expected = picker->DetermineDate(cell.center());
  ASSERT_GT(expected, 0);
  // The pane expects the point in the grid's coordinates even when the mouse is over the picker,
  // so it may lie outside the grid.
  QPoint inGrid = grid->mapFromGlobal(global);
  TimeValue drop = -7;
  // A move over the picker only reports that the drag goes on. The release ends it, hands back the
  // cell's date and also takes the pane to that day, as the header shows.
  EXPECT_EQ(pane->GridDragFeedback(&inGrid, WM_MOUSEMOVE_TRACK, &drop), 1);
  EXPECT_EQ(pane->GridDragFeedback(&inGrid, WM_LBUTTONUP_TRACK, &drop), CDayPane::kDroppedOnPicker);
  EXPECT_EQ(drop, expected);
  EXPECT_EQ(pane->Header()->Date(), expected);
  // A cell outside the desktop's range: 3 with no date.
  pane->GoToDate(2031, 12, 15, 0, 0);
  // With December 2031 on show, cell 41 falls in January 2032, past the last day the pane can go
  // to.
  const QRect late = picker->CellRect(41);
  inGrid = grid->mapFromGlobal(picker->mapToGlobal(late.center()));
  drop = -7;
  EXPECT_EQ(pane->GridDragFeedback(&inGrid, WM_LBUTTONUP_TRACK, &drop), CDayPane::kDroppedOnPicker);
  EXPECT_LE(drop, 0);
  // Elsewhere the drag goes on.
  inGrid = QPoint(-300, -300);
  EXPECT_EQ(pane->GridDragFeedback(&inGrid, WM_LBUTTONUP_TRACK, &drop), 1);
}

TEST(DayPane, TheButtonsSitUnderTheGridAfterAResize) {
  DayWorld world(false);
  CDayPane* pane = world.Show();
  const QSize size = pane->TodayButton()->size();
  for (const QSize to : {QSize(700, 520), QSize(980, 700), QSize(560, 430)}) {
    pane->resize(to);
    CDayWnd* grid = world.grid();
    // Both edges are the first pixel past the grid, position plus size, where QRect's own right()
    // and bottom() would give one less.
    const int right = grid->x() + grid->width();
    const int bottom = grid->y() + grid->height();
    for (QPushButton* button : {pane->TodayButton(), pane->EditButton(), pane->NewButton()}) {
      EXPECT_EQ(button->size(), size);
      EXPECT_EQ(button->y(), bottom + 6);
    }
    // The row is laid out from the right: with the grid's edge at R and buttons w wide, New starts
    // at R - w, Edit at R - 2w - 4 and Today at R - 3w - 8.
    EXPECT_EQ(pane->NewButton()->x() + size.width(), right);
    EXPECT_EQ(pane->NewButton()->x() - (pane->EditButton()->x() + size.width()), 4);
    EXPECT_EQ(pane->EditButton()->x() - (pane->TodayButton()->x() + size.width()), 4);
    EXPECT_EQ(pane->DatePicker()->x() + pane->DatePicker()->width(),
              pane->AddressList()->x() + pane->AddressList()->width());
  }
  EXPECT_FALSE(pane->EditButton()->isEnabled()) << "no event is selected";
}

// New from the Day pane through the calendar's own Edit Event dialog makes the record.
TEST(DayPane, NewMakesTheRecordThroughTheEditEventDialog) {
  DayWorld world(false);
  CDayPane* pane = world.Show();
  ASSERT_NE(pane, nullptr);
  // The module's own dialogs replace the current ones, which are kept and put back after the click
  // so that later tests find them again.
  auto previous = calbook::SetDialogs(std::make_unique<calbook::ModuleDialogs>());
  // Must be set up before the click on New: the dialog is modal, so the click does not return
  // until this handler has filled it in and pressed OK.
  testsupport::onNextModal([](QWidget* m) {
    auto* dialog = dynamic_cast<CEditEventDlg*>(m);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->StartField()->GetWindowText(), QStringLiteral("None"));
    dialog->item<COrvoEdit>(CEditEventDlg::kDescriptionId)->SetWindowText(QStringLiteral("Dentist"));
    // The times are put in without keystrokes, and the test marks each field valid itself.
    dialog->StartField()->SetHourMinute(10, 0, true);
    dialog->StartField()->m_bValid = 1;
    dialog->EndField()->SetHourMinute(11, 15, true);
    dialog->EndField()->m_bValid = 1;
    QTest::mouseClick(dialog->item<QPushButton>(platform::IDOK), Qt::LeftButton);
  });
  QTest::mouseClick(pane->NewButton(), Qt::LeftButton);
  calbook::SetDialogs(std::move(previous));
  // Reads the table instead of the grid, which proves that the event was stored and not merely
  // drawn.
  rectables::CCalBkIterator it(world.table());
  rectables::CCalBkRecord record(world.table());
  ASSERT_EQ(it.FindFirst(record), rectables::RT_OK);
  EXPECT_EQ(record.GetDescription(), QStringLiteral("Dentist"));
  EXPECT_EQ(record.GetStartTime(), makeLocal(2024, 3, 12, 10));
  EXPECT_EQ(record.GetEndTime(), makeLocal(2024, 3, 12, 11, 15));
  EXPECT_FALSE(record.IsUnTimed());
  EXPECT_NE(it.FindNext(record), rectables::RT_OK) << "one record";
}
