#pragma once
// The user picker (template 130): which user or profile files are queued for when the
// desktop has several. It accepts dropped files, which change nothing.
#include <QString>

#include "installtool/installtool_ui_export.h"
#include "platform/ui/dialog.h"

class QComboBox;

namespace installtool {

class INSTALLTOOL_UI_EXPORT UserPicker : public platform::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 130;
  static constexpr int kUserComboId = 1006;

  // `files` is the list the picker is opened for (kept, not used).
  explicit UserPicker(const QString& files, QWidget* parent = nullptr);
  ~UserPicker() override;

  QComboBox* m_userCombo = nullptr;
  // The entry chosen with OK, as shown (profile suffix included).
  QString m_strUser;
  QString m_strFiles;

 protected:
  void OnInitDialog() override;
  void OnOK() override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
};

}  // namespace installtool
