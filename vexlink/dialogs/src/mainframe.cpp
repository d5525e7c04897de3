/*
 * Receives the messages sent to the manager's main window and turns them into engine calls.
 * OnMessage passes control requests to the control method, which answers presence, busy and device
 * codes at once and lets the others through only when no handler, operation or modal question is
 * active. Device notifications take the same path by posting a request to the window itself. A
 * close request goes through closeEvent, which can still refuse it.
 */
#include "vexlink/ui/mainframe.h"

#include <QApplication>
#include <QCloseEvent>

#include "deskcore/deskmessages.h"
#include "platform/ipc.h"
#include "platform/messagebox.h"
#include "vexlink/engine.h"
#include "vexlink/strings.h"
#include "vexlink/ui/managerdlg.h"

namespace vexlink::ui {

CMainFrame::CMainFrame(CVexlinkEngine* engine, QWidget* parent)
    : QWidget(parent),
      engine_(engine),
      endpoint_(std::make_unique<platform::WindowEndpoint>(this, QSet<uint32_t>{WM_VEXLINK_CONTROL})) {
  setWindowTitle(VexlinkString(kStrAppName));
  setGeometry(100, 100, 270, 100);
}

CMainFrame::~CMainFrame() {
  // Cleared only if the target is still this window, so a target set later by another owner
  // survives.
  if (platform::mainWindowTarget() == this) platform::setMainWindowTarget(nullptr);
}

bool CMainFrame::Listen() { return endpoint_->listen(QStringLiteral("Albatross")); }

QString CMainFrame::ListenError() const { return endpoint_->errorString(); }

// A hidden window stays hidden: requests bring it forward only if it is already visible.
void CMainFrame::raiseWindow() {
  if (isVisible()) {
    raise();
    activateWindow();
  }
}

void CMainFrame::DeviceChanged(bool arrived) {
  // Handled outside the notification, as the control request the window posts itself.
  platform::PostMessage(this, WM_VEXLINK_CONTROL, arrived ? kCodeDeviceArrived : kCodeDeviceRemoved, 0);
}

void CMainFrame::PowerChanged(bool suspending) {
  if (suspending)
    engine_->CloseTransports();
  else
    engine_->OpenTransports(true);
}

platform::LRESULT CMainFrame::OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  if (msg == WM_VEXLINK_CONTROL) return control(uint32_t(wParam), lParam);
  if (msg == platform::WM_COMMAND && platform::LOWORD(wParam) == kCommandCancel) {
    // The progress window's Cancel.
    engine_->Cancel();
    return 0;
  }
  if (msg == WM_DESK_CHECKPASSWORD) {
    // The user dialog asks before it deletes or renames a user with a password.
    const auto* request = reinterpret_cast<const DeskPasswordRequest*>(wParam);
    if (!request) return platform::IDCANCEL;
    CPasswordQuestionDlg dlg(request->name, request->storedPassword, this);
    // While the question is open its event loop can deliver further requests. The raised count
    // makes control answer 0 to them instead of starting a handler under the dialog.
    ++engine_->ModalCount();
    const int result = dlg.DoModal();
    --engine_->ModalCount();
    return result == platform::IDOK ? 1 : 2;
  }
  return platform::MessageTarget::OnMessage(msg, wParam, lParam);
}

platform::LRESULT CMainFrame::control(uint32_t code, platform::LPARAM lParam) {
  // These codes return before the checks below, so they are answered even during an operation or
  // while another handler runs.
  switch (code) {
    case kCodePresence:
      return WM_VEXLINK_CONTROL;
    case kCodeBusy:
      return engine_->OperationShowsProgress() ? -1 : 0;
    case kCodeDeviceArrived:
    case kCodeDeviceRemoved: {
      if ((engine_->DebugLevel() & 0x4) != 0) QApplication::beep();
      const QStringList ports = ports_ ? ports_() : QStringList();
      if (code == kCodeDeviceArrived)
        engine_->HotPlugScan(ports);
      else
        engine_->HotPlugRemovalCheck(ports);
      return 0;
    }
    default:
      break;
  }
  // A request that arrives inside a running handler gets -1, while one refused because of an
  // operation or a modal dialog gets 0.
  if (handlerRunning_) {
    raiseWindow();
    return -1;
  }
  if (engine_->Busy() || engine_->ModalCount() > 0) {
    raiseWindow();
    return 0;
  }
  handlerRunning_ = true;
  engine_->LoadUsers();
  platform::LRESULT result = 0;
  switch (code) {
    case kCodeClose:
      // Must be set before close(), which runs closeEvent synchronously and reads the flag there.
      closeWithoutAsking_ = true;
      close();
      result = WM_VEXLINK_CONTROL;
      break;
    case kCodeReopen:
      engine_->SetCommandRunning(true);
      result = engine_->OpenTransports(false) ? 0 : -1;
      engine_->SetCommandRunning(false);
      break;
    case kCodeCustom:
    case kCodeSetup:
    case kCodeViewLog:
    case kCodeFileLink:
      raiseWindow();
      result = OnUserRequest(code, lParam);
      break;
    default:
      break;
  }
  handlerRunning_ = false;
  return result;
}

platform::LRESULT CMainFrame::OnUserRequest(uint32_t, platform::LPARAM) { return 0; }

bool CMainFrame::ConfirmClose(bool) { return true; }

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (engine_->Busy()) {
    QApplication::beep();
    event->ignore();
    return;
  }
  const bool withoutAsking = closeWithoutAsking_;
  // Used up by this one attempt, so if ConfirmClose refuses, the next close asks again.
  closeWithoutAsking_ = false;
  if (!ConfirmClose(withoutAsking)) {
    event->ignore();
    return;
  }
  endpoint_->close();
  event->accept();
  QApplication::quit();
}

}  // namespace vexlink::ui
