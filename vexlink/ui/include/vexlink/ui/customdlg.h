#pragma once
// The Custom dialog (20020): every conduit of the three run lists with the action it will
// take at the user's next Vexlink operation, changed through the conduit's own
// configuration for the next operation only or as the new default.
#include <QListWidget>
#include <QString>
#include <QStyledItemDelegate>
#include <cstdint>
#include <memory>
#include <vector>

#include "deskcore/ui/basedialog.h"
#include "vexlink/vexlink_ui_export.h"

class CUser;
class CUserMgr;
class QComboBox;
class QLabel;

namespace vexlink {
class CConduitDLL;
class CVexlinkEngine;
}  // namespace vexlink

namespace vexlink::ui {

// One row: the conduit's name (cut at its first tab), the action text, the conduit's
// creator (-1 for the backup conduit) and the action index (0 synchronize, 1 desktop
// overwrites handheld, 2 handheld overwrites desktop, 3 do nothing).
struct ActionRow {
  QString name;
  QString actionText;
  uint32_t creator = 0;
  int action = 0;
};

// The conduit list: each item's data is the index of its row; the delegate draws the
// name in the left half and the action in the right half.
class VEXLINK_UI_EXPORT CActionListBox : public QListWidget {
 public:
  explicit CActionListBox(QWidget* parent = nullptr);
  void SetRows(const std::vector<std::unique_ptr<ActionRow>>* rows) { m_rows = rows; }
  const ActionRow* RowAt(int index) const;
  // Empties the list and adds one item per row.
  void Refill();

 private:
  const std::vector<std::unique_ptr<ActionRow>>* m_rows = nullptr;
};

class VEXLINK_UI_EXPORT CActionItemDelegate : public QStyledItemDelegate {
 public:
  explicit CActionItemDelegate(CActionListBox* list);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  CActionListBox* m_list;
};

class VEXLINK_UI_EXPORT CCustomDlg : public CBaseDialog {
 public:
  static constexpr uint32_t kTemplateId = 20020;
  static constexpr int kUserComboId = 10037;
  static constexpr int kListId = 20049;
  static constexpr int kChangeId = 20047;
  static constexpr int kDefaultId = 20048;
  static constexpr int kHeadingId = 20054;
  static constexpr int kFillCommand = 1124;

  CCustomDlg(CVexlinkEngine* engine, CUser* user, QWidget* parent = nullptr);
  ~CCustomDlg() override;

  CUser* User() const { return m_pUser; }
  const std::vector<std::unique_ptr<ActionRow>>& Rows() const { return m_rows; }
  CActionListBox* List() const { return m_list; }
  // Change for the selected row (the Change button and a double click).
  void OnChange();
  // Back to the defaults: every temporary choice of the user goes.
  void OnDefault();

  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

 protected:
  void OnInitDialog() override;
  void OnButton(int id) override;

 private:
  void fill();
  void fillList();
  void userChosen(int index);
  // The conduit of a creator: record conduits, install handlers, then the backup conduit.
  CConduitDLL* conduitOf(uint32_t creator) const;
  // The action a row of this conduit shows, and the label of the value found.
  int actionFor(CConduitDLL& conduit, bool withTemporary, QString* label) const;

  CVexlinkEngine* m_engine;
  QComboBox* m_combo;
  CActionListBox* m_list;
  QLabel* m_heading;
  std::vector<std::unique_ptr<ActionRow>> m_rows;
  CUser* m_pUser;
  bool m_bHolding = false;
  bool m_bWaitCursor = false;
};

}  // namespace vexlink::ui
