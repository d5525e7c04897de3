#pragma once
// The calendar's view: the child window the desktop program shows while the Zizu Vore is
// the current module. It holds the folder with the Day, Week and Month panes (one shown
// at a time), routes the program's commands to the pane, the active time grid or its own
// handlers, answers the program's messages, merges its menu items into the main window's
// menus, keeps the view state in the calendar table and runs Purge Events.
#include <QTimer>
#include <memory>

#include "deskcore/ui/componentview.h"

class CCalbookDoc;
class CCalbookPane;
class CalbookFolder;
class QMenu;

namespace rectables {
class CCalBkTable;
}

// Messages the view answers.
inline constexpr uint32_t WM_FOLDER_SELECT = 0x1D63;
inline constexpr uint32_t WM_FOLDER_TODAY = 0x1D65;
inline constexpr uint32_t WM_DESK_SHOWPRIVATE = 0xBEBF;
inline constexpr uint32_t WM_DESK_TODOLINK = 0xBEBE;
// Commands of the view.
inline constexpr uint32_t ID_CALBOOK_FIND = 57636;
inline constexpr uint32_t ID_PURGE_EVENTS = 6685;
inline constexpr uint32_t ID_EDIT_SELECT_ALL = 32901;
inline constexpr uint32_t ID_EDIT_CATEGORIES = 32903;
inline constexpr uint32_t ID_NEW_ITEM = 32923;
inline constexpr uint32_t ID_VIEW_DAY = 32924;
inline constexpr uint32_t ID_VIEW_WEEK = 32925;
inline constexpr uint32_t ID_VIEW_MONTH = 32926;
inline constexpr uint32_t ID_INDICATOR_DATE = 32927;
// The folder control of the form.
inline constexpr int kFolderControlId = 6014;

class CCalbookView : public CComponentView {
 public:
  static constexpr uint32_t kTemplateId = 5131;
  static constexpr uint32_t kModuleMenuId = 5150;
  static constexpr int kTimerPeriodMs = 3000;

  explicit CCalbookView(QWidget* parent = nullptr);
  ~CCalbookView() override;

  CCalbookDoc* GetDocument() const;
  rectables::CCalBkTable* GetTable() const;

  void OnInitialUpdate() override;
  void OnActivateView(bool activate, platform::View* activateView, platform::View* deactiveView) override;
  void OnUpdate(platform::DocumentView* sender, platform::LPARAM hint,
                platform::HintObject* hintObject) override;
  void SystemParametersChanged() override;
  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
  // The system clock was changed (the desktop program calls it).
  void OnTimeChange();

  // The pane shown (null without one), its id (-1 before the first choice) and the folder.
  CCalbookPane* CurrentPane() const { return m_pPane; }
  int CurrentPaneId() const { return m_nPaneId; }
  CalbookFolder* Folder() const { return m_pFolder; }
  // Replaces the pane with the one of the id; another id leaves the view without one.
  void SwitchPane(int paneId);
  // The date the panes show (a local midnight, or the time of day Today stored).
  platform::TimeValue CurrentDate() const { return m_timeCurrent; }
  void SetCurrentDate(platform::TimeValue date) { m_timeCurrent = date; }
  // A printable character typed into a time grid: the Day or Week pane makes an event.
  void TypeCharacter(QChar ch);
  // Purge Events.
  void OnPurgeEvents();
  void ShowToday();
  int ToDoCategory() const { return m_nToDoCategory; }
  void SetToDoCategory(int category) { m_nToDoCategory = category; }
  int AddressCategory() const { return m_nAddressCategory; }
  void SetAddressCategory(int category) { m_nAddressCategory = category; }
  bool TimerRunning() const { return m_timer.isActive(); }
  bool Reactivated() const { return m_bReactivated; }
  void ClearReactivated() { m_bReactivated = false; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  void RegisterCommands();
  void PlacePane();
  void LoadViewState();
  void MergeMenus(bool add);
  bool EditorShown() const;
  bool TableLoaded() const;

  CCalbookPane* m_pPane = nullptr;
  platform::TimeValue m_timeCurrent;
  int m_nPaneId = -1;
  int m_nToDoCategory = 16;
  int m_nAddressCategory = 16;
  bool m_bReactivated = false;
  platform::TimeValue m_timeChanged = 0;
  QTimer m_timer;
  QWidget* m_pFolderWidget = nullptr;
  CalbookFolder* m_pFolder = nullptr;
  // Menu 5150: its File, Edit and Tools parts while they are merged.
  std::unique_ptr<QMenu> m_pFileItems, m_pEditItems, m_pToolsItems;
};

namespace calbook {
// The purge of events that ended before the cut-off: single events that start on or
// before it, and series that have no occurrence after it (from the first event to now).
// Each is marked for archiving when `archive`, else deleted. False when the table cannot
// be sorted (nothing is purged).
bool PurgeEventsBefore(rectables::CCalBkTable* table, platform::TimeValue cutoff, platform::TimeValue now,
                       bool archive);
}  // namespace calbook
