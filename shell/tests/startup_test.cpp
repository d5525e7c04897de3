#include <gtest/gtest.h>

#include <QMenu>

#include "shell/bars.h"
#include "shell/mainframe.h"
#include "shellworld.h"
#include "testsupport/messageboxscript.h"

namespace {

using shelltest::ShellWorld;
using shelltest::testModule;

TEST(Startup, OneUserAndOneModule) {
  ShellWorld world;
  world.registerModule("memo", testModule("shelltestmemo"));
  world.addUser("Pat");
  ASSERT_TRUE(world.start());
  shell::CMainFrame& frame = world.frame();
  EXPECT_TRUE(frame.isVisible());
  ASSERT_NE(frame.GetActiveView(), nullptr);
  EXPECT_EQ(frame.menu(2)->actions().first()->text(), "&Memo List\tF2");
  EXPECT_EQ(frame.toolBar()->GetSelectedUserName(), "Pat");
  EXPECT_TRUE(frame.launcherBar()->isChecked(0));
  world.stop();
}

}  // namespace
