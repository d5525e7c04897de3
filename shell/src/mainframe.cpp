/*
 * Builds the main window and connects commands to the code that carries them out. Create makes the
 * bars, menus, accelerators, handlers and clock, then opens the endpoint through which other
 * programs reach the window. Menus and accelerators only name a command ID; registerHandlers ties
 * the IDs to actions and to update handlers that work out the enabled or checked state from the
 * application, the toolbar, the lock and the manager. Launcher buttons take a separate way through
 * OnCommand, because their bar has already changed its check marks.
 */
#include "shell/mainframe.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

#include "deskcore/keywords.h"
#include "deskcore/user.h"
#include "frameids.h"
#include "platform/ipc.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "shell/bars.h"
#include "shell/clock.h"
#include "shell/desktopapp.h"
#include "shell/dialogs.h"
#include "shell/managerlink.h"
#include "shell/optionsdlg.h"
#include "shell/profile.h"
#include "shell/strings.h"

namespace shell {

// The constructor leaves the window without bars and commands; Create adds them and can fail.
CMainFrame::CMainFrame(CDesktopApp& app) : m_app(app), m_lock(*this) {
  // A command stays enabled unless an update handler says otherwise.
  setAutoMenuEnable(false);
  setObjectName(QString::fromLatin1(kFrameWindowClass));
  setMinimumSize(475, 250);
}

CMainFrame::~CMainFrame() = default;

// On false the frame is only partly built. The error pointer is optional, so it is tested before
// each write.
bool CMainFrame::Create(QString* error) {
  // The scope lasts until Create returns, so it also covers the texts that buildMenus loads.
  const platform::ResourceScope shellTexts(&ShellResources());
  setWindowTitle(ShellString(IDS_APP_CAPTION));

  // Toolbar, status bar, launcher bar, as the frame is built.
  m_pToolBar = new CMainToolBar(this);
  addToolBar(Qt::TopToolBarArea, m_pToolBar);
  if (!m_pToolBar->Create(this)) {
    if (error) *error = QStringLiteral("the toolbar's bitmaps are missing");
    return false;
  }
  // Without a stored value the toolbar is shown.
  m_pToolBar->setVisible(profile::readInt(IDS_KW_PREFERENCES, IDS_KW_TOOLBAR, 1) != 0);
  // Each opening of the list starts a new choice. Without this reset OnUserCloseUp would return at
  // once after the first one and could leave a name showing that is not the current user's.
  connect(m_pToolBar->combo(), &CUserCombo::droppedDown, this, [this] { m_bUserChoiceHandled = 0; });
  connect(m_pToolBar->combo(), &CUserCombo::closedUp, this, &CMainFrame::OnUserCloseUp);
  connect(m_pToolBar->combo(), &COrvoComboBox::selectionAccepted, this, [this] { OnUserChosen(); });

  m_pStatusBar = new CProgressStatusBar(this);
  setStatusBar(m_pStatusBar);
  setIndicators({platform::ID_SEPARATOR, IDS_PAGE_PANE});

  // The 1 passed as lParam marks the command as coming from a launcher button; OnCommand tests for
  // it.
  m_pLauncher = new CLauncherBar(this, [this](uint32_t id) { OnCommand(id, 1); });
  // The bar goes to the left unless a nonzero value is stored.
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
  // Listening starts last, when the handlers are in place, so a message from another program meets
  // a frame that can act on it. The name is the same one the constructor gives the window.
  if (!m_endpoint->listen(QString::fromLatin1(kFrameWindowClass))) {
    if (error) *error = m_endpoint->errorString();
    return false;
  }
  return true;
}

// --- menus and accelerators -------------------------------------------------------------

void CMainFrame::buildMenus() {
  // Takes the text ID first and the command ID second; both are plain uint32_t, so the compiler
  // does not notice a swap.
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

  // These four items have no handlers of their own in the usual list; the ManagerCommand table in
  // registerHandlers serves them.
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

// The keys send command IDs just as the menu items do, so a key and an item with the same ID end
// in the same handler.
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
  // F2 to F8 select the first seven components: i = 0 pairs F2 with kFirstComponent, i = 6 pairs
  // F8 with kFirstComponent + 6. A key without a component does nothing, because the range handler
  // looks the component up first.
  for (int i = 0; i < 7; ++i)
    addAccelerator(QKeySequence(Qt::Key(Qt::Key_F2 + i)), kFirstComponent + uint32_t(i));

  // The two hot keys type the date or the time into the edit field that has the focus.
  auto* date = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), this);
  // The application-wide context lets the key work while another window of the program is active;
  // the default would tie it to the frame.
  date->setContext(Qt::ApplicationShortcut);
  connect(date, &QShortcut::activated, this, [this] { insertDateOrTime(true); });
  auto* time = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), this);
  time->setContext(Qt::ApplicationShortcut);
  connect(time, &QShortcut::activated, this, [this] { insertDateOrTime(false); });
}

