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

 private:
  platform::LRESULT control(uint32_t code);
  void raiseWindow();
  CVexlinkEngine* engine_;
  std::unique_ptr<platform::WindowEndpoint> endpoint_;
  std::function<QStringList()> ports_;
  bool handlerRunning_ = false;
  bool closeWithoutAsking_ = false;
};

}  // namespace vexlink::ui
