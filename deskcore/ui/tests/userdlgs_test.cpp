// The users dialog against a real user store in a private desktop root, driven with
// QTest, with scripted message boxes and a fake main window that answers the password
// question.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "deskcore/deskmessages.h"
#include "deskcore/ui/orvoedit.h"
#include "deskcore/ui/sortlistbox.h"
#include "deskcore/ui/userdlgs.h"
#include "deskcore/usermgr.h"
#include "testsupport/filesizelimit.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"
#include "testsupport/testenv.h"

using testsupport::MessageBoxScript;
using testsupport::onNextModal;

namespace {

// The desktop program's main window: it counts dialogs and answers the password
// question with a set answer.
class PasswordWindow : public platform::MessageTarget {
 public:
  // The target is a single setting, and the destructor clears it rather than putting an earlier
  // one back, so two of these windows must not overlap.
  PasswordWindow() { platform::setMainWindowTarget(this); }
  ~PasswordWindow() override { platform::setMainWindowTarget(nullptr); }
  // Any message but the password question gets 0, which is also what a window that does not know
  // the question would return.
  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM w, platform::LPARAM l) override {
    if (msg == WM_DESK_CHECKPASSWORD) {
      // wParam carries the address of the request. Name and stored password are copied out of it,
      // so a test can still look at them after the dialog's call has ended.
      const auto* request = reinterpret_cast<const DeskPasswordRequest*>(w);
      asked.push_back({request->name, request->storedPassword});
      return answer;
    }
    if (msg == WM_DESK_DIALOGCOUNT) dialogReports.push_back({int(w), int(l)});
    return 0;
  }
  int answer = platform::IDOK;
  std::vector<std::pair<QString, QByteArray>> asked;
  std::vector<std::pair<int, int>> dialogReports;
};

// env is declared before users, so it is built first and destroyed last: the store does not
// outlive the environment its directory comes from.
class UsersDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(env.desktopRoot()));
    users.SetDirectory(env.desktopRoot());
  }
  // An id from 1 to 255 makes the entry a profile, 0 makes it a user. The unique_ptr lets go once
  // AddUser has the pointer, so callers get a plain pointer that they must not delete.
  CUser* add(const QString& name, uint32_t id = 0, const QByteArray& password = {}) {
    auto user = std::make_unique<CUser>();
    user->SetName(name);
    user->SetID(id);
    if (!password.isEmpty()) user->SetPassword(password);
    EXPECT_EQ(users.AddUser(user.get()), UserErrorNone);
    return user.release();
  }
  // The result of FindName is ignored: user starts as null, and null is how callers see that the
  // name is not there.
  CUser* find(const QString& name) {
    CUser* user = nullptr;
    users.FindName(name, user);
    return user;
  }
  // The names users.dat holds now, as another program would read them.
  QStringList savedNames() {
    // A second manager over the same directory shows what is on disk instead of what users holds
    // in memory, so a test can tell a saved change from an unsaved one.
    CUserMgr other;
    other.SetDirectory(env.desktopRoot());
    QStringList names;
    CUser* u = nullptr;
    for (other.FindFirst(u); u; other.FindNext(u)) names << u->GetName();
    return names;
  }
  static QStringList rows(const CCondsettingsDlg& dlg) {
    QStringList out;
    for (int i = 0; i < dlg.m_list->count(); ++i) out << dlg.m_list->item(i)->text();
    return out;
  }
  static QString selected(const CCondsettingsDlg& dlg) { return dlg.m_list->SelectedText(); }
  static void click(const CCondsettingsDlg& dlg, int id) {
    QTest::mouseClick(dlg.item<QPushButton>(id), Qt::LeftButton);
  }
  // The name must match exactly one row. ASSERT leaves just this helper, so a failed match is
  // recorded but the calling test goes on.
  static void select(const CCondsettingsDlg& dlg, const QString& name) {
    const auto found = dlg.m_list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    dlg.m_list->setCurrentItem(found.first());
  }
  // The next name dialog gets this text typed (after emptying it) and OK, or Cancel.
  static void answerNameDialog(const QString& text, bool ok = true, QString* caption = nullptr,
                               QString* shownFirst = nullptr) {
    // To be set up before the click that opens the dialog, because that click does not return
    // until the modal dialog has ended. The callback runs after this function has returned, so it
    // captures by value; what caption and shownFirst point to must live until then.
    onNextModal([=](QWidget* modal) {
      auto* edit = platform::findControl<COrvoEdit>(modal, CNameEntryDlg::kEditId);
      ASSERT_NE(edit, nullptr);
      if (caption) *caption = modal->windowTitle();
      if (shownFirst) *shownFirst = edit->GetWindowText();
      edit->clear();
      QTest::keyClicks(edit, text);
      QTest::mouseClick(platform::findControl<QPushButton>(modal, ok ? platform::IDOK : platform::IDCANCEL),
                        Qt::LeftButton);
    });
  }

  testsupport::TestEnvironment env;
  CUserMgr users;
};

}  // namespace

