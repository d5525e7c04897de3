// The expense list driven with real mouse and key events in the view: selection by
// Shift and Ctrl clicks, the drag of a selection onto a drag target, the first click
// into a list whose expense is being edited, the in-place edits of a row's note, type,
// currency and date, the right button's menu, Shift+Delete and the splitter bar.
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "deskcore/ui/datepicker.h"
#include "deskcore/ui/daypickerdlg.h"
#include "deskcore/ui/noteeditdlg.h"
#include "expbook/expenseclip.h"
#include "orvocmn/support.h"
#include "platform/settings.h"
#include "testsupport/modal.h"
#include "viewtest.h"

namespace {

using expbooktest::day;
using L = CExpenseListBox;
using V = CExpenseView;

// Drives the expense list with Qt events and checks the result in its rows, the pane's fields, the
// clipboard and the stored settings. The tests open these four expenses, and the vendors A to D
// identify the rows when their order is checked. The fixture turns a row and column into a point
// to click, and puts a function in place of the popup menus that records their texts and returns a
// choice. Answers to menus, dialogs and message boxes are set up before the click that raises
// them.
const std::vector<expbooktest::Expense> kFour = {
    {.date = day(2024, 3, 5), .type = 23, .currency = 23, .amount = "12.50", .vendor = "A"},
    {.date = day(2024, 3, 6), .type = 10, .currency = 23, .amount = "120.00", .vendor = "B", .note = "late"},
    {.date = day(2024, 3, 7), .type = 3, .currency = 8, .amount = "3.20", .vendor = "C"},
    {.date = day(2024, 3, 8), .type = 7, .currency = 23, .amount = "45.00", .vendor = "D"},
};

class ListInputTest : public expbooktest::ViewFixture {
 protected:
  // The runner set by answerMenus holds a pointer to this fixture, so it is removed before the
  // fixture goes away. A later menu would otherwise call into a destroyed object.
  void TearDown() override {
    expbook::setPopupRunner(nullptr);
    ViewFixture::TearDown();
  }
  // The x of a column of the list.
  int columnX(int column) const {
    // The positions are read from the list's layout on every call, so they follow a recalculation
    // of the columns. The amount column has no case of its own and is reached through the default.
    const L::Columns& c = list()->columns();
    switch (column) {
      case L::kDateColumn:
        return c.dateWidth / 2;
      case L::kTypeColumn:
        return c.typeX + 10;
      case L::kCurrencyColumn:
        return c.currencyStart + 2;
      case L::kNoteColumn:
        return c.iconStart + 4;
      default:
        return c.amountStart + 40;
    }
  }
  // The point is in viewport coordinates, which is what send and clickAt expect.
  QPoint at(int row, int column) const { return {columnX(column), list()->GetItemRect(row).center().y()}; }
  void send(QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons,
            Qt::KeyboardModifiers keys = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton) {
    QWidget* target = list()->viewport();
    // Qt gives a move no button of its own, so the held one shows only in buttons. For a release
    // the caller passes NoButton as buttons, since nothing is held any more.
    QMouseEvent event(type, pos, target->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : button,
                      buttons, keys);
    QApplication::sendEvent(target, &event);
  }
  void clickAt(int row, int column) {
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, at(row, column));
    // Lets work queued by the click finish before the test looks at the result.
    QApplication::processEvents();
  }
  std::vector<int> selected() const { return list()->GetSelectedRows(); }
  // The menus shown, each as its items' texts; answers with the item whose text is `choose`.
  void answerMenus(const QString& choose) {
    // Starts a new record, so a later check of menus sees only the menus shown since this call.
    menus.clear();
    // The text is captured by value because the runner is called after answerMenus has returned.
    expbook::setPopupRunner([this, choose](QMenu& menu, const QPoint&) -> uint32_t {
      QStringList texts;
      uint32_t chosen = 0;
      for (QAction* action : menu.actions()) {
        if (action->isSeparator()) continue;
        texts << action->text();
        // A disabled item is still listed in the texts but can't be chosen. If no enabled item
        // matches, the runner returns 0.
        if (action->text() == choose && action->isEnabled()) chosen = action->data().toUInt();
      }
      menus << texts;
      return chosen;
    });
  }
  int clipRecords() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Plain text on the clipboard counts as no records, which lets the tests put "before" there
    // and see whether a copy replaced it.
    if (!data || !data->hasFormat(expbook::kExpenseClipMimeType)) return 0;
    return expbook::CExpenseClipReader(data->data(expbook::kExpenseClipMimeType)).GetCount();
  }
  QList<QStringList> menus;
};

