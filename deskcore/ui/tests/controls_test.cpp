/*
 * Exercises text fitting, bitmap buttons, a combo box, a check box, a sorted list, an activity
 * picker, a bitmap strip and drawing helpers. A control is driven by direct calls or by simulated
 * keys and clicks, and judged by its state, by the messages its RecordingWindow parent has
 * collected, or by pixels of a rendered image. Keyboard and focus tests show and activate the
 * window first. Messages the activity picker posts are visible only after pump(), while its typed
 * signals are there at once. ActivityFixture also plays the main window, which answers whether
 * archive mode is on.
 */
#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "deskcore/deskmessages.h"
#include "deskcore/ui/activitypicker.h"
#include "deskcore/ui/bitmapbutton.h"
#include "deskcore/ui/bitmaps.h"
#include "deskcore/ui/bmpctrl.h"
#include "deskcore/ui/customcheck.h"
#include "deskcore/ui/orvocombo.h"
#include "deskcore/ui/sortlistbox.h"
#include "deskcore/ui/textfit.h"
#include "deskcore/ui/uimessages.h"
#include "deskcore/ui/windowclass.h"
#include "platform/ui/dialog.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/render.h"
#include "uitest.h"

using namespace deskcore::ui;
using deskcore_test::pump;
using deskcore_test::RecordingWindow;
using deskcore_test::showActive;

// ---- text fitting ----------------------------------------------------------------------

TEST(TextFit, TruncateTextKeepsTheLongestBeginningThatFits) {
  // The font comes from the application, with only its pixel size fixed, so the expectations are
  // computed from the same metrics and no cut text is spelled out.
  QFont font = QApplication::font();
  font.setPixelSize(13);
  const QFontMetrics fm(font);
  const QString text = "The quick brown fox jumps over the lazy dog";
  for (int width : {1, 10, 40, 80, 150}) {
    for (int ellipsis : {0, 1}) {
      QString t = text;
      TruncateText(t, fm, width, ellipsis);
      EXPECT_LE(fm.horizontalAdvance(t), width) << width;
      if (t.isEmpty()) continue;
      // Taking off the three dots leaves the kept beginning. It must be a prefix of the text, and
      // the check below adds one character back to show that it was the longest possible.
      const QString kept = ellipsis ? t.chopped(3) : t;
      EXPECT_TRUE(text.startsWith(kept));
      if (ellipsis) {
        EXPECT_TRUE(t.endsWith("..."));
      }
      // One more character would not fit.
      const QString longer = text.left(kept.size() + 1) + (ellipsis ? "..." : "");
      EXPECT_GT(fm.horizontalAdvance(longer), width) << width << " " << ellipsis;
    }
  }
  QString t = text;
  TruncateText(t, fm, 0, 1);
  EXPECT_TRUE(t.isEmpty());
  t = text;
  TruncateText(t, fm, fm.horizontalAdvance(".."), 1);  // room for no character: empty
  EXPECT_TRUE(t.isEmpty());
  t = "short";
  TruncateText(t, fm, 1000, 1);
  EXPECT_EQ(t, "short");
  EXPECT_EQ(GetTextWidth(text, fm), fm.horizontalAdvance(text));
}

TEST(TextFit, TruncateMultiLineTextFitsTheHeight) {
  QFont font = QApplication::font();
  font.setPixelSize(13);
  const QFontMetrics fm(font);
  QString text;
  for (int i = 0; i < 60; ++i) text += QString("word%1 ").arg(i);
  const QRect rect(0, 0, 120, fm.lineSpacing() * 3);
  QString cut = text;
  TruncateMultiLineText(cut, fm, rect);
  EXPECT_FALSE(cut.isEmpty());
  EXPECT_LT(cut.size(), text.size());
  EXPECT_TRUE(text.startsWith(cut));
  // The height is measured with the wrapping and width of rect but a nearly unlimited depth, so a
  // line too many makes the result higher instead of being clipped.
  const QRect needed = fm.boundingRect(QRect(0, 0, 120, 100000), Qt::TextWordWrap, cut);
  EXPECT_LE(needed.height(), rect.height());
  QString whole = "fits";
  TruncateMultiLineText(whole, fm, rect);
  EXPECT_EQ(whole, "fits");
}