TEST_F(UsersDialog, NewUsersAndProfilesAreAddedSelectedAndSaved) {
  PasswordWindow main;
  add("Bea");
  CCondsettingsDlg dlg(&users, {}, 1, 0);
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(dlg.windowTitle(), "Users");
  EXPECT_EQ(dlg.item<QLabel>(CCondsettingsDlg::kLabelId)->text(), "Select a user:");
  EXPECT_EQ(dlg.item<QPushButton>(CCondsettingsDlg::kModeId)->text(), "&Profiles...");
  EXPECT_EQ(selected(dlg), "Bea");  // the only entry

  QString caption;
  answerNameDialog("  Ann Lee", true, &caption);
  click(dlg, CCondsettingsDlg::kNewId);
  EXPECT_EQ(caption, "New User");
  // The leading blanks are part of the name: it is stored with them, and they sort it before
  // "Bea".
  EXPECT_EQ(rows(dlg), (QStringList{"  Ann Lee", "Bea"}));
  EXPECT_EQ(selected(dlg), "  Ann Lee");
  ASSERT_NE(find("  Ann Lee"), nullptr);
  // Ids 1 to 255 belong to profiles, so a new user must get one above that range.
  EXPECT_GT(find("  Ann Lee")->GetID(), 255u);
  EXPECT_TRUE(QFileInfo(env.desktopRoot() + "/" + find("  Ann Lee")->GetDirectory()).isDir());
  // The file keeps the order in which the users were added, Bea first, while the list above is
  // sorted.
  EXPECT_EQ(savedNames(), (QStringList{"Bea", "  Ann Lee"}));
  EXPECT_EQ(dlg.focusWidget(), dlg.item<QPushButton>(platform::IDOK));

  {
    MessageBoxScript boxes;
    boxes.expect("'Bea' is already in use as a user or profile name.");
    // One answer is enough: New ends after the refusal, whereas Rename opens its dialog again.
    answerNameDialog("Bea");
    click(dlg, CCondsettingsDlg::kNewId);
    EXPECT_EQ(boxes.shown().at(0).caption, "User Name Exists");
    EXPECT_EQ(boxes.shown().at(0).type & platform::MB_ICONMASK, platform::MB_ICONEXCLAMATION);
  }
  EXPECT_EQ(users.GetCount(), 2);

  click(dlg, CCondsettingsDlg::kModeId);
  EXPECT_EQ(dlg.windowTitle(), "Profiles");
  EXPECT_EQ(dlg.item<QLabel>(CCondsettingsDlg::kLabelId)->text(), "Select a profile:");
  EXPECT_EQ(dlg.item<QPushButton>(CCondsettingsDlg::kModeId)->text(), "&Users...");
  EXPECT_EQ(rows(dlg), QStringList());
  // Added to the store behind the dialog's back. It takes profile id 1, so the next free one is 2.
  // It is missing from the rows checked below because New does not refill the list from the store.
  add("Old", 1);
  answerNameDialog("Home", true, &caption);
  click(dlg, CCondsettingsDlg::kNewId);
  EXPECT_EQ(caption, "New Profile");
  ASSERT_NE(find("Home"), nullptr);
  EXPECT_EQ(find("Home")->GetID(), 2u);  // the lowest free profile id
  EXPECT_EQ(rows(dlg), QStringList{"Home"});
  // A name dialog left with Cancel adds nothing.
  answerNameDialog("Never", false);
  click(dlg, CCondsettingsDlg::kNewId);
  EXPECT_EQ(users.GetCount(), 4);
}

