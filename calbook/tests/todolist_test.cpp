// The Day pane's to-do list: its filter and orders as tables, the due-date text, ticking
// an item off with and without hidden completed items, the two menus, and the overdue
// colours in a picture.
#include <gtest/gtest.h>

#include <QDialog>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include "calbookview.h"
#include "deskcore/ui/categorycombo.h"
#include "deskcore/ui/componentview.h"
#include "gridtest.h"
#include "module.h"
#include "platform/messagebox.h"
#include "rectables/todo.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"
#include "todolistbox.h"

using platform::TimeValue;

namespace {

// Fills a to-do table with items due relative to today, has the list box gather them through its
// filter and order settings, and checks the rows, the drawing and what clicks and menu choices
// write back to the records. Settings are plain fields of the list, and Refill applies them to the
// table, so the tests set them first and refill afterwards. Ticking an item off while completed
// ones are hidden goes on after the click has returned, so those tests wait for a signal before
// they look at the rows. Dates are local midnights, which makes an item due in 0 days equal to
// today.
TimeValue Today() { return platform::localMidnight(platform::currentTime()); }
TimeValue DaysFromToday(int days) { return platform::addDays(Today(), days); }

struct Item {
  const char* text;
  int priority;
  // Add turns 999 into the largest date, which is how a record says that it has no due date.
  int dueDays;  // from today; 999: no date
  int category = 0;
  bool completed = false;
  bool isPrivate = false;
};

class ToDoList : public ::testing::Test {
 protected:
  void SetUp() override {
    calbook::testkit::PinModuleFonts();
    // The manager takes the categories over.
    table.GetCategoryManager()->Add(new rectables::CCategory(1, 0, QStringLiteral("Work")));
    // By name Home comes before Work, by number after it, so an order by category number would be
    // noticed.
    table.GetCategoryManager()->Add(new rectables::CCategory(2, 0, QStringLiteral("Home")));
    list.resize(320, 240);
    // Lets items of all categories through, also those with none; a category's own number shows
    // that category alone.
    list.m_nCategory = 16;
    list.show();
  }
  // The record is a local object and gone on return, but its setters have written to the appended
  // row of the table. The list does not show the item until Refill is called.
  void Add(const Item& item) {
    rectables::CToDoRecord record(&table);
    table.AppendBlankRecord(record);
    record.SetDescription(QString::fromUtf8(item.text));
    record.SetPriority(item.priority);
    record.SetDueDate(item.dueDays == 999 ? rectables::maxDate() : DaysFromToday(item.dueDays));
    record.SetCategoryId(item.category);
    record.SetCompleted(item.completed ? 1 : 0);
    record.SetPrivate(item.isPrivate ? 1 : 0);
  }
  QStringList Rows() const {
    QStringList rows;
    for (int i = 0; i < list.GetCount(); ++i) rows << list.ToDoAt(i)->GetDescription();
    return rows;
  }
  // In viewport coordinates, five pixels below the row's top. For Click the x decides what is hit:
  // 5 is the tick box, and 20 the priority once priorities are shown.
  QPoint InRow(int row, int x) const { return QPoint(x, list.GetItemRect(row).top + 5); }
  void Click(int row, int x) { gridtest::Click(list.viewport(), InRow(row, x)); }

  testsupport::TestEnvironment env;
  testsupport::LocaleGuard locale{"en_US"};
  rectables::CToDoTable table;
  // Declared after the table, so it is destroyed first, while the records it shows still exist.
  CToDoListBox list;
};

// The tick boxes take the window colour of the list's palette where their picture is
// red, the first time a row is drawn and again after the palette changed.
TEST_F(ToDoList, TickBoxesAreDrawnInTheWindowColourOfThePalette) {
  Add({"open", 1, 0, 1});
  Add({"done", 1, 0, 1, true});
  list.Refill(&table, 1);
  ASSERT_EQ(list.GetCount(), 2);
  // The first pass keeps the palette's own colour and the second takes a light yellow. A tick box
  // picture kept from the first pass would fail in the second.
  for (const QColor window : {list.palette().color(QPalette::Base), QColor(255, 255, 160)}) {
    QPalette palette = list.palette();
    palette.setColor(QPalette::Base, window);
    list.setPalette(palette);
    const QImage picture = testsupport::renderWidget(list.viewport(), "calbook_todo_tick_boxes");
    for (const int row : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "row " << row << ", window colour " << window.name().toStdString());
      const bool completed = list.ToDoAt(row)->IsCompleted();
      const QImage box =
          calbook::ModuleMappedBitmap(completed ? 5174 : 5173, qRgb(255, 0, 0), window.rgb()).toImage();
      ASSERT_FALSE(box.isNull());
      const auto item = list.GetItemRect(row);
      // Both pictures are brought to the same pixel format, because images of different formats
      // may compare unequal even when they look alike.
      EXPECT_TRUE(picture.copy(item.left, item.top, box.width(), box.height()) ==
                  box.convertToFormat(picture.format()));
    }
  }
}

