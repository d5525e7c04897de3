/*
 * Runs the desktop from start to exit: InitInstance does the start-up checks, takes the
 * single-instance guard, then creates the frame, settles the user, builds the modules and logs in.
 * The user list belongs to m_userMgr and m_pCurrentUser only points into it, so code that may
 * change the list looks the user up again by id. A change of user ends in SwitchUser, which saves
 * if asked, has the modules load the new data and goes back to the previous user when that fails.
 * m_nOpenUserId names the user whose data the modules hold, and can differ from m_pCurrentUser in
 * the middle of a switch.
 */
#include "shell/desktopapp.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QSessionManager>
#include <QTimer>

#include "conduitreg/conduitreg.h"
#include "deskcore/keywords.h"
#include "deskcore/ui/userdlgs.h"
#include "deskcore/user.h"
#include "deskcore/usermgr.h"
#include "instqueue/instqueue.h"
#include "platform/cmdline.h"
#include "platform/ipc.h"
#include "platform/library.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "platform/singleinstance.h"
#include "platform/ui/doctemplate.h"
#include "platform/ui/snapshot.h"
#include "platform/ui/view.h"
#include "shell/bars.h"
#include "shell/clock.h"
#include "shell/dialogs.h"
#include "shell/mainframe.h"
#include "shell/managerlink.h"
#include "shell/placement.h"
#include "shell/profile.h"
#include "shell/strings.h"
#include "testprobe.h"

