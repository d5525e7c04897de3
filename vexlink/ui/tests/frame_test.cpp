// The manager's main window: the tray menu's states, the plain window without a tray,
// the commands, File Link, and the control message from another process.
#include <gtest/gtest.h>

#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "commlayer/commlayer.h"
#include "conduitreg/conduitreg.h"
#include "deskcore/usermgr.h"
#include "operation_fixture.h"
#include "orvocmn/orvocmn.h"
#include "platform/ui/propertysheet.h"
#include "testsupport/messageboxscript.h"
#include "testsupport/modal.h"
#include "testsupport/render.h"
#include "uifixture.h"
#include "userstore/userstore.h"
#include "vexlink/engine.h"
#include "vexlink/ui/customdlg.h"
#include "vexlink/ui/logdlgs.h"
#include "vexlink/ui/managerframe.h"
#include "vexlink/ui/operationwindows.h"
#include "vexlink/ui/smalldlgs.h"

using namespace vexlink;
using namespace vexlink::ui;

namespace {

// The manager's settings are read and written under this section, and UserStoreWriteString takes
// the same name for a user's own PrimaryPC value, so the name serves two different stores.
constexpr char kSection[] = "Vexlink Manager";

// The fallback is both the starting value and the default handed to the read, so the result is
// defined when the setting is absent. Tests pass -1 where 0 and 1 are both real answers, so a
// setting that was never written cannot pass for one turned off.
int setting(const char* key, int fallback) {
  int32_t value = fallback;
  CmnReadSettingInt(kSection, key, &value, fallback);
  return value;
}

// The outcome of opening is read through a pointer when OpenSecond runs, not copied at
// construction, so a test can flip a flag between two openings. The flag must outlive the
// transport; the fixture declares its flags before the engine, so they are destroyed after it.
class FakeTransport : public CTransportBase {
 public:
  explicit FakeTransport(const bool* opens) : opens_(opens) {}
  int OpenFirst() override { return 0; }
  // Failure arises only in this second step, since OpenFirst succeeds in every case. A nonzero
  // result goes together with an error text set beforehand.
  int OpenSecond() override {
    if (*opens_) return 0;
    setError("not there");
    return 1;
  }
  int Close() override { return 0; }
  int WakeUpTest() override { return 1; }
  int Accept() override { return -1; }

 private:
  const bool* opens_;
};

// The order of a menu's items by id, 0 for a separator.
QList<int> itemIds(const QMenu& menu) {
  QList<int> ids;
  for (const QAction* action : menu.actions()) ids << (action->isSeparator() ? 0 : action->data().toInt());
  return ids;
}

// Separators are passed over before the comparison, because their empty data would read as id 0.
// The result is null when no item carries the id, which is why the tray menu test asks for the
// Network item only in the cases that are network capable.
const QAction* actionOf(const QMenu& menu, int id) {
  for (const QAction* action : menu.actions())
    if (!action->isSeparator() && action->data().toInt() == id) return action;
  return nullptr;
}

// Runs the event loop until `done` or the time is up.
bool serveUntil(const std::function<bool()>& done, int ms = 20000) {
  QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // The condition is asked once more instead of reporting the deadline, so one that came true
  // during the last pass still counts as success.
  return done();
}

// Sends 0xBEC5 from another process and serves this one's window meanwhile; the answer,
// or the helper's words when there was none.
QString controlFromAnotherProcess(uint32_t code, int64_t lParam = 0) {
  QProcess peer;
  // With both output channels merged, a complaint of the helper ends up in the returned text and
  // so in the message of the failed expectation.
  peer.setProcessChannelMode(QProcess::MergedChannels);
  peer.start(QStringLiteral(VEXLINK_IPC_PEER), {"send", "Albatross", QString::number(WM_VEXLINK_CONTROL),
                                                QString::number(code), QString::number(lParam), "10000"});
  // The window that must answer lives in this process, so its events have to be handled while the
  // helper waits; a plain blocking wait would leave the request unanswered. A helper that cannot
  // be started also ends as NotRunning, and the result is then an empty string.
  if (!serveUntil([&] { return peer.state() == QProcess::NotRunning; })) {
    // The helper is killed and waited for here, so that no running process is left when the
    // QProcess goes out of scope.
    peer.kill();
    peer.waitForFinished();
    return QStringLiteral("helper hung");
  }
  const QString out = QString::fromLocal8Bit(peer.readAll()).trimmed();
  // The prefix has 7 characters including its space, so "answer 48837" gives "48837", which is
  // 0xBEC5 in decimal. Callers therefore compare with decimal text.
  return out.startsWith(QLatin1String("answer ")) ? out.mid(7) : out;
}

// The frame and its operation windows do not exist until a test calls makeFrame, which leaves it
// time to write users and settings first. The world is the first member, so it is set up before
// the engine and taken down after it.
struct FrameTest : ::testing::Test {
  vxtest::World world;
  bool localOpens = true;
  bool networkOpens = true;
  CVexlinkEngine engine;
  QStringList ports{"/dev/ttyS0", "/dev/ttyUSB0"};
  std::unique_ptr<CManagerFrame> frame;
  std::unique_ptr<OperationWindows> windows;

