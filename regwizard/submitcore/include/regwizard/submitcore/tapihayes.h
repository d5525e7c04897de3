#pragma once
// The modem the modem submission dials through: a Hayes modem on the telephony line's
// port. The line manager drives it to place the call; once connected the device reads and
// writes the call's line, and the line's end (or the carrier's) cancels what it is doing.
// The line's status texts go to the status line and the log.
#include <QString>

#include "regwizard/submitcore/hayesdevice.h"
#include "regwizard/submitcore/linemgr.h"
#include "regwizard/submitcore/regwizard_submitcore_export.h"

namespace regwizard::submit {

class REGWIZARD_SUBMITCORE_EXPORT TapiHayes : public HayesDevice {
 public:
  TapiHayes(engine::CoreContext& context, ModemSettings settings);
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

 protected:
  void lineGone() override;

 private:
  void onLineStatus(const QString& text, int code);

  ComLineMgr line_;
  QString lastStatus_;
};

}  // namespace regwizard::submit
