#include "vexlink/ui/operationwindows.h"

#include <QDir>

#include "platform/messagebox.h"
#include "platform/resources.h"
#include "uistrings.h"
#include "vexlink/strings.h"
#include "vexlink/ui/logdlgs.h"
#include "vexlink/ui/progressdlg.h"
#include "vexlink/ui/smalldlgs.h"

namespace vexlink::ui {

OperationWindows::OperationWindows(QWidget* owner, platform::MessageTarget* commandTarget)
    : owner_(owner), commandTarget_(commandTarget) {}

OperationWindows::~OperationWindows() { CloseProgress(); }

void OperationWindows::OpenProgress() {
  if (progress_) return;
  progress_ = std::make_unique<CProgressDlg>(commandTarget_);
  progress_->Create();
  progress_->raise();
  progress_->activateWindow();
  if (owner_) owner_->setEnabled(false);
}

void OperationWindows::CloseProgress() {
  progress_.reset();
  if (owner_) owner_->setEnabled(true);
}

void OperationWindows::SetProgressStatus(const QString& text) {
  if (progress_) progress_->SetStatus(text);
}

void OperationWindows::SetProgressUser(const QString& text) {
  if (progress_) progress_->SetUser(text);
}

void OperationWindows::SetProgressPicture(int mode) {
  if (progress_) progress_->SetPicture(mode);
}

void OperationWindows::BringProgressToFront() {
  if (!progress_) return;
  progress_->raise();
  progress_->activateWindow();
}

void OperationWindows::ShowEndNotice(int notice, const QString& logPath, CUserMgr* users, CUser* user) {
  CProblemDlg problem(notice == kNoticeMessages ? 20034 : 10019);
  problem.ApplyDefaultDismissTime();
  if (problem.DoModal() != kViewLogResult) return;
  if (notice == kNoticeMessages) {
    CLogViewDlg viewer(users, user);
    viewer.DoModal();
    return;
  }
  QString text;
  if (!readLogTail(logPath, &text)) {
    platform::MessageBox(
        owner_, platform::FormatString(VexlinkString(kStrLogNotFound), {QDir::toNativeSeparators(logPath)}),
        VexlinkString(kStrAppName), platform::MB_OK | platform::MB_ICONINFORMATION);
    return;
  }
  CLogTextDlg viewer;
  viewer.SetLogText(text);
  viewer.DoModal();
}

void OperationWindows::SetTrayTip(const QString& text) {
  if (tip_) tip_(text);
}

}  // namespace vexlink::ui
