#include <gtest/gtest.h>

#include <QPushButton>

#include "deskcore/strings.h"
#include "deskcore/ui/daypickerdlg.h"
#include "deskcore/ui/uistrings.h"
#include "testlangscope.h"

using namespace deskcore::ui;

TEST(UiStrings, ComeFromTheirTableAndFromDeskcoresOneLanguageLibrary) {
  EXPECT_EQ(LoadUiString(IDS_TIP_CUT), "Cut");
  {
    TestLanguageScope german;
    // One language library serves both halves: a text of each is replaced.
    EXPECT_EQ(LoadUiString(IDS_TIP_CUT), "Ausschneiden");
    EXPECT_EQ(DeskcoreString(IDS_PAGE), "Seite ");
    EXPECT_EQ(LoadUiString(IDS_TIP_COPY), "Copy");
  }
  EXPECT_EQ(LoadUiString(IDS_TIP_CUT), "Cut");
}

TEST(UiStrings, DialogTextsComeFromTheTable) {
  TestLanguageScope german;
  CDayPickerDlg dialog(-1);
  const auto* today = dialog.item<QPushButton>(CDayPickerDlg::kTodayId);
  ASSERT_NE(today, nullptr);
  EXPECT_EQ(today->text(), "&Heute");
  EXPECT_EQ(dialog.windowTitle(), "Select Date");  // no German text for it: English
}
