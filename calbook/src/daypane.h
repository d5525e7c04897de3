#pragma once
// The Day pane (template 5300, pane 100): the day's heading over the day grid with the
// buttons Today, Edit and New below it, and on the right the date picker, the activity
// picker that switches between the address list and the to-do list, the category combo
// of the shown list, the two lists and the "Look up:" field. The side lists show the
// to-do and address modules' records (daypanelinks.cpp); without those modules they stay
// empty.
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>

#include "calbookpane.h"
#include "deskcore/ui/categorycombo.h"

class CActivityPicker;
class CAddressSideList;
class CComponentView;
class CDateHeader;
class CDatePicker;
class CDayWnd;
class CEventItem;
class CLookupEdit;
class CToDoListBox;
class QLabel;
class QPushButton;

namespace rectables {
class CAddressRecord;
class CAddressTable;
class CToDoRecord;
class CToDoTable;
}  // namespace rectables

// The category combo of the pane: it tells when its list opens and closes.
class CPaneCategoryCombo : public CCategoryCombo {
  Q_OBJECT
 public:
  using CCategoryCombo::CCategoryCombo;
  void showPopup() override;
  void hidePopup() override;

 signals:
  void droppedDown();
  // Sent after the choice, if any, was taken (the list closes first in Qt).
  void closedUp();
};

class CDayPane : public CCalbookPane {
 public:
  static constexpr uint32_t kTemplateId = 5300;
  // Controls.
  static constexpr int IDC_HEADER = 6016;
  static constexpr int IDC_TODAY = 6661;
  static constexpr int IDC_EDIT = 6679;
  static constexpr int IDC_NEW = 6019;
  static constexpr int IDC_DATEPICKER = 6647;
  static constexpr int IDC_ACTIVITY = 1088;
  static constexpr int IDC_CATEGORY = 6009;
  static constexpr int IDC_TODO_LIST = 6152;
  static constexpr int IDC_ADDRESS_LIST = 6153;
  static constexpr int IDC_LOOKUP_LABEL = 1090;
  static constexpr int IDC_LOOKUP = 1091;
  static constexpr int IDC_LOOKUP_NOTIFY = 1127;
  // Messages the pane takes.
  static constexpr uint32_t WM_SIDELIST_SETROW = 0x469;
  static constexpr int LBN_DBLCLK = 2;
  // Cursors of a side-list drag: to-do over the grid and elsewhere, address likewise.
  static constexpr unsigned kToDoOverGrid = 5176;
  static constexpr unsigned kToDoElsewhere = 5177;
  static constexpr unsigned kAddressOverGrid = 6800;
  static constexpr unsigned kAddressElsewhere = 6801;
  // GridDragFeedback's answers.
  static constexpr int kDragGoesOn = 1;
  static constexpr int kDroppedOnPicker = 3;
  static constexpr int kDroppedElsewhere = 5;

  CDayPane(QWidget* folder, CCalbookView* view);
  ~CDayPane() override;

  // --- the pane operations ----------------------------------------------------------
  void EndGridEdit() override;
  void RefreshPane(int reloadDate, int reloadSideList, int noUpdate) override;
  void ReloadPaneEvents() override;
  void GoToDate(int year, int month, int day, int reserved, int noUpdate) override;
  void GetDateRange(platform::TimeValue& first, platform::TimeValue& last) override;
  void NewEvent() override;
  void TypeNewEvent(QChar ch) override;
  void FocusGrid() override;
  void ForwardTimeChange() override;
  void RefreshToDoList();
  void FillCategoryCombo();

  // --- what the day grid asks -------------------------------------------------------
  int GridDragFeedback(QPoint* point, uint32_t mouseMessage, platform::TimeValue* dropDate);
  void EnableEditButton(bool enable);
  QPushButton* TodayButton() const { return m_pToday; }
  // True while the focus is passing from Today to the grid (Shift+Tab).
  bool FocusLeftToday() const;
  // A side-list drop's tracking ended (0: the event is not kept).
  void DroppedEventTracked(CEventItem* item, int result);

  // --- commands ---------------------------------------------------------------------
  void OnToday();
  void OnDateSelected(int year, int month, int day);
  void SwitchSideList(int sideList);
  void OnCategoryChosen();
  void OnCategoryCloseUp();

