// The dispatch of command 810: the method of ";MTH", the state recorded, the success
// page, the product marked registered and the preference file.
#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <QTest>

#include <platform/ui/view.h>
#include <regwizard/data/regfile.h>
#include <regwizard/submit/dispatcher.h>
#include <regwizard/submit/mailer.h>
#include <regwizard/submit/printform.h>
#include <regwizard/wizard/buttons.h>

#include "submitrun.h"
#include "testsupport/messageboxscript.h"

namespace regwizard::submit {
namespace {

using test::registrationState;

// Runs the dispatcher against a real wizard standing on the method page, with a recording mail
// library and a print dialog that answers itself. Tests may go to another page first, as the two
// that click through the wizard do.
class Dispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    test::setMailSwitch("1");
    // Stands in for the print dialog: it accepts at once and sends the output to a PDF, whose
    // existence later shows that printing took place. The runner it replaces is kept for TearDown,
    // as the setting reaches beyond this fixture.
    previousRunner =
        platform::setPrintDialogRunner([this](QPrinter& printer, platform::PrintInfo&, QWidget*) {
          printer.setOutputFormat(QPrinter::PdfFormat);
          printer.setOutputFileName(s.run.env.path("printed/form.pdf"));
          return true;
        });
    s.wizard().addListener(recorder);
    s.wizard().showPage(5);
  }
  // The wizard is a member declared before the dispatcher and so outlives it. Its pointer to the
  // dispatcher has to be cleared here, before the members are destroyed.
  void TearDown() override {
    s.wizard().setSubmissionDispatch(nullptr);
    platform::setPrintDialogRunner(previousRunner);
  }

  test::SubmitRun s;
  // Has to follow s, because the initialiser uses the clock inside it.
  Dispatcher dispatcher{std::make_unique<MAPIMailer>(QStringLiteral(MAPI_RECORDER), s.run.clock)};
  platform::PrintDialogRunner previousRunner;
  wizard::test::Recorder recorder;
};

// Goes through five methods in one wizard. The recorded state is the letter, a space and the
// clock's time as year, month, day, hour and minute: "F 2403151230" for 12:30 on 15 March 2024.
TEST_F(Dispatch, EachMethodRecordsItsLetterWhenItSucceeds) {
  const struct {
    const char* method;
    bool sent;
    const char* letter;
    const char* page;  // the page shown afterwards
    const char* box;   // a box that comes, or null
  } cases[] = {{";INT", true, "F", "-MOD", nullptr},
               {";LID", true, "F", "-MOD", nullptr},
               {";EMR", true, "E", "-BYB", nullptr},
               {";BRR", true, "B", "-BYB", nullptr},
               {";FMR", true, "B", "-BYB", nullptr}};
  for (const auto& c : cases) {
    // An earlier round may have ended on another page and left events behind, so both are reset
    // before each method.
    s.wizard().showPage(5);
    recorder.seen.clear();
    s.record().userFields.set(";MTH", c.method);
    testsupport::MessageBoxScript boxes;
    if (c.box) boxes.expect(c.box);
    EXPECT_EQ(dispatcher.dispatch(s.wizard()), c.sent) << c.method;
    EXPECT_EQ(registrationState(), QString(c.letter) + " 2403151230") << c.method;
    EXPECT_EQ(s.wizard().submissionLetter(), c.letter[0]) << c.method;
    EXPECT_EQ(s.run.pageName(), c.page) << c.method;
    // Compares the whole list, so a second notification would fail just as a missing one does. For
    // ";EMR" the single event carries "RE".
    EXPECT_EQ(recorder.seen,
              (std::vector<wizard::test::Recorder::Seen>{{"-WIZ", 1006, 0, QByteArray("R") + c.letter}}))
        << c.method;
    EXPECT_TRUE(s.wizard().windowFlags() & Qt::WindowStaysOnTopHint) << "back on top";
  }
  // The data file was saved with the answers.
  data::RegFile file;
  // Loaded afresh from disk, so this proves the save and not just the state in memory.
  ASSERT_TRUE(file.load());
  ASSERT_EQ(file.productLists().size(), 1u);
  EXPECT_EQ(file.productLists()[0]->get("PROD"), "KXRW");
}

// "-XYZ" names no page, and the dispatch must still succeed and end on the page with index
// pageCount() - 1.
TEST_F(Dispatch, ASuccessPageNoPageHasShowsTheLastPage) {
  s.wizard().setSuccessPage("-XYZ");
  s.record().userFields.set(";MTH", ";FMR");
  ASSERT_TRUE(dispatcher.dispatch(s.wizard()));
  EXPECT_EQ(s.wizard().currentIndex(), s.wizard().pageCount() - 1);
}