  void SetUp() override {
    // The outer lambda binds a flag and the inner one makes a new transport at each call. The
    // first two makers share localOpens and the third has networkOpens, so clearing both flags
    // makes all three fail.
    auto fake = [](const bool* opens) {
      return [opens]() -> CTransportBase* { return new FakeTransport(opens); };
    };
    engine.SetTransportMakers({fake(&localOpens), fake(&localOpens), fake(&networkOpens)});
  }
  // The engine lets go of its view before the windows are destroyed, and the windows go before the
  // frame they were given as owner and message target. Each step also works when nothing was
  // built, so this may run more than once in a test.
  void TearDown() override {
    engine.SetView(nullptr);
    windows.reset();
    frame.reset();
  }
  // Call TearDown before building a second frame in one test: the assignment destroys the old
  // frame while the old windows still point to it.
  void makeFrame(bool tray) {
    frame = std::make_unique<CManagerFrame>(&engine, tray);
    // Setup gets its ports from the fixture's list and no host addresses, so its pages do not
    // depend on the hardware of the machine that runs the test. The list is read through this at
    // each call, so later changes to it count.
    frame->SetSetupSources({[this] { return ports; }, [] { return HostAddresses{}; }});
    windows = std::make_unique<OperationWindows>(frame.get(), frame.get());
    engine.SetView(windows.get());
  }
  // The user is added through a separate manager on the same directory, and the engine then
  // reloads its list. The pointer returned comes from the engine's list, not from the local
  // manager, which is gone on return.
  CUser* addUser(const QString& name, uint32_t id) {
    CUserMgr users;
    users.SetDirectory(world.root());
    CUser* added = vxuitest::addUser(users, name, id);
    const QString folder = added ? added->GetDirectory() : QString();
    engine.LoadUsers();
    // FindID's own result is not looked at, so this null is what tells the caller that the id was
    // not found.
    CUser* user = nullptr;
    engine.Users()->FindID(id, user);
    return user;
  }
  // The engine's list is reloaded before the search, and an unknown id gives an empty path.
  // Profiles are found by id in the same way as users, such as 12 for "Office".
  QString logPathOf(uint32_t id) {
    CUser* user = nullptr;
    engine.LoadUsers();
    engine.Users()->FindID(id, user);
    return user ? userLogPath(*engine.Users(), *user) : QString();
  }
};

}  // namespace

