// The About box's "More Info..." and credits, and the version sheet: the lines of its
// pages from the files' version markers, and the Extra page.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "deskcore/keywords.h"
#include "deskcore/ui/bitmaps.h"
#include "platform/ui/dialog.h"
#include "shell/aboutdlg.h"
#include "shell/dialogs.h"
#include "shell/mainframe.h"
#include "shell/profile.h"
#include "shell/versiondlg.h"
#include "shellworld.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"
#include "testsupport/testenv.h"

namespace {

using shelltest::ShellWorld;
using shelltest::testModule;
using testsupport::onNextModal;

// Returns nothing because ASSERT_TRUE can be used only in a void function. The QFile is flushed
// and closed at the end of its scope, so the content is on disk before the caller reads it. The
// folder must exist already.
void writeFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
}

// Wraps a version text as a binary would carry it, with other bytes around it. The zero byte
// behind the text matters: libcut.so below has such a text without one and gets no version.
QByteArray marker(const char* text) {
  // The literal is split after the escape because a hex escape takes in all hex digits that
  // follow, and the E of ELF is one.
  return QByteArray(
             "\x7f"
             "ELF junk\0",
             9) +
         text + QByteArray(1, '\0') + "tail";
}

// A file and the line expected for it: name, description and version, parted by tabs.
struct VersionCase {
  const char* name;
  QByteArray content;  // empty: no file
  const char* line;
};

class VersionLines : public testing::TestWithParam<VersionCase> {};

TEST_P(VersionLines, LineOfAFile) {
  const VersionCase c = GetParam();
  testsupport::TestEnvironment env;
  const QString folder = env.dataHome();
  QDir().mkpath(folder);
  // Empty content leaves the file out altogether, which gives "not found"; a file that is there
  // without a usable marker gives "not available".
  if (!c.content.isEmpty()) writeFile(folder + "/" + c.name, c.content);
  EXPECT_EQ(shell::VersionLine(folder, c.name), QString::fromUtf8(c.line));
}

INSTANTIATE_TEST_SUITE_P(
    Version, VersionLines,
    testing::Values(
        VersionCase{"orvo", marker("ORVO-VERSION 3.1.0.0 Orvo Desktop"), "orvo\tOrvo Desktop\t3.1.0"},
        VersionCase{"vexlink", marker("ORVO-VERSION 3.1.2.7 Vexlink Manager"),
                    "vexlink\tVexlink Manager\t3.1.2.7"},
        VersionCase{"libnone.so", QByteArray("no marker here"), "libnone.so\tnot available\t-"},
        VersionCase{"libbad.so", marker("ORVO-VERSION 3.x.0.0 Broken"), "libbad.so\tnot available\t-"},
        VersionCase{"libcut.so", QByteArray("ORVO-VERSION 3.1.0.0 never ends"),
                    "libcut.so\tnot available\t-"},
        VersionCase{"libgone.so", QByteArray(), "libgone.so\tnot found\t-"}),
    [](const auto& info) {
      // Googletest takes only letters, digits and underscores in these names, so the dot goes:
      // libnone.so becomes libnoneso. The names must still differ afterwards.
      QString name = QString::fromUtf8(info.param.name);
      name.remove('.');
      return name.toStdString();
    });

TEST(Version, AMarkerBeyondTheFirstMegabytesIsNotRead) {
  testsupport::TestEnvironment env;
  QDir().mkpath(env.dataHome());
  const QString path = env.dataHome() + "/libhuge.so";
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Writing after a seek past the end leaves a gap that reads as zero bytes, so the marker lies
  // beyond 9 MiB (9437184 bytes). It is well formed; only its distance from the start makes the
  // answer "not available".
  ASSERT_TRUE(file.seek(9 * 1024 * 1024));
  file.write(marker("ORVO-VERSION 3.1.0.0 Far"));
  file.close();
  EXPECT_EQ(shell::VersionLine(env.dataHome(), "libhuge.so"), "libhuge.so\tnot available\t-");
  // A marker that straddles two pieces of the read is found.
  const QString near = env.dataHome() + "/libnear.so";
  writeFile(near, QByteArray(256 * 1024 - 5, 'x') + marker("ORVO-VERSION 3.1.0.1 Near"));
  EXPECT_EQ(shell::VersionLine(env.dataHome(), "libnear.so"), "libnear.so\tNear\t3.1.0.1");
}

