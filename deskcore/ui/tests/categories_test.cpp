// The category combo and the Edit Categories dialog on a real record table with an undo
// buffer, for a user whose address book has file links in a real Subsc.dat.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "conduitreg/registry.h"
#include "deskcore/componentdoc.h"
#include "deskcore/ui/catdlgs.h"
#include "deskcore/ui/categorycombo.h"
#include "deskcore/ui/componentview.h"
#include "deskcore/ui/orvoedit.h"
#include "deskcore/ui/sortlistbox.h"
#include "deskcore/undodelete.h"
#include "filelinker/filelinker.h"
#include "orvocmn/orvocmn.h"
#include "rectables/memo.h"
#include "testsupport/filesizelimit.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"
#include "testsupport/testenv.h"
#include "usersfile/usersfile.h"

using rectables::CCategory;
using rectables::CCategoryMgr;
using rectables::CMemoRecord;
using rectables::CMemoTable;
using testsupport::MessageBoxScript;
using testsupport::onNextModal;

namespace {

// ---- the combo ---------------------------------------------------------------------------

class KeyRecorder : public QWidget {
 public:
  QString typed;
  // Backspace is counted apart, so that typed holds only the text of the other keys.
  int backspaces = 0;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Backspace)
      ++backspaces;
    else
      typed += e->text();
  }
};

// The pointer is released to the manager, so nothing on this side frees the category.
void addCategory(CCategoryMgr& mgr, const QString& name) {
  mgr.Add(std::make_unique<CCategory>(name).release());
}

// Reads each row by way of its ID, so a wrong mapping from row to ID shows up as a wrong text
// here.
QStringList comboRows(const CCategoryCombo& combo) {
  QStringList rows;
  for (int i = 0; i < combo.count(); ++i) rows << combo.RowText(combo.GetID(i));
  return rows;
}

}  // namespace

// IDs follow the order of adding (Business 1, Books 2, Zoo 3) while rows are sorted by name, with
// Unfiled after the named ones. With both extra rows the list is All 0, Books 1, Business 2, Zoo
// 3, Unfiled 4, Edit Categories 5. FindCategoryIndex goes from ID to row and FindCategoryId from
// row to ID.
TEST(CategoryCombo, OrderIdsAndNames) {
  CCategoryMgr mgr;  // Unfiled at index 0
  addCategory(mgr, "Business");
  addCategory(mgr, "Books");
  addCategory(mgr, "Zoo");
  CCategoryCombo combo;
  EXPECT_EQ(combo.FindCategoryIndex(CCategoryCombo::kEditCategories), -1);  // empty: count - 1
  EXPECT_EQ(combo.GetSelID(), CCategoryCombo::kAll);
  combo.SetCategoryManager(&mgr, CCategoryCombo::kAddAll | CCategoryCombo::kAddEditCategories);
  EXPECT_EQ(comboRows(combo),
            (QStringList{"All", "Books", "Business", "Zoo", "Unfiled", "Edit Categories..."}));
  EXPECT_EQ(combo.FindCategoryIndex(16), 0);
  EXPECT_EQ(combo.FindCategoryIndex(17), 5);
  EXPECT_EQ(combo.FindCategoryIndex(0), 4);
  EXPECT_EQ(combo.FindCategoryIndex(9), -1);
  EXPECT_EQ(combo.FindCategoryId(1), 2);  // Books, added second
  EXPECT_EQ(combo.FindCategoryId(6), -1);
  // SelCatID takes an ID and returns the row: Business has ID 1 and stands in row 2.
  EXPECT_EQ(combo.SelCatID(1), 2);
  EXPECT_EQ(combo.GetSelID(), 1);
  EXPECT_EQ(combo.GetSelName(), "Business");
  QString name;
  combo.GetSelName(name);
  EXPECT_EQ(name, "Business");
  combo.SelCatID(16);
  EXPECT_EQ(combo.GetSelName(), "All");
  combo.SelCatID(17);
  // The Edit Categories row can be selected, but it is a command and gives no category name.
  EXPECT_EQ(combo.GetSelName(), "");
  EXPECT_EQ(combo.SelCatID(12), -1);
  // Only the flags' rows; a null manager changes nothing.
  combo.SetCategoryManager(&mgr, 0);
  EXPECT_EQ(comboRows(combo), (QStringList{"Books", "Business", "Zoo", "Unfiled"}));
  combo.SetCategoryManager(nullptr, 3);
  EXPECT_EQ(combo.count(), 4);
}