// Each case writes its settings, opens the transports, builds a new frame and checks first the
// order of the items and then their states. A case that is not network capable lacks one item
// altogether, so its list has 13 entries instead of 14.
TEST_F(FrameTest, TheTrayMenuFollowsTheOperationTheNetworkAndTheSettings) {
  struct Case {
    const char* name;
    bool progress;
    bool capable;
    bool usable;
    int local, modem, network;
  } cases[] = {
      {"idle, defaults", false, true, true, 1, 0, 0},
      {"idle, all on", false, true, true, 1, 1, 1},
      {"idle, local off", false, true, true, 0, 1, 0},
      {"operation shows progress", true, true, true, 1, 0, 1},
      {"network not usable", false, true, false, 1, 0, 1},
      {"not network capable", false, false, true, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.SetNetworkCapable(c.capable);
    // Network is on in each case while the transports are opened, so whether it is usable depends
    // on networkOpens alone. The case's own value is written afterwards: in "idle, defaults" the
    // item is expected to be enabled but not checked.
    CmnWriteSettingInt(kSection, "Network", 1);
    networkOpens = c.usable;
    engine.OpenTransports(false);
    CmnWriteSettingInt(kSection, "Local", c.local);
    CmnWriteSettingInt(kSection, "Modem", c.modem);
    CmnWriteSettingInt(kSection, "Network", c.network);
    makeFrame(true);
    // The open progress window is enough to grey the items; the engine's busy flag is not set
    // here.
    if (c.progress) windows->OpenProgress();
    std::unique_ptr<QMenu> menu = frame->BuildTrayMenu();
    const QList<int> expected =
        c.capable
            ? QList<int>{32774, 32775, 32781, 0, 32776, 0, 32778, 32782, 32779, 0, 57664, 57667, 0, 57665}
            : QList<int>{32774, 32775, 0, 32776, 0, 32778, 32782, 32779, 0, 57664, 57667, 0, 57665};
    EXPECT_EQ(itemIds(*menu), expected);
    const bool idle = !c.progress;
    EXPECT_EQ(actionOf(*menu, ID_VEXLINK_LOCAL)->isEnabled(), idle);
    EXPECT_EQ(actionOf(*menu, ID_VEXLINK_LOCAL)->isChecked(), c.local == 1);
    EXPECT_EQ(actionOf(*menu, ID_VEXLINK_MODEM)->isEnabled(), idle);
    EXPECT_EQ(actionOf(*menu, ID_VEXLINK_MODEM)->isChecked(), c.modem == 1);
    if (c.capable) {
      EXPECT_EQ(actionOf(*menu, ID_VEXLINK_NETWORK)->isEnabled(), idle && c.usable);
      // The check mark needs a usable transport as well as the setting. In "network not usable"
      // the setting is 1, yet the item must be both disabled and unchecked.
      EXPECT_EQ(actionOf(*menu, ID_VEXLINK_NETWORK)->isChecked(), c.usable && c.network == 1);
    }
    EXPECT_EQ(actionOf(*menu, ID_VEXLINK_SETUP)->isEnabled(), idle);
    EXPECT_EQ(actionOf(*menu, ID_APP_EXIT)->isEnabled(), idle);
    for (int always :
         {ID_VEXLINK_CUSTOM, ID_VEXLINK_FILELINK, ID_VEXLINK_VIEWLOG, ID_APP_ABOUT, ID_HELP_INDEX})
      EXPECT_TRUE(actionOf(*menu, always)->isEnabled()) << always;
    if (c.capable && idle && c.network == 1 && c.usable)
      testsupport::renderWidget(menu.get(), QStringLiteral("vexlink_tray_menu"));
    // The fixture is taken down by hand so that the next pass can build its frame afresh.
    // GoogleTest calls TearDown once more after the last pass.
    TearDown();
  }
}

TEST_F(FrameTest, WithoutATrayThePlainWindowShowsItsMenusThePromptAndTheTip) {
  CmnWriteSettingString(kSection, "LastSync", "December 17, 10:15 AM");
  makeFrame(false);
  EXPECT_FALSE(frame->HasTray());
  frame->ShowAtStart();
  EXPECT_TRUE(frame->isVisible());
  EXPECT_EQ(frame->TrayTip(), "Last Vexlink: December 17, 10:15 AM");
  EXPECT_TRUE(frame->windowTitle().endsWith("Last Vexlink: December 17, 10:15 AM"));
  QMenuBar* bar = frame->MenuBar();
  ASSERT_EQ(bar->actions().size(), 2);
  EXPECT_EQ(bar->actions()[0]->text(), "&Options");
  QMenu* options = bar->actions()[0]->menu();
  // No Hide: nothing could bring the window back.
  EXPECT_EQ(itemIds(*options), (QList<int>{32774, 32775, 32781, 0, 32776, 0, 32778, 32782, 32779, 0, 57665}));
  QMenu* help = bar->actions()[1]->menu();
  EXPECT_EQ(itemIds(*help), (QList<int>{ID_VEXLINK_HELP, 0, ID_APP_ABOUT}));
  EXPECT_FALSE(actionOf(*help, ID_VEXLINK_HELP)->isEnabled());
  // The prompt is drawn centred across the client area.
  const QImage picture = testsupport::renderWidget(frame.get(), QStringLiteral("vexlink_main_window"));
  ASSERT_FALSE(picture.isNull());
  // This pixel near the lower left corner stands for the background. Whatever differs from it
  // below the menu bar counts as part of the prompt, and the loop grows a box around those pixels.
  const QColor background = picture.pixelColor(2, picture.height() - 2);
  // The box starts inside out, so the first differing pixel sets all four sides, and a right side
  // still at -1 means that nothing was found.
  int left = picture.width(), right = -1, top = picture.height(), bottom = -1;
  for (int y = bar->height() + 1; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.pixelColor(x, y) != background) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  ASSERT_GE(right, 0) << "nothing drawn";
  // The two margins may differ by 3 pixels. In a picture 300 wide with text from 50 to 248 they
  // are 50 and 300 - 1 - 248 = 51, which passes.
  EXPECT_LE(std::abs(left - (picture.width() - 1 - right)), 3) << "centred";
  // The space below the text must exceed the height of the text itself. With a picture 200 high
  // and text from 90 to 101, the test is 101 < 199 - 11 = 188.
  EXPECT_LT(bottom, picture.height() - 1 - (bottom - top)) << "above the middle line of text";
  EXPECT_GT(left, 0) << "the window is wide enough for the prompt";
  // A long LastSync is cut to the tip's 63 characters; a second start brings the window.
  frame->SetTrayTip("Last Vexlink: " + QString(80, QLatin1Char('x')));
  // The text set above has 14 + 80 = 94 characters, so it has to be cut.
  EXPECT_EQ(frame->TrayTip().size(), kTrayTipLimit);
  frame->hide();
  // The answer tells the sender that a manager is running, and showing the hidden window is a side
  // effect of the same request.
  EXPECT_EQ(frame->OnMessage(WM_VEXLINK_CONTROL, kCodePresence, 0), 0xBEC5);
  EXPECT_TRUE(frame->isVisible());
}

TEST_F(FrameTest, WithATrayTheWindowStaysHiddenAndMinimisingHidesIt) {
  makeFrame(true);
  frame->ShowAtStart();
  EXPECT_FALSE(frame->isVisible());
  QMenu* options = frame->MenuBar()->actions()[0]->menu();
  EXPECT_TRUE(itemIds(*options).contains(ID_VEXLINK_HIDE));
  frame->show();
  frame->setWindowState(Qt::WindowMinimized);
  // Hiding after minimising is given up to 5 seconds of event handling, while the Hide command
  // below must have worked by the time OnCommand returns.
  EXPECT_TRUE(serveUntil([&] { return !frame->isVisible(); }, 5000));
  frame->show();
  frame->OnCommand(ID_VEXLINK_HIDE);
  EXPECT_FALSE(frame->isVisible());
}

TEST_F(FrameTest, ATrayClickOpensTheMenuOnlyWhileNothingIsBusy) {
  makeFrame(true);
  // Whether the click opened the menu (closed again at once, so no command runs).
  auto clickOpensMenu = [&] {
    bool opened = false;
    QTimer closer;
    closer.setInterval(10);
    // The closer can only fire if OnTrayClick runs an event loop, which an open menu does. It then
    // notes the kind of popup and closes it, which lets OnTrayClick return. Without a menu it gets
    // no turn before the lambda returns, and opened stays false.
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (QWidget* popup = QApplication::activePopupWidget()) {
        opened = qobject_cast<QMenu*>(popup) != nullptr;
        popup->close();
      }
    });
    closer.start();
    frame->OnTrayClick();
    return opened;
  };
  EXPECT_TRUE(clickOpensMenu());
  // ModalCount gives a reference, so the test can raise the count in place of a real dialog. It
  // must be lowered again, or the next check would be refused for the wrong reason.
  ++engine.ModalCount();
  EXPECT_FALSE(clickOpensMenu()) << "a message box or dialog of the manager is up";
  --engine.ModalCount();
  engine.SetBusy(true);
  windows->OpenProgress();
  EXPECT_FALSE(clickOpensMenu()) << "an operation runs";
  windows->CloseProgress();
  engine.SetBusy(false);
}

