// The Custom dialog with conduits whose configuration records what it is handed and
// answers as the test says.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "deskcore/usermgr.h"
#include "instqueue/installers.h"
#include "instqueue/instqueue.h"
#include "operation_fixture.h"
#include "orvocmn/orvocmn.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"
#include "uifixture.h"
#include "vexlink/engine.h"
#include "vexlink/ui/customdlg.h"
#include "vexlink/ui/managerframe.h"

using namespace vexlink;
using namespace vexlink::ui;

namespace {

constexpr uint32_t kMemo = 0x6D656D6F;     // 'memo'
constexpr uint32_t kInstall = 0x696E7374;  // 'inst'

// Sets up two conduits, a memo one and the install handler, and three users. Pat Doe has a
// temporary memo choice that differs from the permanent one and a permanent install choice; Lee
// Roe has no choices of his own; Office has the id 12. The test conduits are steered through
// environment variables.
struct CustomTest : ::testing::Test {
  vxtest::World world;
  CVexlinkEngine engine;
  QString configureLog;

  CustomTest() {
    world.addConduit("memo", vxtest::conduitLibrary("vxtest_configure_record"));
    instqueue::Installer install = instqueue::defaultInstaller();
    install.name = QStringLiteral("Install");
    install.library = vxtest::conduitLibrary("vxtest_configure_install");
    install.creator = int32_t(kInstall);
    QString error;
    EXPECT_TRUE(instqueue::putInstaller(install, &error)) << error.toStdString();
    InstQRefresh();
    configureLog = world.env().path("configure.txt");
    qputenv("VXTEST_CONFIGURE_LOG", configureLog.toLocal8Bit());
    CUserMgr users;
    users.SetDirectory(world.root());
    CUser* pat = vxuitest::addUser(users, "Pat Doe", 4711);
    pat->SetPermSyncPreference(kMemo, UserSyncSynchronize);
    pat->SetTempSyncPreference(kMemo, UserSyncDesktopOverwritesHandheld);
    pat->SetPermSyncPreference(kInstall, UserSyncDesktopOverwritesHandheld);
    // Pat's choices were set on this local manager, so they must be on disk before the engine
    // loads its own list below.
    users.SaveUsers();
    vxuitest::addUser(users, "Lee Roe", 4712);
    vxuitest::addUser(users, "Office", 12);
    engine.LoadUsers();
    engine.BuildRunLists();
  }
  // The environment belongs to the whole process, so an answer left set here would steer the
  // conduits in later tests.
  ~CustomTest() override {
    for (const char* name : {"VXTEST_CONFIGURE_LOG", "VXTEST_CONFIGURE_TYPE", "VXTEST_CONFIGURE_SCOPE",
                             "VXTEST_CONFIGURE_RESULT"})
      qunsetenv(name);
  }
  CUser* user(uint32_t id) {
    CUser* found = nullptr;
    // Searches the engine's list on every call, so a test sees what the dialog changed there and
    // not the fixture's local copy. An id that is not found gives null.
    engine.Users()->FindID(id, found);
    return found;
  }
  // The rows as "name|action".
  static QStringList rowsOf(const CCustomDlg& dlg) {
    QStringList rows;
    for (const auto& row : dlg.Rows()) rows << row->name + "|" + row->actionText;
    return rows;
  }
  // Runs the dialog for Pat; `action` once it has filled itself.
  void runDialog(const std::function<void(CCustomDlg&)>& action) {
    CCustomDlg dlg(&engine, user(4711));
    // Has to be registered before DoModal, which does not return until the dialog closes; the
    // click on OK at the end of the callback is what closes it.
    testsupport::onNextModal([&](QWidget*) {
      // The dialog fills its rows after it has opened, so the action waits until it is enabled and
      // has some.
      ASSERT_TRUE(QTest::qWaitFor([&] { return dlg.isEnabled() && !dlg.Rows().empty(); }));
      action(dlg);
      dlg.item<QPushButton>(platform::IDOK)->click();
    });
    dlg.DoModal();
  }
  void select(CCustomDlg& dlg, int row) { dlg.List()->setCurrentRow(row); }
};

}  // namespace

