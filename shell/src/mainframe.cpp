#include "shell/mainframe.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTimer>
#include <QUrl>

#include "deskcore/keywords.h"
#include "deskcore/localeformat.h"
#include "deskcore/ui/basedialog.h"
#include "deskcore/ui/componentview.h"
#include "deskcore/ui/datatransfer.h"
#include "deskcore/user.h"
#include "deskcore/usermgr.h"
#include "platform/cmdline.h"
#include "platform/ipc.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "shell/bars.h"
#include "shell/clock.h"
#include "shell/desktopapp.h"
#include "shell/dialogs.h"
#include "shell/finddlg.h"
#include "shell/launch.h"
#include "shell/managerlink.h"
#include "shell/optionsdlg.h"
#include "shell/placement.h"
#include "shell/profile.h"
#include "shell/strings.h"

namespace shell {
namespace {

constexpr uint32_t kFirstComponent = platform::AFX_IDW_PANE_FIRST;
constexpr uint32_t kLastComponent = platform::AFX_IDW_PANE_FIRST + 0xFF;
// The frame's own message: texts waiting to be shown.
constexpr uint32_t WM_SHOW_LATER = platform::WM_APP + 0x101;
constexpr int kWebLinks = 21;
constexpr int kHelpMenu = 5;

// The fields of a Core\WebAddress<n> value: menu text; web address; (not used).
QStringList webLinkFields(int n) {
  const QString value =
      profile::readString(KeyWord(IDS_KW_CORE), KeyWord(IDS_KW_WEBADDRESS) + QString::number(n));
  QStringList fields = value.split(u';');
  while (fields.size() > 3) fields.removeLast();
  return value.isEmpty() ? QStringList() : fields;
}

}  // namespace

CMainFrame::CMainFrame(CDesktopApp& app) : m_app(app), m_lock(*this) {
  // A command stays enabled unless an update handler says otherwise.
  setAutoMenuEnable(false);
  setObjectName(QString::fromLatin1(kFrameWindowClass));
  setMinimumSize(475, 250);
}

CMainFrame::~CMainFrame() = default;

bool CMainFrame::Create(QString* error) {
  const platform::ResourceScope shellTexts(&ShellResources());
  setWindowTitle(ShellString(IDS_APP_CAPTION));

  // Toolbar, status bar, launcher bar, as the frame is built.
  m_pToolBar = new CMainToolBar(this);
  addToolBar(Qt::TopToolBarArea, m_pToolBar);
  if (!m_pToolBar->Create(this)) {
    if (error) *error = QStringLiteral("the toolbar's bitmaps are missing");
    return false;
  }
  m_pToolBar->setVisible(profile::readInt(IDS_KW_PREFERENCES, IDS_KW_TOOLBAR, 1) != 0);
  connect(m_pToolBar->combo(), &CUserCombo::droppedDown, this, [this] { m_bUserChoiceHandled = 0; });
  connect(m_pToolBar->combo(), &CUserCombo::closedUp, this, &CMainFrame::OnUserCloseUp);
  connect(m_pToolBar->combo(), &COrvoComboBox::selectionAccepted, this, [this] { OnUserChosen(); });

  m_pStatusBar = new CProgressStatusBar(this);
  setStatusBar(m_pStatusBar);
  setIndicators({platform::ID_SEPARATOR, IDS_PAGE_PANE});

  m_pLauncher = new CLauncherBar(this, [this](uint32_t id) { OnCommand(id, 1); });
  const bool right =
      profile::readInt(KeyWord(IDS_KW_PREFERENCES), QStringLiteral("ComponentBarRight"), 0) != 0;
  addToolBar(right ? Qt::RightToolBarArea : Qt::LeftToolBarArea, m_pLauncher);

  buildMenus();
  buildAccelerators();
  registerHandlers();

  m_pClock = new ClockWatcher(this);
  connect(m_pClock, &ClockWatcher::clockChanged, this, &CMainFrame::OnTimeChange);

  // Other programs find the window by its class; they may only ask the lock's questions
  // and wake it.
  m_endpoint =
      std::make_unique<platform::WindowEndpoint>(this, QSet<uint32_t>{WM_DESK_SYNCNOTIFY, WM_SYSCOMMAND});
  if (!m_endpoint->listen(QString::fromLatin1(kFrameWindowClass))) {
    if (error) *error = m_endpoint->errorString();
    return false;
  }
  return true;
}

// --- menus and accelerators -------------------------------------------------------------

void CMainFrame::buildMenus() {
  auto item = [this](QMenu* menu, uint32_t text, uint32_t id) { addCommand(menu, ShellString(text), id); };

  QMenu* file = addMenu(ShellString(IDS_MENU_FILE));
  item(file, IDS_ITEM_OPEN_ARCHIVE, ID_OPEN_ARCHIVE);
  item(file, IDS_ITEM_SAVE_ALL, ID_SAVE_ALL);
  item(file, IDS_ITEM_REVERT, ID_REVERT);
  file->addSeparator();
  item(file, IDS_ITEM_PAGE_SETUP, platform::ID_FILE_PAGE_SETUP);
  item(file, IDS_ITEM_PRINT, platform::ID_FILE_PRINT);
  file->addSeparator();
  item(file, IDS_ITEM_EXIT, platform::ID_APP_EXIT);

  QMenu* edit = addMenu(ShellString(IDS_MENU_EDIT));
  item(edit, IDS_ITEM_UNDO, platform::ID_EDIT_UNDO);
  edit->addSeparator();
  item(edit, IDS_ITEM_CUT, platform::ID_EDIT_CUT);
  item(edit, IDS_ITEM_COPY, platform::ID_EDIT_COPY);
  item(edit, IDS_ITEM_PASTE, platform::ID_EDIT_PASTE);
  item(edit, IDS_ITEM_DELETE, ID_DELETE);
  edit->addSeparator();
  item(edit, IDS_ITEM_SELECT_ALL, ID_SELECT_ALL);
  edit->addSeparator();
  item(edit, IDS_ITEM_FIND, ID_FIND);

  QMenu* view = addMenu(ShellString(IDS_MENU_VIEW));
  view->addSeparator();
  item(view, IDS_ITEM_SHOW_PRIVATE, ID_SHOW_PRIVATE);
  item(view, IDS_ITEM_HIDE_PRIVATE, ID_HIDE_PRIVATE);

  QMenu* tools = addMenu(ShellString(IDS_MENU_TOOLS));
  item(tools, IDS_ITEM_CATEGORIES, ID_CATEGORIES);
  item(tools, IDS_ITEM_USERS, ID_USERS);
  tools->addSeparator();
  item(tools, IDS_ITEM_OPTIONS, ID_OPTIONS);

  QMenu* sync = addMenu(ShellString(IDS_MENU_VEXLINK));
  item(sync, IDS_ITEM_CUSTOM, ID_CUSTOM);
  item(sync, IDS_ITEM_FILE_LINK, ID_FILE_LINK);
  item(sync, IDS_ITEM_VIEW_LOG, ID_VIEW_LOG);
  sync->addSeparator();
  item(sync, IDS_ITEM_SETUP, ID_SETUP);

  QMenu* help = addMenu(ShellString(IDS_MENU_HELP));
  item(help, IDS_ITEM_HELP, platform::ID_HELP_FINDER);
  item(help, IDS_ITEM_QUICK_TOUR, ID_QUICK_TOUR);
  help->addSeparator();
  item(help, IDS_ITEM_ABOUT, platform::ID_APP_ABOUT);
}

void CMainFrame::buildAccelerators() {
  struct Accelerator {
    QKeySequence keys;
    uint32_t id;
  };
  const Accelerator table[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_A), ID_SELECT_ALL},
      {QKeySequence(Qt::CTRL | Qt::Key_C), platform::ID_EDIT_COPY},
      {QKeySequence(Qt::ALT | Qt::Key_D), ID_MODULE_D},
      {QKeySequence(Qt::Key_Delete), ID_DELETE},
      {QKeySequence(Qt::CTRL | Qt::Key_F), ID_FIND},
      {QKeySequence(Qt::SHIFT | Qt::Key_F1), platform::ID_CONTEXT_HELP},
      {QKeySequence(Qt::CTRL | Qt::Key_I), ID_MODULE_I},
      {QKeySequence(Qt::ALT | Qt::Key_M), ID_MODULE_M},
      {QKeySequence(Qt::ALT | Qt::Key_W), ID_MODULE_W},
      {QKeySequence(Qt::CTRL | Qt::Key_N), ID_NEW_ITEM},
      {QKeySequence(Qt::CTRL | Qt::Key_O), platform::ID_FILE_OPEN},
      {QKeySequence(Qt::CTRL | Qt::Key_P), platform::ID_FILE_PRINT},
      {QKeySequence(Qt::CTRL | Qt::Key_S), ID_SAVE_ALL},
      {QKeySequence(Qt::CTRL | Qt::Key_V), platform::ID_EDIT_PASTE},
      {QKeySequence(Qt::CTRL | Qt::Key_X), platform::ID_EDIT_CUT},
      {QKeySequence(Qt::CTRL | Qt::Key_Z), platform::ID_EDIT_UNDO},
      {QKeySequence(Qt::ALT | Qt::Key_Q), platform::ID_APP_EXIT},
  };
  for (const Accelerator& a : table) addAccelerator(a.keys, a.id);
  for (int i = 0; i < 7; ++i)
    addAccelerator(QKeySequence(Qt::Key(Qt::Key_F2 + i)), kFirstComponent + uint32_t(i));

  // The two hot keys type the date or the time into the edit field that has the focus.
  auto* date = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), this);
  date->setContext(Qt::ApplicationShortcut);
  connect(date, &QShortcut::activated, this, [this] { insertDateOrTime(true); });
  auto* time = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), this);
  time->setContext(Qt::ApplicationShortcut);
  connect(time, &QShortcut::activated, this, [this] { insertDateOrTime(false); });
}