TEST_F(ListInputTest, ShiftAndCtrlClicksExtendAndToggleTheSelectionAndThePaneFollows) {
  open(kFour);
  struct Step {
    int row;
    Qt::KeyboardModifiers keys;
    std::vector<int> selection;
  } steps[] = {
      {0, Qt::NoModifier, {0}},          {2, Qt::ShiftModifier, {0, 1, 2}},
      {1, Qt::ControlModifier, {0, 2}},  {3, Qt::ControlModifier, {0, 2, 3}},
      {1, Qt::ShiftModifier, {1, 2, 3}}, {2, Qt::NoModifier, {2}},
  };
  // Each step starts from the selection the one before it left. The Ctrl click on row 3 also makes
  // it the anchor, so the Shift click on row 1 selects 1 to 3 and drops row 0.
  for (const Step& step : steps) {
    clickRow(step.row, step.keys);
    EXPECT_EQ(selected(), step.selection) << "after a click on row " << step.row;
  }
  EXPECT_EQ(text(V::IDC_VENDOR), "C");
  EXPECT_TRUE(menus.isEmpty());
}

TEST_F(ListInputTest, ASelectionDraggedOntoTheClipboardTargetIsCopiedAndOffAllTargetsNothingHappens) {
  open(kFour);
  ASSERT_GE(view->VisibleTargets(), 1);
  CDragReceptacle* target = view->DragManager().GetReceptacle(view->VisibleTargets() - 1);
  const CRect r = target->GetDragRect();
  // The target's rectangle is in the view's coordinates, but the mouse events go to the list's
  // viewport, so the centre is converted.
  const QPoint onTarget =
      list()->viewport()->mapFrom(view, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  clickRow(0);
  clickRow(1, Qt::ShiftModifier);
  QGuiApplication::clipboard()->setText("before");

  // The press lands on a row that is already selected, so both selected rows stay selected and the
  // drag carries two records.
  send(QEvent::MouseButtonPress, at(1, L::kAmountColumn), Qt::LeftButton);
  send(QEvent::MouseMove, at(2, L::kAmountColumn), Qt::LeftButton);
  EXPECT_TRUE(list()->IsDragging());
  send(QEvent::MouseMove, onTarget, Qt::LeftButton);
  EXPECT_EQ(target->HasFocus(), 1) << "the target under the drag is highlighted";
  send(QEvent::MouseButtonRelease, onTarget, Qt::NoButton);
  QApplication::processEvents();
  EXPECT_EQ(target->HasFocus(), 0);
  EXPECT_EQ(clipRecords(), 2);
  EXPECT_EQ(rows(), (QStringList{"A", "B", "C", "D"})) << "a drag copies, it never moves";
  EXPECT_EQ(selected(), (std::vector<int>{0, 1}));

  // Dropped on the list itself: no target, nothing copied.
  QGuiApplication::clipboard()->setText("before");
  send(QEvent::MouseButtonPress, at(0, L::kAmountColumn), Qt::LeftButton);
  send(QEvent::MouseMove, at(3, L::kAmountColumn), Qt::LeftButton);
  send(QEvent::MouseButtonRelease, at(3, L::kAmountColumn), Qt::NoButton);
  QApplication::processEvents();
  EXPECT_FALSE(list()->IsDragging());
  EXPECT_EQ(clipRecords(), 0);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
  EXPECT_EQ(rows(), (QStringList{"A", "B", "C", "D"}));
}

TEST_F(ListInputTest, TheFirstClickIntoTheListWhileAnExpenseIsEditedOnlySavesIt) {
  open(kFour);
  // An answer is ready although no menu should appear: a menu opened by the click would be
  // recorded and could change the type of row 1 from 10.
  answerMenus("Hotel");
  clickRow(0);
  typeInto(V::IDC_VENDOR, "A2");
  ASSERT_TRUE(view->IsDetailsMode());
  // A click on another row's type: the edit is saved and the list is back, no menu.
  clickAt(1, L::kTypeColumn);
  EXPECT_FALSE(view->IsDetailsMode());
  EXPECT_EQ(list()->GetRecord(0)->GetVendor(), "A2");
  EXPECT_TRUE(menus.isEmpty());
  EXPECT_EQ(list()->GetRecord(1)->GetExpenseType(), 10);

  // An invalid date typed before the click is refused and put back; the expense keeps
  // its day.
  clickRow(2);
  typeInto(V::IDC_DATE, "99/99/2024");
  {
    testsupport::MessageBoxScript boxes;
    // The box has to be announced before the click, because it is the click that gets the typed
    // date checked.
    boxes.expect("Invalid date entered.");
    clickAt(3, L::kAmountColumn);
    QApplication::processEvents();
  }
  EXPECT_EQ(list()->GetRecord(2)->GetDate(), day(2024, 3, 7));
  EXPECT_TRUE(menus.isEmpty());
}

TEST_F(ListInputTest, ClicksOnTheCurrentRowEditItsNoteTypeAndCurrencyInPlace) {
  open(kFour);
  list()->m_bShowCurrency = 1;  // the currency column, as Show Options turns it on
  // The columns are laid out again after the flag changes, since columnX takes the click positions
  // from that layout.
  list()->CalcColumns();
  clickRow(1);  // B, current
  ASSERT_EQ(list()->GetCaretIndex(), 1);

  // The note icon opens the note editor.
  testsupport::onNextModal([](QWidget* modal) {
    auto* editor = dynamic_cast<CNoteEditDlg*>(modal);
    ASSERT_NE(editor, nullptr);
    auto* edit = modal->findChild<COrvoEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetWindowText(), "late");
    edit->SetWindowText("very late");
    // Pressing OK closes the editor, which lets the click that opened it return to the test.
    QTest::keyClick(platform::findControl<QPushButton>(modal, platform::IDOK), Qt::Key_Space);
  });
  clickAt(1, L::kNoteColumn);
  QApplication::processEvents();
  EXPECT_EQ(list()->GetRecord(1)->GetNote(), "very late");

  // The type menu: to distance, the amount and currency follow the distance unit, and back.
  answerMenus("Mileage");
  clickAt(1, L::kTypeColumn);
  QApplication::processEvents();
  ASSERT_EQ(menus.size(), 1);
  EXPECT_TRUE(menus[0].contains("Taxi"));
  // The row is asked for again instead of assumed to be 1, because the type is part of the sort
  // order and a change of type can move an expense.
  int row = list()->GetCaretIndex();
  ASSERT_NE(list()->GetRecord(row), nullptr);
  EXPECT_EQ(list()->GetRecord(row)->GetExpenseType(), rectables::kDistanceType);
  EXPECT_EQ(list()->GetRecord(row)->GetVendor(), "B");
  // A distance expense has no currency to choose.
  answerMenus("DM (Germany)");
  clickAt(row, L::kCurrencyColumn);
  EXPECT_TRUE(menus.isEmpty());
  answerMenus("Taxi");
  clickAt(row, L::kTypeColumn);
  QApplication::processEvents();
  row = list()->GetCaretIndex();
  EXPECT_EQ(list()->GetRecord(row)->GetExpenseType(), 23);
  // The expected value is the table's default currency, not the 23 this expense began with,
  // because the time as a distance expense has replaced it.
  EXPECT_EQ(list()->GetRecord(row)->GetCurrency(), doc->GetExpenseTable()->GetDefaultCurrency());

  // The currency menu lists currencies with their countries.
  answerMenus("DM (Germany)");
  clickAt(row, L::kCurrencyColumn);
  QApplication::processEvents();
  ASSERT_EQ(menus.size(), 1);
  EXPECT_TRUE(menus[0].contains("$ (United States)"));
  EXPECT_EQ(list()->GetRecord(row)->GetCurrency(), 8);
  EXPECT_EQ(text(V::IDC_VENDOR), "B") << "the pane shows the edited expense";
}

