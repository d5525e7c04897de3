#pragma once
// The expense view: the expense list with its category filter on the left, the details
// pane of the current expense on the right, a splitter bar between them and a strip of
// drag targets under the pane. Built in code with the ids of form 18006. While it is the
// active view it merges the module's menu items into the desktop program's menus.
//
// Two modes decide where the keyboard works: list mode, and details mode while an
// expense is edited in the pane. An expense exists in the table only after its first
// save; until then its list row holds no record.
#include <QPointer>
#include <QString>
#include <memory>

#include "deskcore/ui/componentview.h"
#include "deskcore/ui/dragtargets.h"
#include "expbook/expbook_export.h"
#include "expbook/expenselist.h"
#include "expbook/printoptions.h"

class CAmountEdit;
class CCategoryCombo;
class CCustomCheck;
class CEditDate;
class CExpenseDoc;
class COrvoBitmapButton;
class COrvoComboBox;
class COrvoEdit;
class COrvoFindReplaceDlg;
class QLabel;
class QPushButton;
class QRubberBand;
namespace rectables {
class CExpenseRecord;
class CExpenseTable;
}  // namespace rectables
namespace expbook {
class ExpenseReport;
}  // namespace expbook

// Messages of the list to the view, and of the view to itself.
inline constexpr uint32_t WM_EXPLIST_SHOWCURRENT = 0x5F5;
inline constexpr uint32_t WM_EXPLIST_ROWSREMOVED = 0x5F6;
inline constexpr uint32_t WM_EXPLIST_SELCHANGED = 0x5F7;
inline constexpr uint32_t WM_EXPLIST_EDITCURRENT = 0x5F8;
inline constexpr uint32_t WM_EXPLIST_TYPECHAR = 0x5FA;
inline constexpr uint32_t WM_EXPVIEW_FOCUSFIELD = 0x9D5;
inline constexpr uint32_t WM_EXPVIEW_DROPCATEGORY = 0x9E7;
inline constexpr uint32_t WM_DESK_SHOWPRIVATE = 0xBEBF;

class EXPBOOK_EXPORT CExpenseView : public CComponentView, public expbook::ExpenseListOwner {
  Q_OBJECT
 public:
  // Control ids of form 18006.
  enum ControlId : int {
    IDC_TITLE = 18178,
    IDC_SHOW_CATEGORY = 18179,
    IDC_LIST = 18180,
    IDC_DETAILS_CATEGORY = 18181,
    IDC_NEW = 18182,
    IDC_SHOW = 18183,
    IDC_DRAG_TO = 18184,
    IDC_CATEGORY_LABEL = 18185,
    IDC_AMOUNT_LABEL = 18186,
    IDC_CURRENCY = 18187,
    IDC_AMOUNT = 18188,
    IDC_TYPE_LABEL = 18189,
    IDC_TYPE = 18190,
    IDC_DATE_LABEL = 18191,
    IDC_DATE = 18192,
    IDC_WEEKDAY = 18193,
    IDC_DATE_BUTTON = 18194,
    IDC_PAYMENT_LABEL = 18195,
    IDC_PAYMENT = 18196,
    IDC_VENDOR_LABEL = 18197,
    IDC_VENDOR = 18198,
    IDC_CITY_LABEL = 18199,
    IDC_CITY = 18200,
    IDC_ATTENDEES_LABEL = 18201,
    IDC_ATTENDEES = 18202,
    IDC_ATTENDEES_BUTTON = 18203,
    IDC_NOTE_LABEL = 18204,
    IDC_NOTE = 18205,
    IDC_NOTE_BUTTON = 18206,
    IDC_PRIVATE_LABEL = 18207,
    IDC_PRIVATE = 18208,
    IDC_APPLY = 18209,
    IDC_DISTANCE = 9140,
  };

  explicit CExpenseView(QWidget* parent = nullptr);
  ~CExpenseView() override;

  CExpenseDoc* GetDocument() const;
  CExpenseListBox* List() const { return m_list; }

  // --- the platform view and the component view --------------------------------------
  void OnInitialUpdate() override;
  void OnUpdate(platform::DocumentView* sender, platform::LPARAM hint, platform::HintObject* object) override;
  void OnActivateView(bool activate, platform::View* activateView, platform::View* deactiveView) override;
  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
  void ResetGlobalFind() override;
  int GlobalFind(CGlobalFindInfo* info, const QString& text, int matchCase, int wholeWords) override;
  int GotoItem() override;
  void SystemParametersChanged() override;

  // --- what the list asks -----------------------------------------------------------
  bool LeaveDetailsModeSaving() override;
  CDragReceptacle* ReceptacleFromPoint(const QPoint& listPoint) override;
  void RedrawReceptacle(CDragReceptacle* target) override;
  bool IsInsideOwner(const QPoint& listPoint) override;

