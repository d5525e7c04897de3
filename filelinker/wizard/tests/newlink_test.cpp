// The wizard's first pages and the way to a new link: the start page's user and choice,
// page 130's checks, page 140's defaults, and Done, which reads the application's links
// again, appends the new one and saves them in one step.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "binding.h"
#include "confirmpage.h"
#include "controls.h"
#include "filelinker/filelinker.h"
#include "frequencydlg.h"
#include "ids.h"
#include "linkbytes.h"
#include "newlinkpage.h"
#include "platform/ui/dialog.h"
#include "testsupport/filesizelimit.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"
#include "wizardworld.h"

using namespace filelinker::wizard;
using wizardtest::control;
using wizardtest::makeLink;
using wizardtest::tick;
using wizardtest::WizardWorld;

namespace {

// ASSERT_TRUE returns only from this helper, so after a hidden or disabled button the test runs
// on. Callers therefore check the current page or the result after the click.
void click(CFLnkWizardSheet& sheet, QWizard::WizardButton which) {
  QAbstractButton* button = sheet.button(which);
  ASSERT_TRUE(button->isVisible() && button->isEnabled()) << "button " << which;
  QTest::mouseClick(button, Qt::LeftButton);
}

// Page 130 with the category and file typed in.
void typeNewLink(CFLnkWizardSheet& sheet, const QString& category, const QString& file) {
  // A wrong page ends only this helper, with the failure recorded and both fields untouched.
  ASSERT_EQ(sheet.currentId(), kNewLinkPageId);
  auto* categoryEdit = control<QLineEdit>(&sheet, IDC_CATEGORY_EDIT);
  // Keys are added to what the field already holds, so a second visit must start from an empty
  // field.
  categoryEdit->clear();
  QTest::keyClicks(categoryEdit, category);
  control<QLineEdit>(&sheet, IDC_FILE_EDIT)->setText(file);
}

// Leaves the start page's choice as a new sheet sets it, which leads to page 130. The sheet must
// be shown first because click() accepts only visible buttons.
std::unique_ptr<CFLnkWizardSheet> openOnNewLinkPage(WizardWorld& world) {
  auto sheet = world.sheet();
  sheet->show();
  click(*sheet, QWizard::NextButton);
  return sheet;
}

}  // namespace

TEST(WizardStart, TheStartPageChoosesTheUserAndTheWay) {
  WizardWorld world;
  // WizardWorld::sheet() passes the name with an empty folder, so the folder checked below can
  // only have been filled in by the wizard.
  auto sheet = world.sheet("Lee");
  sheet->show();
  EXPECT_EQ(sheet->windowTitle(), "File Link Wizard");
  EXPECT_EQ(sheet->parentWidget(), nullptr);
  EXPECT_EQ(sheet->currentId(), kStartPageId);
  // QWizard returns the ids in ascending order, not in the order the pages are visited.
  EXPECT_EQ(sheet->pageIds(), QList<int>({kExistingPageId, kNewLinkPageId, kStartPageId, kConfirmPageId}));
  EXPECT_FALSE(sheet->button(QWizard::BackButton)->isVisible());
  EXPECT_EQ(sheet->button(QWizard::NextButton)->text(), "&Next >");
  EXPECT_FALSE(sheet->button(QWizard::FinishButton)->isVisible());
  // The second user matches the name: chosen, with that user's folder current.
  auto* users = control<QComboBox>(sheet.get(), IDC_USER_COMBO);
  EXPECT_EQ(users->count(), 2);
  EXPECT_EQ(users->currentText(), "Lee");
  EXPECT_EQ(filelinker::currentUserFolder(), world.userFolder("Lee"));
  // Another user picked: the current user follows.
  users->setCurrentIndex(0);
  // setCurrentIndex() from code does not emit activated(), which Qt reserves for a choice made by
  // the user, so the test emits it itself.
  emit users->activated(0);
  EXPECT_EQ(filelinker::currentUserName(), "Pat");
  EXPECT_EQ(filelinker::currentUserFolder(), world.userFolder("Pat"));

  // "Modify or remove" leads to page 129, and Back from there to the start page.
  control<QRadioButton>(sheet.get(), IDC_MODIFY_RADIO)->setChecked(true);
  // Next must pick its page from the radio buttons at the moment of the click: the same button
  // leads to page 129 here and to page 130 further down.
  click(*sheet, QWizard::NextButton);
  EXPECT_EQ(sheet->currentId(), kExistingPageId);
  EXPECT_EQ(sheet->button(QWizard::FinishButton)->text(), "&Done");
  EXPECT_EQ(sheet->button(QWizard::BackButton)->text(), "< &Back");
  click(*sheet, QWizard::BackButton);
  EXPECT_EQ(sheet->currentId(), kStartPageId);
  // The choice and the user survive going back.
  EXPECT_TRUE(control<QRadioButton>(sheet.get(), IDC_MODIFY_RADIO)->isChecked());
  EXPECT_EQ(users->currentText(), "Pat");
  // Checking one radio button clears the other in its group, so the earlier "modify" choice no
  // longer counts.
  control<QRadioButton>(sheet.get(), IDC_CREATE_RADIO)->setChecked(true);
  click(*sheet, QWizard::NextButton);
  EXPECT_EQ(sheet->currentId(), kNewLinkPageId);
  EXPECT_FALSE(sheet->button(QWizard::FinishButton)->isVisible());
  testsupport::renderWidget(sheet.get(), "filelink_page130");
  // Going back is only for the picture of the start page, taken after both ways have been tried.
  click(*sheet, QWizard::BackButton);
  testsupport::renderWidget(sheet.get(), "filelink_page139");
}