void CMainFrame::registerHandlers() {
  // A component command from a menu, an accelerator or a posted message: lParam 0.
  onCommandRange(kFirstComponent, kLastComponent, [this](uint32_t id) {
    if (m_app.m_components.GetAt(int(id - kFirstComponent)))
      SwitchToComponent(int(id - kFirstComponent), false);
  });
  onCommandRange(ID_FIRST_WEB_LINK, ID_LAST_WEB_LINK,
                 [this](uint32_t id) { OpenWebLink(int(id - ID_FIRST_WEB_LINK)); });
  onCommand(ID_SHOW_PRIVATE, [this] { OnShowPrivate(); });
  onCommand(ID_HIDE_PRIVATE, [this] { OnHidePrivate(); });
  onUpdate(ID_HIDE_PRIVATE,
           [this](platform::CommandUI& ui) { ui.SetCheck(m_pToolBar->IsPrivateShown() ? 0 : 1); });
  onUpdate(ID_SHOW_PRIVATE,
           [this](platform::CommandUI& ui) { ui.SetCheck(m_pToolBar->IsPrivateShown() ? 1 : 0); });
  onUpdate(ID_USERS, [this](platform::CommandUI& ui) { ui.Enable(!m_bArchiveMode); });
  onUpdate(ID_OPTIONS, [this](platform::CommandUI& ui) { ui.Enable(!m_bArchiveMode); });
  // The application's commands.
  onCommand(platform::ID_APP_ABOUT, [this] { m_app.OnAppAbout(); });
  onCommand(ID_SAVE_ALL, [this] { m_app.OnSaveAll(); });
  onUpdate(ID_SAVE_ALL, [this](platform::CommandUI& ui) { ui.Enable(m_app.GetModifyCount() != 0); });
  onCommand(ID_USERS, [this] { m_app.OnUsers(); });
  onCommand(platform::ID_FILE_PAGE_SETUP, [this] { m_app.OnFilePageSetup(); });
  // Without a printer output goes to a PDF file: printing and its set-up are always there.
  onUpdate(platform::ID_FILE_PAGE_SETUP, [](platform::CommandUI& ui) { ui.Enable(true); });
  onUpdate(platform::ID_FILE_PRINT, [](platform::CommandUI& ui) { ui.Enable(true); });
  onCommand(ID_FIND, [this] { OnGlobalFind(); });
  onCommand(ID_OPTIONS, [this] { OnOptions(); });
  onCommand(ID_QUICK_TOUR, [this] { OnQuickTour(); });
  onCommand(ID_OFFICE_HELP, [this] { m_app.WinHelp(0x10000 + ID_OFFICE_HELP); });
  onCommand(ID_OPEN_CURRENT, [this] { CloseArchive(); });
  onCommand(platform::ID_APP_EXIT, [this] { CloseFrame(); });
  onCommand(platform::ID_HELP_FINDER, [this] { m_app.WinHelp(0x10000 + platform::ID_HELP_FINDER); });
  onCommand(platform::ID_HELP, [this] { m_app.WinHelp(uint32_t(routeCommandHelp(0))); });
  onCommand(platform::ID_CONTEXT_HELP, [this] { m_app.WinHelp(uint32_t(routeCommandHelp(0))); });

  // The synchronisation menu asks the manager to open its own dialogs for the user.
  struct ManagerCommand {
    uint32_t id;
    unsigned code;
    bool forUsersOnly;
  };
  const ManagerCommand commands[] = {{ID_CUSTOM, manager::kCustomDialog, true},
                                     {ID_FILE_LINK, manager::kFileLinkWizard, true},
                                     {ID_VIEW_LOG, manager::kViewLog, false},
                                     {ID_SETUP, manager::kSetup, false}};
  for (const ManagerCommand& c : commands) {
    onCommand(c.id, [this, code = c.code] {
      if (m_app.m_pCurrentUser) manager::postRequest(code, int(m_app.m_pCurrentUser->GetID()));
    });
    onUpdate(c.id, [this, forUsers = c.forUsersOnly](platform::CommandUI& ui) {
      const CUser* user = m_app.m_pCurrentUser;
      if (forUsers)
        ui.Enable(manager::exists() && user && user->GetID() >= 256);
      else
        ui.Enable(manager::exists() && m_lock.syncUserId() == 0);
    });
  }
}