  // --- the details pane -------------------------------------------------------------
  void FillDetails(int row);
  void ClearDetails();
  void NewExpense();
  // 0 when the expense could not be saved (an invalid date, or the table refused a new
  // expense: the person is told and the pane keeps the entry); 1 otherwise. Quiet: the
  // message is shown once the event loop runs again (nothing may wait on the person).
  int SaveDetails(bool quiet = false);
  int ValidateDetailsDate();
  void ApplyDetails();
  void EnterDetailsMode();
  void LeaveDetailsMode();
  void EnsureDetailsMode();
  void SyncCurrentRow();
  void ShowRow(int row);
  int GetCurrentRow() const { return m_nCurrentRow; }
  bool IsDetailsMode() const { return m_bDetailsMode; }
  bool IsDirty() const { return m_bDirty; }

  // --- find -------------------------------------------------------------------------
  int MatchRecord(const rectables::CExpenseRecord& record, const QString& text, int matchCase, int wholeWords,
                  int start);
  int FindInList(int matchCase, int wholeWords, int newSearch);
  int FindInOtherCategories(int matchCase, int wholeWords);
  int GetFindField() const { return m_nFindField; }

  // --- categories, currencies and show settings --------------------------------------
  void OnCategoryChange();
  void OnDetailsCategoryChange();
  void OnEditCategories();
  void FillCurrencyCombo(bool withCountries);
  void OnEditCurrencies();
  void OnShowOptions();
  void ApplyTableSettings();
  int GetCategory() const;
  // Whether the list waits to be filled from the table (the view was hidden when the table
  // was shown to it); it is filled when the view is shown or anything asks for its rows.
  bool IsListPending() const { return m_bListPending; }
  // Whether the form waits to be laid out (it was hidden when its data came): it is laid
  // out when it is shown.
  bool IsLayoutPending() const { return m_bLayoutPending; }

  // --- import and export ------------------------------------------------------------
  // Hint 102: appends the imported records that are neither deleted nor archived to the
  // table and shows them selected.
  void MergeImported(rectables::CExpenseTable* imported);
  // Hint 103: copies the selected rows' expenses into the export table.
  void CollectSelected(rectables::CExpenseTable* target);
  // Export is enabled for a table with a record that is not archived and may be shown.
  bool CanExport() const;

  // --- printing ---------------------------------------------------------------------
  void CustomizePrintDlg(platform::PrintInfo& info) override;
  int InitItemsToPrint(platform::PrintInfo* info) override;
  int TwoColumnPrintFormat() override;
  std::unique_ptr<CRecordPrintItem> GetRecordPrintItem(int index) override;
  std::unique_ptr<CPageHeader> GetPageHeader() override;
  void OnBeginPrinting(QPainter& painter, platform::PrintInfo& info) override;
  void OnPrepareDC(QPainter& painter, platform::PrintInfo* info) override;
  // The print options; they persist between print jobs.
  ExpensePrintOptions m_printOptions;
  // The report of the job under way (null before the first).
  const expbook::ExpenseReport* Report() const { return m_report.get(); }

