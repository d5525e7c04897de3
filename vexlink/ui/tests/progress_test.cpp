// The progress window and the end notices: alone, and during real operations against an
// orvo-handheld process.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "deskcore/ui/bmpctrl.h"
#include "operation_fixture.h"
#include "platform/messages.h"
#include "platform/ui/dialog.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"
#include "vexlink/engine.h"
#include "vexlink/strings.h"
#include "vexlink/ui/logdlgs.h"
#include "vexlink/ui/operationwindows.h"
#include "vexlink/ui/progressdlg.h"
#include "vexlink/ui/smalldlgs.h"

using namespace vexlink;
using namespace vexlink::ui;
using vxtest::OperationTest;

namespace {

// Keeps the ids of WM_COMMAND messages in order of arrival and answers 0 to everything. Tests
// declare it before the dialog or windows that send to it, so that it outlives them.
class CommandRecorder : public platform::MessageTarget {
 public:
  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM w, platform::LPARAM) override {
    if (msg == platform::WM_COMMAND) commands.push_back(int(w));
    return 0;
  }
  std::vector<int> commands;
};

QString labelText(QWidget* window, int id) { return platform::findControl<QLabel>(window, id)->text(); }

int frameOf(QWidget* window, int id) { return platform::findControl<CBmpCtrl>(window, id)->GetFrame(); }

// The real windows, with what the progress window showed after each call kept in order;
// the test's recording view hears of each opening (the fixture polls until one comes).
class WatchedWindows : public OperationWindows {
 public:
  // Puts itself in the place of the fixture's recording view and keeps a reference to that view.
  // It must be declared after the OperationTest, whose engine and view it uses.
  WatchedWindows(OperationTest& t, QWidget* owner, platform::MessageTarget* target)
      : OperationWindows(owner, target), owner(owner), record(t.view) {
    t.engine().SetView(this);
  }
  void SetProgressStatus(const QString& text) override {
    OperationWindows::SetProgressStatus(text);
    // The label is read back from the window, so the list holds what was shown and not what was
    // asked for. A status that comes while no window is open is not recorded.
    if (!Progress()) return;
    statuses << labelText(Progress(), CProgressDlg::kStatusId);
    // Only the first synchronizing status is rendered, however many conduits follow.
    if (text.startsWith(QStringLiteral("Synchronizing")) && !rendered) {
      rendered = true;
      testsupport::renderWidget(Progress(), QStringLiteral("vexlink_progress_sync"));
    }
  }
  void SetProgressUser(const QString& text) override {
    OperationWindows::SetProgressUser(text);
    if (Progress()) users << labelText(Progress(), CProgressDlg::kUserId);
  }
  void CloseProgress() override {
    // This has to come before the base call, which takes the window away. Closing when none is
    // open is not counted.
    if (Progress()) {
      closedEnabled = ownerEnabledWhileOpen;
      ++closes;
    }
    OperationWindows::CloseProgress();
  }
  void OpenProgress() override {
    record.OpenProgress();
    OperationWindows::OpenProgress();
    // The owner's state is read after the base call, because opening the window is what disables
    // the owner.
    ownerEnabledWhileOpen = owner && owner->isEnabled();
  }
  QWidget* owner;
  vxtest::RecordingView& record;
  QStringList statuses;
  QStringList users;
  bool rendered = false;
  bool ownerEnabledWhileOpen = true;
  bool closedEnabled = true;
  int closes = 0;
};

}  // namespace

TEST(ProgressDlg, TheAnimationRunsOneTimerAndCyclesFrames1To11) {
  CProgressDlg dlg(nullptr);
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(frameOf(&dlg, CProgressDlg::kAnimationPictureId), 0) << "at rest before it starts";
  dlg.SetPicture(2);
  EXPECT_TRUE(dlg.Animating());
  EXPECT_EQ(frameOf(&dlg, CProgressDlg::kAnimationPictureId), 1);
  // The steps are made by calling the timer's handler directly, so the frames do not depend on
  // real time.
  dlg.OnAnimationTimer();
  dlg.SetPicture(2);  // a second start neither starts a timer nor goes back to frame 1
  EXPECT_EQ(dlg.AnimationStarts(), 1);
  EXPECT_EQ(frameOf(&dlg, CProgressDlg::kAnimationPictureId), 2);
  // Nine steps lead from frame 2 to frame 11, the last of the cycle.
  for (int i = 0; i < 9; ++i) dlg.OnAnimationTimer();
  EXPECT_EQ(dlg.AnimationFrame(), 11);
  dlg.OnAnimationTimer();
  EXPECT_EQ(dlg.AnimationFrame(), 1) << "from 11 back to 1, never the resting frame 0";
  // Stopping does not freeze the picture where it was: the cycle stood at frame 1, and the control
  // must now show frame 11.
  dlg.SetPicture(3);
  EXPECT_FALSE(dlg.Animating());
  EXPECT_EQ(frameOf(&dlg, CProgressDlg::kAnimationPictureId), 11);
  // The PC and the user light up.
  EXPECT_EQ(frameOf(&dlg, CProgressDlg::kConnectPictureId), 0);
  dlg.SetPicture(0);
  dlg.SetPicture(1);
  EXPECT_EQ(frameOf(&dlg, CProgressDlg::kConnectPictureId), 1);
  EXPECT_EQ(frameOf(&dlg, CProgressDlg::kUserPictureId), 1);
}

