// The script-built controls from one fixture script: what each reads, its value, set
// value, state and notifications; the method page's choice and the modem page's rules.
#include <gtest/gtest.h>

#include <platform/ui/dialog.h>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include <regwizard/wizard/buttons.h>
#include <regwizard/wizard/combo.h>
#include <regwizard/wizard/countrydialer.h>
#include <regwizard/wizard/groups.h>
#include <regwizard/wizard/pages.h>
#include <regwizard/wizard/statics.h>

#include "testsupport/messageboxscript.h"
#include "urlrecorder.h"
#include "wizardrun.h"

namespace regwizard::wizard {
namespace {

using test::Recorder;
using test::WizardRun;

// One script serves many tests here, and the names in it are the keys given to run.find. It is a
// raw string, so \x41 reaches the parser as four characters and is decoded there to A. A lone "_"
// as an edit box's text means empty.
const QByteArray kControls = R"(Fixture of every control class.
>LIST Colours
Click to Select
Red
Green
>LIST Menu
First
->Sub
Inner
--
-|Column
Last
>WIND -WIZ 0 0 480 360 0 Fixture
>CONSTRAINT Req 1 0 0
>PAGE -P01 0 0 480 360 1 Controls
>CAPTION -CAP 10 10 180 20 Caption \x41
>EDIT SHRT 10 40 100 18 short
>EDIT LONG 10 70 180 40 _
>CHECKBOX CHK1 10 120 100 20 -1 0 0 Plain
>CHECKBOX CHK2 10 140 100 20 -1 0 2 Windows 98
>GROUP SALU 200 10 200 40 -1 257
>RADIOBUTTON -R01 0 0 60 20 -1 0 2 Mr.
>RADIOBUTTON -R02 +64 +0 +0 +0 -1 0 2 Yes^Y
>ENDGROUP
>MULTIGROUP OSYS 200 60 260 30 -1 0x2100
>CHECKBOX -M01 0 0 80 20 -1 0 2 Lin^L
>CHECKBOX -M02 +84 +0 +0 +0 -1 0 2 Win^W
>ENDGROUP
>COMBO Colours COLR 200 100 150 100 -1 -1 0 _
>SETCONSTRAINT COLR Req
>COMBO Colours EDCO 200 130 150 100 -1 -1 1 _
>COMBO Colours LIST 360 100 110 100 -1 -1 2 _
>POPUP Menu POPM 200 160 100 24 -1 -1 0 Choose
>POPUP Menu POPH 310 160 100 24 -1 -1 4 Choose
>SETCONSTRAINT POPH Req
>PUSHBUTTON -OFF 10 200 80 24 -1 0 0 Off
>PUSHBUTTON -DEF 100 200 80 24 -1 2001 8 Default
>CLEARBUTTON -CLR 10 230 100 30 -1 2005 0 _
>BOX -BOX 200 200 200 60 0 Frame \x42
>HORIZRULE -HRL 0 300 480 2 -1
>GRAPHIC -GRA 400 10 0 THANKS
>HOVERBUTTON -HOV 300 230 40 40 -1 2000 NOPE
>TOGGLEBUTTON -TG1 350 230 40 40 -1 0 0 NOPE On
>TOGGLEBUTTON -TG2 400 230 40 40 -1 0 1 NOPE One-way
>DATAHOLDER HOLD fixed value
>END
)";

// One row of the table test: the control, the value to set, and what must be seen afterwards. The
// notified list is compared whole, so an empty one demands that setting the value stays silent.
struct ValueCase {
  const char* control;
  QByteArray set;
  QByteArray value;  // read back
  int state;         // -2: not a control
  std::vector<Recorder::Seen> notified;
};

class ControlValues : public ::testing::TestWithParam<ValueCase> {};

// Each case builds its own wizard, so no value carries over from the one before. The recorder is
// attached after the build and therefore misses anything sent while the controls were being set
// up.
TEST_P(ControlValues, SetReadStateAndNotification) {
  const ValueCase& c = GetParam();
  WizardRun run(kControls);
  engine::WzWind& control = run.find(c.control);
  Recorder recorder;
  control.addListener(recorder);
  control.setValue(c.set);
  EXPECT_EQ(control.value(), c.value) << c.control << " set to " << c.set.toStdString();
  if (c.state != -2) {
    EXPECT_EQ(stateOf(&control), c.state) << c.control;
  }
  EXPECT_EQ(recorder.seen, c.notified) << c.control;
}

// CHK1 reads "1" when checked, while CHK2 with flag 2 reads its caption. "Y" matches no caption in
// SALU, so the first button stays checked and nothing is sent. A multiple group joins the "^"
// values of its checked boxes, giving "LW". Lists match without regard to case. "Blue" is not in
// the list: COLR falls back to its placeholder, while EDCO with flag 1 keeps it as free text with
// state 0. The toggle button turns on for "1" and "True" but not for "yes", and the data holder
// ignores what it is given.
INSTANTIATE_TEST_SUITE_P(
    Fixture, ControlValues,
    ::testing::Values(ValueCase{"CHK1", "x", "1", 1, {{"CHK1", 1001, 1, {}}}},
                      ValueCase{"CHK1", "0", "", 0, {{"CHK1", 1001, 0, {}}}},
                      ValueCase{"CHK2", "Windows 98", "Windows 98", 1, {{"CHK2", 1001, 1, {}}}},
                      ValueCase{"CHK2", "", "", 0, {{"CHK2", 1001, 0, {}}}},
                      // A group's buttons are matched by caption; its value is the "^" value.
                      ValueCase{"SALU", "Yes", "Y", -2, {{"SALU", 1003, 0, {}}}},
                      ValueCase{"SALU", "Y", "Mr.", -2, {}}, ValueCase{"OSYS", "LW", "LW", -2, {}},
                      ValueCase{"OSYS", "W", "W", -2, {}}, ValueCase{"COLR", "green", "Green", 2, {}},
                      ValueCase{"COLR", "Blue", "Click to Select", 0, {}},
                      ValueCase{"EDCO", "Blue", "Blue", 0, {}}, ValueCase{"EDCO", "RED", "Red", 1, {}},
                      // Flag 0x2: no placeholder, and the first entry is a value like the rest.
                      ValueCase{"LIST", "click to select", "Click to Select", 0, {}},
                      ValueCase{"LIST", "Green", "Green", 2, {}}, ValueCase{"SHRT", "typed", "typed", -2, {}},
                      ValueCase{"LONG", "a\r\nb", "a\r\nb", -2, {}}, ValueCase{"-CAP", "new", "new", -2, {}},
                      ValueCase{"-BOX", "Title", "Title", -2, {}}, ValueCase{"POPM", "Last", "Last", 0, {}},
                      ValueCase{"-TG1", "1", "On", 1, {{"-TG1", 1001, 1, {}}}},
                      ValueCase{"-TG1", "True", "On", 1, {{"-TG1", 1001, 1, {}}}},
                      ValueCase{"-TG1", "yes", "", 0, {{"-TG1", 1001, 0, {}}}},
                      ValueCase{"HOLD", "other", "fixed value", -2, {}}));

TEST(Controls, WhatTheyReadFromTheScript) {
  WizardRun run(kControls);
  auto& caption = run.find<WzCaption>("-CAP");
  EXPECT_EQ(caption.text(), "Caption A");
  EXPECT_EQ(platform::controlId(&caption), 1);
  EXPECT_EQ(run.find<WzBox>("-BOX").title(), "Frame B");
  EXPECT_EQ(platform::controlId(&run.find<WzBox>("-BOX")), 9876);
  // Up to 24 high one line; taller several lines taking Enter.
  auto& shortEdit = run.find<WzEdit>("SHRT");
  auto& longEdit = run.find<WzEdit>("LONG");
  EXPECT_FALSE(shortEdit.isMultiLine());
  EXPECT_EQ(shortEdit.value(), "short");
  ASSERT_TRUE(longEdit.isMultiLine());
  EXPECT_EQ(longEdit.value(), "");
  // Real key presses are used here so that Return must reach the editor as a new line and not
  // press the page's default button.
  longEdit.editor()->setFocus();
  QTest::keyClicks(longEdit.editor(), "one");
  QTest::keyClick(longEdit.editor(), Qt::Key_Return);
  QTest::keyClicks(longEdit.editor(), "two");
  // The editor holds one line feed between the words; the value is read back with CR LF.
  EXPECT_EQ(longEdit.value(), "one\r\ntwo");
  EXPECT_TRUE(shortEdit.startsTabGroup());
  EXPECT_FALSE(longEdit.startsTabGroup());
  // The group checked its first button at ENDGROUP.
  EXPECT_EQ(run.find("SALU").value(), "Mr.");
  // The double negative means the frame style must be exactly NoFrame.
  EXPECT_FALSE(run.find<WzMultiGroup>("OSYS").frameStyle() != QFrame::NoFrame) << "0x2000: no border";
  EXPECT_FALSE(run.find<WzPushButton>("-OFF").isEnabled()) << "command 0";
  auto& picture = run.find<WzDibWind>("-GRA");
  // The script line gives a position but no size; 64 by 64 comes from the bitmap.
  EXPECT_EQ(picture.size(), QSize(64, 64));
  EXPECT_EQ(picture.geometry().topLeft(), QPoint(400, 10));
  EXPECT_EQ(platform::controlId(&picture), 333);
  EXPECT_FALSE(picture.isEnabled());
  EXPECT_EQ(run.find("HOLD").value(), "fixed value");
  // A holder has no window to check or correct, and still has to pass validation so that it never
  // blocks the page.
  EXPECT_TRUE(run.find("HOLD").validate(run.context));
  // The hover button's bitmaps are missing: a face with its base name.
  EXPECT_FALSE(run.find<CHoverButton>("-HOV").hasPictures());
  EXPECT_EQ(run.find("-HOV").windowText(), "NOPE");
}

TEST(Controls, ClicksAndKeysSendTheirCommands) {
  WizardRun run(kControls);
  run.wizard().showPage(0);
  Recorder recorder;
  // All these controls share one recorder, so the final comparison checks the order across
  // controls as well as the content.
  for (const char* name : {"-DEF", "-CLR", "-HOV", "-TG1", "-TG2", "CHK1", "-R02"})
    run.find(name).addListener(recorder);
  // Enter presses the page's default button.
  run.find<WzEdit>("SHRT").editor()->setFocus();
  // Return in a one-line edit box reaches "-DEF", which has flag 8 in the script, and sends its
  // command 2001.
  QTest::keyClick(run.find<WzEdit>("SHRT").editor(), Qt::Key_Return);
  // A right click on a push button does nothing.
  QTest::mouseClick(&run.find<WzPushButton>("-DEF"), Qt::RightButton);
  // The click position is kept in the context as a point within the button, here 5, 6.
  QTest::mouseClick(&run.find<WzClearButton>("-CLR"), Qt::LeftButton, {}, QPoint(5, 6));
  EXPECT_EQ(run.context.clearButtonClick, QPoint(5, 6));
  QTest::mouseClick(&run.find<CHoverButton>("-HOV"), Qt::LeftButton);
  auto& toggle = run.find<WzToggleButton>("-TG1");
  // Two clicks switch the button on and off again, which gives the notifications with 1 and then
  // 0.
  QTest::mouseClick(&toggle, Qt::LeftButton);
  QTest::mouseClick(&toggle, Qt::LeftButton);
  auto& oneWay = run.find<WzToggleButton>("-TG2");
  QTest::mouseClick(&oneWay, Qt::LeftButton);
  // This second click changes nothing and sends nothing, so "-TG2" appears once in the list below.
  QTest::mouseClick(&oneWay, Qt::LeftButton);
  EXPECT_EQ(oneWay.value(), "One-way") << "flag 0x1: once on, a click does not switch it off";
  QTest::mouseClick(&run.find<WzStateButton>("CHK1"), Qt::LeftButton);
  auto& yes = run.find<WzStateButton>("-R02");
  QTest::mouseClick(&yes, Qt::LeftButton);
  QTest::mouseClick(&yes, Qt::LeftButton);  // a checked radio button stays checked
  EXPECT_EQ(run.find("SALU").value(), "Y");
  EXPECT_EQ(stateOf(&run.find("-R01")), 0);
  // The right click on "-DEF" adds no entry. The second click on "-R02" does add one: a radio
  // button that is already checked still notifies, unlike the one-way toggle.
  EXPECT_EQ(recorder.seen, (std::vector<Recorder::Seen>{{"-DEF", 2001, 0, {}},
                                                        {"-CLR", 2005, 0, {}},
                                                        {"-HOV", 2000, 0, {}},
                                                        {"-TG1", 1001, 1, {}},
                                                        {"-TG1", 1001, 0, {}},
                                                        {"-TG2", 1001, 1, {}},
                                                        {"CHK1", 1001, 1, {}},
                                                        {"-R02", 1001, 1, {}},
                                                        {"-R02", 1001, 1, {}}}));
}

TEST(Controls, ListsTellTheirChoiceAndRequiredListsCheckThePlaceholder) {
  WizardRun run(kControls);
  run.wizard().showPage(0);
  auto& colours = run.find<WzCombo>("COLR");
  Recorder recorder;
  colours.addListener(recorder);
  EXPECT_EQ(colours.value(), "Click to Select");
  {
    testsupport::MessageBoxScript boxes;
    // The message names the script's list, "Colours", and not the field "COLR".
    boxes.expect("A selection must be made from the Colours list");
    EXPECT_FALSE(colours.validate(run.context));
    EXPECT_EQ(boxes.shown().at(0).caption, "Required");
  }
  colours.setFocus();
  // One step from the placeholder at 0 to "Red" at 1, and the notification carries that new index.
  QTest::keyClick(&colours, Qt::Key_Down);
  EXPECT_EQ(colours.value(), "Red");
  EXPECT_TRUE(colours.validate(run.context));
  EXPECT_EQ(recorder.seen, (std::vector<Recorder::Seen>{{"COLR", 1002, 1, {}}}));
  // The list has entries 0 to 2, so 9 becomes 2.
  colours.setState(9);
  EXPECT_EQ(colours.state(), 2) << "clamped to the list";
  // Set state does not tell the page (the language list sets it without switching).
  EXPECT_EQ(recorder.seen.size(), 1u);
}

TEST(Controls, PopupMenusGiveEachEntryItsIdAndBreakColumnsWithASeparator) {
  WizardRun run(kControls);
  auto& popup = run.find<WzPopup>("POPM");
  EXPECT_EQ(popup.text(), "First") << "the first entry shows";
  EXPECT_EQ(popup.placeholder(), "Choose");
  QStringList items;
  std::vector<int> ids;
  for (QAction* action : popup.menu()->actions()) {
    // Flattens the menu into text so that structure and order can be compared at once: a separator
    // becomes "|" and a submenu gets the prefix "Sub:".
    items << (action->isSeparator() ? "|" : action->menu() ? "Sub:" + action->text() : action->text());
    ids.push_back(action->data().toInt());
  }
  EXPECT_EQ(items, (QStringList{"First", "Sub:Sub", "|", "Column", "Last"}));
  // The submenu and the separator carry no id and read as 0. "-|Column" yields two actions, the
  // separator and then the entry with id 5.
  EXPECT_EQ(ids, (std::vector<int>{1, 0, 0, 5, 6}));
  ASSERT_EQ(popup.menu()->actions()[1]->menu()->actions().size(), 1);
  EXPECT_EQ(popup.menu()->actions()[1]->menu()->actions()[0]->data().toInt(), 3);
  Recorder recorder;
  popup.addListener(recorder);
  // Index 3 among the actions is "Column", because the submenu and the separator count as actions
  // too.
  popup.menu()->actions()[3]->trigger();
  EXPECT_EQ(popup.text(), "Column");
  // The state counts from 0 and the notification's id from 1, so the same choice shows as 4 here
  // and as 5 below.
  EXPECT_EQ(popup.state(), 4);
  EXPECT_EQ(recorder.seen, (std::vector<Recorder::Seen>{{"POPM", 1002, 5, {}}}));

  auto& hidden = run.find<WzPopup>("POPH");
  EXPECT_EQ(hidden.text(), "Choose") << "flag 0x4 keeps the script's text";
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect("A selection must be made from the Menu popup menu");
    EXPECT_FALSE(hidden.validate(run.context));
  }
  // Id 6 is "Last". Until something is chosen, this popup shows the script's text and fails its
  // required check.
  hidden.choose(6);
  EXPECT_TRUE(hidden.validate(run.context));
}

