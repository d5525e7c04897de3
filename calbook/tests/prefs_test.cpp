// The calendar's Options page and Alarm Settings, with the digits-only advance and its
// up-down control.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QPushButton>
#include <QTest>

#include "alarmsettingsdlg.h"
#include "dateconfigpage.h"
#include "deskcore/ui/orvocombo.h"
#include "eventitem.h"
#include "modulehost.h"
#include "numericedit.h"
#include "platform/ui/propertysheet.h"
#include "testkit.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"
#include "testsupport/testenv.h"
#include "testsupport/zoneguard.h"

namespace {

class Prefs : public ::testing::Test {
 protected:
  // Runs after env and host are built. Pinned fonts keep the rendered pictures from depending on
  // the machine's own.
  Prefs() { calbook::testkit::PinModuleFonts(); }
  // Returns the texts in list order, so one comparison catches a missing, doubled or misplaced
  // entry.
  QStringList Items(QComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
  }

  testsupport::TestEnvironment env;
  modulehost::TestDeskHost host;
};

}  // namespace

TEST_F(Prefs, WorkDayLabelsOfBothClocks) {
  struct Case {
    int hour;
    bool twentyFour;
    const char* label;
  };
  // On the 12-hour clock only hours 0 and 12 carry a letter. The others end in a space, so 1 and
  // 13 give the same "1:00 ". The 24-hour labels have no suffix.
  const Case cases[] = {{0, false, "12:00a"}, {1, false, "1:00 "}, {9, false, "9:00 "}, {12, false, "12:00p"},
                        {13, false, "1:00 "}, {0, true, "0:00"},   {9, true, "9:00"},   {13, true, "13:00"}};
  for (const Case& c : cases)
    EXPECT_EQ(CDateConfigPage::WorkDayLabel(c.hour, c.twentyFour), QString::fromLatin1(c.label)) << c.hour;
  // The page takes the clock of the user's locale.
  for (const char* locale : {"en_US", "de_DE"}) {
    // Must be in force before the page fills its list, and ends with each round so the next locale
    // starts afresh.
    testsupport::LocaleGuard guard(locale);
    CDateConfigPage page;
    page.OnInitDialog();
    const QStringList items = Items(page.item<QComboBox>(CDateConfigPage::kWorkDayId));
    // Fourteen entries are the hours 0 to 13, so an entry's index is also its hour.
    ASSERT_EQ(items.size(), 14) << locale;
    EXPECT_EQ(items.front(), QLatin1String(locale) == QLatin1String("en_US") ? "12:00a" : "0:00") << locale;
    EXPECT_EQ(items.last(), QLatin1String(locale) == QLatin1String("en_US") ? "1:00 " : "13:00") << locale;
  }
}

