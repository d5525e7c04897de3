#include <gtest/gtest.h>

#include "deskcore/strings.h"
#include "platform/resources.h"

TEST(DeskcoreResources, TextsComeFromTheLibraryTableThroughTheResourceChain) {
  InitDeskcore5DLL();
  EXPECT_EQ(DeskcoreString(IDS_PAGE), "Page ");
  EXPECT_EQ(DeskcoreString(IDS_PRINT_NO_ITEMS), "Your request resulted in no items to be printed.");
  EXPECT_TRUE(DeskcoreString(1).isNull());
  // A module's own texts are looked up first, deskcore's are still found after them.
  platform::ResourceModule module("testmodule", {{107, "module's own 107"}, {5000, "module text"}});
  {
    CDllResourceHandler switchTo(module);
    EXPECT_EQ(platform::currentResources(), &module);
    EXPECT_EQ(platform::LoadString(5000), "module text");
    EXPECT_EQ(platform::LoadString(107), "module's own 107");
    EXPECT_EQ(platform::LoadString(IDS_PAGE), "Page ");
    {
      CDllResourceHandler back(DeskcoreResources());
      EXPECT_EQ(platform::LoadString(107), "Export failed: %1 is an invalid filename.");
    }
    EXPECT_EQ(platform::currentResources(), &module);
  }
  EXPECT_NE(platform::currentResources(), &module);
}
