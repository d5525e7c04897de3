#pragma once
// The tips a failed submission leaves the owner with: why it failed and what to try
// next, in the wizard's language (the dialog's id is the base plus the language's
// offset).
#include <QByteArrayView>

#include <regwizard/engine/betterdialog.h>

#include "regwizard/submit/regwizard_submit_export.h"

namespace regwizard::wizard {
class RegWind;
}

namespace regwizard::submit {

enum class Tips {
  ModemNoConnection = 2120,  // the call did not connect
  ModemNotReceived = 2130,   // connected, but the exchange failed
  Internet = 2140,           // the upload failed
};

class REGWIZARD_SUBMIT_EXPORT TipsDialog : public engine::BetterDialog {
 public:
  static constexpr int kFirstText = 1000;
  static constexpr int kSecondText = 1001;

  TipsDialog(Tips tips, int dialogId, QByteArrayView languageCode, QWidget* owner);
};

// Shows the tips of the wizard's language modally.
REGWIZARD_SUBMIT_EXPORT void showTips(wizard::RegWind& wizard, Tips tips);

}  // namespace regwizard::submit
