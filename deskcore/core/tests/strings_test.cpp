#include <gtest/gtest.h>

#include "deskcore/strings.h"
#include "platform/resources.h"
#include "testlangscope.h"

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

TEST(DeskcoreResources, TheLanguageLibraryGoesFirstAndIsLetGoOfAtTheExit) {
  {
    TestLanguageScope german;
    EXPECT_EQ(DeskcoreString(IDS_PAGE), "Seite ");
    EXPECT_TRUE(DeskcoreResources().hasLanguageLibrary());
    // Ids the language library has no text for come from the English table.
    EXPECT_EQ(DeskcoreString(IDS_PRINT_CAPTION), "Print");
    // Let go and looked up again: attached again.
    TermDeskcore5DLL();
    EXPECT_EQ(DeskcoreString(IDS_PAGE), "Seite ");
  }
  // The scope let go of it with the language folder gone: English again.
  EXPECT_FALSE(DeskcoreResources().hasLanguageLibrary());
  EXPECT_EQ(DeskcoreString(IDS_PAGE), "Page ");
}
