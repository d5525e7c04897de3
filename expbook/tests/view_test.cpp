// The expense view driven with real input: the list and its selection, the details
// pane's saves, the date checks, the amount in several locales, the clipboard and Undo
// Delete, find, and the save before a Vexlink operation.
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <utility>
#include <vector>

#include "deskcore/ui/bitmaps.h"
#include "deskcore/ui/findreplacedlg.h"
#include "deskcore/ui/orvocombo.h"
#include "expbook/amountedit.h"
#include "expbook/expenseclip.h"
#include "platform/commands.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"
#include "viewcombos.h"
#include "viewtest.h"

using expbooktest::day;
using expbooktest::Expense;
using V = CExpenseView;

namespace {

class ViewTest : public expbooktest::ViewFixture {};

const std::vector<Expense> kThree = {
    {.date = day(2024, 3, 7), .vendor = "Cafe", .category = 1},
    {.date = day(2024, 3, 5), .vendor = "Taxi Co", .category = 1},
    {.date = day(2024, 3, 6), .vendor = "Hotel", .category = 2},
};

}  // namespace

TEST_F(ViewTest, ListShowsTheCategoryInDateOrderAndThePaneFollowsTheSelection) {
  open(kThree);
  EXPECT_EQ(rows(), (QStringList{"Taxi Co", "Hotel", "Cafe"}));
  EXPECT_EQ(view->GetCurrentRow(), 0);
  EXPECT_EQ(text(V::IDC_VENDOR), "Taxi Co");
  EXPECT_EQ(text(V::IDC_AMOUNT), "12.50");

  clickRow(2);
  EXPECT_EQ(list()->GetSelectedRows(), std::vector<int>{2});
  EXPECT_EQ(text(V::IDC_VENDOR), "Cafe");
  clickRow(0, Qt::ShiftModifier);
  EXPECT_EQ(list()->GetSelectedRows(), (std::vector<int>{0, 1, 2}));
  clickRow(1, Qt::ControlModifier);
  EXPECT_EQ(list()->GetSelectedRows(), (std::vector<int>{0, 2}));

  // The show-category combo filters the list.
  auto* show = control<QComboBox>(V::IDC_SHOW_CATEGORY);
  show->setCurrentIndex(show->findText("Paris"));
  emit show->activated(show->currentIndex());
  EXPECT_EQ(rows(), QStringList{"Hotel"});
  EXPECT_EQ(text(V::IDC_VENDOR), "Hotel");
}

TEST_F(ViewTest, SavingTheDetailsPaneFollowsTheTypePaymentAndDiscardRules) {
  open(kThree);
  const int before = list()->GetCount();

  // Nothing chosen and nothing typed: the new row goes again, the table is unchanged.
  QTest::mouseClick(platform::findControl<QPushButton>(view, V::IDC_NEW), Qt::LeftButton);
  EXPECT_EQ(rows().front(), "<new>");
  EXPECT_TRUE(view->IsDetailsMode());
  QTest::mouseClick(platform::findControl<QPushButton>(view, V::IDC_APPLY), Qt::LeftButton);
  EXPECT_EQ(list()->GetCount(), before);
  EXPECT_EQ(doc->GetExpenseTable()->GetRecordCount(), 3);

  // Only a vendor: type 17, payment 7, today's date at the day's end.
  QTest::mouseClick(platform::findControl<QPushButton>(view, V::IDC_NEW), Qt::LeftButton);
  typeInto(V::IDC_VENDOR, "Kiosk");
  QTest::mouseClick(platform::findControl<QPushButton>(view, V::IDC_APPLY), Qt::LeftButton);
  ASSERT_EQ(doc->GetExpenseTable()->GetRecordCount(), 4);
  rectables::CExpenseRecord* saved = nullptr;
  for (int row = 0; row < list()->GetCount(); ++row)
    if (list()->GetRecord(row) && list()->GetRecord(row)->GetVendor() == "Kiosk")
      saved = list()->GetRecord(row);
  ASSERT_NE(saved, nullptr) << rows().join(',').toStdString();
  EXPECT_EQ(saved->GetExpenseType(), rectables::kNoTypeChosen);
  EXPECT_EQ(saved->GetPaymentType(), rectables::kDefaultPayment);
  const platform::LocalParts stored = platform::splitLocal(saved->GetDate());
  EXPECT_EQ(std::tie(stored.hour, stored.minute, stored.second), std::make_tuple(23, 59, 59));
  EXPECT_FALSE(view->IsDetailsMode()) << "Apply gives the keyboard back to the list";
  EXPECT_EQ(list()->GetCount(), before + 1) << "saved into the category shown (All)";
}