bool CMainFrame::OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) {
  const uint32_t id = platform::LOWORD(wParam);
  if (lParam != 0 && id >= kFirstComponent && id <= kLastComponent) {
    // From a launcher button: the bar has already changed its own check marks.
    if (m_app.m_components.GetAt(int(id - kFirstComponent)))
      SwitchToComponent(int(id - kFirstComponent), true);
    return true;
  }
  return FrameWindow::OnCommand(wParam, lParam);
}

QString CMainFrame::GetMessageString(uint32_t id) const {
  if (id >= kFirstComponent && id <= kLastComponent) {
    if (CComponent* component = m_app.m_components.GetAt(int(id - kFirstComponent))) {
      const QString name = component->MenuName();
      if (!name.isEmpty()) return ShellFormat(IDS_SELECTS, {name});
    }
  }
  return FrameWindow::GetMessageString(id);
}

// --- components -------------------------------------------------------------------------

bool CMainFrame::AddComponentMenuItem(CComponent& component) {
  const bool firstModule = component.IsModule() && m_app.m_components.GetModuleCount() == 0;
  const bool separator = !component.IsModule() && m_app.m_components.m_bSeparatorPending;
  if (!m_pLauncher->AddComponentButton(component, firstModule, separator)) return false;
  if (separator) m_app.m_components.m_bSeparatorPending = false;
  QString text;
  if (!component.GetMenuText(text)) return false;
  QAction* action =
      insertCommand(menu(2), component.m_nIndex, text, kFirstComponent + uint32_t(component.m_nIndex));
  if (!action) return false;
  action->setCheckable(true);
  action->setChecked(firstModule);
  return true;
}

