/*
 * Runs the manager's main window and its optional tray icon, and carries out the commands chosen
 * there. Menu actions, tray clicks and WM_COMMAND messages pass through OnCommand, which asks
 * CommandEnabled first, while OnUserRequest sets the engine's current user and calls the handlers
 * directly. The handlers change stored settings, have the engine reopen its transports or run
 * dialogs. Whether tray_ exists is settled in the constructor and decides how tips, problems,
 * minimising and hiding behave. Dialogs such as Setup raise the engine's modal count while open,
 * which keeps OnTrayClick from putting the menu over them.
 */
#include "vexlink/ui/managerframe.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

#include "deskcore/ui/basedialog.h"
#include "deskcore/ui/bitmaps.h"
#include "deskcore/usermgr.h"
#include "platform/messagebox.h"
#include "scopes.h"
#include "settingsio.h"
#include "uistrings.h"
#include "vexlink/engine.h"
#include "vexlink/operationview.h"
#include "vexlink/strings.h"
#include "vexlink/ui/customdlg.h"
#include "vexlink/ui/logdlgs.h"
#include "vexlink/ui/smalldlgs.h"
#include "windowlook.h"

namespace vexlink::ui {

namespace {

Q_LOGGING_CATEGORY(lcManager, "orvo.vexlink")

struct MenuItem {
  int id;
  uint32_t textId;
  // Belongs to the place in the table, not to the item: addCommands adds the separator even when
  // the Network entry itself is left out.
  bool separatorAfter;
};

// The commands of menu 10022; the Options popup of resource 1 has those from Local to
// View Log.
constexpr MenuItem kTrayItems[] = {
    {ID_VEXLINK_LOCAL, kUiMenuLocal, false},    {ID_VEXLINK_MODEM, kUiMenuModem, false},
    {ID_VEXLINK_NETWORK, kUiMenuNetwork, true}, {ID_VEXLINK_SETUP, kUiMenuSetup, true},
    {ID_VEXLINK_CUSTOM, kUiMenuCustom, false},  {ID_VEXLINK_FILELINK, kUiMenuFileLink, false},
    {ID_VEXLINK_VIEWLOG, kUiMenuViewLog, true}, {ID_APP_ABOUT, kUiMenuAbout, false},
    {ID_HELP_INDEX, kUiMenuHelp, true},         {ID_APP_EXIT, kUiMenuExit, false},
};

// An empty LastSync, whether not stored or not readable, shows the "none yet" text in place of a
// time.
QString lastSyncTip() {
  QString lastSync = readSettingText("Vexlink Manager", "LastSync");
  if (lastSync.isEmpty()) lastSync = VexlinkString(kStrNoneYet);
  return VexlinkString(kStrLastVexlink) + lastSync;
}

}  // namespace

CManagerFrame::CManagerFrame(CVexlinkEngine* engine, bool withTray, QWidget* parent)
    : CMainFrame(engine, parent), engine_(engine), sources_(systemSetupSources()) {
  const QIcon icon(LoadResourceBitmap(kVexlinkModule, 10021));
  setWindowIcon(icon);
  if (withTray) {
    tray_ = std::make_unique<QSystemTrayIcon>(icon);
    QObject::connect(tray_.get(), &QSystemTrayIcon::activated, this,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                       // A plain click and a right click both open the same menu; other reasons,
                       // such as a double or middle click, do nothing.
                       if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context)
                         OnTrayClick();
                     });
    tray_->show();
  }
  // Menu resource 1: Options with the commands, and Help.
  menuBar_ = new QMenuBar(this);
  QMenu* options = menuBar_->addMenu(UiString(kUiMenuOptions));
  // Needs tray_ to be settled already, because addCommands offers Hide only when there is a tray.
  addCommands(options, false);
  // Ticks and greying are worked out each time the menu opens, since the settings and the engine's
  // state can change in between.
  QObject::connect(options, &QMenu::aboutToShow, this, [this, options] { updateActions(options); });
  QMenu* help = menuBar_->addMenu(UiString(kUiMenuHelpPopup));
  // No command handles the manager's help item, so it stays grey.
  QAction* managerHelp = help->addAction(UiString(kUiMenuManagerHelp));
  managerHelp->setData(ID_VEXLINK_HELP);
  managerHelp->setEnabled(false);
  help->addSeparator();
  QAction* about = help->addAction(UiString(kUiMenuAboutManager));
  about->setData(ID_APP_ABOUT);
  // Connected by hand because addCommands stops before About when it fills the window's menu.
  QObject::connect(about, &QAction::triggered, this, [this] { OnCommand(ID_APP_ABOUT); });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setMenuBar(menuBar_);
  layout->addStretch();
  SetTrayTip(lastSyncTip());
}