namespace shell {
namespace {

// The standard modules' own help topics, by file name (0x1E900 + position).
const char* const kStandardModuleFiles[] = {"libcalbook.so",  "libaddrbook.so", "libtodolist.so",
                                            "libmemolist.so", "libexpbook.so",  "expreport"};

// WinHelp drops these contexts before any mapping. The range is half open: 0x40000 and 0x4FFFF are
// dropped, 0x50000 goes through.
bool isFilteredHelp(uint32_t context) {
  return context == 0x27008 || context == 0x27802 || context == 0x27009 || context == 0x1E145 ||
         (context >= 0x40000 && context < 0x50000);
}

}  // namespace

// The user manager is made here and not in InitInstance, so FindUser and the user methods can use
// it without a null check.
CDesktopApp::CDesktopApp(QStringList arguments)
    : m_arguments(std::move(arguments)), m_userMgr(std::make_unique<CUserMgr>()) {}

// The order is the reverse of the dependencies: the probe was built on the frame, so it goes
// first, and the component libraries are cleared last, after the windows and templates that run
// their code.
CDesktopApp::~CDesktopApp() {
  m_probe.reset();
  m_pSplash.reset();
  // The modules' windows and documents go while their code is still loaded; nothing of a
  // module outlives its library.
  m_pFrame.reset();
  // The flag is set only once InitInstance has installed the host. Until this line code run by the
  // frame's destruction can still call the host; reset() empties m_pFrame before it deletes, so
  // the host methods that test the frame find none.
  if (m_bHostInstalled) deskcore::setDeskHost(nullptr);
  DeleteDocTemplates();
  m_pPageSetup.reset();
  m_instance.reset();
  if (FreeShellLanguage()) platform::setCurrentResources(&ShellResources());
  m_userMgr.reset();
  m_components.Clear();
}

// --- start-up ---------------------------------------------------------------------------

bool CDesktopApp::refuse(const QString& text) {
  // The splash goes first so that it cannot lie over the message. The false result lets a caller
  // refuse and leave the start in one statement.
  destroySplash();
  platform::MessageBox(nullptr, text, ShellString(IDS_APP_CAPTION), platform::MB_OK);
  return false;
}

// Finding the window class is not enough: the window must also answer the presence question with
// the number of the message itself. Without a window, an answer or that value nothing is posted,
// and the second copy just ends.
void CDesktopApp::wakeOtherInstance() {
  const platform::RemoteWindow first = platform::FindWindow(QString::fromLatin1(kFrameWindowClass));
  if (!first) return;
  const auto answer = platform::SendMessage(first, WM_DESK_SYNCNOTIFY, kSyncPresence, 0);
  if (answer && *answer == platform::LRESULT(WM_DESK_SYNCNOTIFY))
    platform::PostMessage(first, WM_SYSCOMMAND, SC_RESTORE, 0);
}

// A false result at any step leaves what was built so far to ExitInstance and the destructor,
// which is why flags such as m_bCaptionSet and m_bHostInstalled are set right after the step they
// stand for.
bool CDesktopApp::InitInstance() {
  LoadShellLanguage();
  platform::setCurrentResources(&ShellResources());

  // These three checks come before the guard is taken, so a start refused here never holds the
  // instance name and never wakes another copy.
  if (!clockIsUsable(desktopNow())) return refuse(ShellString(IDS_CLOCK_REFUSED));
  if (CondRegVersion() < 2) return refuse(ShellString(IDS_REGISTRY_TOO_OLD));
  if (manager::isBusy()) return refuse(ShellString(IDS_START_DURING_SYNC));

  m_instance = std::make_unique<platform::SingleInstanceGuard>(QString::fromLatin1(kInstanceName));
  switch (m_instance->tryAcquire()) {
    case platform::SingleInstanceGuard::Result::Acquired:
      break;
    case platform::SingleInstanceGuard::Result::HeldElsewhere:
      // ExitInstance reads this flag: it turns the exit code into 0 and leaves the link manager
      // alone, which the copy already running may be using.
      m_bOtherInstance = 1;
      wakeOtherInstance();
      return false;
    case platform::SingleInstanceGuard::Result::Failed:
      return refuse(ShellFormat(IDS_CANNOT_START, {m_instance->errorString()}));
  }

  // The old caption is kept for ExitInstance to put back. The flag is needed because the returns
  // above come before there is anything to restore.
  m_previousCaption = platform::setApplicationCaption(ShellString(IDS_APP_CAPTION));
  m_bCaptionSet = true;

  // SelectStartupUser reads this same key and refuses to start when it is empty, so a first run
  // takes the current directory as its data root.
  if (profile::readString(IDS_KW_CORE, IDS_KW_PATH).isEmpty())
    profile::writeString(IDS_KW_CORE, IDS_KW_PATH, QDir::currentPath());
  if (platform::hasCommandLineSwitch(m_arguments, u'r')) {
    CondRegSetMode(0);
    InstQRefresh();
  }
  m_options.LoadAppWideOptions();

  // Both conditions count: the activity value must be exactly 1 and no manager may be there yet.
  // ExitInstance tests the same value before it asks the manager to close.
  if (profile::readInt(IDS_KW_VEXLINKMANAGER, IDS_KW_ACTIVITY, 0) == 1 && !manager::exists())
    manager::start(profile::readString(IDS_KW_CORE, IDS_KW_VEXLINKPATH));

  m_pFrame = std::make_unique<CMainFrame>(*this);
  // The host is installed before Create() so that code run while the frame is being created can
  // already reach it.
  deskcore::setDeskHost(this);
  m_bHostInstalled = true;
  QString error;
  if (!m_pFrame->Create(&error)) return refuse(ShellFormat(IDS_CANNOT_START, {error}));
  m_pSplash = std::make_unique<CSplashDlg>();
  setMainWindow(m_pFrame.get());
  m_pFrame->BuildHelpMenu();
  if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    // The frame is the context object of the connection, so Qt drops the connection when the frame
    // is destroyed and the captured pointer is not used after that.
    QObject::connect(gui, &QGuiApplication::commitDataRequest, m_pFrame.get(),
                     [this](QSessionManager& session) {
                       if (m_pFrame && !m_pFrame->OnQueryEndSession()) session.cancel();
                     });
  }

  // SelectStartupUser leaves this null when the last used name is to decide; LoginAndActivate then
  // reads that name from the profile.
  CUser* chosen = nullptr;
  if (!SelectStartupUser(chosen)) return destroySplash(), false;
  if (!m_components.Build(*m_pFrame)) return destroySplash(), false;
  // Each loaded module has to contribute one document template. With 5 modules and only 4
  // registered templates the configuration counts as invalid and the start ends before anyone is
  // logged in.
  const int modules = m_components.GetModuleCount();
  for (int i = 0; i < m_components.GetCount(); ++i)
    if (CComponentDLL* module = m_components.GetModuleAt(i)) AddDocTemplate(module->TakeTemplate());
  if (int(docTemplates().size()) != modules) {
    destroySplash();
    platform::MessageBox(m_pFrame.get(), ShellString(IDS_INVALID_CONFIGURATION), ShellString(IDS_APP_CAPTION),
                         platform::MB_OK);
    return false;
  }
  if (!LoginAndActivate(chosen)) return destroySplash(), false;

