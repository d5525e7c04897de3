// Page 129 and its dialogs: the active links of every application in order, Remove with
// its question and removal modes, Modify with its checks, and what is saved, told to the
// conduit and shown when a save fails.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "binding.h"
#include "controls.h"
#include "existingpage.h"
#include "filelinker/filelinker.h"
#include "ids.h"
#include "listbox.h"
#include "platform/localtime.h"
#include "platform/ui/dialog.h"
#include "testsupport/filesizelimit.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"
#include "testsupport/zoneguard.h"
#include "wizardworld.h"

using namespace filelinker::wizard;
using wizardtest::control;
using wizardtest::makeLink;
using wizardtest::tick;
using wizardtest::WizardWorld;

namespace {

// Gives each test two link files on disk and a wizard to work on them. open() walks there through
// the start page as a user would; the tests then act on the controls, read the page with rows()
// and check the disk with stored() or the raw bytes.
class ExistingLinks : public ::testing::Test {
 protected:
  // Memo: Phones (daily), a removed link, Family (switched off, weekly); Address: Clients
  // (monthly).
  void SetUp() override {
    auto phones = makeLink("Phones", SubFreqDaily);
    // Stands between the two active links, so row and place in the file differ: Family is row 1 of
    // the list but the third link stored.
    auto removed = makeLink("Gone", SubFreqDaily, 1, SubRemoveKeepAll);
    auto family = makeLink("Family", SubFreqWeekly, 1);
    auto clients = makeLink("Clients", SubFreqMonthly);
    // Each link gets a file that exists, such as lists/phones.csv for Phones, so the file check
    // has something to find.
    for (CSubInfo* link : {phones.get(), removed.get(), family.get(), clients.get()})
      link->m_strFilePath = world.makeFile("lists/" + link->m_strCategory.toLower() + ".csv");
    // The file the rename test switches to, which is not comma-separated.
    world.makeFile("lists/phones.txt");
    world.writeLinks(world.linksPath(), {phones.get(), removed.get(), family.get()});
    world.writeLinks(world.linksPath("Address"), {clients.get()});
  }

  // The wizard on page 129.
  void open() {
    sheet = world.sheet();
    sheet->show();
    // The start page's nextId() reads this button when Next is pressed, so it has to be set first.
    control<QRadioButton>(sheet.get(), IDC_MODIFY_RADIO)->setChecked(true);
    QTest::mouseClick(sheet->button(QWizard::NextButton), Qt::LeftButton);
    ASSERT_EQ(sheet->currentId(), kExistingPageId);
    page = sheet->ExistingPage();
    list = page->ListBox();
    // Calls made on the way to the page are dropped, so that a test sees only what its own actions
    // cause.
    world.clearCalls();
  }
  QStringList rows() const {
    QStringList out;
    // One text per row, such as Phones|Memo Pad|Daily. It comes from the page's own rows; the list
    // widget is checked apart from them.
    for (const LinkRow& row : page->Rows()) out << row.category + '|' + row.application + '|' + row.frequency;
    return out;
  }
  void press(int id) { QTest::mouseClick(control<QPushButton>(sheet.get(), id), Qt::LeftButton); }
  // The stored link of that category in the application's file.
  static bool stored(const QString& path, const QString& category, CSubInfo* link) {
    // Loading first makes the answer come from the disk and not from what the page left in the
    // store. It also replaces the links the store held until then.
    return SubLoadInfo(path) == 0 && SubFindInfo(category, link) >= 0;
  }

  // Declared before the sheet and so destroyed after it: the pages go while the world they work in
  // still stands. page and list belong to the sheet.
  WizardWorld world{true};
  std::unique_ptr<CFLnkWizardSheet> sheet;
  CFLnkExistingPage* page = nullptr;
  CFLnkListBox* list = nullptr;
};

// Answers the Modify dialog: what `edit` does to it, then OK.
void modifyWith(std::function<void(platform::Dialog*)> edit) {
  // edit is moved into the handler because this function returns before the dialog opens. What the
  // caller captured by reference must live until the click that opens it.
  testsupport::onNextModal([edit = std::move(edit)](QWidget* window) {
    auto* dialog = static_cast<platform::Dialog*>(window);
    ASSERT_EQ(dialog->templateId(), uint32_t(kModifyDialogId));
    edit(dialog);
    dialog->accept();
  });
}

}  // namespace