TEST_F(FrameTest, LocalAndModemCommands) {
  makeFrame(false);
  // Local is on by default, so the first command stores 0 and the second 1. The fallback of -1
  // shows that a value really was written.
  frame->OnCommand(ID_VEXLINK_LOCAL);
  EXPECT_EQ(setting("Local", -1), 0);
  frame->OnCommand(ID_VEXLINK_LOCAL);
  EXPECT_EQ(setting("Local", -1), 1);
  // A stored port that is present turns Modem on, and off again.
  CondRegWriteCoreString(1, "/dev/ttyUSB0");
  frame->OnCommand(ID_VEXLINK_MODEM);
  EXPECT_EQ(setting("Modem", -1), 1);
  frame->OnCommand(ID_VEXLINK_MODEM);
  EXPECT_EQ(setting("Modem", -1), 0);
  // A port that is not present leaves Modem off.
  CondRegWriteCoreString(1, "/dev/ttyACM7");
  {
    // This script has a block of its own so that it is gone before the one for the unconfigured
    // port begins.
    testsupport::MessageBoxScript boxes;
    boxes.expect("COM port unavailable, the modem Vexlink feature has been disabled.");
    frame->OnCommand(ID_VEXLINK_MODEM);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].type & platform::MB_SYSTEMMODAL);
  }
  EXPECT_EQ(setting("Modem", -1), 0);
  // No port: the message, then Setup on its Modem page; a port chosen there turns Modem on.
  CondRegWriteCoreString(1, "");
  int shownPage = -1;
  testsupport::MessageBoxScript boxes;
  boxes.expect("has not been configured");
  // The handler is set before the command because OnCommand does not return until the dialog has
  // closed. The ASSERT inside leaves only the lambda, not the test.
  testsupport::onNextModal([&](QWidget* modal) {
    auto* sheet = dynamic_cast<platform::PropertySheet*>(modal);
    ASSERT_TRUE(sheet);
    shownPage = sheet->GetActiveIndex();
    // OK is clicked without touching the page, so the port stored is the one Setup had selected by
    // itself.
    sheet->button(platform::IDOK)->click();
  });
  frame->OnCommand(ID_VEXLINK_MODEM);
  EXPECT_EQ(shownPage, kSetupModem);
  char port[64] = {};
  CondRegReadCoreString(1, port, sizeof port);
  EXPECT_STREQ(port, "/dev/ttyS0") << "the first port listed";
  EXPECT_EQ(setting("Modem", -1), 1);
  EXPECT_FALSE(engine.CommandRunning());
}