  destroySplash();
  platform::setCurrentResources(&ShellResources());
  m_probe = TestProbe::fromEnvironment(*m_pFrame);
  // The callback may come after the frame has gone, so it holds a QPointer, which turns null by
  // itself, and not a plain pointer.
  platform::snapshotAtFirstPaint(m_pFrame.get(), QStringLiteral("orvo: main window picture saved to %1"),
                                 [frame = QPointer<CMainFrame>(m_pFrame.get())](bool) {
                                   if (frame) frame->CloseFrame();
                                 });
  return true;
}

// The link manager is asked to close only by the copy that really ran, and only if the profile
// still says it is active.
int CDesktopApp::ExitInstance(int code) {
  if (!m_bOtherInstance && profile::readInt(IDS_KW_VEXLINKMANAGER, IDS_KW_ACTIVITY, 0) == 1)
    manager::requestClose();
  if (m_bCaptionSet) platform::setApplicationCaption(m_previousCaption);
  // Waking the copy that runs is a start that did its job.
  return platform::Application::ExitInstance(m_bOtherInstance ? 0 : code);
}

void CDesktopApp::destroySplash() { m_pSplash.reset(); }

// --- the host ---------------------------------------------------------------------------

QString CDesktopApp::currentUserName() { return m_pCurrentUser ? m_pCurrentUser->GetName() : QString(); }

int CDesktopApp::currentUserId() { return m_pCurrentUser ? int(m_pCurrentUser->GetID()) : 0; }

bool CDesktopApp::isArchiveMode() { return m_pFrame && m_pFrame->IsArchiveMode(); }

void CDesktopApp::enterArchiveMode(const QString& archivePath) {
  if (m_pFrame) m_pFrame->SetArchiveMode(true, archivePath);
}

void CDesktopApp::dialogCountChanged(bool opened, int blocking) {
  if (m_pFrame) m_pFrame->lock().OnDialogCount(opened ? 1 : 0, blocking);
}

// Folds every result other than IDOK into IDCANCEL, so the host's callers have two values to deal
// with.
int CDesktopApp::checkPassword(const QString& userName, const QByteArray& storedPassword) {
  CPasswordDlg dialog(storedPassword, userName, 1, nullptr);
  return dialog.DoModal() == platform::IDOK ? platform::IDOK : platform::IDCANCEL;
}

// --- users ------------------------------------------------------------------------------

CUser* CDesktopApp::FindUser(uint32_t id) const {
  // Starts as null, so an id for which FindID fills in nothing is reported as no user.
  CUser* user = nullptr;
  m_userMgr->FindID(id, user);
  return user;
}

void CDesktopApp::ReplaceUsers(std::unique_ptr<CUserMgr> users) {
  // The id must be read before the assignment below, which destroys the old manager and leaves
  // m_pCurrentUser pointing at nothing valid. Id 0 stands for no user. A user who is not in the
  // new list leaves m_pCurrentUser null, and the options then keep the user they had.
  const uint32_t currentId = m_pCurrentUser ? m_pCurrentUser->GetID() : 0;
  m_userMgr = std::move(users);
  m_pCurrentUser = currentId ? FindUser(currentId) : nullptr;
  if (m_pCurrentUser) m_options.SetUser(m_pCurrentUser);
}

// Called after RunUsersDialog, because the dialog works on the list itself and the combo would
// otherwise still show the users from before.
void CDesktopApp::FillUserCombo() {
  if (!m_pFrame) return;
  m_pFrame->RemoveUserFromCombo(nullptr);
  CUser* user = nullptr;
  for (m_userMgr->FindFirst(user); user; m_userMgr->FindNext(user)) m_pFrame->AddUserToCombo(user);
}

// Asks without looking at whether the user has a password at all; the callers here test
// IsPassword() first.
bool CDesktopApp::AskPassword(const CUser& user, bool enterCaption, QWidget* parent) {
  CPasswordDlg dialog(user.GetPassword(), user.GetName(), enterCaption ? 1 : 0, parent);
  return dialog.DoModal() == platform::IDOK;
}

void CDesktopApp::focusFirstView() {
  if (platform::View* view = m_components.GetFirstModuleView()) view->setFocus();
}

