// The time grid driven as a user does: clicks, typing, drags, menus, keys and scrolling,
// on a week of seven columns in a shown view.
#include <gtest/gtest.h>

#include <QMenu>
#include <QScrollBar>
#include <QTimer>

#include "calbookdialogs.h"
#include "eventarrow.h"
#include "eventedit.h"
#include "gridtest.h"
#include "platform/commands.h"
#include "platform/ui/dialog.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "timecolumnbutton.h"

using namespace gridtest;

namespace {

// A message target that counts what was posted to it.
class Counter : public platform::MessageTarget {
 public:
  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM, platform::LPARAM) override {
    if (msg == 0x7777) ++received;
    return 0;
  }
  int received = 0;
};

void Answer(QWidget* modal, int id) {
  auto* dialog = dynamic_cast<platform::Dialog*>(modal);
  ASSERT_NE(dialog, nullptr);
  dialog->EndDialog(id);
}

}  // namespace

TEST(Grid, AClickMakesAnEventThatTheEditorFills) {
  ShownWeek week;
  CEventGrid* grid = week.grid();
  week.host.options.SetAlarmSet(1);
  week.host.options.SetAlarmAdvance(10);
  week.host.options.SetAlarmAdvUnit(0);
  // The end of the day: 23:00 gives 23:00-23:55.
  grid->OnVScroll(SB_BY_PIXELS, 10000);
  Click(grid, week.At(2, 23, 0));
  CEventItem* late = grid->SelectedEvent();
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->m_timeStart, makeLocal(2024, 3, 13, 23, 0));
  EXPECT_EQ(late->m_timeEnd, makeLocal(2024, 3, 13, 23, 55));
  EXPECT_EQ(late->Record(), nullptr) << "no record before the first description";
  ASSERT_TRUE(grid->Editor()->IsActive());
  QTest::keyClicks(grid->Editor(), QStringLiteral("Late call"));
  QTest::keyClick(grid->Editor(), Qt::Key_Return);  // Enter ends the editing, the text stays
  EXPECT_FALSE(grid->Editor()->IsActive());
  ASSERT_NE(late->Record(), nullptr);
  EXPECT_EQ(late->GetDescription(), QStringLiteral("Late call"));
  EXPECT_EQ(late->m_bSelected, 1) << "Enter keeps the event selected";
  EXPECT_EQ(late->Record()->GetStartTime(), makeLocal(2024, 3, 13, 23, 0));
  EXPECT_EQ(late->Record()->GetEndTime(), makeLocal(2024, 3, 13, 23, 55));
  EXPECT_TRUE(late->IsAlarmSet()) << "a new timed event takes the alarm preset";
  EXPECT_EQ(late->GetAlarmAdvTime(), 10);

  // A click in the untimed band gives an untimed event, without the alarm preset. The
  // first click only ends the selection of the other event.
  grid->OnVScroll(SB_BY_PIXELS, -10000);
  const QPoint band(week.At(4, 12, 0).x(), grid->HeadingHeight() + 3);
  Click(grid, band);
  EXPECT_EQ(grid->SelectedEvent(), nullptr);
  EXPECT_EQ(week.Boxes(QStringLiteral("Late call")), 1);
  Click(grid, band);
  CEventItem* untimed = grid->SelectedEvent();
  ASSERT_NE(untimed, nullptr);
  EXPECT_TRUE(untimed->IsUntimed());
  EXPECT_EQ(untimed->m_timeStart, makeLocal(2024, 3, 15));
  QTest::keyClicks(grid->Editor(), QStringLiteral("Holiday"));
  QTest::keyClick(grid->Editor(), Qt::Key_Escape);  // Escape stores the text as well
  ASSERT_NE(untimed->Record(), nullptr);
  EXPECT_EQ(untimed->GetDescription(), QStringLiteral("Holiday"));
  EXPECT_FALSE(untimed->IsAlarmSet());
  EXPECT_TRUE(untimed->Record()->IsUnTimed());

  // A new event left empty goes without a question (and without a record).
  Click(grid, week.At(0, 9, 0));  // ends the selection
  Click(grid, week.At(0, 9, 0));
  ASSERT_NE(grid->SelectedEvent(), nullptr);
  QTest::keyClick(grid->Editor(), Qt::Key_Return);
  EXPECT_EQ(grid->SelectedEvent(), nullptr);
  EXPECT_EQ(week.Records().size(), 2u);
}