TEST_F(ToDoList, FilterAndOrderAsATable) {
  Add({"call bank", 2, 3, 1});
  Add({"buy milk", 1, 0, 2});
  Add({"old report", 3, -2, 1});
  Add({"someday", 1, 999, 0});
  Add({"done thing", 1, 1, 1, true});
  Add({"secret", 5, 0, 2, false, true});
  const struct {
    // Order 0 is by priority, then date; order 1 by date, then priority. In order 1 "buy milk" and
    // "secret" are both due today, and priority 1 goes before 5. An item without a date has the
    // largest one and so comes last among its equals.
    int sortOrder, category, onlyDue, hideCompleted, hidePrivate;
    QStringList rows;
  } cases[] = {
      {0, 16, 0, 0, 0, {"buy milk", "done thing", "someday", "call bank", "old report", "secret"}},
      {1, 16, 0, 0, 0, {"old report", "buy milk", "secret", "done thing", "call bank", "someday"}},
      {0, 16, 0, 1, 1, {"buy milk", "someday", "call bank", "old report"}},
      {0, 1, 0, 0, 0, {"done thing", "call bank", "old report"}},
      // Only due items: later ones leave, those without a date stay.
      {1, 16, 1, 0, 0, {"old report", "buy milk", "secret", "someday"}},
  };
  for (const auto& c : cases) {
    // All five settings are written in each round, so nothing carries over from the case before.
    list.m_nSortOrder = c.sortOrder;
    list.m_nCategory = c.category;
    list.m_bShowOnlyDue = c.onlyDue;
    list.m_bHideCompleted = c.hideCompleted;
    list.m_bHidePrivate = c.hidePrivate;
    list.Refill(&table, 1);
    EXPECT_EQ(Rows(), c.rows) << "order " << c.sortOrder << " category " << c.category;
  }
  // The category orders compare by name, then date or priority, then place.
  rectables::CToDoRecord a(&table), b(&table);
  // The iterator returns the records in the order they were added, whatever the list shows.
  rectables::CToDoIterator it(&table);
  it.FindFirst(a);  // call bank: Work, priority 2, in 3 days
  it.FindNext(b);   // buy milk: Home, priority 1, today
  // Order 2 is by category name, then date; order 3 by category name, then priority. Comparing two
  // records directly needs no Refill.
  list.m_nSortOrder = 2;
  EXPECT_EQ(list.CompareItem(a, b), 1) << "Home before Work";
  list.m_nSortOrder = 3;
  EXPECT_EQ(list.CompareItem(b, a), -1);
  // With both items in Work the name no longer decides, and the second key of each order comes to
  // light.
  b.SetCategoryId(1);
  EXPECT_EQ(list.CompareItem(b, a), -1) << "same category: priority 1 first";
  list.m_nSortOrder = 2;
  EXPECT_EQ(list.CompareItem(a, b), 1) << "same category: today first";
  list.m_nSortOrder = 7;
  // By date or priority b would win. With an order it does not know the list goes by place, and a
  // was added first.
  EXPECT_EQ(list.CompareItem(a, b), -1) << "an unknown order";
}

TEST_F(ToDoList, DueDatesInTheMonthAndDayForm) {
  QString text;
  CToDoListBox::FormatDueDate(platform::makeLocal(1999, 12, 31), text, 0);
  EXPECT_EQ(text, QStringLiteral("12/31"));
  // The text still holds "12/31" from the call before, so this also shows that it is emptied and
  // not left alone.
  CToDoListBox::FormatDueDate(rectables::maxDate(), text, 0);
  EXPECT_TRUE(text.isEmpty());
  testsupport::LocaleGuard german("de_DE");
  CToDoListBox::FormatDueDate(platform::makeLocal(1999, 12, 31), text, 0);
  EXPECT_EQ(text, QStringLiteral("31.12"));
}

