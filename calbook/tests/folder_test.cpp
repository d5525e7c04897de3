// The folder around the calendar view: body and tab geometry, selection, what it posts
// to its parent, and its picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "calbookview.h"
#include "foldercontrol.h"
#include "module.h"
#include "testkit.h"
#include "testsupport/render.h"

namespace {

// The folder's parent, recording what the folder posts.
class Parent : public QWidget, public platform::MessageTarget {
 public:
  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM) override {
    posted.push_back({msg, static_cast<int>(wParam)});
    return 0;
  }
  std::vector<std::pair<uint32_t, int>> posted;
};

class Folder : public ::testing::Test {
 protected:
  Folder() {
    calbook::testkit::PinModuleFonts();
    parent.resize(600, 400);
    folder = new CFolderControl(&parent);
  }
  void Right(bool withFont) {
    folder->SetTabLayout(CFolderControl::kRight);
    if (withFont) folder->SetTabFont(-12, 0, 400, QStringLiteral("MS San Serif"));
    folder->AddTab(100, QStringLiteral("&Day"));
    folder->AddTab(101, QStringLiteral("&Week"));
    folder->AddTab(102, QStringLiteral("&Month"));
    folder->Resize(0, 600, 400);
  }
  std::vector<std::pair<uint32_t, int>> Posted() {
    QCoreApplication::sendPostedEvents();
    return std::exchange(parent.posted, {});
  }
  void Press(QPoint at, bool doubleClick = false) {
    QMouseEvent press(doubleClick ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, QPointF(at),
                      folder->mapToGlobal(QPointF(at)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(folder, &press);
  }

  Parent parent;
  CFolderControl* folder;
};

TEST_F(Folder, WithoutAFontTheTabsHaveNoDepthAndTheBodyFillsTheClientLessFour) {
  folder->Resize(0, 600, 400);
  EXPECT_EQ(folder->Thickness(), 0);
  EXPECT_EQ(folder->Body(), CRect(4, 4, 596, 396));
  // No tabs: clicks and selecting the first tab do nothing.
  folder->SelectTab(nullptr);
  Press(QPoint(598, 10));
  EXPECT_TRUE(Posted().empty());
  EXPECT_EQ(folder->SelectedTab(), -1);
  EXPECT_EQ(folder->IsSetUp(), 0);
}

TEST_F(Folder, ThreeTabsOnTheRightGrowWhenSelectedAndPostTheirChoice) {
  Right(true);
  const int thickness = folder->Thickness();
  EXPECT_EQ(thickness, QFontMetrics(*folder->TabFont()).height() * 4 / 3);
  const CRect body = folder->Body();
  EXPECT_EQ(body, CRect(4, 4, 596 - thickness, 396));
  // Each tab is its text and "x x " long, 2 pixels apart, from 2 below the body's top.
  const QFontMetrics metrics(*folder->TabFont());
  int top = body.top + 2;
  for (const auto& tab : folder->Tabs()) {
    const int length =
        metrics.horizontalAdvance(tab->Text()) + metrics.horizontalAdvance(QStringLiteral("x x "));
    EXPECT_EQ(tab->Rect(), CRect(body.right, top, body.right + thickness, top + length)) << tab->Id();
    top += length + 2;
  }
  const CRect weekBefore = folder->Tabs()[1]->Rect();

  std::vector<int> signalled;
  QObject::connect(folder, &CFolderControl::tabSelected, [&](int id) { signalled.push_back(id); });
  folder->SelectTabById(100);
  EXPECT_EQ(signalled, std::vector<int>{100});
  const CRect day = folder->Tabs()[0]->Rect();
  // Selected, the first tab starts at the body's top and is 2 wider outwards and longer.
  EXPECT_EQ(day.top, body.top);
  EXPECT_EQ(day.right, body.right + thickness + 2);
  EXPECT_EQ(Posted(), (std::vector<std::pair<uint32_t, int>>{{WM_FOLDER_SELECT, 100}}));

  // A click on the Week tab moves the selection; Day shrinks back.
  Press(QPoint(weekBefore.left + 3, weekBefore.top + 5));
  EXPECT_EQ(folder->SelectedTab(), 101);
  EXPECT_EQ(folder->Tabs()[0]->Rect().top, body.top + 2);
  EXPECT_EQ(folder->Tabs()[1]->Rect(),
            CRect(weekBefore.left, weekBefore.top - 2, weekBefore.right + 2, weekBefore.bottom + 2));
  EXPECT_EQ(Posted(), (std::vector<std::pair<uint32_t, int>>{{WM_FOLDER_SELECT, 101}}));

  // The selected tab again posts nothing; a double click on it still posts 0x1D65.
  folder->SelectTabById(101);
  Press(QPoint(weekBefore.left + 3, weekBefore.top + 5));
  EXPECT_TRUE(Posted().empty());
  Press(QPoint(weekBefore.left + 3, weekBefore.top + 5), true);
  EXPECT_EQ(Posted(), (std::vector<std::pair<uint32_t, int>>{{WM_FOLDER_TODAY, 0}}));

  // A resize lays the tabs out again, the selection kept.
  folder->Resize(0, 500, 300);
  EXPECT_EQ(folder->Body(), CRect(4, 4, 496 - thickness, 296));
  EXPECT_EQ(folder->Tabs()[1]->Rect().right, folder->Body().right + thickness + 2);
  EXPECT_EQ(folder->SelectedTab(), 101);
  // An unknown id selects nothing.
  folder->SelectTabById(105);
  EXPECT_EQ(folder->SelectedTab(), 101);
  EXPECT_TRUE(Posted().empty());
}

TEST_F(Folder, TurnedTextsAreMadeOnceAndAgainForNewColours) {
  Right(true);
  const QPixmap before = folder->Tabs()[0]->RotatedText();
  ASSERT_FALSE(before.isNull());
  // A quarter turn: the text runs down the tab.
  EXPECT_GT(before.height(), before.width());
  const QColor face = before.toImage().pixelColor(0, 0);
  QPalette changed = folder->palette();
  changed.setColor(QPalette::Active, QPalette::Button, QColor(10, 120, 30));
  folder->setPalette(changed);
  const QImage after = folder->Tabs()[0]->RotatedText().toImage();
  EXPECT_EQ(after.pixelColor(0, 0), QColor(10, 120, 30));
  EXPECT_NE(face, QColor(10, 120, 30));
}

TEST_F(Folder, PictureOfTheTabsWithWeekSelected) {
  Right(true);
  folder->SelectTabById(101);
  parent.show();
  const QImage picture = testsupport::renderWidget(folder, QStringLiteral("calbook_folder_tabs"));
  ASSERT_FALSE(picture.isNull());
  const CFolderTab& week = *folder->Tabs()[1];
  const CFolderTab& month = *folder->Tabs()[2];
  // The selected tab opens into the body: the body's shadow edge gives way to the face
  // there, and stays beside the other tabs.
  const QPalette pal = folder->palette();
  const int x = week.Rect().left - 1;
  EXPECT_EQ(picture.pixel(x, (week.Rect().top + week.Rect().bottom) / 2),
            pal.color(QPalette::Active, QPalette::Button).rgb());
  EXPECT_EQ(picture.pixel(x, (month.Rect().top + month.Rect().bottom) / 2),
            pal.color(QPalette::Active, QPalette::Dark).rgb());
}

}  // namespace