TEST(ProgressDlg, ThePicturesAreSpreadEvenlyAcrossTheWindow) {
  CProgressDlg dlg(nullptr);
  ASSERT_TRUE(dlg.Create());
  QWidget* a = dlg.GetDlgItem(CProgressDlg::kConnectPictureId);
  QWidget* b = dlg.GetDlgItem(CProgressDlg::kAnimationPictureId);
  QWidget* c = dlg.GetDlgItem(CProgressDlg::kUserPictureId);
  ASSERT_GT(a->width(), 0);
  const int gap1 = b->x() - (a->x() + a->width());
  const int gap2 = c->x() - (b->x() + b->width());
  const int gapRight = dlg.width() - (c->x() + c->width());
  EXPECT_EQ(a->x(), gap1);
  EXPECT_EQ(gap1, gap2);
  // The free width is shared among four gaps in whole pixels, so the right one may be up to 3
  // wider. For example, 103 free pixels give 25, 25, 25 and 28.
  EXPECT_LE(std::abs(gapRight - gap1), 3);
  EXPECT_EQ(a->y(), b->y());
  EXPECT_EQ(b->y(), c->y());
}

TEST(ProgressDlg, CancelSends101OnceAndGreysItself) {
  CommandRecorder owner;
  CProgressDlg dlg(&owner);
  ASSERT_TRUE(dlg.Create());
  auto* cancel = dlg.item<QPushButton>(platform::IDCANCEL);
  QTest::mouseClick(cancel, Qt::LeftButton);
  EXPECT_FALSE(cancel->isEnabled());
  // The second click meets a disabled button, and Escape and close() are two further ways to
  // cancel. None of them may send the command again or take the window away.
  QTest::mouseClick(cancel, Qt::LeftButton);
  QTest::keyClick(&dlg, Qt::Key_Escape);
  dlg.close();
  EXPECT_EQ(owner.commands, std::vector<int>{CProgressDlg::kCancelCommand});
  EXPECT_TRUE(dlg.isVisible()) << "the operation closes the window, not Cancel";
}

TEST(OperationWindows, AStatusWithoutAWindowIsDroppedAndTheOwnerIsDisabledWhileOpen) {
  QWidget owner;
  OperationWindows windows(&owner, nullptr);
  windows.SetProgressStatus("before");
  windows.SetProgressUser("nobody");
  windows.SetProgressPicture(2);
  EXPECT_FALSE(windows.ProgressIsOpen());
  windows.OpenProgress();
  ASSERT_TRUE(windows.ProgressIsOpen());
  CProgressDlg* first = windows.Progress();
  windows.OpenProgress();
  EXPECT_EQ(windows.Progress(), first) << "only one progress window";
  // Empty labels show that the texts set before the opening were not kept for later.
  EXPECT_EQ(labelText(first, CProgressDlg::kStatusId), "");
  EXPECT_EQ(labelText(first, CProgressDlg::kUserId), "");
  EXPECT_FALSE(owner.isEnabled());
  // One close is enough after two calls of OpenProgress, since the second opened nothing; it must
  // also enable the owner again.
  windows.CloseProgress();
  EXPECT_FALSE(windows.ProgressIsOpen());
  EXPECT_TRUE(owner.isEnabled());
}

TEST(OperationWindows, ARealOperationShowsTheUserAndItsStatusesInOrder) {
  OperationTest t;
  t.makeHandheld();
  t.addDesktopUser("Pat Doe", 4711);
  t.registerConduits();
  QWidget owner;
  CommandRecorder target;
  WatchedWindows windows(t, &owner, &target);
  ASSERT_EQ(t.run(), 0) << t.handheldOutput().toStdString();
  EXPECT_EQ(windows.users, QStringList{"Pat Doe"});
  ASSERT_FALSE(windows.statuses.isEmpty());
  EXPECT_EQ(windows.statuses.first(), "Connecting with handheld");
  EXPECT_EQ(windows.statuses.last(), "Vexlink operation complete");
  // The index must be above 0 and not merely found: -1 would mean that the status is missing, and
  // 0 is the place of the connecting status.
  EXPECT_GT(windows.statuses.indexOf("Synchronizing Memo"), 0) << windows.statuses.join('|').toStdString();
  EXPECT_TRUE(windows.rendered);
  EXPECT_EQ(windows.closes, 1);
  EXPECT_FALSE(windows.ownerEnabledWhileOpen);
  EXPECT_FALSE(windows.ProgressIsOpen());
  EXPECT_TRUE(owner.isEnabled());
}