// A letter in the open list moves to the next row beginning with it and wraps round: from All, B
// gives Books, then Business, then Books again. A letter that no row begins with leaves the
// selection alone. With the list closed, keys go to the widget given to SetNotifyChars instead.
TEST(CategoryCombo, TypingInTheOpenListAndPassingCharactersOn) {
  CCategoryMgr mgr;
  addCategory(mgr, "Books");
  addCategory(mgr, "Business");
  CCategoryCombo combo;
  combo.SetCategoryManager(&mgr, 3);
  combo.SelCatID(CCategoryCombo::kAll);
  combo.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
  combo.ShowDropDown(1);
  QAbstractItemView* list = combo.view();
  QTest::keyClick(list, Qt::Key_B);
  EXPECT_EQ(combo.GetSelName(), "Books");
  QTest::keyClick(list, Qt::Key_B);
  EXPECT_EQ(combo.GetSelName(), "Business");
  QTest::keyClick(list, Qt::Key_B);  // round again
  EXPECT_EQ(combo.GetSelName(), "Books");
  QTest::keyClick(list, Qt::Key_U);
  EXPECT_EQ(combo.GetSelName(), "Unfiled");
  QTest::keyClick(list, Qt::Key_Q);  // no row begins with it
  EXPECT_EQ(combo.GetSelName(), "Unfiled");
  const QImage open = testsupport::renderWidget(list, "deskcore_category_combo_list");
  EXPECT_FALSE(open.isNull());
  combo.ShowDropDown(0);

  KeyRecorder window;
  combo.SetNotifyChars(&window);
  // Unfiled is selected first so that the check after typing can tell that the passed-on keys did
  // not move the selection.
  combo.SelCatID(0);
  QTest::keyClicks(&combo, "x1 ");
  QTest::keyClick(&combo, Qt::Key_Backspace);
  EXPECT_EQ(window.typed, "x1 ");
  EXPECT_EQ(window.backspaces, 1);
  EXPECT_EQ(combo.GetSelName(), "Unfiled");
  testsupport::renderWidget(&combo, "deskcore_category_combo");
}

// The list is made when it first opens (a module's combos are all built at start and
// most are never opened): the closed combo has none, and the list opened without the
// drop-down helper still draws the combo's rows and takes typed letters.
TEST(CategoryCombo, TheListIsMadeWhenItFirstOpens) {
  CCategoryMgr mgr;
  addCategory(mgr, "Books");
  addCategory(mgr, "Business");
  CCategoryCombo combo;
  combo.SetCategoryManager(&mgr, CCategoryCombo::kAddAll);
  combo.SelCatID(CCategoryCombo::kAll);
  combo.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
  // Looks for a child instead of calling view(), because QComboBox::view() creates the list when
  // there is none and would defeat the check.
  EXPECT_EQ(combo.findChild<QAbstractItemView*>(), nullptr);

  combo.showPopup();
  QAbstractItemView* list = combo.view();
  ASSERT_TRUE(list->isVisible());
  EXPECT_EQ(combo.findChildren<QAbstractItemView*>().size(), 1);
  QTest::keyClick(list, Qt::Key_U);
  EXPECT_EQ(combo.GetSelName(), "Unfiled");
  QTest::keyClick(list, Qt::Key_B);
  EXPECT_EQ(combo.GetSelName(), "Books");
  combo.hidePopup();
  // Opened again, the same list, set up once.
  combo.showPopup();
  EXPECT_EQ(combo.view(), list);
  // The selection was left on Books, so B moves on to Business: the search still starts from the
  // current row after the list is reopened.
  QTest::keyClick(list, Qt::Key_B);
  EXPECT_EQ(combo.GetSelName(), "Business");
  combo.hidePopup();
}

// ---- the Edit Categories dialog ----------------------------------------------------------

namespace {

class TestView : public CComponentView {
 public:
  TestView() : CComponentView(5200) {}
};

// The fields of a saved link that the tests compare. In removeMode, -1 is an active link, 0 one
// cancelled with its records kept, and 2 one cancelled with its records deleted.
struct LinkState {
  QString category;
  int removeMode;
  int disabled;
  QString oldCategory;
};

// Sets up a desktop folder with two users, four named categories with two records each, one
// unfiled record, two records in the undo buffer and a link file for each user. Home and Travel
// are linked for Ann; Business has only a cancelled link and must count as unlinked. Tests queue
// their answers to the coming dialogs first and then click, since the click does not return before
// those dialogs have closed.
class Categories : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString root = env.desktopRoot();
    // The users' folders are found under this path, so it is written before a dialog asks for the
    // current user.
    ASSERT_EQ(CmnWriteSettingString("Core", "Path", root.toUtf8().constData()), kCmnOk);
    // Two users whose names differ only in case: only Ann's links may ever change.
    std::vector<usersfile::UserRecord> users(2);
    users[0].id = 300;
    users[0].name = "ann";
    users[0].folder = "LowF";
    users[1].id = 301;
    users[1].name = "Ann";
    users[1].folder = "AnnF";
    ASSERT_TRUE(usersfile::writeUsersFile(root + "/users.dat", users));
    ASSERT_TRUE(QDir().mkpath(root + "/AnnF/Address"));
    ASSERT_TRUE(QDir().mkpath(root + "/LowF/Address"));
    conduitreg::ConduitEntry addr;
    addr.creator = "addr";
    addr.library = "libaddress.so";
    addr.directory = "Address";
    addr.priority = 2;
    QString why;
    ASSERT_TRUE(conduitreg::putConduit(addr, &why)) << why.toStdString();

