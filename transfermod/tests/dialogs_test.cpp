// The export and import field dialogs, the export file dialog and the small dialogs,
// driven as a user would.
#include "uitest.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include "orvocmn/orvocmn.h"
#include "rectables/memo.h"
#include "testsupport/filesizelimit.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"
#include "testsupport/testenv.h"
#include "testsupport/zoneguard.h"
#include "transfermod/expfiledialog.h"
#include "transfermod/expflds.h"
#include "transfermod/fieldlist.h"
#include "transfermod/fields.h"
#include "transfermod/impflds.h"
#include "transfermod/importorder.h"
#include "transfermod/progressdlg.h"

using namespace transfertest;
using namespace rectables;

namespace {

// Drives transfermod's dialogs with simulated clicks, drags and key presses, then checks the
// labels shown, the bytes exported, the records imported and the settings stored. An export test
// fills a memo table and opens a dialog on it. An import test goes through ImportSetup, which
// writes a source file into the test environment and opens the dialog over that file and a table
// without records. Answers to message boxes and handlers for modal dialogs have to be set up
// before the click or DoModal that raises them, because a modal call does not return until it is
// closed.
void fillMemos(CMemoTable& table, const QStringList& memos) {
  CMemoRecord rec(table);
  for (const QString& m : memos) {
    // The append leaves rec on the new blank row, so SetMemo fills that row and no save call
    // follows. The two calls have to stay in this order for each memo.
    table.AppendBlankRecord(rec);
    rec.SetMemo(m);
  }
}

// The assertion inside is fatal for this helper alone: after a missing button it returns here, and
// the calling test still goes on to its later checks.
void press(platform::Dialog& dialog, int id) {
  auto* button = dialog.item<QAbstractButton>(id);
  ASSERT_NE(button, nullptr) << id;
  QTest::mouseClick(button, Qt::LeftButton);
}

// The empty last argument is the fallback, so a setting that was never written comes back as an
// empty string. The zeroed buffer keeps a shorter value terminated.
QString storedOrder(const char* section, const char* name) {
  char buffer[300] = {};
  uint32_t size = sizeof buffer;
  CmnReadSettingString(section, name, buffer, &size, "");
  return QString::fromUtf8(buffer);
}

// The memo import dialog over a source file.
struct ImportSetup {
  // env is declared before source because members are initialised in declaration order and
  // source's path is built from env. Destruction runs in reverse, so env also outlasts the table.
  testsupport::TestEnvironment env;
  CMemoTable table;
  QString source;
  ImpError result = IMP_SUCCESS;

  explicit ImportSetup(const QByteArray& bytes) : source(env.path("memos.csv")) { writeFile(source, bytes); }
  // The dialog is given the addresses of source and table, so the ImportSetup has to outlive it;
  // the tests declare the dialog after s, which destroys it first. Its constructor already reports
  // the load through result, hence the check before Create.
  std::unique_ptr<CImpFlds> open() {
    auto dialog =
        std::make_unique<CImpFlds>(nullptr, FORMAT_CSV, nullptr, &source, &table, kAllCategories, result);
    EXPECT_EQ(result, IMP_SUCCESS) << dialog->errorText().toStdString();
    EXPECT_TRUE(dialog->Create());
    // Active, so that focus moves as it does for a user.
    QApplication::setActiveWindow(dialog.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    return dialog;
  }
};

QString text(platform::Dialog& dialog, int id) { return dialog.item<QLabel>(id)->text(); }

}  // namespace

// ---------------------------------------------------------------- export

TEST(ExportFieldsDialog, UncheckDragAndOkWriteTheFile) {
  testsupport::TestEnvironment env;
  CMemoTable table;
  fillMemos(table, {"first", "second"});
  const QString path = env.path("memos.csv");
  CExpFlds dialog(nullptr, FORMAT_CSV, &path, &table);
  ASSERT_TRUE(dialog.Create());
  CFieldList* list = dialog.FieldList();
  EXPECT_EQ(list, dialog.item<CFieldList>(CExpFlds::kFieldListId));
  EXPECT_EQ(rows(list), (QStringList{"Memo", "Private", "Category"}));
  click(list, 1, kCheck);  // leave out Private
  // A drag swaps two rows instead of inserting one. Taking row 2 to row 0 turns Memo, Private,
  // Category into Category, Private, Memo, where an insert would have given Category, Memo,
  // Private.
  drag(list, {rowPoint(list, 2, kLabel), rowPoint(list, 0, kLabel)});
  EXPECT_EQ(rows(list), (QStringList{"Category", "Private", "Memo"}));
  testsupport::renderWidget(&dialog, "transfermod_export_fields_4015");

  testsupport::MessageBoxScript boxes;
  boxes.expect("Export complete.");
  press(dialog, platform::IDOK);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), platform::IDOK);
  // Columns follow the rows from top to bottom and the unchecked Private row is skipped, which
  // leaves two columns. A memo without a category is written as "Unfiled".
  EXPECT_EQ(readFile(path), QByteArray("\"Unfiled\",\"first\"\r\n\"Unfiled\",\"second\"\r\n"));
  EXPECT_EQ(dialog.Fields(), nullptr);  // the fields go with the dialog's end
}