TEST_F(ToDoList, TickingOffWithCompletedItemsHiddenStrikesAndRemovesTheRow) {
  Add({"first", 1, 0});
  Add({"second", 2, 0});
  Add({"third", 3, 0});
  list.m_bHideCompleted = 1;
  list.Refill(&table, 1);
  list.SetCurSel(1);
  int released = -2;
  QObject::connect(&list, &CToDoListBox::rowReleased, [&released](int row) { released = row; });
  // Made before the click so that the signal cannot be missed.
  QSignalSpy finished(&list, &CToDoListBox::strikeFinished);
  Click(1, 5);
  // The click returns while the strike is still running; it goes on in the event loop, which the
  // wait below keeps turning.
  EXPECT_TRUE(list.IsStriking());
  EXPECT_EQ(released, 1);
  EXPECT_EQ(Rows().size(), 3) << "the row stays while it is struck through";
  // No clicks are taken meanwhile.
  Click(0, 5);
  ASSERT_TRUE(finished.wait(5000));
  EXPECT_FALSE(list.IsStriking());
  EXPECT_EQ(Rows(), (QStringList{"first", "third"}));
  EXPECT_EQ(list.GetCurSel(), 1) << "the row that took its place is selected";
  // The struck row has left the list, so its state is read from the table: the first record is
  // "first", the next one "second".
  rectables::CToDoRecord record(&table);
  rectables::CToDoIterator it(&table);
  it.FindFirst(record);
  EXPECT_FALSE(record.IsCompleted()) << "the click during the strike did nothing";
  it.FindNext(record);
  EXPECT_TRUE(record.IsCompleted());
  // The last row ticked off leaves no selection.
  list.SetCurSel(1);
  Click(1, 5);
  ASSERT_TRUE(finished.wait(5000));
  EXPECT_EQ(Rows(), QStringList{"first"});
  // No row moves up into place 1 this time, so there is nothing to select.
  EXPECT_EQ(list.GetCurSel(), -1);
}

TEST_F(ToDoList, TickingOnAndOffWithCompletedItemsShownOnlyChangesTheBox) {
  Add({"first", 1, 0});
  list.Refill(&table, 1);
  list.SetCurSel(0);
  Click(0, 5);
  // With completed items shown the row has no reason to leave, so the mark changes within the
  // click and no strike is started.
  EXPECT_FALSE(list.IsStriking());
  EXPECT_TRUE(list.ToDoAt(0)->IsCompleted());
  Click(0, 5);
  EXPECT_FALSE(list.ToDoAt(0)->IsCompleted());
  // A press on the box and a release on the text changes nothing.
  gridtest::Mouse(list.viewport(), QEvent::MouseButtonPress, InRow(0, 5));
  gridtest::Mouse(list.viewport(), QEvent::MouseButtonRelease, InRow(0, 100));
  EXPECT_FALSE(list.ToDoAt(0)->IsCompleted());
}

