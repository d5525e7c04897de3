/*
 * Runs a main window: a stack of views with one active, and menus, tool buttons, shortcuts and a
 * status bar tied to command ids. OnCmdMsg offers an id to the active view, the frame and the
 * application in turn, and its Update kind asks them for the enabled, checked and text state.
 * requestCommandUIUpdate queues one pass over tool bars, open menus and status panes, while a
 * closed menu is brought up to date as it opens. The window title follows the active document.
 */
#include "platform/ui/frame.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "platform/messagebox.h"
#include "platform/resources.h"
#include "platform/ui/application.h"
#include "platform/ui/view.h"
#include "uitexts.h"

namespace platform {
namespace {
constexpr char kCommandIdProperty[] = "orvoCommandId";
}

FrameWindow::FrameWindow(QWidget* parent) : QMainWindow(parent) {
  client_ = new QStackedWidget(this);
  setCentralWidget(client_);
  // Set on the application object, as key and mouse events go to the child widgets and not to the
  // frame.
  qApp->installEventFilter(this);
}

FrameWindow::~FrameWindow() {
  if (mainWindowTarget() == this) setMainWindowTarget(nullptr);
}

// --- views ------------------------------------------------------------------------------

void FrameWindow::addView(View* view) {
  if (!view) return;
  client_->addWidget(view);
  // A stacked widget shows the first one added to it, so a view that is not active is hidden
  // again.
  if (view != activeView_) view->hide();
}

void FrameWindow::SetActiveView(View* view, bool notify) {
  View* previous = activeView_;
  if (view == previous) return;
  if (view && client_->indexOf(view) < 0) addView(view);
  // Set before the callbacks, so that GetActiveDocument already answers for the new view inside
  // them.
  activeView_ = view;
  if (view) {
    client_->setCurrentWidget(view);
    view->show();
  }
  // With no new view the stack would still show the old one, so it is hidden here.
  if (previous) previous->hide();
  if (notify) {
    if (previous) previous->OnActivateView(false, view, previous);
    if (view) view->OnActivateView(true, view, previous);
  }
  followActiveDocument();
  requestCommandUIUpdate();
}

Document* FrameWindow::GetActiveDocument() const {
  return activeView_ ? activeView_->GetDocument() : nullptr;
}

void FrameWindow::followActiveDocument() {
  Document* document = GetActiveDocument();
  // Two views of one document share these connections, so switching between them changes nothing.
  if (document == followedDocument_) return;
  for (const auto& connection : documentConnections_) disconnect(connection);
  documentConnections_.clear();
  followedDocument_ = document;
  if (document) {
    documentConnections_.push_back(connect(document, &Document::modifiedChanged, this, [this] {
      showModifiedMark();
      requestCommandUIUpdate();
    }));
    documentConnections_.push_back(
        connect(document, &Document::titleChanged, this, [this] { OnUpdateFrameTitle(); }));
  }
  OnUpdateFrameTitle();
  showModifiedMark();
}

void FrameWindow::showModifiedMark() {
  const Document* document = GetActiveDocument();
  const bool modified = document && document->IsModified();
  // Qt shows the mark where the title holds "[*]"; a title without one has no place for it.
  if (!modified || windowTitle().contains(QStringLiteral("[*]"))) setWindowModified(modified);
}

void FrameWindow::OnUpdateFrameTitle() {
  const Document* document = GetActiveDocument();
  // Without a document or a title the window keeps the text it has. Title "Plan" with caption
  // "Desk" gives "Plan[*] - Desk".
  if (!document || document->GetTitle().isEmpty()) return;
  const QString caption = applicationCaption();
  // "[*]" is where Qt shows the modified mark.
  setWindowTitle(caption.isEmpty() ? document->GetTitle() + QStringLiteral("[*]")
                                   : document->GetTitle() + QStringLiteral("[*] - ") + caption);
  showModifiedMark();
}

// --- commands ---------------------------------------------------------------------------

bool FrameWindow::ExecuteCommand(uint32_t id) {
  const bool taken = platform::ExecuteCommand(this, id);
  // Qt toggles a checkable action before it reports the trigger; the refresh puts back what the
  // handlers say.
  requestCommandUIUpdate();
  return taken;
}

bool FrameWindow::OnCmdMsg(uint32_t id, CmdMsg kind, CommandUI* ui) {
  // The first to answer true ends the search, so a view can take over a command that the frame or
  // the application handles as well.
  if (View* view = activeView_; view && view->OnCmdMsg(id, kind, ui)) return true;
  if (handleOwn(id, kind, ui)) return true;
  Application* app = Application::instance();
  return app && app->OnCmdMsg(id, kind, ui);
}

bool FrameWindow::OnCommand(WPARAM wParam, LPARAM) { return ExecuteCommand(LOWORD(wParam)); }

LRESULT FrameWindow::OnMessage(uint32_t msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND) OnCommand(wParam, lParam);
  return 0;
}

