/*
 * Runs the dialog in which users and profiles are listed, added, renamed, deleted and picked, and
 * the name dialogs it opens. Users and profiles live in one CUserMgr store and are told apart by
 * ID alone; m_bProfiles decides which of the two the list, the texts and new entries belong to.
 * Button clicks arrive in OnButton, change the store in memory and bring the list into line with
 * it. OnOK and OnCancel write a store that is not empty before the dialog ends, and a failed write
 * keeps the dialog open.
 */
#include "deskcore/ui/userdlgs.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <memory>

#include "deskcore/deskmessages.h"
#include "deskcore/ui/sortlistbox.h"
#include "deskcore/ui/uistrings.h"
#include "deskcore/usermgr.h"
#include "platform/resources.h"
#include "warnbox.h"

using namespace deskcore::ui;

namespace {

constexpr int kMaxUserName = 20;
// Splits the ID space: 1 to 255 are profiles, anything above is a user, and 0 is neither, so an
// entry with ID 0 appears in neither list.
constexpr int kMaxProfileId = 255;

bool isProfileId(uint32_t id) { return id >= 1 && id <= kMaxProfileId; }

}  // namespace

// ---- users dialog ------------------------------------------------------------------------

CCondsettingsDlg::CCondsettingsDlg(CUserMgr* users, const QString& selectName, int bManage,
                                   int bForceSelection, QWidget* parent, int bCancelAllowed)
    : CBaseDialog(kTemplateId, parent, 1, 1),
      m_pUserMgr(users),
      m_bManage(bManage),
      m_bForceSelection(bForceSelection),
      m_bCancelAllowed(bCancelAllowed),
      m_strSelectName(selectName) {
  m_pLabel = new QLabel(this);
  platform::setControlId(m_pLabel, kLabelId);
  m_list = new CSortListBox(this);
  platform::setControlId(m_list, kListId);
  m_pLabel->setBuddy(m_list);
  connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });

  m_btnOK = makeButton(LoadUiString(IDS_OK_BUTTON), platform::IDOK, true);
  m_pCancel = makeButton(LoadUiString(IDS_CANCEL_BUTTON), platform::IDCANCEL);
  // Cancel starts hidden; OnInitDialog shows it only outside management and when the caller allows
  // it.
  m_pCancel->hide();
  auto* newButton = makeButton(LoadUiString(IDS_NEW_BUTTON), kNewId);
  m_pDelete = makeButton(LoadUiString(IDS_DELETE_BUTTON), kDeleteId);
  m_pRename = makeButton(LoadUiString(IDS_RENAME_BUTTON), kRenameId);
  m_pMode = makeButton(QString(), kModeId);
  auto* help = makeButton(LoadUiString(IDS_HELP_BUTTON), IDHELP);

  auto* left = new QVBoxLayout;
  left->addWidget(m_pLabel);
  left->addWidget(m_list, 1);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {m_btnOK, m_pCancel, newButton, m_pDelete, m_pRename, m_pMode, help})
    buttons->addWidget(b);
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addLayout(buttons);
}

CCondsettingsDlg::~CCondsettingsDlg() = default;

void CCondsettingsDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  if (!m_bManage) {
    m_pDelete->hide();
    m_pRename->hide();
    if (m_bCancelAllowed) m_pCancel->show();
    // Outside management the dialog stands alone: centred on the desktop.
    adjustSize();
    // primaryScreen() is null when no screen is attached; the dialog then stays where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      move(screen->availableGeometry().center() - rect().center());
  }
  SetLabels();
  LoadListBox();
  m_list->setFocus();
}

void CCondsettingsDlg::SetLabels() {
  setWindowTitle(LoadUiString(m_bProfiles ? IDS_PROFILES : IDS_USERS));
  m_pLabel->setText(LoadUiString(m_bProfiles ? IDS_SELECT_PROFILE_LABEL : IDS_SELECT_USER_LABEL));
  m_pMode->setText(LoadUiString(m_bProfiles ? IDS_USERS_BUTTON : IDS_PROFILES_BUTTON));
}

// Rebuilds the list from the store for the current mode. The selection goes with the old rows, so
// it is put back from the name given to the constructor, and a lone row is selected whatever its
// name. A caller that wants another row selected must do so after this call, as OnBtnRename does.
void CCondsettingsDlg::LoadListBox() {
  m_list->clear();
  CUser* user = nullptr;
  for (m_pUserMgr->FindFirst(user); user; m_pUserMgr->FindNext(user)) {
    const bool profile = isProfileId(user->GetID());
    if (m_bProfiles ? profile : user->GetID() > kMaxProfileId) m_list->AddString(user->GetName());
  }
  if (!m_strSelectName.isEmpty()) m_list->SelectText(m_strSelectName);
  if (m_list->count() == 1) m_list->setCurrentRow(0);
}

// Counts users only: a store with three profiles and no user gives 0, which makes OnOK refuse to
// close.
int CCondsettingsDlg::GetUserCount() const {
  int count = 0;
  CUser* user = nullptr;
  for (m_pUserMgr->FindFirst(user); user; m_pUserMgr->FindNext(user))
    if (user->GetID() > kMaxProfileId) ++count;
  return count;
}

