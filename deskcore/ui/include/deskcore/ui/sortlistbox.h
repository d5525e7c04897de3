#pragma once
// A list box whose rows are kept in the order of the locale's string comparison (case
// counts) and drawn by the list itself: the selected row in the highlight colours, the
// focused row with a focus frame.
#include <QListWidget>
#include <QStyledItemDelegate>

#include "deskcore/deskcore_ui_export.h"

class DESKCORE_UI_EXPORT CSortListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit CSortListBox(QWidget* parent = nullptr);
  ~CSortListBox() override;

  // Inserts the text at its sorted place; returns the row.
  int AddString(const QString& text);
  // Selects the row of exactly that text; false when there is none.
  bool SelectText(const QString& text);
  // The selected row's text; empty when no row is selected.
  QString SelectedText() const;
  // -1, 0 or 1 by the locale's comparison of the two texts, case counting.
  static int CompareItem(const QString& a, const QString& b);

 private:
  class Delegate : public QStyledItemDelegate {
   public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
  };
};