void CMainFrame::CheckComponentMenuItem(int index, bool on) {
  if (QAction* action = findCommand(menu(2), kFirstComponent + uint32_t(index))) {
    action->setCheckable(true);
    action->setChecked(on);
  }
}

void CMainFrame::syncLauncher() {
  const int active = m_app.m_components.FindByView(GetActiveView());
  m_pLauncher->UncheckAll();
  if (active >= 0) m_pLauncher->SetComponentButton(active, true);
}

bool CMainFrame::SwitchToComponent(int index, bool fromLauncher) {
  CComponent* component = m_app.m_components.GetAt(index);
  if (!component) return false;
  if (!component->IsModule()) {
    startApplication(*component);
    return false;
  }
  if (platform::Document* document = GetActiveDocument()) {
    CVetoHint veto;
    document->UpdateAllViews(nullptr, kHintLeaving, &veto);
    if (veto.m_nVeto != 0) {
      syncLauncher();
      return false;
    }
  }
  if (m_bArchiveMode) {
    CCloseArchiveDlg question(1, this);
    if (question.DoModal() != platform::IDOK || !CloseArchive()) {
      syncLauncher();
      return false;
    }
  }
  auto* module = static_cast<CComponentDLL*>(component);
  platform::View* view = module->m_pView;
  platform::View* previous = GetActiveView();
  if (!view || view == previous) {
    if (fromLauncher) syncLauncher();
    return false;
  }
  const int previousIndex = m_app.m_components.FindByView(previous);
  if (previousIndex >= 0) {
    CheckComponentMenuItem(previousIndex, false);
  } else {
    for (int i = 0; i < m_app.m_components.GetCount(); ++i) CheckComponentMenuItem(i, false);
  }
  if (auto* componentView = dynamic_cast<CComponentView*>(view)) componentView->SetActiveViewID(index);
  CheckComponentMenuItem(index, true);
  // The shown view always carries the first pane's id; the one it replaces takes the id
  // the new one had.
  const int newId = platform::controlId(view);
  if (newId != int(kFirstComponent)) {
    platform::View* holder = previous;
    if (!holder) {
      for (int i = 0; i < m_app.m_components.GetCount(); ++i) {
        CComponentDLL* other = m_app.m_components.GetModuleAt(i);
        if (other && other->m_pView && platform::controlId(other->m_pView) == int(kFirstComponent))
          holder = other->m_pView;
      }
    }
    platform::setControlId(view, int(kFirstComponent));
    if (holder) platform::setControlId(holder, newId);
  }
  SetActiveView(view, true);
  syncLauncher();
  return true;
}

QString CMainFrame::currentUserPath() const {
  const CUser* user = m_app.m_pCurrentUser;
  if (!user) return {};
  return profile::readString(IDS_KW_CORE, IDS_KW_PATH) + u'/' + user->GetDirectory();
}

bool CMainFrame::startApplication(CComponent& component) {
  const CUser* user = m_app.m_pCurrentUser;
  const QStringList arguments =
      component.m_strArguments.isEmpty()
          ? QStringList()
          : expandArguments(component.m_strArguments, user ? user->GetName() : QString(), currentUserPath());
  const StartResult result = startProgram(component.m_strPath, arguments);
  if (result.started) return true;
  const platform::ResourceScope shellTexts(&ShellResources());
  platform::AfxMessageBox(
      ShellFormat(IDS_APP_START_FAILED, {component.m_strPath, QString::number(result.error)}),
      platform::MB_OK, kShellBoxHelp);
  return false;
}

