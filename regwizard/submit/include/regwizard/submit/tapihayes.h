#pragma once
// The modem the modem submission dials through: a device on the telephony line's
// connected call. The line's status texts go to the status line and the log; the line's
// end cancels what the device is doing.
#include <QString>

#include "regwizard/submit/commdevice.h"
#include "regwizard/submit/linemgr.h"
#include "regwizard/submit/regwizard_submit_export.h"

namespace regwizard::submit {

class REGWIZARD_SUBMIT_EXPORT TapiHayes : public SerialDevice {
 public:
  TapiHayes(engine::WizardContext& context, ModemSettings settings);
  ~TapiHayes() override;

  // Calls the number set with setNumber.
  bool open() override { return callNumber(number()); }
  // True when the call connected; the device then reads and writes the call's line.
  bool callNumber(const QByteArray& number);
  // Drops the call and closes the line.
  void hangUpLine();
  void close() override;

  // The flag the user's Cancel sets (the line manager stops dialling on it).
  void setExternalCancelFlag(int* flag) { line_.setExternalCancelFlag(flag); }
  ComLineMgr& lineManager() { return line_; }
  const QString& lastStatus() const { return lastStatus_; }
  int connectionState() const { return connection_; }

 protected:
  void lineGone() override;

 private:
  void onLineStatus(const QString& text, int code);

  ComLineMgr line_;
  QString lastStatus_;
  int connection_ = 0;
};

}  // namespace regwizard::submit