TEST_F(FrameTest, NetworkOnWithoutAPrimaryPcUserSaysSo) {
  CUser* pat = addUser("Pat Doe", 4711);
  ASSERT_TRUE(pat);
  addUser("Office", 12);
  UserStoreWriteString(12, kSection, "PrimaryPC", "1");  // a profile does not count
  makeFrame(false);
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect("No users are currently configured to use this PC as\ntheir Primary PC.");
    frame->OnCommand(ID_VEXLINK_NETWORK);
    // The message is information and not a refusal: Network is turned on all the same. The next
    // two commands turn it off and on again.
    EXPECT_EQ(setting("Network", -1), 1);
  }
  frame->OnCommand(ID_VEXLINK_NETWORK);  // off: nothing to say
  EXPECT_EQ(setting("Network", -1), 0);
  UserStoreWriteString(4711, kSection, "PrimaryPC", "1");
  frame->OnCommand(ID_VEXLINK_NETWORK);  // a Primary PC user: nothing to say
  EXPECT_EQ(setting("Network", -1), 1);
}

TEST_F(FrameTest, ExitAsksUnlessToldNotTo) {
  makeFrame(false);
  frame->ShowAtStart();
  // No: the window stays.
  testsupport::onNextModal([](QWidget* modal) {
    auto* exit = dynamic_cast<CExitDlg*>(modal);
    ASSERT_TRUE(exit);
    testsupport::renderWidget(exit, QStringLiteral("vexlink_exit"));
    exit->findChild<QPushButton*>(QString(), Qt::FindChildrenRecursively);
    platform::findControl<QPushButton>(exit, platform::IDCANCEL)->click();
  });
  frame->OnCommand(ID_APP_EXIT);
  EXPECT_TRUE(frame->isVisible());
  EXPECT_FALSE(engine.CommandRunning());
  // Yes with the box ticked: closed, and never asked again.
  testsupport::onNextModal([](QWidget* modal) {
    auto* exit = dynamic_cast<CExitDlg*>(modal);
    ASSERT_TRUE(exit);
    // The click is placed near the left edge, where the box itself is drawn; the default would be
    // the middle of the control, which may lie beyond its label.
    QTest::mouseClick(exit->GetDlgItem(CExitDlg::kDontAskId), Qt::LeftButton, {}, QPoint(5, 5));
    platform::findControl<QPushButton>(exit, platform::IDOK)->click();
  });
  frame->OnCommand(ID_APP_EXIT);
  EXPECT_FALSE(frame->isVisible());
  EXPECT_EQ(setting("DontAskExit", 0), 1);
  frame->show();
  frame->OnCommand(ID_APP_EXIT);  // no question this time (an unexpected one would fail)
  EXPECT_FALSE(frame->isVisible());
  // Code 1 closes without asking whatever DontAskExit says.
  CmnWriteSettingInt(kSection, "DontAskExit", 0);
  frame->show();
  // DontAskExit is back at 0, so the Exit command would ask again and a silent close can only be
  // due to the code. The answer 0xBEC5 stands for a close that was carried out.
  EXPECT_EQ(frame->OnMessage(WM_VEXLINK_CONTROL, kCodeClose, 0), 0xBEC5);
  EXPECT_FALSE(frame->isVisible());
}

