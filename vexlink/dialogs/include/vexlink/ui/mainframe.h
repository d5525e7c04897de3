#pragma once
// The manager's main window: hidden, reachable by other programs as "Albatross" for the
// control message 0xBEC5, and the program's main window target (it answers the user
// dialog's password question 0xBEC9).
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/messages.h"
#include "vexlink/vexlink_dialogs_export.h"

namespace platform {
class WindowEndpoint;
}

namespace vexlink {
class CVexlinkEngine;
}

namespace vexlink::ui {

constexpr uint32_t WM_VEXLINK_CONTROL = 0xBEC5;
constexpr uint32_t kCodePresence = 0;
constexpr uint32_t kCodeClose = 1;
constexpr uint32_t kCodeBusy = 2;
constexpr uint32_t kCodeReopen = 3;
constexpr uint32_t kCodeCustom = 4;
constexpr uint32_t kCodeSetup = 5;
constexpr uint32_t kCodeViewLog = 6;
constexpr uint32_t kCodeFileLink = 7;
// The command that cancels the running operation.
constexpr uint16_t kCommandCancel = 101;
constexpr uint32_t kCodeDeviceArrived = 0x8000;
constexpr uint32_t kCodeDeviceRemoved = 0x8004;

class VEXLINK_DIALOGS_EXPORT CMainFrame : public QWidget, public platform::MessageTarget {
 public:
  explicit CMainFrame(CVexlinkEngine* engine, QWidget* parent = nullptr);
  ~CMainFrame() override;

  // Makes the window reachable as "Albatross"; false (see ListenError) when it cannot.
  bool Listen();
  QString ListenError() const;
  // The USB serial ports present now (tests give their own).
  void SetPortSource(std::function<QStringList()> source) { ports_ = std::move(source); }
  // The hot-plug watcher and the power watcher report here.
  void DeviceChanged(bool arrived);
  void PowerChanged(bool suspending);

  platform::LRESULT OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) override;
  bool CloseWithoutAsking() const { return closeWithoutAsking_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  // The codes a user interface carries out (4 Custom, 5 Setup, 6 View Log, 7 File Link;
  // `userId` names the user for 4, 6 and 7), called when no operation, dialog or other
  // request is busy. The base does nothing and answers 0.
  virtual platform::LRESULT OnUserRequest(uint32_t code, platform::LPARAM userId);
  // Asked before the window closes (not while busy); `withoutAsking` is set by code 1.
  // False keeps the window open. The base agrees.
  virtual bool ConfirmClose(bool withoutAsking);
  void raiseWindow();

 private:
  platform::LRESULT control(uint32_t code, platform::LPARAM lParam);
  CVexlinkEngine* engine_;
  std::unique_ptr<platform::WindowEndpoint> endpoint_;
  std::function<QStringList()> ports_;
  bool handlerRunning_ = false;
  bool closeWithoutAsking_ = false;
};

}  // namespace vexlink::ui
