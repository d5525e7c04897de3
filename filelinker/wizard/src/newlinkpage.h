#pragma once
// Page 130 "Create a New Link": the application, the outside file and the name of the new
// category. Choosing an application asks its conduit for its file filter and categories
// and loads its links; Next checks the category and the file, and asks the conduit for
// the field order of a comma-separated file it has not seen yet.
#include <QString>
#include <QWizardPage>

#include "binding.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace filelinker::wizard {

class CFLnkWizardSheet;

class CFLnkNewLinkPage : public QWizardPage {
 public:
  explicit CFLnkNewLinkPage(CFLnkWizardSheet* sheet);
  ~CFLnkNewLinkPage() override;

  void initializePage() override;
  void cleanupPage() override;
  bool validatePage() override;
  int nextId() const override;

  // What the confirmation page shows and saves.
  const ApplicationEntry* ChosenApplication() const;
  QString Category() const { return m_strCategory; }
  QString FilePath() const { return m_strFilePath; }
  QString FieldMapping() const { return m_strFieldMapping; }
  QString Filter() const { return m_strFilter; }
  // The buffer of the last exchange with the chosen application's conduit.
  SubscriptionBuffer& Buffer() { return m_buffer; }

 private:
  void applicationPicked();
  // Asks the chosen application's conduit for its filter and categories and loads its
  // links. A conduit that fails is explained; without the application's data the wizard
  // ends (false).
  bool configure();
  void takeTexts();
  void browse();
  bool categoryAccepted();
  bool fileAccepted();
  bool mappingAccepted();

  CFLnkWizardSheet* m_pSheet;
  QComboBox* m_pApplications;
  QLineEdit* m_pCategory;
  QLineEdit* m_pFile;
  QPushButton* m_pBrowse;
  bool m_bSetUp = false;
  int m_nChosen = -1;
  QString m_strCategory;
  QString m_strFilePath;
  QString m_strFilter;
  QString m_strFieldMapping;
  QString m_strLastProcessed;  // the last path whose field order was settled
  SubscriptionBuffer m_buffer;
};

}  // namespace filelinker::wizard