// ---- bitmap buttons ----------------------------------------------------------------------

TEST(BitmapButton, LoadsMappedBitmaps) {
  COrvoBitmapButton button;
  // An unusual button colour is set first so that a mapped pixel cannot be mistaken for the
  // picture's own grey; black is expected to stay black.
  QPalette pal = button.palette();
  pal.setColor(QPalette::Button, QColor(10, 200, 30));
  button.setPalette(pal);
  EXPECT_EQ(button.LoadBitmaps(kDeskcoreModule, 313), 1);
  button.SizeToContent();
  EXPECT_EQ(button.size(), QSize(8, 8));
  // The light grey of the picture shows in the button face colour.
  const QImage shown = testsupport::renderWidget(&button, "deskcore_bitmapbutton");
  EXPECT_EQ(QColor(shown.pixel(0, 0)), QColor(10, 200, 30));
  EXPECT_EQ(QColor(shown.pixel(4, 4)), QColor(Qt::black));
  // A missing optional bitmap makes the answer 0; a missing normal one too.
  EXPECT_EQ(button.LoadBitmaps(kDeskcoreModule, 313, 99999), 0);
  EXPECT_EQ(button.LoadBitmaps(kDeskcoreModule, 99999), 0);
  EXPECT_TRUE(LoadResourceBitmap(kDeskcoreModule, 99999).isNull());
}

TEST(BitmapButton, OwnerDrawnButtonFrameTitleAndPicture) {
  QWidget parent;
  parent.resize(200, 100);
  QPalette pal = parent.palette();
  pal.setColor(QPalette::Button, QColor(200, 200, 200));
  pal.setColor(QPalette::Light, QColor(255, 255, 255));
  pal.setColor(QPalette::Dark, QColor(100, 100, 100));
  parent.setPalette(pal);
  COwnerDrawButton button;
  ASSERT_EQ(button.Create(4711, QRect(10, 10, 80, 60), &parent, "Undo", 313, kDeskcoreModule), 1);
  EXPECT_EQ(platform::controlId(&button), 4711);
  EXPECT_EQ(platform::findControl(&parent, 4711), &button);
  EXPECT_EQ(button.GetTitle(), "Undo");
  ASSERT_TRUE(showActive(&parent));

  // The 64 wide picture is centred in 80, (80 - 64) / 2 = 8, and takes rows 4 to 19; the title
  // starts at row 21. A QRect made of two points includes both corners, so the title is 73 by 35.
  const auto rects = COwnerDrawButton::CalculateButtonRects(QRect(0, 0, 80, 60), QSize(64, 16));
  EXPECT_EQ(rects.picture, QRect(8, 4, 64, 16));
  EXPECT_EQ(rects.title, QRect(QPoint(3, 21), QPoint(75, 55)));
  const auto arrowRects = COwnerDrawButton::CalculateButtonRects(QRect(0, 0, 80, 60), QSize(8, 8));
  EXPECT_EQ(rects.focus, QRect(QPoint(2, 2), QPoint(76, 56)));

  const QImage up = testsupport::renderWidget(&button, "deskcore_ownerdrawbutton_up");
  EXPECT_EQ(QColor(up.pixel(0, 0)), QColor(255, 255, 255));  // raised: light top-left
  EXPECT_EQ(QColor(up.pixel(79, 30)), QColor(Qt::black));    // dark right edge
  button.setDown(true);
  const QImage down = testsupport::renderWidget(&button, "deskcore_ownerdrawbutton_down");
  EXPECT_EQ(QColor(down.pixel(0, 0)), QColor(Qt::black));  // sunken: black outline
  EXPECT_EQ(QColor(down.pixel(1, 1)), QColor(100, 100, 100));
  // The picture sits in the middle of the button, one pixel left of centre: the arrow's
  // point is at (6, 4) of the picture, its base at column 3.
  const int px = 40 - 4 - 1, py = 30 - 4;
  // px is 35 and py is 26, so the black samples are at (38, 30) and (38, 28), and the one at (36,
  // 30) lies left of the arrow's base.
  EXPECT_EQ(QColor(up.pixel(px + 3, py + 4)), QColor(Qt::black));
  EXPECT_EQ(QColor(up.pixel(px + 3, py + 2)), QColor(Qt::black));
  EXPECT_NE(QColor(up.pixel(px + 1, py + 4)), QColor(Qt::black));
  // The title is written in black from the top of its rectangle, below the picture area.
  int inked = 0;
  // Counting stops above the picture's first row, or the black arrow would pass for lettering.
  // Glyph shapes depend on the font, so more than ten black pixels is enough.
  for (int y = arrowRects.title.top(); y < py; ++y)
    for (int x = arrowRects.title.left(); x <= arrowRects.title.right(); ++x)
      inked += QColor(up.pixel(x, y)) == QColor(Qt::black);
  EXPECT_GT(inked, 10);
}

