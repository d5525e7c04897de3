// The suite's files are its user's own: the run command's road (scripts/demo.sh on this
// build, in a private world of its own) under the most open umask leaves no file or
// folder that another user could read, write or enter.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include "commlayer/testkit.h"
#include "testsupport/testenv.h"

TEST(Privacy, UnderUmask000TheDemoWorldIsClosedToOthers) {
  testsupport::TestEnvironment env;
  const QString demo = env.root() + "/demo";
  QProcessEnvironment vars = QProcessEnvironment::systemEnvironment();
  // Everything in the demo's own folder, as a person running it gets it.
  for (const char* name :
       {"ORVO_CONFIG_HOME", "ORVO_DATA_HOME", "ORVO_RUNTIME_DIR", "DISPLAY", "WAYLAND_DISPLAY"})
    vars.remove(name);
  vars.insert("ORVO_BUILD_DIR", ORVO_TEST_BUILD_DIR);
  vars.insert("ORVO_DEMO_DIR", demo);
  vars.insert("ORVO_DEMO_PORT", QString::number(commlayer::testkit::freePort()));
  vars.insert("QT_QPA_PLATFORM", "offscreen");
  QProcess script;
  script.setProcessEnvironment(vars);
  script.setProcessChannelMode(QProcess::MergedChannels);
  script.start("bash", {"-c", "umask 000 && exec bash \"$0\"",
                        QStringLiteral(ORVO_TEST_SOURCE_DIR "/scripts/demo.sh")});
  ASSERT_TRUE(script.waitForFinished(150000)) << script.readAll().toStdString();
  const QString output = QString::fromLocal8Bit(script.readAll());
  ASSERT_EQ(script.exitCode(), 0) << output.toStdString();
  ASSERT_TRUE(output.contains("Vexlink operation complete")) << output.toStdString();

  QProcess find;
  find.setProcessChannelMode(QProcess::MergedChannels);
  find.start("find", {demo, "-perm", "/077", "!", "-type", "l"});
  ASSERT_TRUE(find.waitForFinished(30000));
  const QString open = QString::fromLocal8Bit(find.readAll()).trimmed();
  EXPECT_TRUE(open.isEmpty()) << "open to others:\n" << open.toStdString();
}
