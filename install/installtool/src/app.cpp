/*
 * Lets one copy of the program run at a time. The start that gets the window title for its
 * endpoint shows the main dialog; a later start finds the title taken, sends its files to the
 * running copy and asks it to come forward. Messages reaching the endpoint pass through OnMessage
 * to the dialog for as long as run keeps one.
 */
#include "installtool/app.h"

#include <QApplication>
#include <QStyle>

#include "installtool/filelist.h"
#include "installtool/maindialog.h"
#include "installtool/strings.h"
#include "logging.h"
#include "orvocmn/orvocmn.h"
#include "platform/ipc.h"
#include "platform/resources.h"

namespace installtool {
namespace {

// Hands the files of a second start to the running copy and asks it to come forward.
void handOver(const CommandLine& line, const QString& title) {
  const platform::RemoteWindow first = platform::FindWindow(QString(), title);
  if (!first) {
    qCWarning(lcInstallTool, "No running Install Tool could be reached; nothing was handed over");
    return;
  }
  // The closing zero byte marks the end of the text for the receiver, which cuts there. A failed
  // send is only logged, and the restore request below still goes out.
  if (!line.user && !line.files.isEmpty()) {
    QString error;
    if (!platform::SendCopyData(first, 0, line.files.toUtf8() + '\0', platform::kDefaultSendTimeoutMs,
                                &error))
      qCWarning(lcInstallTool, "The files were not handed over: %s", qPrintable(error));
  }
  platform::PostMessage(first, platform::WM_SYSCOMMAND, platform::SC_RESTORE, 0);
}

}  // namespace

InstallToolApp::InstallToolApp() = default;

InstallToolApp::~InstallToolApp() = default;

int InstallToolApp::run(const QStringList& arguments, const QString& currentFolder) {
  // Must come before the title is read: the title is both what the endpoint listens under and what
  // a second start searches for.
  void* language = CmnLoadLanguageDll("installtoollang.DLL", &resources(), nullptr);
  const platform::ResourceScope scope(&resources());
  const CommandLine line = readCommandLine(arguments, currentFolder);
  const QString title = text(IDS_WINDOW_TITLE);

  // The title is taken before the window is built, so that two starts at once cannot
  // both become the running copy.
  endpoint_ = std::make_unique<platform::WindowEndpoint>(
      this, QSet<uint32_t>{platform::WM_COPYDATA, WM_INSTALLTOOL_CLOSE, platform::WM_SYSCOMMAND});
  int code = 0;
  if (!endpoint_->listen(QString(), title)) {
    qCDebug(lcInstallTool, "Second start: %s", qPrintable(endpoint_->errorString()));
    endpoint_.reset();
    handOver(line, title);
  } else {
    const QIcon tips = QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion);
    MainDialog dialog(line.files, line.user.value_or(QString()), tips);
    dialog_ = &dialog;
    // Only -1, the result when the user list could not be filled, reaches the exit code; a
    // cancelled picker also ends with 0.
    code = dialog.DoModal() == -1 ? -1 : 0;
    dialog_ = nullptr;
    endpoint_.reset();
  }
  CmnFreeLanguageDll(language, &resources());
  return code;
}

platform::LRESULT InstallToolApp::OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  return dialog_ ? dialog_->OnMessage(msg, wParam, lParam) : 0;
}

}  // namespace installtool
