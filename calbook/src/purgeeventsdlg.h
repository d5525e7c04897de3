#pragma once
// "Purge Events" (template 5121): how old events must be to go (1, 2 or 3 weeks, or
// "1 Month", which is four weeks) and whether they go to the archive at the next Vexlink
// operation. The caller presets the archive box and hides it while an archive is shown;
// after OK it reads the age index and the box.
#include "deskcore/ui/basedialog.h"

class QCheckBox;
class QComboBox;

class CPurgeEventsDlg : public CBaseDialog {
 public:
  static constexpr uint32_t kTemplateId = 5121;
  static constexpr int kAgeListId = 6010;
  static constexpr int kArchiveId = 6648;
  static constexpr int kHelpId = 57670;
  static constexpr unsigned kIconBitmap = 137;

  explicit CPurgeEventsDlg(QWidget* parent = nullptr);
  ~CPurgeEventsDlg() override;

  int m_bArchive = 0;
  int m_bHideArchive = 0;
  int m_nAgeIndex = -1;

 protected:
  void OnInitDialog() override;
  void OnOK() override;
  void OnButton(int id) override;

 private:
  QComboBox* m_pAges = nullptr;
  QCheckBox* m_pArchive = nullptr;
};