// Gives the lowest free profile ID, or -1 when all 255 are taken. With 1, 2 and 4 in use it
// returns 3, so the ID of a deleted profile is used again. The array has one element more than
// there are IDs so that an ID can index it directly.
int CCondsettingsDlg::GenerateProfileID() const {
  bool taken[kMaxProfileId + 1] = {};
  CUser* user = nullptr;
  for (m_pUserMgr->FindFirst(user); user; m_pUserMgr->FindNext(user))
    if (isProfileId(user->GetID())) taken[user->GetID()] = true;
  for (int id = 1; id <= kMaxProfileId; ++id)
    if (!taken[id]) return id;
  return -1;
}

// The help page follows the mode, because m_bProfiles can change while the dialog is open.
unsigned CCondsettingsDlg::HelpContext() const {
  return 0x20000 + (m_bProfiles ? kProfilesHelpId : kTemplateId);
}

void CCondsettingsDlg::OnButton(int id) {
  switch (id) {
    case kNewId:
      OnBtnNew();
      break;
    case kDeleteId:
      OnBtnDelete();
      break;
    case kRenameId:
      OnBtnRename();
      break;
    case kModeId:
      OnBtnProfiles();
      break;
    default:
      CBaseDialog::OnButton(id);
  }
}

void CCondsettingsDlg::focusOK() { m_btnOK->setFocus(); }

// Returns an empty string once it has asked for a selection, so callers only have to return on
// empty.
QString CCondsettingsDlg::selectedNameOrSay() {
  const QString name = m_list->SelectedText();
  if (name.isEmpty())
    platform::AfxMessageBox(LoadUiString(m_bProfiles ? IDS_SELECT_PROFILE : IDS_SELECT_USER));
  return name;
}

bool CCondsettingsDlg::saveUsers() {
  if (m_pUserMgr->SaveUsers() == UserErrorNone) return true;
  platform::MessageBox(this,
                       platform::FormatString(LoadUiString(IDS_USERS_NOT_SAVED), {m_pUserMgr->errorString()}),
                       windowTitle(), platform::MB_OK | platform::MB_ICONSTOP);
  return false;
}

void CCondsettingsDlg::OnBtnNew() {
  CUserEditDlg edit(m_bProfiles, this);
  if (edit.DoModal() != platform::IDOK) {
    focusOK();
    return;
  }
  QString name;
  edit.GetUserName(name);
  CUser* existing = nullptr;
  m_pUserMgr->FindName(name, existing);
  if (existing) {
    warn(this, "'" + name + "'" + LoadUiString(IDS_NAME_IN_USE), IDS_NAME_EXISTS);
    focusOK();
    return;
  }
  // The unique_ptr frees the new entry on the early returns below; it lets go only after AddUser
  // has succeeded.
  auto user = std::make_unique<CUser>();
  if (m_bProfiles) {
    const int id = GenerateProfileID();
    if (id < 0) {
      platform::AfxMessageBox(LoadUiString(IDS_TOO_MANY_PROFILES));
      focusOK();
      return;
    }
    // Only a profile gets its ID here; a user goes to AddUser without one being set.
    user->SetID(static_cast<uint32_t>(id));
  }
  user->SetName(name);
  if (m_pUserMgr->AddUser(user.get()) != UserErrorNone) {
    warn(this,
         platform::FormatString(LoadUiString(m_bProfiles ? IDS_ADD_PROFILE_FAILED : IDS_ADD_USER_FAILED),
                                {name}),
         m_bProfiles ? IDS_ADD_PROFILE_ERROR : IDS_ADD_USER_ERROR);
    focusOK();
    return;
  }
  user.release();  // the store owns it now
  m_list->setCurrentRow(m_list->AddString(name));
  // A failed save is reported, but the entry stays in the store and the list, and closing the
  // dialog tries the save again.
  saveUsers();
  focusOK();
}

void CCondsettingsDlg::OnBtnDelete() {
  const QString name = selectedNameOrSay();
  if (name.isEmpty()) return;
  const QString question =
      platform::FormatString(LoadUiString(IDS_DELETE_QUESTION),
                             {LoadUiString(m_bProfiles ? IDS_PROFILE_WORD : IDS_USER_WORD), name});
  if (platform::MessageBox(this, question, LoadUiString(m_bProfiles ? IDS_DELETE_PROFILE : IDS_DELETE_USER),
                           platform::MB_YESNO | platform::MB_DEFBUTTON2 | platform::MB_ICONEXCLAMATION) !=
      platform::IDYES) {
    focusOK();
    return;
  }
  CUser* user = nullptr;
  m_pUserMgr->FindName(name, user);
  if (user) {
    // Only a password given correctly lets the change go ahead: a refusal, an answer
    // of any other kind and no program to ask all keep the user.
    if (user->IsPassword() && DeskCheckPassword(user->GetName(), user->GetPassword()) != platform::IDOK) {
      focusOK();
      return;
    }
    // The pointer is not touched after this call. The deletion reaches the file with the next
    // save, at the latest when the dialog closes.
    m_pUserMgr->DeleteUser(user->GetID());
    LoadListBox();
  }
  focusOK();
}