// ---- combo box -------------------------------------------------------------------------

TEST(OrvoComboBox, SetsUpItsRowsAndOpensWithArrowKeys) {
  COrvoComboBox combo;
  // With sorting on, AddString answers the row the text landed in. "Apple" goes in at 0 and pushes
  // "pear" to 1, then "banana" takes 1 and "pear" ends at 2.
  combo.SetSort(true);
  EXPECT_EQ(combo.AddString("pear"), 0);
  EXPECT_EQ(combo.AddString("Apple"), 0);
  EXPECT_EQ(combo.AddString("banana"), 1);
  EXPECT_EQ(combo.itemText(2), "pear");
  EXPECT_EQ(combo.font().pixelSize(), 12);
  EXPECT_EQ(combo.ItemHeight(), QFontMetrics(combo.font()).height());
  EXPECT_EQ(combo.itemData(2, Qt::SizeHintRole).toSize().height(), combo.ItemHeight());

  ASSERT_TRUE(showActive(&combo));
  combo.setFocus();
  QSignalSpy accepted(&combo, &COrvoComboBox::selectionAccepted);
  // The first Down opens the list; the next keys go to the popup view, where Return accepts the
  // row, closes the list and emits the signal.
  QTest::keyClick(&combo, Qt::Key_Down);
  ASSERT_TRUE(combo.view()->isVisible());
  EXPECT_GE(combo.ListRows(), 1);
  QTest::keyClick(combo.view(), Qt::Key_Down);
  QTest::keyClick(combo.view(), Qt::Key_Return);
  EXPECT_FALSE(combo.view()->isVisible());
  ASSERT_EQ(accepted.count(), 1);
  EXPECT_EQ(combo.currentIndex(), accepted.at(0).at(0).toInt());
}

// ---- custom check box ------------------------------------------------------------------

TEST(CustomCheck, TellsItsParentAboutFocus) {
  RecordingWindow parent;
  auto* check = new CCustomCheck("Check", &parent);
  auto* other = new QCheckBox("Other", &parent);
  other->move(0, 40);
  platform::setControlId(check, 77);
  ASSERT_TRUE(showActive(&parent));
  check->setFocus();
  other->setFocus();
  auto in = parent.of(WM_CUSTOMCHECK_SETFOCUS), out = parent.of(WM_CUSTOMCHECK_KILLFOCUS);
  ASSERT_EQ(in.size(), 1u);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(in[0].wParam, 77u);  // no id given yet: its control id
  check->SetID(5);
  check->setFocus();
  in = parent.of(WM_CUSTOMCHECK_SETFOCUS);
  ASSERT_EQ(in.size(), 2u);
  EXPECT_EQ(in[1].wParam, 5u);
  EXPECT_EQ(in[1].lParam, 0);
}