TEST_F(ViewTest, AnExpenseFiledIntoAnotherCategoryLeavesTheFilteredList) {
  open(kThree);
  auto* show = control<QComboBox>(V::IDC_SHOW_CATEGORY);
  show->setCurrentIndex(show->findText("New York"));
  emit show->activated(show->currentIndex());
  ASSERT_EQ(rows(), (QStringList{"Taxi Co", "Cafe"}));
  auto* details = control<QComboBox>(V::IDC_DETAILS_CATEGORY);
  details->setFocus();
  details->setCurrentIndex(details->findText("Paris"));
  emit details->activated(details->currentIndex());
  view->ApplyDetails();
  EXPECT_EQ(rows(), QStringList{"Cafe"});
  EXPECT_EQ(text(V::IDC_VENDOR), "Cafe");
}

TEST_F(ViewTest, DatesOutsideTheKeptRangeAreRefusedAndTheFieldReset) {
  struct Case {
    const char* typed;
    bool accepted;
    int year, month, dayOfMonth;
  } cases[] = {
      {"12/31/2031", false, 2024, 3, 5},  // the no-date mark itself
      {"1/1/1969", false, 2024, 3, 5},   {"", false, 2024, 3, 5},
      {"2/29/2024", true, 2024, 2, 29},  {"12/30/2031", true, 2031, 12, 30},
  };
  open({kThree[1]});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    clickRow(0);
    typeInto(V::IDC_DATE, c.typed);
    testsupport::MessageBoxScript boxes;
    if (!c.accepted) boxes.expect("Invalid date entered.");
    EXPECT_EQ(view->SaveDetails(), c.accepted ? 1 : 0);
    const platform::LocalParts p = platform::splitLocal(list()->GetRecord(0)->GetDate());
    EXPECT_EQ(std::tie(p.year, p.month, p.day, p.hour), std::make_tuple(c.year, c.month, c.dayOfMonth, 23));
    if (!c.accepted) {
      EXPECT_EQ(text(V::IDC_DATE), "3/5/24") << "the field shows the stored date again";
      EXPECT_EQ(QApplication::focusWidget(), control(V::IDC_DATE));
    }
    list()->GetRecord(0)->SetDate(day(2024, 3, 5));
    view->FillDetails(0);
  }
}

TEST_F(ViewTest, TheAmountKeepsItsStoredTextInEveryLocaleAndReadsEditsByTheLocale) {
  struct Case {
    QLocale locale;
    QChar separator;
  } cases[] = {
      {QLocale(QLocale::English, QLocale::UnitedStates), u'.'},
      {QLocale(QLocale::German, QLocale::Germany), u','},
      {QLocale(QLocale::French, QLocale::Switzerland), u'\0'},
      {QLocale(QLocale::Japanese, QLocale::Japan), u'.'},
      {QLocale(QLocale::Dutch, QLocale::Netherlands), u','},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale.name().toStdString());
    QLocale::setDefault(c.locale);
    const QChar separator = CAmountEdit::DecimalSeparator();
    if (!c.separator.isNull()) EXPECT_EQ(separator, c.separator);
    // One document per locale: the field is filled under that locale.
    QFile::remove(dataPath());
    open({{.currency = 23, .amount = "1234.50", .vendor = "Shop"}});
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(text(V::IDC_AMOUNT), QStringLiteral("1234") + separator + QStringLiteral("50"))
        << "no symbol, grouping or padding";
    view->EnsureDetailsMode();
    view->ApplyDetails();
    EXPECT_EQ(list()->GetRecord(0)->GetAmount(), "1234.50") << "an unchanged field saves the stored text";
    typeInto(V::IDC_AMOUNT, QStringLiteral("7") + separator + QStringLiteral("25"));
    view->ApplyDetails();
    EXPECT_EQ(list()->GetRecord(0)->GetAmount(), "7.25");
    tmpl.reset();
    view = nullptr;
    doc = nullptr;
  }
}