// --- menus, buttons, accelerators -------------------------------------------------------

uint32_t FrameWindow::commandIdOf(const QAction* action) {
  // 0 means no command: an action not made by makeCommandAction, such as a separator or a submenu
  // title, lacks the property.
  return action ? action->property(kCommandIdProperty).toUInt() : 0;
}

QAction* FrameWindow::makeCommandAction(const QString& text, uint32_t id, QObject* parent) {
  auto* action = new QAction(text, parent ? parent : this);
  action->setProperty(kCommandIdProperty, id);
  connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
  connect(action, &QAction::hovered, this, [this, id] { SetMessageText(GetMessageString(id)); });
  return action;
}

QMenu* FrameWindow::addMenu(const QString& title) {
  QMenu* menu = menuBar()->addMenu(title);
  // The queued refresh leaves closed menus out, so this one is updated just before it opens.
  connect(menu, &QMenu::aboutToShow, this, [this, menu] { updateMenu(menu); });
  connect(menu, &QMenu::aboutToHide, this, [this] { SetMessageText(idleMessage()); });
  return menu;
}

QMenu* FrameWindow::subMenu(int position) const {
  const QList<QAction*> items = menuBar()->actions();
  return position >= 0 && position < items.size() ? items[position]->menu() : nullptr;
}

QAction* FrameWindow::addCommand(QMenu* menu, const QString& text, uint32_t id) {
  return insertCommand(menu, int(menu->actions().size()), text, id);
}

QAction* FrameWindow::insertCommand(QMenu* menu, int position, const QString& text, uint32_t id) {
  if (!menu) return nullptr;
  QAction* action = makeCommandAction(text, id, menu);
  const QList<QAction*> items = menu->actions();
  // A null anchor appends, so a position that is negative or past the end puts the item last.
  menu->insertAction(position >= 0 && position < items.size() ? items[position] : nullptr, action);
  return action;
}

QAction* FrameWindow::insertSeparator(QMenu* menu, int position) {
  if (!menu) return nullptr;
  const QList<QAction*> items = menu->actions();
  return menu->insertSeparator(position >= 0 && position < items.size() ? items[position] : nullptr);
}

QAction* FrameWindow::findCommand(const QMenu* menu, uint32_t id) const {
  const int position = commandPosition(menu, id);
  return position < 0 ? nullptr : menu->actions()[position];
}

int FrameWindow::commandPosition(const QMenu* menu, uint32_t id) const {
  // Id 0 would match separators and submenu titles.
  if (!menu || id == 0) return -1;
  const QList<QAction*> items = menu->actions();
  for (int i = 0; i < items.size(); ++i)
    if (commandIdOf(items[i]) == id) return i;
  return -1;
}

bool FrameWindow::removeCommand(QMenu* menu, uint32_t id) {
  QAction* action = findCommand(menu, id);
  if (!action) return false;
  menu->removeAction(action);
  // removeAction does not delete the action. The deletion waits for the event loop, because the
  // call may come from this action's own signal.
  action->deleteLater();
  return true;
}

QAction* FrameWindow::addToolbarCommand(QToolBar* bar, uint32_t id, const QIcon& icon, const QString& tip) {
  if (!bar) return nullptr;
  QAction* action = makeCommandAction(QString(), id, bar);
  action->setIcon(icon);
  QString toolTip = tip;
  if (toolTip.isEmpty()) {
    const QString text = LoadString(id);
    const qsizetype newline = text.indexOf(u'\n');
    // A command's string can hold two parts: "Open a file\nOpen" shows "Open a file" in the status
    // bar and "Open" as the tip.
    if (newline >= 0) toolTip = text.mid(newline + 1);
  }
  action->setText(toolTip);
  action->setToolTip(toolTip);
  bar->addAction(action);
  return action;
}

void FrameWindow::addAccelerator(const QKeySequence& keys, uint32_t id) {
  auto* shortcut = new QShortcut(keys, this);
  shortcut->setContext(Qt::WindowShortcut);
  connect(shortcut, &QShortcut::activated, this, [this, id] { ExecuteCommand(id); });
}

// --- status bar -------------------------------------------------------------------------

void FrameWindow::setIndicators(const std::vector<uint32_t>& ids) {
  // Read before the panes are deleted, to be put back in the new message pane.
  const QString message = messageText();
  QStatusBar* bar = statusBar();
  if (messagePane_) bar->removeWidget(messagePane_);
  delete messagePane_;
  messagePane_ = nullptr;
  for (auto& [id, pane] : panes_) {
    bar->removeWidget(pane);
    delete pane;
  }
  panes_.clear();
  indicatorIds_ = ids;
  for (const uint32_t id : ids) {
    auto* pane = new QLabel(bar);
    pane->setFrameShape(QFrame::Panel);
    pane->setFrameShadow(QFrame::Sunken);
    if (id == ID_SEPARATOR && !messagePane_) {
      messagePane_ = pane;
      bar->addWidget(pane, 1);
      continue;
    }
    // Wide enough for the id's whole string from the start, so the pane does not shrink while a
    // handler shows a shorter text. The text itself comes with the queued refresh.
    pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(LoadString(id)) + 6);
    bar->addWidget(pane, 0);
    panes_[id] = pane;
  }
  SetMessageText(message.isEmpty() ? idleMessage() : message);
  requestCommandUIUpdate();
}