// The second write must replace the first, not add to it, since the whole contents are compared.
// Names with a folder part or a backslash must leave no file behind.
TEST_F(Dispatch, ThePreferenceFileIsABareNameInTheDataFolder) {
  const QString dataFolder = s.run.env.dataHome();
  auto contents = [&](const QString& name) {
    QFile file(dataFolder + "/" + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
  };
  s.record().headerFields.set("pvPR", "orvo.pref");
  s.record().userFields.set("SRNM", "");  // the identifier made at the first page
  dispatcher.writePreferenceFile(s.wizard());
  EXPECT_EQ(contents("orvo.pref"), "SRNM:\r\n");
  s.record().userFields.set("SRNM", "0000864000005");
  dispatcher.writePreferenceFile(s.wizard());
  EXPECT_EQ(contents("orvo.pref"), "SRNM:0000864000005\r\n");
  EXPECT_EQ(testsupport::permissionsOf(dataFolder + "/orvo.pref"), 0600);
  for (const char* name : {"../escaped.pref", "sub/dir.pref", "..", ".", "a\\b"}) {
    s.record().headerFields.set("pvPR", name);
    dispatcher.writePreferenceFile(s.wizard());
  }
  EXPECT_FALSE(QFile::exists(s.run.env.root() + "/escaped.pref"));
  EXPECT_FALSE(QFile::exists(dataFolder + "/sub/dir.pref"));
  EXPECT_FALSE(QFile::exists(dataFolder + "/a\\b"));
}

// Three calls in turn: without itcd nothing is stored, with "A1" it is stored as rgit, and a later
// "B2" does not replace it. The last check reads the file, so the value must have been saved as
// well.
TEST_F(Dispatch, TheInstallCodeIsStoredAsRegisteredOnce) {
  dispatcher.markRegistered(s.wizard());
  EXPECT_FALSE(s.wizard().productFields()->find("rgit").field) << "no itcd, nothing to mark";
  s.record().headerFields.set("itcd", "A1");
  dispatcher.markRegistered(s.wizard());
  s.record().headerFields.set("itcd", "B2");
  dispatcher.markRegistered(s.wizard());
  EXPECT_EQ(s.wizard().productFields()->get("rgit"), "A1");
  data::RegFile file;
  ASSERT_TRUE(file.load());
  EXPECT_EQ(file.productLists()[0]->get("rgit"), "A1");
}

TEST_F(Dispatch, RegisterOnTheModemPageSendsByTheChosenMethod) {
  wizard::test::WizardRun& run = s.run;
  run.wizard().showPage(0);
  // Connects the wizard's own button to the dispatcher; the tests above call dispatch() directly
  // instead.
  run.wizard().setSubmissionDispatch(&dispatcher);
  wizard::test::click(run, "-NEX");
  wizard::test::fillDetails(run, "CANADA");
  for (int i = 0; i < 3; ++i) wizard::test::click(run, "-NEX");
  ASSERT_EQ(run.pageName(), "-MOD");
  run.find<engine::WzControl>(";BRR").setState(1);
  wizard::test::click(run, "-REG");
  EXPECT_EQ(run.pageName(), "-BYB");
  EXPECT_EQ(registrationState(), "B 2403151230");
  EXPECT_TRUE(QFile::exists(run.env.path("printed/form.pdf")));
}

// The method page's labels as the owner reads them: the form to fax prints the fax page,
// the form to post the postal addresses.
TEST_F(Dispatch, TheFormToFaxPrintsTheFaxPageAndTheFormToPostTheAddresses) {
  wizard::test::WizardRun& run = s.run;
  run.wizard().showPage(0);
  run.wizard().setSubmissionDispatch(&dispatcher);
  wizard::test::click(run, "-NEX");
  wizard::test::fillDetails(run, "CANADA");
  for (int i = 0; i < 3; ++i) wizard::test::click(run, "-NEX");
  const struct {
    const char* label;
    const char* heading;  // the page's first text
    const char* notThere;
  } cases[] = {{"On a printed form to fax", "Please fax this form to", "Please mail your registration"},
               {"On a printed form to post", "Please mail your registration", "Please fax this form"}};
  for (const auto& c : cases) {
    run.wizard().showPage(5);
    ASSERT_EQ(run.pageName(), "-MOD");
    auto* button = dynamic_cast<wizard::WzStateButton*>(run.wizard().currentPage()->findByText(c.label));
    ASSERT_NE(button, nullptr) << c.label;
    QTest::mouseClick(button, Qt::LeftButton);
    // Removes the PDF of the previous round, so the check at the end can only be met by this
    // round's printing.
    QFile::remove(run.env.path("printed/form.pdf"));
    wizard::test::click(run, "-REG");
    EXPECT_EQ(run.pageName(), "-BYB") << c.label;
    ASSERT_NE(dispatcher.printView(), nullptr);
    const std::vector<PrintItem>& page = dispatcher.printView()->lastPage();
    ASSERT_FALSE(page.empty()) << c.label;
    // Both layouts put their heading in first, so the front item tells which page was printed.
    EXPECT_TRUE(page.front().text.startsWith(c.heading))
        << c.label << ": " << page.front().text.toStdString();
    bool hasName = false;
    for (const PrintItem& item : page) {
      EXPECT_FALSE(item.text.startsWith(c.notThere)) << c.label;
      // Compares the complete item, with the two spaces the field list puts between tag and value.
      hasName = hasName || item.text == "<LNAM>  Smith";
    }
    EXPECT_TRUE(hasName) << c.label;
    EXPECT_TRUE(QFile::exists(run.env.path("printed/form.pdf"))) << c.label;
  }
}

}  // namespace
}  // namespace regwizard::submit
