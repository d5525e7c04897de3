#pragma once
// The controls of the field dialogs: the field list (a check column to take or leave out
// a field, a label column to drag a field onto another row, which swaps the two), the data
// list of the current source record that scrolls with it, and the arrow buttons that turn
// the left and right arrow keys into Prev and Next. The pictures (the arrows, bitmap 312)
// are this library's resources; the pointer over the check column is a pointing hand,
// over the label column a vertical move pointer.
#include <QListWidget>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include "transfermod/transfermod_export.h"

#include "deskcore/ui/bitmapbutton.h"

class ImportFlds;

// The field list: row data is the row's field, or null for an empty row.
class TRANSFERMOD_EXPORT CFieldList : public QListWidget {
  Q_OBJECT
 public:
  static constexpr int kCheckWidth = 18;  // x 0..17 is the check column
  static constexpr int kItemHeight = 16;
  static constexpr unsigned kCheckImages = 312;  // image 0: left out, image 1: taken

  explicit CFieldList(QWidget* parent = nullptr);
  ~CFieldList() override;

  // The list beside this one whose top row follows this one's (and this one's it).
  void SetDataList(QListWidget* partner);
  // Gives the partner this list's top row.
  void AlignDataList();
  // The label column's width: the row's right edge less the check column.
  int CalcColumnWidths() const;
  // -1 left of the list, 0 in the check column, 1 in the label column.
  int CalcColumnFromPoint(const QPoint& point) const;
  // The row under the point, or -1.
  int CalcItemIndexFromPoint(const QPoint& point) const;
  // The row, column, rectangle and field under the point; null when no row is there.
  ImportFlds* GetItemDataFromPoint(const QPoint& point, int& row, int& column, QRect& rect) const;

  // Adds a row: the field's label, or an empty row for null.
  void AddField(ImportFlds* field);
  ImportFlds* FieldAt(int row) const;
  void SetItemHeight(int height);
  int ItemHeight() const { return m_nItemHeight; }

  // The check picture of a field: taken or left out (image 1 or 0 of bitmap 312).
  QPixmap CheckImage(bool taken) const;

 signals:
  // A click in the check column changed whether the field is taken.
  void fieldToggled(ImportFlds* field);
  // A label dropped on another row swapped the two rows.
  void rowsSwapped(int pressedRow, int dropRow);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  friend class FieldListDelegate;
  void updateCursor(const QPoint& point);
  void repaintRow(int row);
  void endDrag();

  QListWidget* m_partner = nullptr;
  int m_nItemHeight = kItemHeight;
  int m_nPressedRow = -1;
  int m_nPressedColumn = -1;
  int m_nPressedExcluded = 0;
  bool m_bDragging = false;
  bool m_bPressedOnLabel = false;
  QString m_strPressedLabel;
  QPixmap m_images;
};

// The data list: the current record's columns, one a row, side by side with the fields.
class TRANSFERMOD_EXPORT CDataList : public QListWidget {
  Q_OBJECT
 public:
  explicit CDataList(QWidget* parent = nullptr);
  ~CDataList() override;

  void SetFieldList(QListWidget* partner);
  // Gives the partner this list's top row.
  void AlignFieldList();
  void SetItemHeight(int height);

 protected:
  void scrollContentsBy(int dx, int dy) override;

 private:
  QListWidget* m_partner = nullptr;
  int m_nItemHeight = CFieldList::kItemHeight;
};

// An arrow button of the import dialog: the right arrow key asks for the next record,
// the left one for the previous (typed signals, and as the numbered messages 0x1D36 and
// 0x1D37 posted to the dialog).
class TRANSFERMOD_EXPORT CArrowButton : public COrvoBitmapButton {
  Q_OBJECT
 public:
  static constexpr uint32_t WM_IMPORT_NEXT = 0x1D36;
  static constexpr uint32_t WM_IMPORT_PREV = 0x1D37;

  explicit CArrowButton(QWidget* parent = nullptr);
  ~CArrowButton() override;

 signals:
  void nextRequested();
  void prevRequested();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};
