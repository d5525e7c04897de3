// The wizard window with the English script, driven as the owner drives it: routing,
// checks, declining, a reminder start, cancelling, switching language, first showings
// and the registration service's commands.
#include <gtest/gtest.h>

#include <platform/messages.h>
#include <platform/settings.h>
#include <platform/ui/dialog.h>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QtEndian>

#include <regwizard/data/installer.h>
#include <regwizard/data/regfile.h>
#include <regwizard/data/regstate.h>
#include <regwizard/data/reminders.h>
#include <regwizard/wizard/cancelreg.h>
#include <regwizard/wizard/combo.h>
#include <regwizard/wizard/pages.h>
#include <regwizard/wizard/statics.h>

#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "testsupport/zoneguard.h"
#include "wizardrun.h"

namespace regwizard::wizard {
namespace {

using test::click;
using test::fillDetails;
using test::Recorder;
using test::WizardRun;

// Reads the state kept under the product code. The tests take an empty string to mean that nothing
// was recorded; otherwise it is a letter, a space and ten digits.
QString registrationState(const char* product = "KXRW") {
  return platform::SettingsStore::instance().readString(QString::fromLatin1(data::places::kRegStatusKey),
                                                        product);
}

// QApplication::focusWidget() reports a widget only while its window is active, so the focus
// checks need this call first.
void activate(QWidget& window) {
  window.activateWindow();
  QApplication::setActiveWindow(&window);
}

// Goes through the personal details twice in one wizard: GERMANY leads to the consent page, CANADA
// straight on to the first marketing page.
TEST(Navigation, ConsentPageForTheListedCountriesOnly) {
  WizardRun run("PAGESEN");
  EXPECT_EQ(run.pageName(), "-WEL");
  EXPECT_EQ(run.wizard().windowTitle(), "Welcome");
  click(run, "-NEX");
  EXPECT_EQ(run.pageName(), "-PER");
  fillDetails(run, "GERMANY");
  click(run, "-NEX");
  EXPECT_EQ(run.pageName(), "-CON");
  click(run, "-AGR");
  EXPECT_EQ(run.pageName(), "-MK1");
  click(run, "-BAK");
  EXPECT_EQ(run.pageName(), "-PER") << "Back on the first marketing page goes past the consent page";
  run.find("CTRY").setValue("CANADA");
  click(run, "-NEX");
  EXPECT_EQ(run.pageName(), "-MK1");
  click(run, "-BAK");
  EXPECT_EQ(run.pageName(), "-PER");
  // The record holds the second country, so pressing Next again replaces the earlier answer.
  EXPECT_EQ(run.wizard().record().userFields.get("CTRY"), "CANADA");
}

// Makes one check fail at a time. After a failure the page must stay the same, and once the last
// fault is mended Next must go on.
TEST(Navigation, ChecksKeepThePageAndPutTheFocusInTheFailingField) {
  WizardRun run("PAGESEN");
  activate(run.wizard());
  click(run, "-NEX");
  {
    // The box opens while the click is being handled, so the expected text has to be set before
    // the click.
    testsupport::MessageBoxScript boxes;
    boxes.expect("The selected field must be filled in");
    click(run, "-NEX");
  }
  EXPECT_EQ(run.pageName(), "-PER");
  // The focus is in the line editor inside the WzEdit, so editor() is compared and not the control
  // itself.
  EXPECT_EQ(QApplication::focusWidget(), run.find<WzEdit>("FNAM").editor());
  // Fills the details but leaves the country at its prompt, so that the country is the one field
  // left to fail.
  fillDetails(run, "Click to Select");
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect("A selection must be made from the Country list");
    click(run, "-NEX");
  }
  EXPECT_EQ(run.pageName(), "-PER");
  // The country is made good at the same time, so the check now gets as far as the address.
  run.find("EMAL").setValue("not an address");
  run.find("CTRY").setValue("GERMANY");
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect("A valid E-Mail address is required");
    click(run, "-NEX");
  }
  EXPECT_EQ(QApplication::focusWidget(), run.find<WzEdit>("EMAL").editor());
  run.find("EMAL").setValue("pat@example.com");
  click(run, "-NEX");
  EXPECT_EQ(run.pageName(), "-CON");
}

