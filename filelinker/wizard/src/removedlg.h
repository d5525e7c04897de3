#pragma once
// "Remove Link" (dialog 132): what becomes of the records of a category whose link is
// removed; the choice is the link's removal mode (SubRemoveKeepAll, SubRemoveKeepEdited,
// SubRemoveDeleteAll).
#include <QString>

#include "deskcore/ui/basedialog.h"

class QLabel;
class QRadioButton;

namespace filelinker::wizard {

class CFLnkRemoveDlg : public CBaseDialog {
 public:
  explicit CFLnkRemoveDlg(QWidget* parent);
  ~CFLnkRemoveDlg() override;

  QString m_strCategory;
  int m_nChoice = 0;

 protected:
  void OnInitDialog() override;
  void OnOK() override;
  void OnButton(int id) override;

 private:
  QRadioButton* m_pChoices[3];
  QLabel* m_pText;
};

}  // namespace filelinker::wizard