// Three outcomes: true with chosen null means the remembered or first user will do, true with a
// user means that one was picked in the dialog, and false ends the start. The frame must exist
// already, since its combo is filled here.
bool CDesktopApp::SelectStartupUser(CUser*& chosen) {
  chosen = nullptr;
  const QString root = profile::readString(IDS_KW_CORE, IDS_KW_PATH);
  if (root.isEmpty()) return refuse(ShellString(IDS_INVALID_CONFIGURATION));
  const UserError read = m_userMgr->SetDirectory(root);
  const QString usersFile = m_userMgr->GetDirectory() + QStringLiteral("users.dat");
  bool damaged = false;
  if (read == UserErrorNone) {
    bool realUser = false;
    CUser* user = nullptr;
    // Profiles go into the combo too but do not count as real users. A list that holds nothing but
    // profiles therefore falls through to the users dialog, and skips the set-up name because the
    // file was read without error.
    for (m_userMgr->FindFirst(user); user; m_userMgr->FindNext(user)) {
      m_pFrame->AddUserToCombo(user);
      realUser = realUser || !user->IsProfile();
    }
    if (realUser) return true;
  } else if (m_userMgr->GetFileState() == CUserMgr::FileState::Damaged) {
    // The list may be all that is left of the users: it is never written over unasked.
    destroySplash();
    const QString question = ShellFormat(IDS_USERS_DAMAGED, {usersFile, m_userMgr->errorString()});
    if (platform::MessageBox(nullptr, question, ShellString(IDS_APP_CAPTION),
                             platform::MB_YESNO | platform::MB_ICONEXCLAMATION) != platform::IDYES)
      return false;
    // After a yes the start goes on as if the file were missing. The flag only lets tellWhereKept
    // report the name under which the damaged file was kept.
    damaged = true;
  } else if (m_userMgr->GetFileState() != CUserMgr::FileState::Missing) {
    return refuse(ShellString(IDS_INVALID_CONFIGURATION));
  }

  // The kept name is looked up when the lambda is called, after the list has been saved or the
  // dialog has run, and not here.
  auto tellWhereKept = [this, damaged] {
    if (damaged && !m_userMgr->GetDamagedFileKeptAs().isEmpty())
      platform::MessageBox(nullptr, ShellFormat(IDS_USERS_KEPT_AS, {m_userMgr->GetDamagedFileKeptAs()}),
                           ShellString(IDS_APP_CAPTION), platform::MB_OK | platform::MB_ICONINFORMATION);
  };
  if (read != UserErrorNone) {
    // First start: the set-up may have named the first user.
    const QString newUser = profile::readString(IDS_KW_SETUP, IDS_KW_NEWUSER);
    // Removed as soon as it is read, so the set-up's user name is used for one start only.
    profile::deleteSection(KeyWord(IDS_KW_SETUP));
    if (!newUser.isEmpty()) {
      auto user = std::make_unique<CUser>();
      user->SetName(newUser);
      CUser* made = user.get();
      // The manager owns the user only once AddUser succeeds, so release() waits for that; on
      // failure the unique_ptr still deletes it. The raw pointer made stays usable after the
      // release.
      if (m_userMgr->AddUser(made) == UserErrorNone) {
        user.release();
        m_pFrame->AddUserToCombo(made);
      }
      // A failed save is reported but does not stop the start. The note about the kept file is
      // given only when the save worked.
      if (m_userMgr->SaveUsers() != UserErrorNone)
        platform::MessageBox(nullptr, ShellFormat(IDS_USERS_SAVE_FAILED, {m_userMgr->errorString()}),
                             ShellString(IDS_APP_CAPTION), platform::MB_OK | platform::MB_ICONEXCLAMATION);
      else
        tellWhereKept();
      return true;
    }
  }

  destroySplash();
  // At start-up a cancelled dialog sets quit and still returns a user if there is one. Null is
  // tested first because it means an empty list, which gets a message, while quitting is the
  // user's wish and ends silently.
  int quit = 0;
  chosen = RunUsersDialog(true, true, &quit, QString());
  tellWhereKept();
  if (!chosen) return refuse(ShellString(IDS_INVALID_CONFIGURATION));
  if (quit) return false;
  FillUserCombo();
  return true;
}