TEST(Navigation, DecliningRecordsPAndEnds) {
  // Fixes the time zone so that the digits in the recorded state do not depend on the machine.
  testsupport::ZoneGuard zone("UTC");
  WizardRun run("PAGESEN");
  Recorder recorder;
  run.wizard().addListener(recorder);
  bool ended = false;
  run.wizard().setEndHandler([&] { ended = true; });
  click(run, "-NEX");
  fillDetails(run, "FRANCE");
  click(run, "-NEX");
  ASSERT_EQ(run.pageName(), "-CON");
  click(run, "-DEC");
  EXPECT_TRUE(ended);
  EXPECT_TRUE(run.wizard().ended());
  EXPECT_EQ(registrationState(), "P 2403151230");
  EXPECT_EQ(run.wizard().submissionLetter(), 'P');
  // Compares the complete list, so a second notice to the listener would fail the test as well as
  // a wrong one.
  EXPECT_EQ(recorder.seen, (std::vector<Recorder::Seen>{{"-WIZ", 1006, 0, "RP"}}));
}

// Quitting by command from a marketing page ends the wizard but, unlike declining on the consent
// page, leaves no state behind.
TEST(Navigation, QuittingElsewhereRecordsNothing) {
  WizardRun run("PAGESEN");
  click(run, "-NEX");
  fillDetails(run, "CANADA");
  click(run, "-NEX");
  run.wizard().command(run.wizard(), engine::command::kQuit, 0);
  EXPECT_TRUE(run.wizard().ended());
  EXPECT_EQ(registrationState(), "");
}

TEST(Navigation, AReminderStartShowsTheReminderPages) {
  // The second argument gives the flags; "R" makes this a reminder start, with its own first page
  // and its own success page.
  WizardRun reminder("PAGESEN", "R");
  EXPECT_EQ(reminder.pageName(), "-WLR");
  EXPECT_TRUE(reminder.wizard().page(7)->isHidden());
  EXPECT_EQ(reminder.wizard().successPage(), "-BYR");
  reminder.wizard().showSuccessPage();
  EXPECT_EQ(reminder.pageName(), "-BYR");

  WizardRun plain("PAGESEN");
  EXPECT_EQ(plain.pageName(), "-WEL");
  plain.wizard().showSuccessPage();
  EXPECT_EQ(plain.pageName(), "-BYB");
  plain.wizard().setSuccessPage("NONE");
  // Goes back to the first page, so that the last page can be reached only by the call that
  // follows.
  plain.wizard().showPage(0);
  plain.wizard().showSuccessPage();
  EXPECT_EQ(plain.wizard().currentIndex(), plain.wizard().pageCount() - 1)
      << "no page of that name: the last";
}

TEST(Navigation, EscapeAndCloseBringTheCancelDialog) {
  WizardRun run("PAGESEN");
  int opened = 0;
  for (int i = 0; i < 2; ++i) {
    // The dialog is modal and keeps control until it closes, so what to do with it is arranged
    // before the key press or close(). The counter shows that both ways really opened it.
    testsupport::onNextModal([&](QWidget* modal) {
      ++opened;
      EXPECT_EQ(modal->windowTitle(), "Cancel Registration?");
      platform::findControl<QPushButton>(modal, CancelRegMgr::kRegisterNow)->click();
    });
    if (i == 0)
      QTest::keyClick(&run.wizard(), Qt::Key_Escape);
    else
      run.wizard().close();
  }
  EXPECT_EQ(opened, 2);
  EXPECT_FALSE(run.wizard().ended());
  EXPECT_TRUE(run.wizard().isVisible());
}