    // The categories must exist before the records, because index() gives -1 for a name the
    // manager does not know.
    for (const char* name : {"Business", "Home", "Personal", "Travel"}) addCategory(*mgr(), name);
    for (const char* name : {"Business", "Home", "Personal", "Travel"})
      for (int i = 0; i < 2; ++i) addRecord(QStringLiteral("%1 %2").arg(name).arg(i), index(name));
    addRecord("Unfiled 0", 0);
    doc.AddView(&view);
    // Records deleted earlier, kept for Undo.
    keep("deleted from Home", index("Home"));
    keep("deleted from Travel", index("Travel"));

    // Ann's links: Home and Travel are linked; an old removed link of Business.
    writeLinks(subsc(), {{"Home", -1}, {"Business", 0}, {"Travel", -1}});
    // The other user's file links Business: never touched.
    writeLinks(root + "/LowF/Address/Subsc.dat", {{"Business", -1}});
    lowBytes = readBytes(root + "/LowF/Address/Subsc.dat");
  }
  // Runs after each test, so every operation is also checked for leaving the other user's link
  // file as it was, byte for byte.
  void TearDown() override { EXPECT_EQ(readBytes(env.desktopRoot() + "/LowF/Address/Subsc.dat"), lowBytes); }

  CCategoryMgr* mgr() { return table.GetCategoryManager(); }
  // Gives -1 for an unknown name, which the tests also use to check that a category is gone. The
  // lookup ignores case, so it cannot tell Home from HOME.
  int index(const QString& name) {
    CCategory* c = nullptr;
    return mgr()->FindName(name, c) == rectables::CatOK ? c->GetIndex() : -1;
  }
  void addRecord(const QString& text, int category) {
    CMemoRecord r(table);
    table.AppendBlankRecord(r);
    r.SetMemo(text);
    r.SetCategoryId(category);
    // The status is set last, so that it replaces whatever the calls before it left there.
    r.SetStatus(rectables::RS_NONE);
  }
  // Puts a record into the table and hands the same heap object to the undo buffer, which is why
  // it is not freed here. The text must begin with "deleted from": records() leaves such records
  // out by that prefix.
  void keep(const QString& text, int category) {
    auto* r = new CMemoRecord(table);
    table.AppendBlankRecord(*r);
    r->SetMemo(text);
    r->SetCategoryId(category);
    doc.GetUndoObject()->Add(r, 0);
  }
  // Records (not deleted) by category, and the deleted ones under -1.
  std::map<int, QStringList> records() {
    std::map<int, QStringList> out;
    CMemoRecord r(table);
    rectables::CBaseIterator it(table);
    for (long rc = it.FindFirst(r, 0); rc == 0; rc = it.FindNext(r, 0)) {
      if (r.GetMemo().startsWith("deleted from")) continue;
      // Deleted records go under -1, which is no category's index, so a test can tell a record
      // that was deleted from one that was moved.
      out[r.IsDeleted() ? -1 : r.GetCategoryId()] << r.GetMemo();
    }
    return out;
  }
  // The categories of the undo buffer's kept records, in order (they are put back).
  std::vector<int> undoCategories() {
    // Takes everything out before putting anything back: adding inside the first loop would keep
    // the buffer from ever becoming empty. The unique_ptrs own the records in between, and the
    // second loop returns them in the order they came out, so a later call sees the same sequence.
    std::vector<int> out;
    CUndoDeleteInfo* undo = doc.GetUndoObject();
    std::vector<std::unique_ptr<rectables::CBaseRecord>> back;
    while (!undo->IsEmpty()) back.emplace_back(undo->Restore());
    for (auto& r : back) {
      out.push_back(r->GetCategoryId());
      undo->Add(r.release(), 0);
    }
    return out;
  }
  QString subsc() const { return env.desktopRoot() + "/AnnF/Address/Subsc.dat"; }
  // Writes a link file holding exactly the given links. The links are kept in memory shared by the
  // whole process, so a path with no file behind it is loaded first to keep those of an earlier
  // call out. A mode of -1 makes an enabled link; any other mode makes a disabled one.
  static void writeLinks(const QString& path, std::vector<std::pair<QString, int>> links) {
    SubLoadInfo(path + ".none");
    for (const auto& [category, mode] : links) {
      CSubInfo link;
      link.m_strCategory = category;
      link.m_strOldCategory = category;
      link.m_bDisabled = mode == -1 ? 0 : 1;
      link.m_nRemoveMode = mode;
      SubAppendInfo(&link);
    }
    ASSERT_EQ(SubSaveInfo(path), 0);
  }
  // Loads Ann's file again before reading, so the result is what was saved and not what happened
  // to be in memory. It also replaces the links in memory, so a test that wants to look at those
  // must not call this first.
  std::vector<LinkState> links() {
    std::vector<LinkState> out;
    EXPECT_EQ(SubLoadInfo(subsc()), 0);
    CSubInfo link;
    for (int r = SubGetFirstSubscription(&link, 1); r == 0; r = SubGetNextSubscription(&link, 1))
      out.push_back({link.m_strCategory, link.m_nRemoveMode, link.m_bDisabled, link.m_strOldCategory});
    return out;
  }
  // A file that cannot be opened reads as empty.
  static QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // The user and the view are set before Create, so that the dialog knows them when it is built.
  // The view ID is that of the address book, the application whose categories can have file links.
  std::unique_ptr<CCatMgmtDlg> open(const QString& appName = "Address Book") {
    auto dlg = std::make_unique<CCatMgmtDlg>(mgr(), &table, appName, &view);
    dlg->SetCurrentUserName("Ann");
    dlg->SetCurrentViewID(CCatMgmtDlg::kAddressViewId);
    EXPECT_TRUE(dlg->Create());
    return dlg;
  }
  static QStringList rows(const CCatMgmtDlg& dlg) {
    auto* list = dlg.item<CSortListBox>(CCatMgmtDlg::kListId);
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
  }
  static QString selected(const CCatMgmtDlg& dlg) {
    return dlg.item<CSortListBox>(CCatMgmtDlg::kListId)->SelectedText();
  }
  // Exactly one row must match. A failed assertion leaves only this helper, and the test goes on
  // to its next statement.
  static void select(const CCatMgmtDlg& dlg, const QString& name) {
    auto* list = dlg.item<CSortListBox>(CCatMgmtDlg::kListId);
    const auto found = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    list->setCurrentItem(found.first());
  }
  // Runs the button's handler to its end, with the name dialogs, choices and message boxes it
  // opens. Whatever is to answer them has to be queued before this call.
  static void click(const CCatMgmtDlg& dlg, int id) {
    QTest::mouseClick(dlg.item<QPushButton>(id), Qt::LeftButton);
  }
  // The next name dialog: its text replaced and OK (or Cancel).
  static void answerName(const QString& text, bool ok = true) {
    // Captures by value because the function has returned by the time the dialog opens.
    onNextModal([=](QWidget* modal) {
      auto* edit = platform::findControl<COrvoEdit>(modal, CNameEntryDlg::kEditId);
      ASSERT_NE(edit, nullptr);
      edit->clear();
      // Typed key by key and not set as text, so that the edit's own length limit applies as it
      // does for a user.
      QTest::keyClicks(edit, text);
      QTest::mouseClick(platform::findControl<QPushButton>(modal, ok ? platform::IDOK : platform::IDCANCEL),
                        Qt::LeftButton);
    });
  }
  // The next delete choice: the radio for `choice` and OK (or Cancel); its height noted.
  static void answerDelete(int choice, bool ok = true, int* height = nullptr, const char* picture = nullptr) {
    // The height pointer is copied and written to when the dialog opens, so the variable behind it
    // must outlive the click that follows.
    onNextModal([=](QWidget* modal) {
      auto* dlg = dynamic_cast<CCatDeleteDialog*>(modal);
      ASSERT_NE(dlg, nullptr);
      if (height) *height = dlg->height();
      EXPECT_TRUE(dlg->m_btnMove->isChecked());  // shown with choice 0
      if (picture) testsupport::renderWidget(dlg, picture);
      QRadioButton* radio = choice == 1 ? dlg->m_btnDelete : dlg->m_btnMove;
      QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));  // on its circle
      EXPECT_TRUE(radio->isChecked());
      QTest::mouseClick(ok ? dlg->m_btnOK : dlg->m_btnCancel, Qt::LeftButton);
    });
  }

  // Declared first, so the environment is built before the table, the document and the view and is
  // destroyed after them.
  testsupport::TestEnvironment env;
  CMemoTable table;
  CComponentDoc doc;
  TestView view;
  QByteArray lowBytes;
};

}  // namespace