TEST(Grid, TypingALetterOpensTheEventDialogWithIt) {
  ShownWeek week;
  calbook::testkit::DialogScope dialogs;
  CEventGrid* grid = week.grid();
  grid->setFocus();
  dialogs->editAnswers.push_back(
      [](const calbook::EventDialogRequest& request, calbook::EventDialogResult& r) {
        EXPECT_EQ(request.description, QStringLiteral("K"));
        EXPECT_FALSE(request.keepSelection);
        EXPECT_EQ(request.existing, 0);
        r = calbook::testkit::ResultFrom(request);
        r.description = QStringLiteral("Kick-off");
        r.start = makeLocal(2024, 3, 12, 14, 0);
        r.end = makeLocal(2024, 3, 12, 15, 0);
        r.noTime = false;
        return true;
      });
  QTest::keyClick(grid, 'K');
  ASSERT_EQ(dialogs->editsOpened, 1);
  CEventItem* made = week.Box(QStringLiteral("Kick-off"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->m_timeStart, makeLocal(2024, 3, 12, 14, 0));
  EXPECT_EQ(grid->SelectedEvent(), made);

  // A letter with a selected event, or with Ctrl held, makes nothing; a cancelled dialog
  // leaves nothing behind, not even the typed letter.
  QTest::keyClick(grid, 'l');
  grid->SelectEvent(nullptr, CEventGrid::kRepaint);
  QTest::keyClick(grid, Qt::Key_L, Qt::ControlModifier);
  EXPECT_EQ(dialogs->editsOpened, 1);
  dialogs->editAnswers.push_back(
      [](const calbook::EventDialogRequest&, calbook::EventDialogResult&) { return false; });
  QTest::keyClick(grid, 'z');
  EXPECT_EQ(dialogs->editsOpened, 2);
  EXPECT_EQ(week.Records().size(), 1u);
}

TEST(Grid, DragsMoveResizeAndCopyEvents) {
  ShownWeek week;
  CEventGrid* grid = week.grid();
  auto meeting = week.Add(QStringLiteral("Meeting"), makeLocal(2024, 3, 12, 9), makeLocal(2024, 3, 12, 10));
  week.Reload();
  const int slot = grid->SlotHeight();

  // To another hour.
  CEventItem* box = week.Box(QStringLiteral("Meeting"));
  ASSERT_NE(box, nullptr);
  QPoint from = ShownWeek::Centre(box);
  Drag(grid, {from, from + QPoint(0, 5), from + QPoint(0, 2 * slot)});
  EXPECT_EQ(meeting->GetStartTime(), makeLocal(2024, 3, 12, 11));
  EXPECT_EQ(meeting->GetEndTime(), makeLocal(2024, 3, 12, 12));

  // To another day.
  box = week.Box(QStringLiteral("Meeting"));
  from = ShownWeek::Centre(box);
  const int columnWidth = week.column(1)->Rect().Width();
  Drag(grid, {from, from + QPoint(5, 0), from + QPoint(columnWidth, 0)});
  EXPECT_EQ(meeting->GetStartTime(), makeLocal(2024, 3, 13, 11));
  EXPECT_EQ(meeting->GetEndTime(), makeLocal(2024, 3, 13, 12));
  box = week.Box(QStringLiteral("Meeting"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->m_pColumn, week.column(2));

  // Resize from the strip under the selected box.
  Click(grid, ShownWeek::Centre(box));
  ASSERT_EQ(grid->SelectedEvent(), box);
  const QPoint strip(box->m_rect.left + 5, box->m_rect.bottom + 2);
  EXPECT_EQ(box->HitTestPart(strip), 4);
  Drag(grid, {strip, strip + QPoint(0, 1), strip + QPoint(0, slot)});
  EXPECT_EQ(meeting->GetStartTime(), makeLocal(2024, 3, 13, 11));
  EXPECT_EQ(meeting->GetEndTime(), makeLocal(2024, 3, 13, 13));

  // Ctrl: a copy goes where the box was dropped, the event stays.
  grid->SelectEvent(nullptr, CEventGrid::kRepaint);
  box = week.Box(QStringLiteral("Meeting"));
  from = ShownWeek::Centre(box);
  Drag(grid, {from, from + QPoint(0, 5), from + QPoint(0, 3 * slot)}, Qt::ControlModifier);
  EXPECT_EQ(meeting->GetStartTime(), makeLocal(2024, 3, 13, 11));
  EXPECT_EQ(week.Boxes(QStringLiteral("Meeting")), 2);
  const auto records = week.Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1]->GetStartTime(), makeLocal(2024, 3, 13, 14));
  EXPECT_EQ(records[1]->GetEndTime(), makeLocal(2024, 3, 13, 16));

  // A move of a pixel or so changes nothing.
  box = week.Box(QStringLiteral("Meeting"));
  from = ShownWeek::Centre(box);
  Drag(grid, {from, from + QPoint(0, 1)});
  EXPECT_EQ(meeting->GetStartTime(), makeLocal(2024, 3, 13, 11));

  // Escape during a drag puts the box back.
  from = ShownWeek::Centre(box);
  Mouse(grid, QEvent::MouseButtonPress, from);
  Mouse(grid, QEvent::MouseMove, from + QPoint(0, 5));
  Mouse(grid, QEvent::MouseMove, from + QPoint(0, 2 * slot));
  QTest::keyClick(grid, Qt::Key_Escape);
  Mouse(grid, QEvent::MouseButtonRelease, from + QPoint(0, 2 * slot));
  EXPECT_EQ(meeting->GetStartTime(), makeLocal(2024, 3, 13, 11));
}

