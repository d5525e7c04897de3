#pragma once
// The delete confirmation with an archive choice (template 396): an icon, the message
// (168), the check box (167), OK, Cancel and "&Help". m_bArchive goes in and comes back
// after OK; m_bHideArchive hides the check box (when the data shown is an archive).
#include "deskcore/deskcore_ui_export.h"
#include "deskcore/ui/basedialog.h"

class QCheckBox;
class QLabel;

class DESKCORE_UI_EXPORT CPurgeDlg : public CBaseDialog {
 public:
  static constexpr uint32_t kTemplateId = 396;
  static constexpr int kMessageId = 168;
  static constexpr int kArchiveCheckId = 167;
  static constexpr unsigned kIconBitmap = 137;

  CPurgeDlg(const QString& caption, const QString& message, const QString& checkText,
            QWidget* parent = nullptr);
  ~CPurgeDlg() override;

  int m_bArchive = 0;
  int m_bHideArchive = 0;

 protected:
  void OnInitDialog() override;
  void OnOK() override;

 private:
  QString m_strCaption, m_strMessage, m_strCheck;
  QLabel* m_pMessage = nullptr;
  QCheckBox* m_pCheck = nullptr;
};
