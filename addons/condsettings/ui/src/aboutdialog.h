#pragma once
// The About box of the settings program: its name, icon and rights notice.
#include "deskcore/ui/basedialog.h"

namespace condsettings {

class AboutDialog : public CBaseDialog {
 public:
  explicit AboutDialog(QWidget* parent);

 protected:
  void OnInitDialog() override;
};

}  // namespace condsettings