TEST(Controls, TheRuleIsTwoRowsOfGrey) {
  WizardRun run(kControls);
  auto& rule = run.find<WzHorizRule>("-HRL");
  QImage image(rule.size(), QImage::Format_ARGB32);
  // Starting from white makes a pixel the rule failed to paint stand out from both greys.
  image.fill(Qt::white);
  rule.render(&image);
  EXPECT_EQ(QColor(image.pixel(10, 0)), QColor(0x55, 0x55, 0x55));
  // Column 470 is close to the right edge of the 480 wide rule, so the line must run nearly the
  // full width.
  EXPECT_EQ(QColor(image.pixel(470, 1)), QColor(0xEE, 0xEE, 0xEE));
}

// The list order here is what the user sees; the test below ties each position to a method code.
// The two later pages let it tell which one follows the choice.
const QByteArray kMethodPage = R"(
>LIST Methods
Web
E-mail
Modem
Fax
Post
>WIND -WIZ 0 0 480 360 0 Methods
>METHODPAGE -MET 0 0 480 360 1 Choose
>WEBREGSITE http://register.example/kxrw
>COMBO Methods -RMT 10 10 200 100 -1 -1 2 _
>PUSHBUTTON -GO_ 10 300 80 24 -1 822 8 Go
>PAGE -P02 0 0 480 360 2 Second
>PAGE -P03 0 0 480 360 3 Third
>END
)";