TEST_F(CustomTest, TheRowsShowTheNextOperationsActions) {
  runDialog([&](CCustomDlg& dlg) {
    // The temporary choice over the permanent one; the name cut at its tab; the install
    // handler's 1 is "Enabled".
    EXPECT_EQ(rowsOf(dlg), (QStringList{"Memo Pad|Desktop overwrites handheld", "Install|Enabled"}));
    EXPECT_EQ(dlg.Rows()[0]->action, 1);
    EXPECT_EQ(dlg.Rows()[1]->action, 1);
    EXPECT_EQ(dlg.List()->currentRow(), 0);
    auto* users = dlg.item<QComboBox>(CCustomDlg::kUserComboId);
    // Three users were added; Office is the profile left out.
    ASSERT_EQ(users->count(), 2) << "profiles are never listed";
    EXPECT_EQ(users->currentText(), "Pat Doe");
    EXPECT_EQ(users->itemText(1), "Lee Roe");
    QWidget* heading = dlg.GetDlgItem(CCustomDlg::kHeadingId);
    EXPECT_EQ(heading->x(), dlg.List()->x() + dlg.List()->width() / 2);
    EXPECT_EQ(dlg.focusWidget(), dlg.GetDlgItem(platform::IDOK));  // the window may not be active yet
    const QImage picture = testsupport::renderWidget(&dlg, "vexlink_custom");
    // The selected first row is drawn in the highlight colour.
    const QRect first = dlg.List()->visualItemRect(dlg.List()->item(0));
    // The point lies in the right half of the row, converted from the list's viewport to the
    // dialog's coordinates, which the picture uses. For a row 200 wide, x is about 150.
    const QPoint inside = dlg.List()->viewport()->mapTo(&dlg, first.center() + QPoint(first.width() / 4, 0));
    // Moves up from the middle to just under the row's top edge, where the background shows rather
    // than the letters.
    EXPECT_EQ(picture.pixelColor(inside + QPoint(0, -first.height() / 2 + 2)),
              dlg.palette().color(QPalette::Highlight));
    // Another user: that user's defaults.
    users->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the person, so
    // the test emits it.
    emit users->activated(1);
    EXPECT_EQ(dlg.User(), user(4712));
    EXPECT_EQ(rowsOf(dlg), (QStringList{"Memo Pad|Synchronize the files", "Install|Enabled"}));
  });
}

TEST_F(CustomTest, ChangeHandsInTheScopeAndTypeAndKeepsTheAnswer) {
  // The record conduit, showing a temporary choice: scope 2, type 3; the person makes
  // "handheld overwrites desktop" the default.
  qputenv("VXTEST_CONFIGURE_TYPE", "2");
  qputenv("VXTEST_CONFIGURE_SCOPE", "1");
  runDialog([&](CCustomDlg& dlg) {
    select(dlg, 0);
    QTest::mouseClick(dlg.item<QPushButton>(CCustomDlg::kChangeId), Qt::LeftButton);
    EXPECT_EQ(rowsOf(dlg)[0], "Memo Pad|Handheld overwrites Desktop");
  });
  // The conduit appends one line per call, so the number of lines is the number of configurations
  // so far.
  QStringList calls = vxtest::readText(configureLog).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(calls.size(), 1);
  // The record numbers the actions differently from the row: the row's 1, desktop overwrites
  // handheld, goes out as 3, and the answer 2 comes back as handheld overwrites desktop.
  EXPECT_TRUE(calls[0].startsWith("scope=2 type=3 root=80000001 key=")) << calls[0].toStdString();
  EXPECT_TRUE(calls[0].endsWith("folder=" + world.root() + "/" + user(4711)->GetDirectory()))
      << calls[0].toStdString();
  UserSyncAction action{};
  // A negative result means there is no entry. A temporary choice left in place would go on hiding
  // the new default.
  EXPECT_LT(user(4711)->FindTempSyncPreference(kMemo, action), 0) << "the temporary choice went";
  ASSERT_GE(user(4711)->FindPermSyncPreference(kMemo, action), 0);
  EXPECT_EQ(action, UserSyncHandheldOverwritesDesktop);
  // The install handler's "do nothing" for the next operation only: scope 1 handed in
  // (its row shows the permanent choice).
  qputenv("VXTEST_CONFIGURE_TYPE", "6");
  // Scope 2 in the answer keeps the choice as a temporary one, where scope 1 above made it the
  // default.
  qputenv("VXTEST_CONFIGURE_SCOPE", "2");
  runDialog([&](CCustomDlg& dlg) {
    select(dlg, 1);
    // A double click on a row takes the same path as the Change button.
    emit dlg.List()->itemDoubleClicked(dlg.List()->item(1));
    EXPECT_EQ(rowsOf(dlg)[1], "Install|Do Nothing");
  });
  calls = vxtest::readText(configureLog).split('\n', Qt::SkipEmptyParts);
  // The log still holds the line from the first dialog, so the new call is the second.
  ASSERT_EQ(calls.size(), 2);
  EXPECT_TRUE(calls[1].startsWith("scope=1 type=3 ")) << calls[1].toStdString();
  ASSERT_GE(user(4711)->FindTempSyncPreference(kInstall, action), 0);
  EXPECT_EQ(action, UserSyncDoNothing);
  ASSERT_GE(user(4711)->FindPermSyncPreference(kInstall, action), 0);
  EXPECT_EQ(action, UserSyncDesktopOverwritesHandheld) << "the default stays";
}

