/*
 * Checks the Desk... helpers, which put their questions as messages to whichever window is
 * registered as the main one. The fake window registers itself on construction and deregisters on
 * destruction, and it answers through the pointer passed in lParam while returning 0. The helpers
 * therefore have to start from an empty value, which is what they give when nobody answers.
 */
#include <gtest/gtest.h>

#include "deskcore/deskmessages.h"
#include "deskcore/options.h"
#include "deskcore/ui/printitems.h"
#include "platform/messages.h"

namespace {

// The main window's side of the questions, as the shell answers them.
class FakeMainWindow : public platform::MessageTarget {
 public:
  FakeMainWindow() { platform::setMainWindowTarget(this); }
  ~FakeMainWindow() override { platform::setMainWindowTarget(nullptr); }
  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override {
    switch (msg) {
      case WM_DESK_GETOPTIONS:
        *reinterpret_cast<CDesktopOptions**>(lParam) = &options;
        return 0;
      case WM_DESK_CURRENTUSER:
        // Leaving the out value untouched is the answer "nobody"; wParam otherwise chooses between
        // name (0) and id.
        if (!hasUser) return 0;  // with no current user the out value stays
        if (wParam == 0 && lParam)
          *reinterpret_cast<QString*>(lParam) = QStringLiteral("Ann Lee");
        else if (wParam != 0)
          *reinterpret_cast<int*>(lParam) = 4711;
        return 0;
      case WM_DESK_ARCHIVE:
        // With wParam 1 this is a query; otherwise it sets the path, and a null path changes
        // nothing.
        if (wParam == 1)
          *reinterpret_cast<int*>(lParam) = archive.isEmpty() ? 0 : 1;
        else if (lParam)
          archive = *reinterpret_cast<const QString*>(lParam);
        return 0;
      case WM_DESK_PAGESETUP:
        *reinterpret_cast<PAGESETUPDLG**>(lParam) = &setup;
        return 0;
    }
    return 0;
  }
  CDesktopOptions options;
  PAGESETUPDLG setup;
  QString archive;
  bool hasUser = true;
};

}  // namespace

TEST(DeskMessages, WithoutAMainWindowEveryQuestionGetsNothing) {
  // Clears the global target, so the result does not depend on tests that ran earlier.
  platform::setMainWindowTarget(nullptr);
  EXPECT_EQ(DeskGetOptions(), nullptr);
  EXPECT_EQ(DeskGetCurrentUserName(), "");
  EXPECT_EQ(CPageHeader::GetUserNameString(), "");
  EXPECT_EQ(DeskGetCurrentUserId(), 0);
  EXPECT_EQ(DeskIsArchiveMode(), 0);
  EXPECT_EQ(DeskGetPageSetup(), nullptr);
  const QString path = "/a.dba";
  DeskSetArchiveMode(&path);  // goes nowhere, harmlessly
}

TEST(DeskMessages, TheMainWindowAnswers) {
  FakeMainWindow shell;
  EXPECT_EQ(DeskGetOptions(), &shell.options);
  EXPECT_EQ(DeskGetCurrentUserName(), "Ann Lee");
  EXPECT_EQ(CPageHeader::GetUserNameString(), "Ann Lee");
  EXPECT_EQ(DeskGetCurrentUserId(), 4711);
  EXPECT_EQ(DeskGetPageSetup(), &shell.setup);
  // Still 0, because the archive path is empty until one is set.
  EXPECT_EQ(DeskIsArchiveMode(), 0);
  const QString path = "/home/ann/old.dba";
  DeskSetArchiveMode(&path);
  EXPECT_EQ(shell.archive, path);
  EXPECT_EQ(DeskIsArchiveMode(), 1);
  DeskSetArchiveMode(nullptr);
  EXPECT_EQ(DeskIsArchiveMode(), 1) << "a null path does not leave archive mode";
  // Takes the user away so that the same window now leaves the out values alone.
  shell.hasUser = false;
  EXPECT_EQ(DeskGetCurrentUserName(), "");
  EXPECT_EQ(DeskGetCurrentUserId(), 0);
}
