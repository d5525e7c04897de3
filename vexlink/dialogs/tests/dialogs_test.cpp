// The manager's dialogs: the countdown, the questions driven as a person would, the
// account choice through the user dialog, and the main window's control requests.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "commlayer/commlayer.h"
#include "conduitreg/conduitreg.h"
#include "deskcore/ui/userdlgs.h"
#include "deskcore/usermgr.h"
#include "orvocmn/orvocmn.h"
#include "password/scramble.h"
#include "platform/ipc.h"
#include "platform/ui/dialog.h"
#include "quiettransport.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"
#include "testsupport/testenv.h"
#include "vexlink/engine.h"
#include "vexlink/ui/dialogprompts.h"
#include "vexlink/ui/dismisstimer.h"
#include "vexlink/ui/mainframe.h"
#include "vexlink/ui/managerdlg.h"

using namespace vexlink;
using namespace vexlink::ui;

namespace {

QPushButton* buttonWithId(QWidget* dialog, int id) { return platform::findControl<QPushButton>(dialog, id); }

}  // namespace

// Calls tick by hand rather than waiting for real seconds. The last tick must both end the dialog
// with kDismissed and put the plain caption back.
TEST(DismissTimer, CountsDownInTheCaptionAndEndsWith101) {
  CQuestionDlg dlg(159, "Network Vexlink", {"Create a new account on this PC?"},
                   {{"OK", platform::IDOK}, {"Cancel", platform::IDCANCEL}});
  dlg.SetDismissTime(5000);
  int result = -1;
  // The handler is registered before DoModal, which blocks until the dialog ends; all the steps
  // inside run while it is open.
  testsupport::onNextModal([&](QWidget*) {
    DismissTimer* timer = dlg.Timer();
    ASSERT_TRUE(timer && timer->isRunning());
    timer->tick();
    EXPECT_EQ(dlg.windowTitle(), "Network Vexlink (4 seconds until dismissed)");
    testsupport::renderWidget(&dlg, "vexlink-countdown");
    // The first tick left 4000 ms; three more leave 1000, shown as 1 second. The tick after these
    // ends the dialog.
    for (int i = 0; i < 3; ++i) timer->tick();
    EXPECT_EQ(dlg.windowTitle(), "Network Vexlink (1 seconds until dismissed)");
    timer->tick();
  });
  result = dlg.DoModal();
  EXPECT_EQ(result, kDismissed);
  EXPECT_TRUE(dlg.TimedOut());
  EXPECT_EQ(dlg.windowTitle(), "Network Vexlink");
}

// Uses the check box for the click, which shows two things at once: a press on a child widget
// stops the countdown, and the same press still toggles the box, as the Checked test at the end
// confirms.
TEST(DismissTimer, AClickStopsTheCountdownForGood) {
  CQuestionDlg dlg(
      10025, "Vexlink Manager", {"Installing a profile will overwrite all data currently on the handheld."},
      {{"&Yes", platform::IDOK}, {"&No", platform::IDCANCEL}}, nullptr, "&Don't ask this question again");
  dlg.SetDismissTime(60000);
  testsupport::onNextModal([&](QWidget*) {
    dlg.Timer()->tick();
    EXPECT_TRUE(dlg.windowTitle().contains("59 seconds"));
    QTest::mouseClick(platform::findControl(&dlg, 10040), Qt::LeftButton);
    EXPECT_FALSE(dlg.Timer()->isRunning());
    EXPECT_EQ(dlg.windowTitle(), "Vexlink Manager");
    // A tick after the stop finds running_ false and returns, so the caption must not change
    // again.
    dlg.Timer()->tick();
    EXPECT_EQ(dlg.windowTitle(), "Vexlink Manager");
    buttonWithId(&dlg, platform::IDOK)->click();
  });
  EXPECT_EQ(dlg.DoModal(), platform::IDOK);
  EXPECT_TRUE(dlg.Checked());
  EXPECT_FALSE(dlg.TimedOut());
}

// Writes the setting as 0 and reads it back through ApplyDefaultDismissTime. dismissMs_ becomes 0,
// so no timer object exists at all, and the dialog ends only by its button.
TEST(DismissTimer, ADismissTimeOf0NeverDismisses) {
  testsupport::TestEnvironment env;
  CmnWriteSettingInt("Vexlink Manager", "DefaultDismissTime", 0);
  CDuplicateUserDlg dlg("Pat Doe");
  dlg.ApplyDefaultDismissTime();
  testsupport::onNextModal([&](QWidget*) {
    EXPECT_EQ(dlg.Timer(), nullptr);
    EXPECT_TRUE(platform::findControl<QLabel>(&dlg, 1044)->text().contains("'Pat Doe', already exists"));
    buttonWithId(&dlg, platform::IDOK)->click();
  });
  EXPECT_EQ(dlg.DoModal(), platform::IDOK);
}

