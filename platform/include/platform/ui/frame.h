#pragma once
// The main frame: a QMainWindow whose client area shows one view at a time, with
// control bars (toolbars, a launcher bar: QToolBars of the window), a status bar of
// indicator panes, menus and accelerators that carry command ids.
//
// Every menu item and toolbar button made here is an action carrying its command id.
// Choosing it runs the command through ExecuteCommand: the update handler is asked
// first (a disabled command is not run), then the command goes along the route active
// view -> its document -> the frame -> the application. The update handlers are run for
// a menu when it opens, and for the toolbars and status panes soon after the user did
// something (or when requestCommandUIUpdate is called).
//
// The frame follows its active document: when the document's modified flag turns, the
// window's modified mark and the command states follow at once; when its title changes,
// OnUpdateFrameTitle runs.
#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/commands.h"
#include "platform/messages.h"
#include "platform/ui/platform_ui_export.h"
#include "platform/ui/view.h"

class QLabel;
class QStackedWidget;

namespace platform {

class Document;

class PLATFORM_UI_EXPORT FrameWindow : public QMainWindow, public CommandTarget, public MessageTarget {
 public:
  explicit FrameWindow(QWidget* parent = nullptr);
  ~FrameWindow() override;

  // --- views ------------------------------------------------------------------------
  // Puts a view into the client area, hidden until it is made active.
  void addView(View* view);
  View* GetActiveView() const { return activeView_; }
  // Shows `view` and hides the previous one; with notify, both hear OnActivateView.
  void SetActiveView(View* view, bool notify = true);
  Document* GetActiveDocument() const;
  QStackedWidget* clientArea() const { return client_; }
  // The active document's title changed, or another view became active. The base shows
  // "<title> - <application caption>" with the modified mark, when the document has a
  // title; otherwise the window keeps the title it has.
  virtual void OnUpdateFrameTitle();

  // --- commands ---------------------------------------------------------------------
  // Runs a command as a menu item or accelerator does. True when it was taken (run, or
  // dropped because it is disabled).
  bool ExecuteCommand(uint32_t id);
  // The route: active view (and its document), this frame, the application.
  bool OnCmdMsg(uint32_t id, CmdMsg kind, CommandUI* ui) override;
  // WM_COMMAND arrives here: the command id is the low word of wParam, lParam is
  // non-zero when a control sent it. The base runs ExecuteCommand.
  virtual bool OnCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(uint32_t msg, WPARAM wParam, LPARAM lParam) override;
  // On (the default): a menu item or button whose command has no handler anywhere on
  // the route is disabled. Off: it stays enabled unless an update handler disables it.
  void setAutoMenuEnable(bool on) { autoMenuEnable_ = on; }
  bool autoMenuEnable() const { return autoMenuEnable_; }

  // --- menus, buttons, accelerators -------------------------------------------------
  static uint32_t commandIdOf(const QAction* action);  // 0 when it carries none
  // An action for a command id: text may hold "\t" and the key text after it.
  QAction* makeCommandAction(const QString& text, uint32_t id, QObject* parent = nullptr);
  QMenu* addMenu(const QString& title);  // on the menu bar; updated when it opens
  QMenu* subMenu(int position) const;    // the menu bar's menu at a position, or null
  QAction* addCommand(QMenu* menu, const QString& text, uint32_t id);
  // Inserts before the item at `position` (appends when past the end).
  QAction* insertCommand(QMenu* menu, int position, const QString& text, uint32_t id);
  QAction* insertSeparator(QMenu* menu, int position);
  QAction* findCommand(const QMenu* menu, uint32_t id) const;
  int commandPosition(const QMenu* menu, uint32_t id) const;  // -1 when absent
  bool removeCommand(QMenu* menu, uint32_t id);
  // A toolbar button; its tool tip defaults to the command's string after "\n".
  QAction* addToolbarCommand(QToolBar* bar, uint32_t id, const QIcon& icon, const QString& tip = {});
  void addAccelerator(const QKeySequence& keys, uint32_t id);

  // --- status bar -------------------------------------------------------------------
  // The panes: ID_SEPARATOR is the stretching message pane (the first); every other id
  // is a pane as wide as its string, whose text comes from the id's update handler.
  void setIndicators(const std::vector<uint32_t>& ids);
  std::vector<uint32_t> indicators() const { return indicatorIds_; }
  QLabel* indicatorPane(uint32_t id) const;
  void SetMessageText(const QString& text);
  QString messageText() const;
  // The prompt shown while a command is under the mouse: its string up to "\n".
  virtual QString GetMessageString(uint32_t id) const;
  // AFX_IDS_IDLEMESSAGE ("Ready"), shown when no prompt is.
  QString idleMessage() const;

  // --- command state ----------------------------------------------------------------
  // Every element now: the menus' items, the toolbars' buttons and the status panes.
  void updateCommandUI();
  // Soon, once the event loop runs: what is on screen (the toolbars, the status panes and
  // a menu that is open); a closed menu is brought up to date when it opens.
  void requestCommandUIUpdate();
  void updateMenu(QMenu* menu);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void followActiveDocument();
  void showModifiedMark();
  void updateShownCommandUI();
  void updateAction(QAction* action);
  void updatePane(uint32_t id, QLabel* pane);
  void collectActions(const QList<QAction*>& actions, std::vector<QAction*>& out) const;

  QStackedWidget* client_ = nullptr;
  QPointer<View> activeView_;
  QPointer<Document> followedDocument_;
  std::vector<QMetaObject::Connection> documentConnections_;
  bool autoMenuEnable_ = true;
  bool updatePending_ = false;
  std::vector<uint32_t> indicatorIds_;
  QLabel* messagePane_ = nullptr;
  std::map<uint32_t, QLabel*> panes_;
};

}  // namespace platform
