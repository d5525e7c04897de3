/*
 * Drives a modem with text commands over the serial device: finds a speed it answers at, dials,
 * waits for calls and hangs up. sendCommand and readAnswer work as a pair, and the loops act on
 * the code that readAnswer finds. setConnectionState marks the change between commands and a call;
 * during a call "NO CARRIER" means a lost line, outside one it is an ordinary answer.
 */
#include "regwizard/submitcore/hayesdevice.h"

#include <platform/messagebox.h>
#include <utility>

#include "regwizard/submitcore/hayes.h"

namespace regwizard::submit {
namespace {

constexpr QByteArrayView kNoCarrier = "\r\nNO CARRIER\r\n";
constexpr int kFailurePauseTenths = 25;
constexpr int kCallFailurePauseTenths = 15;

bool isFailureCode(int code) {
  return code == hayes::code::kNoCarrier || code == hayes::code::kNoDialTone || code == hayes::code::kBusy ||
         code == hayes::code::kNoAnswer;
}

}  // namespace

HayesDevice::HayesDevice(engine::CoreContext& context, HayesSettings settings)
    : SerialDevice(context), settings_(std::move(settings)) {}

// The prefix, echo and quiet settings go in front only for the command set "H"; with another set
// the command is sent bare, with its terminator.
QByteArray HayesDevice::commandText(QByteArrayView command) const {
  QByteArray text;
  if (settings_.commandSet == "H") text = settings_.prefix + settings_.echo + settings_.quiet;
  text += command.toByteArray();
  text += settings_.terminator;
  return text;
}

int HayesDevice::sendCommand(QByteArrayView command) { return write(commandText(command)); }

// Gives -1 for silence, a failure or an unknown text. readStream returns only after a silence or
// 100 bytes, so even a prompt answer costs the waiting time set by answerTries.
int HayesDevice::readAnswer() {
  char buffer[101];
  const int n = readStream(buffer, 100, settings_.answerTries);
  if (n <= 0) return -1;
  const hayes::Answer answer = hayes::matchAnswer(QByteArrayView(buffer, n));
  if (answer.code < 0) return -1;
  showStatus(QString::fromLatin1(answer.text));
  return answer.code;
}

void HayesDevice::setConnectionState(int code) {
  connection_ = code;
  // A tail from an earlier call must not complete a "NO CARRIER" in the new one.
  recent_.clear();
  watchCarrier(code != 0);
}

// Tries the preferred speed first, then the listed ones, and leaves the port at the speed that
// answered. With three speeds and three rounds there are up to nine attempts.
bool HayesDevice::synchronise() {
  std::vector<int> speeds;
  if (settings_.preferredSpeedIndex >= 0 && settings_.preferredSpeedIndex < int(kSpeeds.size()))
    speeds.push_back(settings_.preferredSpeedIndex);
  speeds.insert(speeds.end(), settings_.speedIndexes.begin(), settings_.speedIndexes.end());
  if (speeds.empty()) speeds.push_back(-1);  // the line's own speed
  synchronised_ = false;
  for (int round = 0; round < settings_.rounds; ++round) {
    for (const int speed : speeds) {
      if (cancelled() || !connected()) return false;
      // Two silent rounds may mean that the modem is still in a call and takes commands as data,
      // so from the third round it is escaped first.
      if (round >= 2) escape();
      setSpeed(speed);
      flush(10, 10);
      sendCommand("E0");
      if (readAnswer() == hayes::code::kOk) {
        log(QStringLiteral("Synchronised at speed %1").arg(speed));
        synchronised_ = true;
        return true;
      }
    }
  }
  log(QStringLiteral("The modem did not answer"));
  return false;
}

bool HayesDevice::reset() {
  log(QStringLiteral("Resetting Modem"));
  delay(settings_.escapePauseTenths);
  flush(10, 10);
  // The result is ignored because "Z" is sent either way; the synchronise after it decides.
  synchronise();
  delay(5);
  flush(10, 10);
  sendCommand("Z");
  if (!synchronise()) return false;
  log(QStringLiteral("OK after reset"));
  return true;
}

// Returns the connect code, or 0 when there is no call. The watch also sees the -1 of a silent
// read, which lets it end the dialling on a time limit or a cancel.
int HayesDevice::dial(QByteArrayView number, const AnswerWatch& watch) {
  setConnectionState(0);
  sendCommand((settings_.toneDialling ? "DT" : "DP") + number.toByteArray());
  for (int answers = 0; answers < kMaxDialAnswers; ++answers) {
    const int code = readAnswer();
    if (cancelled() || (watch && !watch(code))) {
      hangUp();
      return 0;
    }
    if (hayes::isConnectCode(code)) {
      setConnectionState(code);
      return code;
    }
    if (isFailureCode(code)) {
      platform::MessageBeep(platform::MB_OK);
      delay(kFailurePauseTenths);
      return 0;
    }
  }
  return 0;
}

void HayesDevice::hangUp() {
  log(QStringLiteral("Hanging Up"));
  watchCarrier(false);  // the modem's NO CARRIER is now an answer
  sendCommand("H");
  int code = readAnswer();
  // A modem that answered before but answers neither now is still in a call: get its
  // attention and try again (a cancelled line is left to the port's closing).
  for (int repeat = 1; synchronised_ && code != hayes::code::kOk && code != hayes::code::kNoCarrier &&
                       repeat <= settings_.rounds + 1 && !cancelled() && connected();
       ++repeat) {
    // If this fails it clears synchronised_, so the present turn becomes the last.
    if (repeat >= 3) synchronise();
    escape();
    sendCommand("H");
    code = readAnswer();
  }
  setConnectionState(0);
  flush(10, 10);
}

// Looks once a second for the first bytes, up to kCallChecks times. bytesWaiting keeps what it
// finds, so readAnswer still sees the start of the ring.
bool HayesDevice::waitForCall() {
  log(QStringLiteral("Waiting for Call"));
  int checks = 0;
  while (bytesWaiting() == 0) {
    if (cancelled() || !connected() || ++checks > kCallChecks) return false;
    delay(10);
    log(QString::number((checks - 1) % 10));
  }
  for (int answers = 0; answers < kMaxDialAnswers; ++answers) {
    const int code = readAnswer();
    if (cancelled()) {
      hangUp();
      return false;
    }
    if (hayes::isConnectCode(code)) {
      setConnectionState(code);
      return true;
    }
    if (isFailureCode(code)) {
      platform::MessageBeep(platform::MB_OK);
      delay(kCallFailurePauseTenths);
      return false;
    }
    // Rings are shown (by readAnswer) and the waiting goes on.
  }
  return false;
}

// A Hayes modem takes "+++" as an escape only with silence before and after it, hence the two
// pauses.
void HayesDevice::escapeToCommandMode() {
  delay(settings_.escapePauseTenths);
  write("+++");
  delay(settings_.escapePauseTenths);
}

void HayesDevice::escape() {
  escapeToCommandMode();
  // If the modem was already taking commands, the "+++" sits in its command line; this line ends
  // it before "H0" is sent.
  write(QByteArray("AT") + settings_.terminator);
  sendCommand("H0");
  escapeToCommandMode();
}

bool HayesDevice::carrierLost(QByteArrayView received) {
  if (SerialDevice::carrierLost(received)) return true;
  // The modem's own word, which may come split across reads.
  recent_ += received.toByteArray();
  const bool lost = recent_.contains(kNoCarrier);
  // The message is 14 bytes, so the last 13 are enough to recognise one that is split, such as
  // "\r\nNO CAR" followed by "RIER\r\n".
  recent_ = recent_.right(kNoCarrier.size() - 1);
  return lost;
}

}  // namespace regwizard::submit