TEST(CustomCheck, ReportsFocusWithATypedSignalAndTheMessagesOnTop) {
  RecordingWindow parent;
  auto* check = new CCustomCheck("Check", &parent);
  auto* other = new QCheckBox("Other", &parent);
  other->move(0, 40);
  check->SetID(9);
  std::vector<bool> seen;
  // Connected before the window is shown, so a focus change caused by showing it would land in
  // seen and fail the check. No pump() call comes before the messages are read: they must have
  // arrived when setFocus returns.
  QObject::connect(check, &CCustomCheck::focusChanged, [&](bool focused) { seen.push_back(focused); });
  ASSERT_TRUE(showActive(&parent));
  check->setFocus();
  other->setFocus();
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  ASSERT_EQ(parent.messages.size(), 2u);
  EXPECT_EQ(parent.messages[0].msg, WM_CUSTOMCHECK_SETFOCUS);
  EXPECT_EQ(parent.messages[1].msg, WM_CUSTOMCHECK_KILLFOCUS);
  EXPECT_EQ(parent.messages[1].wParam, 9u);
}

// ---- sorted list box ----------------------------------------------------------------------

TEST(SortListBox, KeepsRowsInLocaleOrderAndDrawsThem) {
  CSortListBox list;
  for (const char* t : {"delta", "Alpha", "charlie", "bravo"}) list.AddString(t);
  QStringList rows;
  for (int i = 0; i < list.count(); ++i) rows << list.item(i)->text();
  EXPECT_EQ(rows, (QStringList{"Alpha", "bravo", "charlie", "delta"}));
  EXPECT_EQ(CSortListBox::CompareItem("a", "b"), -1);
  EXPECT_EQ(CSortListBox::CompareItem("b", "a"), 1);
  EXPECT_EQ(CSortListBox::CompareItem("a", "a"), 0);
  EXPECT_NE(CSortListBox::CompareItem("a", "A"), 0);  // case counts
  list.resize(160, 100);
  list.setCurrentRow(1);
  ASSERT_TRUE(showActive(&list));
  const QImage img = testsupport::renderWidget(&list, "deskcore_sortlistbox");
  // The sample lies five sixths of the way across the row, to the right of its short text, where
  // the highlight shows. The row's rectangle is in viewport coordinates, while the image covers
  // the whole list, hence the mapping.
  const QRect row = list.visualItemRect(list.item(1));
  const QPoint inside = list.viewport()->mapTo(&list, row.center() + QPoint(row.width() / 3, 0));
  EXPECT_EQ(QColor(img.pixel(inside)), list.palette().color(QPalette::Active, QPalette::Highlight));
}

// ---- activity picker ----------------------------------------------------------------------

namespace {
// A picker in a recording parent, plus a second recorder standing in as the main window. Tests
// turn on archive mode by setting archive, which is read when the question arrives, so it can
// change after SetUp.
class ActivityFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    main.answer = [this](uint32_t msg, platform::WPARAM, platform::LPARAM l) -> platform::LRESULT {
      // The answer goes through the int that lParam points to, not through the return value, which
      // is 0 either way.
      if (msg == WM_DESK_ARCHIVE) *reinterpret_cast<int*>(l) = archive;
      return 0;
    };
    platform::setMainWindowTarget(&main);
    picker = new CActivityPicker(&parent);
    picker->setGeometry(10, 10, 160, 24);
    ASSERT_TRUE(showActive(&parent));
  }
  // main is a member of the fixture and dies with it, so the target must be cleared before the
  // next test.
  void TearDown() override { platform::setMainWindowTarget(nullptr); }
  QPoint centreOf(int activity) {
    QRect r;
    picker->CalcRect(activity, &r);
    return r.center();
  }
  RecordingWindow main;
  RecordingWindow parent;
  CActivityPicker* picker = nullptr;
  int archive = 0;
};
}  // namespace

