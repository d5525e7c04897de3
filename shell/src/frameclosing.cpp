// The frame's end: closing (refused during a Vexlink operation, data saved, the window's
// place and user kept), the end of the session, and a system clock the desktop cannot run
// with.
#include "shell/mainframe.h"

#include <QCloseEvent>

#include "deskcore/keywords.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "shell/bars.h"
#include "shell/clock.h"
#include "shell/desktopapp.h"
#include "shell/managerlink.h"
#include "shell/placement.h"
#include "shell/profile.h"
#include "shell/strings.h"

namespace shell {

void CMainFrame::CloseFrame() { close(); }

bool CMainFrame::requestClose() {
  const platform::ResourceScope shellTexts(&ShellResources());
  if (manager::isBusy()) {
    platform::AfxMessageBox(ShellString(IDS_CLOSE_DURING_SYNC), platform::MB_OK, kShellBoxHelp);
    return false;
  }
  if (!m_bSaveOnClose) return true;
  if (!m_app.SaveAllData())
    return platform::AfxMessageBox(ShellString(IDS_SAVE_FAILED_EXIT), platform::MB_YESNO, kShellBoxHelp) ==
           platform::IDYES;
  WindowPlacement placement = WindowPlacement::of(this);
  profile::writeString(IDS_KW_PREFERENCES, IDS_KW_WINDOW, placement.format());
  profile::writeString(IDS_KW_PREFERENCES, IDS_KW_LASTUSERNAME, m_pToolBar->GetSelectedUserName());
  return true;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (m_bClosing) {
    event->accept();
    return;
  }
  if (!requestClose()) {
    event->ignore();
    return;
  }
  m_bClosing = true;
  event->accept();
}

bool CMainFrame::OnQueryEndSession() {
  if (m_app.SaveAllData()) return true;
  const platform::ResourceScope shellTexts(&ShellResources());
  return platform::AfxMessageBox(ShellString(IDS_SAVE_FAILED_EXIT), platform::MB_YESNO, kShellBoxHelp) !=
         platform::IDNO;
}

void CMainFrame::OnTimeChange() {
  if (clockIsUsable(desktopNow())) {
    platform::SendMessageToDescendants(this, platform::WM_TIMECHANGE, 0, 0);
    return;
  }
  const platform::ResourceScope shellTexts(&ShellResources());
  platform::AfxMessageBox(ShellString(IDS_CLOCK_INVALID), platform::MB_OK, kShellBoxHelp);
  // The data is saved first: the limit is about the dates the desktop can keep, not
  // about the work the user has done.
  CloseFrame();
}

}  // namespace shell