void CCondsettingsDlg::OnBtnRename() {
  const QString oldName = selectedNameOrSay();
  if (oldName.isEmpty()) return;
  CUser* user = nullptr;
  m_pUserMgr->FindName(oldName, user);
  if (!user) return;
  // The rename dialog opens again, with the name last typed, until a rename is done, the
  // name is the user's own, or it is cancelled.
  QString typed = user->GetName();
  for (;;) {
    CUserRenameDlg rename(m_bProfiles, this);
    rename.SetUserName(typed);
    if (rename.DoModal() != platform::IDOK) break;
    QString newName;
    rename.GetUserName(newName);
    typed = newName;
    CUser* holder = nullptr;
    m_pUserMgr->FindName(newName, holder);
    // The password is asked for on each pass, before the name is judged, so a refusal brings the
    // rename dialog back with the new text even when that name is free.
    if (user->IsPassword() && DeskCheckPassword(user->GetName(), user->GetPassword()) != platform::IDOK)
      continue;  // the rename dialog opens again
    if (!holder) {
      m_pUserMgr->RenameUser(user->GetID(), newName);
      LoadListBox();
      m_list->SelectText(newName);
      break;
    }
    if (holder == user) break;  // its own name: nothing changes
    warn(this, "'" + newName + "'" + LoadUiString(IDS_NAME_IN_USE), IDS_NAME_EXISTS);
  }
  focusOK();
}

void CCondsettingsDlg::OnBtnProfiles() {
  m_bProfiles = m_bProfiles ? 0 : 1;
  SetLabels();
  LoadListBox();
}

// The order matters: the store must hold a user before the selection is looked at, and the save
// comes last so that a refusal writes nothing. With no selection and none forced, the dialog ends
// with m_pSelectedUser as it was.
void CCondsettingsDlg::OnOK() {
  if (GetUserCount() == 0) {
    platform::AfxMessageBox(LoadUiString(IDS_NEED_ONE_USER));
    return;
  }
  if (const QString name = m_list->SelectedText(); !name.isEmpty()) {
    m_pUserMgr->FindName(name, m_pSelectedUser);
  } else if (m_bForceSelection) {
    platform::AfxMessageBox(LoadUiString(m_bProfiles ? IDS_SELECT_PROFILE : IDS_SELECT_USER));
    return;
  }
  if (!saveUsers()) return;
  EndDialog(platform::IDOK);
}

// Cancelling takes nothing back: additions, deletions and renames are already in the store and are
// saved here too. Where Cancel is not allowed, closing is refused until a user exists; where it
// is, an empty store is left unsaved.
void CCondsettingsDlg::OnCancel() {
  if (!m_bCancelAllowed && GetUserCount() == 0) {
    platform::AfxMessageBox(LoadUiString(IDS_NEED_ONE_USER));
    return;
  }
  if (m_pUserMgr->GetCount() > 0 && !saveUsers()) return;
  EndDialog(platform::IDCANCEL);
}

// ---- name dialogs ------------------------------------------------------------------------

CUserEditDlg::CUserEditDlg(int bProfile, QWidget* parent) : CUserEditDlg(kTemplateId, bProfile, parent) {}

CUserEditDlg::CUserEditDlg(uint32_t templateId, int bProfile, QWidget* parent)
    : CNameEntryDlg(templateId, parent, kLabelId, kMaxUserName,
                    0x20000 + (bProfile ? kProfileTemplateId : kTemplateId)),
      m_bProfile(bProfile) {
  SetTexts({LoadUiString(bProfile ? IDS_NEW_PROFILE : IDS_NEW_USER),
            LoadUiString(bProfile ? IDS_NEW_PROFILE_LABEL : IDS_NEW_USER_LABEL),
            LoadUiString(bProfile ? IDS_ENTER_PROFILE_NAME : IDS_ENTER_USER_NAME),
            LoadUiString(bProfile ? IDS_NEW_PROFILE_CAPTION : IDS_NEW_USER_CAPTION)});
}

CUserRenameDlg::CUserRenameDlg(int bProfile, QWidget* parent)
    : CNameEntryDlg(kTemplateId, parent, kLabelId, kMaxUserName,
                    0x20000 + (bProfile ? kProfileHelpId : kTemplateId)),
      m_bProfile(bProfile) {
  const uint32_t caption = bProfile ? IDS_RENAME_PROFILE : IDS_RENAME_USER;
  SetTexts({LoadUiString(caption), LoadUiString(bProfile ? IDS_RENAME_PROFILE_LABEL : IDS_RENAME_USER_LABEL),
            LoadUiString(bProfile ? IDS_ENTER_PROFILE_NAME : IDS_ENTER_USER_NAME), LoadUiString(caption)});
}