TEST_F(ExistingLinks, ListsTheActiveLinksOfEveryApplicationInOrder) {
  open();
  // Applications follow one another, each with its links in file order. Gone is left out as
  // removed, and Family shows Disabled in place of its weekly frequency.
  EXPECT_EQ(rows(), QStringList({"Phones|Memo Pad|Daily", "Family|Memo Pad|Disabled",
                                 "Clients|Address Book|Monthly"}));
  EXPECT_EQ(list->count(), 3);
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_TRUE(control<QPushButton>(sheet.get(), IDC_MODIFY)->isEnabled());
  // The sheet sets this on each change to the page, so Enter opens the chosen link instead of
  // ending the wizard.
  EXPECT_TRUE(control<QPushButton>(sheet.get(), IDC_MODIFY)->isDefault());
  EXPECT_FALSE(qobject_cast<QPushButton*>(sheet->button(QWizard::FinishButton))->isDefault());
  // The column labels stand at a third and two thirds of the list.
  const int listLeft = list->mapTo(sheet.get(), QPoint()).x();
  // Label and list are both measured from the sheet, since their own positions may count from
  // different parents. In a list 300 wide the labels would stand at 100 and 200 from its left
  // edge.
  EXPECT_EQ(control<QLabel>(sheet.get(), IDC_APPLICATION_LABEL)->mapTo(sheet.get(), QPoint()).x(),
            listLeft + list->width() / 3);
  EXPECT_EQ(control<QLabel>(sheet.get(), IDC_FREQUENCY_LABEL)->mapTo(sheet.get(), QPoint()).x(),
            listLeft + 2 * list->width() / 3);
  // The rows are drawn in the list's thirds; the selected one in the highlight colour.
  const QImage picture = testsupport::renderWidget(sheet.get(), "filelink_page129");
  const QRect first = list->visualItemRect(list->item(0));
  const QRect second = list->visualItemRect(list->item(1));
  // Item rectangles count from the viewport, the picture from the sheet; the offset joins the two.
  const QPoint offset = list->viewport()->mapTo(sheet.get(), QPoint());
  // Four pixels from the right end, so the highlight has to reach across the row and not only
  // behind the text.
  EXPECT_EQ(picture.pixelColor(offset + QPoint(first.right() - 4, first.center().y())),
            list->palette().color(QPalette::Highlight));
  EXPECT_EQ(picture.pixelColor(offset + QPoint(second.right() - 4, second.center().y())),
            list->palette().color(QPalette::Base));

  // A list that does not load whole shows nothing of its application.
  const QByteArray memo = WizardWorld::readBytes(world.linksPath());
  // Two bytes are missing at the end, in the last link. Phones lies before the cut and still has
  // to vanish, so an application's list is shown whole or not at all.
  world.makeFile("desktop/Pat/Memo/Subsc.dat", memo.left(memo.size() - 2));
  // Going back and forward again makes the page read the files anew.
  QTest::mouseClick(sheet->button(QWizard::BackButton), Qt::LeftButton);
  QTest::mouseClick(sheet->button(QWizard::NextButton), Qt::LeftButton);
  EXPECT_EQ(rows(), QStringList({"Clients|Address Book|Monthly"}));
}