// The requests come from a real second process and the answers return as decimal text. 0xBEC5
// answers presence and a completed close, and 0 a request that was taken or ignored, or a query
// while no operation runs. -1 means that no transport opened, that another request is still being
// handled, or that an operation is running.
TEST_F(FrameTest, ControlCodesFromAnotherProcess) {
  addUser("Pat Doe", 4711);
  makeFrame(false);
  // Each request below needs the listening frame, so a failure here ends the test and prints the
  // reason.
  ASSERT_TRUE(frame->Listen()) << frame->ListenError().toStdString();
  frame->ShowAtStart();
  // Idle: presence, busy query, re-open; an unknown code does nothing.
  EXPECT_EQ(controlFromAnotherProcess(kCodePresence), QString::number(0xBEC5));
  EXPECT_EQ(controlFromAnotherProcess(kCodeBusy), "0");
  EXPECT_EQ(controlFromAnotherProcess(kCodeReopen), "0");
  // Both flags stay cleared, so the rest of the test runs without a transport that could open.
  localOpens = false;
  networkOpens = false;
  EXPECT_EQ(controlFromAnotherProcess(kCodeReopen), "-1") << "no transport opens";
  EXPECT_EQ(controlFromAnotherProcess(99), "0");
  // Codes 4-7 open their windows for the user named.
  struct Case {
    uint32_t code;
    std::function<bool(QWidget*)> isIt;
  } opens[] = {
      {kCodeCustom, [](QWidget* w) { return dynamic_cast<CCustomDlg*>(w) != nullptr; }},
      {kCodeSetup, [](QWidget* w) { return dynamic_cast<platform::PropertySheet*>(w) != nullptr; }},
      {kCodeViewLog, [](QWidget* w) { return dynamic_cast<CLogViewDlg*>(w) != nullptr; }},
  };
  for (const Case& c : opens) {
    SCOPED_TRACE(c.code);
    bool opened = false;
    QString again, busy, secondCode;
    // The requests are nested: the first helper still waits for its answer while this handler,
    // inside the dialog's event loop, runs two more helpers one after the other. The handler must
    // close the dialog, since the first request is not finished before that.
    testsupport::onNextModal([&](QWidget* modal) {
      opened = c.isIt(modal);
      // While its handler runs: -1 for any other request, and the busy query says 0.
      again = controlFromAnotherProcess(kCodeSetup);
      busy = controlFromAnotherProcess(kCodeBusy);
      modal->close();
    });
    EXPECT_EQ(controlFromAnotherProcess(c.code, 4711), "0");
    EXPECT_TRUE(opened);
    EXPECT_EQ(again, "-1");
    EXPECT_EQ(busy, "0");
  }
  // File Link runs the link store's wizard for the user named.
  const QString wizard = world.env().path("wizard.txt");
  qputenv("VXTEST_FILELINK_LOG", wizard.toLocal8Bit());
  frame->SetFileLinkLibrary(vxtest::conduitLibrary("vxtest_filelink"));
  // Lee Roe is added after the frame was built; addUser reloads the engine's list, so the request
  // finds the new id.
  addUser("Lee Roe", 4712);
  EXPECT_EQ(controlFromAnotherProcess(kCodeFileLink, 4712), "0");
  // The export appends one line per call, so an exact match also proves that the wizard ran just
  // once.
  EXPECT_EQ(vxtest::readText(wizard), "Lee Roe\n");
  qunsetenv("VXTEST_FILELINK_LOG");
  // A dialog of the menus: requests only bring the window forward.
  QString whileAbout;
  testsupport::onNextModal([&](QWidget* modal) {
    // A dialog opened from the menu is not a request being handled, so the answer is 0 and not -1,
    // and no log viewer opens for it.
    whileAbout = controlFromAnotherProcess(kCodeViewLog, 4711);
    testsupport::renderWidget(modal, QStringLiteral("vexlink_about"));
    modal->close();
  });
  frame->OnCommand(ID_APP_ABOUT);
  EXPECT_EQ(whileAbout, "0");
  QString setupWhileCustom, busyWhileCustom;
  testsupport::onNextModal([&](QWidget* modal) {
    setupWhileCustom = controlFromAnotherProcess(kCodeSetup);
    busyWhileCustom = controlFromAnotherProcess(kCodeBusy);
    modal->close();
  });
  frame->OnCommand(ID_VEXLINK_CUSTOM);
  EXPECT_EQ(setupWhileCustom, "0");
  EXPECT_EQ(busyWhileCustom, "0");
  // While an operation shows its progress.
  engine.SetBusy(true);
  windows->OpenProgress();
  EXPECT_EQ(controlFromAnotherProcess(kCodeBusy), "-1");
  EXPECT_EQ(controlFromAnotherProcess(kCodeCustom, 4711), "0");
  // A close refused during an operation is answered with 0, so the sender can tell it from the
  // 0xBEC5 of the close at the end.
  EXPECT_EQ(controlFromAnotherProcess(kCodeClose), "0");
  EXPECT_TRUE(frame->isVisible()) << "no close while busy";
  windows->CloseProgress();
  engine.SetBusy(false);
  // Close: without the Exit question.
  EXPECT_EQ(controlFromAnotherProcess(kCodeClose), QString::number(0xBEC5));
  EXPECT_FALSE(frame->isVisible());
}

