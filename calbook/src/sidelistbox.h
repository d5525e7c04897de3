#pragma once
// The owner-drawn list box under the Day pane's side lists: rows of one fixed height,
// each holding a record object of a borrowed table that the list owns, a selection of at
// most one row, a top row, and the keys of a list box (arrows, Page Up and Down, Home,
// End). The derived lists draw the rows and add their mouse rules; they call the plain
// handling through the base's event handlers, as a list box's default handling.
#include <QAbstractScrollArea>
#include <memory>
#include <vector>

#include "deskcore/rect.h"

namespace rectables {
class CBaseRecord;
}

class CSideListBox : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit CSideListBox(QWidget* parent = nullptr);
  ~CSideListBox() override;

  int GetCount() const { return int(m_rows.size()); }
  // The selected row, -1 when none.
  int GetCurSel() const { return m_nCurSel; }
  // Selects the row (and makes it visible); -1 or a row past the end clears the selection.
  void SetCurSel(int row);
  int GetTopIndex() const { return m_nTopIndex; }
  void SetTopIndex(int row);
  // The row's rectangle in the list's client (viewport) coordinates.
  CRect GetItemRect(int row) const;
  // The row under a client point, -1 below the last row.
  int ItemFromPoint(QPoint point) const;
  int ItemHeight() const { return m_nItemHeight; }
  void SetItemHeight(int height);
  // Rows visible at once (whole rows).
  int VisibleRows() const;

  rectables::CBaseRecord* RecordAt(int row) const;
  // Appends a row at the end (the fill keeps its source's order).
  int AppendRecord(std::unique_ptr<rectables::CBaseRecord> record);
  // Inserts a row at its sorted place by CompareRows; returns the row.
  int AddRecord(std::unique_ptr<rectables::CBaseRecord> record);
  // Takes a row out of the list; its record goes to the caller.
  std::unique_ptr<rectables::CBaseRecord> TakeRow(int row);
  // Deletes the rows' record objects; the rows stay, empty.
  void FreeRecordObjects();
  // Empties the list.
  void ResetContent();
  // Painting off while a fill runs.
  void SetRedraw(bool on);
  // Repaints one row.
  void InvalidateRow(int row);

 signals:
  // A row was double-clicked (LBN_DBLCLK).
  void rowDoubleClicked(int row);
  void selectionChanged(int row);

 protected:
  // Draws one row; row -1 for the empty list's focus mark.
  virtual void DrawItem(QPainter& painter, const QRect& rect, int row, bool selected, bool focused) = 0;
  // -1, 0 or 1: where record a sorts against record b.
  virtual int CompareRows(const rectables::CBaseRecord& a, const rectables::CBaseRecord& b) const;

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void UpdateScrollBar();
  void MakeVisible(int row);

  std::vector<std::unique_ptr<rectables::CBaseRecord>> m_rows;
  int m_nCurSel = -1;
  int m_nTopIndex = 0;
  int m_nItemHeight = 16;
  bool m_bRedraw = true;
  bool m_bSyncing = false;
};