TEST_F(ListInputTest, TheDateColumnTakesAPickedDayButNotTheLastDayTheDesktopKeeps) {
  open(kFour);
  clickRow(0);
  auto pick = [](int y, int m, int d) {
    // The day is captured by value because this function runs when the picker opens, after pick
    // has returned.
    testsupport::onNextModal([=](QWidget* modal) {
      auto* picker = dynamic_cast<CDayPickerDlg*>(modal);
      ASSERT_NE(picker, nullptr);
      picker->Picker()->SetSelection(y, m, d, 0);
      QTest::keyClick(platform::findControl<QPushButton>(modal, platform::IDOK), Qt::Key_Space);
    });
  };
  pick(2031, 12, 31);
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect("Invalid date entered.");
    clickAt(0, L::kDateColumn);
  }
  EXPECT_EQ(list()->GetRecord(0)->GetDate(), day(2024, 3, 5));
  // A later day moves the expense to where it sorts and keeps it selected.
  pick(2024, 3, 9);
  clickAt(0, L::kDateColumn);
  QApplication::processEvents();
  // 9 March is later than D's 8 March, so A goes from row 0 to row 3. The selection must follow
  // the expense and not stay on the row number.
  EXPECT_EQ(rows(), (QStringList{"B", "C", "D", "A"}));
  EXPECT_EQ(selected(), std::vector<int>{3});
  EXPECT_EQ(list()->GetRecord(3)->GetDate(), day(2024, 3, 9));
  EXPECT_EQ(text(V::IDC_VENDOR), "A");
}