// Changes the language from the middle of the wizard. The page index and the answers must survive,
// while titles, dialog numbers and list texts change to German.
TEST(Navigation, SwitchingLanguageKeepsThePageAndTheAnswers) {
  WizardRun run("PAGESEN");
  click(run, "-NEX");
  fillDetails(run, "CANADA");
  click(run, "-NEX");
  ASSERT_EQ(run.pageName(), "-MK1");
  ASSERT_EQ(run.wizard().currentIndex(), 3);
  // "Deutsch DE" on the welcome page's language list.
  auto& languages = run.find<WzCombo>("-Lng");
  // The list belongs to the welcome page, which is not the current one, so the key is sent
  // straight to the control. One step down from English is German.
  QTest::keyClick(&languages, Qt::Key_Down);
  // Lets waiting events run, so that a switch queued by the key press is finished before the
  // checks.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(run.wizard().currentIndex(), 3);
  EXPECT_EQ(run.pageName(), "-MK1");
  EXPECT_EQ(run.wizard().windowTitle(), "Ihre Nutzung");
  EXPECT_EQ(run.wizard().language().code(), "DE");
  EXPECT_EQ(run.wizard().dialogId(2100), 2700);
  EXPECT_EQ(run.wizard().reminderDialogId(), 2700);
  // Looked up again instead of using the reference from before the switch, which may no longer
  // name the current control.
  EXPECT_EQ(run.find<WzCombo>("-Lng").state(), 1);
  EXPECT_EQ(run.find<WzCombo>("-Lng").value(), "Deutsch DE");
  // Still nine pages: the German ones take the place of the English ones and are not added to
  // them.
  EXPECT_EQ(run.wizard().pageCount(), 9);
  click(run, "-BAK");
  EXPECT_EQ(run.pageName(), "-PER");
  EXPECT_EQ(run.find("FNAM").value(), "Pat");
  EXPECT_EQ(run.find("CTRY").value(), "Bitte w\xe4hlen") << "a German list has no CANADA";
}

// The language list is a list of flag 0x2: its first entry, English, is a choice too. A
// wizard started in Italian (as the reminder scheduler starts one) goes to French, then
// back to English.
TEST(Navigation, TheLanguageListGoesBackToEnglish) {
  WizardRun run("PAGESIT", {}, "IT");
  // Sets the list to the wizard's own language, which gives the key presses below a known place to
  // start from.
  run.wizard().showLanguage();
  ASSERT_EQ(run.find<WzCombo>("-Lng").value(), "Italiano IT");
  // Finds the list anew on each call, because the call before may have changed the language, then
  // lets the queued events run.
  auto choose = [&](Qt::Key key, int presses) {
    auto& languages = run.find<WzCombo>("-Lng");
    for (int i = 0; i < presses; ++i) QTest::keyClick(&languages, key);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  };
  choose(Qt::Key_Up, 1);
  EXPECT_EQ(run.wizard().language().code(), "FR");
  EXPECT_EQ(run.wizard().windowTitle(), "Bienvenue");
  // Home goes to entry 0. This is the case the test is for: entry 0 must count as a choice and not
  // as "nothing selected".
  choose(Qt::Key_Home, 1);
  EXPECT_EQ(run.wizard().language().code(), "EN");
  EXPECT_EQ(run.wizard().windowTitle(), "Welcome");
  EXPECT_EQ(run.find<WzCombo>("-Lng").state(), 0);
  EXPECT_EQ(run.find<WzCombo>("-Lng").value(), "English EN");
  EXPECT_EQ(run.wizard().dialogId(2100), 2100);
}

TEST(Navigation, StoredAnswersFillPagesButNotFieldsKeptOnFirstShowing) {
  // Made without a script, so that the data file can be written before build() creates the wizard
  // that reads it.
  WizardRun run;
  {
    // The inner block ends the life of this RegFile before the wizard is built.
    data::RegFile file;
    ASSERT_TRUE(file.open());
    engine::FieldList answers;
    answers.set("FNAM", "Stored");
    answers.set("COMM", "an old comment");
    ASSERT_TRUE(file.remember(answers, {}));
  }
  run.build("PAGESEN");
  click(run, "-NEX");
  EXPECT_EQ(run.find("FNAM").value(), "Stored");
  fillDetails(run, "CANADA");
  click(run, "-NEX");
  click(run, "-NEX");
  ASSERT_EQ(run.pageName(), "-MK2");
  EXPECT_EQ(run.find("COMM").value(), "") << "0x200: the script's text on the first showing";
  // On the second showing the typed text must stay; the script's text is put in on the first one
  // alone.
  run.find("COMM").setValue("new");
  click(run, "-BAK");
  click(run, "-NEX");
  EXPECT_EQ(run.find("COMM").value(), "new");
}

