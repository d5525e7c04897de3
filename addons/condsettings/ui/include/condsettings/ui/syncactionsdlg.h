#pragma once
// The sync-action dialog (template 133): for one user, each entry of the conduit table
// with its permanent action and its action for the next Vexlink operation; "&Modifier..."
// (or a double click) runs the entry's own dialog (a conduit's through its
// "SetProperties"), and the combo sets the next action of every entry at once. The dialog
// works on a copy: OK applies the changes to the user and writes the one-shot requests;
// Cancel, Escape and closing change nothing.
#include <QString>
#include <memory>
#include <vector>

#include "condsettings/condsettings_ui_export.h"
#include "condsettings/conduittable.h"
#include "condsettings/syncactions.h"
#include "deskcore/ui/basedialog.h"

class CUser;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace condsettings {

class CONDSETTINGS_UI_EXPORT CSyncActionsDlg : public CBaseDialog {
 public:
  static constexpr uint32_t kTemplateId = 133;
  enum ControlId : int {
    kListId = 1018,
    kModifyId = 1005,
    kComboId = 1019,
    kHelpId = 1004,
    kPermanentLabelId = 1025,
    kNextLabelId = 1026,
  };

  CSyncActionsDlg(CUser* user, const std::vector<CConduitEntry>* table, QWidget* parent = nullptr);
  ~CSyncActionsDlg() override;

  // Set when something was changed (read after OK).
  int m_bChanges = 0;
  QListWidget* m_list = nullptr;
  QComboBox* m_combo = nullptr;
  QPushButton* m_btnModify = nullptr;
  // The list's tab stops, in pixels from its left edge: the left edges of the two labels.
  int m_tabStops[2] = {0, 0};

  void FillList();
  void OnModify();
  void OnNextForAll(int item);
  const SyncActionEdit& Edit() const { return *edit_; }

 protected:
  void OnInitDialog() override;
  void OnOK() override;
  void OnButton(int id) override;
  unsigned HelpContext() const override { return 0x20085; }

 private:
  // The conduit's own dialog; false when nothing changed (or it could not run).
  bool runConduitDialog(const CConduitEntry& entry, int* permanent, int* next);

  CUser* m_pUser;
  const std::vector<CConduitEntry>* m_pTable;
  std::unique_ptr<SyncActionEdit> edit_;
  QLabel* permanentLabel_ = nullptr;
  QLabel* nextLabel_ = nullptr;
};

}  // namespace condsettings