// The unknown name must not linger: the combo box, the current user's name and the folder all have
// to move to the first entry together.
TEST(WizardStart, AUserNameTheDesktopDoesNotKnowOpensOnTheFirstUser) {
  WizardWorld world;
  auto sheet = world.sheet("Nobody");
  sheet->show();
  EXPECT_EQ(control<QComboBox>(sheet.get(), IDC_USER_COMBO)->currentText(), "Pat");
  EXPECT_EQ(filelinker::currentUserName(), "Pat");
  EXPECT_EQ(filelinker::currentUserFolder(), world.userFolder("Pat"));
}

// Each row gets its own world with the same files and links, so a refusal comes from the row's
// input alone. The expected messages are parts of the full text: for lists.d/README the text
// before the quote shows that the dot in the folder's name is not taken for the start of an
// extension. phones.c and phones.csvx exist on disk, so they are refused for their extension and
// not as missing.
TEST(NewLink, NextRefusesWhatCannotBeLinked) {
  struct Case {
    const char* name;
    QString category;
    QString file;         // relative to the world's root; "" none
    const char* message;  // null: accepted
    // Zero means the focus is not checked for this row.
    int focus = 0;        // the control with the focus after the message
    bool selected = false;
    // Null leaves the world's own categories, Unfiled and Business, which is why "Business" is
    // refused in its row.
    const char* categories = nullptr;  // what the conduit reports instead
  } cases[] = {
      {"no category", "", "lists/phones.csv", "Please enter a category name", IDC_CATEGORY_EDIT},
      {"sixteen application categories", "Friends", "lists/phones.csv",
       "No more than 15 categories are allowed.", IDC_CATEGORY_EDIT, true, "A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P"},
      {"an application category", "Business", "lists/phones.csv", "'Business' is already a category.",
       IDC_CATEGORY_EDIT, true},
      {"the category of an active link", "Phones", "lists/phones.csv", "'Phones' is already a category.",
       IDC_CATEGORY_EDIT, true},
      {"no file", "Friends", "", "'Friends' is not linked to a data file.", IDC_FILE_EDIT},
      {"a name without a dot", "Friends", "lists.d/README",
       "lists.d/README' is not a valid file type for Memo Pad."},
      {"an extension within the filter's", "Friends", "lists/phones.c",
       "'.c' is not a valid file type for Memo Pad."},
      {"an extension longer than the filter's", "Friends", "lists/phones.csvx",
       "'.csvx' is not a valid file type for Memo Pad."},
      {"a missing file", "Friends", "lists/gone.csv", "File or path not found", IDC_FILE_EDIT},
      {"an upper-case extension", "Friends", "lists/LIST.CSV", nullptr},
      {"a removed link's category and a text file", "Old", "lists/notes.txt", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each row: its destructor unsets the conduit's settings, so the sixteen
    // categories of one row do not reach the next.
    WizardWorld world;
    for (const char* file : {"lists/phones.csv", "lists/phones.c", "lists/phones.csvx", "lists/LIST.CSV",
                             "lists/notes.txt", "lists.d/README"})
      world.makeFile(file);
    auto phones = makeLink("Phones");
    // Marked for removal, so its category is free again, while "Phones" is active and blocks its
    // own.
    auto old = makeLink("Old", 0, 1, SubRemoveKeepAll);
    world.writeLinks(world.linksPath(), {phones.get(), old.get()});
    // Comes after the world's constructor, which would otherwise overwrite it with the usual
    // categories.
    if (c.categories) WizardWorld::conduitSays("MEMO", "CATEGORIES", c.categories);
    auto sheet = openOnNewLinkPage(world);
    world.clearCalls();
    // A row without a file must leave the field truly empty, so the world's root is not put in
    // front of it.
    typeNewLink(*sheet, c.category, c.file.isEmpty() ? QString() : world.env().path(c.file));
    testsupport::MessageBoxScript boxes;
    // Has to be queued before the click, because the message box appears while the click is still
    // being handled.
    if (c.message) boxes.expect(c.message);
    click(*sheet, QWizard::NextButton);
    if (!c.message) {
      EXPECT_EQ(sheet->currentId(), kConfirmPageId);
      // An accepted row has shown no box, so there is no first entry for the checks below to read.
      continue;
    }
    EXPECT_EQ(boxes.shown().at(0).caption, "File Link");
    EXPECT_EQ(boxes.shown().at(0).type, platform::MB_OK | platform::MB_ICONEXCLAMATION);
    EXPECT_EQ(sheet->currentId(), kNewLinkPageId);
    // The page's own checks come before the conduit is asked, so refused input never reaches
    // ImportData.
    EXPECT_TRUE(world.calls().filter("ImportData").isEmpty());
    if (c.focus) {
      // focusWidget() gives the child that last took the focus within the sheet, even when the
      // window is not the active one.
      EXPECT_EQ(sheet->focusWidget(), platform::findControl(sheet.get(), c.focus));
    }
    // Compared for each refused row, so rows with false also prove that the category was left
    // unselected.
    EXPECT_EQ(control<QLineEdit>(sheet.get(), IDC_CATEGORY_EDIT)->hasSelectedText(), c.selected);
  }
}

TEST(NewLink, TheCategoryTakesFifteenCharactersAtMost) {
  WizardWorld world;
  auto sheet = openOnNewLinkPage(world);
  auto* category = control<QLineEdit>(sheet.get(), IDC_CATEGORY_EDIT);
  // Sixteen letters are typed; the sixteenth, P, is dropped and the fifteen before it stay.
  QTest::keyClicks(category, "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(category->text(), "ABCDEFGHIJKLMNO");
}

// A logged ImportData line holds the file, a bar and the field order handed to the conduit. The
// order is empty for the first file, so that line ends at the bar.
TEST(NewLink, TheConduitIsAskedForTheFieldOrderOfEachNewCommaSeparatedFileOnce) {
  WizardWorld world;
  const QString phones = world.makeFile("lists/phones.csv");
  // The upper-case extension shows that the comma separated type is recognised whatever its case.
  const QString other = world.makeFile("lists/other.CSV");
  auto sheet = openOnNewLinkPage(world);
  world.clearCalls();
  WizardWorld::conduitSays("MEMO", "MAPPING", "1,0|0,0");
  typeNewLink(*sheet, "Friends", phones);
  click(*sheet, QWizard::NextButton);
  ASSERT_EQ(sheet->currentId(), kConfirmPageId);
  click(*sheet, QWizard::BackButton);
  click(*sheet, QWizard::NextButton);
  // Next was clicked twice with the same file, yet there is one call: going back and forth does
  // not ask again.
  EXPECT_EQ(world.calls(), QStringList({"ImportData " + phones + "|"}));
  EXPECT_EQ(sheet->NewLinkPage()->FieldMapping(), "1,0|0,0");

  // A refusal keeps the page, without a message of the wizard's.
  click(*sheet, QWizard::BackButton);
  // Makes the import fail while the field order from the first file is still the one the page
  // holds.
  WizardWorld::conduitSays("MEMO", "IMPORT", "1");
  typeNewLink(*sheet, "Friends", other);
  click(*sheet, QWizard::NextButton);
  EXPECT_EQ(sheet->currentId(), kNewLinkPageId);
  WizardWorld::conduitSays("MEMO", "IMPORT", "0");
  WizardWorld::conduitSays("MEMO", "MAPPING", "0,0|1,0");
  // The file is unchanged since the refusal, but it has to be asked about again, because only an
  // accepted import settles it.
  click(*sheet, QWizard::NextButton);
  EXPECT_EQ(sheet->currentId(), kConfirmPageId);
  // The conduit saw the field order it had given before.
  EXPECT_EQ(world.calls().mid(1),
            QStringList({"ImportData " + other + "|1,0|0,0", "ImportData " + other + "|1,0|0,0"}));
  // The second answer replaces the first file's order only now that the import has succeeded.
  EXPECT_EQ(sheet->NewLinkPage()->FieldMapping(), "0,0|1,0");
}

TEST(NewLink, TheConfirmPageShowsTheLinkAndResetsItsDefaultsOnEveryVisit) {
  WizardWorld world;
  const QString phones = world.makeFile("lists/phones.csv");
  auto sheet = openOnNewLinkPage(world);
  typeNewLink(*sheet, "Friends", phones);
  // Taken before Next, since the page sets its time on entry. The time must then lie between this
  // moment and the check, both moved back by 86400 seconds.
  const platform::TimeValue before = platform::currentTime();
  click(*sheet, QWizard::NextButton);
  ASSERT_EQ(sheet->currentId(), kConfirmPageId);
  EXPECT_EQ(control<QLabel>(sheet.get(), IDC_USER_TEXT)->text(), "Pat");
  EXPECT_EQ(control<QLabel>(sheet.get(), IDC_APPLICATION_TEXT)->text(), "Memo Pad");
  EXPECT_EQ(control<QLabel>(sheet.get(), IDC_FILE_TEXT)->text(), phones);
  EXPECT_EQ(control<QLabel>(sheet.get(), IDC_CATEGORY_TEXT)->text(), "Friends");
  EXPECT_EQ(sheet->focusWidget(), sheet->button(QWizard::FinishButton));
  EXPECT_FALSE(sheet->button(QWizard::NextButton)->isVisible());
  // A reference to the page's own link, so the checks after the dialog and after Back and Next see
  // its current values.
  const CSubInfo& link = sheet->ConfirmPage()->Link();
  EXPECT_EQ(link.m_nFrequency, SubFreqAutomatic);
  EXPECT_EQ(link.m_bForceUpdate, 1);
  EXPECT_EQ(link.m_bDisabled, 0);
  EXPECT_EQ(link.m_nRemoveMode, SubActive);
  EXPECT_EQ(link.m_strOldCategory, "Friends");
  // The link has no place in the list until Done appends it.
  EXPECT_EQ(link.m_nLinkId, -1);
  // Last updated a day ago: the next Vexlink operation brings the file in.
  EXPECT_GE(link.m_timeLastUpdate, before - 86400);
  EXPECT_LE(link.m_timeLastUpdate, platform::currentTime() - 86400);
  testsupport::renderWidget(sheet.get(), "filelink_page140");

  // A weekly schedule chosen in the Update Frequency dialog...
  testsupport::onNextModal([](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Update Frequency");
    tick(control<QRadioButton>(dialog, IDC_WEEKLY));
    // The box starts checked from the link's force value of 1, so this clears it and the value
    // becomes 0.
    tick(platform::findControl<QCheckBox>(dialog, IDC_FORCE));
    static_cast<platform::Dialog*>(dialog)->accept();
  });
  QTest::mouseClick(control<QPushButton>(sheet.get(), IDC_UPDATE_FREQUENCY), Qt::LeftButton);
  EXPECT_EQ(link.m_nFrequency, SubFreqWeekly);
  EXPECT_EQ(link.m_bForceUpdate, 0);
  // ... is gone after Back and Next.
  click(*sheet, QWizard::BackButton);
  // QWizard prepares a page again each time Next leads to it, and that is when the defaults
  // return.
  click(*sheet, QWizard::NextButton);
  EXPECT_EQ(link.m_nFrequency, SubFreqAutomatic);
  EXPECT_EQ(link.m_bForceUpdate, 1);
}

TEST(NewLink, DoneAppendsTheLinkToTheApplicationsLinksAndTellsTheConduit) {
  using filelinker_test::classReference;
  using filelinker_test::newClassTag;
  using filelinker_test::StoredLink;
  WizardWorld world;
  const QString phones = world.makeFile("lists/phones.csv");
  auto kept = makeLink("Phones", SubFreqDaily);
  // Puts the link on disk and leaves the process's list empty, so Done can get "Phones" only from
  // the file.
  world.writeLinks(world.linksPath(), {kept.get()});
  auto sheet = openOnNewLinkPage(world);
  WizardWorld::conduitSays("MEMO", "MAPPING", "1,0|0,0");
  typeNewLink(*sheet, "Friends", phones);
  click(*sheet, QWizard::NextButton);
  // Another application's list is what the process holds when Done is pressed.
  SubLoadInfo(world.env().path("none"));
  // Drops the calls made on the way to the last page, so the list at the end holds only what Done
  // caused.
  world.clearCalls();
  click(*sheet, QWizard::FinishButton);
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_EQ(sheet->result(), QDialog::Accepted);

  // The expected file is put together field by field instead of with SubSaveInfo, so a mistake in
  // saving cannot hide in the expectation. Fields not set here keep StoredLink's defaults.
  StoredLink first;
  first.category = "Phones";
  first.oldCategory = "Phones";
  first.frequency = SubFreqDaily;
  first.disabled = 0;
  // The time and the path below are the ones makeLink() gives a link named "Phones".
  first.lastUpdate = 946900800;
  first.filePath = "/lists/phones.csv";
  StoredLink added;
  added.category = "Friends";
  added.oldCategory = "Friends";
  // Depends on the clock, so it is taken from the page; the previous test checks its range.
  added.lastUpdate = uint32_t(sheet->ConfirmPage()->Link().m_timeLastUpdate);
  added.filePath = phones.toUtf8();
  added.mapping = "1,0|0,0";
  added.force = 1;
  added.disabled = 0;
  // The layout is a 16-bit count of 2, then the links. The first carries the full class tag and
  // the second only refers back to it.
  const QByteArray expected = filelinker_test::Bytes()
                                  .u16(2)
                                  .raw(newClassTag())
                                  .raw(first.bytes())
                                  .raw(classReference())
                                  .raw(added.bytes())
                                  .data;
  // Compared as hex so that a mismatch prints readably.
  EXPECT_EQ(WizardWorld::readBytes(world.linksPath()).toHex(), expected.toHex());
  EXPECT_EQ(world.calls(), QStringList({"UpdateTables " + world.userFolder() + "/Memo/"}));
}

// One sheet goes through three attempts: a damaged file, a folder that refuses writes, and a good
// one. After a failure the sheet must stay usable, since the last attempt is made without typing
// the link again.
TEST(NewLink, DoneNeverWritesOverLinksItCouldNotReadOrSave) {
  WizardWorld world;
  const QString phones = world.makeFile("lists/phones.csv");
  auto first = makeLink("Phones");
  auto second = makeLink("Family");
  world.writeLinks(world.linksPath(), {first.get(), second.get()});
  // The good bytes serve three times: cut short for the damage, put back afterwards, and compared
  // after the failed save.
  const QByteArray whole = WizardWorld::readBytes(world.linksPath());
  auto sheet = openOnNewLinkPage(world);
  typeNewLink(*sheet, "Friends", phones);
  click(*sheet, QWizard::NextButton);
  ASSERT_EQ(sheet->currentId(), kConfirmPageId);

  // Damaged after its first link: the links after the damage stay on disk.
  world.makeFile("desktop/Pat/Memo/Subsc.dat", whole.left(whole.size() - 3));
  // Read back before Done is clicked, so any write by Done would show as a difference.
  const QByteArray damaged = WizardWorld::readBytes(world.linksPath());
  world.clearCalls();
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect("could not be read");
    click(*sheet, QWizard::FinishButton);
    EXPECT_TRUE(boxes.shown().at(0).text.contains(QDir::toNativeSeparators(world.linksPath())));
  }
  EXPECT_EQ(WizardWorld::readBytes(world.linksPath()), damaged);
  EXPECT_EQ(sheet->currentId(), kConfirmPageId);
  EXPECT_TRUE(sheet->isVisible());
  // The conduit is told to update its tables only after a successful save.
  EXPECT_TRUE(world.calls().isEmpty());

  // A folder that takes no writes: the file stays as it was, and the conduit hears nothing.
  world.makeFile("desktop/Pat/Memo/Subsc.dat", whole);
  // Reading and entering the folder stay allowed, so loading the links still works and the failure
  // comes from saving.
  QFile::setPermissions(world.userFolder() + "/Memo", QFile::ReadOwner | QFile::ExeOwner);
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect("could not be saved to " + QDir::toNativeSeparators(world.linksPath()));
    testsupport::FileSizeLimit full(16);  // for a test run as root, whom permissions do not stop
    click(*sheet, QWizard::FinishButton);
  }
  // Write access must return before the last Done. The size limit has already ended with the block
  // above.
  QFile::setPermissions(world.userFolder() + "/Memo", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_EQ(WizardWorld::readBytes(world.linksPath()), whole);
  EXPECT_EQ(sheet->currentId(), kConfirmPageId);
  EXPECT_TRUE(world.calls().isEmpty());

  // Mended, Done saves all three.
  click(*sheet, QWizard::FinishButton);
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_EQ(SubLoadInfo(world.linksPath()), 0);
  CSubInfo link;
  EXPECT_EQ(SubFindInfo("Family", &link), 1);
  // Phones is at 0 and Family at 1, so the new link comes last, at 2.
  EXPECT_EQ(SubFindInfo("Friends", &link), 2);
}

// The same conduit failure gives different messages depending on whether the application's data
// file exists. The three parts share one world, so each must undo the settings of the part before.
TEST(NewLink, AConduitThatFailsIsExplainedByTheApplicationsData) {
  WizardWorld world;
  const QString phones = world.makeFile("lists/phones.csv");
  // The conduit fails to configure while the data exists: said so, the page stays.
  WizardWorld::conduitSays("MEMO", "CONFIGURE", "1");
  {
    auto sheet = world.sheet();
    sheet->show();
    testsupport::MessageBoxScript boxes;
    boxes.expect("Error accessing conduit information.");
    click(*sheet, QWizard::NextButton);
    // The wizard has already moved on to page 130 when the failure is reported, and it is not sent
    // back.
    EXPECT_EQ(sheet->currentId(), kNewLinkPageId);
    EXPECT_TRUE(sheet->isVisible());
  }

  // UpdateTables failing after the link was saved is explained the same way.
  WizardWorld::conduitSays("MEMO", "CONFIGURE", "0");
  // Only the step after saving fails, so the sheet still closes and the links file can be loaded.
  WizardWorld::conduitSays("MEMO", "UPDATE", "5");
  {
    auto sheet = openOnNewLinkPage(world);
    typeNewLink(*sheet, "Friends", phones);
    click(*sheet, QWizard::NextButton);
    testsupport::MessageBoxScript boxes;
    boxes.expect("Error accessing conduit information.");
    click(*sheet, QWizard::FinishButton);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(SubLoadInfo(world.linksPath()), 0);
  }

  // Without the application's data file the wizard ends as cancelled.
  QFile::remove(world.userFolder() + "/Memo/MEMO.DAT");
  WizardWorld::conduitSays("MEMO", "CONFIGURE", "1");
  auto sheet = world.sheet();
  sheet->show();
  testsupport::MessageBoxScript boxes;
  boxes.expect("There is no desktop data available for this user.");
  click(*sheet, QWizard::NextButton);
  // Delivers what was posted during the click, so a close queued there has happened before the
  // checks.
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_EQ(sheet->result(), QDialog::Rejected);
}
