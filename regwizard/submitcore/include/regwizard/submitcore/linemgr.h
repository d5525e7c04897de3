#pragma once
// The modem call of the modem submission. The telephony line is a Hayes modem on the line
// named by the settings (Software\QuillonTech\Enrolmaster\Modem: "Port", a serial device
// or "tcp:HOST:PORT" for a modem on the network, and "Speed", 115200 by default, for a
// serial device): opening the line opens the port and synchronises the modem (resetting
// it when it does not answer); a call is the modem's dial, whose answers become the call's
// states, reported as status texts ("CMGR") through the owner's callback; the connected
// call's line is the port itself. The line's end is the call's end ("Line was closed",
// then kLineDead).
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

#include <regwizard/enginecore/context.h>
#include <regwizard/enginecore/strings.h>

#include "regwizard/submitcore/regwizard_submitcore_export.h"

class QIODevice;
class QSerialPort;

namespace wire {
class Channel;
}

namespace regwizard::submit {

class HayesDevice;

struct REGWIZARD_SUBMITCORE_EXPORT ModemSettings {
  static constexpr char kKey[] = "Software\\QuillonTech\\Enrolmaster\\Modem";
  static constexpr char kNetworkPrefix[] = "tcp:";
  static constexpr int kDefaultSpeed = 115200;
  QString port;
  int speed = kDefaultSpeed;
  static ModemSettings read();
};

class REGWIZARD_SUBMITCORE_EXPORT ComLineMgr {
 public:
  static constexpr uint32_t kOperationUnavailable = 0x80000049;
  static constexpr int kLineDead = 68;
  static constexpr int kCallWaitSeconds = 50;
  // A status text, or kLineDead with an empty text.
  using StatusCallback = std::function<void(const QString& text, int code)>;

  // `modem` is the device that talks to the modem on the port (not owned).
  ComLineMgr(engine::CoreContext& context, ModemSettings settings, HayesDevice& modem);
  virtual ~ComLineMgr();
  ComLineMgr(const ComLineMgr&) = delete;
  ComLineMgr& operator=(const ComLineMgr&) = delete;

  // 1 when the call connected, else 0.
  virtual int makeCall(const QByteArray& number);
  // True when the line is open and its modem answers; otherwise `status` holds the
  // reason's code (0 after a port that did not open or answer, which a message box
  // reports).
  virtual bool openLine(uint32_t& status);

  void setStatusCallback(StatusCallback callback) { callback_ = std::move(callback); }
  void setExternalCancelFlag(int* flag) { externalCancel_ = flag; }
  // The connected call's line; null until connected and after the call ended.
  wire::Channel* port() const { return connected_ ? channel_.get() : nullptr; }
  // The serial port under it, when it is one.
  QSerialPort* serialPort() const { return connected_ ? serial_ : nullptr; }
  bool connected() const { return connected_; }
  // The call's line ended by itself.
  void lineClosed();
  // Drops the call: back to command mode ("+++" between the guard pauses) when connected,
  // then the modem's hang-up.
  void hangUp();
  // Hangs up and closes the port.
  void close();

 private:
  void report(const engine::WizardText& text);
  void reportText(const QString& text);
  void reportError(uint32_t code);
  // The call's state from a modem answer while dialling; false when waiting stops.
  bool onAnswer(int answerCode);
  bool openPort();
  void closePort();

  engine::CoreContext& context_;
  ModemSettings settings_;
  HayesDevice& modem_;
  std::unique_ptr<QIODevice> device_;  // the serial port or the network connection
  QSerialPort* serial_ = nullptr;      // device_, when it is a serial port
  std::unique_ptr<wire::Channel> channel_;
  StatusCallback callback_;
  int* externalCancel_ = nullptr;
  bool connected_ = false;
  bool wasConnected_ = false;
  bool hangingUp_ = false;
  qint64 callStarted_ = 0;
};

}  // namespace regwizard::submit
