#pragma once
// A modem that speaks the Hayes command set, on a line: its commands and answers,
// synchronising with it, resetting it, dialling, hanging up and waiting for a call. Once
// a call is connected the carrier is watched: the modem's "NO CARRIER" in the bytes that
// come, or the port's DCD falling, ends the line at once.
#include <QByteArray>
#include <QByteArrayView>
#include <functional>
#include <vector>

#include "regwizard/submitcore/commdevice.h"
#include "regwizard/submitcore/regwizard_submitcore_export.h"

namespace regwizard::submit {

struct REGWIZARD_SUBMITCORE_EXPORT HayesSettings {
  QByteArray commandSet = "H";  // Hayes; any other set sends its commands without a prefix
  bool toneDialling = true;     // "DT", else "DP"
  QByteArray prefix = "AT";
  QByteArray echo = "E0";
  QByteArray quiet = "Q0";
  QByteArray verboseAnswers = "V1";
  char terminator = '\r';
  int escapePauseTenths = 20;  // the guard time around "+++"
  int answerTries = 4;         // empty reads that end an answer
  // The speeds (indexes of kSpeeds) tried in turn, the preferred one first while it is
  // one of them; a modem on a line whose speed is set elsewhere has none (the line keeps
  // its speed).
  std::vector<int> speedIndexes = {4, 3, 1, 0, 2};
  int preferredSpeedIndex = 1;
  int rounds = 3;
};

class REGWIZARD_SUBMITCORE_EXPORT HayesDevice : public SerialDevice {
 public:
  static constexpr int kMaxDialAnswers = 401;
  static constexpr int kCallChecks = 31;
  // What a dial is told of each answer read (the code, -1 for none); false stops the
  // dial, which then hangs up.
  using AnswerWatch = std::function<bool(int answerCode)>;

  explicit HayesDevice(engine::CoreContext& context, HayesSettings settings = {});

  const HayesSettings& hayesSettings() const { return settings_; }
  // The last connect code; 0 while no call is connected.
  int connectionState() const { return connection_; }
  bool synchronised() const { return synchronised_; }

  // The prefix, the echo and quiet settings, the command and the terminator:
  // "ATE0Q0H0\r" for "H0".
  QByteArray commandText(QByteArrayView command) const;
  int sendCommand(QByteArrayView command);
  // The code of the answer that comes (its text shown as status), or -1.
  int readAnswer();
  // Finds a speed at which the modem answers "E0" with OK: the speeds in turn, in up to
  // `rounds` rounds, escaping to command mode first from the third round.
  bool synchronise();
  // Synchronises, resets the modem ("Z") and synchronises again.
  bool reset();
  // Dials the number and reads answers until a connect code (the connection state, which
  // is returned), a failure code (0 after a beep and a pause), the watch stopping it or a
  // cancel (0, hung up), at most kMaxDialAnswers answers.
  int dial(QByteArrayView number, const AnswerWatch& watch = {});
  // "H" until the modem answers OK or NO CARRIER, escaping between tries (a modem that
  // was synchronised only); the connection state becomes 0 and the line is flushed.
  void hangUp();
  // Waits for a call to come in (at most kCallChecks seconds for the first byte), shows
  // its rings and answers it: true once connected.
  bool waitForCall();
  // The guard time, "+++", the guard time: back to command mode from a call.
  void escapeToCommandMode();
  // What synchronising and hanging up do to get a modem's attention: "+++", "AT", "H0",
  // "+++" with the guard times.
  void escape();

 protected:
  bool carrierLost(QByteArrayView received) override;
  void setConnectionState(int code);

 private:
  HayesSettings settings_;
  int connection_ = 0;
  bool synchronised_ = false;
  QByteArray recent_;  // the last bytes read while connected, where "NO CARRIER" may begin
};

}  // namespace regwizard::submit
