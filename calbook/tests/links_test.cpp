// The Day pane with the stand-in to-do and address modules: the lists filled from their
// tables, rows and categories handed over, a module opened on a double-clicked row, a
// record dragged onto the day (not while a Vexlink operation runs), archive mode, and
// the pane without the modules.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProcess>
#include <QPushButton>

#include "daycolumn.h"
#include "daypanetest.h"
#include "deskcore/ui/activitypicker.h"
#include "orvocmn/support.h"
#include "platform/settings.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/render.h"

using namespace daypanetest;

namespace {

// The choice is stored as the PaneSelection setting, 1 for the to-dos and 0 for the addresses. The
// tests here write it before world.Show(), so the pane comes up with the wanted list.
void ShowList(bool todos) {
  orvocmn::store().writeInt(orvocmn::sectionKey(QStringLiteral("Calbook")), QStringLiteral("PaneSelection"),
                            todos ? 1 : 0);
}

// A cast across the class tree: LinkView inherits CComponentView and CLinkedListView side by side,
// and neither derives from the other, so the dynamic type is needed. The result is null for a null
// view. Callers use it unchecked, so they need a DayWorld(true).
CLinkedListView* Linked(CComponentView* view) { return dynamic_cast<CLinkedListView*>(view); }

// Reads the rows back from the list in the order shown, so a comparison checks the sorting and the
// text format together.
QStringList AddressRows(CDayPane* pane) {
  QStringList rows;
  for (int i = 0; i < pane->AddressList()->GetCount(); ++i) {
    QString text;
    pane->AddressList()->GetRowText(i, text);
    rows << text;
  }
  return rows;
}

// A fake synchronisation manager while the object lives (shell/tests/shellpeer.cpp).
class FakeManager {
 public:
  // Returns once the peer has written something, or after 20 seconds. A peer that doesn't start,
  // or that writes another first line, leaves m_ready false, so a test has to check ready() before
  // it relies on the manager.
  explicit FakeManager(const QString& mode) {
    m_process.start(QStringLiteral(SHELL_PEER), {QStringLiteral("manager"), mode});
    m_process.waitForReadyRead(20000);
    m_ready = m_process.readLine().trimmed() == "ready";
  }
  // Waiting after the kill makes sure that the process is gone when the scope ends. The drag test
  // asks VexlinkBusy() straight after that and expects false.
  ~FakeManager() {
    m_process.kill();
    m_process.waitForFinished();
  }
  bool ready() const { return m_ready; }

 private:
  QProcess m_process;
  bool m_ready = false;
};

}  // namespace

TEST(Links, TheAddressListShowsTheModulesRecordsAndFollowsItsRow) {
  DayWorld world(true);
  ShowList(false);
  world.AddAddress(QStringLiteral("Bell"), QStringLiteral("Cy"), QStringLiteral("555-0101"));
  world.AddAddress(QStringLiteral("Adams"), QStringLiteral("Ann"), QStringLiteral("555-0102"));
  world.AddAddress(QStringLiteral("Baker"), QString(), QString());
  // Set before the pane exists, so the first fill has to pick it up. Row 1 counts in the sorted
  // order, not the order of adding: Adams is 0, Baker 1 and Bell 2.
  Linked(world.AddressView())->SetCurrentRow(1);
  rectables::CCalBkRecord event(world.table());
  world.table()->AppendBlankRecord(event);
  event.SetDescription(QStringLiteral("Dentist"));
  event.SetStartTime(makeLocal(2024, 3, 12, 9));
  event.SetEndTime(makeLocal(2024, 3, 12, 10, 30));
  CDayPane* pane = world.Show();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->AddressView(), world.AddressView());
  EXPECT_EQ(pane->ToDoView(), world.ToDoView());
  EXPECT_EQ(world.doc->m_pAddressTable, world.AddressTable());
  EXPECT_EQ(world.doc->m_pToDoTable, world.ToDoTable());
  EXPECT_EQ(AddressRows(pane), (QStringList{"Adams, Ann", "Baker", "Bell, Cy"}));
  EXPECT_EQ(pane->AddressList()->GetCurSel(), 1) << "the module's current row";
  // A click reports the row to the module.
  const CRect row = pane->AddressList()->GetItemRect(2);
  // Three pixels below the row's top edge is inside row 2, Bell. The selection moves there from
  // row 1, and the module's view must report the same row without a further call.
  gridtest::Click(pane->AddressList()->viewport(), QPoint(20, row.top + 3));
  EXPECT_EQ(pane->AddressList()->GetCurSel(), 2);
  EXPECT_EQ(Linked(world.AddressView())->CurrentRow(), 2);
  // The look-up moves the row, and the pane remembers it.
  QTest::keyClicks(pane->LookupEdit(), QStringLiteral("ba"));
  // The list stood on row 2 after the click, so row 1 shows that the look-up moved it: "ba"
  // matches Baker and passes over Adams.
  EXPECT_EQ(pane->AddressList()->GetCurSel(), 1);
  EXPECT_EQ(pane->AddressRow(), 1);
  const QImage picture = testsupport::renderWidget(pane, QStringLiteral("calbook_daypane_addresses"));
  EXPECT_FALSE(picture.isNull());
}

