#pragma once
// The calendar's view: the child window the desktop program shows while the Zizu Vore is
// the current module. It holds the folder with the Day, Week and Month panes (one shown
// at a time), routes the program's commands to the pane, the active time grid or its own
// handlers, answers the program's messages, merges its menu items into the main window's
// menus, keeps the view state in the calendar table and runs Purge Events.
#include <QPointer>
#include <QTimer>
#include <memory>

#include "deskcore/ui/componentview.h"
#include "printrange.h"

class CCalbookDoc;
class CCalbookPane;
class CalbookFolder;
class QMenu;

namespace rectables {
class CCalBkIterator;
class CCalBkRecord;
class CCalBkTable;
}  // namespace rectables

namespace calbook {
class CalbookFindDialog;
struct FindRequest;
}  // namespace calbook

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
  CCalbookPane* CurrentPane() const { return m_pPane.get(); }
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

  // --- find and go-to (calbookfind.cpp) ------------------------------------------------
  // Find (57636): opens the Zizu Vore Find dialog, or gives the open one the focus.
  void OnFind();
  // What the find dialog tells the view: the next match, or that it closes.
  void OnFindRequest(const calbook::FindRequest& request);
  // The next event, in start order, whose description or note holds the last search
  // text: 1 found (and shown), 2 none in a search from the first event, 3 none further.
  int FindNextEvent(int matchCase, int wholeWord, int restart);
  // The occurrence of a series to show: its first one that is no exception and not
  // before the day the search began, else its first one that is no exception; false
  // when it has none.
  bool GetShownOccurrence(const rectables::CCalBkRecord& record, platform::TimeValue& occurrence) const;
  // Brings the pane to the date (when it does not show it) and selects the event there.
  void ShowFoundEvent(const rectables::CCalBkRecord& record, platform::TimeValue date);
  void ResetGlobalFind() override;
  int GlobalFind(CGlobalFindInfo* info, const QString& text, int matchCase, int wholeWord) override;
  int GotoItem() override;
  calbook::CalbookFindDialog* FindDialog() const;

  // --- printing (calbookprint.cpp) -----------------------------------------------------
  // The print dialog gets the range section, copies 1.
  void CustomizePrintDlg(platform::PrintInfo& info) override;
  // Every occurrence of the chosen range, untimed events first among equal starts; 0
  // (message 6548, the dialog again) for a range that ends before it begins.
  int InitItemsToPrint(platform::PrintInfo* info) override;
  int TwoColumnPrintFormat() override;
  std::unique_ptr<CRecordPrintItem> GetRecordPrintItem(int index) override;
  std::unique_ptr<CPageHeader> GetPageHeader() override;
  std::unique_ptr<CPageFooter> GetPageFooter(int page) override;
  QString GetPrintRangeLabelForRec(int index, eBriefOption option) override;
  // The list in its columns, or one month page.
  void PrintRecords(QPainter* dc, CRect& area) override;
  // A month job goes on month by month (each month followed by its overflow list).
  void OnPrepareDC(QPainter& painter, platform::PrintInfo* info) override;
  // One day of a month page: its box, its number and the events that fit; the rest of
  // the day's events wait for the month's addendum (" more " in the corner).
  void PrintDayBox(QPainter* dc, const CRect& box, int printedMonth, int day, int month, int year);
  calbook::PrintRangeRecord& PrintRange() { return m_printRange; }
  const std::vector<calbook::PrintEntry>& PrintEntries() const { return m_printEntries; }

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

  std::unique_ptr<CCalbookPane> m_pPane;  // a child of the folder; goes before it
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

  // Find: the dialog while it is open, the search position and what the search began
  // with.
  void MakeFindIterator();
  void DropFindIterator();
  // Printing: the range, the entries and the state of a month job.
  void PrintMonthPage(QPainter* dc, CRect& area);
  calbook::PrintRangeRecord m_printRange;
  std::vector<calbook::PrintEntry> m_printEntries;
  QPointer<calbook::CPrintRangeSection> m_pRangeSection;
  std::vector<unsigned> m_printOverflow;
  int m_nPrintMonth = 1;
  int m_nPrintYear = 1970;
  int m_nEndYear = 1970;
  int m_bJobStart = 1;
  int m_bOutsideMonth = 0;
  int m_nSavedPosition = 0;
  size_t m_nSavedOrderSize = 0;
  int m_nMonthsLeft = 0;  // month pages still to print

  calbook::CalbookFindDialog* m_pFindDlg = nullptr;
  QPointer<QWidget> m_findWindow;
  std::unique_ptr<rectables::CCalBkIterator> m_pFindIter;
  std::unique_ptr<rectables::CCalBkRecord> m_pFindRecord;
  QString m_strLastFind;
  long m_nFindCount = 0;
  platform::TimeValue m_timeFindStart = 0;
  int m_bFindHidePrivate = 0;
};

namespace calbook {
// The purge cut-off for an age index (0 one week .. 3 four weeks) seen from today: the
// last second (23:59:59) of the calendar day 7 x (index + 1) days back, on 23- and
// 25-hour days too.
platform::TimeValue PurgeCutoff(platform::TimeValue today, int ageIndex);
// The purge of events that ended before the cut-off: single events that start on or
// before it, and series that have no occurrence left after it (from the first event to
// now); a series the tables cannot answer for stays.
// Each is marked for archiving when `archive`, else deleted. False when the table cannot
// be sorted (nothing is purged).
bool PurgeEventsBefore(rectables::CCalBkTable* table, platform::TimeValue cutoff, platform::TimeValue now,
                       bool archive);
}  // namespace calbook
