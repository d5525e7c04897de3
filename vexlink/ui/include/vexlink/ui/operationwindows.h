#pragma once
// What a Vexlink operation shows, as windows: the progress window (owned here while it
// is up), the problem notices at the end with the log behind "View Log" (shown without
// waiting for the person, so the manager takes the next handheld meanwhile), and the
// tray tip, which goes to whoever shows it (the tray icon, or the main window's title).
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "vexlink/operationview.h"
#include "vexlink/vexlink_ui_export.h"

class QWidget;

namespace platform {
class MessageTarget;
}

namespace vexlink::ui {

class CProblemDlg;
class CProgressDlg;

class VEXLINK_UI_EXPORT OperationWindows : public OperationView {
 public:
  // `owner` is disabled while the progress window is up; `commandTarget` gets its
  // command 101 (Cancel). Either may be null.
  OperationWindows(QWidget* owner, platform::MessageTarget* commandTarget);
  ~OperationWindows() override;

  void SetTipHandler(std::function<void(const QString&)> handler) { tip_ = std::move(handler); }
  CProgressDlg* Progress() const { return progress_.get(); }
  // The problem notice still up, if any.
  CProblemDlg* Notice() const { return notice_.get(); }

  void OpenProgress() override;
  void CloseProgress() override;
  bool ProgressIsOpen() const override { return progress_ != nullptr; }
  void SetProgressStatus(const QString& text) override;
  void SetProgressUser(const QString& text) override;
  void SetProgressPicture(int mode) override;
  void BringProgressToFront() override;
  void ShowEndNotice(int notice, const QString& logPath, CUserMgr* users, CUser* user) override;
  void SetTrayTip(const QString& text) override;

 private:
  void showLog(int notice, const QString& logPath, CUserMgr* users, const QString& userName);

  QPointer<QWidget> owner_;
  platform::MessageTarget* commandTarget_;
  std::unique_ptr<CProgressDlg> progress_;
  std::unique_ptr<CProblemDlg> notice_;
  std::function<void(const QString&)> tip_;
};

}  // namespace vexlink::ui