QLabel* FrameWindow::indicatorPane(uint32_t id) const {
  if (id == ID_SEPARATOR) return messagePane_;
  const auto found = panes_.find(id);
  return found == panes_.end() ? nullptr : found->second;
}

void FrameWindow::SetMessageText(const QString& text) {
  if (messagePane_) messagePane_->setText(text);
}

QString FrameWindow::messageText() const { return messagePane_ ? messagePane_->text() : QString(); }

QString FrameWindow::GetMessageString(uint32_t id) const {
  const QString text = LoadString(id);
  const qsizetype newline = text.indexOf(u'\n');
  return newline >= 0 ? text.left(newline) : text;
}

QString FrameWindow::idleMessage() const {
  // The program's own text first, then the platform's.
  const QString text = LoadString(AFX_IDS_IDLEMESSAGE);
  // The test is for null, not for empty: a text that is present but empty still counts, and shows
  // nothing.
  return text.isNull() ? uitexts::text(uitexts::kIdleMessage) : text;
}

// --- command state ----------------------------------------------------------------------

void FrameWindow::updateAction(QAction* action) {
  const uint32_t id = commandIdOf(action);
  if (id == 0 || action->isSeparator()) return;
  CommandUI ui(id);
  OnCmdMsg(id, CmdMsg::Update, &ui);
  // A handler that set the state has the last word. If none did and autoMenuEnable_ is on, the
  // Probe asks whether somebody would take the command, and an item that nobody takes is greyed.
  if (ui.enabled()) {
    action->setEnabled(*ui.enabled());
  } else if (autoMenuEnable_) {
    action->setEnabled(OnCmdMsg(id, CmdMsg::Probe, nullptr));
  }
  if (ui.check()) {
    // Only a command that reports a check state becomes checkable; nonzero values count as
    // checked.
    action->setCheckable(true);
    action->setChecked(*ui.check() != 0);
  }
  if (ui.text()) action->setText(*ui.text());
}

void FrameWindow::updatePane(uint32_t id, QLabel* pane) {
  CommandUI ui(id);
  OnCmdMsg(id, CmdMsg::Update, &ui);
  if (ui.enabled()) pane->setEnabled(*ui.enabled());
  if (ui.text()) pane->setText(*ui.text());
}

void FrameWindow::collectActions(const QList<QAction*>& actions, std::vector<QAction*>& out) const {
  for (QAction* action : actions) {
    // An item with a submenu adds the submenu's commands and not itself, at any depth.
    if (QMenu* menu = action->menu())
      collectActions(menu->actions(), out);
    else if (commandIdOf(action) != 0)
      out.push_back(action);
  }
}

void FrameWindow::updateMenu(QMenu* menu) {
  if (!menu) return;
  std::vector<QAction*> actions;
  collectActions(menu->actions(), actions);
  for (QAction* action : actions) updateAction(action);
}

void FrameWindow::updateCommandUI() {
  // A refresh already queued would repeat this one; the cleared flag makes it do nothing.
  updatePending_ = false;
  std::vector<QAction*> actions;
  collectActions(menuBar()->actions(), actions);
  for (QToolBar* bar : findChildren<QToolBar*>()) collectActions(bar->actions(), actions);
  for (QAction* action : actions) updateAction(action);
  for (auto& [id, pane] : panes_) updatePane(id, pane);
}

void FrameWindow::updateShownCommandUI() {
  // Cleared before the handlers run, so a request made by one of them queues another pass.
  updatePending_ = false;
  std::vector<QAction*> actions;
  for (QToolBar* bar : findChildren<QToolBar*>()) collectActions(bar->actions(), actions);
  for (QAction* top : menuBar()->actions())
    if (QMenu* menu = top->menu(); menu && menu->isVisible()) collectActions(menu->actions(), actions);
  for (QAction* action : actions) updateAction(action);
  for (auto& [id, pane] : panes_) updatePane(id, pane);
}

void FrameWindow::requestCommandUIUpdate() {
  if (updatePending_) return;
  updatePending_ = true;
  // The zero timer fires once control is back in the event loop, so a burst of requests costs one
  // pass. With the frame as its context it cannot fire after the frame is destroyed.
  QTimer::singleShot(0, this, [this] {
    if (updatePending_) updateShownCommandUI();
  });
}

bool FrameWindow::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::FocusIn:
    case QEvent::WindowActivate:
      // Typing, clicks and focus changes may alter command states. Widgets of other windows, such
      // as dialogs, are left out.
      if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->window() == this)
        requestCommandUIUpdate();
      break;
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace platform