bool CDesktopApp::LoginAndActivate(CUser* chosen) {
  CComponentDLL* first = m_components.GetFirstModule();
  CComponentDLL* startup = m_components.GetStartupModule(m_options);
  auto invalid = [this] {
    platform::MessageBox(m_pFrame.get(), ShellString(IDS_INVALID_CONFIGURATION), ShellString(IDS_APP_CAPTION),
                         platform::MB_OK);
    return false;
  };
  if (!first || !first->m_pView) return invalid();
  // An empty or unknown last name is no error: SelectUserByName falls back to the first user in
  // the list. Nothing is saved first, as the modules hold no user's data yet.
  const QString name =
      chosen ? chosen->GetName() : profile::readString(IDS_KW_PREFERENCES, IDS_KW_LASTUSERNAME);
  if (!SelectUserByName(name, false) || !m_pCurrentUser) return invalid();

  // SwitchUser has just loaded the options for this user, so this test has to come after
  // SelectUserByName.
  if (m_options.IsPasswordRequired() && m_pCurrentUser->IsPassword()) {
    destroySplash();
    // A sole user is asked for the password straight away, and the users dialog opens only if that
    // is cancelled. With several users the dialog comes first.
    if (m_userMgr->GetCount() == 1) {
      while (m_pCurrentUser && m_pCurrentUser->IsPassword() && !AskPassword(*m_pCurrentUser, true, nullptr)) {
        // The name is copied because EditUsers may rename, replace or clear the current user. The
        // same name afterwards means the question is put again.
        const QString asked = m_pCurrentUser->GetName();
        if (!EditUsers(asked, true)) return false;
        // Another user was chosen (and asked for): that one is accepted.
        if (!m_pCurrentUser || m_pCurrentUser->GetName() != asked) break;
      }
    } else {
      // A cancelled users dialog ends the start; a cancelled password question only leads back to
      // the users dialog.
      for (;;) {
        if (!EditUsers(m_pCurrentUser ? m_pCurrentUser->GetName() : QString(), true)) return false;
        if (!m_pCurrentUser || !m_pCurrentUser->IsPassword()) break;
        if (AskPassword(*m_pCurrentUser, true, nullptr)) break;
      }
    }
    // EditUsers can succeed or fail with a different current user than before, so the pointer is
    // checked once more before the views are shown.
    if (!m_pCurrentUser) return invalid();
  }

  if (startup && startup != first) {
    m_pFrame->SwitchToComponent(startup->m_nIndex, true);
  } else {
    m_pFrame->SetActiveView(first->m_pView, true);
  }
  restorePlacement();
  return true;
}

// A stored text that does not parse, such as an empty one on the first run, gives the default
// rectangle in the normal window state.
void CDesktopApp::restorePlacement() {
  const QString stored = profile::readString(IDS_KW_PREFERENCES, IDS_KW_WINDOW);
  if (const auto placement = WindowPlacement::parse(stored)) {
    placement->applyTo(m_pFrame.get());
    return;
  }
  m_pFrame->setGeometry(defaultFrameRect(m_pFrame.get()));
  m_pFrame->showNormal();
  m_pFrame->activateWindow();
}

// On OK the result is the selected user, else the current one, else the first. With user 3 current
// and user 5 selected it returns 5, or 3 if 5 has gone, and null only when the list is empty. On
// cancel a pure selection outside start-up gives null; the other modes set quit and still return
// the current or first user, so cancelling an edit session goes on with the user who was there.
CUser* CDesktopApp::RunUsersDialog(bool startup, bool selectOnly, int* quit, const QString& name) {
  if (quit) *quit = 0;
  const uint32_t currentId = m_pCurrentUser ? m_pCurrentUser->GetID() : 0;
  uint32_t chosenId = 0;
  int answer = platform::IDCANCEL;
  {
    // The block ends the dialog's life before the list is searched again. Only the id of the
    // selection is carried out of it.
    CCondsettingsDlg dialog(m_userMgr.get(), name, selectOnly ? 0 : 1, startup ? 1 : 0, nullptr,
                            selectOnly ? 1 : 0);
    answer = dialog.DoModal();
    if (dialog.m_pSelectedUser) chosenId = dialog.m_pSelectedUser->GetID();
  }
  // Users may have gone in the dialog: every pointer is looked up again by id.
  m_pCurrentUser = currentId ? FindUser(currentId) : nullptr;
  CUser* firstUser = nullptr;
  m_userMgr->FindFirst(firstUser);
  if (answer == platform::IDOK) {
    if (CUser* chosen = chosenId ? FindUser(chosenId) : nullptr) return chosen;
    if (m_pCurrentUser) return m_pCurrentUser;
    return firstUser;
  }
  if (selectOnly && !startup) return nullptr;
  if (quit) *quit = 1;
  return m_pCurrentUser ? m_pCurrentUser : firstUser;
}

