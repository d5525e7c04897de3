#pragma once
// The main window of the desktop ("Gull RX-7"): it shows one module view at a time with
// the launcher bar, toolbar and status bar, owns the menus and accelerators, switches
// modules, starts application entries, and answers the private messages of the modules
// and of other programs (0xBEBE-0xBECA), with the lock against a running Vexlink
// operation.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "platform/ipc.h"
#include "platform/ui/frame.h"
#include "shell/component.h"
#include "shell/shell_export.h"
#include "shell/synclock.h"

class CUser;
struct CGlobalFindInfo;
class QCloseEvent;

namespace platform {
class WindowEndpoint;
}

namespace shell {

class CDesktopApp;
class CLauncherBar;
class CMainToolBar;
class CProgressStatusBar;
class ClockWatcher;

inline constexpr char kFrameWindowClass[] = "Gull RX-7";
using platform::SC_RESTORE;
using platform::WM_SYSCOMMAND;
inline constexpr uint32_t WM_DESK_TODOLINK = 0xBEBE;
inline constexpr uint32_t WM_DESK_SHOWPRIVATE = 0xBEBF;

// Command ids of the frame's menus and accelerators.
enum FrameCommand : uint32_t {
  ID_USERS = 32900,
  ID_SELECT_ALL = 32901,
  ID_REVERT = 32902,
  ID_CATEGORIES = 32903,
  ID_DELETE = 32904,
  ID_VIEW_LOG = 32905,
  ID_CUSTOM = 32906,
  ID_SHOW_PRIVATE = 32910,
  ID_HIDE_PRIVATE = 32911,
  ID_SAVE_ALL = 32912,
  ID_OPTIONS = 32913,
  ID_SETUP = 32917,
  ID_QUICK_TOUR = 32919,
  ID_OFFICE_HELP = 32920,
  ID_OPEN_ARCHIVE = 32921,
  ID_OPEN_CURRENT = 32922,
  ID_NEW_ITEM = 32923,
  ID_MODULE_D = 32924,
  ID_MODULE_W = 32925,
  ID_MODULE_M = 32926,
  ID_MODULE_I = 32728,
  ID_FILE_LINK = 32811,
  ID_FIND = 20156,
  ID_FIRST_WEB_LINK = 32929,
  ID_LAST_WEB_LINK = 32949,
};

class SHELL_EXPORT CMainFrame : public platform::FrameWindow, public ComponentFrame, public SyncLockHost {
 public:
  explicit CMainFrame(CDesktopApp& app);
  ~CMainFrame() override;

  // The bars, menus, accelerators and the window's name "Gull RX-7" for other
  // programs. False, with *error naming what failed, when the window cannot be made.
  bool Create(QString* error);

  // --- components -------------------------------------------------------------------
  platform::FrameWindow* frameWindow() override { return this; }
  bool AddComponentMenuItem(CComponent& component) override;
  void CheckComponentMenuItem(int index, bool on);
  bool SwitchToComponent(int index, bool fromLauncher);
  // The Help menu's web links and the Quick Tour item.
  void BuildHelpMenu();
  // Runs web link n (0-20): its address opens in the desktop's web browser.
  void OpenWebLink(int n);
  void OnQuickTour();

  // --- find, options ----------------------------------------------------------------
  // Find (20156): the find dialog, then the jump to the hit chosen.
  void OnGlobalFind();
  // The hit's module goes to it: at once when its view is shown, else after the switch
  // (a posted command).
  void GoToFound(const CGlobalFindInfo& hit, const QString& text, int wholeWord, int matchCase);
  // Options (32913): the Options sheet.
  void OnOptions();

  // --- users ------------------------------------------------------------------------
  void AddUserToCombo(const CUser* user);
  // Null empties the combo.
  void RemoveUserFromCombo(const CUser* user);
  bool SelectUser(const CUser* user);
  // The user combo: the list closed (without a choice, the current user is shown again),
  // a user chosen (veto, archive, Vexlink operation, password, then the switch).
  void OnUserCloseUp();
  void OnUserChosen();
  // Reads users.dat again, keeping the selected user (Part of the Vexlink lock).
  void ReloadUsers();

  // --- private records, archive -----------------------------------------------------
  void OnShowPrivate();
  void OnHidePrivate();
  void SetArchiveMode(bool on, const QString& path);
  bool IsArchiveMode() const { return m_bArchiveMode; }
  bool CloseArchive();

  // --- closing and the clock --------------------------------------------------------
  // What WM_CLOSE does (also the clock check): the window closes unless refused.
  void CloseFrame();
  // The system clock was set: a time the desktop cannot run with closes it (after
  // saving); otherwise the views hear WM_TIMECHANGE.
  void OnTimeChange();
  // The end of the session: saves; false when the user chose to keep the session.
  bool OnQueryEndSession();

  // --- messages ---------------------------------------------------------------------
  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
  bool OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) override;
  QString GetMessageString(uint32_t id) const override;
  void OnUpdateFrameTitle() override;
  // Shows a text once the current work is done (never while another program waits).
  void showLater(const QString& text);

  CSyncLock& lock() { return m_lock; }
  CLauncherBar* launcherBar() const { return m_pLauncher; }
  CMainToolBar* toolBar() const { return m_pToolBar; }
  CProgressStatusBar* progressBar() const { return m_pStatusBar; }
  ClockWatcher* clockWatcher() const { return m_pClock; }
  platform::View* currentView() const { return GetActiveView(); }
  QMenu* menu(int position) const { return subMenu(position); }

  int m_bUserChoiceHandled = 1;
  int m_bSaveOnClose = 1;
  int m_bArchiveMode = 0;
  QString m_strSavedTitle;
  int m_bArchiveTitle = 0;

 protected:
  void closeEvent(QCloseEvent* event) override;

  // SyncLockHost
  bool isCurrentUser(int userId) override;
  bool isArchiveMode() override { return m_bArchiveMode != 0; }
  bool isTransferring() override;
  void setMainWindowEnabled(bool enabled) override { setEnabled(enabled); }
  bool saveAllDataQuietly() override;
  void loadAllData() override;
  void reloadUsers() override { ReloadUsers(); }
  void postText(uint32_t stringId) override;
  void later(std::function<void()> work) override;

 private:
  void buildMenus();
  void buildAccelerators();
  void registerHandlers();
  void syncLauncher();
  void focusCurrentView();
  bool startApplication(CComponent& component);
  void showText(uint32_t stringId);
  void insertDateOrTime(bool date);
  bool requestClose();
  QString currentUserPath() const;
  platform::LRESULT routeCommandHelp(platform::LPARAM lParam);

  CDesktopApp& m_app;
  CSyncLock m_lock;
  CLauncherBar* m_pLauncher = nullptr;
  CMainToolBar* m_pToolBar = nullptr;
  CProgressStatusBar* m_pStatusBar = nullptr;
  ClockWatcher* m_pClock = nullptr;
  std::unique_ptr<platform::WindowEndpoint> m_endpoint;
  QStringList m_laterTexts;
  bool m_bClosing = false;
};

}  // namespace shell
