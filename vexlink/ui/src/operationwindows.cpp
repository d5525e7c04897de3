/*
 * Shows an operation's windows: a progress window while it runs, and afterwards a notice from
 * which the person can open a log. The owner window is disabled while progress is open and enabled
 * again by CloseProgress, which the destructor also calls. OpenProgress takes away a notice still
 * showing from the operation before. The calls that set progress texts and pictures do nothing
 * when no progress window is open.
 */
#include "vexlink/ui/operationwindows.h"

#include <QDir>
#include <QTimer>

#include "deskcore/usermgr.h"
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
  // A second call keeps the window already open, with its texts and pictures.
  if (progress_) return;
  notice_.reset();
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
  // The notice waits for the person without holding up the manager: the poll goes on
  // behind it, and the next operation's progress window takes its place.
  notice_ = std::make_unique<CProblemDlg>(notice == kNoticeMessages ? 20034 : 10019);
  notice_->ApplyDefaultDismissTime();
  // Kept as a name, not a pointer, because the notice may stay open for long; showLog looks the
  // user up again.
  const QString userName = user ? user->GetName() : QString();
  // The delayed call is tied to this object and is dropped if it is destroyed first. The owner is
  // preferred since it can outlive the notice.
  QObject* context = owner_ ? static_cast<QObject*>(owner_.data()) : notice_.get();
  QObject::connect(notice_.get(), &QDialog::finished, context, [=, this](int result) {
    // Shown once the notice is gone, from the event loop, never from inside its signal.
    if (result == kViewLogResult)
      QTimer::singleShot(0, context, [=, this] { showLog(notice, logPath, users, userName); });
  });
  if (!notice_->Create()) notice_.reset();
}

// A notice about messages opens the user's own log; the others show the end of the file at
// logPath, or a message when it cannot be read.
void OperationWindows::showLog(int notice, const QString& logPath, CUserMgr* users, const QString& userName) {
  if (notice == kNoticeMessages) {
    CUser* user = nullptr;
    if (users && !userName.isEmpty()) users->FindName(userName, user);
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