// Works in two ways. With a current user the modules' data is saved before a change; without one
// there is nothing to save, and a cancelled password leads into AskForAnotherUser. False means
// that no switch was completed.
bool CDesktopApp::EditUsers(const QString& name, bool selectOnly) {
  const QString currentName = m_pCurrentUser ? m_pCurrentUser->GetName() : QString();
  CUser* chosen = RunUsersDialog(false, selectOnly, nullptr, name);
  if (!chosen) return false;
  FillUserCombo();
  if (m_pCurrentUser) {
    // A new name came with a new data folder.
    if (m_pCurrentUser->GetName() != currentName) SendDataPaths();
    if (chosen == m_pCurrentUser) {
      focusFirstView();
    } else {
      // Saving comes before the password question while m_pCurrentUser still names the owner of
      // the data. If it fails, or the question is cancelled, the old user stays current.
      if (!SaveAllData()) return false;
      if (chosen->IsPassword() && !AskPassword(*chosen, true, nullptr)) {
        focusFirstView();
        return false;
      }
      // With no current user the SaveAllData inside SwitchUser writes nothing and reports success,
      // so the data saved above is not written twice. m_nOpenUserId still names the old user,
      // which is how SwitchUser finds the way back.
      m_pCurrentUser = nullptr;
    }
    return SwitchUser(chosen, true);
  }
  // The loop repeats while the result is 1. Both 0 and -1 end it, and whether a user was opened is
  // then read from m_pCurrentUser, not from the result.
  if (chosen->IsPassword() && !AskPassword(*chosen, true, nullptr)) {
    QString asked = chosen->GetName();
    while (AskForAnotherUser(asked, selectOnly) == 1) {
    }
    return m_pCurrentUser != nullptr;
  }
  return SwitchUser(chosen, false);
}

// Returns -1 when the user gives up and the frame is to close, 0 when the dialog was cancelled or
// the switch worked, and 1 to ask again. After a cancelled password, name is changed to the user
// just refused, so the next question shows the right one.
int CDesktopApp::AskForAnotherUser(QString& name, bool selectOnly) {
  const platform::ResourceScope shellTexts(&ShellResources());
  if (platform::MessageBox(m_pFrame.get(), ShellFormat(IDS_NO_ACCESS, {name}), ShellString(IDS_APP_CAPTION),
                           platform::MB_YESNO) != platform::IDYES) {
    // The close waits for the event loop because the callers up the stack still use the frame. As
    // context object the frame also cancels the call if it is destroyed first.
    if (m_pFrame) QTimer::singleShot(0, m_pFrame.get(), [frame = m_pFrame.get()] { frame->CloseFrame(); });
    return -1;
  }
  CUser* chosen = RunUsersDialog(false, selectOnly, nullptr, QString());
  if (!chosen) return 0;
  FillUserCombo();
  // Cleared before the password question, so that a refusal leaves nobody logged in and EditUsers
  // returns false.
  m_pCurrentUser = nullptr;
  if (chosen->IsPassword()) {
    if (!AskPassword(*chosen, true, nullptr)) {
      name = chosen->GetName();
      return 1;
    }
    focusFirstView();
  }
  return SwitchUser(chosen, false) ? 0 : 1;
}

bool CDesktopApp::SelectUserByName(const QString& name, bool saveFirst) {
  platform::setCurrentResources(&ShellResources());
  // This text is no user name: it opens the users dialog with editing allowed. Other names that
  // are not found fall back to the first user, so an empty list is the only lookup that fails.
  if (name == ShellString(IDS_EDIT_USERS)) return EditUsers(QString(), false);
  CUser* user = nullptr;
  m_userMgr->FindName(name, user);
  if (!user) m_userMgr->FindFirst(user);
  if (!user) return false;
  if (user != m_pCurrentUser) return SwitchUser(user, saveFirst);
  focusFirstView();
  return true;
}