// Two ways of counting meet in the picker tests: CurrentActivity(), CalcRect and the double-click
// message count from 1, the switch message from 0. Clicking the second activity therefore posts 1
// and leaves 2 as the current one.
TEST_F(ActivityFixture, ClickSwitchesAndPostsTheIndex) {
  EXPECT_EQ(picker->CurrentActivity(), 1);
  QTest::mouseClick(picker, Qt::LeftButton, {}, centreOf(2));
  pump();
  auto sw = parent.of(WM_ACTIVITY_SWITCH);
  ASSERT_EQ(sw.size(), 1u);
  EXPECT_EQ(sw[0].wParam, 1u);
  EXPECT_EQ(picker->CurrentActivity(), 2);
  EXPECT_TRUE(picker->hasFocus());
  // A click on the current one posts nothing.
  QTest::mouseClick(picker, Qt::LeftButton, {}, centreOf(2));
  pump();
  EXPECT_EQ(parent.of(WM_ACTIVITY_SWITCH).size(), 1u);
  // The archive question went to the main window for each press and release.
  EXPECT_EQ(main.of(WM_DESK_ARCHIVE).size(), 4u);
  EXPECT_EQ(main.of(WM_DESK_ARCHIVE)[0].wParam, 1u);
}

TEST_F(ActivityFixture, PressMovedOutsideGoesBackToTheNotedActivity) {
  QTest::mousePress(picker, Qt::LeftButton, {}, centreOf(2));
  EXPECT_EQ(picker->IndicatedActivity(), 2);
  QTest::mouseMove(picker, QPoint(300, 300));
  // Written by hand so that it says the left button is still held, which makes the move a drag.
  QMouseEvent move(QEvent::MouseMove, QPointF(300, 300), picker->mapToGlobal(QPointF(300, 300)), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(picker, &move);
  // Leaving the control takes the indication back to activity 1, so the release finds nothing to
  // switch and no message is posted.
  EXPECT_EQ(picker->IndicatedActivity(), 1);
  QTest::mouseRelease(picker, Qt::LeftButton, {}, QPoint(300, 300));
  pump();
  EXPECT_TRUE(parent.of(WM_ACTIVITY_SWITCH).empty());
  EXPECT_EQ(picker->CurrentActivity(), 1);
}

TEST_F(ActivityFixture, ArchiveModeIgnoresClicksButNotDoubleClicks) {
  archive = 1;
  QTest::mouseClick(picker, Qt::LeftButton, {}, centreOf(2));
  pump();
  EXPECT_TRUE(parent.of(WM_ACTIVITY_SWITCH).empty());
  EXPECT_EQ(picker->CurrentActivity(), 1);
  QTest::mouseDClick(picker, Qt::LeftButton, {}, centreOf(2));
  QTest::mouseRelease(picker, Qt::LeftButton, {}, centreOf(2));
  pump();
  auto dbl = parent.of(WM_ACTIVITY_DBLCLK);
  ASSERT_EQ(dbl.size(), 1u);
  EXPECT_EQ(dbl[0].wParam, 2u);  // counted from 1
  EXPECT_TRUE(parent.of(WM_ACTIVITY_SWITCH).empty());
  EXPECT_EQ(picker->FocusState(), 0);  // no tracking outlives the double click
}

TEST_F(ActivityFixture, TypedSignalsCountFromZeroAndTheMessagesFollow) {
  QSignalSpy switched(picker, &CActivityPicker::activitySwitched);
  QSignalSpy doubled(picker, &CActivityPicker::activityDoubleClicked);
  QTest::mouseClick(picker, Qt::LeftButton, {}, centreOf(2));
  // Read before pump(): the signal comes out during the click, the message does not.
  ASSERT_EQ(switched.size(), 1);
  EXPECT_EQ(switched.at(0).at(0).toInt(), 1);
  EXPECT_TRUE(parent.of(WM_ACTIVITY_SWITCH).empty()) << "posted: not there before the event loop runs";
  // Goes back to the first activity, so that the double click again lands on one that is not
  // current.
  picker->PickActivity(0);
  QTest::mouseDClick(picker, Qt::LeftButton, {}, centreOf(2));
  QTest::mouseRelease(picker, Qt::LeftButton, {}, centreOf(2));
  pump();
  const auto sw = parent.of(WM_ACTIVITY_SWITCH);
  // The number of switches is not fixed, because PickActivity and the double click may add their
  // own. What counts is that messages and signals agree in number, order and value.
  ASSERT_EQ(sw.size(), static_cast<size_t>(switched.size()));
  for (int i = 0; i < switched.size(); ++i)
    EXPECT_EQ(sw[static_cast<size_t>(i)].wParam, static_cast<platform::WPARAM>(switched.at(i).at(0).toInt()));
  ASSERT_EQ(doubled.size(), 1);
  EXPECT_EQ(doubled.at(0).at(0).toInt(), 1);  // the second activity, counted from 0
  ASSERT_EQ(parent.of(WM_ACTIVITY_DBLCLK).size(), 1u);
  EXPECT_EQ(parent.of(WM_ACTIVITY_DBLCLK)[0].wParam, 2u);  // counted from 1
}

TEST_F(ActivityFixture, ArrowKeysStepWithoutWrapping) {
  testsupport::MessageBoxScript boxes;
  picker->setFocus();
  // Three key presses give one message: a step past either end is dropped instead of wrapping to
  // the other side.
  QTest::keyClick(picker, Qt::Key_Left);  // already first: dropped
  QTest::keyClick(picker, Qt::Key_Right);
  QTest::keyClick(picker, Qt::Key_Right);  // already last
  pump();
  auto sw = parent.of(WM_ACTIVITY_SWITCH);
  ASSERT_EQ(sw.size(), 1u);
  EXPECT_EQ(sw[0].wParam, 1u);
  EXPECT_EQ(picker->CurrentActivity(), 2);
  picker->PickActivity(0);
  pump();
  EXPECT_EQ(picker->CurrentActivity(), 1);
  EXPECT_EQ(parent.of(WM_ACTIVITY_SWITCH).back().wParam, 0u);
  EXPECT_EQ(picker->FindActivity(u'a', -1), -1);  // no name is a single letter
  testsupport::renderWidget(picker, "deskcore_activitypicker");
}

TEST(ActivityPicker, LayoutAndLook) {
  CActivityPicker picker;
  picker.resize(160, 24);
  // A frame of 2 on each side turns 160 by 24 into 156 by 20, which splits into two halves of 78,
  // starting at 2 and 80.
  EXPECT_EQ(picker.InnerRect(), QRect(2, 2, 156, 20));
  QRect a, b;
  picker.CalcRect(1, &a);
  picker.CalcRect(2, &b);
  EXPECT_EQ(a, QRect(2, 2, 78, 20));
  EXPECT_EQ(b, QRect(80, 2, 78, 20));
  const QImage img = testsupport::renderWidget(&picker, "deskcore_activitypicker_plain");
  const QPalette pal = picker.palette();
  EXPECT_EQ(QColor(img.pixel(10, 5)), pal.color(QPalette::Active, QPalette::Highlight));
  EXPECT_EQ(QColor(img.pixel(90, 5)), pal.color(QPalette::Active, QPalette::Base));
  EXPECT_EQ(CActivityPicker::RegisterThisClass(), 1);
  QWidget parent;
  // Creation by name depends on the registration made just above; a name that is not registered
  // gives null.
  QWidget* made = CreateWindowOfClass("ActivityPicker", &parent);
  EXPECT_NE(qobject_cast<CActivityPicker*>(made), nullptr);
  EXPECT_EQ(made->parent(), &parent);
  EXPECT_EQ(CreateWindowOfClass("NoSuchClass", &parent), nullptr);
  // A name given up makes nothing until it is registered again.
  EXPECT_TRUE(UnregisterWindowClass("ActivityPicker"));
  EXPECT_FALSE(UnregisterWindowClass("ActivityPicker"));
  EXPECT_EQ(CreateWindowOfClass("ActivityPicker", &parent), nullptr);
  EXPECT_EQ(CActivityPicker::RegisterThisClass(), 1);
  EXPECT_NE(CreateWindowOfClass("ActivityPicker", &parent), nullptr);
}

// ---- bitmap strip ----------------------------------------------------------------------

TEST(BmpCtrl, ShowsOneFrameOfTheStrip) {
  // Three frames of 10 by 6 side by side, each in one colour, so a single sampled pixel names the
  // frame.
  QImage strip(30, 6, QImage::Format_RGB32);
  const QColor colours[3] = {Qt::red, Qt::green, Qt::blue};
  for (int f = 0; f < 3; ++f)
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 10; ++x) strip.setPixelColor(f * 10 + x, y, colours[f]);
  // Declared before ctrl, so the pixmap whose address SetBitmap receives outlives the control.
  const QPixmap pixmap = QPixmap::fromImage(strip);
  QWidget parent;
  CBmpCtrl ctrl(&parent);
  ctrl.move(5, 7);
  ctrl.SetBitmap(&pixmap, 3);
  EXPECT_EQ(ctrl.size(), QSize(10, 6));
  EXPECT_EQ(ctrl.pos(), QPoint(5, 7));
  // Valid frames are 0 to 2. A refused number answers 0 and leaves the frame as it was.
  EXPECT_EQ(ctrl.SetFrame(3), 0);
  EXPECT_EQ(ctrl.SetFrame(-1), 0);
  EXPECT_EQ(ctrl.GetFrame(), 0);
  EXPECT_EQ(ctrl.SetFrame(1), 1);
  const QImage shown = testsupport::renderWidget(&ctrl, "deskcore_bmpctrl");
  EXPECT_EQ(QColor(shown.pixel(5, 3)), QColor(Qt::green));
  ctrl.SetBitmap(nullptr, 3);
  EXPECT_EQ(ctrl.FrameSize(), QSize(0, 0));
}

