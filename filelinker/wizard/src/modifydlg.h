#pragma once
// "Modify Link Settings" (dialog 141): a link's file, category, field order and schedule.
// The application's conduit library is held by the caller while the dialog is open:
// Change Mapping and a new comma-separated file ask it for the field order (ImportData).
// After OK, m_link holds the file, category, field mapping and schedule to save, and
// m_bRenamed says whether the category was renamed.
#include <QString>

#include "deskcore/ui/basedialog.h"
#include "filelinker/subinfo.h"

class QLineEdit;
class QPushButton;

namespace filelinker::wizard {

class CFLnkModifyDlg : public CBaseDialog {
 public:
  explicit CFLnkModifyDlg(QWidget* parent);
  ~CFLnkModifyDlg() override;

  // Given before DoModal: the link's texts (category, file path, field mapping) and
  // schedule (frequency, last update, force and switched-off flags) in m_link, and the
  // application's filter and display name.
  CSubInfo m_link;
  QString m_strFilter;
  QString m_strAppName;
  int m_bRenamed = 0;

 protected:
  void OnInitDialog() override;
  void OnOK() override;
  void OnButton(int id) override;

 private:
  void fileEdited();
  void browse();
  void editFrequency();
  void changeMapping();
  // Checks the file text; false (the user told why) when it cannot be linked.
  bool fileAccepted();
  // Asks the conduit for the field order of the working link's file.
  bool askFieldOrder();

  QLineEdit* m_pCategory;
  QLineEdit* m_pFile;
  QPushButton* m_pChangeMapping;
  QString m_strCategory;  // the texts as last taken from the edits
  QString m_strFilePath;
};

}  // namespace filelinker::wizard
