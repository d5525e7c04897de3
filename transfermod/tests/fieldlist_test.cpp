// The field list, the data list beside it and the arrow buttons.
#include "uitest.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <memory>

#include "transfermod/fieldlist.h"
#include "transfermod/importengine.h"

using namespace transfertest;

namespace {

// A window with a field list of three fields and two empty rows, and a data list.
struct Lists {
  QWidget window;
  // Both lists are children of the window, which deletes them. The fields themselves belong to the
  // vector below; the list is handed plain pointers.
  CFieldList* fields = new CFieldList(&window);
  CDataList* data = new CDataList(&window);
  std::vector<std::unique_ptr<ImportFlds>> owned;

  Lists() {
    auto* layout = new QHBoxLayout(&window);
    layout->addWidget(fields);
    layout->addWidget(data);
    for (const char* label : {"Memo", "Private", "Category"}) {
      // The field number is taken before the push, so the three fields get 0, 1 and 2.
      owned.push_back(std::make_unique<ImportFlds>(label, int(owned.size()), 255));
      fields->AddField(owned.back().get());
    }
    fields->AddField(nullptr);
    fields->AddField(nullptr);
    // Five items match the five rows of the field list, three fields and two empty rows.
    for (int i = 0; i < 5; ++i) data->addItem(QStringLiteral("column %1").arg(i));
    // The link is set in both directions, since either list has to be able to move the other.
    fields->SetDataList(data);
    data->SetFieldList(fields);
    window.resize(400, 200);
    window.show();
    // The tests work with points inside rows, so the window has to be on screen first. EXPECT is
    // used because ASSERT cannot return from a constructor.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  // Takes the number in which the field was created, not its present row; after a swap the two
  // differ.
  ImportFlds* field(int i) { return owned[static_cast<size_t>(i)].get(); }
};

}  // namespace

TEST(FieldList, AClickOnTheBoxTogglesAndMovingOffCancels) {
  Lists l;
  QSignalSpy toggled(l.fields, &CFieldList::fieldToggled);
  click(l.fields, 1, kCheck);
  EXPECT_EQ(l.field(1)->GetExcluded(), 1);
  ASSERT_EQ(toggled.count(), 1);
  click(l.fields, 1, kCheck);
  EXPECT_EQ(l.field(1)->GetExcluded(), 0);

  // Pressed on the box, moved to the label and released there: unchanged; back on the
  // box before the release: toggled.
  mouse(l.fields, QEvent::MouseButtonPress, rowPoint(l.fields, 0, kCheck));
  EXPECT_EQ(l.field(0)->GetExcluded(), 1);  // shows the toggle while over the box
  mouse(l.fields, QEvent::MouseMove, rowPoint(l.fields, 0, kLabel));
  EXPECT_EQ(l.field(0)->GetExcluded(), 0);
  mouse(l.fields, QEvent::MouseButtonRelease, rowPoint(l.fields, 0, kLabel));
  EXPECT_EQ(l.field(0)->GetExcluded(), 0);
  // The drag leaves its row for the box of the row above and comes back. Only the row where it was
  // pressed is toggled.
  drag(l.fields,
       {rowPoint(l.fields, 2, kCheck), rowPoint(l.fields, 1, kCheck), rowPoint(l.fields, 2, kCheck)});
  EXPECT_EQ(l.field(2)->GetExcluded(), 1);
  EXPECT_EQ(l.field(1)->GetExcluded(), 0);
  EXPECT_EQ(rows(l.fields), (QStringList{"Memo", "Private", "Category", "", ""}));  // no swap from a box
  // Two clicks and the drag that ended on its box make three; the press released over the label
  // sends no signal.
  EXPECT_EQ(toggled.count(), 3);
  // A click on an empty row does nothing.
  click(l.fields, 3, kCheck);
  EXPECT_EQ(l.fields->FieldAt(3), nullptr);
}

TEST(FieldList, DraggingALabelSwapsTwoRows) {
  Lists l;
  QSignalSpy swapped(l.fields, &CFieldList::rowsSwapped);
  // The pointer crosses row 1, but only the rows of press and release trade places, and one signal
  // reports them as 2 and 0.
  drag(l.fields,
       {rowPoint(l.fields, 2, kLabel), rowPoint(l.fields, 1, kLabel), rowPoint(l.fields, 0, kLabel)});
  EXPECT_EQ(rows(l.fields), (QStringList{"Category", "Private", "Memo", "", ""}));
  EXPECT_EQ(l.fields->FieldAt(0), l.field(2));
  EXPECT_EQ(l.fields->FieldAt(2), l.field(0));
  ASSERT_EQ(swapped.count(), 1);
  EXPECT_EQ(swapped[0][0].toInt(), 2);
  EXPECT_EQ(swapped[0][1].toInt(), 0);

  // Onto an empty row: the field moves there and leaves an empty row behind.
  drag(l.fields,
       {rowPoint(l.fields, 0, kLabel), rowPoint(l.fields, 2, kLabel), rowPoint(l.fields, 4, kLabel)});
  // "Category" went from row 0 to row 4, and the empty row 4 took its place. The fields in between
  // do not shift.
  EXPECT_EQ(rows(l.fields), (QStringList{"", "Private", "Memo", "", "Category"}));
  EXPECT_EQ(l.fields->FieldAt(4), l.field(2));
  EXPECT_EQ(l.fields->FieldAt(0), nullptr);
  // Released where it was pressed: nothing moves.
  drag(l.fields, {rowPoint(l.fields, 1, kLabel)});
  EXPECT_EQ(rows(l.fields), (QStringList{"", "Private", "Memo", "", "Category"}));
  EXPECT_TRUE(l.fields->selectedItems().isEmpty());
}

TEST(FieldList, ColumnsRowsAndPicturesUnderThePointer) {
  Lists l;
  EXPECT_EQ(l.fields->CalcColumnFromPoint(QPoint(-1, 5)), -1);
  EXPECT_EQ(l.fields->CalcColumnFromPoint(QPoint(17, 5)), 0);
  // The box column ends at x = 17, and 18 is the first pixel of the label column. A point left of
  // the list belongs to no column.
  EXPECT_EQ(l.fields->CalcColumnFromPoint(QPoint(18, 5)), 1);
  EXPECT_EQ(l.fields->CalcItemIndexFromPoint(rowPoint(l.fields, 2, kLabel)), 2);
  // The five rows end above the bottom of the viewport, so this point is below them all. More rows
  // or a lower window would put a row there.
  EXPECT_EQ(l.fields->CalcItemIndexFromPoint(QPoint(30, l.fields->viewport()->height() - 1)), -1);
  int row = -1, column = -1;
  QRect rect;
  EXPECT_EQ(l.fields->GetItemDataFromPoint(rowPoint(l.fields, 1, kCheck), row, column, rect), l.field(1));
  EXPECT_EQ(row, 1);
  EXPECT_EQ(column, 0);
  EXPECT_EQ(rect.height(), CFieldList::kItemHeight);
  // The label column takes whatever width the box column leaves.
  EXPECT_EQ(l.fields->CalcColumnWidths(), l.fields->viewport()->width() - CFieldList::kCheckWidth);
  // The two check pictures exist and differ.
  const QImage taken = l.fields->CheckImage(true).toImage(), out = l.fields->CheckImage(false).toImage();
  ASSERT_EQ(taken.size(), QSize(16, 16));
  EXPECT_NE(taken, out);
}

TEST(FieldList, TheListsScrollTogether) {
  Lists l;
  // With the rows of the fixture each list now has 45, too many for a window 200 high.
  for (int i = 0; i < 40; ++i) {
    l.fields->AddField(nullptr);
    l.data->addItem(QString());
  }
  QCoreApplication::processEvents();  // the lists lay out their new rows
  // A scroll bar clamps its value to its maximum, so with less than 7 the next step could not
  // reach the value it checks.
  ASSERT_GE(l.data->verticalScrollBar()->maximum(), 7);
  l.data->verticalScrollBar()->setValue(7);
  EXPECT_EQ(l.fields->verticalScrollBar()->value(), 7);
  // The other direction: the field list now leads and the data list follows.
  l.fields->verticalScrollBar()->setValue(3);
  EXPECT_EQ(l.data->verticalScrollBar()->value(), 3);
}

TEST(ArrowButton, ArrowKeysAskForTheNextAndPreviousRecord) {
  // The parent window is also a message target and keeps each message code in the order of
  // arrival.
  struct Window : QWidget, platform::MessageTarget {
    std::vector<uint32_t> got;
    platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM, platform::LPARAM) override {
      got.push_back(msg);
      return 0;
    }
  } window;
  auto* button = new CArrowButton(&window);
  window.show();
  QSignalSpy next(button, &CArrowButton::nextRequested), prev(button, &CArrowButton::prevRequested);
  QTest::keyClick(button, Qt::Key_Right);
  QTest::keyClick(button, Qt::Key_Left);
  // Down is neither next nor previous; both counts stay at 1.
  QTest::keyClick(button, Qt::Key_Down);
  EXPECT_EQ(next.count(), 1);
  EXPECT_EQ(prev.count(), 1);
  // The signals are counted at once, but the messages to the parent are posted and arrive only
  // when the queue is delivered.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(window.got, (std::vector<uint32_t>{CArrowButton::WM_IMPORT_NEXT, CArrowButton::WM_IMPORT_PREV}));
}