TEST_F(ViewTest, CopyDeleteUndoAndPasteWorkOnTheSelectedRows) {
  host.options.SetConfirmOnDelete(1);
  open(kThree);
  clickRow(0);
  clickRow(1, Qt::ShiftModifier);
  list()->setFocus();
  platform::ExecuteCommand(view, platform::ID_EDIT_COPY);
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(data->hasFormat(expbook::kExpenseClipMimeType));
  EXPECT_EQ(expbook::CExpenseClipReader(data->data(expbook::kExpenseClipMimeType)).GetCount(), 2);
  EXPECT_TRUE(data->text().contains("Taxi Co"));

  {
    testsupport::MessageBoxScript boxes;
    testsupport::onNextModal([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
    platform::ExecuteCommand(view, ID_EXP_DELETE);
  }
  QApplication::processEvents();
  EXPECT_EQ(rows(), QStringList{"Cafe"});
  EXPECT_EQ(text(V::IDC_VENDOR), "Cafe");

  platform::CommandUI undo(platform::ID_EDIT_UNDO);
  view->OnCmdMsg(platform::ID_EDIT_UNDO, platform::CmdMsg::Update, &undo);
  EXPECT_EQ(undo.text().value_or(""), "&Undo Delete\tCtrl+Z");
  EXPECT_TRUE(undo.enabled().value_or(false));
  platform::ExecuteCommand(view, platform::ID_EDIT_UNDO);
  EXPECT_EQ(rows(), (QStringList{"Taxi Co", "Hotel", "Cafe"}));
  EXPECT_EQ(list()->GetSelectedRows(), (std::vector<int>{0, 1}));

  platform::ExecuteCommand(view, platform::ID_EDIT_PASTE);
  QApplication::processEvents();
  EXPECT_EQ(rows(), (QStringList{"Taxi Co", "Taxi Co", "Hotel", "Hotel", "Cafe"}));
  EXPECT_EQ(doc->GetExpenseTable()->GetRecordCount(), 5);
  // Text alone never enables the list's Paste.
  QGuiApplication::clipboard()->setText("12.50");
  platform::CommandUI paste(platform::ID_EDIT_PASTE);
  view->OnCmdMsg(platform::ID_EDIT_PASTE, platform::CmdMsg::Update, &paste);
  EXPECT_FALSE(paste.enabled().value_or(true));
}

TEST_F(ViewTest, ADigitTypedInTheListStartsANewExpenseWithIt) {
  open(kThree);
  list()->setFocus();
  QTest::keyClick(list(), Qt::Key_Space);
  QApplication::processEvents();
  EXPECT_EQ(list()->GetCount(), 3) << "a space does nothing";
  QTest::keyClick(list(), Qt::Key_7);
  QApplication::processEvents();
  EXPECT_EQ(rows().front(), "<new>");
  EXPECT_EQ(text(V::IDC_AMOUNT), "7");
  EXPECT_EQ(QApplication::focusWidget(), control(V::IDC_AMOUNT));
  // Enter on the focused New button starts another one: no button is the default.
  view->ApplyDetails();
  auto* newButton = platform::findControl<QPushButton>(view, V::IDC_NEW);
  newButton->setFocus();
  QTest::keyClick(newButton, Qt::Key_Return);
  EXPECT_EQ(rows().front(), "<new>");
  EXPECT_EQ(doc->GetExpenseTable()->GetRecordCount(), 4);
}

TEST_F(ViewTest, FindSelectsEachOccurrenceThenLooksInOtherCategories) {
  open({{.date = day(2024, 3, 5), .vendor = "tea and tea", .category = 1},
        {.date = day(2024, 3, 6), .vendor = "Bus", .category = 1},
        {.date = day(2024, 3, 7), .vendor = "Hotel", .note = "green tea", .category = 2}});
  auto* show = control<QComboBox>(V::IDC_SHOW_CATEGORY);
  show->setCurrentIndex(show->findText("New York"));
  emit show->activated(show->currentIndex());
  platform::ExecuteCommand(view, ID_EXP_FIND);
  auto* dialog = view->findChild<COrvoFindReplaceDlg*>();
  ASSERT_NE(dialog, nullptr);
  platform::findControl<QLineEdit>(dialog, COrvoFindReplaceDlg::kFindWhatId)->setText("tea");
  auto findNext = [&] {
    QTest::mouseClick(platform::findControl<QPushButton>(dialog, platform::IDOK), Qt::LeftButton);
    QApplication::processEvents();
  };
  auto selection = [&](int id) { return control(id)->textCursor().selectionStart(); };
  findNext();
  EXPECT_EQ(view->GetFindField(), V::IDC_VENDOR);
  EXPECT_EQ(selection(V::IDC_VENDOR), 0);
  findNext();
  EXPECT_EQ(selection(V::IDC_VENDOR), 8);
  findNext();
  EXPECT_EQ(show->currentText(), "Paris") << "the note match is in another category";
  EXPECT_EQ(view->GetFindField(), V::IDC_NOTE);
  EXPECT_EQ(selection(V::IDC_NOTE), 6);
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect("No more occurrences of 'tea'");
    findNext();
    QApplication::processEvents();
  }
  dialog->close();
}

TEST_F(ViewTest, APendingEditIsSavedBeforeAVexlinkAndAnInvalidDateStopsIt) {
  open(kThree);
  clickRow(0);
  typeInto(V::IDC_VENDOR, "Taxi Two");
  ASSERT_TRUE(view->IsDirty());
  ASSERT_TRUE(doc->OnSaveDocument(dataPath()));
  EXPECT_EQ(savedVendors(), (QStringList{"Cafe", "Taxi Two", "Hotel"}));

  clickRow(1);
  typeInto(V::IDC_DATE, "13/45/2024");
  const QByteArray before = expbooktest::readFile(dataPath());
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect("Invalid date entered.");
    EXPECT_FALSE(doc->OnSaveDocument(dataPath()));
    QApplication::processEvents();  // the message comes once nothing waits on the save
  }
  EXPECT_EQ(expbooktest::readFile(dataPath()), before);
}