// --- help menu, web links, Quick Tour ---------------------------------------------------

void CMainFrame::BuildHelpMenu() {
  QMenu* help = menu(kHelpMenu);
  if (!help) return;
  int position = 3;
  bool separator = false;
  for (int n = 0; n < kWebLinks; ++n) {
    const QStringList fields = webLinkFields(n);
    if (fields.isEmpty() || fields[0].isEmpty()) continue;
    if (!separator) {
      insertSeparator(help, 2);
      separator = true;
    }
    insertCommand(help, position++, fields[0], ID_FIRST_WEB_LINK + uint32_t(n));
  }
  if (profile::readString(IDS_KW_CORE, IDS_KW_TUTORIALPATH, QStringLiteral("test")) == QLatin1String("test"))
    removeCommand(help, ID_QUICK_TOUR);
}

void CMainFrame::OpenWebLink(int n) {
  const QStringList fields = webLinkFields(n);
  if (fields.size() < 2 || fields[1].trimmed().isEmpty()) return;
  if (!QDesktopServices::openUrl(QUrl::fromUserInput(fields[1].trimmed()))) {
    const platform::ResourceScope shellTexts(&ShellResources());
    platform::AfxMessageBox(ShellString(IDS_BROWSER_FAILED), platform::MB_OK, kShellBoxHelp);
  }
}

void CMainFrame::OnQuickTour() {
  QStringList command = platform::splitCommandLine(profile::readString(IDS_KW_CORE, IDS_KW_TUTORIALPATH));
  const QString program = command.isEmpty() ? QString() : command.takeFirst();
  if (program.isEmpty() || !startProgram(program, command).started) {
    const platform::ResourceScope shellTexts(&ShellResources());
    platform::AfxMessageBox(ShellString(IDS_NO_QUICK_TOUR), platform::MB_OK, kShellBoxHelp);
  }
}

// --- users ------------------------------------------------------------------------------

void CMainFrame::AddUserToCombo(const CUser* user) {
  if (!user || user->GetName().isEmpty()) return;
  m_pToolBar->AddUser(user->IsProfile() ? user->GetName() + ShellString(IDS_PROFILE_SUFFIX)
                                        : user->GetName());
}

void CMainFrame::RemoveUserFromCombo(const CUser* user) {
  if (!user) {
    m_pToolBar->ClearUsers();
    return;
  }
  m_pToolBar->RemoveUserName(user->IsProfile() ? user->GetName() + ShellString(IDS_PROFILE_SUFFIX)
                                               : user->GetName());
}

bool CMainFrame::SelectUser(const CUser* user) {
  if (!user) return false;
  const bool selected = m_pToolBar->SelectUserName(user->GetName());
  if (user->IsPassword() && m_pToolBar->IsPrivateShown()) {
    // A password-protected user's private records are hidden; the views redraw later.
    profile::writeInt(IDS_KW_PREFERENCES, IDS_KW_PRIVATE, 0);
    m_app.m_options.SetShowingPrivate(0);
    m_pToolBar->SetPrivateShown(false);
    platform::SendMessageToDescendants(this, WM_DESK_SHOWPRIVATE, 0, 1);
    focusCurrentView();
  }
  return selected;
}

void CMainFrame::ReloadUsers() {
  const QString selected = m_pToolBar->GetSelectedUserName();
  auto fresh = std::make_unique<CUserMgr>();
  if (fresh->SetDirectory(m_app.users().GetDirectory()) != UserErrorNone) {
    // The list stays as it was; no dialog or pointer loses its user.
    showLater(ShellFormat(IDS_USERS_RELOAD_FAILED, {fresh->errorString().isEmpty()
                                                        ? fresh->GetDirectory() + QStringLiteral("users.dat")
                                                        : fresh->errorString()}));
    return;
  }
  m_app.ReplaceUsers(std::move(fresh));
  m_app.FillUserCombo();
  CUser* user = nullptr;
  m_app.users().FindName(selected, user);
  if (user) {
    m_app.m_pCurrentUser = user;
    m_pToolBar->SelectUserName(user->GetName());
    return;
  }
  m_app.users().FindFirst(user);
  m_app.m_pCurrentUser = user;
  SelectUser(user);
}

// The list closed without a choice: the combo shows the current user again.
void CMainFrame::OnUserCloseUp() {
  if (m_bUserChoiceHandled) return;
  m_bUserChoiceHandled = 1;
  const CUser* current = m_app.m_pCurrentUser;
  if (current && m_pToolBar->GetSelectedUserName() != current->GetName())
    m_pToolBar->SelectUserName(current->GetName());
}