TEST(Grid, MenuAndDeleteWithAndWithoutTheQuestion) {
  ShownWeek week;
  CEventGrid* grid = week.grid();
  auto a = week.Add(QStringLiteral("A"), makeLocal(2024, 3, 11, 9), makeLocal(2024, 3, 11, 10));
  auto b = week.Add(QStringLiteral("B"), makeLocal(2024, 3, 11, 11), makeLocal(2024, 3, 11, 12));
  auto c = week.Add(QStringLiteral("C"), makeLocal(2024, 3, 11, 13), makeLocal(2024, 3, 11, 14));
  week.Reload();

  // The right button on a box: the event menu.
  Click(grid, ShownWeek::Centre(week.Box(QStringLiteral("A"))), Qt::RightButton);
  QMenu* menu = grid->ShownPopup();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->isVisible());
  QStringList items;
  for (const QAction* action : menu->actions()) items << action->text();
  EXPECT_EQ(items, (QStringList{"&Delete", "&Note...", "&Alarm...", "&Edit..."}));
  EXPECT_EQ(grid->SelectedEvent(), week.Box(QStringLiteral("A")));
  menu->close();
  // Its Delete asks, and Cancel keeps the event.
  testsupport::onNextModal([](QWidget* modal) { Answer(modal, platform::IDCANCEL); });
  menu->actions().front()->trigger();
  EXPECT_FALSE(a->IsDeleted());
  testsupport::onNextModal([](QWidget* modal) { Answer(modal, platform::IDOK); });
  menu->actions().front()->trigger();
  EXPECT_TRUE(a->IsDeleted());
  EXPECT_EQ(week.Box(QStringLiteral("A")), nullptr);

  // Shift+Delete: no question; the next delete asks again.
  Click(grid, ShownWeek::Centre(week.Box(QStringLiteral("B"))));
  QTest::keyClick(grid, Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_TRUE(b->IsDeleted());
  EXPECT_FALSE(grid->NoConfirmation());
  Click(grid, ShownWeek::Centre(week.Box(QStringLiteral("C"))));
  bool asked = false;
  testsupport::onNextModal([&](QWidget* modal) {
    asked = true;
    Answer(modal, platform::IDOK);
  });
  platform::ExecuteCommand(week.fixture->view(), ID_EDIT_DELETE);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(c->IsDeleted());

  // A right click on an empty slot notes the point for New Event.
  Click(grid, week.At(3, 15, 0), Qt::RightButton);
  EXPECT_EQ(grid->ContextPoint(), week.At(3, 15, 0));
  grid->OnCommand(ID_NEW_EVENT);
  CEventItem* made = grid->SelectedEvent();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->m_timeStart, makeLocal(2024, 3, 14, 15, 0));
}

