// The window model: names, tree, values, flags, command path and destruction.
#include <gtest/gtest.h>

#include <QFrame>
#include <QPointer>
#include <QTest>

#include "regwizard/engine/fonts.h"
#include "testwidgets.h"

namespace regwizard::engine {
namespace {

using test::CommandLog;
using test::TestGroup;
using test::TestStateButton;
using test::TestWindow;

// The new widget gets the parent's widget as its Qt parent, and the model's tree takes ownership
// through addChild. The returned reference is good until the window is deleted from either side. T
// needs a constructor that takes the parent widget first.
template <typename T, typename... Args>
T& addNamed(WzWind& parent, const char* name, Args&&... args) {
  auto made = std::make_unique<T>(parent.platformWindow(), std::forward<Args>(args)...);
  made->setName(name);
  return static_cast<T&>(parent.addChild(std::move(made)));
}

TEST(WindowModel, CheckBoxWithFlag2IsWorthItsCaptionWhileChecked) {
  TestWindow page(nullptr);
  auto& box = addNamed<TestStateButton>(page, "OSW9", false);
  box.setFlags(flag::kCaptionValue);
  box.setWindowText("Windows 98");
  EXPECT_EQ(box.value(), QByteArray());
  // The click has to go to the inner button, since the control itself is a plain widget wrapped
  // around it.
  QTest::mouseClick(box.button(), Qt::LeftButton);
  EXPECT_EQ(box.state(), 1);
  EXPECT_EQ(box.value(), "Windows 98");

  auto& plain = addNamed<TestStateButton>(page, "PLN1", false);
  plain.setWindowText("Windows 98");
  // Same caption but no flag, so the value is "1" and not the text.
  plain.setState(1);
  EXPECT_EQ(plain.value(), "1");
}

TEST(WindowModel, RadioWithCaretShowsTheLabelAndHasTheValue) {
  TestWindow page(nullptr);
  auto& radio = addNamed<TestStateButton>(page, "-YES", true);
  radio.setFlags(flag::kCaptionValue);
  radio.setWindowText("Yes^Y");
  radio.splitCaret();
  EXPECT_EQ(radio.windowText(), "Yes");
  EXPECT_EQ(radio.button()->text(), "Yes");
  EXPECT_EQ(radio.value(), QByteArray());
  radio.setState(1);
  EXPECT_EQ(radio.value(), "Y");
}

TEST(WindowModel, BooleanControlValueRules) {
  TestWindow page(nullptr);
  auto& control = static_cast<WzControl&>(page.addChild(std::make_unique<WzControl>(nullptr)));
  control.setFlags(flag::kCaptionValue);
  control.setAlternateValue("on");
  // "1", "True" and "T" switch the control on; "yes" does not, nor does an empty text. While on,
  // it is worth the alternate value "on" and not "1".
  for (const auto& [text, state] :
       {std::pair<const char*, int>{"1", 1}, {"0", 0}, {"True", 1}, {"T", 1}, {"yes", 0}, {"", 0}}) {
    control.setValue(text);
    EXPECT_EQ(control.state(), state) << text;
    EXPECT_EQ(control.value(), state ? "on" : "") << text;
  }
  // Leading blanks are skipped and reading stops at the first character that is not a digit.
  control.setStateFromText("  42xyz");
  EXPECT_EQ(control.stateText(), "42");
}

TEST(WindowModel, FindByNameAndTextSearchDepthFirstInCreationOrder) {
  TestWindow page(nullptr);
  page.setName("-PG1");
  auto& group = addNamed<TestGroup>(page, "SALU");
  auto& inner = addNamed<TestWindow>(group, "FNAM");
  auto& later = addNamed<TestWindow>(page, "FNAM");
  later.setWindowText("later");
  inner.setWindowText("inner");
  // Both windows are called FNAM. The nested one wins because its parent SALU was created before
  // the second FNAM and is searched to the bottom first; a search level by level would return the
  // other.
  EXPECT_EQ(page.findByName("FNAM"), &inner);
  EXPECT_EQ(page.findByName("-PG1"), &page);
  EXPECT_EQ(page.findByName("NONE"), nullptr);
  EXPECT_EQ(page.findByText("later"), &later);
  page.showChild("FNAM", false);
  // The page is not shown, so isVisible would be false for both windows. isHidden tells apart the
  // one that was hidden explicitly.
  EXPECT_TRUE(inner.isHidden());
  EXPECT_FALSE(later.isHidden());
  // Counts direct children, so the FNAM inside SALU is left out.
  EXPECT_EQ(page.countChildren(), 2);
  EXPECT_EQ(test::treeOf(page), "-PG1(SALU(FNAM),FNAM)");
}

TEST(WindowModel, CommandsGoUpThePathThenToListenersInOrder) {
  CommandLog log;
  TestWindow wizard(nullptr, &log);
  wizard.setName("-WIZ");
  auto& page = addNamed<TestWindow>(wizard, "-PG1", &log);
  auto& control = addNamed<TestWindow>(page, "CTRL", &log);
  auto& second = addNamed<TestWindow>(page, "LSN2", &log);
  auto& first = addNamed<TestWindow>(page, "LSN1", &log);
  // The listeners are added in the opposite order to their creation, so the expected list can tell
  // the two orders apart: LSN1 answers first because it was added first. Three windows on each of
  // three paths make nine entries, all still naming CTRL as the sender.
  control.addListener(first);
  control.addListener(second);
  control.notify(command::kEntryChosen, {3});
  // The control's own path first; then each listener, which hands it up its own path.
  const QByteArray order[] = {"CTRL", "-PG1", "-WIZ", "LSN1", "-PG1", "-WIZ", "LSN2", "-PG1", "-WIZ"};
  ASSERT_EQ(log.size(), std::size(order));
  for (std::size_t i = 0; i < std::size(order); ++i) {
    EXPECT_EQ(log[i].receiver, order[i]);
    EXPECT_EQ(log[i].sender, "CTRL");
    EXPECT_EQ(log[i].command, command::kEntryChosen);
    EXPECT_EQ(log[i].number, 3);
  }
}

TEST(WindowModel, SetStateNotifiesBeforeStoring) {
  CommandLog log;
  TestWindow page(nullptr, &log);
  auto& control = static_cast<WzControl&>(page.addChild(std::make_unique<WzControl>(nullptr)));
  struct Watcher : TestWindow {
    using TestWindow::TestWindow;
    WzControl* watched = nullptr;
    int seenState = -1;
    void command(WzWind& sender, int cmd, const CommandArg& arg) override {
      // Reads the state in the middle of setState(5): still 0 here, and 5 once the call has
      // returned.
      seenState = watched->state();
      TestWindow::command(sender, cmd, arg);
    }
  } watcher(nullptr);
  // Must be set before the watcher starts listening, because its command() follows this pointer
  // without a check.
  watcher.watched = &control;
  control.addListener(watcher);
  control.setState(5);
  EXPECT_EQ(watcher.seenState, 0);
  EXPECT_EQ(control.state(), 5);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().command, command::kStateChanged);
  EXPECT_EQ(log.back().number, 5);
}

TEST(WindowModel, NoNotificationWhileClosing) {
  CommandLog log;
  TestWindow page(nullptr, &log);
  auto& control = addNamed<TestWindow>(page, "CTRL", &log);
  control.setClosing();
  control.notify(command::kEditLeft);
  EXPECT_TRUE(log.empty());

  // Children of a window being destroyed are closing too: a child that notifies from its
  // own destructor (as a widget losing the focus would) reaches nobody.
  struct Noisy : TestWindow {
    using TestWindow::TestWindow;
    // The TestWindow part and its log pointer are still whole at this point, so an empty log shows
    // that the closing mark stopped the command, not a half-destroyed object.
    ~Noisy() override { notify(command::kEditLeft); }
  };
  {
    auto page2 = std::make_unique<TestWindow>(nullptr, &log);
    addNamed<Noisy>(*page2, "NOIS", &log);
  }
  EXPECT_TRUE(log.empty());
}

TEST(WindowModel, DeletingAPageTreeFromEitherSideDeletesEachWindowOnce) {
  auto wizard = std::make_unique<TestWindow>(nullptr);
  auto& page = addNamed<TestWindow>(*wizard, "-PG1");
  auto& group = addNamed<TestGroup>(page, "SALU");
  auto& radio = addNamed<TestStateButton>(group, "-MR_", true);
  auto& listener = addNamed<TestWindow>(page, "LSN1");
  radio.addListener(listener);
  addNamed<TestWindow>(*wizard, "-PG2");

  // The Qt side first: deleting a widget takes it out of the model's tree.
  delete listener.platformWindow();
  // SALU is the one child left. The listener reference is dangling from here on.
  EXPECT_EQ(page.countChildren(), 1);
  radio.setState(1);  // its listener is gone and is not called

  // The model's side: taking a page out and dropping it deletes its widgets too.
  QPointer<QWidget> radioWidget = radio.platformWindow();
  // takeChild gives up ownership and reset deletes the whole page tree, so page, group and radio
  // must not be used afterwards. The QPointer turns null by itself when its widget dies.
  wizard->takeChild(page).reset();
  EXPECT_TRUE(radioWidget.isNull());
  wizard->setName("-WIZ");
  EXPECT_EQ(test::treeOf(*wizard), "-WIZ(-PG2)");
  TestWindow stranger(nullptr);
  // The stranger lives on the stack, so an owning pointer to it would end in a second delete. A
  // window that is not a child yields null.
  EXPECT_EQ(wizard->takeChild(stranger), nullptr);
  wizard.reset();  // the rest goes with the wizard
}

TEST(WindowModel, FrameFlagsAndNumbers) {
  TestWindow page(nullptr);
  auto& window = addNamed<TestWindow>(page, "WIN1");
  window.setWindowRect(QRect(10, 20, 30, 40));
  window.moveWindowBy(5, -5);
  // The offset is added to the position, 10 + 5 and 20 - 5, and the size stays as it was.
  EXPECT_EQ(window.windowRect(), QRect(15, 15, 30, 40));
  window.moveWindowTo(1, 2);
  window.resizeWindow(7, 8);
  EXPECT_EQ(window.windowRect(), QRect(1, 2, 7, 8));
  EXPECT_EQ(WzWind(nullptr).windowRect(), QRect());

  // Both calls return the flags from before the change: 0 first, then 0x100. Only addFlags keeps
  // the old bits, giving 0x108.
  EXPECT_EQ(window.setFlags(0x100), 0u);
  EXPECT_EQ(window.addFlags(0x8), 0x100u);
  EXPECT_EQ(window.flags(), 0x108u);

  struct Framed : QFrame, WzWind {
    Framed() : QFrame(nullptr), WzWind(this) {}
  } framed;
  framed.addBorder();
  EXPECT_EQ(framed.frameShape(), QFrame::Box);
  window.addBorder();  // not a frame: nothing to draw a line with

  window.setWindowText(" -42 apples");
  EXPECT_EQ(window.valueNumber(), -42);
  window.enableWindow(false);
  EXPECT_FALSE(window.isWindowEnabled());
}

TEST(WindowModel, FontsBringFaceColourAndAlignment) {
  struct Aligned : TestWindow {
    using TestWindow::TestWindow;
    QByteArray letters;
    void applyAlignment(char first, char second) override {
      // A second letter of 0 means there is none, and it must not end up in the text as a null
      // byte.
      letters = QByteArray(1, first) + (second ? QByteArray(1, second) : "");
    }
  } window(nullptr);
  const WzFont font("Blue", "MS_Sans_Serif", 9, "CT", QColor(0, 0, 255));
  EXPECT_EQ(font.font().family(), "MS Sans Serif");
  EXPECT_EQ(font.font().pixelSize(), 12);
  window.applyFont(font);
  EXPECT_EQ(window.letters, "CT");
  EXPECT_EQ(window.textColour(), QColor(0, 0, 255));
  EXPECT_EQ(window.font().pixelSize(), 12);
  EXPECT_EQ(window.palette().color(QPalette::WindowText), QColor(0, 0, 255));
  // The sizes fit points times 96 / 72, rounded to nearest: 8 gives 10.67 and so 11, where cutting
  // off would give 10. 9 and 12 come out even, at 12 and 16.
  EXPECT_EQ(WzFont::pixelSize(8), 11);
  EXPECT_EQ(WzFont::pixelSize(12), 16);
}

}  // namespace
}  // namespace regwizard::engine
