// The frame's user combo: the users listed, the current one shown, another one chosen
// (veto, archive, Vexlink operation, password, then the switch), and users.dat read again.
#include "shell/mainframe.h"

#include <QApplication>

#include "deskcore/keywords.h"
#include "deskcore/options.h"
#include "deskcore/user.h"
#include "deskcore/usermgr.h"
#include "platform/messagebox.h"
#include "platform/resources.h"
#include "shell/bars.h"
#include "shell/desktopapp.h"
#include "shell/dialogs.h"
#include "shell/profile.h"
#include "shell/strings.h"

namespace shell {

// A profile is listed under its name plus a suffix text, and RemoveUserFromCombo has to build the
// same string to take the entry out again. A null user or an empty name adds nothing.
void CMainFrame::AddUserToCombo(const CUser* user) {
  if (!user || user->GetName().isEmpty()) return;
  m_pToolBar->AddUser(user->IsProfile() ? user->GetName() + ShellString(IDS_PROFILE_SUFFIX)
                                        : user->GetName());
}

void CMainFrame::RemoveUserFromCombo(const CUser* user) {
  // Null stands for the whole list here, not for nothing to do.
  if (!user) {
    m_pToolBar->ClearUsers();
    return;
  }
  m_pToolBar->RemoveUserName(user->IsProfile() ? user->GetName() + ShellString(IDS_PROFILE_SUFFIX)
                                               : user->GetName());
}

bool CMainFrame::SelectUser(const CUser* user) {
  if (!user) return false;
  const bool selected = m_pToolBar->SelectUserName(user->GetName());
  if (user->IsPassword() && m_pToolBar->IsPrivateShown()) {
    // A password-protected user's private records are hidden; the views redraw later.
    profile::writeInt(IDS_KW_PREFERENCES, IDS_KW_PRIVATE, 0);
    m_app.options().SetShowingPrivate(0);
    m_pToolBar->SetPrivateShown(false);
    // The stored preference, the options and the toolbar are all set first, so a view that asks
    // one of them while handling this message gets the new state.
    platform::SendMessageToDescendants(this, WM_DESK_SHOWPRIVATE, 0, 1);
    focusCurrentView();
  }
  return selected;
}

void CMainFrame::ReloadUsers() {
  // The selection is kept as a name, not as a pointer, because the fresh manager holds CUser
  // objects of its own.
  const QString selected = m_pToolBar->GetSelectedUserName();
  // Reading goes into a second manager, which replaces the one in use only after SetDirectory
  // succeeds.
  auto fresh = std::make_unique<CUserMgr>();
  if (fresh->SetDirectory(m_app.users().GetDirectory()) != UserErrorNone) {
    // The list stays as it was; no dialog or pointer loses its user.
    showLater(ShellFormat(IDS_USERS_RELOAD_FAILED, {fresh->errorString().isEmpty()
                                                        ? fresh->GetDirectory() + QStringLiteral("users.dat")
                                                        : fresh->errorString()}));
    return;
  }
  m_app.ReplaceUsers(std::move(fresh));
  m_app.FillUserCombo();
  CUser* user = nullptr;
  m_app.users().FindName(selected, user);
  if (user) {
    m_app.setCurrentUser(user);
    m_pToolBar->SelectUserName(user->GetName());
    return;
  }
  // The selected name is gone, so the first user takes over. SelectUser, unlike the plain
  // SelectUserName above, also hides private records if that user has a password, and it accepts a
  // null pointer.
  m_app.users().FindFirst(user);
  m_app.setCurrentUser(user);
  SelectUser(user);
}

// The list closed without a choice: the combo shows the current user again.
void CMainFrame::OnUserCloseUp() {
  // The flag is cleared each time the list drops down (see Create). OnUserChosen sets it, so a
  // close that follows a choice does not put the old name back.
  if (m_bUserChoiceHandled) return;
  m_bUserChoiceHandled = 1;
  const CUser* current = m_app.currentUser();
  if (current && m_pToolBar->GetSelectedUserName() != current->GetName())
    m_pToolBar->SelectUserName(current->GetName());
}

void CMainFrame::OnUserChosen() {
  m_bUserChoiceHandled = 1;
  // The chosen name is copied at the start; the steps below work with it whatever the combo shows
  // by then.
  const QString name = m_pToolBar->GetSelectedUserName();
  CUser* current = m_app.currentUser();
  auto showCurrent = [this] {
    if (m_app.currentUser()) m_pToolBar->SelectUserName(m_app.currentUser()->GetName());
  };
  if (platform::Document* document = GetActiveDocument()) {
    CVetoHint veto;
    // The views share one hint object, and a nonzero m_nVeto after the round keeps the current
    // user.
    document->UpdateAllViews(nullptr, kHintLeaving, &veto);
    if (veto.m_nVeto != 0) {
      SelectUser(current);
      return;
    }
  }
  if (m_bArchiveMode) {
    CCloseArchiveDlg question(0, this);
    if (question.DoModal() != platform::IDOK || !CloseArchive()) {
      SelectUser(m_app.currentUser());
      return;
    }
  }
  CUser* chosen = nullptr;
  m_app.users().FindName(name, chosen);
  // Only the user whose ID the lock holds is refused; an ID of 0 matches nobody.
  if (m_lock.syncUserId() != 0 && chosen && chosen->GetID() == uint32_t(m_lock.syncUserId())) {
    const platform::ResourceScope shellTexts(&ShellResources());
    platform::AfxMessageBox(ShellFormat(IDS_SWITCH_DURING_SYNC, {chosen->GetName(), chosen->GetName()}),
                            platform::MB_OK, kShellBoxHelp);
    SelectUser(m_app.currentUser());
    return;
  }
  // Read again, as closing the archive may have changed the current user.
  current = m_app.currentUser();
  if (current && name.compare(current->GetName(), Qt::CaseInsensitive) == 0) return;
  if (!chosen) {
    // "Edit Users..." (or a name no longer in the list).
    m_app.SelectUserByName(name, true);
  } else {
    // The password rule is that of the chosen user, so the options are built for them rather than
    // taken from m_app.
    const CDesktopOptions options(chosen);
    if (options.IsPasswordRequired() && chosen->IsPassword()) {
      if (m_app.AskPassword(*chosen, true, this)) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_app.SelectUserByName(name, true);
        QApplication::restoreOverrideCursor();
      }
    } else {
      m_app.SelectUserByName(name, true);
    }
  }
  showCurrent();
}

}  // namespace shell
