#pragma once
// The existing links' list (control 1002): one row per link, drawn in three columns of a
// third of the row each (category, application, update frequency), selected rows in the
// highlight colours, the row with the focus in a focus rectangle.
#include <QListWidget>

namespace filelinker::wizard {

class CFLnkListBox : public QListWidget {
 public:
  // Item data roles of the second and third columns (the category is the item's text).
  static constexpr int kApplicationRole = Qt::UserRole + 1;
  static constexpr int kFrequencyRole = Qt::UserRole + 2;

  explicit CFLnkListBox(QWidget* parent);
  ~CFLnkListBox() override;

  // Puts a row in at a position.
  void InsertRow(int position, const QString& category, const QString& application, const QString& frequency);
  void RemoveRow(int position);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace filelinker::wizard
