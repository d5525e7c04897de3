#pragma once
// The manager's main window as the person sees it: with a system tray, a hidden window
// behind a tray icon whose menu (10022) carries the commands; without one, a small plain
// window with the menu bar of resource 1 and the prompt to press the cradle's button.
// The commands (Local, Modem, Network, Setup, Custom, File Link, View Log, About, Help,
// Exit) and the control codes 4-7 of other programs run here.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "vexlink/ui/mainframe.h"
#include "vexlink/ui/setupsheet.h"
#include "vexlink/vexlink_ui_export.h"

class CUser;
class QMenu;
class QMenuBar;
class QSystemTrayIcon;

namespace vexlink::ui {

// Command ids of the menus.
constexpr int ID_VEXLINK_LOCAL = 32774;
constexpr int ID_VEXLINK_MODEM = 32775;
constexpr int ID_VEXLINK_NETWORK = 32781;
constexpr int ID_VEXLINK_SETUP = 32776;
constexpr int ID_VEXLINK_CUSTOM = 32778;
constexpr int ID_VEXLINK_FILELINK = 32782;
constexpr int ID_VEXLINK_VIEWLOG = 32779;
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_HELP_INDEX = 57667;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_VEXLINK_HIDE = 32771;
constexpr int ID_VEXLINK_HELP = 32772;
// The help topic of the main window.
constexpr unsigned kMainHelpContext = 0x20001;
// The most characters the tray tip holds.
constexpr int kTrayTipLimit = 63;

class VEXLINK_UI_EXPORT CManagerFrame : public CMainFrame {
 public:
  // `withTray`: the desktop has a system tray (QSystemTrayIcon::isSystemTrayAvailable()).
  CManagerFrame(CVexlinkEngine* engine, bool withTray, QWidget* parent = nullptr);
  ~CManagerFrame() override;

  bool HasTray() const { return tray_ != nullptr; }
  // Shows the plain window at start when there is no tray.
  void ShowAtStart();
  // What kept a switched-on transport closed (no port set, say), told without waiting
  // for anyone: a tray message, or lines under the plain window's prompt, and a warning
  // on the program's log. The transport stays off until the person sets it up.
  void ShowTransportProblems();
  // Where the serial ports, the network addresses and the link store come from (tests
  // give their own).
  void SetSetupSources(SetupSources sources) { sources_ = std::move(sources); }
  void SetFileLinkLibrary(const QString& path) { fileLinkLibrary_ = path; }

  // "Last Vexlink: ..." cut to 63 characters: the tray icon's tip, or the plain window's
  // title.
  void SetTrayTip(const QString& text);
  QString TrayTip() const { return tip_; }

  // Menu 10022 with the items enabled, checked and present as things stand now.
  std::unique_ptr<QMenu> BuildTrayMenu();
  QMenuBar* MenuBar() const { return menuBar_; }
  // A left or right click on the tray icon: the menu when nothing is busy, else the
  // progress window comes forward.
  void OnTrayClick();
  // Whether a command may run now (the menus' enable rules).
  bool CommandEnabled(int id) const;
  // Runs a command of the menus (nothing when it is not enabled now).
  void OnCommand(int id);

  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

 protected:
  platform::LRESULT OnUserRequest(uint32_t code, platform::LPARAM userId) override;
  bool ConfirmClose(bool withoutAsking) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void addCommands(QMenu* menu, bool trayMenu);
  void updateActions(QMenu* menu) const;

  void onLocal();
  void onModem();
  void onNetwork();
  void onSetup();
  void onCustom();
  void onFileLink();
  void onViewLog();
  void onAbout();
  // The user of View Log, Custom and File Link: the current user's, else the last
  // user's, else the first; null (and the person told why) when there is none.
  CUser* chooseUser();
  // A message box of the manager (counted while it is up).
  int messageBox(const QString& text, unsigned type);
  int runFileLinkWizard(const QString& userName);
  bool diskSpaceShort() const;

  CVexlinkEngine* engine_;
  std::unique_ptr<QSystemTrayIcon> tray_;
  QMenuBar* menuBar_ = nullptr;
  QString tip_;
  SetupSources sources_;
  QString fileLinkLibrary_;
};

}  // namespace vexlink::ui
