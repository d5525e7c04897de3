/*
 * Runs a Hayes modem device over a telephony line. callNumber() lets the line manager make the
 * call and only then attaches its port to the device, while status reports come back through
 * onLineStatus(). Hanging up closes the line and detaches the port.
 */
#include "regwizard/submitcore/tapihayes.h"

#include <wire/channel.h>

namespace regwizard::submit {
namespace {

// The telephony line sets its port's speed from the settings; the modem keeps it.
HayesSettings lineSettings() {
  HayesSettings settings;
  settings.speedIndexes.clear();
  settings.preferredSpeedIndex = -1;
  return settings;
}

}  // namespace

TapiHayes::TapiHayes(engine::CoreContext& context, ModemSettings settings)
    : HayesDevice(context, lineSettings()), line_(context, std::move(settings), *this) {
  line_.setStatusCallback([this](const QString& text, int code) { onLineStatus(text, code); });
}

TapiHayes::~TapiHayes() { hangUpLine(); }

void TapiHayes::onLineStatus(const QString& text, int code) {
  if (code == ComLineMgr::kLineDead) {
    log(QStringLiteral("Line Dead in ComMgrCallback"));
    log(QStringLiteral("Tapi Closed by itself"));
    // A dead line cancels the device as well as detaching it, so that work still in progress on it
    // can stop.
    setCancelled(true);
    attach(nullptr);
    setConnectionState(0);
    return;
  }
  log(text);
  showStatus(text);
  lastStatus_ = text;
}

bool TapiHayes::callNumber(const QByteArray& number) {
  setNumber(number);
  log(QStringLiteral("About to call number ") + QString::fromLatin1(number));
  if (line_.makeCall(number) != 1) {
    log(QStringLiteral("Tapi did not connect to number"));
    return false;
  }
  log(QStringLiteral("About to open device"));
  attach(line_.port(), line_.serialPort());
  // Configuring needs the port, so it follows attach().
  configure();
  log(QStringLiteral("Back from OpenX"));
  log(line() ? QStringLiteral("Unit is valid") : QStringLiteral("Unit NOT Valid ! ! ! "));
  setConnectionState(1);
  return true;
}

void TapiHayes::hangUpLine() {
  line_.close();
  attach(nullptr);
  setConnectionState(0);
}

void TapiHayes::close() {
  hangUpLine();
  flushReceivedDump();
  // Cleared last, so a cancel set by a dead line does not carry over to the next call.
  setCancelled(false);
}

void TapiHayes::lineGone() {
  SerialDevice::lineGone();
  line_.lineClosed();
}

}  // namespace regwizard::submit