CManagerFrame::~CManagerFrame() = default;

void CManagerFrame::ShowAtStart() {
  if (tray_) return;
  // Wide enough for the prompt, which the window's 270 pixels would cut at both ends.
  const int promptWidth = QFontMetrics(managerFont(12, 900)).horizontalAdvance(UiString(kUiPrompt));
  // Only ever widens. The prompt is centred, so a prompt of 300 pixels gives a window of 324 with
  // 12 free on either side. The font measured here must stay the one paintEvent draws with.
  if (width() < promptWidth + 24) resize(promptWidth + 24, height());
  show();
  raiseWindow();
}

// Logs every problem, then shows them where the person can see them: in a tray message, or in the
// window itself, where update() leads to paintEvent reading the same list from the engine.
void CManagerFrame::ShowTransportProblems() {
  const QStringList& problems = engine_->OpenProblems();
  for (const QString& problem : problems) qCWarning(lcManager).noquote() << problem;
  if (problems.isEmpty()) return;
  if (tray_)
    tray_->showMessage(VexlinkString(kStrAppName), problems.join(QLatin1Char('\n')),
                       QSystemTrayIcon::Warning);
  else
    update();
}

void CManagerFrame::SetTrayTip(const QString& text) {
  // The limit holds for the window title as well, because both branches use the shortened text.
  tip_ = text.left(kTrayTipLimit);
  if (tray_)
    tray_->setToolTip(tip_);
  else
    setWindowTitle(VexlinkString(kStrAppName) + QStringLiteral(" - ") + tip_);
}

// Fills a menu from kTrayItems. The tray menu takes the whole table; the window's menu takes Local
// to View Log and then gets its own Hide and Exit.
void CManagerFrame::addCommands(QMenu* menu, bool trayMenu) {
  for (const MenuItem& item : kTrayItems) {
    if (!trayMenu && item.id == ID_APP_ABOUT) break;
    if (item.id == ID_VEXLINK_NETWORK && !engine_->NetworkCapable()) {
      // The Network item goes, and the separator after it stays.
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(UiString(item.textId));
    // The id travels with the action: updateActions reads it back to set the state, and
    // OnTrayClick to run the command.
    action->setData(item.id);
    if (item.id == ID_VEXLINK_LOCAL || item.id == ID_VEXLINK_MODEM || item.id == ID_VEXLINK_NETWORK)
      action->setCheckable(true);
    // Tray actions stay unconnected because OnTrayClick runs whatever exec() returns; a connection
    // as well would run the command twice.
    if (!trayMenu)
      QObject::connect(action, &QAction::triggered, this, [this, id = item.id] { OnCommand(id); });
    if (item.separatorAfter) menu->addSeparator();
  }
  if (trayMenu) return;
  // Resource 1 also hides the window and exits (after View Log's separator). Without a
  // tray nothing could show a hidden window again, so Hide is there only with one.
  if (tray_) {
    QAction* hide = menu->addAction(UiString(kUiMenuHide));
    hide->setData(ID_VEXLINK_HIDE);
    QObject::connect(hide, &QAction::triggered, this, [this] { OnCommand(ID_VEXLINK_HIDE); });
  }
  QAction* exit = menu->addAction(UiString(kUiMenuExit));
  exit->setData(ID_APP_EXIT);
  QObject::connect(exit, &QAction::triggered, this, [this] { OnCommand(ID_APP_EXIT); });
}

// Brings greying and ticks in line with the engine and the stored settings. Qt flips the tick by
// itself on a click, so this must run before each showing: a Modem choice that was turned down
// then shows unticked again.
void CManagerFrame::updateActions(QMenu* menu) const {
  const bool network = engine_->NetworkUsable();
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    const int id = action->data().toInt();
    action->setEnabled(CommandEnabled(id));
    switch (id) {
      case ID_VEXLINK_LOCAL:
        action->setChecked(readManagerInt("Local", 1) == 1);
        break;
      case ID_VEXLINK_MODEM:
        action->setChecked(readManagerInt("Modem", 0) == 1);
        break;
      case ID_VEXLINK_NETWORK:
        // A stored 1 is not enough here: while the network cannot be used the item is unticked,
        // and the stored value stays as it is.
        action->setChecked(network && readManagerInt("Network", 0) == 1);
        break;
      default:
        break;
    }
  }
}