TEST_F(ViewTest, PictureOfTheViewWithCategoriesCurrenciesDistanceAndIcons) {
  open(
      {{.date = day(2024, 3, 5),
        .type = 23,
        .currency = 23,
        .amount = "12.50",
        .vendor = "Taxi Co",
        .category = 1},
       {.date = day(2024, 3, 6),
        .type = 10,
        .currency = 5,
        .amount = "120",
        .vendor = "Hotel",
        .note = "late",
        .category = 2},
       {.date = day(2024, 3, 6), .type = 16, .amount = "42", .vendor = "Drive", .category = 0},
       {.date = day(2024, 3, 7),
        .type = 3,
        .currency = 8,
        .amount = "3.20",
        .vendor = "Cafe",
        .category = 1,
        .isPrivate = true},
       {.date = day(2024, 3, 8), .type = 7, .currency = 12, .amount = "45", .vendor = "Shop", .category = 0}},
      QSize(820, 520));
  clickRow(1);
  QString saved;
  const QImage image = testsupport::renderWidget(view, "expbook_view", &saved);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), view->size());
  // A narrow, low window keeps the rows that fit and hides the rest.
  frame.resize(520, 260);
  QApplication::processEvents();
  EXPECT_EQ(view->GetSplitterPos(), 246);
  EXPECT_FALSE(control(V::IDC_NOTE)->isVisible());
  EXPECT_FALSE(testsupport::renderWidget(view, "expbook_view_small").isNull());
}

// The program opens every module's data at start while one module is shown: the hidden
// expense view fills its list when it is first shown, and shows then what it would have
// shown had it been filled at once.
TEST_F(ViewTest, AHiddenViewFillsItsListWhenFirstShown) {
  std::vector<Expense> four = kThree;
  four.push_back({.date = day(2024, 3, 4), .vendor = "Secret", .category = 1, .isPrivate = true});
  openHidden(four);
  ASSERT_FALSE(view->isVisible());
  EXPECT_TRUE(view->IsListPending());
  EXPECT_EQ(list()->GetCount(), 0);
  // Hiding private records while it waits applies to the list it fills later.
  platform::SendMessage(view, WM_DESK_SHOWPRIVATE, 0, 0);
  EXPECT_EQ(list()->GetCount(), 0);

  frame.SetActiveView(view);
  QApplication::processEvents();
  EXPECT_FALSE(view->IsListPending());
  EXPECT_EQ(rows(), (QStringList{"Taxi Co", "Hotel", "Cafe"}));
  EXPECT_EQ(list()->GetSelectedRows(), std::vector<int>{0});
  EXPECT_EQ(view->GetCurrentRow(), 0);
  EXPECT_EQ(text(V::IDC_VENDOR), "Taxi Co");

  // Shown, a reload (after a Vexlink) fills the list at once.
  ASSERT_TRUE(QFile::remove(dataPath()));
  writeData({{.date = day(2024, 4, 1), .vendor = "Ferry"}});
  ASSERT_TRUE(doc->OnOpenDocument(dataPath()));
  view->OnInitialUpdate();
  EXPECT_FALSE(view->IsListPending());
  EXPECT_EQ(rows(), QStringList{"Ferry"});
  EXPECT_EQ(text(V::IDC_VENDOR), "Ferry");
}