TEST(Links, HandOverTakesTheModulesCategoryAndRow) {
  const struct {
    bool reactivated;
    int switchState;
    int stateCategory, stateRow;
    int viewRow;
    int shownCategory, shownRow;
  } cases[] = {
      {true, 1, 1, 1, 0, 1, 1},    // coming from the module: its category and row
      {false, 1, 1, 1, 0, 16, 1},  // not reactivated: the calendar's category, the module's row
      {true, 0, 1, 1, 2, 16, 2},   // the module was not the last: the view's current row
      {true, 1, 9, 0, 0, 16, 0},   // a category the combo does not have: All
  };
  // A new world for each case, since the switch state and the reactivated mark live in the view
  // and would carry over into the next case.
  for (const auto& c : cases) {
    DayWorld world(true);
    ShowList(false);
    rectables::CAddressTable* table = world.AddressTable();
    table->GetCategoryManager()->Add(new rectables::CCategory(1, 0, QStringLiteral("Friends")));
    // Two records are in category 1 and one in category 0. Category 1 therefore lists 2 rows and
    // category 16, All, lists 3, which is what the count at the end of the loop expects.
    world.AddAddress(QStringLiteral("Adams"), QString(), QString(), 1);
    world.AddAddress(QStringLiteral("Baker"), QString(), QString(), 1);
    world.AddAddress(QStringLiteral("Cole"), QString(), QString(), 0);
    CDayPane* pane = world.Show();
    // The address module reads this list as category, then row. It is set after Show(), so the
    // first fill saw the defaults, category 16 and row 0, and a changed result comes from the
    // refresh below.
    world.AddressView()->setProperty("linkState", QVariantList{c.stateCategory, c.stateRow});
    Linked(world.AddressView())->SetCurrentRow(c.viewRow);
    // The order matters: first the message that says whether the module was the last one shown,
    // then the activation that marks the view as reactivated, and then the refresh, which acts on
    // both.
    platform::SendMessage(world.view.get(), WM_SET_ADDR_SWITCH_STATE, 0, c.switchState);
    if (c.reactivated) world.view->OnActivateView(true, world.view.get(), nullptr);
    if (!c.reactivated) world.view->ClearReactivated();
    pane = world.pane();
    pane->RefreshPane(0, 1, 0);
    EXPECT_EQ(pane->CategoryCombo()->GetSelID(), c.shownCategory) << c.stateCategory;
    EXPECT_EQ(world.view->AddressCategory(), c.shownCategory);
    EXPECT_EQ(pane->AddressList()->GetCurSel(), c.shownRow);
    // A hand-over uses up the reactivated mark. In the third case the switch state is 0, no
    // hand-over takes place and the mark is still set after the refresh.
    EXPECT_EQ(world.view->Reactivated(), c.reactivated && !c.switchState);
    EXPECT_EQ(pane->AddressList()->GetCount(), c.shownCategory == 1 ? 2 : 3);
  }
}

