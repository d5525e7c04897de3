#pragma once
// What happens when the owner presses Register: the method chosen on the method page
// (";MTH") runs, the outcome is recorded for the product (a letter in RegStatus, the
// data file saved) and the success page shown; after a success the product is marked
// registered and the preference file written.
#include <QByteArrayView>
#include <memory>

#include <regwizard/wizard/submission.h>

#include "regwizard/submit/mailer.h"
#include "regwizard/submit/regwizard_submit_export.h"

namespace regwizard::submit {

class CPrintMeView;

class REGWIZARD_SUBMIT_EXPORT Dispatcher : public wizard::SubmissionDispatch {
 public:
  // The methods in the order of their index.
  enum Method { Modem = 0, Email = 1, PrintPost = 2, PrintFax = 3, NoneInt = 4, Internet = 5, NoneLid = 6 };

  explicit Dispatcher(std::unique_ptr<MAPIMailer> mailer = {});
  ~Dispatcher() override;

  bool dispatch(wizard::RegWind& wizard) override;
  void markRegistered(wizard::RegWind& wizard) override;
  void writePreferenceFile(wizard::RegWind& wizard) override;

  // The method of a ";MTH" value; one not in the table is the modem.
  static Method methodOf(QByteArrayView value);
  // The letter a method records when it succeeds.
  static char letterOf(Method method);

  MAPIMailer& mailer() { return *mailer_; }
  // The printed form's view, once a form was asked for; null before.
  const CPrintMeView* printView() const { return printView_.get(); }

 private:
  bool run(Method method, wizard::RegWind& wizard);
  bool runModem(wizard::RegWind& wizard);

  std::unique_ptr<MAPIMailer> mailer_;
  std::unique_ptr<CPrintMeView> printView_;
};

}  // namespace regwizard::submit