TEST(ExportFieldsDialog, AFailedWriteSaysSoAndKeepsTheOldFile) {
  testsupport::TestEnvironment env;
  CMemoTable table;
  // Forty memos of 500 characters need at least 20,000 bytes of output, far more than the 2048
  // allowed below, so the write is bound to hit the limit.
  fillMemos(table, QStringList(40, QString(500, QChar('x'))));
  const QString path = env.path("memos.csv");
  writeFile(path, "the old export");
  QString message;
  // A result of 1 lets the export go ahead. Asking must not empty or change an existing file,
  // since the user can still cancel and the write can still fail.
  ASSERT_EQ(CExpFlds::CanOpenExportFile(FORMAT_CSV, path, message), 1);
  EXPECT_EQ(readFile(path), QByteArray("the old export"));
  CExpFlds dialog(nullptr, FORMAT_CSV, &path, &table);
  ASSERT_TRUE(dialog.Create());
  testsupport::MessageBoxScript boxes;
  boxes.expect("Export error: Cannot write " + path);
  {
    // The limit lasts for this block, so it covers the write that the OK click starts and then
    // ends. If it did not take hold, the export would succeed and prove nothing, hence the check
    // on active().
    testsupport::FileSizeLimit limit(2048);
    ASSERT_TRUE(limit.active());
    press(dialog, platform::IDOK);
  }
  EXPECT_EQ(readFile(path), QByteArray("the old export"));
}

TEST(ExportFieldsDialog, CancelLeavesTheFileAsItWas) {
  testsupport::TestEnvironment env;
  CMemoTable table;
  fillMemos(table, {"first"});
  const QString path = env.path("memos.csv");
  writeFile(path, "keep me");
  QString message;
  ASSERT_EQ(CExpFlds::CanOpenExportFile(FORMAT_CSV, path, message), 1);
  {
    CExpFlds dialog(nullptr, FORMAT_CSV, &path, &table);
    testsupport::onNextModal([](QWidget* modal) {
      QTest::mouseClick(static_cast<platform::Dialog*>(modal)->item<QPushButton>(platform::IDCANCEL),
                        Qt::LeftButton);
    });
    EXPECT_EQ(dialog.DoModal(), platform::IDCANCEL);
  }
  EXPECT_EQ(readFile(path), QByteArray("keep me"));
}

// ---------------------------------------------------------------- import

