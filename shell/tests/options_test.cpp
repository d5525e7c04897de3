// The Options sheet: its pages (a module's page after General and Security), the data
// directory's checks and the move, the password requirement, and the start-up module as
// the loader finds it.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "deskcore/keywords.h"
#include "deskcore/options.h"
#include "deskcore/ui/orvocombo.h"
#include "platform/ui/dialog.h"
#include "platform/ui/propertysheet.h"
#include "shell/mainframe.h"
#include "shell/optionsdlg.h"
#include "shell/profile.h"
#include "shell/strings.h"
#include "shell/synclock.h"
#include "shellworld.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"

namespace {

using shell::CMainConfigPage;
using shelltest::ShellWorld;
using shelltest::testModule;
using testsupport::MessageBoxScript;
using testsupport::onNextModal;

// --- directory checks -------------------------------------------------------------------

struct DirectoryCase {
  const char* name;
  const char* typed;    // relative to a scratch folder; "=" the current directory
  const char* problem;  // part of the message, or "" when accepted
};

class DirectoryChecks : public testing::TestWithParam<DirectoryCase> {};

// Calls the check directly, without a sheet. Each case gets the same set of folders and differs in
// the typed text and the expected message.
TEST_P(DirectoryChecks, TypedDirectories) {
  const DirectoryCase c = GetParam();
  testsupport::TestEnvironment env;
  const QString scratch = env.dataHome() + "/scratch";
  const QString current = scratch + "/Current";
  QDir().mkpath(current);
  QDir().mkpath(scratch + "/Empty");
  QDir().mkpath(scratch + "/Taken");
  QDir().mkpath(scratch + "/ReadOnly");
  // Reading and entering stay allowed, so the missing write permission is what sets this folder
  // apart.
  QFile::setPermissions(scratch + "/ReadOnly", QFile::ReadOwner | QFile::ExeOwner);
  QFile taken(scratch + "/Taken/users.dat");
  // Opening for writing is enough to create the file. It stays empty, so the refusal expected for
  // this folder cannot depend on its content.
  ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
  QFile plain(scratch + "/plain.txt");
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  QString typed = QString::fromUtf8(c.typed);
  // An empty entry is passed on as it is; with the scratch folder in front it would name an
  // existing directory and miss the case.
  if (!typed.isEmpty()) typed = scratch + "/" + typed;
  const QString problem = CMainConfigPage::CheckDataDirectory(typed, current);
  // Every string contains the empty one, so an accepted directory needs its own check that no
  // message came back.
  if (QString(c.problem).isEmpty())
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
  else
    EXPECT_TRUE(problem.contains(QString::fromUtf8(c.problem))) << problem.toStdString();
  QFile::setPermissions(scratch + "/ReadOnly", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// "Current///" becomes the scratch path plus "/Current///" and must count as the directory already
// in use. A plain file gets the same message as a missing folder.
INSTANTIATE_TEST_SUITE_P(
    Options, DirectoryChecks,
    testing::Values(DirectoryCase{"SameWithTrailingSlashes", "Current///", ""},
                    DirectoryCase{"AnEmptyFolder", "Empty", ""},
                    DirectoryCase{"Empty", "", "Please specify the directory"},
                    DirectoryCase{"Missing", "Nowhere", "because the directory does not exist"},
                    DirectoryCase{"AFile", "plain.txt", "because the directory does not exist"},
                    DirectoryCase{"ReadOnly", "ReadOnly", "it is a read-only directory"},
                    DirectoryCase{"HoldsUsersDat", "Taken", "it is being used by another user"},
                    // Linux folders are case-sensitive: another case is another folder.
                    DirectoryCase{"OtherCase", "current", "because the directory does not exist"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the sheet --------------------------------------------------------------------------

class Options : public testing::Test {
 protected:
  // Called by each test rather than from SetUp, because the tests need different modules. The memo
  // is written before the start so that the desktop finds it there. A failed ASSERT in here leaves
  // this function but not the calling test.
  void start(bool withPage) {
    world.registerModule("memo", testModule("shelltestmemo"));
    if (withPage) world.registerModule("page", testModule("shelltestpage"), "PAGED.DAT");
    world.addUser("Pat");
    world.writeMemos(world.dataFile("Pat"), {"kept"});
    ASSERT_TRUE(world.start());
    // Drops the lines traced during start-up, so that later checks see what the test itself
    // caused.
    world.takeTrace();
  }
  shell::CMainFrame& frame() { return world.frame(); }
  // Gives null when the modal widget is not a property sheet.
  static platform::PropertySheet* sheetOf(QWidget* modal) {
    return dynamic_cast<platform::PropertySheet*>(modal);
  }

  ShellWorld world;
};

TEST_F(Options, PagesGeneralSecurityThenEachModulesOwn) {
  start(true);
  QStringList captions;
  unsigned openDialogs = 0;
  // Has to be set up before the command, because OnCommand does not return until the sheet is
  // closed. The callback therefore closes the sheet itself and leaves its findings in the captured
  // variables.
  onNextModal([&](QWidget* modal) {
    platform::PropertySheet* sheet = sheetOf(modal);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle(), "Options");
    // Either form will do: no Apply button at all, or one that is hidden.
    EXPECT_TRUE(sheet->button(platform::ID_APPLY_NOW) == nullptr ||
                sheet->button(platform::ID_APPLY_NOW)->isHidden());
    for (int i = 0; i < sheet->GetPageCount(); ++i) captions << sheet->GetPage(i)->caption();
    // Read while the sheet is up, where it must be 1; after the command it must be back to 0.
    openDialogs = world.frame().lock().openDialogs();
    sheet->reject();
  });
  frame().OnCommand(shell::ID_OPTIONS, 0);
  EXPECT_EQ(captions, (QStringList{"General", "Security", "Paged"}));
  EXPECT_EQ(openDialogs, 1u);
  EXPECT_EQ(frame().lock().openDialogs(), 0u);
}

TEST_F(Options, AModuleWithoutAPageLeavesGeneralAndSecurity) {
  start(false);
  int pages = 0;
  onNextModal([&](QWidget* modal) {
    pages = sheetOf(modal)->GetPageCount();
    sheetOf(modal)->reject();
  });
  frame().OnCommand(shell::ID_OPTIONS, 0);
  EXPECT_EQ(pages, 2);
}

TEST_F(Options, TheStartupComboShowsMenuTextsAndStoresShortNames) {
  start(true);
  onNextModal([](QWidget* modal) {
    auto* combo = platform::findControl<COrvoComboBox>(modal, CMainConfigPage::kStartupId);
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), "&Memo List");
    EXPECT_EQ(combo->itemText(1), "&Paged");
    // Picks "&Paged"; what gets stored below is "Paged", without the ampersand.
    combo->setCurrentIndex(1);
    QTest::mouseClick(sheetOf(modal)->button(platform::IDOK), Qt::LeftButton);
  });
  frame().OnCommand(shell::ID_OPTIONS, 0);
  // The stored profile and the options object in memory must both have the new value.
  EXPECT_EQ(shell::profile::readString(IDS_KW_PREFERENCES, IDS_KW_STARTUP), "Paged");
  EXPECT_EQ(world.app().options().GetStartupApp(), "Paged");
  // Opened again, the stored short name preselects its menu text.
  onNextModal([](QWidget* modal) {
    EXPECT_EQ(platform::findControl<COrvoComboBox>(modal, CMainConfigPage::kStartupId)->currentText(),
              "&Paged");
    sheetOf(modal)->reject();
  });
  frame().OnCommand(shell::ID_OPTIONS, 0);
  // The loader finds it at the next start.
  world.stop();
  ASSERT_TRUE(world.start());
  // The active view's object name shows which module was started: the stored "Paged" led to the
  // Paged view.
  EXPECT_EQ(world.frame().GetActiveView()->objectName(), "Paged");
}

TEST_F(Options, AFailingMoveKeepsTheOldDirectoryAndTheSheet) {
  start(false);
  const QString root = world.env.desktopRoot();
  // The target lies inside the directory to be moved, so the move has to fail although the folder
  // exists.
  const QString inside = root + "/inner";
  QDir().mkpath(inside);
  bool stillOpen = false;
  onNextModal([&](QWidget* modal) {
    auto* edit = platform::findControl<QLineEdit>(modal, CMainConfigPage::kDataDirId);
    edit->setText(inside);
    {
      MessageBoxScript boxes;
      // The script is in place before the click, since the message box comes up while the click is
      // being handled.
      boxes.expect("The Orvo Desktop could not move your data to '" + inside + "'.");
      QTest::mouseClick(sheetOf(modal)->button(platform::IDOK), Qt::LeftButton);
    }
    // Must be read before reject, which closes the sheet in any case.
    stillOpen = modal->isVisible();
    sheetOf(modal)->reject();
  });
  frame().OnCommand(shell::ID_OPTIONS, 0);
  EXPECT_TRUE(stillOpen);
  // Canonical paths are compared, so a symbolic link or a trailing slash does not make the same
  // directory look different.
  EXPECT_EQ(QDir(shell::profile::readString(IDS_KW_CORE, IDS_KW_PATH)).canonicalPath(),
            QDir(root).canonicalPath());
  EXPECT_TRUE(QFile::exists(root + "/users.dat"));
}

TEST_F(Options, AMoveTakesTheDataAndTellsTheModulesTheirNewPaths) {
  start(false);
  const QString target = world.env.dataHome() + "/moved";
  QDir().mkpath(target);
  onNextModal([&](QWidget* modal) {
    // Typed with a trailing slash, but the profile is expected to hold the path without it.
    platform::findControl<QLineEdit>(modal, CMainConfigPage::kDataDirId)->setText(target + "/");
    QTest::mouseClick(sheetOf(modal)->button(platform::IDOK), Qt::LeftButton);
  });
  frame().OnCommand(shell::ID_OPTIONS, 0);
  EXPECT_EQ(shell::profile::readString(IDS_KW_CORE, IDS_KW_PATH), target);
  EXPECT_TRUE(QFile::exists(target + "/users.dat"));
  // The old place must have lost the file: the data is moved, not copied.
  EXPECT_FALSE(QFile::exists(world.env.desktopRoot() + "/users.dat"));
  bool told = false;
  for (const QString& line : world.takeTrace())
    if (line.startsWith("Memo:data path " + target + "/")) told = true;
  EXPECT_TRUE(told);
  // The data goes on in the new place.
  ASSERT_TRUE(world.app().SaveAllData());
  // The name of the user's folder is not assumed: the one folder in the target must be it, and its
  // name leads to the memo file.
  const QStringList files = QDir(target).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  ASSERT_EQ(files.size(), 1);
  EXPECT_EQ(world.readMemos(target + "/" + files[0] + "/memo/MEMO.DAT"), QStringList{"kept"});
}

TEST_F(Options, SwitchingThePasswordOnAndCancellingKeepsTheSheetAndSavesNothing) {
  start(false);
  bool stillOpen = false;
  onNextModal([&](QWidget* modal) {
    platform::PropertySheet* sheet = sheetOf(modal);
    // Pages count from 0, so 1 is Security, after General.
    ASSERT_TRUE(sheet->SetActivePage(1));
    auto* require =
        platform::findControl<QCheckBox>(sheet->GetPage(1), shell::CUserConfigPage::kRequirePasswordId);
    ASSERT_NE(require, nullptr);
    EXPECT_FALSE(require->isChecked());
    require->setChecked(true);
    {
      MessageBoxScript boxes;
      // The second argument is the answer given to the box. Cancel must leave the sheet open and
      // take the check mark off again.
      boxes.expect("If a password has been entered on your handheld", platform::IDCANCEL);
      QTest::mouseClick(sheet->button(platform::IDOK), Qt::LeftButton);
    }
    stillOpen = modal->isVisible();
    EXPECT_FALSE(require->isChecked());
    sheet->reject();
  });
  frame().OnCommand(shell::ID_OPTIONS, 0);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(world.app().options().IsPasswordRequired(), 0);
  // The application's own options object was checked above; a second one built from the user shows
  // whether the requirement was stored.
  const CDesktopOptions reread(world.app().currentUser());
  EXPECT_EQ(reread.IsPasswordRequired(), 0);

  // Answered OK, the requirement is saved for the user.
  onNextModal([&](QWidget* modal) {
    platform::PropertySheet* sheet = sheetOf(modal);
    ASSERT_TRUE(sheet->SetActivePage(1));
    platform::findControl<QCheckBox>(sheet->GetPage(1), shell::CUserConfigPage::kRequirePasswordId)
        ->setChecked(true);
    // The same question answered with OK lets the sheet close, so no reject is needed here.
    MessageBoxScript boxes;
    boxes.expect("If a password has been entered on your handheld", platform::IDOK);
    QTest::mouseClick(sheet->button(platform::IDOK), Qt::LeftButton);
  });
  frame().OnCommand(shell::ID_OPTIONS, 0);
  const CDesktopOptions saved(world.app().currentUser());
  // The same fresh reading that gave 0 after the cancel must now give 1.
  EXPECT_EQ(saved.IsPasswordRequired(), 1);
}

}  // namespace
