#pragma once
// The cancel dialog (2100 + the language's offset, or the script's REMINDID): "Register
// Now" (1) goes back to the wizard; "Exit Registration" (3) records the state (the letter
// of a recorded submission, else "N"); "Remind Me in Two Weeks" (4) keeps a reminder,
// writes the scheduler's autostart entry and records "L". Both end the program (the
// dialog answers 2).
#include <QByteArray>

#include <regwizard/data/clock.h>
#include <regwizard/engine/betterdialog.h>

#include "regwizard/wizard/regwizard_wizard_export.h"

namespace regwizard::wizard {

class REGWIZARD_WIZARD_EXPORT CancelRegMgr : public engine::BetterDialog {
 public:
  static constexpr int kRegisterNow = 1;
  static constexpr int kNever = 2;  // hidden with the never setting, when the dialog has it
  static constexpr int kExit = 3;
  static constexpr int kRemind = 4;
  static constexpr int kHeadline = 6002;
  static constexpr long kDefaultInterval = 20160;  // minutes: two weeks

  struct Setup {
    int dialogId = 2100;
    QByteArray productCode;
    QByteArray productName;
    long intervalMinutes = kDefaultInterval;
    char recordedLetter = 0;  // the letter of a submission made, or 0
    bool never = false;
    QByteArray languageCode = "EN";
  };

  CancelRegMgr(const Setup& setup, data::Clock& clock);

 protected:
  void OnInitDialog() override;
  void OnButton(int id) override;

 private:
  Setup setup_;
  data::Clock& clock_;
};

}  // namespace regwizard::wizard