// Runs the same prompts object twice, first answered with OK and then with Escape, so each
// question must bring up a dialog of its own.
TEST(DialogPrompts, ThePasswordIsTypedAndEscapeCancels) {
  DialogPrompts prompts;
  prompts.SetDismissTime(60000);
  QString typed;
  testsupport::onNextModal([](QWidget* modal) {
    auto* edit = platform::findControl<QLineEdit>(modal, CPasswordDlg::kEditId);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->maxLength(), 31);
    QTest::keyClicks(edit, "secret");
    buttonWithId(modal, platform::IDOK)->click();
  });
  EXPECT_EQ(prompts.AskPassword(&typed), kPromptOk);
  EXPECT_EQ(typed, "secret");
  testsupport::onNextModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
  EXPECT_EQ(prompts.AskPassword(&typed), kPromptCancel);
}

TEST(DialogPrompts, TheRelayQuestionAnswersWithItsButtons) {
  DialogPrompts prompts;
  // Each pass presses one of the two buttons and expects its id back unchanged as the answer. This
  // ties the prompt constants to the ids the dialog gives its buttons.
  for (int id : {kPromptPeerhop, kPromptLocal}) {
    testsupport::onNextModal([id](QWidget* modal) {
      EXPECT_TRUE(platform::findControl<QLabel>(modal, 11054)->text().contains("\"primary\""));
      EXPECT_EQ(buttonWithId(modal, kPromptPeerhop)->text(), "Peerhop with primary");
      buttonWithId(modal, id)->click();
    });
    EXPECT_EQ(prompts.AskRelayOrLocal("primary"), id);
  }
}

TEST(DialogPrompts, TheAccountChoiceIsTheUserDialogWithACountdown) {
  testsupport::TestEnvironment env;
  CUserMgr users;
  users.SetDirectory(env.desktopRoot());
  for (const char* name : {"Alpha", "Beta"}) {
    auto user = std::make_unique<CUser>();
    user->SetName(name);
    ASSERT_EQ(users.AddUser(user.get()), UserErrorNone);
    // Released only after AddUser succeeded; if the assertion above fails, the test returns and
    // the unique_ptr still frees the user.
    user.release();
  }
  DialogPrompts prompts;
  prompts.SetDismissTime(30000);
  CUser* chosen = nullptr;
  testsupport::onNextModal([](QWidget* modal) {
    auto* dlg = dynamic_cast<CCondsettingsDlg*>(modal);
    ASSERT_TRUE(dlg);
    // The user dialog is not a CManagerDlg with a Timer() to call, so the timer is found as a
    // child object, which works because DismissTimer takes the dialog as its QObject parent.
    auto* timer = modal->findChild<DismissTimer*>();
    ASSERT_TRUE(timer && timer->isRunning());
    timer->tick();
    EXPECT_TRUE(modal->windowTitle().contains("29 seconds until dismissed"))
        << modal->windowTitle().toStdString();
    testsupport::renderWidget(modal, "vexlink-account-choice");
    buttonWithId(modal, platform::IDOK)->click();  // "Beta" was preselected
  });
  EXPECT_EQ(prompts.ChooseAccount(users, "Beta", &chosen), kPromptOk);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->GetName(), "Beta");

  // Left alone it ends itself as timed out.
  testsupport::onNextModal([](QWidget* modal) {
    auto* timer = modal->findChild<DismissTimer*>();
    // 30000 ms needs exactly 30 ticks: after 29 there are 1000 ms left, and the thirtieth
    // dismisses.
    for (int i = 0; i < 30; ++i) timer->tick();
  });
  EXPECT_EQ(prompts.ChooseAccount(users, "Beta", &chosen), kPromptTimedOut);
  // chosen still pointed to "Beta" from the first question, so this shows that a timeout clears
  // it.
  EXPECT_EQ(chosen, nullptr);
}

TEST(DialogPrompts, TheDesktopPasswordQuestionStaysOpenOnAWrongPassword) {
  testsupport::TestEnvironment env;
  DialogPrompts prompts;
  const QByteArray stored = password::scramble("right", 4711, "Pat Doe");
  testsupport::MessageBoxScript boxes;
  // The expected box is scripted before the dialog runs, because the wrong password opens it from
  // inside the click on OK.
  boxes.expect("Invalid password.");
  testsupport::onNextModal([](QWidget* modal) {
    auto* edit = modal->findChild<QLineEdit*>();
    QTest::keyClicks(edit, "wrong");
    buttonWithId(modal, platform::IDOK)->click();
    EXPECT_TRUE(modal->isVisible());
    edit->clear();
    // Capitals on purpose: the dialog lowers the typed text, so this matches the stored "right".
    QTest::keyClicks(edit, "RIGHT");
    buttonWithId(modal, platform::IDOK)->click();
  });
  EXPECT_EQ(prompts.ConfirmDesktopPassword("Pat", stored), kPromptOk);
}