TEST(MethodPage, TheChoiceTableAndTheWebAddress) {
  struct Case {
    int state;
    QByteArray method;
    int index;
    QByteArray pageAfter;
  };
  // The state is the position in the list, while the index is the method page's own numbering, and
  // the two differ: state 0 gives index 4 and state 4 gives index 2. Web goes on to "-P02"; the
  // other methods skip to "-P03".
  for (const Case& c : {Case{0, ";INT", 4, "-P02"}, Case{1, ";EMR", 1, "-P03"}, Case{2, ";MDR", 0, "-P03"},
                        Case{3, ";FMR", 3, "-P03"}, Case{4, ";BRR", 2, "-P03"}}) {
    // A new recorder for each case starts with an empty list, so an address opened in one case
    // cannot satisfy the next.
    test::UrlRecorder browser;
    WizardRun run(kMethodPage);
    run.find<WzCombo>("-RMT").setState(c.state);
    QTest::mouseClick(&run.find<WzPushButton>("-GO_"), Qt::LeftButton);
    // Minus one is no valid index, so the check below shows that method() really wrote a value.
    int index = -1;
    EXPECT_EQ(run.wizard().methodPage()->method(&index), c.method);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(run.pageName(), c.pageAfter) << c.state;
    // The script's web address is opened for index 4, and for the other methods nothing may be
    // opened.
    EXPECT_EQ(browser.opened, c.index == 4 ? QStringList{"http://register.example/kxrw"} : QStringList{});
  }
}