// The handlers capture this and read the state when they run, so one registration in Create serves
// for the life of the frame.
void CMainFrame::registerHandlers() {
  // A component command from a menu, an accelerator or a posted message: lParam 0.
  onCommandRange(kFirstComponent, kLastComponent, [this](uint32_t id) {
    // The ID range can be wider than the list of loaded components, so the index is looked up
    // before the switch. The ID kFirstComponent + 2, for example, means index 2. The false passed
    // on says that the command did not come from a launcher button.
    if (m_app.components().GetAt(int(id - kFirstComponent)))
      SwitchToComponent(int(id - kFirstComponent), false);
  });
  onCommandRange(ID_FIRST_WEB_LINK, ID_LAST_WEB_LINK,
                 [this](uint32_t id) { OpenWebLink(int(id - ID_FIRST_WEB_LINK)); });
  onCommand(ID_SHOW_PRIVATE, [this] { OnShowPrivate(); });
  onCommand(ID_HIDE_PRIVATE, [this] { OnHidePrivate(); });
  // Both check marks are worked out from the toolbar's one state, so exactly one of Show Private
  // and Hide Private is checked.
  onUpdate(ID_HIDE_PRIVATE,
           [this](platform::CommandUI& ui) { ui.SetCheck(m_pToolBar->IsPrivateShown() ? 0 : 1); });
  onUpdate(ID_SHOW_PRIVATE,
           [this](platform::CommandUI& ui) { ui.SetCheck(m_pToolBar->IsPrivateShown() ? 1 : 0); });
  // Users and Options cannot be opened while an archive is shown.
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
  // The help number of a command is its ID plus 0x10000, which keeps it apart from the 16-bit
  // command IDs.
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
  // The flag in the last column picks the rule by which the update handler below enables the item.
  const ManagerCommand commands[] = {{ID_CUSTOM, manager::kCustomDialog, true},
                                     {ID_FILE_LINK, manager::kFileLinkWizard, true},
                                     {ID_VIEW_LOG, manager::kViewLog, false},
                                     {ID_SETUP, manager::kSetup, false}};
  for (const ManagerCommand& c : commands) {
    // The code is captured by value: the table and the loop variable are gone by the time the
    // command runs.
    onCommand(c.id, [this, code = c.code] {
      // Without a current user there is no ID to send, and the command does nothing.
      if (m_app.currentUser()) manager::postRequest(code, int(m_app.currentUser()->GetID()));
    });
    onUpdate(c.id, [this, forUsers = c.forUsersOnly](platform::CommandUI& ui) {
      const CUser* user = m_app.currentUser();
      // The dialogs for a single user need a current user with an ID of 256 or more: 255 leaves
      // the item disabled, 256 enables it. The log and the set-up do not depend on the user, but
      // they wait until the lock holds no user ID.
      if (forUsers)
        ui.Enable(manager::exists() && user && user->GetID() >= 256);
      else
        ui.Enable(manager::exists() && m_lock.syncUserId() == 0);
    });
  }
}

// Takes only component commands with a nonzero lParam. The same ID with lParam 0 goes on to the
// base class and reaches the range handler from registerHandlers, which passes false instead of
// true.
bool CMainFrame::OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) {
  const uint32_t id = platform::LOWORD(wParam);
  if (lParam != 0 && id >= kFirstComponent && id <= kLastComponent) {
    // From a launcher button: the bar has already changed its own check marks.
    if (m_app.components().GetAt(int(id - kFirstComponent)))
      SwitchToComponent(int(id - kFirstComponent), true);
    // Reported as handled even if no component has this index, so the range handler does not get a
    // second try.
    return true;
  }
  return FrameWindow::OnCommand(wParam, lParam);
}

// Component names are known only at run time, so their status text is put together here. A missing
// component or an empty name falls through to the base class.
QString CMainFrame::GetMessageString(uint32_t id) const {
  if (id >= kFirstComponent && id <= kLastComponent) {
    if (CComponent* component = m_app.components().GetAt(int(id - kFirstComponent))) {
      const QString name = component->MenuName();
      if (!name.isEmpty()) return ShellFormat(IDS_SELECTS, {name});
    }
  }
  return FrameWindow::GetMessageString(id);
}

}  // namespace shell