// Goes through the ways out in turn: Cancel in the dialog, No to the question, then Yes. Only the
// last may touch the file or reach the conduit.
TEST_F(ExistingLinks, RemoveAsksTwiceThenSavesAndTellsTheConduit) {
  open();
  list->setCurrentRow(1);
  // Cancel in the dialog, then No to the question: nothing changes, the row stays chosen.
  testsupport::onNextModal([](QWidget* dialog) { static_cast<platform::Dialog*>(dialog)->reject(); });
  // The dialog is cancelled here, and no message box is expected: the question belongs to OK
  // alone.
  press(IDC_REMOVE);
  testsupport::onNextModal([](QWidget* dialog) {
    EXPECT_TRUE(control<QLabel>(dialog, IDC_REMOVE_TEXT)
                    ->text()
                    .startsWith("The following procedure will permanently remove the link to the category "
                                "named ' Family '."));
    EXPECT_TRUE(control<QRadioButton>(dialog, IDC_KEEP_ALL)->isChecked());
    testsupport::renderWidget(dialog, "filelink_dialog132");
    static_cast<platform::Dialog*>(dialog)->accept();
  });
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect("Are you sure you want to remove the link?", platform::IDNO);
    press(IDC_REMOVE);
    // The mask leaves only the kind of buttons, so the icon is not part of the check.
    EXPECT_EQ(boxes.shown().at(0).type & platform::MB_TYPEMASK, platform::MB_YESNO);
  }
  EXPECT_EQ(list->currentRow(), 1);
  CSubInfo link;
  ASSERT_TRUE(stored(world.linksPath(), "Family", &link));
  // Neither Cancel nor No may be told to the conduit.
  EXPECT_TRUE(world.calls().isEmpty());

  // Yes, deleting the category and its records.
  testsupport::onNextModal([](QWidget* dialog) {
    control<QRadioButton>(dialog, IDC_DELETE_ALL)->setChecked(true);
    static_cast<platform::Dialog*>(dialog)->accept();
  });
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect("Are you sure you want to remove the link?", platform::IDYES);
    press(IDC_REMOVE);
  }
  EXPECT_EQ(rows(), QStringList({"Phones|Memo Pad|Daily", "Clients|Address Book|Monthly"}));
  EXPECT_EQ(list->count(), 2);
  EXPECT_EQ(list->currentRow(), 0);
  // SubFindInfo() passes removed links by, though the record is still in the file, as the walk
  // below shows.
  EXPECT_FALSE(stored(world.linksPath(), "Family", &link));
  ASSERT_EQ(SubLoadInfo(world.linksPath()), 0);
  CSubInfo removed;
  // With 1 the walk takes in removed links too: Phones, then Gone, then Family, which has kept its
  // place as the third.
  ASSERT_EQ(SubGetFirstSubscription(&removed, 1), 0);
  ASSERT_EQ(SubGetNextSubscription(&removed, 1), 0);
  ASSERT_EQ(SubGetNextSubscription(&removed, 1), 0);
  EXPECT_EQ(removed.m_strCategory, "Family");
  EXPECT_EQ(removed.m_nRemoveMode, SubRemoveDeleteAll);
  // Family was switched off before, and the removal leaves that as it was.
  EXPECT_EQ(removed.m_bDisabled, 1);
  // Just one call, with Memo's folder; Address Book had no change and hears nothing.
  EXPECT_EQ(world.calls(), QStringList({"UpdateTables " + world.userFolder() + "/Memo/"}));

  // The last rows go: Modify and Remove are off and Done has the focus.
  for (int i = 0; i < 2; ++i) {
    testsupport::onNextModal([](QWidget* dialog) { static_cast<platform::Dialog*>(dialog)->accept(); });
    testsupport::MessageBoxScript boxes;
    boxes.expect("Are you sure", platform::IDYES);
    press(IDC_REMOVE);
  }
  EXPECT_TRUE(page->Rows().empty());
  EXPECT_EQ(list->count(), 0);
  EXPECT_FALSE(control<QPushButton>(sheet.get(), IDC_MODIFY)->isEnabled());
  EXPECT_FALSE(control<QPushButton>(sheet.get(), IDC_REMOVE)->isEnabled());
  // The button just pressed is now disabled, so the focus has to move on to one that still works.
  EXPECT_EQ(sheet->focusWidget(), sheet->button(QWizard::FinishButton));
}

TEST_F(ExistingLinks, ARemovalThatCannotBeSavedLeavesTheFileAndShowsWhatIsOnDisk) {
  open();
  const QByteArray before = WizardWorld::readBytes(world.linksPath());
  testsupport::onNextModal([](QWidget* dialog) { static_cast<platform::Dialog*>(dialog)->accept(); });
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect("Are you sure", platform::IDYES);
    // The boxes come in this order: first the question, then the failed save.
    boxes.expect("could not be saved to " + QDir::toNativeSeparators(world.linksPath()));
    // Sixteen bytes are too few for the link list, so the save fails. The limit ends with this
    // block, before the file is read back.
    testsupport::FileSizeLimit full(16);
    press(IDC_REMOVE);
  }
  // Comparing the bytes would also show a file that was cut short or half written.
  EXPECT_EQ(WizardWorld::readBytes(world.linksPath()), before);
  // Phones is back in its place, since after a failed save the page shows the links as they are on
  // disk.
  EXPECT_EQ(rows(), QStringList({"Phones|Memo Pad|Daily", "Family|Memo Pad|Disabled",
                                 "Clients|Address Book|Monthly"}));
  EXPECT_TRUE(world.calls().isEmpty());
}