TEST(Grid, TabAndShiftTabWalkTheDaysEvents) {
  ShownWeek week;
  CEventGrid* grid = week.grid();
  week.Add(QStringLiteral("first"), makeLocal(2024, 3, 12, 9), makeLocal(2024, 3, 12, 10));
  week.Add(QStringLiteral("second"), makeLocal(2024, 3, 12, 11), makeLocal(2024, 3, 12, 12));
  week.Reload();
  grid->setFocus();
  ASSERT_EQ(grid->CurrentColumn(), week.column(1));
  QTest::keyClick(grid, Qt::Key_Tab);
  EXPECT_EQ(grid->SelectedEvent(), week.Box(QStringLiteral("first")));
  EXPECT_TRUE(grid->Editor()->IsActive());
  // From the editor, Tab goes on to the next event.
  QTest::keyClick(grid->Editor(), Qt::Key_Tab);
  EXPECT_EQ(grid->SelectedEvent(), week.Box(QStringLiteral("second")));
  QTest::keyClick(grid->Editor(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(grid->SelectedEvent(), week.Box(QStringLiteral("first")));
  QTest::keyClick(grid->Editor(), Qt::Key_Tab);
  QTest::keyClick(grid->Editor(), Qt::Key_Tab);  // past the last: the pane's next control
  EXPECT_EQ(grid->SelectedEvent(), nullptr);
  EXPECT_EQ(week.pane()->calls.back(), QStringLiteral("NextControl"));
  // Alt+Left pages the pane: it posts itself the first day of the week before.
  QTest::keyClick(grid, Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(week.pane()->calls.back(), QStringLiteral("GoPrevious"));
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(week.pane()->calls.back(), QStringLiteral("DateSelected(2024-3-4)"));
  EXPECT_EQ(week.grid()->FirstDay(), makeLocal(2024, 3, 4));
}

TEST(Grid, ScrollingByLinesThumbAndArrows) {
  ShownWeek week(QSize(920, 440));
  CEventGrid* grid = week.grid();
  const int slot = grid->SlotHeight();
  // The grid starts at the work day.
  EXPECT_EQ(grid->ScrollPos(), 8 * slot);
  // Thumb tracking under half a slot does not scroll; half a slot does.
  QScrollBar* bar = grid->ScrollBar();
  bar->setSliderDown(true);
  bar->setSliderPosition(8 * slot + slot / 2 - 1);
  EXPECT_EQ(grid->ScrollPos(), 8 * slot);
  bar->setSliderPosition(8 * slot + slot / 2);
  EXPECT_EQ(grid->ScrollPos(), 8 * slot + slot / 2);
  bar->setSliderDown(false);
  // A line up from between slots stops at the slot boundary.
  grid->OnVScroll(SB_LINEUP);
  EXPECT_EQ(grid->ScrollPos(), 8 * slot);
  grid->OnVScroll(SB_PAGEUP);
  EXPECT_EQ(grid->ScrollPos(), 5 * slot);
  // At the top a line up beeps.
  grid->OnVScroll(SB_BY_PIXELS, -10000);
  testsupport::MessageBoxScript boxes;
  grid->OnVScroll(SB_LINEUP);
  EXPECT_EQ(boxes.beeps().size(), 1u);

  // An event below the shown hours lights the lower arrow; its click scrolls to it.
  week.Add(QStringLiteral("evening"), makeLocal(2024, 3, 12, 21), makeLocal(2024, 3, 12, 22));
  week.Reload();
  EXPECT_TRUE(grid->DownArrow()->Applies());
  EXPECT_FALSE(grid->UpArrow()->Applies());
  platform::SendMessage(grid, WM_EVENTARROW_DOWN);
  CEventItem* evening = week.Box(QStringLiteral("evening"));
  EXPECT_LE(evening->m_rect.bottom, grid->height());
  EXPECT_GE(evening->m_rect.top, grid->TimedTop());
  EXPECT_FALSE(grid->DownArrow()->Applies());
}

TEST(Grid, AutoScrollLetsOtherEventsThrough) {
  ShownWeek week(QSize(920, 440));
  CEventGrid* grid = week.grid();
  auto task = week.Add(QStringLiteral("task"), makeLocal(2024, 3, 12, 15), makeLocal(2024, 3, 12, 16));
  week.Reload();
  CEventItem* box = week.Box(QStringLiteral("task"));
  ASSERT_NE(box, nullptr);
  const int before = grid->ScrollPos();
  const QPoint from = ShownWeek::Centre(box);
  Mouse(grid, QEvent::MouseButtonPress, from);
  Mouse(grid, QEvent::MouseMove, from + QPoint(0, 5));
  const QPoint below(from.x(), grid->height() + 20);
  Mouse(grid, QEvent::MouseMove, below);
  ASSERT_TRUE(grid->IsAutoScrolling());
  // A message posted meanwhile still arrives while the grid scrolls.
  Counter counter;
  QTimer::singleShot(0, [&counter] { platform::PostMessage(&counter, 0x7777); });
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return counter.received == 1 && grid->ScrollPos() > before + grid->SlotHeight(); }));
  Mouse(grid, QEvent::MouseMove, from + QPoint(0, 5));
  EXPECT_FALSE(grid->IsAutoScrolling());
  Mouse(grid, QEvent::MouseButtonRelease, from + QPoint(0, 5));
  EXPECT_FALSE(task->IsDeleted());
}

