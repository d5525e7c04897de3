#include <gtest/gtest.h>

#include <vector>

#include "deskcore/deskhost.h"
#include "deskcore/deskmessages.h"
#include "deskcore/options.h"
#include "platform/messages.h"

namespace {

// The desktop program's side, as a test fakes it.
class FakeHost : public deskcore::DeskHost {
 public:
  QString currentUserName() override { return name; }
  int currentUserId() override { return id; }
  CDesktopOptions* desktopOptions() override { return &options; }
  const PAGESETUPDLG* pageSetup() override { return setupUsed ? &setup : nullptr; }
  bool isArchiveMode() override { return !archive.isNull(); }
  void enterArchiveMode(const QString& path) override {
    ++archiveCalls;
    if (!path.isNull()) archive = path;
  }
  void dialogCountChanged(bool opened, int blocking) override { dialogs.push_back({opened, blocking}); }
  int checkPassword(const QString& user, const QByteArray& stored) override {
    passwordAsked.push_back({user, stored});
    return passwordAnswer;
  }

  QString name = QStringLiteral("Ann Lee");
  int id = 4711;
  CDesktopOptions options;
  PAGESETUPDLG setup{CRect(100, 200, 300, 400), QString(), -1, 0};
  bool setupUsed = true;
  QString archive;
  int archiveCalls = 0;
  std::vector<std::pair<bool, int>> dialogs;
  int passwordAnswer = 1;
  std::vector<std::pair<QString, QByteArray>> passwordAsked;
};

// Installs a host for one test.
class HostScope {
 public:
  explicit HostScope(deskcore::DeskHost* host) : previous_(deskcore::setDeskHost(host)) {}
  ~HostScope() { deskcore::setDeskHost(previous_); }

 private:
  deskcore::DeskHost* previous_;
};

// A main window that answers the numbered messages from a host, as the desktop program's
// does for plug-ins.
class AnsweringMainWindow : public platform::MessageTarget {
 public:
  explicit AnsweringMainWindow(deskcore::DeskHost& host) : host_(host) {
    platform::setMainWindowTarget(this);
  }
  ~AnsweringMainWindow() override { platform::setMainWindowTarget(nullptr); }
  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override {
    platform::LRESULT result = -1;
    if (!deskcore::answerDeskMessage(host_, msg, wParam, lParam, &result)) ++unanswered;
    return result;
  }
  int unanswered = 0;

 private:
  deskcore::DeskHost& host_;
};

// Every question of the helpers against the fake's own state.
void expectAnswersOf(FakeHost& host) {
  EXPECT_EQ(DeskGetCurrentUserName(), "Ann Lee");
  EXPECT_EQ(DeskGetCurrentUserId(), 4711);
  EXPECT_EQ(DeskGetOptions(), &host.options);
  ASSERT_EQ(DeskGetPageSetup(), &host.setup);
  EXPECT_EQ(DeskGetPageSetup()->rtMargin, CRect(100, 200, 300, 400));
  EXPECT_EQ(DeskIsArchiveMode(), 0);
  const QString path = QStringLiteral("/home/ann/old.dba");
  DeskSetArchiveMode(&path);
  EXPECT_EQ(host.archive, path);
  EXPECT_EQ(DeskIsArchiveMode(), 1);
  DeskSetArchiveMode(nullptr);
  EXPECT_EQ(host.archiveCalls, 2);
  EXPECT_EQ(host.archive, path) << "a null path does not leave archive mode";
  DeskReportDialog(1, 1);
  DeskReportDialog(0, 1);
  EXPECT_EQ(host.dialogs, (std::vector<std::pair<bool, int>>{{true, 1}, {false, 1}}));
  // The stored password travels whole, zero bytes included.
  const QByteArray stored("\x01\x00\x7f\x00", 4);
  EXPECT_EQ(DeskCheckPassword("Ann Lee", stored), 1);
  host.passwordAnswer = 2;
  EXPECT_EQ(DeskCheckPassword("Bo", QByteArray()), 2);
  ASSERT_EQ(host.passwordAsked.size(), 2u);
  EXPECT_EQ(host.passwordAsked[0].first, "Ann Lee");
  EXPECT_EQ(host.passwordAsked[0].second, stored);
  EXPECT_EQ(host.passwordAsked[1].first, "Bo");
  host.setupUsed = false;
  EXPECT_EQ(DeskGetPageSetup(), nullptr);
  host.id = 0;
  host.name.clear();
  EXPECT_EQ(DeskGetCurrentUserId(), 0);
  EXPECT_EQ(DeskGetCurrentUserName(), "");
}

}  // namespace

TEST(DeskHost, TheHelpersAskTheInstalledHost) {
  platform::setMainWindowTarget(nullptr);
  FakeHost host;
  HostScope installed(&host);
  EXPECT_EQ(&deskcore::deskHost(), &host);
  expectAnswersOf(host);
}

TEST(DeskHost, WithoutAHostTheNumberedMessagesCarryTheSameAnswers) {
  // The plug-in's side has no host of its own; the program's main window answers the
  // numbers from its host.
  FakeHost host;
  AnsweringMainWindow main(host);
  expectAnswersOf(host);
  EXPECT_EQ(main.unanswered, 0);
  // Numbers that are not questions to the host stay the window's own business.
  platform::LRESULT untouched = 7;
  EXPECT_FALSE(deskcore::answerDeskMessage(host, WM_DESK_SYNCNOTIFY, 0, 0, &untouched));
  EXPECT_EQ(untouched, 7);
}

TEST(DeskHost, WithoutAProgramToAskAPasswordIsRefused) {
  platform::setMainWindowTarget(nullptr);
  EXPECT_EQ(DeskCheckPassword("Ann Lee", QByteArray(32, '\x05')), 0);
  // A host that does not ask refuses too.
  class SilentHost : public FakeHost {
   public:
    int checkPassword(const QString& user, const QByteArray& stored) override {
      return deskcore::DeskHost::checkPassword(user, stored);
    }
  } silent;
  HostScope installed(&silent);
  EXPECT_EQ(DeskCheckPassword("Ann Lee", QByteArray(32, '\x05')), 2);
}

TEST(DeskHost, TheMessageHostNeverAnswersItself) {
  // A main window that answered from the message host would only ask itself again.
  platform::setMainWindowTarget(nullptr);
  deskcore::DeskHost& messages = deskcore::deskHost();
  int id = 99;
  EXPECT_FALSE(deskcore::answerDeskMessage(messages, WM_DESK_CURRENTUSER, 1,
                                           reinterpret_cast<platform::LPARAM>(&id), nullptr));
  EXPECT_EQ(id, 99);
}

TEST(DeskHost, AHostThatGoesAwayIsNoLongerAsked) {
  platform::setMainWindowTarget(nullptr);
  {
    FakeHost host;
    deskcore::setDeskHost(&host);
    EXPECT_EQ(DeskGetCurrentUserId(), 4711);
  }
  EXPECT_EQ(DeskGetCurrentUserId(), 0);
  EXPECT_EQ(deskcore::setDeskHost(nullptr), nullptr);
}