TEST(MethodPage, OnlyHttpAndHttpsAddressesAreOpened) {
  test::UrlRecorder browser;
  // The first two are accepted. The next three fail on their scheme; "http:/nohost" has an
  // accepted scheme but one slash, and so no host; the last has no scheme at all.
  for (const char* address : {"http://a.example/x", "https://b.example", "file:///etc/passwd",
                              "ftp://c.example/", "javascript:alert(1)", "http:/nohost", "not an address"})
    openWebAddress(address);
  EXPECT_EQ(browser.opened, (QStringList{"http://a.example/x", "https://b.example"}));
}

// The modem page reacts to controls by name: the method group ";MTH", the location list "LOCA",
// the chooser "_CAL" with its caption "-CLT", and the modem caption "-HID". Renaming one of them
// here breaks the test below.
const QByteArray kModemPage = R"(
>LIST Locations
Here
Elsewhere
>WIND -WIZ 0 0 480 360 0 Modem
>MODEMPAGE -MOD 0 0 480 360 1 Modem
>SETPHONES 18005550147 15555550148
>GROUP ;MTH 10 10 200 60 -1 0x101
>RADIOBUTTON ;MDR 0 0 100 20 -1 0 2 Modem^;MDR
>RADIOBUTTON ;FTP 0 22 100 20 -1 0 2 Internet^;FTP
>ENDGROUP
>CAPTION -HID 10 80 200 20 Modem settings
>EDIT dlpr 10 100 60 20 _
>CAPTION -CTD 10 130 200 20 Calls are free
>COMBO Locations LOCA 240 10 200 100 -1 -1 2 _
>CAPTION -CLT 240 40 200 20 Choose a number
>COUNTRYDIALER _CAL 240 60 220 180 -1 0
>END
)";