TEST(Version, TheExtraPageListsOnlyFilesOutsideTheSuitesList) {
  ShellWorld world;
  const QString folder = world.env.desktopRoot();
  QDir().mkpath(folder);
  EXPECT_EQ(shell::SuiteFileNames().size(), 36);
  writeFile(folder + "/orvo", marker("ORVO-VERSION 3.1.0.0 Orvo Desktop"));
  // The suite's own file under another case is not listed again.
  writeFile(folder + "/LIBCALBOOK.SO", marker("ORVO-VERSION 3.1.0.0 calendar"));
  {
    // Built while the folder holds only suite files, so there is no Extra page. The pages are
    // settled when the sheet is constructed, which is why a new one is built after the other files
    // are written.
    shell::CVersionDlg sheet;
    EXPECT_EQ(sheet.GetPageCount(), 1);
  }
  writeFile(folder + "/libother.so", marker("ORVO-VERSION 2.0.0.0 Other"));
  writeFile(folder + "/tool", "#!/bin/sh\n");
  // The execute bit brings tool onto the Extra page although it has no library suffix and no
  // marker. The file notes.txt has neither suffix nor execute bit and must stay off it.
  QFile::setPermissions(folder + "/tool", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  writeFile(folder + "/notes.txt", "plain");
  shell::CVersionDlg sheet;
  ASSERT_EQ(sheet.GetPageCount(), 2);
  EXPECT_EQ(sheet.GetPage(0)->caption(), "General");
  EXPECT_EQ(sheet.GetPage(1)->caption(), "Extra");
  // Queued before DoModal, which returns only once the sheet is closed. The checks run while it is
  // open, and the reject at the end of the handler closes it.
  onNextModal([](QWidget* modal) {
    auto* sheet = dynamic_cast<shell::CVersionDlg*>(modal);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->windowTitle(), "Orvo Desktop Version Information");
    auto* general = dynamic_cast<shell::CVersionPropPage*>(sheet->GetPage(0));
    EXPECT_EQ(sheet->button(platform::IDCANCEL)->text(), "Close");
    const QStringList lines = general->lines();
    EXPECT_EQ(lines.size(), 36);
    EXPECT_TRUE(lines.contains("orvo\tOrvo Desktop\t3.1.0"));
    // This file was not written: the General page has a line for a suite file even when it is
    // missing, which is how the count stays at 36.
    EXPECT_TRUE(lines.contains("vexlink\tnot found\t-"));
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
    testsupport::renderWidget(sheet, "shell_version_sheet");
    ASSERT_TRUE(sheet->SetActivePage(1));
    const QStringList extra = dynamic_cast<shell::CVersionPropPage*>(sheet->GetPage(1))->lines();
    EXPECT_EQ(extra, (QStringList{"libother.so\tOther\t2.0.0", "tool\tnot available\t-"}));
    sheet->reject();
  });
  sheet.DoModal();
}

TEST(Version, WithoutADataFolderTheSheetHasNoPage) {
  ShellWorld world;
  shell::profile::writeString(IDS_KW_CORE, IDS_KW_PATH, "");
  shell::CVersionDlg sheet;
  EXPECT_EQ(sheet.GetPageCount(), 0);
  // No handler is queued for a modal window here, so with no page to show DoModal has to come back
  // by itself, or the test would hang.
  EXPECT_EQ(sheet.DoModal(), platform::IDCANCEL);
}

// The version sheet reads each program and plug-in of the suite as built: a file without
// its marker (a plug-in linked with its own export list, say) would read "not available".
TEST(Version, TheBuiltProgramsAndPlugInsCarryTheirMarkers) {
  const struct {
    bool program;
    const char* name;
    const char* description;
  } files[] = {
      {true, "orvo", "Orvo Desktop"},
      {true, "vexlink", "Vexlink Manager"},
      {true, "regwizard", "Orvo Registration Wizard"},
      {true, "enrexscheduler", "Orvo registration reminder"},
      {true, "condreg", "Orvo module and conduit registration"},
      {false, "libcalbook.so", "Orvo Desktop calendar module"},
      {false, "libexpbook.so", "Orvo Desktop expense module"},
      {false, "libexpconduit.so", "Orvo Desktop expense conduit"},
      {false, "libbackconduit.so", "Orvo Desktop backup conduit"},
      {false, "libinstconduit.so", "Orvo Desktop install conduit"},
      {false, "libtransfermod.so", "Orvo Desktop import and export"},
      {false, "libfilelinker.so", "Orvo Desktop file links"},
      {false, "libshelllang.so", "Orvo Desktop texts"},
      {false, "libvexlinklang.so", "Vexlink Manager texts"},
      {false, "liborvo41.so", "Vexlink adapter for older conduits"},
      {false, "libmapi32.so", "Orvo mail adapter"},
      {false, "libwebuninst.so", "Skeinlink uninstall hook"},
      // The library that reads the markers carries the text it looks for, too.
      {false, "liborvo_shell.so", "orvo_shell"},
  };
  for (const auto& file : files) {
    const QFileInfo info(file.program ? testsupport::builtProgram(file.name)
                                      : testsupport::builtLibrary(file.name));
    // The entries share one version, so raising it in the build means changing the literal here.
    EXPECT_EQ(shell::VersionLine(info.path(), info.fileName()),
              QString::fromUtf8(file.name) + '\t' + file.description + "\t3.1.0");
  }
}

// --- About ------------------------------------------------------------------------------

