#pragma once
// "Update Frequency" (dialog 131): how often a link's category is brought up to date,
// whether the next Vexlink operation forces it, and whether the link is switched off,
// with the date of the next update for the frequency chosen. The members go in before
// DoModal and come out after it; Cancel leaves them as they were given.
#include <QString>

#include "deskcore/ui/basedialog.h"
#include "filelinker/subinfo.h"
#include "platform/localtime.h"

class QCheckBox;
class QLabel;
class QRadioButton;

namespace filelinker::wizard {

class CFLnkFrequencyDlg : public CBaseDialog {
 public:
  explicit CFLnkFrequencyDlg(QWidget* parent);
  ~CFLnkFrequencyDlg() override;

  int m_nFrequency = 0;
  int m_bForceUpdate = 0;
  int m_bDisabled = 0;
  QString m_strCategory;
  platform::TimeValue m_timeLastUpdate = 0;

 protected:
  void OnInitDialog() override;
  void OnOK() override;
  void OnButton(int id) override;

 private:
  void showNextUpdate(int frequency);
  void enableSchedule(bool enable);
  int chosenFrequency() const;

  QRadioButton* m_pFrequencies[4];
  QCheckBox* m_pForce;
  QCheckBox* m_pDisable;
  QLabel* m_pNextUpdate;
  QLabel* m_pCategory;
  int m_bForcedAtStart = 0;
};

// Shows a link's schedule with `category` as its category (the one being edited, which
// may not be saved yet) and takes back what the dialog gives.
void EditLinkFrequency(QWidget* parent, CSubInfo& link, const QString& category);

}  // namespace filelinker::wizard
