#pragma once
// The desktop program's application object: whether the program may run at all, one
// running copy, the user chosen and logged in at start-up, the modules' data opened,
// saved and switched between users, and the answers the modules get through deskcore's
// host interface.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

#include "deskcore/deskhost.h"
#include "deskcore/deskmessages.h"
#include "deskcore/options.h"
#include "platform/ui/application.h"
#include "shell/component.h"
#include "shell/shell_export.h"

class CUser;
class CUserMgr;
class QPrinter;
class QWidget;

namespace platform {
class SingleInstanceGuard;
}

namespace shell {

class CMainFrame;
class CSplashDlg;
class TestProbe;

inline constexpr char kInstanceName[] = "SkiffDesktopMutex";
// The help prompt every box of the shell carries (F1 asks for context 0x20001).
inline constexpr unsigned kShellBoxHelp = 0xFFFF0001u;

class SHELL_EXPORT CDesktopApp : public platform::Application, public deskcore::DeskHost {
 public:
  // `arguments`: the program's arguments without the program itself.
  explicit CDesktopApp(QStringList arguments = {});
  ~CDesktopApp() override;

  // The start-up steps; false refuses (the exit code then is 1, or 0 after waking the
  // copy that already runs).
  bool InitInstance() override;
  int ExitInstance(int code) override;

  // --- the host of deskcore and the modules ---------------------------------------------
  QString currentUserName() override;
  int currentUserId() override;
  CDesktopOptions* desktopOptions() override { return &m_options; }
  const PAGESETUPDLG* pageSetup() override { return m_pPageSetup.get(); }
  bool isArchiveMode() override;
  void enterArchiveMode(const QString& archivePath) override;
  void dialogCountChanged(bool opened, int blocking) override;
  int checkPassword(const QString& userName, const QByteArray& storedPassword) override;

  // --- users and their data -------------------------------------------------------------
  bool SelectStartupUser(CUser*& chosen);
  bool LoginAndActivate(CUser* chosen);
  CUser* RunUsersDialog(bool startup, bool selectOnly, int* quit, const QString& name);
  bool EditUsers(const QString& name, bool selectOnly);
  int AskForAnotherUser(QString& name, bool selectOnly);
  bool SelectUserByName(const QString& name, bool saveFirst);
  bool SwitchUser(CUser* user, bool saveFirst);
  // Saves every module's data; with `messages` a failure's text goes there instead of
  // into a box.
  bool SaveAllData(QStringList* messages = nullptr);
  bool LoadAllData();
  bool ReloadActiveModule();
  void SendDataPaths();
  void InitialUpdateByPriority();
  // Asks for the user's password (the password dialog); true when it was given.
  bool AskPassword(const CUser& user, bool enterCaption, QWidget* parent = nullptr);
  // The help of a context, unless it is one the desktop has no help for.
  void WinHelp(uint32_t context);
  // The help context of a component command (the standard modules' own topics).
  uint32_t ComponentHelpContext(uint32_t context) const;
  // Refills the toolbar's user combo from the user list.
  void FillUserCombo();
  // The user with that id, or null.
  CUser* FindUser(uint32_t id) const;

  // --- application commands ----------------------------------------------------------
  // About (57664): the About box, modal.
  void OnAppAbout();
  // Save All (32912), enabled while a module's document holds changes.
  void OnSaveAll();
  int GetModifyCount() const;
  // Users... (32900): refused (20127) while a Vexlink operation runs; else the Users
  // dialog in management mode, and the combo shows the current user again.
  void OnUsers();
  // Page Setup (57606): the page-setup dialog on the program's one printer; on OK the
  // record 0xBEC3 lends takes the margins, printer, paper and orientation chosen.
  void OnFilePageSetup();
  // The program's printer, made at first use.
  QPrinter& printer();

  CMainFrame* frame() const { return m_pFrame.get(); }
  CUserMgr& users() const { return *m_userMgr; }
  // Replaces the user list with one read again (ReloadUsers).
  void ReplaceUsers(std::unique_ptr<CUserMgr> users);

  // The modules and application entries, in the launcher's order.
  CComponentList& components() { return m_components; }
  const CComponentList& components() const { return m_components; }
  // The user whose data the program shows; null before the start-up chose one. An entry
  // of users(): it goes when the list is replaced, so callers keep no copy across that.
  CUser* currentUser() const { return m_pCurrentUser; }
  void setCurrentUser(CUser* user) { m_pCurrentUser = user; }
  // The current user's desktop options.
  CDesktopOptions& options() { return m_options; }
  // What the Find dialog looked for last, offered again the next time.
  QString& findText() { return m_strFindText; }

 private:
  bool refuse(const QString& text);
  void wakeOtherInstance();
  void destroySplash();
  void restorePlacement();
  void focusFirstView();

  CComponentList m_components;
  CUser* m_pCurrentUser = nullptr;
  CDesktopOptions m_options;
  std::unique_ptr<PAGESETUPDLG> m_pPageSetup;
  int m_bOtherInstance = 0;
  QString m_strFindText;
  QStringList m_arguments;
  std::unique_ptr<CUserMgr> m_userMgr;
  std::unique_ptr<platform::SingleInstanceGuard> m_instance;
  std::unique_ptr<CMainFrame> m_pFrame;
  std::unique_ptr<CSplashDlg> m_pSplash;
  std::unique_ptr<TestProbe> m_probe;
  std::unique_ptr<QPrinter> m_printer;
  // Whose data the modules hold (the current user, or the one before a switch).
  uint32_t m_nOpenUserId = 0;
  QString m_previousCaption;
  bool m_bCaptionSet = false;
  bool m_bHostInstalled = false;
};

// The program: a QApplication, the application object, its start-up, event loop and end.
SHELL_EXPORT int runDesktop(int argc, char** argv);

}  // namespace shell