TEST(ImportFieldsDialog, ScansRecordsWithButtonsAndArrowKeys) {
  // The records have 3, 2 and 4 columns, so stepping through them shows both lists adapting:
  // record 2 gets an empty data row to match the three fields, and record 3 gets an empty field
  // row beside its extra column.
  ImportSetup s("one,0,Work\ntwo,1\nthree,0,Home,extra\n");
  auto dialog = s.open();
  EXPECT_EQ(text(*dialog, CImpFlds::kFileNameId), QString("\"memos.csv\""));
  EXPECT_EQ(text(*dialog, CImpFlds::kRecordLabelId), QString("Record 1"));
  EXPECT_EQ(rows(dialog->DataList()), (QStringList{"one", "0", "Work"}));
  EXPECT_EQ(rows(dialog->FieldList()), (QStringList{"Memo", "Private", "Category"}));
  auto* prev = dialog->item<CArrowButton>(CImpFlds::kPrevId);
  auto* next = dialog->item<CArrowButton>(CImpFlds::kNextId);
  ASSERT_TRUE(prev && next);
  EXPECT_FALSE(prev->isEnabled());
  EXPECT_TRUE(next->isEnabled());

  QTest::mouseClick(next, Qt::LeftButton);
  EXPECT_EQ(text(*dialog, CImpFlds::kRecordLabelId), QString("Record 2"));
  EXPECT_EQ(rows(dialog->DataList()), (QStringList{"two", "1", ""}));  // padded to the field rows
  EXPECT_TRUE(prev->isEnabled());

  // The right arrow key on a focused arrow button shows the next record.
  next->setFocus();
  QTest::keyClick(next, Qt::Key_Right);
  // Work that the key press has queued is delivered here, so it is done before the label is read.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(text(*dialog, CImpFlds::kRecordLabelId), QString("Record 3"));
  EXPECT_EQ(rows(dialog->DataList()), (QStringList{"three", "0", "Home", "extra"}));
  EXPECT_EQ(rows(dialog->FieldList()), (QStringList{"Memo", "Private", "Category", ""}));
  EXPECT_FALSE(next->isEnabled());
  // Next has just been disabled on the last record, and a disabled button cannot keep the focus.
  // Moving it to the other arrow lets the user carry on with the keyboard.
  EXPECT_TRUE(prev->hasFocus());

  QTest::keyClick(prev, Qt::Key_Left);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(text(*dialog, CImpFlds::kRecordLabelId), QString("Record 2"));
  QTest::mouseClick(prev, Qt::LeftButton);
  EXPECT_EQ(text(*dialog, CImpFlds::kRecordLabelId), QString("Record 1"));
  EXPECT_FALSE(prev->isEnabled());
  EXPECT_TRUE(next->isEnabled());
  testsupport::renderWidget(dialog.get(), "transfermod_import_fields_4016");
}

TEST(ImportFieldsDialog, OneRecordLeavesBothArrowsOff) {
  ImportSetup s("only\n");
  auto dialog = s.open();
  EXPECT_FALSE(dialog->item<CArrowButton>(CImpFlds::kPrevId)->isEnabled());
  EXPECT_FALSE(dialog->item<CArrowButton>(CImpFlds::kNextId)->isEnabled());
}

TEST(ImportFieldsDialog, TheCharacterSetShowsOnTheNextRecordAndIsImported) {
  // The literal is split after \x8E because c is a hexadecimal digit and would be read as part of
  // the escape. That byte is Ž in Windows-1252 and é in the Macintosh set, so it tells the two
  // decodings apart. The second record gives the Next button somewhere to go.
  ImportSetup s(
      "\x8E"
      "clair\nsecond\n");
  auto dialog = s.open();
  EXPECT_EQ(rows(dialog->DataList())[0], QString::fromUtf8("Žclair"));  // Windows-1252
  auto* charset = dialog->item<QComboBox>(CImpFlds::kCharsetComboId);
  EXPECT_EQ(charset->count(), 3);
  EXPECT_EQ(charset->itemText(2), QString("Macintosh"));
  // The enum value doubles as the combo index, so the combo's entries have to stay in the order of
  // the enum.
  charset->setCurrentIndex(CHARSET_MACINTOSH);
  EXPECT_EQ(rows(dialog->DataList())[0], QString::fromUtf8("Žclair"));  // not until shown again
  QTest::mouseClick(dialog->item<CArrowButton>(CImpFlds::kNextId), Qt::LeftButton);
  QTest::mouseClick(dialog->item<CArrowButton>(CImpFlds::kPrevId), Qt::LeftButton);
  EXPECT_EQ(rows(dialog->DataList())[0], QString::fromUtf8("éclair"));
  press(*dialog, platform::IDOK);
  CMemoRecord rec(s.table);
  ASSERT_EQ(CBaseIterator(s.table).GetAt(rec, 0), RT_OK);
  EXPECT_EQ(rec.GetMemo(), QString::fromUtf8("éclair"));
}

