#pragma once
// The Day pane's to-do list (control 6152): the to-do module's items, one row each with a
// check box, the priority, the description's first line, the due date and marks for
// private items, notes and overdue items. Ticking an item off, changing its priority or
// due date through the menus and editing its note change the borrowed table at once;
// dragging an item out hands it to the pane. The display settings follow the to-do
// module's own, copied in by the pane before every fill.
#include <QColor>
#include <QPixmap>
#include <QTimer>

#include "platform/localtime.h"
#include "sidelistbox.h"

class CCalbookView;
class CCategoryCombo;
class QMenu;

namespace rectables {
class CToDoRecord;
class CToDoTable;
}  // namespace rectables

class CToDoListBox : public CSideListBox {
  Q_OBJECT
 public:
  static constexpr int kControlId = 6152;
  static constexpr int kRowHeight = 20;
  // Menus and their commands.
  static constexpr uint32_t kPriorityMenu = 6750;
  static constexpr uint32_t kDateMenu = 6751;
  static constexpr int ID_DUE_TODAY = 6752;
  static constexpr int ID_DUE_TOMORROW = 6753;
  static constexpr int ID_DUE_WEEK_LATER = 6754;
  static constexpr int ID_DUE_NO_DATE = 6755;
  static constexpr int ID_DUE_CHOOSE = 6756;
  static constexpr int ID_PRIORITY_1 = 6757;
  static constexpr int ID_PRIORITY_5 = 6761;
  // Hit zones.
  enum Zone { kZoneNone = -1, kZoneNote = 0, kZoneCheck = 1, kZonePriority = 2, kZoneText = 3, kZoneDue = 5 };
  // The strike-through: steps and the time between them.
  static constexpr int kStrikeSteps = 30;
  static constexpr int kStrikeStepMs = 11;

  explicit CToDoListBox(QWidget* parent = nullptr);
  ~CToDoListBox() override;

  void Fill(rectables::CToDoTable* table, int redraw);
  void Refill(rectables::CToDoTable* table, int redraw);
  void FreeRecords() { FreeRecordObjects(); }
  // Recomputes the columns from the settings and the list's width.
  void Layout();
  // The due date in the list's month-and-day form (whole: the locale's short date);
  // empty for no date.
  static void FormatDueDate(platform::TimeValue date, QString& text, int whole);
  bool PassesFilter(const rectables::CToDoRecord& record) const;
  int CompareItem(const rectables::CToDoRecord& a, const rectables::CToDoRecord& b) const;
  int HitZone(int x) const;
  void ShowRow(int row);
  // Runs the command of a menu item (the menus' WM_COMMAND).
  void OnMenuCommand(int id);

  rectables::CToDoRecord* ToDoAt(int row) const;
  // True while an item's strike-through runs (the list takes no clicks then).
  bool IsStriking() const { return m_strike.isActive(); }
  // The menu while it is shown (tests choose from it).
  QMenu* ShownMenu() const { return m_pMenu; }
  int X0() const { return m_nX0; }
  int DueLeft() const { return m_nDueLeft; }

  // Display settings.
  int m_bShowDueDates = 0;
  int m_bShowPriorities = 0;
  int m_bShowOnlyDue = 0;
  int m_bHideCompleted = 0;
  int m_bHidePrivate = 0;
  int m_nCompletionDate = 0;
  int m_nCategory = -999;
  int m_nSortOrder = 0;
  int m_nPendingRow = -1;
  // Links set by the pane.
  CCalbookView* m_pView = nullptr;
  CCategoryCombo* m_pCombo = nullptr;

 signals:
  // After every release and every moved row: the row (WM_SIDELIST_SETROW).
  void rowReleased(int row);
  // A drag of the record began ("BEGINDRAGDROP").
  void dragStarted(rectables::CToDoRecord* record);
  // A ticked-off row's strike-through has ended and the row is settled.
  void strikeFinished();

 protected:
  void DrawItem(QPainter& painter, const QRect& rect, int row, bool selected, bool focused) override;
  int CompareRows(const rectables::CBaseRecord& a, const rectables::CBaseRecord& b) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void FillByCategory(rectables::CToDoTable* table);
  void LoadImages();
  bool IsOverdue(const rectables::CToDoRecord& record) const;
  QString CategoryName(int id) const;
  void TickOff(int row);
  void AnimateStrike(int row);
  void StrikeStep();
  void FinishTickOff();
  void ShowMenu(int zone, int row, QPoint at);
  // A row whose record changed: repainted in place, or moved to its sorted place.
  void MoveOrRepaint(int row, bool inPlace);
  void OpenNote(int row);

  // Layout.
  int m_nX0 = 18;
  int m_nDueLeft = 0;
  int m_nDueRight = 0;
  int m_nPriorityWidth = 0;
  int m_nDescWidth = 0;
  int m_nDueWidth = 0;
  int m_nNoteLeft = 0;
  // Images in the window colour of the palette, made when a row is first drawn (a list
  // that shows nothing, as at start without the to-do module, needs none).
  QPixmap m_bmpBox, m_bmpTicked, m_bmpNote, m_bmpPrivate, m_bmpOverdue;
  bool m_bImagesMade = false;
  // Mouse state.
  bool m_bDragArmed = false;
  QPoint m_ptPress;
  int m_nPressRow = -1;
  int m_nPressZone = kZoneNone;
  int m_bPressCompleted = 0;
  // The strike-through under way.
  QTimer m_strike;
  int m_nStrikeRow = -1;
  int m_nStrikeWidth = 0;
  int m_nStrikeShown = 0;
  int m_nStrikeStep = 0;
  int m_bStrikeOldState = 0;
  QMenu* m_pMenu = nullptr;
  rectables::CToDoTable* m_pTable = nullptr;
};