// Makes a new menu for each click and hands it to the caller, who owns it. The state is set here
// directly, as nothing is connected to this menu's aboutToShow.
std::unique_ptr<QMenu> CManagerFrame::BuildTrayMenu() {
  auto menu = std::make_unique<QMenu>();
  addCommands(menu.get(), true);
  updateActions(menu.get());
  return menu;
}

// One rule for two uses: updateActions greys items by it and OnCommand refuses by it. An id that
// is not listed counts as disabled, so a new command must be added here as well as in OnCommand.
bool CManagerFrame::CommandEnabled(int id) const {
  // Commands that switch transports, change the setup or exit wait until no operation is showing
  // its progress; the viewing ones stay open.
  const bool idle = !engine_->OperationShowsProgress();
  switch (id) {
    case ID_VEXLINK_LOCAL:
    case ID_VEXLINK_MODEM:
    case ID_VEXLINK_SETUP:
    case ID_APP_EXIT:
      return idle;
    case ID_VEXLINK_NETWORK:
      return engine_->NetworkCapable() && engine_->NetworkUsable() && idle;
    case ID_VEXLINK_CUSTOM:
    case ID_VEXLINK_FILELINK:
    case ID_VEXLINK_VIEWLOG:
    case ID_APP_ABOUT:
    case ID_HELP_INDEX:
      return true;
    case ID_VEXLINK_HIDE:
      return tray_ != nullptr;
    default:
      return false;
  }
}

void CManagerFrame::OnTrayClick() {
  // With the engine busy or a dialog counted as open there is no menu; the click brings the
  // progress window forward instead, if there is a view.
  if (!engine_->Busy() && engine_->ModalCount() == 0) {
    std::unique_ptr<QMenu> menu = BuildTrayMenu();
    // exec() blocks until the menu closes and gives null when it is dismissed, which becomes id 0
    // and runs nothing.
    QAction* chosen = menu->exec(QCursor::pos());
    const int id = chosen ? chosen->data().toInt() : 0;
    // The id is copied out before this, since the action goes with the menu. Dropping the menu
    // first keeps it from living on through a command that may hold a dialog open for long.
    menu.reset();
    if (id) OnCommand(id);
    return;
  }
  if (engine_->View()) engine_->View()->BringProgressToFront();
}

void CManagerFrame::OnCommand(int id) {
  // Asked again although the menu greys its items, because WM_COMMAND messages arrive without any
  // menu and the state may have changed while one was open.
  if (!CommandEnabled(id)) return;
  switch (id) {
    case ID_VEXLINK_LOCAL:
      onLocal();
      break;
    case ID_VEXLINK_MODEM:
      onModem();
      break;
    case ID_VEXLINK_NETWORK:
      onNetwork();
      break;
    case ID_VEXLINK_SETUP:
      onSetup();
      break;
    case ID_VEXLINK_CUSTOM:
      onCustom();
      break;
    case ID_VEXLINK_FILELINK:
      onFileLink();
      break;
    case ID_VEXLINK_VIEWLOG:
      onViewLog();
      break;
    case ID_APP_ABOUT:
      onAbout();
      break;
    case ID_HELP_INDEX:
      ShowHelpContext(kMainHelpContext);
      break;
    case ID_VEXLINK_HIDE:
      hide();
      break;
    case ID_APP_EXIT:
      close();
      break;
    default:
      break;
  }
}

platform::LRESULT CManagerFrame::OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  // The low word holds the command id. kCommandCancel is left to CMainFrame; other ids end here
  // with 0, even those that OnCommand refuses.
  if (msg == platform::WM_COMMAND && platform::LOWORD(wParam) != kCommandCancel) {
    OnCommand(platform::LOWORD(wParam));
    return 0;
  }
  // A second start says it is there: the plain window comes forward.
  if (msg == WM_VEXLINK_CONTROL && wParam == kCodePresence && !tray_) ShowAtStart();
  return CMainFrame::OnMessage(msg, wParam, lParam);
}

