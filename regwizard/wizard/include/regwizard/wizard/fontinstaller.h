#pragma once
// The scripts and dialogs ask for "MS Sans Serif". Where the system has no such face the
// installer maps it to the system's sans-serif face for as long as it lives.
#include <QString>

#include "regwizard/wizard/regwizard_wizard_export.h"

namespace regwizard::wizard {

class REGWIZARD_WIZARD_EXPORT FontInstaller {
 public:
  static constexpr char kDialogFace[] = "MS Sans Serif";

  FontInstaller();
  ~FontInstaller();
  FontInstaller(const FontInstaller&) = delete;
  FontInstaller& operator=(const FontInstaller&) = delete;

  // The face that stands in, or empty when the system has the dialog face.
  const QString& substitute() const { return substitute_; }

 private:
  QString substitute_;
};

}  // namespace regwizard::wizard