// Two fields that differ in one flag: KEPT gets 0x8000 from the default flag, which is set back to
// 0 before FILL. PROD is the code the stored product list has to match.
const QByteArray kChecked = R"(
>WIND -WIZ 0 0 480 360 0 Checked
>SETHEADER MFGR TRED
>SETHEADER PROD KXRW
>PAGE -P01 0 0 480 360 1 One
>DEFAULTFLAG 0x8000
>EDIT KEPT 10 10 100 20 script
>DEFAULTFLAG 0
>EDIT FILL 10 40 100 20 script
>END
)";

// With KXRW stored the check passes and both fields take the stored text. With ABCD it fails: KEPT
// stays at "script", while FILL is filled all the same.
TEST(Navigation, FieldsWith8000AreFilledOnlyWhenTheCheckPasses) {
  for (const char* stored : {"KXRW", "ABCD"}) {
    WizardRun run;
    {
      data::RegFile file;
      ASSERT_TRUE(file.open());
      file.productList("TRED", stored);
      engine::FieldList answers;
      answers.set("KEPT", "stored");
      answers.set("FILL", "stored");
      ASSERT_TRUE(file.remember(answers, {}));
    }
    run.build(kChecked);
    const bool passed = QByteArray(stored) == "KXRW";
    EXPECT_EQ(run.wizard().dataFileCheckPassed(), passed);
    EXPECT_EQ(run.find("KEPT").value(), passed ? "stored" : "script") << stored;
    EXPECT_EQ(run.find("FILL").value(), "stored");
  }
}

// Builds a record as name, length and content, the length being four bytes with the highest first.
// "FNAM", a length byte and "Kim" make 8 bytes, so the length is 00 00 00 08.
QByteArray serviceRecord(const char* name, const QByteArray& rest) {
  QByteArray record(name);
  QByteArray length(4, '\0');
  qToBigEndian<uint32_t>(static_cast<uint32_t>(rest.size()), length.data());
  return record + length + rest;
}

// Script text from the line: a control, and a file name for the preference file.
constexpr char kScriptTextBytes[] = ">CAPTION -EVL 0 0 10 10 evil\n>SETHEADER pvPR ../x\0";
// The size is given because the text contains a zero byte that has to be kept; minus one drops
// just the terminator the compiler adds.
const QByteArray kScriptText(kScriptTextBytes, sizeof kScriptTextBytes - 1);