TEST(Links, ToDoHandOverRowsAndTheCategoryCombo) {
  DayWorld world(true);
  ShowList(true);
  const TimeValue today = platform::localMidnight(platform::currentTime());
  rectables::CToDoTable* table = world.ToDoTable();
  table->GetCategoryManager()->Add(new rectables::CCategory(1, 0, QStringLiteral("Errands")));
  world.AddToDo(QStringLiteral("Post office"), 1, today, 1);
  world.AddToDo(QStringLiteral("Bank"), 2, today, 1);
  world.AddToDo(QStringLiteral("Taxes"), 3, today, 0);
  CDayPane* pane = world.Show();
  ASSERT_EQ(pane->ToDoList()->GetCount(), 3);
  // A hand-over row past the end: the remembered row when positive, else row 0.
  const struct { int stateRow, remembered, selected; } rows[] = {{1, 0, 1}, {5, 2, 2}, {5, 0, 0}, {-1, 0, 0}};
  for (const auto& r : rows) {
    // Ten entries, because the module takes the category from index 5 and the row from index 9.
    // The zeros turn off the filters for due and completed records, so all three records stay
    // listed and rows 0 to 2 exist.
    world.ToDoView()->setProperty("linkState", QVariantList{0, 0, 0, 0, 0, 16, 0, 0, 0, r.stateRow});
    platform::SendMessage(world.view.get(), WM_SET_TODO_SWITCH_STATE, 0, 1);
    // The remembered row is the fallback. With three rows, state row 5 is past the end: a
    // remembered 2 is selected, while a remembered 0 leads to row 0. State row 1 exists and wins
    // over the remembered 0.
    pane->SetLinkedRow(CDayPane::IDC_TODO_LIST, r.remembered);
    pane->RefreshToDoList();
    EXPECT_EQ(pane->ToDoList()->GetCurSel(), r.selected) << r.stateRow << "/" << r.remembered;
  }
  // The combo closed without a choice shows the list's category again.
  pane->FillCategoryCombo();
  pane->CategoryCombo()->SelCatID(1);
  // SelCatID() sets the combo, and this call then runs the handler for a choice. Post office and
  // Bank are in category 1 and Taxes in 0, so two rows remain.
  pane->OnCategoryChosen();
  EXPECT_EQ(pane->ToDoList()->GetCount(), 2);
  EXPECT_EQ(world.view->ToDoCategory(), 1);
  pane->CategoryCombo()->showPopup();
  // Moves the combo to All while its popup is open, without the handler for a choice running.
  // After the popup closes, the combo must go back to category 1 and the list must keep its two
  // rows.
  pane->CategoryCombo()->setCurrentIndex(pane->CategoryCombo()->FindCategoryIndex(16));
  pane->CategoryCombo()->hidePopup();
  QCoreApplication::processEvents();
  EXPECT_EQ(pane->CategoryCombo()->GetSelID(), 1);
  EXPECT_EQ(pane->ToDoList()->GetCount(), 2);
  const QImage picture = testsupport::renderWidget(pane, QStringLiteral("calbook_daypane_todos"));
  EXPECT_FALSE(picture.isNull());
}