TEST_F(FrameTest, ViewLogForAProfileIdOpensThatProfilesLog) {
  addUser("Pat Doe", 4711);
  addUser("Office", 12);
  vxuitest::writeFile(logPathOf(12), "the office profile's log\n");
  vxuitest::writeFile(logPathOf(4711), "Pat's log\n");
  makeFrame(false);
  QString shown;
  testsupport::onNextModal([&](QWidget* modal) {
    auto* viewer = dynamic_cast<CLogViewDlg*>(modal);
    ASSERT_TRUE(viewer);
    shown = viewer->ShownText();
    modal->close();
  });
  // OnMessage returns only after the viewer has closed, so the text is already there to compare.
  EXPECT_EQ(frame->OnMessage(WM_VEXLINK_CONTROL, kCodeViewLog, 12), 0);
  EXPECT_EQ(shown, "the office profile's log\n");
  // From the menu, without a current user: the last user of the desktop.
  CmnWriteSettingString("Preferences", "LastUserName", "Pat Doe");
  testsupport::onNextModal([&](QWidget* modal) {
    shown = static_cast<CLogViewDlg*>(modal)->ShownText();
    modal->close();
  });
  frame->OnCommand(ID_VEXLINK_VIEWLOG);
  EXPECT_EQ(shown, "Pat's log\n");
  // Both counts must be back at 0 after the dialogs, as a modal count left over would keep the
  // tray menu from opening.
  EXPECT_EQ(engine.DialogCount(), 0);
  EXPECT_EQ(engine.ModalCount(), 0);
  // An id that names no user: the last user of the desktop again.
  testsupport::onNextModal([&](QWidget* modal) {
    shown = static_cast<CLogViewDlg*>(modal)->ShownText();
    modal->close();
  });
  // An unknown id is not an error to the sender: the answer is 0, as for a known one.
  EXPECT_EQ(frame->OnMessage(WM_VEXLINK_CONTROL, kCodeViewLog, 99999), 0);
  EXPECT_EQ(shown, "Pat's log\n");
}

TEST_F(FrameTest, HelpSaysThatThereIsNone) {
  makeFrame(false);
  testsupport::MessageBoxScript boxes;
  boxes.expect("No help is installed (help context 0x20001).");
  frame->OnCommand(ID_HELP_INDEX);
}

