#pragma once
// The expense list of the expense view: one row per expense shown (date, type, currency
// symbol, amount, a private and a note icon), sorted by date or by type, with extended
// selection. Each row owns a record object of the document's table (none for a new
// expense not saved yet). Clicks on a row's note icon, type, currency or date edit it in
// place; a click on a selected row is held back until the button goes up so that the
// selection can be dragged onto a drag target of the view, which copies it to the
// clipboard. The list carries Cut, Copy, Paste, Delete and Select All for its rows.
//
// It reports to its owner (the expense view) with typed signals; those that the list
// posts (showCurrent, rowsRemoved, editCurrent, typeChar, and selChanged after an edit)
// arrive from the event loop.
#include <QListView>
#include <QPixmap>
#include <functional>
#include <memory>
#include <vector>

#include "expbook/expbook_export.h"
#include "platform/commands.h"

class CDragReceptacle;
class CExpenseDoc;
class COrvoComboBox;
class QMenu;
namespace rectables {
class CExpenseRecord;
}

namespace expbook {

class ExpenseListModel;

// What the list asks of the view it reports to.
class ExpenseListOwner {
 public:
  virtual ~ExpenseListOwner() = default;
  // Leaves details mode, saving the expense being edited; false when it could not be.
  virtual bool LeaveDetailsModeSaving() = 0;
  // The drag target under a point of the list (its own coordinates), or null.
  virtual CDragReceptacle* ReceptacleFromPoint(const QPoint& listPoint) = 0;
  // Redraws a drag target after its highlight changed.
  virtual void RedrawReceptacle(CDragReceptacle* target) = 0;
  // True when the point of the list lies inside the owner's client area.
  virtual bool IsInsideOwner(const QPoint& listPoint) = 0;
};

// Shows a popup menu and gives the command chosen, 0 for none. Tests put in their own.
using PopupRunner = std::function<uint32_t(QMenu& menu, const QPoint& globalPos)>;
EXPBOOK_EXPORT PopupRunner setPopupRunner(PopupRunner runner);
EXPBOOK_EXPORT uint32_t RunPopup(QMenu& menu, const QPoint& globalPos);

}  // namespace expbook

class EXPBOOK_EXPORT CExpenseListBox : public QListView, public platform::CommandTarget {
  Q_OBJECT
 public:
  static constexpr int kRowHeight = 20;
  static constexpr int kAmountWidth = 90;
  // Column codes of HitTestColumn.
  enum Column {
    kNoColumn = -1,
    kNoteColumn = 0,
    kAmountColumn = 1,
    kCurrencyColumn = 2,
    kTypeColumn = 3,
    kDateColumn = 4
  };

  explicit CExpenseListBox(QWidget* parent = nullptr);
  ~CExpenseListBox() override;

  void SetOwner(expbook::ExpenseListOwner* owner) { m_pOwner = owner; }

  // --- settings the view keeps here -------------------------------------------------
  int m_bActive = 1;                          // selected rows filled (1) or only framed
  COrvoComboBox* m_pCurrencyCombo = nullptr;  // the view's currency combo (item data index)
  COrvoComboBox* m_pTypeCombo = nullptr;      // the view's type combo (item data code)
  int m_nDistanceUnit = 0;                    // 0 miles, 1 kilometres
  int m_bShowCurrency = 1;
  int m_bIgnoreClick = 0;
  int m_bHidePrivate = 0;
  int m_nCategory = 16;  // 16 = All
  int m_nListBy = 0;     // 0 by date, 1 by type
  CExpenseDoc* m_pDoc = nullptr;

  // --- rows ------------------------------------------------------------------------
  int GetCount() const;
  // The row's record, null for a new expense not saved yet or a row out of range.
  rectables::CExpenseRecord* GetRecord(int row) const;
  // Inserts a row at `row` (-1: at the end), without sorting; gives its row.
  int InsertRow(int row, std::unique_ptr<rectables::CExpenseRecord> record);
  // Adds a record where it sorts; gives its row.
  int AddSorted(std::unique_ptr<rectables::CExpenseRecord> record);
  // Gives a row a record (a new expense that was saved).
  void SetRecord(int row, std::unique_ptr<rectables::CExpenseRecord> record);
  // Removes a row and hands its record over.
  std::unique_ptr<rectables::CExpenseRecord> TakeRow(int row);
  void DeleteRow(int row);
  void ResetContent();
  void InvalidateRow(int row);

