#pragma once
// Page 129 "Modify or Remove an Existing Link": the active links of every application of
// the chosen user, in application order. Modify and Remove change one link, save the
// application's links at once and tell its conduit.
#include <QString>
#include <QWizardPage>
#include <vector>

#include "binding.h"

class CSubInfo;
class QPushButton;

namespace filelinker::wizard {

class CFLnkListBox;
class CFLnkWizardSheet;

// One row of the list.
struct LinkRow {
  QString category;
  QString application;  // its display name
  QString frequency;    // the frequency text
  int applicationIndex;
};

// The text of a link's frequency in the list.
QString FrequencyText(const CSubInfo& link);

class CFLnkExistingPage : public QWizardPage {
 public:
  explicit CFLnkExistingPage(CFLnkWizardSheet* sheet);
  ~CFLnkExistingPage() override;

  void initializePage() override;
  int nextId() const override { return -1; }

  const std::vector<LinkRow>& Rows() const { return m_rows; }
  CFLnkListBox* ListBox() const { return m_pList; }
  // Enter presses Modify on this page.
  void MakeModifyDefault();

 private:
  // Reads every application's links again and shows the active ones.
  void fill();
  void rowsChanged();
  void onModify();
  void onRemove();
  // Loads the links of the row's application and finds the row's link: its index, or -1.
  int findLink(const LinkRow& row, CSubInfo* link);
  QString linksPath(const ApplicationEntry& application) const;
  void tellNotSaved(const QString& path);

  CFLnkWizardSheet* m_pSheet;
  CFLnkListBox* m_pList;
  QPushButton* m_pModify;
  QPushButton* m_pRemove;
  std::vector<LinkRow> m_rows;
  QString m_strFilter;
  SubscriptionBuffer m_buffer;
};

}  // namespace filelinker::wizard