TEST_F(FrameTest, TheDialogsOfTheMenusNeedAUser) {
  makeFrame(false);
  {
    testsupport::MessageBoxScript boxes;
    boxes.expect("There are no users in the database.");
    frame->OnCommand(ID_VEXLINK_VIEWLOG);
  }
  // A damaged users.dat is named, and nothing is saved over it.
  vxuitest::writeFile(QDir(world.root()).filePath("users.dat"), "not a user list");
  testsupport::MessageBoxScript boxes;
  boxes.expect("users.dat");
  frame->OnCommand(ID_VEXLINK_CUSTOM);
  // The raw bytes are read back, so even an empty list saved over the damaged file would be
  // noticed.
  QFile file(QDir(world.root()).filePath("users.dat"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "not a user list");
}

TEST_F(FrameTest, FileLinkAsksTheNotifiersAndRunsTheWizard) {
  addUser("Pat Doe", 4711);
  addUser("Lee Roe", 4712);
  const QString notices = world.env().path("notices.txt");
  const QString wizard = world.env().path("wizard.txt");
  qputenv("VXTEST_NOTIFIER_LOG", notices.toLocal8Bit());
  qputenv("VXTEST_FILELINK_LOG", wizard.toLocal8Bit());
  makeFrame(false);
  frame->SetFileLinkLibrary(vxtest::conduitLibrary("vxtest_filelink"));
  CmnWriteSettingString("Preferences", "LastUserName", "Lee Roe");
  // Each line of noticesGiven is a code and a user id. First comes one query, "0 0", then 1 for
  // each user, then 2 for each after success or 3 for each after failure. Both users are told,
  // though the wizard runs only for Lee Roe. A refusal stops after the query, before the wizard.
  struct Case {
    const char* name;
    const char* notifier;
    const char* wizardResult;
    const char* message;  // null: none
    QString wizardRan;
    QString noticesGiven;
  } cases[] = {
      {"success", "vxtest_notifier_yes", "0", nullptr, "Lee Roe\n", "0 0\n1 4711\n1 4712\n2 4711\n2 4712\n"},
      {"the wizard fails", "vxtest_notifier_yes", "1", "Subscription configuration could not be completed",
       "Lee Roe\n", "0 0\n1 4711\n1 4712\n3 4711\n3 4712\n"},
      {"a notifier refuses", "vxtest_notifier_no", "0", "failed to respond to a confirmation query", "",
       "0 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The wizard's log is opened for appending, so it must go before each case or the texts would
    // add up. In the refusal case it is not created at all and has to read as empty.
    QFile::remove(notices);
    QFile::remove(wizard);
    CmnWriteSettingString(kSection, "TestNotifier", vxtest::conduitLibrary(c.notifier).toUtf8().constData());
    // The list is replaced before loading, so that nothing of the previous case's notifier remains
    // in it.
    engine.Notifiers() = CNotifierList();
    engine.Notifiers().LoadFromSettings();
    qputenv("VXTEST_FILELINK_RESULT", c.wizardResult);
    testsupport::MessageBoxScript boxes;
    if (c.message) boxes.expect(c.message);
    frame->OnCommand(ID_VEXLINK_FILELINK);
    EXPECT_EQ(vxtest::readText(wizard), c.wizardRan);
    EXPECT_EQ(vxtest::readText(notices), c.noticesGiven);
    // The user picked for the wizard must not stay behind as the engine's current user.
    EXPECT_EQ(engine.CurrentUser(), nullptr);
    EXPECT_EQ(engine.ModalCount(), 0);
  }
  // A link store without the wizard's export is named, and counts as a failure.
  frame->SetFileLinkLibrary(vxtest::conduitLibrary("vxtest_notifier_yes"));
  CmnWriteSettingString(kSection, "TestNotifier",
                        vxtest::conduitLibrary("vxtest_notifier_yes").toUtf8().constData());
  engine.Notifiers() = CNotifierList();
  engine.Notifiers().LoadFromSettings();
  QFile::remove(notices);
  testsupport::MessageBoxScript boxes;
  boxes.expect("SubConfigOptions");
  boxes.expect("Subscription configuration could not be completed");
  frame->OnCommand(ID_VEXLINK_FILELINK);
  EXPECT_TRUE(vxtest::readText(notices).endsWith("3 4711\n3 4712\n"));
  // Environment variables belong to the whole process and would otherwise reach the tests that run
  // after this one.
  qunsetenv("VXTEST_NOTIFIER_LOG");
  qunsetenv("VXTEST_FILELINK_LOG");
  qunsetenv("VXTEST_FILELINK_RESULT");
}