// Calls OnMessage directly, as a request from another program would arrive. 0xBEC5 is the value of
// WM_VEXLINK_CONTROL, which the window returns for presence and for close.
TEST(MainFrame, AnswersPresenceBusyAndCloseFromAnotherProgram) {
  testsupport::TestEnvironment env;
  CVexlinkEngine engine;
  CMainFrame frame(&engine);
  ASSERT_TRUE(frame.Listen()) << frame.ListenError().toStdString();
  EXPECT_EQ(frame.OnMessage(WM_VEXLINK_CONTROL, kCodePresence, 0), 0xBEC5);
  EXPECT_EQ(frame.OnMessage(WM_VEXLINK_CONTROL, kCodeBusy, 0), 0);
  EXPECT_EQ(frame.OnMessage(WM_VEXLINK_CONTROL, kCodeReopen, 0), -1) << "no transport is selected";
  // An unknown code passes the checks, matches no case in the second switch and returns the
  // initial 0.
  EXPECT_EQ(frame.OnMessage(WM_VEXLINK_CONTROL, 0x1234, 0), 0);
  // While an operation runs, requests only bring the window forward.
  engine.SetBusy(true);
  EXPECT_EQ(frame.OnMessage(WM_VEXLINK_CONTROL, kCodeClose, 0), 0);
  engine.SetBusy(false);
  // The endpoint can still be found, so the close request made during the operation was refused
  // and not merely answered with 0.
  EXPECT_TRUE(platform::FindWindow("Albatross"));
  EXPECT_EQ(frame.OnMessage(WM_VEXLINK_CONTROL, kCodeClose, 0), 0xBEC5);
  EXPECT_FALSE(platform::FindWindow("Albatross"));
}

// Follows one port from arrival to removal. The port source returns the test's own list by
// reference, so changing ports before each request simulates plugging and unplugging.
TEST(MainFrame, AHotPlugPortTakesOverTheLocalTransportAndGivesItBack) {
  testsupport::TestEnvironment env;
  CVexlinkEngine engine;
  CMainFrame frame(&engine);
  QStringList ports;
  frame.SetPortSource([&ports] { return ports; });
  engine.SetLocalPortName("/dev/ttyS0");
  ports << "/dev/ttyUSB0";
  frame.OnMessage(WM_VEXLINK_CONTROL, kCodeDeviceArrived, 0);
  EXPECT_EQ(engine.HotPlugPort(), "/dev/ttyUSB0");
  // The stored port is compared only after a poll has followed the device request, both here and
  // after the removal.
  engine.OnPollTimer();
  char port[256] = {};
  uint32_t size = sizeof port;
  CondRegReadCoreString(0, port, &size);
  EXPECT_STREQ(port, "/dev/ttyUSB0");
  ports.clear();
  frame.OnMessage(WM_VEXLINK_CONTROL, kCodeDeviceRemoved, 0);
  engine.OnPollTimer();
  // The size is passed by address and may have been changed by the first read, so it is set back
  // to the full buffer.
  size = sizeof port;
  CondRegReadCoreString(0, port, &size);
  EXPECT_STREQ(port, "/dev/ttyS0");
}

// Going to sleep closes the lines (a suspended PC cannot answer a handheld); waking up
// opens them again.
TEST(MainFrame, SleepClosesTheTransportsAndWakingOpensThemAgain) {
  testsupport::TestEnvironment env;
  CVexlinkEngine engine;
  // Counts the transports made. The first open makes one and waking makes another, so 2 at the end
  // means that waking built a new transport rather than keeping the old one.
  int made = 0;
  engine.SetTransportMakers({[&made]() -> CTransportBase* {
                               ++made;
                               return new vxtest::QuietTransport;
                             },
                             {},
                             {}});
  CMainFrame frame(&engine);
  ASSERT_EQ(engine.OpenTransports(true), 1);
  frame.PowerChanged(true);
  EXPECT_EQ(engine.Transport(kSlotLocal), nullptr);
  frame.PowerChanged(false);
  EXPECT_NE(engine.Transport(kSlotLocal), nullptr);
  EXPECT_EQ(made, 2);
}