TEST(ServiceCommands, OnlyWhatTheRecordHoldsIsUsedAndScriptTextIsNeverRun) {
  WizardRun run("PAGESEN");
  RegWind& wizard = run.wizard();
  click(run, "-NEX");
  fillDetails(run, "CANADA");
  // The index is what the call must return; the last two members are the state of the page after
  // it.
  struct Case {
    const char* what;
    QByteArray record;
    int index;
    QByteArray fnam;
    bool lnamShown;
  };
  // The cases run in this order on one wizard, so each starts from the state the one before left.
  // "Kim" from the first stays, and LNAM hidden by HIDF stays hidden when the cut name is refused.
  // In SETF a length byte follows the tag: 9 with three bytes of text left reaches past the
  // record, so the field keeps its value. Names that are unknown or too short give 9999.
  const Case cases[] = {
      {"SETF inside its record", serviceRecord("SETF", "FNAM\x03Kim"), 0, "Kim", true},
      {"SETF past its record", serviceRecord("SETF", "FNAM\x09Lee"), 0, "Kim", true},
      {"SETF without its text", serviceRecord("SETF", "FNAM"), 0, "Kim", true},
      {"HIDF", serviceRecord("HIDF", "LNAM"), 2, "Kim", false},
      {"SHOF with a cut name", serviceRecord("SHOF", "LN"), 4, "Kim", false},
      {"SHOF", serviceRecord("SHOF", "LNAM"), 4, "Kim", true},
      {"a recognised command without an action", serviceRecord("SHWA", "LNAM\0\0\0\1"), 3, "Kim", true},
      {"TCMD", serviceRecord("TCMD", kScriptText), 22, "Kim", true},
      {"unknown", serviceRecord("ZZZZ", "FNAM\x03Bob"), 9999, "Kim", true},
      {"short", "SE", 9999, "Kim", true},
  };
  for (const Case& c : cases) {
    // The index tells which command was recognised, not whether it did anything: a SETF with bad
    // content still returns 0.
    EXPECT_EQ(wizard.performServiceCommand(c.record), c.index) << c.what;
    EXPECT_EQ(run.find("FNAM").value(), c.fnam) << c.what;
    // isHidden() tells whether the control itself was hidden, whatever the state of the windows
    // around it.
    EXPECT_EQ(!run.find("LNAM").platformWindow()->isHidden(), c.lnamShown) << c.what;
  }
  // The TCMD text was recognised as command 22, yet it must have made no control and set no header
  // field.
  EXPECT_EQ(wizard.findByName("-EVL"), nullptr);
  EXPECT_FALSE(wizard.record().headerFields.find("pvPR").field);
  // Next and Back screens; the flag tells the submission the page moved.
  EXPECT_FALSE(wizard.pageChangedDuringSubmission());
  // Moves by page number, so it stops at the consent page that the Next button skips for CANADA.
  EXPECT_EQ(wizard.performServiceCommand(serviceRecord("NSCR", {})), 9);
  EXPECT_EQ(run.pageName(), "-CON")
      << "CANADA's page after the personal details is the consent page by number";
  EXPECT_TRUE(wizard.pageChangedDuringSubmission());
  // Cleared by hand, so that the check after the next command shows that PSCR sets it too.
  wizard.setPageChangedDuringSubmission(false);
  EXPECT_EQ(wizard.performServiceCommand(serviceRecord("PSCR", {})), 10);
  EXPECT_EQ(run.pageName(), "-PER");
  EXPECT_TRUE(wizard.pageChangedDuringSubmission());
  EXPECT_EQ(serviceCommandIndex("GSNM"), 12);
  EXPECT_EQ(serviceCommandIndex("SETB"), 21);
}

// Gives each test a fresh English wizard on its welcome page, with the settings folder moved into
// the test's own folder.
class CancelDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    run.build("PAGESEN");
    // The scheduler entry is written below this folder, so it has to be set before a test presses
    // a button, or the entry would go to the user's real settings.
    qputenv("XDG_CONFIG_HOME", run.env.root().toLocal8Bit() + "/xdg");
    run.wizard().setEndHandler([this] { ended = true; });
  }
  void TearDown() override { qunsetenv("XDG_CONFIG_HOME"); }
  // Cancels and presses a button of the cancel dialog.
  void cancelWith(int button) {
    // Arranged before the click, since -CAN does not return until the dialog has closed.
    testsupport::onNextModal([button](QWidget* modal) {
      auto* pressed = platform::findControl<QPushButton>(modal, button);
      ASSERT_NE(pressed, nullptr);
      pressed->click();
    });
    click(run, "-CAN");
  }

  // Declared before run, so the zone is in force before the wizard exists and is put back after it
  // has gone.
  testsupport::ZoneGuard zone{"UTC"};
  WizardRun run;
  bool ended = false;
};