void CMainFrame::OnUserChosen() {
  m_bUserChoiceHandled = 1;
  const QString name = m_pToolBar->GetSelectedUserName();
  CUser* current = m_app.m_pCurrentUser;
  auto showCurrent = [this] {
    if (m_app.m_pCurrentUser) m_pToolBar->SelectUserName(m_app.m_pCurrentUser->GetName());
  };
  if (platform::Document* document = GetActiveDocument()) {
    CVetoHint veto;
    document->UpdateAllViews(nullptr, kHintLeaving, &veto);
    if (veto.m_nVeto != 0) {
      SelectUser(current);
      return;
    }
  }
  if (m_bArchiveMode) {
    CCloseArchiveDlg question(0, this);
    if (question.DoModal() != platform::IDOK || !CloseArchive()) {
      SelectUser(m_app.m_pCurrentUser);
      return;
    }
  }
  CUser* chosen = nullptr;
  m_app.users().FindName(name, chosen);
  if (m_lock.syncUserId() != 0 && chosen && chosen->GetID() == uint32_t(m_lock.syncUserId())) {
    const platform::ResourceScope shellTexts(&ShellResources());
    platform::AfxMessageBox(ShellFormat(IDS_SWITCH_DURING_SYNC, {chosen->GetName(), chosen->GetName()}),
                            platform::MB_OK, kShellBoxHelp);
    SelectUser(m_app.m_pCurrentUser);
    return;
  }
  current = m_app.m_pCurrentUser;
  if (current && name.compare(current->GetName(), Qt::CaseInsensitive) == 0) return;
  if (!chosen) {
    // "Edit Users..." (or a name no longer in the list).
    m_app.SelectUserByName(name, true);
  } else {
    const CDesktopOptions options(chosen);
    if (options.IsPasswordRequired() && chosen->IsPassword()) {
      if (m_app.AskPassword(*chosen, true, this)) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_app.SelectUserByName(name, true);
        QApplication::restoreOverrideCursor();
      }
    } else {
      m_app.SelectUserByName(name, true);
    }
  }
  showCurrent();
}

// --- find across modules ---------------------------------------------------------------

void CMainFrame::OnGlobalFind() {
  CGlobalFindDlg dialog(m_app.m_components, GetActiveView(), m_app.m_strFindText, this);
  if (dialog.DoModal() != platform::IDOK || dialog.m_result.m_nModule == -1) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  GoToFound(dialog.m_result, dialog.m_strFindWhat, dialog.m_bWholeWord, dialog.m_bMatchCase);
  QApplication::restoreOverrideCursor();
}

void CMainFrame::GoToFound(const CGlobalFindInfo& hit, const QString& text, int wholeWord, int matchCase) {
  CComponentDLL* module = m_app.m_components.GetModuleAt(hit.m_nModule);
  CComponentView* view = module ? module->ComponentView() : nullptr;
  // A hit whose module has no view any more is dropped.
  if (!view) return;
  view->SetGotoItem(hit.m_lItemId, static_cast<const char*>(nullptr));
  view->SetFindParameters(text, wholeWord, matchCase);
  if (view == GetActiveView())
    view->GotoItem();
  else
    platform::PostMessage(this, platform::WM_COMMAND, kFirstComponent + uint32_t(hit.m_nModule), 0);
}

// --- private records --------------------------------------------------------------------

void CMainFrame::OnShowPrivate() {
  if (profile::readInt(IDS_KW_PREFERENCES, IDS_KW_PRIVATE, 1) != 0) return;
  const CUser* user = m_app.m_pCurrentUser;
  if (user && user->IsPassword() && !m_app.AskPassword(*user, false, this)) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  profile::writeInt(IDS_KW_PREFERENCES, IDS_KW_PRIVATE, 1);
  m_app.m_options.SetShowingPrivate(1);
  m_pToolBar->SetPrivateShown(true);
  platform::SendMessageToDescendants(this, WM_DESK_SHOWPRIVATE, 1, 0);
  focusCurrentView();
  QApplication::restoreOverrideCursor();
}

void CMainFrame::OnHidePrivate() {
  if (profile::readInt(IDS_KW_PREFERENCES, IDS_KW_PRIVATE, 1) == 0) return;
  const platform::ResourceScope shellTexts(&ShellResources());
  if (platform::AfxMessageBox(ShellString(IDS_HIDE_PRIVATE), platform::MB_OKCANCEL, kShellBoxHelp) !=
      platform::IDOK)
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  profile::writeInt(IDS_KW_PREFERENCES, IDS_KW_PRIVATE, 0);
  m_app.m_options.SetShowingPrivate(0);
  m_pToolBar->SetPrivateShown(false);
  platform::SendMessageToDescendants(this, WM_DESK_SHOWPRIVATE, 0, 0);
  focusCurrentView();
  QApplication::restoreOverrideCursor();
}

