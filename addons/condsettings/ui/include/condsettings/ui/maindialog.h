#pragma once
// The settings program's window (template 101, " Paramètres de Tidewell"): the desktop
// users, New, Delete and Rename (which keep users.dat and the users' add-on keys in step),
// and each user's actions (the sync-action dialog). users.dat is written after every
// change; a write that fails is shown with the file and the reason.
#include <QString>
#include <vector>

#include "condsettings/condsettings_ui_export.h"
#include "condsettings/conduittable.h"
#include "deskcore/ui/basedialog.h"

class CUserMgr;
class QListWidget;
class QPushButton;

namespace condsettings {

class CONDSETTINGS_UI_EXPORT MainDialog : public CBaseDialog {
 public:
  static constexpr uint32_t kTemplateId = 101;
  enum ControlId : int {
    kListId = 1012,
    kNewId = 1000,
    kDeleteId = 1001,
    kRenameId = 1002,
    kSettingsId = 1003,
    kHelpId = 1004,
  };
  static constexpr int ID_ABOUT = 16;

  MainDialog(CUserMgr* users, const std::vector<CConduitEntry>* table, QWidget* parent = nullptr);
  ~MainDialog() override;

  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;

  void OnNew();
  void OnDelete();
  void OnRename();
  void OnSettings();
  void OnAbout();
  // The selected user's name; empty when none is selected.
  QString SelectedName() const;
  // The row of the first entry that begins with `text` (case ignored), searching after
  // `start` and wrapping round to it; -1 when none does.
  int FindPrefix(const QString& text, int start = 0) const;

  QListWidget* m_list = nullptr;
  QPushButton* m_btnDelete = nullptr;
  QPushButton* m_btnRename = nullptr;
  QPushButton* m_btnSettings = nullptr;

 protected:
  void OnInitDialog() override;
  void OnButton(int id) override;

 private:
  void fillList();
  void selectRow(int row);
  void selectionChanged();
  // Writes users.dat; a failure is shown, and the list shows what is in memory.
  void saveUsers();

  CUserMgr* m_pUsers;
  const std::vector<CConduitEntry>* m_pTable;
};

}  // namespace condsettings