TEST(ModemPage, LocationAndMethodDecideWhatShows) {
  WizardRun run(kModemPage);
  RegWind& wizard = run.wizard();
  // Asks whether the control itself was hidden. isVisible() would also be false when just a parent
  // window is not on screen.
  auto visible = [&](const char* name) { return !run.find(name).platformWindow()->isHidden(); };
  auto enabled = [&](const char* name) { return run.find(name).isWindowEnabled(); };
  // Shown first with location 0 and the modem checked.
  EXPECT_EQ(run.pageName(), "-MOD");
  EXPECT_FALSE(visible("_CAL"));
  EXPECT_FALSE(visible("-CLT"));
  EXPECT_TRUE(visible("-HID"));
  // Hidden and disabled are separate: the chooser is hidden at location 0 but remains enabled.
  EXPECT_TRUE(enabled("LOCA") && enabled("dlpr") && enabled("_CAL") && enabled("-CTD"));
  // Location 1 shows the chooser; setting its value changes nothing in it.
  const QByteArray number = run.find("_CAL").value();
  auto& location = run.find<WzCombo>("LOCA");
  location.setFocus();
  QTest::keyClick(&location, Qt::Key_Down);
  EXPECT_EQ(location.state(), 1);
  EXPECT_TRUE(visible("_CAL"));
  EXPECT_TRUE(visible("-CLT"));
  EXPECT_EQ(run.find("_CAL").value(), number);
  // The internet: the modem's controls go grey and "-HID" hides.
  QTest::mouseClick(&run.find<WzStateButton>(";FTP"), Qt::LeftButton);
  EXPECT_EQ(run.find(";MTH").value(), ";FTP");
  EXPECT_FALSE(visible("-HID"));
  // The negated "or" requires all four controls to be disabled. Choosing the internet greys the
  // chooser but does not test whether it is hidden.
  EXPECT_FALSE(enabled("LOCA") || enabled("dlpr") || enabled("_CAL") || enabled("-CTD"));
  QTest::mouseClick(&run.find<WzStateButton>(";MDR"), Qt::LeftButton);
  EXPECT_TRUE(visible("-HID"));
  EXPECT_TRUE(enabled("LOCA"));
  // SETPHONES lists two numbers, and this is the first of them.
  EXPECT_EQ(wizard.firstServiceNumber(), "18005550147");
}

