#include "platform/settingswatcher.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>

#include "platform/paths.h"
#include "platform/settings.h"
#include "testsupport/testenv.h"

using platform::SettingsStore;
using platform::SettingsWatcher;

namespace {
constexpr int kEventWaitMs = 20000;  // a safety net: the waits end on the signal
}

TEST(SettingsWatcher, SignalsOncePerChangeWhicheverStoreMadeIt) {
  testsupport::TestEnvironment env;
  const QString file = platform::settingsFilePath();
  SettingsStore writer(file);
  SettingsStore reader(file);
  ASSERT_TRUE(writer.writeInt("K", "Start", 0));
  SettingsWatcher watcher;
  EXPECT_EQ(watcher.filePath(), file);
  QSignalSpy spy(&watcher, &SettingsWatcher::changed);

  // Ten values in one batch are one change.
  ASSERT_TRUE(writer.edit([](platform::SettingsEditor& e) {
    for (int i = 0; i < 10; ++i) e.writeInt("K", QStringLiteral("V%1").arg(i), i);
  }));
  ASSERT_TRUE(spy.wait(kEventWaitMs));
  EXPECT_EQ(reader.readInt("K", "V9"), 9);

  // The next change is the second signal: none came in between.
  ASSERT_TRUE(writer.writeString("K", "Text", "x"));
  ASSERT_TRUE(spy.count() == 2 || spy.wait(kEventWaitMs));
  EXPECT_EQ(spy.count(), 2);
  EXPECT_EQ(reader.readString("K", "Text"), "x");

  // Removing the file is a change too.
  ASSERT_TRUE(QFile::remove(file));
  ASSERT_TRUE(spy.count() == 3 || spy.wait(kEventWaitMs));
  EXPECT_EQ(spy.count(), 3);
  EXPECT_FALSE(reader.contains("K", "Text"));
}

TEST(SettingsWatcher, SeesAnotherProgramsChange) {
  testsupport::TestEnvironment env;
  SettingsWatcher watcher;
  QSignalSpy spy(&watcher, &SettingsWatcher::changed);
  QProcess other;
  other.start(QCoreApplication::applicationDirPath() + "/settings_writer_helper", {"remote", "1"});
  ASSERT_TRUE(spy.wait(kEventWaitMs));
  // The wait for the signal ran the event loop, which may have seen the helper end already.
  ASSERT_TRUE(other.state() == QProcess::NotRunning || other.waitForFinished(kEventWaitMs));
  ASSERT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
  EXPECT_EQ(SettingsStore::instance().readInt("Race", "remote0", -1), 0);
}

TEST(SettingsWatcher, FollowsAFileEditedInPlace) {
  testsupport::TestEnvironment env;
  const QString file = env.path("user/sync.ini");
  SettingsStore store(file);
  ASSERT_TRUE(store.writeString("Mail", "System", "old"));
  SettingsWatcher watcher(file);
  QSignalSpy spy(&watcher, &SettingsWatcher::changed);
  // A person's editor may write the file itself rather than replace it.
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write("[Mail]\nSystem=s:new\n");
  f.close();
  ASSERT_TRUE(spy.wait(kEventWaitMs));
  EXPECT_EQ(store.readString("Mail", "System"), "new");
}