// The user must belong to the present m_userMgr. With user 3 open and a switch to 5, success makes
// 5 both current and open; a failed load opens 3 again and returns false with 3 current.
bool CDesktopApp::SwitchUser(CUser* user, bool saveFirst) {
  if (!user) return false;
  if (saveFirst && !SaveAllData()) {
    // What the modules hold could not be written: leaving it would lose it.
    platform::MessageBox(m_pFrame.get(), ShellString(IDS_SWITCH_SAVE_FAILED), ShellString(IDS_APP_CAPTION),
                         platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return false;
  }
  // The user whose data the modules hold, even when the caller already let go of it.
  CUser* previous = m_nOpenUserId ? FindUser(m_nOpenUserId) : nullptr;
  m_pCurrentUser = user;
  if (m_pFrame) m_pFrame->SelectUser(user);
  if (LoadAllData()) {
    // Set only after every module has loaded. Until then it keeps the old id, which the way back
    // below depends on.
    m_nOpenUserId = user->GetID();
    focusFirstView();
    m_options.SetUser(user);
    m_options.LoadOptions();
    return true;
  }
  // LoadAllData stops at the first module that fails, so the modules before it may already hold
  // the new user's data. That is why all of them are opened again for the previous user. When the
  // failed user is the one who was open, a second try is skipped.
  if (previous && previous != user) {
    m_pCurrentUser = previous;
    if (m_pFrame) m_pFrame->SelectUser(previous);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool reopened = LoadAllData();
    QApplication::restoreOverrideCursor();
    if (reopened) return false;
  }
  m_pCurrentUser = nullptr;
  // Without a previous user, as in the first login, there is no message here: the caller sees
  // false and reports it. The close is posted, not called, because callers still use the frame.
  if (previous && m_pFrame) {
    // Neither user's data could be opened: what the modules hold now is nobody's, and is
    // not saved over anything.
    m_nOpenUserId = 0;
    platform::MessageBox(m_pFrame.get(), ShellString(IDS_INVALID_CONFIGURATION), ShellString(IDS_APP_CAPTION),
                         platform::MB_OK);
    m_pFrame->m_bSaveOnClose = 0;
    QTimer::singleShot(0, m_pFrame.get(), [frame = m_pFrame.get()] { frame->CloseFrame(); });
  }
  return false;
}

// --- the modules' data ------------------------------------------------------------------

bool CDesktopApp::SaveAllData(QStringList* messages) {
  // The frame takes no input while the modules write. Its state is remembered so that a frame
  // which was already disabled is not enabled at the end.
  const bool wasEnabled = m_pFrame && m_pFrame->isEnabled();
  if (m_pFrame) {
    m_pFrame->setEnabled(false);
    m_pFrame->progressBar()->BeginProgress(m_components.GetModuleCount(), true);
  }
  bool saved = true;
  // Goes on after a failure so that the other modules still get saved; one failure is enough for a
  // false result. Without a current user nothing is written and the result is true.
  for (int i = 0; i < m_components.GetCount(); ++i) {
    CComponentDLL* module = m_components.GetModuleAt(i);
    if (!module) continue;
    if (m_pCurrentUser) {
      QString message;
      if (!module->SaveData(*m_userMgr, *m_pCurrentUser, messages ? &message : nullptr)) {
        saved = false;
        if (messages) *messages << message;
      }
    }
    if (m_pFrame) m_pFrame->progressBar()->StepProgress();
  }
  focusFirstView();
  if (m_pFrame) {
    m_pFrame->progressBar()->EndProgress();
    if (wasEnabled) m_pFrame->setEnabled(true);
  }
  return saved;
}

bool CDesktopApp::LoadAllData() {
  // A frame not shown yet (the first load at start) takes no input: disabling it and
  // every control in it, and enabling them again, would be work for nothing.
  const bool wasEnabled = m_pFrame && m_pFrame->isEnabled() && m_pFrame->isVisible();
  if (m_pFrame) {
    if (wasEnabled) m_pFrame->setEnabled(false);
    m_pFrame->progressBar()->BeginProgress(m_components.GetModuleCount(), false);
  }
  // Without modules there is nothing to load, which counts as success even with no user. With
  // modules but no user the loop does not run, so the null user is never dereferenced.
  bool loaded = m_pCurrentUser != nullptr || m_components.GetModuleCount() == 0;
  // Unlike saving, loading stops at the first failure. The views are then not updated, but the
  // progress bar and the frame are still put back.
  for (int i = 0; loaded && i < m_components.GetCount(); ++i) {
    CComponentDLL* module = m_components.GetModuleAt(i);
    if (!module) continue;
    loaded = module->OpenData(*m_userMgr, *m_pCurrentUser);
    if (m_pFrame) m_pFrame->progressBar()->StepProgress();
  }
  if (loaded) InitialUpdateByPriority();
  if (m_pFrame) {
    m_pFrame->progressBar()->EndProgress();
    if (wasEnabled) m_pFrame->setEnabled(true);
  }
  return loaded;
}

// Lower priorities go first, and equal ones keep component order: priorities 2, 0, 1, 0 are
// updated as positions 1, 3, 2, 0. A module with a priority outside 0 to 2 gets no update here.
void CDesktopApp::InitialUpdateByPriority() {
  for (int priority = 0; priority <= 2; ++priority) {
    for (int i = 0; i < m_components.GetCount(); ++i) {
      CComponentDLL* module = m_components.GetModuleAt(i);
      if (module && module->m_nPriority == priority) module->InitialUpdate();
    }
  }
}

// Opens again only the module that owns the active view, for the current user. It does not save
// first, so a caller that needs unsaved changes kept has to save them before.
bool CDesktopApp::ReloadActiveModule() {
  if (!m_pFrame || !m_pFrame->GetActiveDocument() || !m_pFrame->GetActiveView() || !m_pCurrentUser)
    return false;
  CComponentDLL* module = m_components.GetModuleAt(m_components.FindByView(m_pFrame->GetActiveView()));
  if (!module) return false;
  const bool wasEnabled = m_pFrame->isEnabled();
  m_pFrame->setEnabled(false);
  const bool reopened = module->OpenData(*m_userMgr, *m_pCurrentUser);
  if (reopened) module->InitialUpdate();
  if (wasEnabled) m_pFrame->setEnabled(true);
  return reopened;
}

void CDesktopApp::SendDataPaths() {
  for (int i = 0; i < m_components.GetCount(); ++i) {
    CComponentDLL* module = m_components.GetModuleAt(i);
    if (module && m_pCurrentUser) module->SendDataPath(*m_userMgr, *m_pCurrentUser);
  }
}

// --- help -------------------------------------------------------------------------------

uint32_t CDesktopApp::ComponentHelpContext(uint32_t context) const {
  // Turns a position in the component list into the topic of the module found there. If position 2
  // holds libcalbook.so, context 0x1E902 becomes 0x1E900, the first standard file. An empty
  // position, a file not in the table or a context outside the range comes back unchanged.
  if (context < 0x1E900 || context > 0x1E906) return context;
  const CComponent* component = m_components.GetAt(int(context - 0x1E900));
  if (!component) return context;
  const QString file = QFileInfo(component->m_strPath).fileName();
  for (uint32_t i = 0; i < std::size(kStandardModuleFiles); ++i)
    if (file.compare(QLatin1String(kStandardModuleFiles[i]), Qt::CaseInsensitive) == 0) return 0x1E900 + i;
  return context;
}

void CDesktopApp::WinHelp(uint32_t context) {
  if (isFilteredHelp(context)) return;
  ShowHelpContext(ComponentHelpContext(context));
}

// --- the program ------------------------------------------------------------------------

int runDesktop(int argc, char** argv) {
  // Tests drive the real program through a plug-in they name; nothing else loads it. The
  // library outlives the application object, which owns what the plug-in made.
  platform::Library testDriver;
  QApplication application(argc, argv);
  // arguments() needs the application object, and Qt has taken its own options out by then. The
  // program name is dropped so that only real arguments reach the switch test.
  QStringList arguments = QCoreApplication::arguments();
  if (!arguments.isEmpty()) arguments.removeFirst();
  const QString driverPath = qEnvironmentVariable("ORVO_TEST_DRIVER");
  if (!driverPath.isEmpty()) {
    using Start = void (*)();
    const Start start =
        testDriver.load(driverPath) ? testDriver.function<Start>("OrvoTestDriverStart") : nullptr;
    // A driver that was named but does not load, or lacks the entry point, ends the program; a
    // test run never goes on without it.
    if (!start) qFatal("orvo: the test driver cannot be used: %s", qPrintable(testDriver.errorString()));
    start();
  }
  // Declared after the QApplication and so destroyed before it, as its widgets need a living
  // application object until they are gone.
  CDesktopApp app(arguments);
  return app.Run();
}

}  // namespace shell
