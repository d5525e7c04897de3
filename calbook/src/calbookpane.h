#pragma once
// What the view and the time grids use of the panes and of the folder that holds them:
// the pane base with the operations they call and what every pane does alike (new
// events through the Edit Event dialog, keys, help), the folder's interface, and the
// factory that makes a pane by its id (100 Day, 101 Week, 102 Month). Until a factory is
// registered for an id, the view shows no pane for it.
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "deskcore/rect.h"
#include "platform/localtime.h"
#include "platform/messages.h"

class CCalbookView;

// Pane ids (the folder's tab ids).
inline constexpr int kDayPaneId = 100;
inline constexpr int kWeekPaneId = 101;
inline constexpr int kMonthPaneId = 102;
// The help topic of every pane: the one of the view's template 5131.
inline constexpr uint32_t kPaneHelpContext = 0x2140B;

// A pane is a form of the folder built in code from its template: Enter and Escape
// never end it, the main window's accelerators see keys first (Qt's shortcuts do), and
// F1 or the program's help request opens the view's help topic.
class CCalbookPane : public QWidget, public platform::MessageTarget {
 public:
  // Made as a child of the folder for the view; the hide-private flag follows the
  // desktop options' "show private records".
  CCalbookPane(QWidget* folder, CCalbookView* view);
  ~CCalbookPane() override;

  // The template's dialog units in pixels for the pane's font (the forms' "MS Sans
  // Serif" 8).
  QRect DialogRect(int x, int y, int cx, int cy) const;

  // Finishes any in-place edit of the pane's grid.
  virtual void EndGridEdit() {}
  virtual void RefreshPane(int reloadDate, int reloadSideList, int noUpdate);
  virtual void ReloadPaneEvents() {}
  virtual void GoToDate(int year, int month, int day, int reserved, int noUpdate);
  // The first and last moments the pane shows.
  virtual void GetDateRange(platform::TimeValue& first, platform::TimeValue& last);
  // A new event through the Edit Event dialog on the view's current date: the alarm
  // preset of the desktop options, not private. On OK with a description the event is
  // stored; the pane reloads its events when it shows the event's day, else goes there.
  virtual void NewEvent();
  // The same with the typed character as the description (the caret after it).
  virtual void NewEventFromKey(QChar ch);
  virtual void GoPrevious() {}
  virtual void GoNext() {}
  // A printable character typed into the pane's grid (the Day and Week panes make a new
  // event with it).
  virtual void TypeNewEvent(QChar ch);
  virtual void FocusGrid() {}
  // The Month pane shows the month of a date.
  virtual void ShowMonthOf(int year, int month, int day);
  // The Day pane passes a clock change to its date picker.
  virtual void ForwardTimeChange() {}

  CCalbookView* View() const { return m_pView; }

  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

  int m_bHidePrivate = 0;
  int m_nSideList = 1;  // the Day pane's side list: 0 addresses, 1 to-dos

 protected:
  void keyPressEvent(QKeyEvent* event) override;

  CCalbookView* m_pView;

 private:
  void NewEventWith(const QChar* ch);
};

// The folder control of the view (control 6014) as the view uses it.
class CalbookFolder {
 public:
  virtual ~CalbookFolder();
  virtual QWidget* FolderWidget() = 0;
  // Non-zero once the tabs exist.
  virtual int IsSetUp() const = 0;
  virtual void SetTabLayout(int layout) = 0;
  // Non-zero when the font could be made.
  virtual int SetTabFont(int height, int width, int weight, const QString& face) = 0;
  virtual void AddTab(int id, const QString& text) = 0;
  // The selected tab's id, -1 when none is selected.
  virtual int SelectedTab() const = 0;
  // Selects the tab (and so the pane) with the id; nothing when no tab has it.
  virtual void SelectPane(int id) = 0;
  virtual void Resize(int type, int cx, int cy) = 0;
  virtual CRect PaneRect() const = 0;
};

// Makes the pane of an id as a child of the folder for the view; null when it cannot.
using PaneFactory = std::function<std::unique_ptr<CCalbookPane>(QWidget* folder, CCalbookView* view)>;
// Registers (or, with an empty factory, removes) the factory of a pane id.
void RegisterPaneFactory(int paneId, PaneFactory factory);
// A new pane of the id, or null when none can be made.
std::unique_ptr<CCalbookPane> CreatePane(int paneId, QWidget* folder, CCalbookView* view);