TEST_F(CancelDialog, RemindMeKeepsAReminderWritesTheEntryAndRecordsL) {
  cancelWith(CancelRegMgr::kRemind);
  EXPECT_TRUE(ended);
  EXPECT_EQ(registrationState(), "L 2403151230");
  // A new keeper loads the stored reminders, so this checks what was saved and not what the wizard
  // holds in memory.
  data::ReminderKeeper keeper(run.clock);
  keeper.load();
  ASSERT_EQ(keeper.records().size(), 1u);
  const data::ReminderRecord& reminder = keeper.records()[0];
  EXPECT_EQ(reminder.key, "KXRW");
  EXPECT_EQ(reminder.productName, "Orvo Desktop");
  // 20160 x 60 = 1209600, the interval used when no TestVals are set.
  EXPECT_EQ(reminder.interval, 20160u * 60);
  EXPECT_EQ(reminder.program, QFile::encodeName(QCoreApplication::applicationFilePath()));
  QByteArray entry;
  ASSERT_TRUE(platform::readWholeFile(data::schedulerEntryPath(), &entry));
  EXPECT_TRUE(entry.contains("--language=EN")) << entry.toStdString();
}

TEST_F(CancelDialog, AFailedEntryStillLeavesTheReminderAndTestValsSetTheInterval) {
  // Has to be stored before the dialog is used. The last of the three numbers gives the interval:
  // 5 x 60 = 300.
  platform::SettingsStore::instance().writeString(QString::fromLatin1(data::places::kRemindersKey),
                                                  "TestVals", "1 3 5");
  // A plain file now has the name of the settings folder, so the entry cannot be created in it.
  // The reminder and the state L must be kept all the same.
  ASSERT_TRUE(platform::writeFileAtomically(run.env.root() + "/xdg", "a file where the folder should be"));
  cancelWith(CancelRegMgr::kRemind);
  EXPECT_FALSE(QFile::exists(data::schedulerEntryPath()));
  data::ReminderKeeper keeper(run.clock);
  keeper.load();
  ASSERT_EQ(keeper.records().size(), 1u);
  EXPECT_EQ(keeper.records()[0].interval, 300u);
  EXPECT_EQ(registrationState(), "L 2403151230");
}

TEST_F(CancelDialog, ExitRecordsNOrTheSubmissionsLetter) {
  cancelWith(CancelRegMgr::kExit);
  EXPECT_TRUE(ended);
  EXPECT_EQ(registrationState(), "N 2403151230");
  // Removes the first wizard before the second is built in the same environment. The end handler
  // from SetUp went to the first one, so ended is not checked again.
  run.builder.reset();
  run.build("PAGESEN");
  // A letter already set by a submission takes the place of N when the owner leaves.
  run.wizard().setSubmissionLetter('M');
  cancelWith(CancelRegMgr::kExit);
  EXPECT_EQ(registrationState(), "M 2403151230");
}

// The third button just closes the dialog: nothing ends, nothing is recorded and the page stays.
TEST_F(CancelDialog, RegisterNowStays) {
  cancelWith(CancelRegMgr::kRegisterNow);
  EXPECT_FALSE(ended);
  EXPECT_EQ(registrationState(), "");
  EXPECT_EQ(run.pageName(), "-WEL");
}

// Register on the method page collects the answers into the record. With no submission to run, the
// wizard stays where it is and no state is written.
TEST(Submit, WithoutSubmissionsTheMethodPageIsOnlyCollected) {
  WizardRun run("PAGESEN");
  click(run, "-NEX");
  fillDetails(run, "CANADA");
  click(run, "-NEX");
  click(run, "-NEX");
  click(run, "-NEX");
  ASSERT_EQ(run.pageName(), "-MOD");
  run.find("dlpr").setValue("9,");
  click(run, "-REG");
  EXPECT_EQ(run.pageName(), "-MOD");
  const engine::FieldList& user = run.wizard().record().userFields;
  // The chosen method is kept as a field whose value is the name of the chosen control.
  EXPECT_EQ(user.get(";MTH"), ";MDR");
  EXPECT_EQ(user.get("dlpr"), "9,");
  EXPECT_EQ(user.get("_CAL"), "1-800-555-0147");
  EXPECT_EQ(registrationState(), "");
}

}  // namespace
}  // namespace regwizard::wizard