// Carries out a request that names a user. That user is made current first, so that chooseUser
// starts from it; an id that is not found leaves no current user, and chooseUser then falls back
// on the last user name. Setup concerns no single user and leaves the current one alone.
platform::LRESULT CManagerFrame::OnUserRequest(uint32_t code, platform::LPARAM userId) {
  if (code != kCodeSetup) {
    CUser* user = nullptr;
    if (engine_->Users()) engine_->Users()->FindID(uint32_t(userId), user);
    engine_->SetCurrentUser(user);
  }
  switch (code) {
    case kCodeCustom:
      onCustom();
      break;
    case kCodeSetup:
      onSetup();
      break;
    case kCodeViewLog:
      onViewLog();
      break;
    case kCodeFileLink:
      onFileLink();
      break;
    default:
      break;
  }
  return 0;
}

int CManagerFrame::messageBox(const QString& text, unsigned type) {
  // Counted like a dialog, so a tray click behind the box does not open the menu.
  Counted modal(engine_->ModalCount());
  return platform::MessageBox(this, text, VexlinkString(kStrAppName), type);
}

// Reloads the users and picks one: the current user if there was one, else the last user name
// stored in the preferences, else the first in the list. With current id 7 and no user 7 after the
// reload, the first user is taken. Null means the person has already been told why, so callers
// just return.
CUser* CManagerFrame::chooseUser() {
  CUser* current = engine_->CurrentUser();
  const bool hadUser = current != nullptr;
  // Copied before LoadUsers, so that the search afterwards does not depend on the old pointer
  // outliving the reload.
  const uint32_t id = hadUser ? current->GetID() : 0;
  engine_->LoadUsers();
  CUserMgr* users = engine_->Users();
  if (!engine_->UsersProblem().isEmpty()) {
    messageBox(platform::FormatString(VexlinkString(kStrUsersFileDamaged), {engine_->UsersProblem()}),
               platform::MB_OK | platform::MB_ICONWARNING);
    return nullptr;
  }
  CUser* user = nullptr;
  if (users) {
    if (hadUser)
      users->FindID(id, user);
    else
      users->FindName(readSettingText("Preferences", "LastUserName"), user);
    if (!user) users->FindFirst(user);
  }
  if (!user) messageBox(VexlinkString(kStrNoUsers), platform::MB_OK | platform::MB_ICONINFORMATION);
  return user;
}

void CManagerFrame::onLocal() {
  CommandRunning running(*engine_);
  // A missing value counts as 1, so the first use of this command stores 0 and turns Local off.
  writeManagerInt("Local", readManagerInt("Local", 1) ? 0 : 1);
  engine_->OpenTransports(true);
}

// Turning Modem off needs no check. Turning it on needs a stored port that is also among the
// serial ports present; otherwise the setting stays off and a message says why.
void CManagerFrame::onModem() {
  CommandRunning running(*engine_);
  if (readManagerInt("Modem", 0) == 1) {
    writeManagerInt("Modem", 0);
  } else {
    const QString port = readStoredPort(1);
    if (port.isEmpty()) {
      messageBox(UiString(kUiModemPortNotSet),
                 platform::MB_OK | platform::MB_ICONINFORMATION | platform::MB_SYSTEMMODAL);
      {
        // The block ends the count as soon as the setup sheet closes.
        Counted modal(engine_->ModalCount());
        RunSetupSheet(*engine_, kSetupModem, sources_);
      }
      // Read again because the sheet may have stored a port; if it is still empty, Modem stays
      // off.
      if (!readStoredPort(1).isEmpty()) writeManagerInt("Modem", 1);
    } else if (sources_.serialPorts && sources_.serialPorts().contains(port)) {
      writeManagerInt("Modem", 1);
    } else {
      messageBox(UiString(kUiModemPortGone),
                 platform::MB_OK | platform::MB_ICONWARNING | platform::MB_SYSTEMMODAL);
    }
  }
  // Runs on every path, also when the setting did not change, so the transports are opened anew
  // after the setup sheet too.
  engine_->OpenTransports(true);
}

