#pragma once
// The builder's factory of the wizard's windows: the product's wizard window for WIND,
// the pages, groups and controls for their keywords, each reading its own arguments.
#include <memory>

#include <regwizard/engine/pagebuilder.h>

#include "regwizard/wizard/regwizard_wizard_export.h"

namespace regwizard::wizard {

class REGWIZARD_WIZARD_EXPORT WizardFactory : public engine::ScriptObjectFactory {
 public:
  std::unique_ptr<engine::WizardSink> makeWizard(engine::ScriptReader& reader,
                                                 engine::WizardContext& context) override;
  std::unique_ptr<engine::WzWind> makeWindow(engine::Keyword keyword, engine::ScriptReader& reader,
                                             const engine::ControlSetup& setup) override;
};

}  // namespace regwizard::wizard