// The hidden view's form is laid out when it is first shown, as a view laid out then
// would be: every control in its place and shown or hidden alike.
TEST_F(ViewTest, AHiddenViewIsLaidOutWhenFirstShown) {
  auto layout = [this] {
    QStringList placed;
    for (QWidget* child : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (platform::controlId(child) == 0) continue;
      const QRect r = child->geometry();
      placed << QStringLiteral("%1 %2,%3 %4x%5 %6")
                    .arg(platform::controlId(child))
                    .arg(r.x())
                    .arg(r.y())
                    .arg(r.width())
                    .arg(r.height())
                    .arg(child->isVisibleTo(view) ? "shown" : "hidden");
    }
    return placed;
  };
  openHidden(kThree, QSize(820, 520));
  ASSERT_FALSE(view->isVisible());
  EXPECT_TRUE(view->IsLayoutPending());

  frame.SetActiveView(view);
  QApplication::processEvents();
  EXPECT_FALSE(view->IsLayoutPending());
  const QStringList shown = layout();
  view->RecalcLayout();
  EXPECT_EQ(layout(), shown);
  EXPECT_EQ(platform::findControl(view, V::IDC_LIST)->geometry().top(),
            platform::findControl(view, V::IDC_SHOW_CATEGORY)->geometry().bottom() + 9);
  // The picture buttons carry their pictures, at the pictures' size.
  for (const auto& [id, picture] : {std::pair{V::IDC_DATE_BUTTON, 157u}, std::pair{V::IDC_NOTE_BUTTON, 108u},
                                    std::pair{V::IDC_ATTENDEES_BUTTON, 108u}}) {
    const QSize size = LoadResourceBitmap(expbook::kModuleName, picture).size();
    ASSERT_FALSE(size.isEmpty());
    EXPECT_EQ(platform::findControl(view, id)->size(), size) << id;
  }
  EXPECT_EQ(rows(), (QStringList{"Taxi Co", "Hotel", "Cafe"}));
}

// A drop-down combo tells a close only after an open: Qt closes a combo's list whenever
// the combo is hidden, and the currency combo refills itself on every close it is told.
TEST(DropDownCombo, TellsACloseOnlyAfterAnOpen) {
  QWidget parent;
  auto* combo = new expbook::DropDownCombo<COrvoComboBox>(&parent);
  combo->addItem(QStringLiteral("EUR"));
  combo->addItem(QStringLiteral("USD"));
  std::vector<bool> told;
  combo->onDropDown = [&told](bool open) { told.push_back(open); };
  parent.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));

  combo->hide();
  parent.hide();
  parent.show();
  combo->show();
  QApplication::processEvents();
  EXPECT_TRUE(told.empty());

  combo->showPopup();
  combo->hidePopup();
  EXPECT_EQ(told, std::vector<bool>{true});  // the close comes from the event loop
  QApplication::processEvents();
  EXPECT_EQ(told, (std::vector<bool>{true, false}));
  parent.hide();
  QApplication::processEvents();
  EXPECT_EQ(told, (std::vector<bool>{true, false}));

  // Open when its window goes: the close is told.
  parent.show();
  combo->showPopup();
  parent.hide();
  QApplication::processEvents();
  EXPECT_EQ(told, (std::vector<bool>{true, false, true, false}));
}

// A Vexlink while the list still waits: the save before it keeps every expense and the
// selection the list shows, and the reload after it shows the handheld's file.
TEST_F(ViewTest, AVexlinkWhileTheListWaitsLosesNothing) {
  openHidden(kThree);
  ASSERT_TRUE(view->IsListPending());
  ASSERT_TRUE(doc->OnSaveDocument(dataPath()));
  EXPECT_EQ(savedVendors(), (QStringList{"Cafe", "Taxi Co", "Hotel"}));
  // The selection kept is the one a shown list has after opening: its first row.
  rectables::CExpenseTable saved;
  ASSERT_EQ(saved.OpenFrom(dataPath()), 0);
  QString flags, top;
  saved.GetDefaultSelection(flags, top);
  EXPECT_EQ(flags, "100");
  EXPECT_EQ(top, "0");

  // The handheld's changes come back in the file and are reloaded behind the shown module.
  ASSERT_TRUE(QFile::remove(dataPath()));
  writeData({{.date = day(2024, 3, 9), .vendor = "Train"}, {.date = day(2024, 3, 1), .vendor = "Bus"}});
  ASSERT_TRUE(doc->OnOpenDocument(dataPath()));
  view->OnInitialUpdate();
  EXPECT_TRUE(view->IsListPending());
  frame.SetActiveView(view);
  QApplication::processEvents();
  EXPECT_EQ(rows(), (QStringList{"Bus", "Train"}));
  EXPECT_EQ(text(V::IDC_VENDOR), "Bus");
}
