#pragma once
// The two dialogs that ask for one user name: a new user (template 129) and a new name
// (template 130). The edit starts empty; the name is taken as typed.
#include <QString>

#include "condsettings/condsettings_ui_export.h"
#include "deskcore/ui/basedialog.h"

class QLineEdit;

namespace condsettings {

class CONDSETTINGS_UI_EXPORT NameDialog : public CBaseDialog {
 public:
  static constexpr uint32_t kNewUserTemplate = 129;
  static constexpr uint32_t kNewNameTemplate = 130;
  static constexpr int kNameId = 1014;

  NameDialog(uint32_t templateId, QWidget* parent);
  ~NameDialog() override;

  QString m_strName;
  QLineEdit* m_edit = nullptr;

 protected:
  void OnInitDialog() override;
  void OnOK() override;
};

}  // namespace condsettings