TEST_F(UsersDialog, NoMoreThan255Profiles) {
  for (uint32_t id = 1; id <= 255; ++id) add(QStringLiteral("P%1").arg(id), id);
  CCondsettingsDlg dlg(&users, {}, 1, 0);
  ASSERT_TRUE(dlg.Create());
  click(dlg, CCondsettingsDlg::kModeId);
  // With ids 1 to 255 all taken, -1 reports that none is free. Once profile 17 is deleted below,
  // 17 is the one gap and is handed out again.
  EXPECT_EQ(dlg.GenerateProfileID(), -1);
  MessageBoxScript boxes;
  boxes.expect("Cannot create more than 255 profiles.");
  answerNameDialog("One more");
  click(dlg, CCondsettingsDlg::kNewId);
  EXPECT_EQ(users.GetCount(), 255);
  users.DeleteUser(17);
  EXPECT_EQ(dlg.GenerateProfileID(), 17);
}

TEST_F(UsersDialog, TheNameDialogsRefuseBlanksAndStopAtTwentyCharacters) {
  MessageBoxScript boxes;
  boxes.expect("Please enter a user name.");
  boxes.expect("Please enter a profile name.");
  CUserEditDlg user(0);
  onNextModal([&](QWidget*) {
    EXPECT_EQ(user.item<QLabel>(CUserEditDlg::kLabelId)->text(), "Enter a new user name:");
    QTest::keyClicks(user.Edit(), "   ");
    QTest::mouseClick(user.item<QPushButton>(platform::IDOK), Qt::LeftButton);
    // Three blanks count as no name. The dialog stays up with the focus in its field and the
    // blanks still there, so the next keys are added behind them.
    EXPECT_TRUE(user.isVisible());
    EXPECT_TRUE(user.Edit()->hasFocus());
    QTest::keyClicks(user.Edit(), "abcdefghijklmnopqrstuvwxyz");
    QTest::mouseClick(user.item<QPushButton>(platform::IDOK), Qt::LeftButton);
  });
  ASSERT_EQ(user.DoModal(), platform::IDOK);
  QString name;
  user.GetUserName(name);
  // The field stops at 20 characters: the 3 blanks leave room for 17 of the 26 letters, a to q.
  EXPECT_EQ(name, "   abcdefghijklmnopq");

  CUserRenameDlg rename(1);
  rename.SetUserName("Home");
  onNextModal([&](QWidget* modal) {
    EXPECT_EQ(modal->windowTitle(), "Rename Profile");
    EXPECT_EQ(rename.item<QLabel>(CUserRenameDlg::kLabelId)->text(), "Enter a new profile name:");
    EXPECT_EQ(rename.Edit()->GetWindowText(), "Home");
    // An empty field is refused just like one with blanks. Cancel then leaves without a name being
    // asked for.
    rename.Edit()->clear();
    QTest::mouseClick(rename.item<QPushButton>(platform::IDOK), Qt::LeftButton);
    EXPECT_TRUE(rename.isVisible());
    QTest::mouseClick(rename.item<QPushButton>(platform::IDCANCEL), Qt::LeftButton);
  });
  EXPECT_EQ(rename.DoModal(), platform::IDCANCEL);
  EXPECT_EQ(boxes.shown().at(0).caption, "New User");
  EXPECT_EQ(boxes.shown().at(1).caption, "Rename Profile");
}