void CMainFrame::focusCurrentView() {
  if (platform::View* view = GetActiveView()) view->setFocus();
}

// --- archive mode -----------------------------------------------------------------------

void CMainFrame::SetArchiveMode(bool on, const QString& path) {
  const platform::ResourceScope shellTexts(&ShellResources());
  if (on) {
    if (!m_bArchiveMode) {
      insertCommand(menu(0), commandPosition(menu(0), ID_OPEN_ARCHIVE), ShellString(IDS_OPEN_CURRENT),
                    ID_OPEN_CURRENT);
      m_strSavedTitle = windowTitle();
      setIndicators({platform::ID_SEPARATOR, IDS_ARCHIVE_PANE, IDS_PAGE_PANE});
      SetMessageText(ShellString(IDS_READY));
    }
    if (path.isNull()) {
      setWindowTitle(m_strSavedTitle);
    } else {
      const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
      const QString file = slash < 0 || slash == path.size() - 1 ? path : path.mid(slash + 1);
      setWindowTitle(ShellFormat(IDS_ARCHIVE_TITLE, {m_strSavedTitle, file}));
      m_bArchiveTitle = 1;
    }
    m_bArchiveMode = 1;
    return;
  }
  if (!m_bArchiveMode) return;
  removeCommand(menu(0), ID_OPEN_CURRENT);
  setWindowTitle(m_strSavedTitle);
  setIndicators({platform::ID_SEPARATOR, IDS_PAGE_PANE});
  SetMessageText(ShellString(IDS_READY));
  m_bArchiveMode = 0;
  OnUpdateFrameTitle();
}

bool CMainFrame::CloseArchive() {
  if (!m_app.ReloadActiveModule()) return false;
  SetArchiveMode(false, {});
  return true;
}

void CMainFrame::OnUpdateFrameTitle() {
  // The archive title stays while an archive is shown.
  if (m_bArchiveMode) return;
  FrameWindow::OnUpdateFrameTitle();
}

// --- closing, the session, the clock ----------------------------------------------------

void CMainFrame::CloseFrame() { close(); }

bool CMainFrame::requestClose() {
  const platform::ResourceScope shellTexts(&ShellResources());
  if (manager::isBusy()) {
    platform::AfxMessageBox(ShellString(IDS_CLOSE_DURING_SYNC), platform::MB_OK, kShellBoxHelp);
    return false;
  }
  if (!m_bSaveOnClose) return true;
  if (!m_app.SaveAllData())
    return platform::AfxMessageBox(ShellString(IDS_SAVE_FAILED_EXIT), platform::MB_YESNO, kShellBoxHelp) ==
           platform::IDYES;
  WindowPlacement placement = WindowPlacement::of(this);
  profile::writeString(IDS_KW_PREFERENCES, IDS_KW_WINDOW, placement.format());
  profile::writeString(IDS_KW_PREFERENCES, IDS_KW_LASTUSERNAME, m_pToolBar->GetSelectedUserName());
  return true;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (m_bClosing) {
    event->accept();
    return;
  }
  if (!requestClose()) {
    event->ignore();
    return;
  }
  m_bClosing = true;
  event->accept();
}

bool CMainFrame::OnQueryEndSession() {
  if (m_app.SaveAllData()) return true;
  const platform::ResourceScope shellTexts(&ShellResources());
  return platform::AfxMessageBox(ShellString(IDS_SAVE_FAILED_EXIT), platform::MB_YESNO, kShellBoxHelp) !=
         platform::IDNO;
}

void CMainFrame::OnTimeChange() {
  if (clockIsUsable(desktopNow())) {
    platform::SendMessageToDescendants(this, platform::WM_TIMECHANGE, 0, 0);
    return;
  }
  const platform::ResourceScope shellTexts(&ShellResources());
  platform::AfxMessageBox(ShellString(IDS_CLOCK_INVALID), platform::MB_OK, kShellBoxHelp);
  // The data is saved first: the limit is about the dates the desktop can keep, not
  // about the work the user has done.
  CloseFrame();
}

// --- hot keys ---------------------------------------------------------------------------

void CMainFrame::insertDateOrTime(bool date) {
  // The modules' fields are line edits or plain-text edits (deskcore's edit control).
  QWidget* focus = QApplication::focusWidget();
  auto* edit = qobject_cast<QLineEdit*>(focus);
  auto* text = qobject_cast<QPlainTextEdit*>(focus);
  if (edit ? edit->isReadOnly() || !edit->isEnabled() : !text || text->isReadOnly() || !text->isEnabled())
    return;
  const platform::LocalParts now = platform::splitLocal(desktopNow());
  deskcore::localeformat::CivilTime t;
  t.year = now.year;
  t.month = now.month;
  t.day = now.day;
  t.hour = now.hour;
  t.minute = now.minute;
  t.second = now.second;
  t.weekday = now.weekday;
  const QLocale locale = deskcore::localeformat::userLocale();
  const QString picture =
      date ? deskcore::localeformat::shortDatePicture(locale)
           : deskcore::localeformat::withoutSeconds(deskcore::localeformat::timePicture(locale));
  const QString typed = deskcore::localeformat::formatPicture(locale, picture, t);
  if (edit)
    edit->insert(typed);
  else
    text->insertPlainText(typed);
}