  void FillList(CExpenseDoc* doc, bool redraw);
  void RefillList(CExpenseDoc* doc, bool redraw);
  bool IsRecordShown(const rectables::CExpenseRecord& record) const;
  bool IsInSortPosition(int row) const;
  int GetNewRecordRow() const { return 0; }
  void SetActive(int active);
  int CompareRecords(const rectables::CExpenseRecord* a, const rectables::CExpenseRecord* b) const;
  // The text line of a record for the clipboard.
  QString GetRecordText(const rectables::CExpenseRecord& record) const;

  // --- selection in the list box's terms ---------------------------------------------
  std::vector<int> GetSelectedRows() const;
  int GetSelCount() const;
  bool GetSel(int row) const;
  void SetSel(int row, bool select);
  void SelectAllRows();
  void DeselectAll();
  int GetCaretIndex() const;
  void SetCaretIndex(int row);
  int GetAnchorIndex() const { return m_nAnchor; }
  void SetAnchorIndex(int row) { m_nAnchor = row; }
  int GetTopIndex() const;
  void SetTopIndex(int row);
  QRect GetItemRect(int row) const;
  // The number of whole rows the list shows.
  int VisibleRows() const;
  int RowFromPoint(const QPoint& point) const;

  // --- columns ---------------------------------------------------------------------
  void CalcColumns();
  int HitTestColumn(const QPoint& point) const;
  struct Columns {
    int dateWidth = 0;
    int typeX = 0;
    int typeWidth = 0;
    int currencyStart = 0;  // m_xStartCategoryCol
    int amountStart = 0;    // m_xStartAmountCol
    int iconStart = 0;
    int currencyWidth = 0;
  };
  const Columns& columns() const { return m_cols; }
  // Draws one row (the list's delegate calls it).
  void DrawRow(QPainter* painter, const QRect& rect, int row, bool selected) const;

  // --- clicks and commands ---------------------------------------------------------
  void SelectRowOnClick(int row, Qt::KeyboardModifiers keys, bool rightButton);
  void CopySelected();
  void CutSelected();
  void PasteRecords();
  void DeleteSelected(bool ask);
  // True when the clipboard holds an expense block.
  static bool ClipboardHasExpenses();
  int GetEditRow() const { return m_nEditRow; }
  bool IsDragging() const { return m_bDragging; }

  // The icons, the red of their background shown in the window colour.
  void LoadIcons();

 signals:
  void showCurrent();              // posted: the current record changed
  void rowsRemoved();              // posted
  void selChanged();               // sent after clicks, posted after edits
  void editCurrent();              // posted: a row was double-clicked
  void typeChar(QChar character);  // posted

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void registerCommands();
  void postSignal(void (CExpenseListBox::*signal)());
  void leftButtonDown(QMouseEvent* event);
  void leftButtonUp(QMouseEvent* event);
  void rightButtonDown(QMouseEvent* event);
  void rightButtonUp(QMouseEvent* event);
  void updateDropFeedback(const QPoint& point);
  void setDropTarget(CDragReceptacle* target);
  void editNote(int row);
  void showCurrencyMenu(int row, const QPoint& at);
  void showTypeMenu(int row, const QPoint& at);
  void showContextMenu(const QPoint& globalPos);
  void OnCurrencyChosen(int entry);
  void OnTypeChosen(int type);
  void OnDateEdit();
  // Removes the edited row and adds its record again where it sorts, selected.
  void ResortEditedRow();
  QPoint menuPoint(int row, int x) const;

  expbook::ExpenseListModel* m_pModel;
  expbook::ExpenseListOwner* m_pOwner = nullptr;
  Columns m_cols;
  QPixmap m_bmpNote, m_bmpPrivate;
  int m_nAnchor = -1;

  // Mouse state.
  int m_nDownRow = -1;
  int m_nDownColumn = kNoColumn;
  int m_nDragRow = -1;
  Qt::KeyboardModifiers m_downKeys;
  bool m_bDragging = false;
  bool m_bPendingClick = false;
  bool m_bMayDrag = false;
  bool m_bCaptured = false;
  bool m_bRightDown = false;
  int m_nEditRow = -1;
  CDragReceptacle* m_pDropTarget = nullptr;
  // Clipboard flags.
  bool m_bCutInProgress = false;
  bool m_bContextMenu = false;
};