TEST_F(Categories, TheDialogListsNamedCategoriesAndEndsWithAChoiceOrNone) {
  {
    auto dlg = open();
    EXPECT_EQ(dlg->windowTitle(), "Edit Address Book Categories");
    // Unfiled is a category of the manager too, but it is not offered here, as it can be neither
    // renamed nor deleted.
    EXPECT_EQ(rows(*dlg), (QStringList{"Business", "Home", "Personal", "Travel"}));
    EXPECT_EQ(selected(*dlg), "");
    testsupport::renderWidget(dlg.get(), "deskcore_edit_categories");
    select(*dlg, "Personal");
    click(*dlg, platform::IDOK);
    EXPECT_EQ(dlg->result(), platform::IDOK);
    EXPECT_EQ(dlg->GetSelectedCatID(), index("Personal"));
  }
  {
    auto dlg = open("");
    // With an empty application name the title has no gap where the name would stand.
    EXPECT_EQ(dlg->windowTitle(), "Edit Categories");
    select(*dlg, "Home");
    QTest::keyClick(dlg.get(), Qt::Key_Escape);  // Cancel still ends with OK, choosing none
    EXPECT_EQ(dlg->result(), platform::IDOK);
    EXPECT_EQ(dlg->GetSelectedCatID(), CCatMgmtDlg::kNoCategory);
  }
  QString folder = "unchanged";
  // Never created as a window: finding the user's folder needs only the name. The match is exact,
  // so "ANN" finds neither "ann" nor "Ann" and the argument keeps its old value.
  CCatMgmtDlg nobody(mgr(), &table, {}, nullptr);
  nobody.SetCurrentUserName("ANN");  // no user of exactly that name
  nobody.GetCurrentUserName(folder);
  EXPECT_EQ(folder, "unchanged");
  nobody.SetCurrentUserName("Ann");
  nobody.GetCurrentUserName(folder);
  EXPECT_EQ(folder, env.desktopRoot() + "/AnnF");
}