TEST(OperationWindows, AnOperationWithConduitMessagesOffersTheNewestLinesOfTheUsersLog) {
  OperationTest t;
  t.makeHandheld();
  t.addDesktopUser("Pat Doe", 4711);
  t.registerConduits("vxtest_minusone");  // a conduit that only logs a message
  // An old log longer than a window shows: its first line must not be what is shown.
  {
    // The block closes the file, and so writes out its contents, before the operation adds its own
    // lines to the log.
    QFile old(t.userFolder("Pat Doe") + "/Vexlink.Log");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("THE OLDEST LINE\n");
    // The lines have 61 to 63 characters each, so with the first line the log comes to 50,306,
    // well over the limit of 32,767.
    for (int i = 0; i < 800; ++i)
      old.write(QByteArray("old operation line ")
                    .append(QByteArray::number(i))
                    .append(QByteArray(40, '.'))
                    .append('\n'));
  }
  QWidget owner;
  WatchedWindows windows(t, &owner, nullptr);
  t.run();
  // The notice is up, and waits for nobody: the operation is over.
  CProblemDlg* problem = windows.Notice();
  ASSERT_TRUE(problem);
  EXPECT_TRUE(problem->isVisible());
  // The template id tells the notices apart: 20034 is the one for logged messages, while the
  // interrupted operation below gets 10019.
  EXPECT_EQ(problem->templateId(), 20034u);
  testsupport::renderWidget(problem, "vexlink_problem_messages");
  QString shown;
  testsupport::onNextModal([&](QWidget* viewer) {
    auto* log = dynamic_cast<CLogViewDlg*>(viewer);
    ASSERT_TRUE(log);
    shown = log->ShownText();
    log->close();
  });
  QTest::mouseClick(problem->item<QPushButton>(kViewLogResult), Qt::LeftButton);
  // The viewer need not be open yet when the click returns, so events are handled until the
  // handler has filled in the text.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 10000)) << "the log viewer opened";
  EXPECT_FALSE(shown.contains("THE OLDEST LINE"));
  EXPECT_LE(shown.size(), kLogViewLimit);
  const QStringList lines = shown.trimmed().split('\n');
  // The old lines are still there and the end status comes last, so the operation added to the
  // existing log instead of replacing it.
  EXPECT_TRUE(lines.last().startsWith("Vexlink operation complete")) << shown.right(300).toStdString();
  EXPECT_TRUE(shown.contains("Conduit 'Component' Error"));
  EXPECT_TRUE(shown.startsWith("old operation line ")) << "starts at a whole line";
}

TEST(OperationWindows, AnInterruptedOperationShowsItsLogText) {
  OperationTest t;
  // The handheld is given "secret" and the password prompt is answered with "wrong", so the
  // operation breaks off after the new user was agreed to.
  t.makeHandheld({"New Person", 9000, "secret"});
  t.registerConduits();
  t.prompts.expect("create", kPromptOk);
  t.prompts.expect("password", kPromptOk, "wrong");
  QWidget owner;
  WatchedWindows windows(t, &owner, nullptr);
  // The result of the run is not compared; the notice and the text behind its button are what this
  // test looks at.
  t.run();
  CProblemDlg* problem = windows.Notice();
  ASSERT_TRUE(problem);
  EXPECT_EQ(problem->templateId(), 10019u);
  testsupport::renderWidget(problem, "vexlink_problem_interrupted");
  QString shown;
  // The handler is set before the click so that it is waiting when the window opens. It has to
  // close the window itself, or the modal loop would go on.
  testsupport::onNextModal([&](QWidget* viewer) {
    auto* log = dynamic_cast<CLogTextDlg*>(viewer);
    ASSERT_TRUE(log);
    shown = log->ShownText();
    testsupport::renderWidget(log, "vexlink_log_text");
    log->close();
  });
  QTest::mouseClick(problem->item<QPushButton>(kViewLogResult), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 10000)) << "the log text opened";
  EXPECT_TRUE(shown.contains("Failed to provide correct handheld password")) << shown.toStdString();
}

// A notice still up does not stop the manager: the next handheld is taken at once, and
// its progress window takes the notice's place.
TEST(OperationWindows, AProblemNoticeDoesNotKeepTheNextHandheldOut) {
  OperationTest t;
  t.makeHandheld();
  t.addDesktopUser("Pat Doe", 4711);
  t.registerConduits("vxtest_minusone");  // a conduit that only logs a message
  QWidget owner;
  WatchedWindows windows(t, &owner, nullptr);
  t.run();
  ASSERT_TRUE(windows.Notice());
  EXPECT_TRUE(windows.Notice()->isVisible());
  // The count is kept by the fixture's view, which WatchedWindows tells of each opening. Comparing
  // with the number from the first run shows that a second window was opened.
  const int opened = t.view.opened;
  // Nobody answers the first notice, so a notice that held up the manager would keep this run from
  // opening its progress window.
  t.run();
  EXPECT_GT(t.view.opened, opened) << "the second handheld was taken with the notice up";
  EXPECT_TRUE(windows.Notice()) << "the second operation logged a message too";
}