TEST_F(ToDoList, PriorityAndDueMenusMoveOrKeepTheRow) {
  gridtest::ShownWeek week;
  CCalbookView* view = week.fixture->view();
  list.m_pView = view;
  list.m_bShowPriorities = 1;
  list.m_bShowDueDates = 1;
  Add({"a", 3, 1});
  Add({"b", 2, 1});
  Add({"c", 1, 5});
  list.m_nSortOrder = 1;
  list.Refill(&table, 1);
  ASSERT_EQ(Rows(), (QStringList{"b", "a", "c"}));
  // The priority and date columns were switched on above, so the row is laid out again before a
  // click is aimed at the priority.
  list.Layout();
  const int priorityX = 20;
  // A static flag shared by all views, cleared here so that the check below proves the menu choice
  // set it.
  CComponentView::m_bSetToDoSortedApplicationState = 0;
  // Order 1: a's priority 1 puts it before b among the same due date.
  list.SetCurSel(1);
  Click(1, priorityX);
  ASSERT_NE(list.ShownMenu(), nullptr);
  const QList<QAction*> items = list.ShownMenu()->actions();
  ASSERT_EQ(items.size(), 5);
  EXPECT_TRUE(items[2]->isChecked()) << "priority 3 is marked";
  // Connected after the click that opened the menu, so what arrives here comes from the menu
  // choice.
  int released = -2;
  QObject::connect(&list, &CToDoListBox::rowReleased, [&released](int row) { released = row; });
  items[0]->trigger();
  list.ShownMenu()->close();
  EXPECT_EQ(Rows(), (QStringList{"a", "b", "c"}));
  // The selection follows the item from row 1 to row 0 and does not stay with the place.
  EXPECT_EQ(list.GetCurSel(), 0);
  EXPECT_EQ(released, 0);
  EXPECT_EQ(CComponentView::m_bSetToDoSortedApplicationState, 1);
  // Order 2: the row stays where it is.
  list.m_nSortOrder = 2;
  list.SetCurSel(2);
  // The row a menu command works on, normally the one whose menu was opened. No menu is shown
  // here, so it is set by hand before the command.
  list.m_nPendingRow = 2;
  list.OnMenuCommand(CToDoListBox::ID_PRIORITY_5);
  EXPECT_EQ(list.ToDoAt(2)->GetPriority(), 5);
  EXPECT_EQ(Rows(), (QStringList{"a", "b", "c"}));
  // No date: a dash instead of the date.
  list.m_nSortOrder = 3;
  list.m_nPendingRow = 0;
  list.OnMenuCommand(CToDoListBox::ID_DUE_NO_DATE);
  EXPECT_EQ(list.ToDoAt(0)->GetDueDate(), rectables::maxDate());
  // Only due items: a week later leaves the list.
  list.m_bShowOnlyDue = 1;
  list.m_nPendingRow = 1;
  list.OnMenuCommand(CToDoListBox::ID_DUE_WEEK_LATER);
  // Item b was due tomorrow and is now beyond today, so it leaves. Item c, due in five days, stays
  // because the setting was changed without a Refill: the command tests the row it changed, not
  // the others.
  EXPECT_EQ(Rows(), (QStringList{"a", "c"}));
  // A cancelled date choice changes nothing.
  list.m_nPendingRow = 1;
  // Row 1 is c by now, since b has gone.
  const TimeValue before = list.ToDoAt(1)->GetDueDate();
  testsupport::onNextModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
  list.OnMenuCommand(CToDoListBox::ID_DUE_CHOOSE);
  EXPECT_EQ(list.ToDoAt(1)->GetDueDate(), before);
}

TEST_F(ToDoList, OverdueItemsAreRedAndYellowWhenSelected) {
  list.m_bShowDueDates = 1;
  list.m_bShowPriorities = 1;
  Add({"Overdue report", 1, -1});
  Add({"Due today", 2, 0});
  Add({"Later, with a note", 3, 4, 0, false, true});
  list.Refill(&table, 1);
  // Selects another row, so that the overdue one is first drawn in its unselected colour.
  list.SetCurSel(1);
  const QImage image = testsupport::renderWidget(&list, QStringLiteral("calbook_todo_rows"));
  ASSERT_FALSE(image.isNull());
  // Counts the pixels of exactly this colour in the part of a row left of the due date. Row
  // rectangles are in viewport coordinates while the picture covers the whole list, hence the
  // shift by origin; the mask leaves out the alpha byte. Smoothed edges of letters have mixed
  // colours and are not counted, so the checks ask for more than ten pixels and not for an exact
  // number.
  const auto count = [&image, this](int row, QRgb colour) {
    const CRect r = list.GetItemRect(row);
    const QPoint origin = list.viewport()->mapTo(&list, QPoint(0, 0));
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = list.X0(); x < list.DueLeft(); ++x)
        n += (image.pixel(x + origin.x(), y + origin.y()) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
  };
  EXPECT_GT(count(0, qRgb(255, 0, 0)), 10) << "an item due yesterday is red";
  EXPECT_EQ(count(1, qRgb(255, 0, 0)), 0) << "an item due today is not";
  list.SetCurSel(0);
  const QImage selected = testsupport::renderWidget(&list, QStringLiteral("calbook_todo_rows_selected"));
  // Counted separately because the function above is bound to the first picture, which was taken
  // before the selection moved.
  int yellow = 0;
  const CRect r = list.GetItemRect(0);
  const QPoint origin = list.viewport()->mapTo(&list, QPoint(0, 0));
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = list.X0(); x < list.DueLeft(); ++x)
      yellow += (selected.pixel(x + origin.x(), y + origin.y()) & 0xFFFFFF) == 0xFFFF00;
  EXPECT_GT(yellow, 10) << "selected, it is yellow";
}

}  // namespace