TEST_F(Prefs, TheOptionsPageEditsTheDesktopOptions) {
  testsupport::LocaleGuard guard("en_US");
  host.options.SetWorkDayBegins(8);
  host.options.SetWorkWeekBegins(1);
  host.options.SetAlarmSet(0);
  host.options.SetAlarmAdvance(15);
  host.options.SetAlarmAdvUnit(9);  // out of range: shown and stored as minutes
  auto* page = new CDateConfigPage;
  platform::PropertySheet sheet(QStringLiteral("Options"));
  sheet.AddPage(page);
  page->OnInitDialog();
  auto* workDay = page->item<QComboBox>(CDateConfigPage::kWorkDayId);
  auto* weekBox = page->item<QComboBox>(CDateConfigPage::kWeekId);
  auto* alarm = page->item<QCheckBox>(calbook::AlarmControls::kCheckId);
  // The cast fails if the control is some other kind of edit, and the assertion then stops the
  // test before the pointer is used.
  auto* advance = dynamic_cast<CNumericEdit*>(page->GetDlgItem(calbook::AlarmControls::kAdvanceId));
  ASSERT_NE(advance, nullptr);
  auto* units = page->item<QComboBox>(calbook::AlarmControls::kUnitId);
  EXPECT_EQ(workDay->currentIndex(), 8);
  EXPECT_EQ(Items(weekBox), (QStringList{"Sunday", "Monday"}));
  EXPECT_EQ(weekBox->currentIndex(), 1);
  EXPECT_FALSE(alarm->isChecked());
  // isHidden() is asked because the page is never shown: isVisible() would be false for every
  // control, hidden on purpose or not.
  EXPECT_TRUE(advance->isHidden());
  EXPECT_TRUE(units->isHidden());
  // Checking, unchecking and checking again leaves the three units once.
  alarm->click();
  // An odd number of clicks leaves the box checked; after an even number the alarm would be off
  // again and its controls hidden.
  alarm->click();
  alarm->click();
  EXPECT_EQ(Items(units), (QStringList{"Minutes before", "Hours before", "Days before"}));
  // The stored unit 9 has no entry in the list, so the first one is selected.
  EXPECT_EQ(units->currentIndex(), 0);
  EXPECT_FALSE(advance->isHidden());
  EXPECT_EQ(advance->text(), QStringLiteral("15"));
  // The combo indexes are the stored values: 7 is a work day from 7:00, week entry 0 is Sunday and
  // unit 1 is hours.
  workDay->setCurrentIndex(7);
  weekBox->setCurrentIndex(0);
  units->setCurrentIndex(1);
  advance->setText(QStringLiteral("5"));
  ASSERT_TRUE(page->OnApply());
  EXPECT_EQ(host.options.GetWorkDayBegins(), 7);
  EXPECT_EQ(host.options.GetWorkWeekBegins(), 0);
  EXPECT_EQ(host.options.IsAlarmSet(), 1);
  EXPECT_EQ(host.options.GetAlarmAdvance(), 5);
  EXPECT_EQ(host.options.GetAlarmAdvUnit(), 1);

  // An emptied advance is refused with one message, and nothing is written.
  advance->clear();
  {
    // The box appears inside OnApply, so its text has to be expected beforehand. The block ends
    // the script before the page is rendered.
    testsupport::MessageBoxScript boxes;
    boxes.expect(QStringLiteral("Please enter a whole number."));
    EXPECT_FALSE(page->OnApply());
    EXPECT_EQ(boxes.pending(), 0);
  }
  // Still the 5 stored by the successful OnApply above.
  EXPECT_EQ(host.options.GetAlarmAdvance(), 5);
  advance->setText(QStringLiteral("5"));
  page->resize(page->sizeHint().expandedTo(QSize(420, 220)));
  EXPECT_FALSE(testsupport::renderWidget(page, QStringLiteral("calbook_options_page")).isNull());
}