TEST_F(UsersDialog, DeletingAPasswordProtectedUserNeedsThePassword) {
  // The length is given because the second byte is 0; without it the array would end after the
  // first byte.
  const QByteArray stored("\x11\x00\x22\x33", 4);
  struct Case {
    const char* what;
    bool window;
    int answer;
    bool deleted;
  };
  // IDOK is the one answer that allows the deletion. Cancel, 0, 7 and having no window to ask all
  // count as a refusal, so a question nobody understood does not cost a user its data.
  const Case cases[] = {
      {"answered OK", true, platform::IDOK, true},
      {"answered Cancel", true, platform::IDCANCEL, false},
      {"a window that does not know the question", true, 0, false},
      {"an answer of another kind", true, 7, false},
      {"no main window", false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    add("Keeper");
    CUser* ann = add("Ann", 0, stored);
    // Worked out before the click, since ann may point to a deleted user afterwards.
    const QString folder = env.desktopRoot() + "/" + ann->GetDirectory();
    // Stays empty in the last case, so that no target is set. It is declared outside the dialog's
    // block so that the dialog is gone before the window is.
    std::optional<PasswordWindow> main;
    if (c.window) main.emplace();
    if (main) main->answer = c.answer;
    {
      CCondsettingsDlg dlg(&users, "Ann", 1, 0);
      ASSERT_TRUE(dlg.Create());
      MessageBoxScript boxes;
      boxes.expect("Delete the user name and ALL ASSOCIATED DATA of  'Ann'?", platform::IDYES);
      click(dlg, CCondsettingsDlg::kDeleteId);
      EXPECT_EQ(boxes.shown().at(0).caption, "Delete User");
      // The second button is the default, so pressing Enter does not confirm the deletion.
      EXPECT_EQ(boxes.shown().at(0).type & platform::MB_DEFMASK, platform::MB_DEFBUTTON2);
      EXPECT_EQ(find("Ann") == nullptr, c.deleted);
      EXPECT_EQ(QFileInfo(folder).isDir(), !c.deleted);
      EXPECT_EQ(rows(dlg).contains("Ann"), !c.deleted);
      if (main) {
        ASSERT_EQ(main->asked.size(), 1u);
        EXPECT_EQ(main->asked[0].first, "Ann");
        // Compared over the four bytes that were set; the array in the request may be longer.
        EXPECT_EQ(main->asked[0].second.left(4), stored);
      }
    }
    // SetUp runs once per test, not once per case, so the store and its folder are emptied here.
    // Otherwise the next round would add Keeper and Ann to a store that already has them.
    users.DeleteAll();
    QDir(env.desktopRoot()).removeRecursively();
    QDir().mkpath(env.desktopRoot());
  }
}

TEST_F(UsersDialog, DeleteAskedWithNoChangesNothingAndNeedsASelection) {
  add("Ann");
  add("Bea");
  // With two entries and no name passed in, nothing is selected; a single entry would be selected
  // by itself.
  CCondsettingsDlg dlg(&users, {}, 1, 0);
  ASSERT_TRUE(dlg.Create());
  MessageBoxScript boxes;
  boxes.expect("Please select a user name.");
  click(dlg, CCondsettingsDlg::kDeleteId);
  select(dlg, "Bea");
  boxes.expect("'Bea'?", platform::IDNO);
  click(dlg, CCondsettingsDlg::kDeleteId);
  EXPECT_EQ(users.GetCount(), 2);
  // A user without a password is deleted without asking the program.
  PasswordWindow main;
  boxes.expect("'Bea'?", platform::IDYES);
  click(dlg, CCondsettingsDlg::kDeleteId);
  EXPECT_EQ(find("Bea"), nullptr);
  EXPECT_TRUE(main.asked.empty());
  EXPECT_EQ(rows(dlg), QStringList{"Ann"});
}

TEST_F(UsersDialog, RenamingAPasswordProtectedUserNeedsThePassword) {
  const QByteArray stored(32, '\x5a');
  add("Ann", 0, stored);
  add("Bea");
  PasswordWindow main;
  CCondsettingsDlg dlg(&users, "Ann", 1, 0);
  ASSERT_TRUE(dlg.Create());

  // Refused: the rename dialog opens again, and Cancel there leaves the user as it was.
  main.answer = platform::IDCANCEL;
  QString shown;
  // The first dialog takes "Anna" and OK, the window answers Cancel, and the dialog opens again.
  // The second answer is set inside the first one's callback because the OK click there is what
  // leads to the second dialog; set any later, it would come too late.
  onNextModal([&](QWidget* modal) {
    auto* edit = platform::findControl<COrvoEdit>(modal, CNameEntryDlg::kEditId);
    shown = edit->GetWindowText();
    edit->clear();
    QTest::keyClicks(edit, "Anna");
    answerNameDialog("Anna", false);  // the second time round
    QTest::mouseClick(platform::findControl<QPushButton>(modal, platform::IDOK), Qt::LeftButton);
  });
  click(dlg, CCondsettingsDlg::kRenameId);
  EXPECT_EQ(shown, "Ann");
  EXPECT_EQ(main.asked.size(), 1u);
  EXPECT_NE(find("Ann"), nullptr);
  EXPECT_EQ(find("Anna"), nullptr);

  // Without a main window the same.
  {
    // main stays alive but can no longer be reached. It is put back at the end of the block
    // because the rest of the test needs its answers.
    platform::setMainWindowTarget(nullptr);
    onNextModal([&](QWidget* modal) {
      auto* edit = platform::findControl<COrvoEdit>(modal, CNameEntryDlg::kEditId);
      edit->clear();
      QTest::keyClicks(edit, "Anna");
      answerNameDialog("Anna", false);
      QTest::mouseClick(platform::findControl<QPushButton>(modal, platform::IDOK), Qt::LeftButton);
    });
    click(dlg, CCondsettingsDlg::kRenameId);
    EXPECT_NE(find("Ann"), nullptr);
    platform::setMainWindowTarget(&main);
  }

  // Given: renamed, with its folder, and selected.
  main.answer = platform::IDOK;
  const QString oldFolder = find("Ann")->GetDirectory();
  answerNameDialog("Anna");
  click(dlg, CCondsettingsDlg::kRenameId);
  ASSERT_NE(find("Anna"), nullptr);
  EXPECT_EQ(find("Ann"), nullptr);
  EXPECT_EQ(selected(dlg), "Anna");
  EXPECT_TRUE(QFileInfo(env.desktopRoot() + "/" + find("Anna")->GetDirectory()).isDir());
  // The question names the user as it was before the rename.
  EXPECT_EQ(main.asked.back().first, "Ann");
  EXPECT_EQ(dlg.focusWidget(), dlg.item<QPushButton>(platform::IDOK));
  (void)oldFolder;
}

TEST_F(UsersDialog, RenameToItsOwnNameOrAnotherUsersName) {
  add("Ann");
  add("Bea");
  CCondsettingsDlg dlg(&users, "Ann", 1, 0);
  ASSERT_TRUE(dlg.Create());
  const uint32_t id = find("Ann")->GetID();
  answerNameDialog("Ann");
  click(dlg, CCondsettingsDlg::kRenameId);
  // Its own name does not count as a duplicate: no box is scripted, and the entry keeps its id.
  EXPECT_EQ(find("Ann")->GetID(), id);

  // Another user's name: said, and the rename dialog opens again; its second answer
  // counts.
  MessageBoxScript boxes;
  boxes.expect("'Bea' is already in use as a user or profile name.");
  onNextModal([&](QWidget* modal) {
    auto* edit = platform::findControl<COrvoEdit>(modal, CNameEntryDlg::kEditId);
    edit->clear();
    QTest::keyClicks(edit, "Bea");
    answerNameDialog("ann");
    QTest::mouseClick(platform::findControl<QPushButton>(modal, platform::IDOK), Qt::LeftButton);
  });
  click(dlg, CCondsettingsDlg::kRenameId);
  ASSERT_NE(find("ann"), nullptr);  // names compare exactly: "ann" is not "Ann"
  // The same id shows that the entry was renamed and not replaced by a new one.
  EXPECT_EQ(find("ann")->GetID(), id);
  EXPECT_EQ(find("Ann"), nullptr);
}

TEST_F(UsersDialog, OKAndCancelNeedARealUser) {
  // Id 1 makes Home a profile, so the store is not empty but has no user in it.
  add("Home", 1);
  {
    CCondsettingsDlg dlg(&users, {}, 1, 0);
    ASSERT_TRUE(dlg.Create());
    MessageBoxScript boxes;
    boxes.expect("You must enter at least one user name.");
    boxes.expect("You must enter at least one user name.");
    click(dlg, platform::IDOK);
    EXPECT_TRUE(dlg.isVisible());
    // Escape goes through the same check as OK, which is why the same box is expected twice.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());
  }
  {
    // With Cancel allowed it closes (and saves what there is).
    CCondsettingsDlg dlg(&users, {}, 0, 0, nullptr, 1);
    ASSERT_TRUE(dlg.Create());
    EXPECT_TRUE(dlg.item<QPushButton>(platform::IDCANCEL)->isVisibleTo(&dlg));
    click(dlg, platform::IDCANCEL);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), platform::IDCANCEL);
    EXPECT_EQ(savedNames(), QStringList{"Home"});
  }
}

