#pragma once
// The About box (template 100): the program's name and version, its icon, the rights
// notice and OK.
#include "platform/ui/dialog.h"

namespace installtool {

class AboutDialog : public platform::Dialog {
 public:
  static constexpr uint32_t kTemplateId = 100;
  explicit AboutDialog(QWidget* parent);

 protected:
  void OnInitDialog() override;
};

}  // namespace installtool
