// The frame's two modes: private records shown or hidden, and an archive shown in place of
// the user's data.
#include "shell/mainframe.h"

#include <QApplication>
#include <QMenu>

#include "deskcore/keywords.h"
#include "deskcore/user.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "shell/bars.h"
#include "shell/desktopapp.h"
#include "shell/profile.h"
#include "shell/strings.h"

namespace shell {

void CMainFrame::OnShowPrivate() {
  // A missing setting counts as 1, shown, both here and in OnHidePrivate().
  if (profile::readInt(IDS_KW_PREFERENCES, IDS_KW_PRIVATE, 1) != 0) return;
  const CUser* user = m_app.currentUser();
  // Showing asks for the password when the current user has one; hiding asks just for a
  // confirmation. A refusal leaves setting, options and toolbar untouched.
  if (user && user->IsPassword() && !m_app.AskPassword(*user, false, this)) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  profile::writeInt(IDS_KW_PREFERENCES, IDS_KW_PRIVATE, 1);
  // Setting, options and toolbar change before the views are told, so a view that reads the option
  // while handling the message finds the new state.
  m_app.options().SetShowingPrivate(1);
  m_pToolBar->SetPrivateShown(true);
  platform::SendMessageToDescendants(this, WM_DESK_SHOWPRIVATE, 1, 0);
  focusCurrentView();
  QApplication::restoreOverrideCursor();
}

void CMainFrame::OnHidePrivate() {
  if (profile::readInt(IDS_KW_PREFERENCES, IDS_KW_PRIVATE, 1) == 0) return;
  const platform::ResourceScope shellTexts(&ShellResources());
  if (platform::AfxMessageBox(ShellString(IDS_HIDE_PRIVATE), platform::MB_OKCANCEL, kShellBoxHelp) !=
      platform::IDOK)
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  profile::writeInt(IDS_KW_PREFERENCES, IDS_KW_PRIVATE, 0);
  m_app.options().SetShowingPrivate(0);
  m_pToolBar->SetPrivateShown(false);
  // The first argument is the new state: 0 for hidden here, 1 for shown in OnShowPrivate().
  platform::SendMessageToDescendants(this, WM_DESK_SHOWPRIVATE, 0, 0);
  focusCurrentView();
  QApplication::restoreOverrideCursor();
}

void CMainFrame::focusCurrentView() {
  if (platform::View* view = GetActiveView()) view->setFocus();
}

// --- archive mode -----------------------------------------------------------------------

void CMainFrame::SetArchiveMode(bool on, const QString& path) {
  const platform::ResourceScope shellTexts(&ShellResources());
  if (on) {
    // Done on entering the mode only. Opening a second archive from within the first would
    // otherwise add the menu item twice and save the archive's title as the normal one.
    if (!m_bArchiveMode) {
      insertCommand(menu(0), commandPosition(menu(0), ID_OPEN_ARCHIVE), ShellString(IDS_OPEN_CURRENT),
                    ID_OPEN_CURRENT);
      m_strSavedTitle = windowTitle();
      setIndicators({platform::ID_SEPARATOR, IDS_ARCHIVE_PANE, IDS_PAGE_PANE});
      SetMessageText(ShellString(IDS_READY));
    }
    if (path.isNull()) {
      setWindowTitle(m_strSavedTitle);
    } else {
      const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
      // "D:\data\old.arc" gives "old.arc". A path with no separator, or ending in one, is shown
      // whole so that the title does not lose its name.
      const QString file = slash < 0 || slash == path.size() - 1 ? path : path.mid(slash + 1);
      setWindowTitle(ShellFormat(IDS_ARCHIVE_TITLE, {m_strSavedTitle, file}));
      m_bArchiveTitle = 1;
    }
    m_bArchiveMode = 1;
    return;
  }
  if (!m_bArchiveMode) return;
  removeCommand(menu(0), ID_OPEN_CURRENT);
  setWindowTitle(m_strSavedTitle);
  setIndicators({platform::ID_SEPARATOR, IDS_PAGE_PANE});
  SetMessageText(ShellString(IDS_READY));
  // The flag must be cleared before OnUpdateFrameTitle(), which returns at once while it is set.
  m_bArchiveMode = 0;
  OnUpdateFrameTitle();
}

bool CMainFrame::CloseArchive() {
  // The user's data is reloaded first; if that fails the frame stays in archive mode, and
  // SwitchToComponent() gives up its switch.
  if (!m_app.ReloadActiveModule()) return false;
  SetArchiveMode(false, {});
  return true;
}

void CMainFrame::OnUpdateFrameTitle() {
  // The archive title stays while an archive is shown.
  if (m_bArchiveMode) return;
  FrameWindow::OnUpdateFrameTitle();
}

}  // namespace shell
