// The application object's command line, settings and start mode.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "orvocmn/orvocmn.h"
#include "testsupport/testenv.h"
#include "vexlink/services.h"
#include "vexlinkapp.h"

using vexlink::CVexlinkApp;

TEST(VexlinkApp, SwitchesAreWholeArguments) {
  const struct {
    QStringList args;
    int registryMode;
    bool verbose;
    bool checkUser;
  } cases[] = {
      {{}, -1, false, false},
      {{"-d"}, 1, false, false},
      {{"/D"}, 1, false, false},
      {{"\\r"}, 0, false, false},
      {{"-R", "-d"}, 1, false, false},  // d wins over r
      {{"-v"}, -1, true, false},
      {{"/V", "-c"}, -1, true, true},
      {{"--debug-level=3"}, -1, false, false},  // letters inside other text do not count
      {{"/home/dave/vexlink"}, -1, false, false},
      {{"-dv"}, -1, false, false},
      {{"x-d", "C:\\r"}, -1, false, false},
  };
  for (const auto& c : cases) {
    // The program's name goes first because the switch search skips the first argument, as the
    // last check of this test shows.
    const QStringList args = QStringList{"vexlink"} + c.args;
    SCOPED_TRACE(args.join(' ').toStdString());
    // 1 stands for d, 0 for r and -1 for neither.
    EXPECT_EQ(CVexlinkApp::RegistryModeFor(args), c.registryMode);
    // Either letter may match, so the row holds whether or not HasSwitch itself ignores case.
    EXPECT_EQ(CVexlinkApp::HasSwitch(args, 'v') || CVexlinkApp::HasSwitch(args, 'V'), c.verbose);
    EXPECT_EQ(CVexlinkApp::HasSwitch(args, 'c') || CVexlinkApp::HasSwitch(args, 'C'), c.checkUser);
  }
  EXPECT_FALSE(CVexlinkApp::HasSwitch({"-d"}, 'd')) << "the program's own name is not a switch";
}

// Presence decides, not the number: 0 and 1 both give false, and deleting the section brings true
// back without a restart.
TEST(VexlinkApp, NetworkCapableOnlyWhileTheValueIsAbsent) {
  testsupport::TestEnvironment env;
  EXPECT_TRUE(CVexlinkApp::ReadNetworkCapable());
  CmnWriteSettingInt("Vexlink Manager", "NetworkCapable", 0);
  EXPECT_FALSE(CVexlinkApp::ReadNetworkCapable());
  CmnWriteSettingInt("Vexlink Manager", "NetworkCapable", 1);
  EXPECT_FALSE(CVexlinkApp::ReadNetworkCapable());
  CmnDeleteSection("Vexlink Manager", 0);
  EXPECT_TRUE(CVexlinkApp::ReadNetworkCapable());
}

TEST(StartMode, TheAutostartEntryFollowsMode0) {
  testsupport::TestEnvironment env;
  // Set before the entry's path is asked for, so the entry lands in the test's own folder.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(env.path("xdg")));
  // The space, quote and dollar sign in the path make the Exec line need both quoting and
  // escaping.
  const QString program = env.path("bin dir/vex\"link$");
  {
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const QString entry = vexlink::StartupShortcutPath();
  EXPECT_EQ(entry, env.path("xdg") + "/autostart/Vexlink Manager.desktop");
  CmnWriteSettingString("Core", "VexlinkPath", "/no/such/program");
  vexlink::WriteStartMode(2);
  vexlink::SetStartMode(0);  // the program is missing: the mode is written, no entry made
  EXPECT_EQ(vexlink::ReadStartMode(), 0);
  EXPECT_FALSE(QFile::exists(entry));
  CmnWriteSettingString("Core", "VexlinkPath", QFile::encodeName(program).constData());
  // The attempt above left the stored mode at 0; back at 2, the next call is again a move into
  // mode 0.
  vexlink::WriteStartMode(2);
  vexlink::SetStartMode(0);
  ASSERT_TRUE(QFile::exists(entry));
  QFile f(entry);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(f.readAll());
  // Two layers of escaping: quoting the Exec argument turns " into \" and $ into \$, then the
  // desktop file's string rules double each backslash, giving \\" and \\$.
  EXPECT_TRUE(text.contains("Exec=\"" + env.path("bin dir/vex") + R"(\\"link\\$")" + "\n"))
      << text.toStdString();
  vexlink::SetStartMode(1);  // leaving 0 removes it
  EXPECT_FALSE(QFile::exists(entry));
  vexlink::SetStartMode(2);  // 1 to 2: nothing made
  EXPECT_FALSE(QFile::exists(entry));
  qunsetenv("XDG_CONFIG_HOME");
}