TEST_F(ListInputTest, TheRightButtonsMenuActsOnTheRowUnderItAndShiftDeleteDeletesWithoutAsking) {
  // Confirmation is turned on so that the Shift+Delete below shows it skips the question even
  // then.
  host.options.SetConfirmOnDelete(1);
  open(kFour);
  clickRow(0);
  answerMenus("&Copy");
  // The press is on row 2 while row 0 is selected. The selection moves to row 2 before the menu
  // acts, so Copy takes one record.
  send(QEvent::MouseButtonPress, at(2, L::kAmountColumn), Qt::RightButton, Qt::NoModifier, Qt::RightButton);
  send(QEvent::MouseButtonRelease, at(2, L::kAmountColumn), Qt::NoButton, Qt::NoModifier, Qt::RightButton);
  QApplication::processEvents();
  ASSERT_EQ(menus.size(), 1);
  EXPECT_EQ(menus[0], (QStringList{"Cu&t", "&Copy", "&Paste", "&Delete", "Select &All"}));
  EXPECT_EQ(selected(), std::vector<int>{2});
  EXPECT_EQ(clipRecords(), 1);

  // Shift+Delete: no question even with confirmation on.
  list()->setFocus();
  QTest::keyClick(list(), Qt::Key_Delete, Qt::ShiftModifier);
  QApplication::processEvents();
  EXPECT_EQ(rows(), (QStringList{"A", "B", "D"}));
  EXPECT_EQ(doc->GetExpenseTable()->GetRecordCount(), 4) << "deleted records stay until the next Vexlink";
}

TEST_F(ListInputTest, TheSplitterBarMovesWithinItsLimitsAndIsRemembered) {
  open(kFour, QSize(900, 480));
  const int start = view->GetSplitterPos();
  auto drag = [&](int toX) {
    // The press point is worked out from the starting position for all three drags. That holds
    // because the first two are refused and leave the bar where it was.
    const QPoint down(start + 16 + 2, 100);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, down);
    // The move is built by hand so that it carries the left button as held, which makes it part of
    // a drag.
    QMouseEvent move(QEvent::MouseMove, QPoint(toX, 100), view->mapToGlobal(QPoint(toX, 100)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(toX, 100));
    QApplication::processEvents();
  };
  drag(100);  // left of the list's least width
  EXPECT_EQ(view->GetSplitterPos(), start);
  drag(view->width() - 20);  // no room left for the pane
  EXPECT_EQ(view->GetSplitterPos(), start);
  drag(400);
  // The position is the mouse's x less 3 and 16, so a drag to 400 gives 381.
  EXPECT_EQ(view->GetSplitterPos(), 400 - 3 - 16);
  // The fallback of 0 differs from 381, so the check fails if nothing was stored.
  EXPECT_EQ(orvocmn::store().readInt(orvocmn::sectionKey("Expense"), "SplitterPos", 0), 400 - 3 - 16);
  EXPECT_LT(list()->geometry().right(), 400);
}

}  // namespace
