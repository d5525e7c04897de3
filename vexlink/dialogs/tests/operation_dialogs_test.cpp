// Whole Vexlink operations against a real orvo-handheld process, answered through the
// manager's real dialogs as a person would: the handheld's password typed into 10023,
// the account picked in the user dialog.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "deskcore/ui/sortlistbox.h"
#include "deskcore/ui/userdlgs.h"
#include "deskcore/usermgr.h"
#include "operation_fixture.h"
#include "orvocmn/orvocmn.h"
#include "password/scramble.h"
#include "platform/ui/dialog.h"
#include "testsupport/modal.h"
#include "vexlink/errors.h"
#include "vexlink/ui/dialogprompts.h"
#include "vexlink/ui/managerdlg.h"

using namespace vexlink;
using namespace vexlink::ui;
using namespace vxtest;

namespace {

// The handheld starts, knocks and answers within this time.
constexpr int kOperationMs = 30000;

QPushButton* buttonWithId(QWidget* dialog, int id) { return platform::findControl<QPushButton>(dialog, id); }

// Types `password` into the password dialog and presses `button`.
void answerPassword(QWidget* modal, const QString& password, int button) {
  auto* edit = platform::findControl<QLineEdit>(modal, CPasswordDlg::kEditId);
  ASSERT_TRUE(edit);
  QTest::keyClicks(edit, password);
  if (button == platform::IDCANCEL)
    QTest::keyClick(modal, Qt::Key_Escape);
  else
    buttonWithId(modal, button)->click();
}

// Clicks the entry `name` in the user dialog's list and presses OK.
void pickAccount(QWidget* modal, const QString& name) {
  auto* dlg = dynamic_cast<CCondsettingsDlg*>(modal);
  ASSERT_TRUE(dlg);
  QListWidget* list = dlg->m_list;
  ASSERT_TRUE(list);
  const auto found = list->findItems(name, Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << name.toStdString();
  const QRect at = list->visualItemRect(found.first());
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
  ASSERT_EQ(list->currentItem(), found.first());
  buttonWithId(modal, platform::IDOK)->click();
}

CUser* findUser(CUserMgr& users, const QString& name) {
  CUser* user = nullptr;
  users.FindName(name, user);
  return user;
}

}  // namespace

// A handheld without a user and with a password: the person types the password, then
// picks an account in the user dialog; the handheld takes that user's name and id, and
// the desktop user, who had no password, gets the handheld's.
TEST(OperationDialogs, ThePasswordIsTypedAndTheAccountPickedInTheUserDialog) {
  OperationTest t;
  t.makeHandheld({"", 0, "secret"});
  t.addDesktopUser("Alpha", 1001);
  t.addDesktopUser("Beta", 1002);
  CmnWriteSettingString("Preferences", "LastUserName", "Alpha");
  t.registerConduits();
  DialogPrompts prompts;
  t.engine().SetPrompts(&prompts);
  QStringList asked;
  testsupport::onNextModal(
      [&](QWidget* password) {
        asked << (dynamic_cast<CPasswordDlg*>(password) ? "password" : "other");
        testsupport::onNextModal([&](QWidget* choice) {
          asked << (dynamic_cast<CCondsettingsDlg*>(choice) ? "user dialog" : "other");
          pickAccount(choice, "Beta");
        });
        answerPassword(password, "secret", platform::IDOK);
      },
      kOperationMs);
  EXPECT_EQ(t.run(), 0) << t.handheldOutput().toStdString();
  EXPECT_EQ(asked, (QStringList{"password", "user dialog"}));

  const auto device = t.device();
  EXPECT_EQ(device->user().name, QByteArray("Beta"));
  EXPECT_EQ(device->user().userId, 1002u);
  CUserMgr users;
  users.SetDirectory(t.world().root());
  CUser* beta = findUser(users, "Beta");
  ASSERT_TRUE(beta);
  EXPECT_TRUE(password::scrambledEquals(beta->GetPassword(), "secret"));
  EXPECT_EQ(findUser(users, "Alpha")->GetPasswordLength(), 0);
  EXPECT_FALSE(t.testRecords("Beta").isEmpty());
}

// Escape in the password dialog ends the operation as a wrong password would: no
// account is chosen or made, and the handheld ends with status 3.
TEST(OperationDialogs, EscapeInThePasswordDialogEndsTheOperation) {
  OperationTest t;
  t.makeHandheld({"", 0, "secret"});
  t.addDesktopUser("Alpha", 1001);
  t.registerConduits();
  DialogPrompts prompts;
  t.engine().SetPrompts(&prompts);
  int shown = 0;
  testsupport::onNextModal(
      [&](QWidget* password) {
        shown += dynamic_cast<CPasswordDlg*>(password) ? 1 : 100;
        answerPassword(password, "sec", platform::IDCANCEL);
      },
      kOperationMs);
  EXPECT_EQ(t.run(), kErrPassword);
  EXPECT_EQ(shown, 1);
  const auto device = t.device();
  EXPECT_EQ(device->user().userId, 0u);
  EXPECT_EQ(device->session().lastEndStatus, 3);
  EXPECT_TRUE(t.testRecords("Alpha").isEmpty());
}
