// The synchronisation manager as an autostart entry or a session without a display starts
// it: nothing set up and nobody to click anything.
#include <gtest/gtest.h>

#include <QTest>

#include "roadworld.h"

namespace {

TEST(ManagerRoad, WithDefaultSettingsAndNoDisplayItStartsAndAnswersOtherPrograms) {
  // A fresh world: the local transport is on by default and no port is set.
  road::RoadWorld world;
  // A box waiting for a click would end a program a test started (exit code 70 with the
  // box's text): the manager must reach its window without one.
  ASSERT_TRUE(world.startManager()) << world.manager().readAllStandardError().toStdString();
  EXPECT_TRUE(road::windowAnswers("Albatross", 0xBEC5));
  // The missing port is told on the program's log; the transport stays off.
  QString err;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        err += QString::fromLocal8Bit(world.manager().readAllStandardError());
        return err.contains("No serial port is set.");
      },
      10000))
      << err.toStdString();
  EXPECT_FALSE(err.contains("Unexpected message box")) << err.toStdString();
  EXPECT_EQ(world.manager().state(), QProcess::Running);
}

}  // namespace