TEST(Grid, EachGridKeepsItsOwnEditor) {
  ShownWeek week;
  CEventGrid* first = week.grid();
  auto second = std::make_unique<CWeekWnd>(week.pane(), week.fixture->view(), week.pane());
  second->Create(first->geometry());
  ASSERT_NE(first->Editor(), second->Editor());
  EXPECT_EQ(calbook::CurrentEditor(), second->Editor()) << "the grid made last";
  EXPECT_EQ(calbook::LatestGrid(), second.get());

  // The grid that gets the focus makes its editor the current one.
  QFocusEvent focusIn(QEvent::FocusIn, Qt::OtherFocusReason);
  QApplication::sendEvent(first, &focusIn);
  EXPECT_EQ(calbook::CurrentEditor(), first->Editor());

  // Another grid going leaves this grid's editor alone, and it still edits.
  second.reset();
  EXPECT_EQ(calbook::CurrentEditor(), first->Editor());
  week.Add(QStringLiteral("kept"), makeLocal(2024, 3, 12, 9), makeLocal(2024, 3, 12, 10));
  week.Reload();
  first->SelectEvent(week.Box(QStringLiteral("kept")), CEventGrid::kSelect | CEventGrid::kStartEdit);
  ASSERT_TRUE(first->Editor()->IsActive());
  first->Editor()->SetWindowText(QStringLiteral("kept and changed"));
  EXPECT_EQ(first->CommitEdit(true), 1);
  EXPECT_EQ(week.Records().at(0)->GetDescription(), QStringLiteral("kept and changed"));

  // The grid whose editor is current going clears the module's editor.
  auto third = std::make_unique<CWeekWnd>(week.pane(), week.fixture->view(), week.pane());
  third->Create(first->geometry());
  EXPECT_EQ(calbook::CurrentEditor(), third->Editor());
  third.reset();
  EXPECT_EQ(calbook::CurrentEditor(), nullptr);
  EXPECT_EQ(calbook::LatestGrid(), nullptr);
}

