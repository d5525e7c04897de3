// The hand-over between starts with real processes: a second installtool gives its files
// to the running one and ends; a picker that is open refuses them.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QTimer>
#include <QTreeWidget>

#include "fixture.h"
#include "installtool/app.h"
#include "installtool/maindialog.h"
#include "installtool/userpicker.h"
#include "platform/ipc.h"
#include "platform/paths.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"

namespace installtool {
namespace {

using test::World;
using testsupport::MessageBoxScript;
using testsupport::onNextModal;

const QString kTitle = "Install Tool";

// Waits until a running copy has taken the title: each change of the runtime folder (its
// socket appearing) is a moment to look.
bool waitForTitle(QProcess* first) {
  QFileSystemWatcher watcher({platform::runtimeDir()});
  QEventLoop loop;
  QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, [&] {
    if (platform::FindWindow(QString(), kTitle)) loop.quit();
  });
  QObject::connect(first, &QProcess::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(30000, &loop, &QEventLoop::quit);  // a limit, not a wait: the signals end it
  if (!platform::FindWindow(QString(), kTitle)) loop.exec();
  return bool(platform::FindWindow(QString(), kTitle));
}

// Runs a start to its end without holding up this program's own event loop (a window of
// this process may be the one it talks to). Gives its exit code.
int runToEnd(const QStringList& arguments, const QString& folder) {
  QProcess p;
  p.setWorkingDirectory(folder);
  QEventLoop loop;
  QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&p, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
  p.start(testsupport::builtProgram("installtool"), arguments);
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  if (p.state() != QProcess::NotRunning) loop.exec();
  EXPECT_EQ(p.state(), QProcess::NotRunning) << "the start did not end";
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  const QByteArray err = p.readAllStandardError();
  EXPECT_FALSE(err.contains("Message box")) << err.toStdString();
  return p.exitCode();
}

TEST(InstallToolHandOver, ASecondStartHandsItsFilesToTheFirstAndEnds) {
  World w({{300, "Ann"}});
  w.file("a b.hrc");
  w.file("c.hdb");
  QProcess first;
  first.start(testsupport::builtProgram("installtool"), {});
  ASSERT_TRUE(waitForTitle(&first)) << first.readAllStandardError().toStdString();

  // Relative names, one with a blank: made absolute in the second start's folder.
  EXPECT_EQ(runToEnd({"a b.hrc", "c.hdb"}, w.files()), 0);
  EXPECT_EQ(World::pending("Ann"), (QStringList{"a b.hrc", "c.hdb"}));
  // An empty second start only brings the first forward; one with /u queues nothing.
  w.file("d.hrc");
  EXPECT_EQ(runToEnd({}, w.files()), 0);
  EXPECT_EQ(runToEnd({"/uAnn", w.files() + "/d.hrc"}, w.files()), 0);
  EXPECT_EQ(World::pending("Ann").size(), 2);
  EXPECT_EQ(first.state(), QProcess::Running);

  ASSERT_TRUE(platform::PostMessage(platform::FindWindow(QString(), kTitle), WM_INSTALLTOOL_CLOSE, 0, 0));
  ASSERT_TRUE(first.waitForFinished(30000));
  EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
  EXPECT_FALSE(platform::FindWindow(QString(), kTitle));
}

TEST(InstallToolHandOver, AnOpenPickerRefusesAHandOverAndALaterOneOpensAPicker) {
  World w({{300, "Ann"}, {301, "Bob"}});
  const QString atStart = w.file("start.hrc");
  w.file("refused.hrc");
  w.file("later.hdb");
  MessageBoxScript boxes;
  InstallToolApp app;
  bool pickerDriven = false;
  bool windowDriven = false;
  // The start's picker: a second start arrives while it is open.
  onNextModal([&](QWidget* modal) {
    auto* picker = dynamic_cast<UserPicker*>(modal);
    ASSERT_NE(picker, nullptr);
    boxes.expect("You must finish installing the previous file(s) before\n installing more.");
    EXPECT_EQ(runToEnd({"refused.hrc"}, w.files()), 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown().at(0).caption, "Install Tool Error");
    EXPECT_EQ(boxes.shown().at(0).owner, picker);
    EXPECT_TRUE(World::pending("Ann").isEmpty());
    EXPECT_TRUE(World::pending("Bob").isEmpty());

    // Once the window runs, a new hand-over opens a picker of its own.
    onNextModal([&](QWidget* window) {
      ASSERT_EQ(window, app.dialog());
      onNextModal([&](QWidget* second) {
        auto* p = dynamic_cast<UserPicker*>(second);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->m_strFiles, w.files() + "/later.hdb");
        p->m_userCombo->setCurrentIndex(1);  // Bob
        p->accept();
        pickerDriven = true;
      });
      EXPECT_EQ(runToEnd({"later.hdb"}, w.files()), 0);
      EXPECT_EQ(World::pending("Bob"), QStringList{"later.hdb"});
      EXPECT_EQ(app.dialog()->m_userCombo->currentText(), "Bob");
      ASSERT_EQ(app.dialog()->m_list->topLevelItemCount(), 1);
      EXPECT_TRUE(app.dialog()->m_list->topLevelItem(0)->isSelected());
      windowDriven = true;
      platform::PostMessage(platform::FindWindow(QString(), kTitle), WM_INSTALLTOOL_CLOSE, 0, 0);
    });
    picker->m_userCombo->setCurrentIndex(0);  // Ann
    picker->accept();
  });
  EXPECT_EQ(app.run({atStart}, w.files()), 0);
  EXPECT_TRUE(pickerDriven);
  EXPECT_TRUE(windowDriven);
  EXPECT_EQ(World::pending("Ann"), QStringList{"start.hrc"});
  EXPECT_EQ(boxes.pending(), 0);
}

}  // namespace
}  // namespace installtool
