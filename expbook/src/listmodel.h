#pragma once
// The rows of the expense list: one record object per row, owned by the model (none for
// a new expense that was never saved).
#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <memory>
#include <vector>

#include "rectables/expense.h"

class CExpenseListBox;

namespace expbook {

class ExpenseListModel : public QAbstractListModel {
 public:
  // What a row shows, as text (for people using assistive tools, and tests): the date,
  // type, currency symbol and amount separated by tabs.
  static constexpr int kPrivateRole = Qt::UserRole + 1;
  static constexpr int kNoteRole = Qt::UserRole + 2;
  static constexpr int kHasRecordRole = Qt::UserRole + 3;

  explicit ExpenseListModel(CExpenseListBox* list) : QAbstractListModel(nullptr), list_(list) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override;

  rectables::CExpenseRecord* record(int row) const {
    return row >= 0 && row < rowCount() ? rows_[static_cast<size_t>(row)].get() : nullptr;
  }
  int insert(int row, std::unique_ptr<rectables::CExpenseRecord> record);
  void set(int row, std::unique_ptr<rectables::CExpenseRecord> record);
  std::unique_ptr<rectables::CExpenseRecord> take(int row);
  void clear();
  // Appends many rows at once (filling the list).
  void append(std::vector<std::unique_ptr<rectables::CExpenseRecord>> records);
  void changed(int row);

 private:
  CExpenseListBox* list_;
  std::vector<std::unique_ptr<rectables::CExpenseRecord>> rows_;
};

// Draws the list's rows through the list.
class ExpenseRowDelegate : public QStyledItemDelegate {
 public:
  explicit ExpenseRowDelegate(CExpenseListBox* list);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  CExpenseListBox* list_;
};

}  // namespace expbook
