// The manager's File Link command for the demo user, with the test link conduit
// registered as the README says: the wizard it opens makes a link, and the next File Link
// lists it among the existing links.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <QWizard>

#include "conduitreg/registry.h"
#include "orvocmn/orvocmn.h"
#include "platform/ui/dialog.h"
#include "quiettransport.h"
#include "rectables/memo.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"
#include "testsupport/testenv.h"
#include "usersfile/usersfile.h"
#include "vexlink/engine.h"
#include "vexlink/ui/managerframe.h"

namespace {

// Control ids of the wizard's pages.
constexpr int kUserCombo = 1068, kCategoryEdit = 1013, kFileEdit = 1045, kModifyRadio = 1058,
              kLinkList = 1002;

// EXPECT_NE is used because the ASSERT macros need a function returning void. A window of another
// type therefore records a failure and still returns null, so each caller asserts the result again
// before using it.
QWizard* wizardOf(QWidget* window) {
  auto* wizard = qobject_cast<QWizard*>(window);
  EXPECT_NE(wizard, nullptr);
  return wizard;
}

}  // namespace

TEST(ManagerFileLink, OpensTheWizardForTheDemoUserAndListsTheLinkMadeThere) {
  testsupport::TestEnvironment env;
  const QString root = env.desktopRoot();
  const QString memo = root + "/UserD/Memo";
  // The setting names the root under which users.dat and UserD/Memo are created below, so it has
  // to be in place before the command looks for the user.
  ASSERT_EQ(CmnWriteSettingString("Core", "Path", root.toUtf8().constData()), kCmnOk);
  usersfile::UserRecord demo;
  demo.id = 4711;
  demo.name = "Demo User";
  demo.folder = "UserD";
  ASSERT_TRUE(QDir().mkpath(memo));
  ASSERT_TRUE(usersfile::writeUsersFile(root + "/users.dat", {demo}));
  conduitreg::ConduitEntry entry;
  entry.creator = "memo";
  entry.library = testsupport::builtLibrary("libtestlinkconduit.so");
  entry.displayName = "Memo";
  // Directory and data file combine with the user's folder: UserD, Memo and MEMO.DAT give the path
  // the table is saved to below.
  entry.directory = "Memo";
  entry.localFile = "MEMO.DAT";
  entry.handheldDbs = "Memo DB";
  entry.priority = 2;
  ASSERT_TRUE(conduitreg::putConduit(entry));
  rectables::CMemoTable table;
  ASSERT_EQ(table.SaveTo(memo + "/MEMO.DAT"), 0);
  const QString list = env.path("lists/phones.txt");
  QFile file(list);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("Ann 555-1234\r\n");
  // Closing flushes the line to disk before the wizard is given the path.
  file.close();

  vexlink::CVexlinkEngine engine;
  auto quiet = []() -> CTransportBase* { return new vxtest::QuietTransport; };
  // The same maker fills all three slots, and each call of it creates a new QuietTransport.
  engine.SetTransportMakers({quiet, quiet, quiet});
  vexlink::ui::CManagerFrame frame(&engine, false);

  // The handler has to be installed before OnCommand, because the wizard is driven while that call
  // is still running. A fatal assertion inside it leaves only the lambda, and the test goes on
  // after OnCommand.
  testsupport::onNextModal([&list](QWidget* window) {
    QWizard* wizard = wizardOf(window);
    ASSERT_TRUE(wizard);
    EXPECT_EQ(platform::findControl<QComboBox>(wizard, kUserCombo)->currentText(), "Demo User");
    QTest::mouseClick(wizard->button(QWizard::NextButton), Qt::LeftButton);
    platform::findControl<QLineEdit>(wizard, kCategoryEdit)->setText("Phones");
    platform::findControl<QLineEdit>(wizard, kFileEdit)->setText(list);
    QTest::mouseClick(wizard->button(QWizard::NextButton), Qt::LeftButton);
    // Two clicks on Next must have led here. If a page refused its input, the id differs and the
    // handler returns before Finish.
    ASSERT_EQ(wizard->currentId(), 140);
    QTest::mouseClick(wizard->button(QWizard::FinishButton), Qt::LeftButton);
  });
  frame.OnCommand(vexlink::ui::ID_VEXLINK_FILELINK);
  // The link file lies beside MEMO.DAT in the user's application folder.
  EXPECT_TRUE(QFile::exists(memo + "/Subsc.dat"));

  QStringList listed;
  testsupport::onNextModal([&listed](QWidget* window) {
    QWizard* wizard = wizardOf(window);
    ASSERT_TRUE(wizard);
    platform::findControl<QRadioButton>(wizard, kModifyRadio)->setChecked(true);
    QTest::mouseClick(wizard->button(QWizard::NextButton), Qt::LeftButton);
    ASSERT_EQ(wizard->currentId(), 129);
    auto* links = platform::findControl<QListWidget>(wizard, kLinkList);
    for (int i = 0; i < links->count(); ++i) listed << links->item(i)->text();
    testsupport::renderWidget(wizard, "filelink_manager_page129");
    QTest::mouseClick(wizard->button(QWizard::FinishButton), Qt::LeftButton);
  });
  frame.OnCommand(vexlink::ui::ID_VEXLINK_FILELINK);
  // The texts were gathered through the reference during OnCommand. Had the handler not run, or
  // stopped at an assertion, the list would be empty and this comparison would fail too.
  EXPECT_EQ(listed, QStringList({"Phones"}));
}
