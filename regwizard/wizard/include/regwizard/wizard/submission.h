#pragma once
// What the wizard window asks of the submissions: command 810 collects the method page
// and dispatches the record; after a success the product is marked registered and the
// preference file written; the preference file is written again when the window ends.
#include "regwizard/wizard/regwizard_wizard_export.h"

namespace regwizard::wizard {

class RegWind;

class REGWIZARD_WIZARD_EXPORT SubmissionDispatch {
 public:
  virtual ~SubmissionDispatch() = default;
  // Runs the chosen method; true when the submission succeeded.
  virtual bool dispatch(RegWind& wizard) = 0;
  virtual void markRegistered(RegWind& wizard) = 0;
  virtual void writePreferenceFile(RegWind& wizard) = 0;
};

}  // namespace regwizard::wizard