TEST_F(Categories, NewUpToFifteenNamedCategories) {
  auto dlg = open();
  MessageBoxScript boxes;
  // Typed in lower case against an existing "Home": names that differ only in case count as the
  // same for a new category.
  boxes.expect("'home' is already a category.");
  answerName("home");
  click(*dlg, CCatMgmtDlg::kNewId);
  EXPECT_EQ(boxes.shown().back().caption, "Category Exists");

  // The count includes Unfiled, so it starts at 5 and this adds Filler 5 to Filler 14 to make 15.
  // One more named category brings it to 16, which is the full 15 named ones and Unfiled.
  for (int i = mgr()->GetCount(); i < 15; ++i) addCategory(*mgr(), QStringLiteral("Filler %1").arg(i));
  ASSERT_EQ(mgr()->GetCount(), 15);
  answerName("  A very long category name");  // leading blanks kept, cut at 15
  click(*dlg, CCatMgmtDlg::kNewId);
  ASSERT_EQ(mgr()->GetCount(), 16);
  // Two blanks and the 13 characters of "A very long c" make up the 15 that are kept.
  EXPECT_EQ(index("  A very long c"), mgr()->GetAt(15)->GetIndex());
  EXPECT_EQ(selected(*dlg), "  A very long c");
  // Adding a category sets neither flag; they stand for deletions and for renames or merges.
  EXPECT_EQ(dlg->m_bDeleted + dlg->m_bRenamed, 0);

  boxes.expect("No more than 15 categories are allowed.");
  click(*dlg, CCatMgmtDlg::kNewId);  // no name dialog opens
  EXPECT_EQ(boxes.shown().back().caption, "New Category");
  EXPECT_EQ(mgr()->GetCount(), 16);
}

// OK on a name of nothing but blanks shows a message and leaves the dialog open, so Escape is
// needed to end it, with Cancel as the result. The message takes the dialog's own title as its
// caption.
TEST_F(Categories, TheNameDialogsRefuseBlankNames) {
  MessageBoxScript boxes;
  boxes.expect("Please enter a category name.");
  CCatRenameDialog rename;
  rename.SetName("Home");
  onNextModal([&](QWidget* modal) {
    EXPECT_EQ(modal->windowTitle(), "Rename Category");
    rename.Edit()->clear();
    QTest::keyClicks(rename.Edit(), "   ");
    QTest::mouseClick(rename.item<QPushButton>(platform::IDOK), Qt::LeftButton);
    EXPECT_TRUE(rename.isVisible());
    QTest::keyClick(rename.Edit(), Qt::Key_Escape);
  });
  EXPECT_EQ(rename.DoModal(), platform::IDCANCEL);
  EXPECT_EQ(boxes.shown().back().caption, "Rename Category");
}