// A radio group acts as a single stop for the Tab key, and coming back into it must land on the
// checked button, not on the first or last one.
TEST(Groups, TabLeavesARadioGroupAndEntersItAtItsCheckedButton) {
  WizardRun run(kControls);
  run.wizard().showPage(0);
  run.wizard().activateWindow();
  // Focus moves between widgets only inside an active window, so the window is made active before
  // the keys are sent.
  QApplication::setActiveWindow(&run.wizard());
  auto& second = run.find<WzStateButton>("-R02");
  // Checks the second button, because the group starts with its first one checked and the way back
  // could not otherwise tell "first" from "checked".
  QTest::mouseClick(&second, Qt::LeftButton);
  second.setFocus();
  QTest::keyClick(&second, Qt::Key_Tab);
  QWidget* after = QApplication::focusWidget();
  ASSERT_NE(after, nullptr);
  EXPECT_FALSE(run.find<WzGroupWindow>("SALU").isAncestorOf(after)) << "Tab leaves the group";
  // The next stop is the first box of the following group, "OSYS".
  EXPECT_EQ(after, &run.find<WzStateButton>("-M01"));
  QTest::keyClick(after, Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), &second) << "Shift+Tab comes back to the checked button";
}

}  // namespace
}  // namespace regwizard::wizard
