#pragma once
// The shared combo box: sets up its own font and row height on first use, opens its list
// with the arrow keys, and sizes the list to its rows within the screen.
#include <QComboBox>

#include "deskcore/deskcore_ui_export.h"

class DESKCORE_UI_EXPORT COrvoComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit COrvoComboBox(QWidget* parent = nullptr);
  ~COrvoComboBox() override;

  // Adds a row (in sorted place when the combo sorts); returns the row, or -1.
  int AddString(const QString& text);
  void ShowDropDown(int show);
  // Rows go in sorted (case-insensitive) order, as the window system's sorting combo.
  void SetSort(bool sorted) { m_bSort = sorted; }
  int ItemHeight() const { return m_nItemHeight; }
  // Rows shown when the list opens: all that fit below the combo, or above it when there
  // is more room there.
  int ListRows() const { return maxVisibleItems(); }

 signals:
  // The user accepted the selection in the open list (Enter or a click).
  void selectionAccepted(int row);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void setUpFont(int extraHeight);
  void sizeList();

  int m_nItemHeight = 0;
  bool m_bSort = false;
};