TEST(ImportFieldsDialog, OkImportsAndKeepsTheOrderForTheUser) {
  // The 7 given here comes back as the prefix of the setting name 7_ImportOrder, which keeps one
  // user's order apart from another's.
  FakeDeskHost host(7);
  ImportSetup s("Business,memo one,1\nHome,memo two,0\n");
  s.table.GetCategoryManager()->Add(new CCategory("Business"));
  {
    auto dialog = s.open();
    CFieldList* list = dialog->FieldList();
    // The memo onto column 1, the category onto column 0, private left out.
    drag(list, {rowPoint(list, 0, kLabel), rowPoint(list, 1, kLabel)});
    // This is again a swap: the first drag gave Private, Memo, Category, and exchanging the outer
    // rows gives Category, Memo, Private, which lines up with the columns of the source.
    drag(list, {rowPoint(list, 2, kLabel), rowPoint(list, 0, kLabel)});
    click(list, 2, kCheck);
    EXPECT_EQ(rows(list), (QStringList{"Category", "Memo", "Private"}));
    press(*dialog, platform::IDOK);
    EXPECT_EQ(dialog->result(), platform::IDOK);
  }
  ASSERT_EQ(s.table.GetRecordCount(), 2);
  CMemoRecord rec(s.table);
  ASSERT_EQ(CBaseIterator(s.table).GetAt(rec, 0), RT_OK);
  EXPECT_EQ(rec.GetMemo(), QString("memo one"));
  EXPECT_EQ(rec.IsPrivate(), 0);  // left out
  EXPECT_NE(rec.GetCategoryId(), 0);
  // The pairs stand in field order, not row order, each holding a column and an exclusion flag.
  // Here 1,0 puts Memo on column 1, 2,1 has Private on column 2 but left out, and 0,0 puts
  // Category on column 0.
  EXPECT_EQ(storedOrder("Memo List", "7_ImportOrder"), QString("1,0|2,1|0,0"));

  // The next import of the user starts from that order.
  auto again = s.open();
  EXPECT_EQ(rows(again->FieldList()), (QStringList{"Category", "Memo", "Private"}));
  EXPECT_EQ(again->FieldList()->FieldAt(2)->GetExcluded(), 1);
  // Reset puts every field back in its own column and takes them all.
  press(*again, CImpFlds::kResetId);
  EXPECT_EQ(rows(again->FieldList()), (QStringList{"Memo", "Private", "Category"}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(again->FieldList()->FieldAt(i)->GetExcluded(), 0);
}

TEST(ImportFieldsDialog, AStoredOrderThatDoesNotFitIsIgnored) {
  FakeDeskHost host(9);
  ImportSetup s("a,b,c,d\n");
  struct Case {
    const char* value;
    QStringList shown;
  };
  // In the first case Memo goes to column 3 and Private to column 0, while Category has no pair
  // and keeps column 2, so row 1 stays empty. The others are refused as a whole and show the
  // default order: a negative column, one far out of range, a column used twice, text that is no
  // pair, a flag other than 0 or 1, and more pairs than fields.
  const Case cases[] = {
      {"3,0|0,0", {"Private", "", "Category", "Memo"}},  // fewer pairs; a column the record has
      {"-1,0|0,0|1,0", {"Memo", "Private", "Category"}},
      {"99999,0", {"Memo", "Private", "Category"}},
      {"1,0|1,0|2,0", {"Memo", "Private", "Category"}},
      {"2,0", {"Memo", "Private", "Category"}},  // would share column 2 with the category
      {"junk", {"Memo", "Private", "Category"}},
      {"1,0|0,2|2,0", {"Memo", "Private", "Category"}},
      {"0,0|1,0|2,0|3,0", {"Memo", "Private", "Category"}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(CmnWriteSettingString("Memo List", "9_ImportOrder", c.value), kCmnOk);
    auto dialog = s.open();
    // The record has four columns, so the default order shows a fourth, empty row. The loop below
    // drops such trailing rows down to the expected length; the gap inside the first case is not
    // trailing and stays.
    QStringList shown = rows(dialog->FieldList());
    while (!shown.isEmpty() && shown.back().isEmpty() && shown.size() > c.shown.size()) shown.removeLast();
    EXPECT_EQ(shown, c.shown) << c.value;
  }
}

TEST(ImportFieldsDialog, CancelAtTheSplitQuestionClosesWithCancel) {
  // The first memo is short and the second has 5000 characters, which raises the split question.
  // Cancelling must import neither, so the short one may not be in the table either.
  ImportSetup s("short\n\"" + QByteArray(5000, 'y') + "\"\n");
  auto dialog = s.open();
  testsupport::MessageBoxScript boxes;
  boxes.expect("separate memos", platform::IDCANCEL);
  press(*dialog, platform::IDOK);
  EXPECT_EQ(dialog->result(), platform::IDCANCEL);
  EXPECT_EQ(s.table.GetRecordCount(), 0);
}

TEST(SubImportFieldsDialog, HandsBackItsOrderAndWritesNothing) {
  FakeDeskHost host(5);
  ImportSetup s("memo text,x,Work\n");
  // Starting from an error value proves that the constructor itself sets result to success.
  ImpError result = IMP_BAD_FORMAT;
  CSubImpFlds dialog(nullptr, FORMAT_CSV, nullptr, &s.source, &s.table, kAllCategories, result,
                     "2,0|0,0|1,1");
  ASSERT_EQ(result, IMP_SUCCESS);
  ASSERT_TRUE(dialog.Create());
  CFieldList* list = dialog.FieldList();
  // The order passed in puts Memo on column 2, Private on column 0 and Category on column 1 with
  // its flag set, so row 1 is the excluded one.
  EXPECT_EQ(rows(list), (QStringList{"Private", "Category", "Memo"}));
  EXPECT_EQ(list->FieldAt(1)->GetExcluded(), 1);
  click(list, 1, kCheck);  // take the category after all
  press(dialog, platform::IDOK);
  QString order;
  dialog.GetFieldOrder(order);
  // Checking Category again changed just its flag, from 1,1 to 1,0; the columns are handed back as
  // they came.
  EXPECT_EQ(order, QString("2,0|0,0|1,0"));
  EXPECT_EQ(s.table.GetRecordCount(), 0);
  // An empty stored value equals a null QString in Qt's comparison, so this holds when nothing was
  // saved.
  EXPECT_EQ(storedOrder("Memo List", "5_ImportOrder"), QString());
}

// ---------------------------------------------------------------- file dialog and the small ones

TEST(ExportFileDialog, RangeChoiceAndTheExportAllAnswer) {
  testsupport::TestEnvironment env;
  const char* filter = "Comma Separated (*.csv; *.txt)|*.csv|Tab Separated Values (*.tab; *.txt)|*.tab|";
  for (int allowSelected : {0, 1}) {
    CExpFileDialog dialog(0, nullptr, nullptr, 0x146, filter, nullptr, allowSelected);
    EXPECT_EQ(dialog.ExportAll(), 0);  // before it ran
    EXPECT_EQ(dialog.m_nRange, -1);
    auto* all = dialog.findChildren<QRadioButton*>().value(0);
    ASSERT_NE(platform::findControl<QRadioButton>(&dialog, CExpFileDialog::kSelectedId), nullptr);
    EXPECT_TRUE(platform::findControl<QRadioButton>(&dialog, CExpFileDialog::kAllId)->isChecked());
    EXPECT_EQ(platform::findControl<QRadioButton>(&dialog, CExpFileDialog::kSelectedId)->isEnabled(),
              allowSelected != 0);
    ASSERT_NE(all, nullptr);
    auto* types = platform::findControl<QComboBox>(&dialog, CExpFileDialog::kTypeComboId);
    ASSERT_NE(types, nullptr);
    // The patterns shown in brackets come from the filter's pattern part, *.tab, and not from its
    // description, which also names *.txt.
    EXPECT_EQ(types->itemText(1), QString("Tab Separated Values (*.tab)"));
    if (allowSelected == 0) testsupport::renderWidget(&dialog, "transfermod_export_to_file_4028");

    const QString path = env.path(QStringLiteral("out%1.tab").arg(allowSelected));
    testsupport::onNextModal([&](QWidget* modal) {
      auto* d = static_cast<CExpFileDialog*>(modal);
      d->selectNameFilter(types->itemText(1));
      d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
      if (allowSelected)
        platform::findControl<QRadioButton>(d, CExpFileDialog::kSelectedId)->setChecked(true);
      QTest::mouseClick(platform::findControl<QPushButton>(d, platform::IDOK), Qt::LeftButton);
    });
    ASSERT_EQ(dialog.DoModal(), platform::IDOK);
    EXPECT_EQ(dialog.GetPathName(), path);
    // The filter index counts from 1 while the combo counts from 0, so combo entry 1 is reported
    // as 2.
    EXPECT_EQ(dialog.GetFilterIndex(), 2);
    EXPECT_EQ(dialog.ExportAll(), allowSelected ? 0 : 1);
    // The range is -1 until the dialog has been accepted, then 0 for all records or 1 for the
    // selected ones. ExportAll answers 1 for range 0 and 0 otherwise, even before the dialog ran.
    EXPECT_EQ(dialog.m_nRange, allowSelected ? 1 : 0);
  }
}

TEST(ExportFileDialog, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
  testsupport::TestEnvironment env;
  const QString path = env.path("taken.csv");
  writeFile(path, "x");
  CExpFileDialog dialog(0, nullptr, nullptr, CExpFileDialog::OFN_OVERWRITEPROMPT, "CSV (*.csv)|*.csv|",
                        nullptr, 0);
  testsupport::MessageBoxScript boxes;
  // The answers are used in the order given: the first click on OK meets No, the second meets Yes.
  boxes.expect("already exists", platform::IDNO).expect("already exists", platform::IDYES);
  bool stayedOpen = false;
  testsupport::onNextModal([&](QWidget* modal) {
    auto* d = static_cast<CExpFileDialog*>(modal);
    d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
    auto* ok = platform::findControl<QPushButton>(d, platform::IDOK);
    QTest::mouseClick(ok, Qt::LeftButton);  // No: the dialog stays
    // Visibility is recorded inside the handler because the dialog is closed again by the time
    // DoModal returns.
    stayedOpen = d->isVisible();
    QTest::mouseClick(ok, Qt::LeftButton);  // Yes
  });
  EXPECT_EQ(dialog.DoModal(), platform::IDOK);
  EXPECT_TRUE(stayedOpen);
}

TEST(SmallDialogs, ProgressCounterAndTheNonPrivateWarning) {
  CImportProgressDlg progress;
  ASSERT_TRUE(progress.Create());
  progress.SetCounter(42);
  EXPECT_EQ(progress.item<QLabel>(CImportProgressDlg::kCounterId)->text(), QString("42"));
  EXPECT_EQ(progress.item<QLabel>(CImportProgressDlg::kTextId)->text(), QString("Importing record number"));
  EXPECT_EQ(progress.windowTitle(), QString("Import"));

  CExportNonPrivateDlg warning;
  testsupport::onNextModal([](QWidget* modal) {
    auto* ok = static_cast<platform::Dialog*>(modal)->item<QPushButton>(platform::IDOK);
    // The accepting button keeps the id IDOK but is labelled with the action it confirms, so
    // callers still test for IDOK.
    EXPECT_EQ(ok->text(), QString("Export"));
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  EXPECT_EQ(warning.DoModal(), platform::IDOK);
  EXPECT_EQ(warning.windowTitle(), QString("Exporting Non-Private Records Only"));
}
