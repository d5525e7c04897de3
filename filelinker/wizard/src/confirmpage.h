#pragma once
// Page 140 "Confirm your Link settings": the new link as it will be saved, with its
// schedule (Update Frequency). Done reads the application's links again, appends the new
// one and saves them as one step, then tells the application's conduit.
#include <QWizardPage>

#include "filelinker/subinfo.h"

class QLabel;
class QPushButton;

namespace filelinker::wizard {

class CFLnkWizardSheet;

class CFLnkConfirmPage : public QWizardPage {
 public:
  explicit CFLnkConfirmPage(CFLnkWizardSheet* sheet);
  ~CFLnkConfirmPage() override;

  void initializePage() override;
  bool validatePage() override;
  int nextId() const override { return -1; }

  // The link Done saves.
  const CSubInfo& Link() const { return m_link; }

 private:
  // The defaults of a new link from page 130: switched on, forced, last updated a day
  // ago, so that the next Vexlink operation brings its file in.
  void setDefaults();
  void editFrequency();
  bool save();

  CFLnkWizardSheet* m_pSheet;
  QLabel* m_pUser;
  QLabel* m_pApplication;
  QLabel* m_pFile;
  QLabel* m_pCategory;
  QPushButton* m_pFrequency;
  CSubInfo m_link;
};

}  // namespace filelinker::wizard
