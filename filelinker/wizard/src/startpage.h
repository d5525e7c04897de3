#pragma once
// Page 139 "File Link": the desktop user the links are for, and whether to create a link
// or change the existing ones. The chosen user is the store's current user, its folder
// the current user folder.
#include <QWizardPage>

class QComboBox;
class QRadioButton;

namespace filelinker::wizard {

class CFLnkWizardSheet;

class CFLnkStartPage : public QWizardPage {
 public:
  explicit CFLnkStartPage(CFLnkWizardSheet* sheet);
  ~CFLnkStartPage() override;

  void initializePage() override;
  int nextId() const override;

  // The index of the chosen user in the sheet's list; -1 before the page was set up.
  int ChosenUser() const { return m_nChosen; }

 private:
  void choose(int index);

  CFLnkWizardSheet* m_pSheet;
  QComboBox* m_pUsers;
  QRadioButton* m_pCreate;
  QRadioButton* m_pModify;
  int m_nChosen = -1;
};

}  // namespace filelinker::wizard