TEST_F(CustomTest, ACancelledOrOddConfigurationLeavesTheRow) {
  // Three answers that must change nothing: a result other than 0, a type that is no known action,
  // and a scope that is neither 1 nor 2. In the first the conduit leaves the record alone, so the
  // 2 and 1 never reach it.
  struct Case {
    const char* result;
    const char* type;
    const char* scope;
  } cases[] = {{"-1", "2", "1"}, {"0", "42", "1"}, {"0", "2", "9"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.result) + " " + c.type + " " + c.scope);
    qputenv("VXTEST_CONFIGURE_RESULT", c.result);
    qputenv("VXTEST_CONFIGURE_TYPE", c.type);
    qputenv("VXTEST_CONFIGURE_SCOPE", c.scope);
    runDialog([&](CCustomDlg& dlg) {
      // No row is selected first because the dialog opens with row 0 current.
      dlg.OnChange();
      EXPECT_EQ(rowsOf(dlg)[0], "Memo Pad|Desktop overwrites handheld");
    });
    UserSyncAction action{};
    ASSERT_GE(user(4711)->FindTempSyncPreference(kMemo, action), 0);
    // The temporary choice from the fixture is still there, so the next case starts from the same
    // state.
    EXPECT_EQ(action, UserSyncDesktopOverwritesHandheld);
  }
}

TEST_F(CustomTest, DefaultRemovesEveryTemporaryChoice) {
  // Set on the engine's own user, so the dialog sees it without a reload. Together with the
  // fixture's memo choice, Pat now has two temporary ones.
  user(4711)->SetTempSyncPreference(kInstall, UserSyncDoNothing);
  runDialog([&](CCustomDlg& dlg) {
    EXPECT_EQ(rowsOf(dlg), (QStringList{"Memo Pad|Desktop overwrites handheld", "Install|Do Nothing"}));
    // Just the install row is selected, yet both rows must fall back: the button works on the
    // whole user.
    select(dlg, 1);
    QTest::mouseClick(dlg.item<QPushButton>(CCustomDlg::kDefaultId), Qt::LeftButton);
    EXPECT_EQ(rowsOf(dlg), (QStringList{"Memo Pad|Synchronize the files", "Install|Enabled"}));
  });
  EXPECT_EQ(user(4711)->GetTempSyncPreferenceCount(), 0);
  // The two permanent choices from the fixture survive, and they are what the rows show after the
  // reset.
  EXPECT_EQ(user(4711)->GetPermSyncPreferenceCount(), 2);
}

TEST_F(CustomTest, TheCustomCommandSavesTheUsersAndTellsTheNotifiers) {
  const QString notices = world.env().path("notices.txt");
  qputenv("VXTEST_NOTIFIER_LOG", notices.toLocal8Bit());
  CmnWriteSettingString("Vexlink Manager", "TestNotifier",
                        vxtest::conduitLibrary("vxtest_notifier_yes").toUtf8().constData());
  // Reads the notifier registered just above, so the setting has to be written first.
  engine.Notifiers().LoadFromSettings();
  // Makes Pat the user the command opens the dialog for.
  CmnWriteSettingString("Preferences", "LastUserName", "Pat Doe");
  qputenv("VXTEST_CONFIGURE_TYPE", "0");
  qputenv("VXTEST_CONFIGURE_SCOPE", "2");
  CManagerFrame frame(&engine, false);
  testsupport::onNextModal([&](QWidget* modal) {
    auto* dlg = dynamic_cast<CCustomDlg*>(modal);
    ASSERT_TRUE(dlg);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg->isEnabled() && !dlg->Rows().empty(); }));
    // The engine counts the dialog while it is open; the count must be back to 0 once the command
    // returns.
    EXPECT_EQ(engine.DialogCount(), 1);
    dlg->OnChange();
    // Closed by the window rather than with OK, and the change must be saved all the same.
    dlg->close();
  });
  frame.OnCommand(ID_VEXLINK_CUSTOM);
  EXPECT_EQ(engine.DialogCount(), 0);
  EXPECT_FALSE(engine.CommandRunning());
  // What users.dat now holds.
  CUserMgr saved;
  // A fresh manager reads from the directory, so the check covers what was saved and not what the
  // engine holds in memory. Type 0 with scope 2 must have replaced Pat's temporary choice with
  // synchronize.
  saved.SetDirectory(world.root());
  CUser* pat = nullptr;
  ASSERT_EQ(saved.FindID(4711, pat), UserErrorNone);
  UserSyncAction action{};
  ASSERT_GE(pat->FindTempSyncPreference(kMemo, action), 0);
  EXPECT_EQ(action, UserSyncSynchronize);
  // Comparing the whole file also proves that the notifier was told exactly once.
  EXPECT_EQ(vxtest::readText(notices), "4 0\n");
  // The fixture's destructor does not clear this variable, so the test does.
  qunsetenv("VXTEST_NOTIFIER_LOG");
}
