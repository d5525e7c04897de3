#include "vexlinkapp.h"

#include <QApplication>
#include <QGuiApplication>
#include <QSystemTrayIcon>

#include "commlayer/commlayer.h"
#include "conduitreg/conduitreg.h"
#include "crashfilter.h"
#include "instqueue/instqueue.h"
#include "orvocmn/orvocmn.h"
#include "platform/cmdline.h"
#include "platform/ipc.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "platform/singleinstance.h"
#include "synclog/synclog.h"
#include "vexlink/errors.h"
#include "vexlink/strings.h"
#include "vexlink/ui/dialogprompts.h"
#include "vexlink/ui/mainframe.h"
#include "vexlink/ui/managerframe.h"
#include "vexlink/ui/operationwindows.h"
#include "watchers.h"

namespace vexlink {

namespace {

constexpr char kSection[] = "Vexlink Manager";

void processEvents() { QCoreApplication::processEvents(); }

void stopBox(uint32_t stringId, unsigned icon) {
  platform::MessageBox(nullptr, VexlinkString(stringId), VexlinkString(kStrAppName), platform::MB_OK | icon);
}

}  // namespace

CVexlinkApp::CVexlinkApp() = default;

CVexlinkApp::~CVexlinkApp() = default;

bool CVexlinkApp::HasSwitch(const QStringList& arguments, QChar letter) {
  return platform::hasCommandLineSwitch(arguments.mid(1), letter);
}

int CVexlinkApp::RegistryModeFor(const QStringList& arguments) {
  if (HasSwitch(arguments, u'd')) return 1;
  if (HasSwitch(arguments, u'r')) return 0;
  return -1;
}

void CVexlinkApp::SetRegistryMode(int mode) {
  CondRegSetMode(mode);
  InstQRefresh();
}

bool CVexlinkApp::ReadNetworkCapable() {
  int32_t value = -1;
  CmnReadSettingInt(kSection, "NetworkCapable", &value, -1);
  return value == -1;
}

int CVexlinkApp::InitInstance(const QStringList& arguments) {
  // 1. The conduit registry must be of version 2 or later.
  if (CondRegVersion() <= 1) {
    stopBox(kStrConduitRegistryOld, platform::MB_ICONWARNING);
    return 0;
  }
  // 3. The language library; NetworkCapable is read before its texts are current.
  SetNetworkCapable(ReadNetworkCapable());
  CmnLoadLanguageDll("vexlinklang.DLL", &vexlinkResources(), nullptr);
  platform::setCurrentResources(&vexlinkResources());
  // 4. The synchronisation API must be 2.2 or later.
  int32_t major = 0;
  int32_t minor = 0;
  if (SyncGetAPIVersion(&major, &minor) != 0 || major != 2 || minor < 2) {
    stopBox(kStrNotConfigured, platform::MB_ICONSTOP);
    return 0;
  }
  // 5. One running copy: a second start tells the first one and ends.
  guard_ = std::make_unique<platform::SingleInstanceGuard>(QStringLiteral("VexlinkMutex"));
  switch (guard_->tryAcquire()) {
    case platform::SingleInstanceGuard::Result::Acquired:
      break;
    case platform::SingleInstanceGuard::Result::HeldElsewhere:
      platform::SendMessage(platform::FindWindow(QStringLiteral("Albatross")), ui::WM_VEXLINK_CONTROL,
                            ui::kCodePresence, 0);
      return 0;
    case platform::SingleInstanceGuard::Result::Failed:
      // The runtime folder is refused (another user's, a link, open to others): no copy
      // of the manager can be told apart from another, so none runs.
      return cannotStart(guard_->errorString());
  }
  // 6. The crash notice; 7. the caption of message boxes.
  installCrashFilter();
  previousCaption_ = platform::setApplicationCaption(VexlinkString(kStrAppName));
  // 8. The switches.
  const int mode = RegistryModeFor(arguments);
  if (mode >= 0) SetRegistryMode(mode);
  SetVerbose(HasSwitch(arguments, u'v'));
  const int debugLevel = ProcessCmdLineParameters();
  SetDebugLevel(debugLevel);
  ::SetDebugLevel(debugLevel);
  CProfileClock::SetLogLevel(debugLevel);
  SetCheckUserOnly(HasSwitch(arguments, u'c'));
  // The log of an operation that a crash cut short goes where it belongs.
  LogRecoverSpool();
  // 9. The users.
  prompts_ = std::make_unique<ui::DialogPrompts>();
  SetPrompts(prompts_.get());
  SetBeep([] { QApplication::beep(); });
  LoadUsers();
  if (!UsersProblem().isEmpty())
    platform::MessageBox(nullptr,
                         platform::FormatString(VexlinkString(kStrUsersFileDamaged), {UsersProblem()}),
                         VexlinkString(kStrAppName), platform::MB_OK | platform::MB_ICONWARNING);
  // 10.-11. The run lists and the notifiers.
  BuildRunLists();
  Notifiers().LoadFromSettings();
  // 12.-14. The transport layer, the local port and the hot-plug port.
  transInit_ = TransInit(Verbose() ? 1 : 0) == 0;
  char port[256] = {};
  uint32_t size = sizeof port;
  if (CondRegReadCoreString(0, port, &size) >= 0) SetLocalPortName(QString::fromUtf8(port));
  // 18. The hidden main window (made here: the transports' messages and the hot-plug
  // scan report to it; other programs reach it only once the transports are open).
  // With a system tray the window stays hidden behind the tray icon; without one it is
  // shown once the program runs.
  auto frame = std::make_unique<ui::CManagerFrame>(this, QSystemTrayIcon::isSystemTrayAvailable());
  ui::CManagerFrame* managerFrame = frame.get();
  frame_ = std::move(frame);
  platform::setMainWindowTarget(frame_.get());
  // Every operation shows its progress and its end notices.
  windows_ = std::make_unique<ui::OperationWindows>(frame_.get(), frame_.get());
  SetView(windows_.get());
  windows_->SetTipHandler([managerFrame](const QString& tip) { managerFrame->SetTrayTip(tip); });
  frame_->SetPortSource(usbSerialPorts);
  HotPlugScan(usbSerialPorts());
  hotPlug_ = std::make_unique<HotPlugWatcher>(usbSerialPorts,
                                              [this](bool arrived) { frame_->DeviceChanged(arrived); });
  power_ = std::make_unique<PowerWatcher>([this](bool suspending) { frame_->PowerChanged(suspending); });
  // 15. The transports (the program runs without any). Nothing waits for a person here:
  // a manager started at logon or without a display must reach its event loop, so what
  // kept a transport closed is told once the window is up.
  OpenTransports(false);
  // 16.-17. The settings and the poll.
  ReadSettings();
  SyncSetWaitCallback(processEvents);
  StartPolling();
  // 19. DemoUser.
  char demo[261] = {};
  size = sizeof demo;
  CmnReadSettingString(kSection, "DemoUser", demo, &size, "");
  SetDemoUser(QString::fromUtf8(demo));
  // Reachable as "Albatross" last: a program that finds the window finds the manager
  // listening on its transports.
  if (!frame_->Listen()) return cannotStart(frame_->ListenError());
  managerFrame->ShowAtStart();
  managerFrame->ShowTransportProblems();
  return 1;
}

int CVexlinkApp::cannotStart(const QString& why) {
  startFailure_ = 1;
  platform::MessageBox(nullptr, platform::FormatString(VexlinkString(kStrCannotStart), {why}),
                       VexlinkString(kStrAppName), platform::MB_OK | platform::MB_ICONSTOP);
  return 0;
}

int CVexlinkApp::ExitInstance(int code) {
  StopPolling();
  CloseTransports();
  if (!LocalPortName().isEmpty()) CondRegWriteCoreString(0, LocalPortName().toUtf8().constData());
  if (transInit_) TransUnInit();
  SyncSetWaitCallback(nullptr);
  power_.reset();
  hotPlug_.reset();
  SetView(nullptr);
  windows_.reset();
  if (frame_) platform::setMainWindowTarget(nullptr);
  frame_.reset();
  guard_.reset();
  platform::setApplicationCaption(previousCaption_);
  CmnFreeLanguageDll(&vexlinkResources(), &vexlinkResources());
  return code;
}

}  // namespace vexlink
