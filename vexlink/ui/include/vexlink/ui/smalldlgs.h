#pragma once
// The small dialogs of the manager: the problem notices at the end of an operation
// (10019 interrupted, 20034 messages), the Exit question (10013) and the About box
// (10011).
#include <cstdint>

#include "platform/ui/dialog.h"
#include "vexlink/ui/managerdlg.h"
#include "vexlink/vexlink_ui_export.h"

class QCheckBox;

namespace vexlink::ui {

// "&View Log" ends a problem notice with this code.
constexpr int kViewLogResult = 10032;

class VEXLINK_UI_EXPORT CProblemDlg : public CManagerDlg {
 public:
  // `templateId` is 10019 (interrupted) or 20034 (messages).
  explicit CProblemDlg(uint32_t templateId, QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
  void OnButton(int id) override;
};

class VEXLINK_UI_EXPORT CExitDlg : public platform::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 10013;
  static constexpr int kDontAskId = 10029;
  explicit CExitDlg(QWidget* parent = nullptr);
  bool DontAskAgain() const;

 protected:
  void OnInitDialog() override;

 private:
  QCheckBox* m_check;
};

class VEXLINK_UI_EXPORT CAboutDlg : public platform::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 10011;
  static constexpr int kNameId = 10034;
  static constexpr int kNoticeId = 10036;
  explicit CAboutDlg(QWidget* parent = nullptr);

 protected:
  void OnInitDialog() override;
};

}  // namespace vexlink::ui