  // --- links to the to-do and address modules (daypanelinks.cpp) --------------------
  void StartAddressList();
  void StartToDoList();
  void RefreshAddressList();
  void OpenAddressModule();
  void OpenToDoModule();
  // WM_COMMAND 1127: the remembered address row becomes the list's selection.
  void OnAddressRowChanged();
  // WM_SIDELIST_SETROW: the linked view's current row.
  void SetLinkedRow(int list, int row);
  void BeginSideListDrag(int source, void* record);
  // The pointer's moves and release during a side-list drag (screen coordinates).
  void DragMouseMove(QPoint global);
  void DragButtonUp();
  void TrackDroppedRecord(int source, Qt::KeyboardModifiers flags, QPoint global);
  // True while the synchronisation manager runs a Vexlink operation.
  static bool VexlinkBusy();

  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

  // --- controls (for the view and the tests) ----------------------------------------
  CDayWnd* Grid() const { return m_pGrid; }
  CDateHeader* Header() const { return m_pHeader; }
  CDatePicker* DatePicker() const { return m_pDatePicker; }
  CActivityPicker* ActivityPicker() const { return m_pActivityPicker; }
  CPaneCategoryCombo* CategoryCombo() const { return m_pCombo; }
  CToDoListBox* ToDoList() const { return m_pToDoList; }
  CAddressSideList* AddressList() const { return m_pAddressList; }
  CLookupEdit* LookupEdit() const { return m_pLookup; }
  QLabel* LookupLabel() const { return m_pLookupLabel; }
  QPushButton* EditButton() const { return m_pEdit; }
  QPushButton* NewButton() const { return m_pNew; }
  CComponentView* ToDoView() const { return m_pToDoView; }
  CComponentView* AddressView() const { return m_pAddressView; }
  int AddressRow() const { return m_nAddressRow; }
  int ToDoRow() const { return m_nToDoRow; }
  bool IsDragging() const { return m_bDragging; }
  CEventItem* NewDroppedEvent() const { return m_pNewEvent; }
  // The cursor shown during a side-list drag (by its resource id; 0 for the arrow).
  unsigned DragCursor() const { return m_nDragCursor; }

  static void RegisterDayPane();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void InitPane();
  void Layout();
  void SetHeaderDate(platform::TimeValue date);
  void ShowDragCursor(unsigned id);
  rectables::CToDoTable* ToDoTable() const;
  rectables::CAddressTable* AddressTable() const;
  bool InArchive() const;
  void HandOverCategory(int category, bool addresses);
  void SelectAndSendToDoRow(int row);

  // Members in the pane's order.
  CDatePicker* m_pDatePicker = nullptr;
  CActivityPicker* m_pActivityPicker = nullptr;
  int m_bOverPicker = 0;
  int m_bComboClosed = 1;
  CComponentView* m_pToDoView = nullptr;
  rectables::CToDoRecord* m_pDraggedToDo = nullptr;
  rectables::CAddressRecord* m_pDraggedAddress = nullptr;
  CComponentView* m_pAddressView = nullptr;
  int m_nAddressRow = 0;
  int m_nToDoRow = 0;
  int m_nDragSource = 0;
  int m_bCreateOnMove = 0;
  QCursor m_savedCursor;
  QPointer<QWidget> m_pPreviousCapture;
  bool m_bDragging = false;
  CEventItem* m_pNewEvent = nullptr;
  // The event whose tracking runs (the pane forgets its new event when the drop lands).
  CEventItem* m_pTrackedEvent = nullptr;
  QPushButton* m_pNew = nullptr;
  QPushButton* m_pEdit = nullptr;
  QPushButton* m_pToday = nullptr;
  CPaneCategoryCombo* m_pCombo = nullptr;
  CToDoListBox* m_pToDoList = nullptr;
  QLabel* m_pLookupLabel = nullptr;
  CAddressSideList* m_pAddressList = nullptr;
  CLookupEdit* m_pLookup = nullptr;

  CDateHeader* m_pHeader = nullptr;
  CDayWnd* m_pGrid = nullptr;
  unsigned m_nDragCursor = 0;
  QPointer<QWidget> m_pFocusBefore;
  QPointer<QWidget> m_pFocusNow;
  QMetaObject::Connection m_focusWatch;
};