TEST(Grid, AClickOnAnHourLabelMakesAnEventInThatHour) {
  ShownWeek week;
  CEventGrid* grid = week.grid();
  Click(grid, week.At(3, 10, 0));                   // makes Thursday the current column
  QTest::keyClick(grid->Editor(), Qt::Key_Return);  // left empty: it goes
  ASSERT_EQ(grid->CurrentColumn(), week.column(3));
  auto labelOf = [&](int hour) -> CTimeColumnButton* {
    for (const auto& label : grid->Labels())
      if (label->Hour() == hour) return label.get();
    return nullptr;
  };
  auto centre = [](const CTimeColumnButton* label) {
    const CRect r = label->Rect();
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  // The labels follow the scrolled hours when they are drawn: as a person sees them.
  grid->grab();
  CTimeColumnButton* two = labelOf(14);
  ASSERT_NE(two, nullptr);

  // Released away from the label: nothing.
  Mouse(grid, QEvent::MouseButtonPress, centre(two));
  EXPECT_TRUE(two->IsPressed());
  Mouse(grid, QEvent::MouseMove, week.At(5, 18, 0), Qt::LeftButton);
  EXPECT_FALSE(two->IsPressed());
  Mouse(grid, QEvent::MouseButtonRelease, week.At(5, 18, 0));
  EXPECT_EQ(grid->SelectedEvent(), nullptr);

  // Released over it: a whole hour on the current day, opened for its description.
  Click(grid, centre(two));
  CEventItem* made = grid->SelectedEvent();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->m_timeStart, makeLocal(2024, 3, 14, 14, 0));
  EXPECT_EQ(made->m_timeEnd, makeLocal(2024, 3, 14, 15, 0));
  EXPECT_TRUE(grid->Editor()->IsActive());
  QTest::keyClicks(grid->Editor(), QStringLiteral("Call"));
  QTest::keyClick(grid->Editor(), Qt::Key_Return);

  // The untimed band's label: an untimed event.
  grid->SelectEvent(nullptr, CEventGrid::kRepaint);
  CTimeColumnButton* band = labelOf(-1);
  ASSERT_NE(band, nullptr);
  Click(grid, centre(band));
  ASSERT_NE(grid->SelectedEvent(), nullptr);
  EXPECT_TRUE(grid->SelectedEvent()->IsUntimed());
  EXPECT_EQ(grid->SelectedEvent()->m_timeStart, makeLocal(2024, 3, 14));
}

TEST(Grid, OddRecordsFromTheHandheldDrawWithoutHarm) {
  ShownWeek week;
  CEventGrid* grid = week.grid();
  const TimeValue none = rectables::maxDate();
  // Ends before it starts.
  week.Add(QStringLiteral("backwards"), makeLocal(2024, 3, 12, 15), makeLocal(2024, 3, 12, 9));
  // Rules with odd intervals: every 99th day from this week, every third week on every
  // day, the third Friday of every 13th month, every fourth year on 14 March.
  week.Add(QStringLiteral("every 99 days"), makeLocal(2024, 3, 13, 8), makeLocal(2024, 3, 13, 9))
      ->SetRepDaily(rectables::CDayName(3, 99, none, 1));
  week.Add(QStringLiteral("third weeks"), makeLocal(2024, 2, 19, 10), makeLocal(2024, 2, 19, 11))
      ->SetRepWeekly(rectables::CWeekly(0x7F, 3, none, 1));
  week.Add(QStringLiteral("13th months"), makeLocal(2023, 2, 17, 12), makeLocal(2023, 2, 17, 13))
      ->SetRepMonthlyByDay(rectables::CDayOfMonth(rectables::eThirdWeek, 5, 13, none, 1));
  week.Add(QStringLiteral("fourth years"), makeLocal(2020, 3, 14), makeLocal(2020, 3, 14), true)
      ->SetRepYearlyByDate(rectables::CDateOfYear(2, 14, 4, none, 1));
  week.Reload();
  EXPECT_EQ(week.Boxes(QStringLiteral("backwards")), 1);
  EXPECT_EQ(week.Boxes(QStringLiteral("every 99 days")), 1);
  EXPECT_EQ(week.Boxes(QStringLiteral("third weeks")), 7) << "19 February + 3 weeks is this week";
  EXPECT_EQ(week.Boxes(QStringLiteral("13th months")), 1) << "17 February 2023 + 13 months: 15 March 2024";
  EXPECT_EQ(week.Boxes(QStringLiteral("fourth years")), 1);
  const CEventItem* backwards = week.Box(QStringLiteral("backwards"));
  EXPECT_GT(backwards->m_rect.bottom, backwards->m_rect.top) << "a box of its own, however short";
  const QImage picture = grid->grab().toImage();
  EXPECT_FALSE(picture.isNull());
}