// --- messages ---------------------------------------------------------------------------

platform::LRESULT CMainFrame::routeCommandHelp(platform::LPARAM lParam) {
  if (lParam == 0x1E904 || lParam == 0x1E905) {
    m_app.WinHelp(uint32_t(lParam));
    return 1;
  }
  if (!isEnabled()) return 1;
  platform::View* view = GetActiveView();
  return view ? platform::SendMessage(view, WM_COMMANDHELP, 0, 0) : 0x20000 + 1;
}

platform::LRESULT CMainFrame::OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  switch (msg) {
    case platform::WM_COMMAND:
      OnCommand(wParam, lParam);
      return 0;
    case WM_DESK_SYNCNOTIFY:
      if (wParam == kSyncShowText) {
        // Shown after the answer, so that no sender waits on the user.
        later([this, id = uint32_t(lParam)] { showText(id); });
        return 0;
      }
      return m_lock.OnSyncNotify(wParam, lParam);
    case WM_DESK_DIALOGCOUNT:
      return m_lock.OnDialogCount(wParam, lParam);
    case WM_DESK_TODOLINK: {
      const char* creators[] = {"todo", "addr", "exps"};
      if (wParam < 2 || wParam > 4) return -1;
      const QByteArray wanted(creators[wParam - 2]);
      for (int i = 0; i < m_app.m_components.GetCount(); ++i) {
        const CComponentDLL* module = m_app.m_components.GetModuleAt(i);
        const uint32_t code = module ? module->m_creator : 0;
        const char creator[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
        if (module && QByteArray(creator, 4) == wanted) return platform::LRESULT(kFirstComponent) + i;
      }
      return -1;
    }
    case WM_SYSCOMMAND:
      // The wake of a second start: the window comes forward when it is shown at all.
      if (wParam == SC_RESTORE && isVisible()) {
        showNormal();
        raise();
        activateWindow();
      }
      return 0;
    case platform::WM_TIMECHANGE:
      OnTimeChange();
      return 0;
    case platform::WM_SETTINGCHANGE:
      if (auto* view = dynamic_cast<CComponentView*>(GetActiveView())) view->SystemParametersChanged();
      return 0;
    case WM_COMMANDHELP:
      return routeCommandHelp(lParam);
    case WM_HELPHITTEST: {
      platform::View* view = GetActiveView();
      return view ? platform::SendMessage(view, WM_HELPHITTEST, 0, 0) : 0;
    }
    case WM_SHOW_LATER:
      while (!m_laterTexts.isEmpty()) {
        const platform::ResourceScope shellTexts(&ShellResources());
        platform::AfxMessageBox(m_laterTexts.takeFirst(), platform::MB_OK, kShellBoxHelp);
      }
      return 0;
    default: {
      platform::LRESULT result = 0;
      if (deskcore::answerDeskMessage(m_app, msg, wParam, lParam, &result)) return result;
      return FrameWindow::OnMessage(msg, wParam, lParam);
    }
  }
}

void CMainFrame::showText(uint32_t stringId) {
  const platform::ResourceScope shellTexts(&ShellResources());
  const QString text = ShellString(stringId);
  if (!text.isEmpty()) platform::AfxMessageBox(text, platform::MB_OK, kShellBoxHelp);
}

void CMainFrame::showLater(const QString& text) {
  m_laterTexts << text;
  platform::PostMessage(this, WM_SHOW_LATER, 0, 0);
}

// --- the lock's host --------------------------------------------------------------------

bool CMainFrame::isCurrentUser(int userId) {
  const CUser* user = userId > 0 ? m_app.FindUser(uint32_t(userId)) : nullptr;
  return user && user == m_app.m_pCurrentUser;
}

bool CMainFrame::isTransferring() { return CDataTransfer::IsTransferring() != 0; }

bool CMainFrame::saveAllDataQuietly() {
  QStringList messages;
  const bool saved = m_app.SaveAllData(&messages);
  for (const QString& text : messages) showLater(text);
  return saved;
}

void CMainFrame::loadAllData() { m_app.LoadAllData(); }

void CMainFrame::postText(uint32_t stringId) {
  platform::PostMessage(this, WM_DESK_SYNCNOTIFY, kSyncShowText, platform::LPARAM(stringId));
}

void CMainFrame::later(std::function<void()> work) { QTimer::singleShot(0, this, std::move(work)); }

}  // namespace shell