TEST_F(Prefs, AlarmSettingsStartsFromThePresetWhenSwitchedOn) {
  testsupport::LocaleGuard guard("en_US");
  // A preset of 5 hours, unlike anything in the events below, so its use can be recognised.
  host.options.SetAlarmSet(1);
  host.options.SetAlarmAdvance(5);
  host.options.SetAlarmAdvUnit(1);
  rectables::CCalBkTable table;
  CEventItem quiet(&table, nullptr);
  quiet.m_bAlarm = 0;
  CAlarmSettingsDlg dialog(&quiet, nullptr);
  // Set inside the modal handler, so the check after DoModal also proves that the handler ran and
  // the picture was not empty.
  bool shown = false;
  // Registered before DoModal, which does not return until the dialog closes; the handler works on
  // the dialog from inside that call.
  testsupport::onNextModal([&](QWidget*) {
    auto& c = dialog.Controls();
    EXPECT_TRUE(c.advance->isHidden());
    // The event has no alarm, so switching it on fills the fields from the preset: 5 and hours.
    c.check->click();
    EXPECT_EQ(c.advance->text(), QStringLiteral("5"));
    EXPECT_EQ(c.unitBox->currentText(), QStringLiteral("Hours before"));
    // Off and on again must not add the units a second time, so the list stays at three.
    c.check->click();
    c.check->click();
    EXPECT_EQ(c.unitBox->count(), 3);
    shown = !testsupport::renderWidget(&dialog, QStringLiteral("calbook_alarm_settings")).isNull();
    // An empty advance keeps the dialog open.
    c.advance->clear();
    testsupport::MessageBoxScript boxes;
    boxes.expect(QStringLiteral("Please enter a whole number."));
    // This OK is refused and leaves the dialog open. Only the second one, with 12 entered, closes
    // it.
    platform::findControl<QPushButton>(&dialog, platform::IDOK)->click();
    EXPECT_TRUE(dialog.isVisible());
    c.advance->setText(QStringLiteral("12"));
    platform::findControl<QPushButton>(&dialog, platform::IDOK)->click();
  });
  ASSERT_EQ(dialog.DoModal(), platform::IDOK);
  EXPECT_TRUE(shown);
  EXPECT_EQ(dialog.m_bAlarm, 1);
  EXPECT_EQ(dialog.m_nAdvance, 12);
  // The unit was not touched in the dialog, so it is still the preset's 1, while the advance is
  // the 12 typed over the preset's 5.
  EXPECT_EQ(dialog.m_nUnit, 1);

  // An alarm unit out of range opens as minutes.
  CEventItem odd(&table, nullptr);
  odd.m_bAlarm = 1;
  odd.m_nAlarmAdv = 3;
  // Only the unit falls back to minutes. The advance of 3 is the event's own: an alarm that is
  // already on does not take the preset of 5 hours.
  odd.m_nAlarmUnit = 7;
  CAlarmSettingsDlg second(&odd, nullptr);
  testsupport::onNextModal([&](QWidget*) {
    EXPECT_EQ(second.Controls().unitBox->currentText(), QStringLiteral("Minutes before"));
    EXPECT_EQ(second.Controls().advance->text(), QStringLiteral("3"));
    platform::findControl<QPushButton>(&second, platform::IDCANCEL)->click();
  });
  EXPECT_EQ(second.DoModal(), platform::IDCANCEL);
}

TEST_F(Prefs, TheAdvanceTakesTypedDigitsOnlyAndItsUpDownWraps) {
  QWidget form;
  auto* edit = new CNumericEdit(&form);
  edit->setGeometry(0, 0, 60, 20);
  auto* spin = new CUpDown(&form);
  // Comes after setGeometry because the up-down places itself by the buddy's rectangle. An edit 60
  // wide from x 0 has its last pixel at 59.
  spin->SetBuddy(edit);
  spin->SetRange(1, 99);
  EXPECT_EQ(spin->geometry().right(), 59) << "the up-down takes the buddy's right end";
  testsupport::MessageBoxScript boxes;
  // The "a" and the "-" are dropped with a beep each, which leaves "42" and two beeps.
  QTest::keyClicks(edit, QStringLiteral("4a-2"));
  EXPECT_EQ(edit->text(), QStringLiteral("42"));
  EXPECT_EQ(boxes.beeps().size(), 2u);
  // Pasted text is not filtered; reading it as a number then fails.
  QApplication::clipboard()->setText(QStringLiteral("x"));
  // The caret stands after the typed digits, so the pasted "x" lands at the end.
  edit->paste();
  EXPECT_EQ(edit->text(), QStringLiteral("42x"));
  boxes.expect(QStringLiteral("Please enter a whole number."));
  int value = 0;
  EXPECT_FALSE(edit->GetWholeNumber(value));
  // The failed read selects the whole text, so the next key typed replaces it.
  EXPECT_EQ(edit->selectedText(), QStringLiteral("42x"));
  // The arrow keys in the edit step it; 99 wraps to 1 and back.
  edit->setText(QStringLiteral("98"));
  QTest::keyClick(edit, Qt::Key_Up);
  EXPECT_EQ(edit->text(), QStringLiteral("99"));
  // One step past the upper end of the range 1 to 99 goes to 1, and one step down from there
  // returns to 99.
  QTest::keyClick(edit, Qt::Key_Up);
  EXPECT_EQ(edit->text(), QStringLiteral("1"));
  QTest::keyClick(edit, Qt::Key_Down);
  EXPECT_EQ(edit->text(), QStringLiteral("99"));
  edit->clear();
  // The step up from an empty field gives 1 and not 2: the lower end is the result, not a value to
  // count on from.
  spin->Step(1);
  EXPECT_EQ(edit->text(), QStringLiteral("1")) << "an empty field starts at the lower end";
}