TEST(Links, DoubleClickOpensAModuleOnlyWhenItGivesItsCommand) {
  DayWorld world(true);
  ShowList(false);
  world.AddAddress(QStringLiteral("Adams"), QString(), QString());
  world.AddAddress(QStringLiteral("Baker"), QString(), QString());
  CDayPane* pane = world.Show();
  pane->AddressList()->SetCurSel(1);
  // A list box notification as WM_COMMAND carries it: the code in the high word and the control's
  // id, 6153, in the low word. The module has no commandId yet and answers -1, so the row is
  // handed over but no command reaches the frame.
  platform::SendMessage(pane, platform::WM_COMMAND, platform::WPARAM((CDayPane::LBN_DBLCLK << 16) | 6153), 0);
  EXPECT_EQ(Linked(world.AddressView())->CurrentRow(), 1) << "the row is stored";
  EXPECT_TRUE(world.frame.commands.empty()) << "the module answered -1";
  world.AddressView()->setProperty("commandId", 0xE902);
  // The number in this message counts from 1: 1 opens the address module and 2 the to-do module.
  // PickActivity() below counts from 0, so its 1 is the to-do list.
  platform::SendMessage(pane, deskcore::ui::WM_ACTIVITY_DBLCLK, 1, 0);
  ASSERT_EQ(world.frame.commands.size(), 1u);
  EXPECT_EQ(world.frame.commands[0], 0xE902);
  // The to-do module: its command id comes from the main window.
  pane->ActivityPicker()->PickActivity(1);
  QCoreApplication::processEvents();
  platform::SendMessage(pane, deskcore::ui::WM_ACTIVITY_DBLCLK, 2, 0);
  EXPECT_EQ(world.frame.commands.size(), 1u) << "the frame knows no to-do module: -1";
  // The frame's table of module commands supplies the to-do module's id, whereas the address
  // module is asked for its own. The same message that had no effect before now sends the command.
  world.frame.moduleCommands["todo"] = 0xE901;
  platform::SendMessage(pane, deskcore::ui::WM_ACTIVITY_DBLCLK, 2, 0);
  ASSERT_EQ(world.frame.commands.size(), 2u);
  EXPECT_EQ(world.frame.commands[1], 0xE901);
}