TEST(About, MoreInfoOpensTheVersionSheet) {
  ShellWorld world;
  world.registerModule("memo", testModule("shelltestmemo"));
  world.addUser("Pat");
  ASSERT_TRUE(world.start());
  QString caption;
  // The handlers are nested as the windows are: the one for the sheet must be queued before the
  // click that opens it, because that click returns only after the sheet is closed. The click on
  // OK then closes the About box and lets OnCommand return.
  onNextModal([&caption](QWidget* about) {
    EXPECT_NE(platform::findControl<QPushButton>(about, shell::CAboutDlg::kMoreInfoId), nullptr);
    onNextModal([&caption](QWidget* sheet) {
      caption = sheet->windowTitle();
      static_cast<QDialog*>(sheet)->reject();
    });
    QTest::mouseClick(platform::findControl<QPushButton>(about, shell::CAboutDlg::kMoreInfoId),
                      Qt::LeftButton);
    QTest::mouseClick(platform::findControl<QPushButton>(about, platform::IDOK), Qt::LeftButton);
  });
  world.frame().OnCommand(platform::ID_APP_ABOUT, 0);
  EXPECT_EQ(caption, "Orvo Desktop Version Information");
}

TEST(About, TheCreditsGesture) {
  struct Case {
    Qt::MouseButton button;
    Qt::MouseButtons held;
    Qt::KeyboardModifiers keys;
    bool credits;
  };
  // The first row is the whole gesture: the right button while the left is down too, with Shift
  // and Ctrl. Each later row breaks one condition: the left button is not held, Shift is missing,
  // or the event comes from the left button.
  const Case cases[] = {
      {Qt::RightButton, Qt::LeftButton | Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, true},
      {Qt::RightButton, Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, false},
      {Qt::RightButton, Qt::LeftButton | Qt::RightButton, Qt::ControlModifier, false},
      {Qt::LeftButton, Qt::LeftButton | Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shell::CAboutDlg::IsCreditsGesture(c.button, c.held, c.keys), c.credits);

  // On the version line the gesture runs the credits, which a left click ends.
  ShellWorld world;
  shell::CAboutDlg about;
  about.Create();
  QLabel* line = about.versionLine();
  // The label's geometry is in its parent's coordinates, which suits an event that is sent to the
  // box and not to the label.
  const QPointF at = line->geometry().center();
  QMouseEvent without(QEvent::MouseButtonDblClick, at, line->mapToGlobal(line->rect().center()).toPointF(),
                      Qt::RightButton, Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier);
  QApplication::sendEvent(&about, &without);  // nothing opens (a modal would block here)
  int scrolled = 0;
  onNextModal([&scrolled](QWidget* modal) {
    auto* credits = dynamic_cast<shell::CCreditsDlg*>(modal);
    ASSERT_NE(credits, nullptr);
    EXPECT_TRUE(credits->isScrolling());
    // The top falls as the credits move up, so the old value minus the new one is the distance:
    // two steps of one unit give 2.
    const int top = credits->scrollTop();
    credits->step();
    credits->step();
    scrolled = top - credits->scrollTop();
    for (int i = 0; i < 250; ++i) credits->step();
    testsupport::renderWidget(credits, "shell_credits");
    // The click ends the credits; until then the call that sent the gesture does not return.
    QTest::mouseClick(credits, Qt::LeftButton, {}, QPoint(5, 5));
  });
  QMouseEvent with(QEvent::MouseButtonDblClick, at, line->mapToGlobal(line->rect().center()).toPointF(),
                   Qt::RightButton, Qt::LeftButton | Qt::RightButton,
                   Qt::ShiftModifier | Qt::ControlModifier);
  QApplication::sendEvent(&about, &with);
  // The variable starts at 0, so this also fails if the gesture opened nothing and the handler did
  // not run.
  EXPECT_EQ(scrolled, 2);
  about.EndDialog(platform::IDOK);
}

}  // namespace

// The splash shows the program's picture at the picture's size, whole, and takes no input.
TEST(Splash, ShowsTheProgramsPictureAtItsSize) {
  const QPixmap picture = LoadResourceBitmap(QStringLiteral("shell"), shell::CSplashDlg::kSplashBitmap);
  ASSERT_FALSE(picture.isNull());
  shell::CSplashDlg splash;
  // The constructor alone has to put the splash on the screen, as nothing here calls show.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
  EXPECT_EQ(splash.size(), picture.size());
  EXPECT_FALSE(splash.isEnabled());
  QWidget* shown = platform::findControl(&splash, shell::CSplashDlg::kBitmapId);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->geometry(), QRect(QPoint(0, 0), picture.size()));
  // Both images are brought to RGB32 because QImages of different formats do not compare equal
  // even when they look alike.
  const QImage rendered = testsupport::renderWidget(&splash, "shell_splash")
                              .copy(QRect(QPoint(0, 0), picture.size()))
                              .convertToFormat(QImage::Format_RGB32);
  EXPECT_TRUE(rendered == picture.toImage().convertToFormat(QImage::Format_RGB32));
}