TEST_F(ExistingLinks, ModifyChecksTheNewNameAndSavesEvenAnUnchangedLink) {
  // Bytes after the last link, which readers pass by and a save leaves out.
  QFile file(world.linksPath());
  ASSERT_TRUE(file.open(QIODevice::Append));
  file.write("unsaved");
  file.close();
  open();
  // A double-click opens the dialog; a rename to another link's category is refused,
  // its own name is no rename.
  modifyWith([](platform::Dialog* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Modify Link Settings");
    auto* category = control<QLineEdit>(dialog, IDC_CATEGORY_EDIT);
    EXPECT_EQ(category->text(), "Phones");
    EXPECT_EQ(category->maxLength(), 15);
    EXPECT_TRUE(control<QLineEdit>(dialog, IDC_FILE_EDIT)->text().endsWith("lists/phones.csv"));
    EXPECT_TRUE(control<QPushButton>(dialog, IDC_CHANGE_MAPPING)->isEnabled());
    testsupport::renderWidget(dialog, "filelink_dialog141");
    category->setText("Family");
    // The script covers the refused OK just below; the second OK comes from modifyWith() and must
    // pass without a box.
    testsupport::MessageBoxScript boxes;
    boxes.expect("'Family' is already a category.");
    dialog->accept();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(category->selectedText(), "Family");
    // Its own name again, which must not count as a duplicate of itself.
    category->setText("Phones");
  });
  const QPoint row = list->visualItemRect(list->item(0)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
  // The added bytes serve as a mark: they are gone, so the file was written although the link did
  // not change.
  EXPECT_FALSE(WizardWorld::readBytes(world.linksPath()).endsWith("unsaved"));
  CSubInfo link;
  ASSERT_TRUE(stored(world.linksPath(), "Phones", &link));
  EXPECT_EQ(link.m_bRenamed, 0);
  // The conduit is asked for its settings and then told of the saved link. ImportData is absent,
  // because the path stayed the same.
  EXPECT_EQ(world.calls(), QStringList({"ConfigureSubscription " + world.userFolder() + "/Memo/|MEMO.DAT",
                                        "UpdateTables " + world.userFolder() + "/Memo/"}));
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_FALSE(filelinker::conduitLoaded());

  // A rename keeps the old name for the conduit; a text file has no field order.
  world.clearCalls();
  const QString text = world.env().path("lists/phones.txt");
  modifyWith([&text](platform::Dialog* dialog) {
    control<QLineEdit>(dialog, IDC_CATEGORY_EDIT)->setText("Numbers");
    control<QLineEdit>(dialog, IDC_FILE_EDIT)->setText(text);
    EXPECT_FALSE(control<QPushButton>(dialog, IDC_CHANGE_MAPPING)->isEnabled());
  });
  QTest::mouseClick(control<QPushButton>(sheet.get(), IDC_MODIFY), Qt::LeftButton);
  ASSERT_TRUE(stored(world.linksPath(), "Numbers", &link));
  EXPECT_EQ(link.m_bRenamed, 1);
  // The old name is stored with the link, so the conduit can still find the category under it.
  EXPECT_EQ(link.m_strOldCategory, "Phones");
  EXPECT_EQ(link.m_strFilePath, text);
  EXPECT_EQ(rows().at(0), "Numbers|Memo Pad|Daily");
  // The page's rows and the list widget hold the name separately, so both are checked.
  EXPECT_EQ(list->item(0)->text(), "Numbers");
  EXPECT_TRUE(world.calls().filter("ImportData").isEmpty());
}

TEST_F(ExistingLinks, ModifyAsksTheConduitForTheFieldOrderOfACommaSeparatedFile) {
  open();
  // Row 2 is Clients, the link of Address Book, so the answers below are set for that conduit.
  list->setCurrentRow(2);
  const QString phones = world.env().path("lists/phones.csv");
  WizardWorld::conduitSays("ADDR", "MAPPING", "2,0|0,1");
  modifyWith([&](platform::Dialog* dialog) {
    auto* mapping = control<QPushButton>(dialog, IDC_CHANGE_MAPPING);
    // Change Mapping asks for the order of the file as it stands.
    QTest::mouseClick(mapping, Qt::LeftButton);
    EXPECT_EQ(world.calls().filter("ImportData"),
              QStringList({"ImportData " + world.env().path("lists/clients.csv") + "|"}));
    // A refused new file keeps the dialog open.
    WizardWorld::conduitSays("ADDR", "IMPORT", "1");
    // A new path makes OK ask the conduit again; its answer of 1 is a refusal, and the dialog has
    // to stay open.
    control<QLineEdit>(dialog, IDC_FILE_EDIT)->setText(phones);
    dialog->accept();
    EXPECT_TRUE(dialog->isVisible());
    WizardWorld::conduitSays("ADDR", "IMPORT", "0");
    WizardWorld::conduitSays("ADDR", "MAPPING", "1,0|0,0");
  });
  QTest::mouseClick(control<QPushButton>(sheet.get(), IDC_MODIFY), Qt::LeftButton);
  CSubInfo link;
  ASSERT_TRUE(stored(world.linksPath("Address"), "Clients", &link));
  EXPECT_EQ(link.m_strFilePath, phones);
  // The answer to the final OK, not the 2,0|0,1 that Change Mapping brought earlier.
  EXPECT_EQ(link.m_strFieldMapping, "1,0|0,0");
  // One call from Change Mapping, one from the refused OK and one from the accepted OK.
  EXPECT_EQ(world.calls().filter("ImportData").size(), 3);
}

TEST_F(ExistingLinks, TheFrequencyOfAWeeklyLinkCountsFromItsLastUpdate) {
  testsupport::ZoneGuard zone("Europe/Berlin");
  open();
  list->setCurrentRow(1);  // Family: weekly, switched off, last updated Monday 2000-01-03
  modifyWith([](platform::Dialog* dialog) {
    // Set from inside the Modify dialog's handler, since the second dialog opens on top of the
    // first; it has to be waiting before the button is clicked.
    testsupport::onNextModal([](QWidget* frequency) {
      // Counted from Monday the 3rd, the next Sunday is the 9th. The date is shown although the
      // link is switched off.
      EXPECT_EQ(control<QLabel>(frequency, IDC_NEXT_UPDATE)->text(), " Sunday, January 09, 2000");
      // The name as just typed in the Modify dialog, not the stored one, which is still Family.
      EXPECT_EQ(control<QLabel>(frequency, IDC_CATEGORY_NAME)->text(), "Kin");
      EXPECT_TRUE(control<QRadioButton>(frequency, IDC_WEEKLY)->isChecked());
      // A switched-off link keeps its frequency, but the button cannot be changed until the box is
      // cleared.
      EXPECT_FALSE(control<QRadioButton>(frequency, IDC_WEEKLY)->isEnabled());
      tick(control<QCheckBox>(frequency, IDC_DISABLE));
      static_cast<platform::Dialog*>(frequency)->accept();
    });
    control<QLineEdit>(dialog, IDC_CATEGORY_EDIT)->setText("Kin");
    QTest::mouseClick(control<QPushButton>(dialog, IDC_MODIFY_FREQUENCY), Qt::LeftButton);
  });
  QTest::mouseClick(control<QPushButton>(sheet.get(), IDC_MODIFY), Qt::LeftButton);
  // Clearing the box was enough to turn Disabled into Weekly; the frequency itself was not
  // touched.
  EXPECT_EQ(rows().at(1), "Kin|Memo Pad|Weekly");
}

TEST_F(ExistingLinks, AChangeThatCannotBeSavedLeavesTheFileAndShowsWhatIsOnDisk) {
  open();
  const QByteArray before = WizardWorld::readBytes(world.linksPath());
  modifyWith(
      [](platform::Dialog* dialog) { control<QLineEdit>(dialog, IDC_CATEGORY_EDIT)->setText("Numbers"); });
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect("could not be saved to " + QDir::toNativeSeparators(world.linksPath()));
    // Set before the click, because both the dialog and the save run inside it.
    testsupport::FileSizeLimit full(16);
    QTest::mouseClick(control<QPushButton>(sheet.get(), IDC_MODIFY), Qt::LeftButton);
  }
  EXPECT_EQ(WizardWorld::readBytes(world.linksPath()), before);
  // The new name is dropped from the page as well, so the row agrees with the file again.
  EXPECT_EQ(rows().at(0), "Phones|Memo Pad|Daily");
  // Filtered, because opening the dialog already asks the conduit for its settings; only the
  // notice of a change must be missing.
  EXPECT_TRUE(world.calls().filter("UpdateTables").isEmpty());
  // The conduit has to be released after a failed save too.
  EXPECT_FALSE(filelinker::conduitLoaded());
}