  // --- layout -----------------------------------------------------------------------
  void RecalcLayout();
  int GetSplitterPos() const { return m_nSplitterPos; }
  int VisibleTargets() const { return m_nVisibleTargets; }
  CDragManager& DragManager() { return m_dragManager; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class ExpenseViewCommands;
  void createControls();
  void registerCommands();
  void connectControls();
  void firstInitialUpdate();
  void loadButtonBitmaps();
  QLabel* makeLabel(int id, uint32_t text);
  void mergeMenus(bool activate);
  void tableGoing();
  bool hasTable() const;
  // Fills the list from the table, first row current, when it waits to be filled.
  void ensureListFilled();

  // Details pane helpers.
  void UpdateData(bool save);
  void applyTypeRule(bool distance);
  void fillTypeCombo();
  void fillPaymentCombo();
  void refillPayment();
  void setDateTexts(platform::TimeValue time);
  void scrollToFirstText(COrvoEdit* edit);
  void showDateMessage(bool quiet);
  void resetDate();
  void clampAndShow();
  void OnDayPicker();
  void OnTextEditor(bool note);
  void OnTypeChange();
  void OnCurrencyChange();
  void OnDateKillFocus();
  void EditCurrentRow();
  void RowsRemoved();
  void TypeChar(QChar c);
  int typeRowOf(int type) const;
  int paymentRowOf(int payment) const;
  int currentTypeCode() const;

  // Commands.
  void OnEditCommand(uint32_t id);
  void UpdateEditCommand(platform::CommandUI& ui);
  void OnUndo();
  void OnFind();
  void OnFindReplace();
  QWidget* focusedTextField(bool editCommandsOnly) const;
  void clickListSide();
  void clickDetailsSide(const QPoint& point);
  void OnTargetDoubleClick(CDragReceptacle* target);

  // Categories.
  struct CategoryDialogResult {
    bool shown = false;
    int selected = 0xFFFF;
    bool deleted = false;
    bool renamed = false;
  };
  CategoryDialogResult RunCategoryDialog();
  void refillCategoryCombos();
  // The distance edit shows the symbol of the distance unit.
  void showDistanceUnit();
  void OnShowCategoryDropDown(bool open);
  void OnDetailsCategoryDropDown(bool open);

  // Layout.
  void placeDragTargets(int p, int w, int h, int detailsBottom);
  QRect splitterBand(int x) const;

  // Controls.
  QLabel* m_title = nullptr;
  CCategoryCombo* m_showCategory = nullptr;
  CExpenseListBox* m_list = nullptr;
  QPushButton* m_btnNew = nullptr;
  QPushButton* m_btnShow = nullptr;
  QLabel* m_lblDragTo = nullptr;
  QLabel* m_lblCategory = nullptr;
  CCategoryCombo* m_detailsCategory = nullptr;
  QLabel* m_lblAmount = nullptr;
  COrvoComboBox* m_currency = nullptr;
  COrvoEdit* m_distance = nullptr;
  CAmountEdit* m_amount = nullptr;
  QLabel* m_lblType = nullptr;
  COrvoComboBox* m_type = nullptr;
  QLabel* m_lblDate = nullptr;
  CEditDate* m_date = nullptr;
  COrvoEdit* m_weekday = nullptr;
  COrvoBitmapButton* m_btnDate = nullptr;
  QLabel* m_lblPayment = nullptr;
  COrvoComboBox* m_payment = nullptr;
  QLabel* m_lblVendor = nullptr;
  COrvoEdit* m_vendor = nullptr;
  QLabel* m_lblCity = nullptr;
  COrvoEdit* m_city = nullptr;
  QLabel* m_lblAttendees = nullptr;
  COrvoEdit* m_attendees = nullptr;
  COrvoBitmapButton* m_btnAttendees = nullptr;
  QLabel* m_lblNote = nullptr;
  COrvoEdit* m_note = nullptr;
  COrvoBitmapButton* m_btnNote = nullptr;
  QLabel* m_lblPrivate = nullptr;
  CCustomCheck* m_private = nullptr;
  QPushButton* m_btnApply = nullptr;
  QRubberBand* m_splitterBand = nullptr;

  // The edit buffer.
  int m_nCurrency = -1;
  int m_nTypeRow = -1;
  int m_nPaymentRow = -1;
  QString m_strAmount, m_strDate, m_strWeekday, m_strVendor, m_strCity, m_strAttendees, m_strNote;
  int m_bPrivate = 0;
  // The stored amount the field was filled with: an unchanged field saves it unchanged.
  QString m_strFilledAmount;

  // View state.
  bool m_bFirstInit = true;
  bool m_bListPending = false;
  bool m_bLayoutPending = false;
  bool m_bButtonBitmapsPending = true;
  bool m_bFirstActivation = true;
  bool m_bDirty = false;
  int m_nCurrentRow = -1;
  bool m_bDetailsMode = false;
  bool m_bPrivateFocus = false;
  bool m_bComboGuard = true;
  int m_nDetailsCategory = 0;
  bool m_bDeletedCategory = false;
  int m_nSplitterPos = 0;
  bool m_bSplitterDrag = false;
  bool m_bCurrencyControls = false;
  int m_nVisibleTargets = 0;
  QRect m_rcListSide, m_rcDetailsSide;
  bool m_bTypeIsDistance = false;
  // Whether the payment list is filled (every type but a distance has payments). Kept
  // here, never read from the combo: the program disables its whole window while it loads.
  bool m_bPaymentFilled = false;

  // Find state.
  QPointer<COrvoFindReplaceDlg> m_pFindDlg;
  int m_nFindField = IDC_AMOUNT;
  QString m_strFindText;
  int m_nFindStartCategory = 16;

  CDragManager m_dragManager;

  // Printing.
  std::unique_ptr<expbook::ExpenseReport> m_report;
  std::vector<int> m_printRows;
  QFont m_reportFont, m_reportBoldFont;
  int m_nWeekStart = 0;
  bool m_bRateBlockPlaced = false;
  QPointer<QWidget> m_pOptionsPage;  // the expense page of the open print dialog
};