TEST_F(UsersDialog, OKChoosesTheSelectedEntryOrInsistsWhenForced) {
  add("Ann");
  add("Bea");
  add("Home", 3);
  {
    CCondsettingsDlg dlg(&users, {}, 1, 1);
    ASSERT_TRUE(dlg.Create());
    MessageBoxScript boxes;
    boxes.expect("Please select a user name.");
    click(dlg, platform::IDOK);
    EXPECT_TRUE(dlg.isVisible());
    click(dlg, CCondsettingsDlg::kModeId);
    boxes.expect("Please select a profile name.");
    click(dlg, platform::IDOK);
    EXPECT_EQ(selected(dlg), "Home");  // the only profile
    dlg.m_list->clearSelection();
    click(dlg, platform::IDOK);
    select(dlg, "Home");
    click(dlg, platform::IDOK);
    EXPECT_EQ(dlg.result(), platform::IDOK);
    // This compares pointers: the dialog hands out the store's own entry, not a copy, so the
    // pointer is good for as long as that entry exists.
    EXPECT_EQ(dlg.m_pSelectedUser, find("Home"));
  }
  {
    // Not forced: OK without a selection chooses nobody. A double click is OK.
    CCondsettingsDlg dlg(&users, {}, 1, 0);
    ASSERT_TRUE(dlg.Create());
    click(dlg, platform::IDOK);
    EXPECT_EQ(dlg.result(), platform::IDOK);
    EXPECT_EQ(dlg.m_pSelectedUser, nullptr);
    CCondsettingsDlg again(&users, "Bea", 0, 1);
    ASSERT_TRUE(again.Create());
    // The row's rectangle is dependable once the window is exposed and the list laid out, so both
    // come before its centre is taken.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    again.m_list->doItemsLayout();
    const QRect row = again.m_list->visualItemRect(again.m_list->currentItem());
    // An item view takes a double click as one only on the row that was pressed last, so a plain
    // click goes first.
    QTest::mouseClick(again.m_list->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(again.m_list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(again.result(), platform::IDOK);
    EXPECT_EQ(again.m_pSelectedUser, find("Bea"));
  }
}

TEST_F(UsersDialog, ASaveThatFailsKeepsTheDialogOpen) {
  add("Ann");
  CCondsettingsDlg dlg(&users, "Ann", 1, 0);
  ASSERT_TRUE(dlg.Create());
  {
    // The limit holds until the end of this block, and New, OK and Escape each try to save within
    // it, hence three boxes.
    testsupport::FileSizeLimit full(4);
    ASSERT_TRUE(full.active());
    MessageBoxScript boxes;
    boxes.expect("users.dat");
    boxes.expect("users.dat");
    boxes.expect("users.dat");
    answerNameDialog("Bea");
    click(dlg, CCondsettingsDlg::kNewId);  // added, but not saved: said
    click(dlg, platform::IDOK);
    EXPECT_TRUE(dlg.isVisible());
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(boxes.shown().at(0).text.contains(env.desktopRoot()));
  }
  EXPECT_EQ(savedNames(), QStringList());
  // Bea stayed in the store although the save failed, so with the limit gone the same OK writes
  // both users and closes.
  click(dlg, platform::IDOK);
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(savedNames(), (QStringList{"Ann", "Bea"}));
}

TEST_F(UsersDialog, OutsideManagementAndItsPicture) {
  // Created before the dialog so that it receives both reports: {1, 1} when the dialog comes up
  // and {0, 1} when it goes.
  PasswordWindow main;
  add("Ann Lee");
  add("Bea Moss");
  add("Cyd Park");
  add("Travel", 5);
  {
    // The first 0 turns management off, which hides Delete and Rename; the last 0 hides Cancel.
    CCondsettingsDlg dlg(&users, "Bea Moss", 0, 1, nullptr, 0);
    ASSERT_TRUE(dlg.Create());
    EXPECT_FALSE(dlg.item<QPushButton>(CCondsettingsDlg::kDeleteId)->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.item<QPushButton>(CCondsettingsDlg::kRenameId)->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.item<QPushButton>(platform::IDCANCEL)->isVisibleTo(&dlg));
    EXPECT_EQ(selected(dlg), "Bea Moss");
    // Travel has id 5 and so is a profile, which the list of users leaves out.
    EXPECT_EQ(rows(dlg), (QStringList{"Ann Lee", "Bea Moss", "Cyd Park"}));
    const QImage picture = testsupport::renderWidget(&dlg, "deskcore_users_dialog");
    EXPECT_FALSE(picture.isNull());
  }
  // It blocks a Vexlink operation for as long as it exists.
  EXPECT_EQ(main.dialogReports, (std::vector<std::pair<int, int>>{{1, 1}, {0, 1}}));
  CCondsettingsDlg managed(&users, {}, 1, 0);
  ASSERT_TRUE(managed.Create());
  testsupport::renderWidget(&managed, "deskcore_users_dialog_managed");
}

TEST_F(UsersDialog, HelpByModeAndF1) {
  add("Ann");
  CCondsettingsDlg dlg(&users, {}, 1, 0);
  ASSERT_TRUE(dlg.Create());
  MessageBoxScript boxes;
  boxes.expect("help context 0x20067");
  click(dlg, IDHELP);
  click(dlg, CCondsettingsDlg::kModeId);
  boxes.expect("help context 0x20078");
  // The key goes to the list, not to the dialog, so this also shows that F1 works from a child
  // control. The context has changed with the switch to profiles.
  QTest::keyClick(dlg.m_list, Qt::Key_F1);
  boxes.expect("help context 0x20068");
  CUserRenameDlg rename(0);
  onNextModal([&](QWidget*) {
    QTest::keyClick(rename.Edit(), Qt::Key_F1);
    // Escape ends the modal dialog; without it DoModal below would not return.
    QTest::keyClick(rename.Edit(), Qt::Key_Escape);
  });
  rename.DoModal();
  boxes.expect("help context 0x2007d");
  CUserRenameDlg renameProfile(1);
  onNextModal([&](QWidget*) {
    QTest::keyClick(renameProfile.Edit(), Qt::Key_F1);
    QTest::keyClick(renameProfile.Edit(), Qt::Key_Escape);
  });
  renameProfile.DoModal();
  boxes.expect("help context 0x20079");
  CUserEditDlg newProfile(1);
  onNextModal([&](QWidget*) {
    QTest::keyClick(newProfile.Edit(), Qt::Key_F1);
    QTest::keyClick(newProfile.Edit(), Qt::Key_Escape);
  });
  newProfile.DoModal();
}
