// SubConfigOptions of libfilelinker.so as the manager calls it: it loads the wizard
// library from its own folder, which gathers the users and the applications first.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QWizard>

#include "binding.h"
#include "conduitreg/registry.h"
#include "filelinker/filelinker.h"
#include "ids.h"
#include "platform/ui/dialog.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "usersfile/usersfile.h"
#include "wizardworld.h"

using wizardtest::WizardWorld;

namespace {

// Runs SubConfigOptions for the name; `act` gets the wizard's window.
int configure(const char* userName, const std::function<void(QWidget*)>& act) {
  // Has to be set up before the call, because SubConfigOptions() returns only after the wizard has
  // closed. The handler runs within that call, so holding act by reference is enough.
  testsupport::onNextModal([&act](QWidget* window) {
    ASSERT_NE(qobject_cast<QWizard*>(window), nullptr);
    act(window);
    qobject_cast<QWizard*>(window)->reject();
  });
  return SubConfigOptions(userName);
}

}  // namespace

TEST(ConfigOptions, SaysWhenThereIsNothingToShow) {
  WizardWorld world;
  // Without the memo conduit no application is left, so RunWizard() passes its user check and
  // stops at the second one.
  ASSERT_TRUE(conduitreg::removeConduit("memo"));
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect("The File Link tool is not supported by any of the currently installed Applications.");
    EXPECT_EQ(SubConfigOptions("Pat"), 1);
    EXPECT_EQ(boxes.shown().at(0).type, platform::MB_OK | platform::MB_ICONEXCLAMATION);
  }
  // No users, or none whose folder can be read.
  usersfile::UserRecord outside;
  outside.id = 4713;
  outside.name = "Mallory";
  outside.folder = "../outside";
  ASSERT_TRUE(usersfile::writeUsersFile(world.env().desktopRoot() + "/users.dat", {outside}));
  // The first round reads the file with the unusable folder and deletes it at its end; the second
  // finds no users file. Both must end alike.
  for (int i = 0; i < 2; ++i) {
    testsupport::MessageBoxScript boxes;
    boxes.expect("No users found.");
    EXPECT_EQ(SubConfigOptions("Pat"), 1);
    QFile::remove(world.env().desktopRoot() + "/users.dat");
  }
}

TEST(ConfigOptions, OpensTheWizardForTheUserNamedOrTheFirstUser) {
  WizardWorld world;
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {{"Lee", "Lee"}, {"Nobody", "Pat"}, {"", "Pat"}};
  // The rounds share one world. After Lee's round an unknown name still gives Pat, so the fallback
  // is the first user and not the one left current before.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QString shown;
    EXPECT_EQ(configure(c.name,
                        [&shown](QWidget* wizard) {
                          EXPECT_EQ(wizard->windowTitle(), "File Link Wizard");
                          EXPECT_EQ(wizard->parentWidget(), nullptr);
                          auto* users =
                              platform::findControl<QComboBox>(wizard, filelinker::wizard::IDC_USER_COMBO);
                          ASSERT_NE(users, nullptr);
                          EXPECT_EQ(users->count(), 2);
                          // Copied out here because the combo box is gone once the wizard has
                          // closed.
                          shown = users->currentText();
                        }),
              0);
    EXPECT_EQ(shown, c.shown);
    // The wizard was rejected, yet the user stays current: the start page sets it when it is
    // shown, not when the wizard finishes.
    EXPECT_EQ(filelinker::currentUserName(), c.shown);
    EXPECT_EQ(filelinker::currentUserFolder(), world.userFolder(c.shown));
  }
}