// The four cases cover linked and plain categories with both choices, one after the other in the
// same dialog, so each starts from what the last one left. Business tests that its old cancelled
// link does not count: it gets the shorter dialog. The link mode is compared only for the linked
// cases.
TEST_F(Categories, DeleteMovesOrDeletesRecordsAndCancelsTheLinkAccordingly) {
  struct Case {
    const char* category;
    int choice;
    bool linked;
    int linkMode;  // the link's removal mode in the saved file
  };
  const Case cases[] = {
      {"Home", 0, true, 0},    // records kept in Unfiled: the link is cancelled keeping them
      {"Travel", 1, true, 2},  // records deleted: the link deletes them too
      {"Personal", 0, false, 0},
      {"Business", 1, false, 0},
  };
  auto dlg = open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    // Read before the click: afterwards the name is gone, and the index is still needed to find
    // where the records went.
    const int gone = index(c.category);
    const auto before = records();
    int height = 0;
    answerDelete(c.choice, true, &height,
                 c.linked ? "deskcore_delete_category_linked" : "deskcore_delete_category_plain");
    select(*dlg, c.category);
    click(*dlg, CCatMgmtDlg::kDeleteId);
    EXPECT_EQ(height, c.linked ? 140 : 110);  // without a link: 30 pixels shorter
    EXPECT_EQ(index(c.category), -1);
    EXPECT_FALSE(rows(*dlg).contains(c.category));
    EXPECT_EQ(selected(*dlg), "");
    EXPECT_EQ(dlg->m_bDeleted, 1);
    const auto after = records();
    // No record may keep the index of the deleted category, since a category added later could be
    // given it.
    EXPECT_EQ(after.count(gone), 0u);
    for (const QString& r : before.at(gone)) {
      if (c.choice == 0)
        EXPECT_TRUE(after.at(0).contains(r)) << r.toStdString();
      else
        EXPECT_TRUE(after.at(-1).contains(r)) << r.toStdString();
    }
    if (c.linked) {
      bool found = false;
      for (const LinkState& l : links()) {
        if (l.category != c.category) continue;
        found = true;
        EXPECT_EQ(l.removeMode, c.linkMode);
        EXPECT_EQ(l.disabled, 1);
      }
      EXPECT_TRUE(found);
    }
  }
  // The kept record of Home went to Unfiled, the one of Travel was dropped.
  EXPECT_EQ(undoCategories(), std::vector<int>{0});
}

// The delete radio is chosen before Cancel, so the test shows that the choice alone does nothing.
// Cancelling also clears the selection in the list.
TEST_F(Categories, CancellingTheDeleteChoiceOrSelectingNothingChangesNothing) {
  auto dlg = open();
  MessageBoxScript boxes;
  boxes.expect("Please select a category before deleting.");
  click(*dlg, CCatMgmtDlg::kDeleteId);
  boxes.expect("Please select a category before renaming.");
  click(*dlg, CCatMgmtDlg::kRenameId);
  const auto before = records();
  const QByteArray linksBefore = readBytes(subsc());
  answerDelete(1, false);
  select(*dlg, "Home");
  click(*dlg, CCatMgmtDlg::kDeleteId);
  EXPECT_NE(index("Home"), -1);
  EXPECT_EQ(records(), before);
  EXPECT_EQ(readBytes(subsc()), linksBefore);
  EXPECT_EQ(dlg->m_bDeleted, 0);
  EXPECT_EQ(selected(*dlg), "");
}

// A rename keeps the category's index, so its records follow without being touched. Business needs
// no word of caution because its link is already cancelled. For a linked category the link takes
// the new name as well and stays active.
TEST_F(Categories, RenamePlainAndLinked) {
  auto dlg = open();
  const int business = index("Business");
  answerName("Work");
  select(*dlg, "Business");
  click(*dlg, CCatMgmtDlg::kRenameId);
  EXPECT_EQ(index("Work"), business);
  EXPECT_EQ(selected(*dlg), "Work");
  EXPECT_EQ(dlg->m_bRenamed, 1);

  MessageBoxScript boxes;
  // A linked category: a word of caution first; Cancel keeps everything.
  boxes.expect("Use caution when renaming a linked category.", platform::IDCANCEL);
  answerName("House");
  select(*dlg, "Home");
  click(*dlg, CCatMgmtDlg::kRenameId);
  EXPECT_NE(index("Home"), -1);

  boxes.expect("Use caution when renaming a linked category.", platform::IDOK);
  answerName("House");
  select(*dlg, "Home");
  click(*dlg, CCatMgmtDlg::kRenameId);
  EXPECT_EQ(index("Home"), -1);
  EXPECT_NE(index("House"), -1);
  const auto saved = links();
  // The links keep their order in the file, and Home was written first, so its renamed link is
  // still the first.
  EXPECT_EQ(saved[0].category, "House");
  EXPECT_EQ(saved[0].oldCategory, "House");
  EXPECT_EQ(saved[0].removeMode, -1);

  // The new name is another active link's category: nothing happens, nothing is said.
  boxes.expect("Use caution", platform::IDOK);
  const int travel = index("Travel");
  // Trips exists only as a link and not as a category, so only a look at the links, and not at the
  // category names, can stop this rename.
  writeLinks(subsc(), {{"House", -1}, {"Trips", -1}, {"Travel", -1}});
  answerName("Trips");
  select(*dlg, "Travel");
  click(*dlg, CCatMgmtDlg::kRenameId);
  EXPECT_EQ(index("Travel"), travel);
  EXPECT_EQ(index("Trips"), -1);
}