TEST(Links, ADraggedAddressBecomesAnEventUnlessAVexlinkOperationRuns) {
  DayWorld world(true);
  ShowList(false);
  world.AddAddress(QStringLiteral("Adams"), QStringLiteral("Ann"), QStringLiteral("555-0102"));
  CDayPane* pane = world.Show();
  CDayWnd* grid = world.grid();
  CAddressSideList* list = pane->AddressList();
  const CRect row = list->GetItemRect(0);
  const QPoint inList(20, row.top + 3);
  // A point on the screen, since DragMouseMove() takes global positions: three slots and 5 pixels
  // below the top of the timed area. The 5 pixels keep it clear of the slot line, and the time
  // there still reads as the full hour.
  const QPoint inGrid = grid->mapToGlobal(QPoint(120, grid->TimedTop() + 3 * grid->SlotHeight() + 5));
  {
    // The manager lives for this block only. The first drag meets a busy manager, and the second
    // one, after the block, meets none.
    FakeManager manager(QStringLiteral("busy"));
    ASSERT_TRUE(manager.ready());
    ASSERT_TRUE(CDayPane::VexlinkBusy());
    gridtest::Mouse(list->viewport(), QEvent::MouseButtonPress, inList);
    // Built by hand because a move has no button of its own, hence NoButton, but must report the
    // left button as held. Eight pixels from the press are enough to start the drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(inList + QPoint(0, 8)),
                     list->viewport()->mapToGlobal(QPointF(inList)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
    EXPECT_TRUE(pane->IsDragging());
    EXPECT_EQ(CAddressSideList::DragText(), QStringLiteral("Adams, Ann    555-0102 W"));
    pane->DragMouseMove(inGrid);
    EXPECT_TRUE(world.Events().isEmpty()) << "nothing is made while the manager is busy";
    // Ends the refused drag, so that the second one starts from a pane that isn't dragging.
    pane->DragButtonUp();
  }
  EXPECT_FALSE(CDayPane::VexlinkBusy()) << "no manager counts as not busy";
  gridtest::Mouse(list->viewport(), QEvent::MouseButtonPress, inList);
  QMouseEvent move(QEvent::MouseMove, QPointF(inList + QPoint(0, 8)),
                   list->viewport()->mapToGlobal(QPointF(inList)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(list->viewport(), &move);
  ASSERT_TRUE(pane->IsDragging());
  const QPoint local = grid->mapFromGlobal(inGrid);
  int hour = 0, minute = 0;
  // The expected hour is read from the column at the drop point before the event is made, so the
  // test doesn't depend on which hour the grid shows at its top.
  grid->DayColumn()->TimeFromY(local.y(), hour, minute);
  pane->DragMouseMove(inGrid);
  EXPECT_EQ(pane->DragCursor(), CDayPane::kAddressOverGrid);
  // The event is made as soon as the pointer enters the grid, not when the button is released.
  // From here the mouse events go to the grid, which has taken over the grab.
  ASSERT_NE(pane->NewDroppedEvent(), nullptr);
  EXPECT_EQ(QWidget::mouseGrabber(), grid) << "the grid follows the pointer now";
  EXPECT_EQ(world.Events(), QStringList{"Adams, Ann    555-0102 W"});
  // The grid tracks the new box; moved down an hour and released, the event stays.
  gridtest::Mouse(grid, QEvent::MouseMove, local + QPoint(0, grid->SlotHeight()));
  // The release is at the same point as the move, one slot down. One slot is one hour, so the
  // start must be hour + 1, and the list of events must still hold the one entry.
  gridtest::Mouse(grid, QEvent::MouseButtonRelease, local + QPoint(0, grid->SlotHeight()));
  EXPECT_FALSE(pane->IsDragging());
  EXPECT_EQ(world.Events(), QStringList{"Adams, Ann    555-0102 W"});
  ASSERT_EQ(grid->DayColumn()->Events().size(), 1u);
  const platform::LocalParts start =
      platform::splitLocal(grid->DayColumn()->Events().front()->GetStartTime());
  EXPECT_EQ(start.hour, hour + 1) << "an hour below where it came in";
  EXPECT_EQ(start.minute, 0);
  EXPECT_EQ(pane->DragCursor(), 0u);
  // The grab has to end with the drag, otherwise the grid would go on receiving the mouse events
  // meant for other widgets.
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST(Links, ArchiveModeEmptiesBothListsAndTheCombo) {
  DayWorld world(true);
  ShowList(false);
  world.AddAddress(QStringLiteral("Adams"), QString(), QString());
  world.AddToDo(QStringLiteral("Taxes"), 1, rectables::maxDate());
  CDayPane* pane = world.Show();
  EXPECT_EQ(pane->AddressList()->GetCount(), 1);
  // GetArchiveFile() returns a reference, so this assignment changes the document. The lists
  // follow at the next RefreshPane(), which is why the refresh is called again after the switch to
  // the to-dos.
  world.doc->GetArchiveFile() = QStringLiteral("/tmp/old.DBA");
  pane->RefreshPane(0, 1, 0);
  EXPECT_EQ(pane->AddressList()->GetCount(), 0);
  EXPECT_EQ(pane->CategoryCombo()->count(), 0);
  pane->ActivityPicker()->PickActivity(1);
  QCoreApplication::processEvents();
  pane->RefreshPane(0, 1, 0);
  EXPECT_EQ(pane->ToDoList()->GetCount(), 0);
  EXPECT_EQ(pane->CategoryCombo()->count(), 0);
}

TEST(Links, WithoutTheModulesTheListsStayEmptyAndNothingHappens) {
  DayWorld world(false);
  ShowList(false);
  CDayPane* pane = world.Show();
  EXPECT_EQ(pane->AddressView(), nullptr);
  EXPECT_EQ(pane->ToDoView(), nullptr);
  EXPECT_EQ(pane->AddressList()->GetCount(), 0);
  EXPECT_EQ(pane->CategoryCombo()->count(), 0);
  // Has to exist before the key is typed, since it records the beeps. Without an address table the
  // look-up refuses the character: the field stays empty and there is one beep.
  testsupport::MessageBoxScript boxes;
  QTest::keyClicks(pane->LookupEdit(), QStringLiteral("a"));
  EXPECT_EQ(pane->LookupEdit()->GetWindowText(), QString());
  EXPECT_EQ(boxes.beeps().size(), 1u);
  platform::SendMessage(pane, deskcore::ui::WM_ACTIVITY_DBLCLK, 1, 0);
  EXPECT_TRUE(world.frame.commands.empty());
  gridtest::Click(pane->AddressList()->viewport(), QPoint(20, 5));
  EXPECT_FALSE(pane->IsDragging());
  pane->ActivityPicker()->PickActivity(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(pane->ToDoList()->GetCount(), 0);
  EXPECT_TRUE(world.Events().isEmpty());
}