void CManagerFrame::onNetwork() {
  CommandRunning running(*engine_);
  const bool turnedOn = readManagerInt("Network", 0) == 0;
  writeManagerInt("Network", turnedOn ? 1 : 0);
  engine_->OpenTransports(true);
  // The check for a primary user matters only when the network was just turned on and can be used.
  if (!turnedOn || !engine_->NetworkUsable()) return;
  if (!engine_->Users()) engine_->LoadUsers();
  CUserMgr* users = engine_->Users();
  // One user who is not a profile and has a nonzero PrimaryPC is enough to return quietly. Without
  // a user list the loop does not run and the message appears.
  CUser* each = nullptr;
  for (UserError e = users ? users->FindFirst(each) : UserErrorEmpty; e == UserErrorNone && each;
       e = users->FindNext(each))
    if (!each->IsProfile() && readPrimaryPC(each->GetID(), 0) != 0) return;
  messageBox(UiString(kUiNoPrimaryUser), platform::MB_OK | platform::MB_ICONINFORMATION);
}

void CManagerFrame::onSetup() {
  Counted modal(engine_->ModalCount());
  CommandRunning running(*engine_);
  RunSetupSheet(*engine_, kSetupGeneral, sources_);
}

void CManagerFrame::onCustom() {
  Counted dialogs(engine_->DialogCount());
  Counted modal(engine_->ModalCount());
  CommandRunning running(*engine_);
  CUser* user = chooseUser();
  if (!user) return;
  {
    // The dialog is gone before the users are saved. Its result is not looked at, so the save
    // follows however it was closed.
    CCustomDlg dlg(engine_, user, this);
    dlg.DoModal();
  }
  // Not null at this point, because chooseUser got its user from this same manager.
  CUserMgr* users = engine_->Users();
  if (users->SaveUsers() != UserErrorNone) {
    messageBox(users->errorString(), platform::MB_OK | platform::MB_ICONWARNING);
    return;
  }
  // Reached only after a successful save, so a failed one tells the notifiers nothing.
  engine_->Notifiers().NotifyUsersChanged(engine_->Verbose());
}

void CManagerFrame::onViewLog() {
  Counted dialogs(engine_->DialogCount());
  Counted modal(engine_->ModalCount());
  CUser* user = chooseUser();
  if (!user) return;
  CLogViewDlg dlg(engine_->Users(), user, this);
  dlg.DoModal();
}

void CManagerFrame::onAbout() {
  Counted modal(engine_->ModalCount());
  CAboutDlg dlg(this);
  dlg.DoModal();
}

// Returns false only when the exit question was asked and not answered with OK. The "don't ask
// again" choice is stored only along with OK, so a cancelled question comes back next time.
bool CManagerFrame::ConfirmClose(bool withoutAsking) {
  {
    CommandRunning running(*engine_);
    if (!withoutAsking && readManagerInt("DontAskExit", 0) == 0) {
      CExitDlg dlg(this);
      if (dlg.DoModal() != platform::IDOK) return false;
      if (dlg.DontAskAgain()) writeManagerInt("DontAskExit", 1);
    }
  }
  // The icon goes only once closing is settled; after a cancelled exit it is still there to click.
  if (tray_) tray_->hide();
  return true;
}

void CManagerFrame::changeEvent(QEvent* event) {
  CMainFrame::changeEvent(event);
  // With a tray the window hides when minimised; the tray brings the commands back.
  if (tray_ && event->type() == QEvent::WindowStateChange && isMinimized()) hide();
}

void CManagerFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QFont font = managerFont(12, 900);
  painter.setFont(font);
  painter.setBackgroundMode(Qt::TransparentMode);
  painter.setPen(palette().color(QPalette::WindowText));
  const int clientTop = menuBar_->isVisible() ? menuBar_->height() : 0;
  const int clientBottom = height();
  const int textHeight = QFontMetrics(font).height();
  // Centres a block of two text lines below the menu bar and puts the prompt on the first. With a
  // 20 pixel menu bar, a height of 200 and text 15 high, top is 20 + (200 - 30 - 20) / 2 = 95.
  const int top = clientTop + (clientBottom - 2 * textHeight - clientTop) / 2;
  const QRect line(0, top, width(), textHeight);
  painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, UiString(kUiPrompt));
  // The transports that could not be opened, in the window's own font under the prompt.
  const QStringList& problems = engine_->OpenProblems();
  if (problems.isEmpty()) return;
  painter.setFont(QWidget::font());
  // QRect::bottom() is the last row inside the rectangle. With the numbers above it is 109, so the
  // list starts at 124, one text height further down, and its 76 rows reach the window's lower
  // edge at 200.
  const QRect below(0, line.bottom() + textHeight, width(), height() - line.bottom() - textHeight);
  painter.drawText(below, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                   problems.join(QLatin1Char('\n')));
}

}  // namespace vexlink::ui