// The name already exists when case is ignored, but it belongs to the category being renamed, so
// no merge question may come up. The category is fetched by index and its text compared, because a
// lookup by name would find it before and after alike.
TEST_F(Categories, ARenameThatOnlyChangesTheCaseIsARename) {
  auto dlg = open();
  const int home = index("Home");
  const auto before = records();
  MessageBoxScript boxes;
  boxes.expect("Use caution", platform::IDOK);
  answerName("HOME");
  select(*dlg, "Home");
  click(*dlg, CCatMgmtDlg::kRenameId);
  CCategory* cat = nullptr;
  ASSERT_EQ(mgr()->FindIndex(home, cat), rectables::CatOK);
  EXPECT_EQ(cat->GetName(), "HOME");
  EXPECT_EQ(records(), before);
  EXPECT_EQ(links()[0].category, "HOME");
  // Its own exact name: the merge question, and then nothing changes.
  boxes.expect("The category named Personal already exists.", platform::IDYES);
  answerName("Personal");
  select(*dlg, "Personal");
  click(*dlg, CCatMgmtDlg::kRenameId);
  EXPECT_NE(index("Personal"), -1);
  EXPECT_EQ(records(), before);
}

// Which question is asked depends on whether the source and the target are linked. The cases build
// on each other: Business's two records go to Personal, Personal's four then to Travel, Home's two
// to Garden, and those two on to Travel, which ends with eight.
TEST_F(Categories, MergesAskByTheirLinksAndKeepTheRecords) {
  struct Case {
    const char* from;
    const char* into;
    const char* question;
  };
  // Home and Travel are linked.
  const Case cases[] = {
      {"Business", "Personal",
       "The category named Personal already exists. All items from category named "
       "Business will be added to Personal. Continue?"},
      {"Personal", "Travel",
       "The linked category Travel already exists. All items from category Personal "
       "will be moved to Travel. Continue?"},
      {"Home", "Garden",
       "The linked category Home will be removed and its records will be moved to category "
       "Garden. Also, the file link Home will be canceled. Continue?"},
      {"Garden", "Travel", nullptr},  // Garden is no longer linked: a plain merge into a linked one
  };
  addCategory(*mgr(), "Garden");
  auto dlg = open();
  MessageBoxScript boxes;
  // No: nothing changes.
  boxes.expect("already exists", platform::IDNO);
  answerName("Personal");
  select(*dlg, "Business");
  click(*dlg, CCatMgmtDlg::kRenameId);
  EXPECT_NE(index("Business"), -1);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    const int from = index(c.from), into = index(c.into);
    const auto before = records();
    // The last case has no text of its own and is matched by the beginning of the question used
    // when only the target is linked.
    boxes.expect(c.question ? c.question : "The linked category Travel already exists.", platform::IDYES);
    answerName(c.into);
    select(*dlg, c.from);
    click(*dlg, CCatMgmtDlg::kRenameId);
    EXPECT_EQ(index(c.from), -1);
    EXPECT_EQ(selected(*dlg), c.into);
    // A merge is reported through the same flag as a rename.
    EXPECT_EQ(dlg->m_bRenamed, 1);
    const auto after = records();
    // A category without records has no entry in the map, and at() would throw for it, so the
    // count is looked at first.
    for (const QString& r : before.count(from) ? before.at(from) : QStringList())
      EXPECT_TRUE(after.at(into).contains(r)) << r.toStdString();
  }
  // Home's kept record followed it into Garden, and then into Travel.
  EXPECT_EQ(undoCategories(), (std::vector<int>{index("Travel"), index("Travel")}));
  // Home's link was cancelled keeping its records; Travel's stays.
  for (const LinkState& l : links()) {
    if (l.category == "Home") {
      EXPECT_EQ(l.removeMode, 0);
    }
    if (l.category == "Travel") {
      EXPECT_EQ(l.removeMode, -1);
    }
  }
}