// ---- bitmap drawing helpers ---------------------------------------------------------------

TEST(BitmapHelpers, BackgroundPixelsTakeTheFillColour) {
  // Cyan is the background; red sits at (1, 0) and blue at (2, 1), so each half of the source has
  // one marked pixel.
  QImage source(4, 2, QImage::Format_RGB32);
  source.fill(QColor(0, 255, 255));
  source.setPixelColor(1, 0, Qt::red);
  source.setPixelColor(2, 1, Qt::blue);
  const QPixmap bitmap = QPixmap::fromImage(source);
  QImage target(8, 4, QImage::Format_RGB32);
  target.fill(Qt::white);
  {
    QPainter p(&target);
    // The right half of the source (columns 2-3) stretched to 4 x 4 at (4, 0).
    DrawBitmapWithoutBkg(&p, 4, 0, 4, 4, bitmap, 2, 0, 2, 2, QColor(Qt::green), QColor(0, 255, 255));
    // Drawn into columns 0 to 3, beside the stretched copy in 4 to 7. The target was white, so
    // cyan at (0, 0) shows that the background pixel was copied too.
    DrawTransparentBitmap(&p, bitmap, 0, 0, QColor(0, 255, 255));
  }
  EXPECT_EQ(QColor(target.pixel(4, 0)), QColor(Qt::green));  // background replaced
  // Blue is at (0, 1) of the chosen 2 by 2 part; doubled and moved right by 4 it covers (4, 2) to
  // (5, 3).
  EXPECT_EQ(QColor(target.pixel(4, 2)), QColor(Qt::blue));   // the blue pixel, doubled
  EXPECT_EQ(QColor(target.pixel(5, 3)), QColor(Qt::blue));
  EXPECT_EQ(QColor(target.pixel(7, 3)), QColor(Qt::green));
  // The plain copy keeps every pixel as it is.
  EXPECT_EQ(QColor(target.pixel(0, 0)), QColor(0, 255, 255));
  EXPECT_EQ(QColor(target.pixel(1, 0)), QColor(Qt::red));
}