// Both categories are linked here, the one combination missing from the merges above. Only the
// source's link is cancelled, with mode 0, so its records are kept.
TEST_F(Categories, MergingTwoLinkedCategoriesAsksTheFourthQuestion) {
  auto dlg = open();
  MessageBoxScript boxes;
  boxes.expect(
      "The linked category Home will be removed and its records will be moved to linked category "
      "Travel. Also, the file link Home will be canceled. Continue?",
      platform::IDYES);
  answerName("Travel");
  select(*dlg, "Home");
  click(*dlg, CCatMgmtDlg::kRenameId);
  EXPECT_EQ(index("Home"), -1);
  EXPECT_EQ(links()[0].removeMode, 0);
}

// Deleting, renaming and merging a linked category must each save the links first and go on only
// if that worked; otherwise the categories and the link file would no longer agree. All three are
// tried on Home, and afterwards the table, the undo buffer and the file are compared with their
// earlier state.
TEST_F(Categories, ALinkFileThatCannotBeWrittenChangesNoCategory) {
  auto dlg = open();
  const auto before = records();
  const QByteArray linksBefore = readBytes(subsc());
  {
    // Caps the size of written files so that saving the links fails. The limit ends with this
    // block, before the results are read.
    testsupport::FileSizeLimit full(16);
    ASSERT_TRUE(full.active());
    MessageBoxScript boxes;
    boxes.expect("Subsc.dat");
    answerDelete(1);
    select(*dlg, "Home");
    click(*dlg, CCatMgmtDlg::kDeleteId);
    EXPECT_TRUE(boxes.shown().back().text.contains(subsc()));

    boxes.expect("Use caution", platform::IDOK);
    // The caution is answered with OK before the save is tried, so two boxes are expected here, in
    // this order.
    boxes.expect("Subsc.dat");
    answerName("House");
    select(*dlg, "Home");
    click(*dlg, CCatMgmtDlg::kRenameId);

    boxes.expect("will be moved to category", platform::IDYES);
    boxes.expect("Subsc.dat");
    answerName("Personal");
    select(*dlg, "Home");
    click(*dlg, CCatMgmtDlg::kRenameId);
  }
  EXPECT_NE(index("Home"), -1);
  EXPECT_EQ(index("House"), -1);
  EXPECT_EQ(records(), before);
  EXPECT_EQ(undoCategories(), (std::vector<int>{index("Home"), index("Travel")}));
  EXPECT_EQ(readBytes(subsc()), linksBefore);
  EXPECT_EQ(dlg->m_bDeleted + dlg->m_bRenamed, 0);
  // The links in memory are those of the file again: Home is still linked.
  CSubInfo link;
  // Asks the links in memory directly. Going through links() would load the file again and hide a
  // change left behind by the failed attempts.
  EXPECT_EQ(SubFindInfo("Home", &link), 0);
}

// Uses the same user, and Home is linked in her file, but the view is not the address book's. The
// dialog must therefore come up in its short form and leave the link file as it is, byte for byte.
TEST_F(Categories, AnApplicationWithoutFileLinksTouchesNoLinkFile) {
  auto dlg = std::make_unique<CCatMgmtDlg>(mgr(), &table, "Zizu Vore", &view);
  dlg->SetCurrentUserName("Ann");
  dlg->SetCurrentViewID(30100);
  ASSERT_TRUE(dlg->Create());
  const QByteArray linksBefore = readBytes(subsc());
  int height = 0;
  answerDelete(0, true, &height);
  select(*dlg, "Home");
  click(*dlg, CCatMgmtDlg::kDeleteId);
  EXPECT_EQ(height, 110);
  EXPECT_EQ(index("Home"), -1);
  EXPECT_EQ(readBytes(subsc()), linksBefore);
}

TEST_F(Categories, AnApplicationWithoutFileLinksAsksAboutPlainCategoriesOnly) {
  // Another caller in this process loaded the address book's links (Home and Travel are
  // linked there); a module without file links merges into its own Travel.
  ASSERT_EQ(SubLoadInfo(subsc()), 0);
  auto dlg = std::make_unique<CCatMgmtDlg>(mgr(), &table, "Expense", &view);
  dlg->SetCurrentUserName("Ann");
  dlg->SetCurrentViewID(30100);
  ASSERT_TRUE(dlg->Create());
  MessageBoxScript boxes;
  // Travel is linked in the loaded links, so asking them would bring up the question about a
  // linked category. The plain wording shows that they were not consulted.
  boxes.expect(
      "The category named Travel already exists. All items from category named Personal will be added to "
      "Travel. Continue?",
      platform::IDYES);
  answerName("Travel");
  select(*dlg, "Personal");
  click(*dlg, CCatMgmtDlg::kRenameId);
  EXPECT_EQ(index("Personal"), -1);
}
