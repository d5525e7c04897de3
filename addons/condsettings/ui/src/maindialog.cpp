/*
 * Shows the users in a sorted list and lets one be added, deleted, renamed or opened for its sync
 * actions. The list holds names, not pointers, so an operation on the selected user looks it up
 * again in the manager by name. After the change, New, Delete and Rename go the same way: save the
 * users, refill the list, select a row and call selectionChanged. That last call is needed because
 * fillList mutes the list's signals; it sets the buttons and stores the selected name in the
 * add-on's key.
 */
#include "condsettings/ui/maindialog.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "aboutdialog.h"
#include "appicon.h"
#include "condsettings/addonreg.h"
#include "condsettings/strings.h"
#include "condsettings/ui/actiondialogs.h"
#include "condsettings/ui/namedialog.h"
#include "condsettings/ui/syncactionsdlg.h"
#include "deskcore/usermgr.h"
#include "platform/ipc.h"
#include "platform/messagebox.h"

namespace condsettings {
namespace {

constexpr char kLastUserValue[] = "LastUser";

int stopBox(QWidget* owner, const QString& message) {
  return platform::MessageBox(owner, message, text(IDS_APP_CAPTION).trimmed(),
                              platform::MB_OK | platform::MB_ICONSTOP);
}

// The "Internal Error" boxes: plain, with OK.
void internalError(QWidget* owner, uint32_t id) {
  platform::MessageBox(owner, text(id), text(IDS_APP_CAPTION).trimmed(), platform::MB_OK);
}

}  // namespace

MainDialog::MainDialog(CUserMgr* users, const std::vector<CConduitEntry>* table, QWidget* parent)
    : CBaseDialog(kTemplateId, parent, 0, 0), m_pUsers(users), m_pTable(table) {}

MainDialog::~MainDialog() = default;

void MainDialog::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  setWindowTitle(text(IDS_APP_CAPTION));
  setWindowIcon(appIcon());
  if (const QString about = text(IDS_ABOUTBOX); !about.isEmpty()) {
    auto* action = new QAction(about, this);
    connect(action, &QAction::triggered, this, [this] { OnAbout(); });
    addAction(action);
    setContextMenuPolicy(Qt::ActionsContextMenu);
  }
  auto* grid = new QGridLayout(this);
  auto* label = new QLabel(text(IDS_USERS_LABEL), this);
  m_list = new QListWidget(this);
  platform::setControlId(m_list, kListId);
  m_list->setMinimumSize(220, 200);
  label->setBuddy(m_list);
  grid->addWidget(label, 0, 0);
  grid->addWidget(m_list, 1, 0);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(makeButton(text(IDS_CLOSE), platform::IDOK, true));
  buttons->addWidget(makeButton(text(IDS_NEW), kNewId));
  m_btnDelete = makeButton(text(IDS_DELETE), kDeleteId);
  buttons->addWidget(m_btnDelete);
  m_btnRename = makeButton(text(IDS_RENAME), kRenameId);
  buttons->addWidget(m_btnRename);
  m_btnSettings = makeButton(text(IDS_SETTINGS), kSettingsId);
  buttons->addWidget(m_btnSettings);
  buttons->addWidget(makeButton(text(IDS_HELP), kHelpId));
  buttons->addStretch();
  grid->addLayout(buttons, 1, 1);

  fillList();
  // The last user's name selects its row, or no row when it matches nothing; the first row is the
  // choice just when the stored name cannot be read.
  if (m_list->count() > 0) {
    CAddonRegKey key;
    QString last;
    if (key.Open(IDS_ADDON_KEY) == kRegOk &&
        key.ReadString(QString::fromLatin1(kLastUserValue), &last) == kRegOk)
      selectRow(FindPrefix(last));
    else
      selectRow(0);
  }
  // The signals are connected after this, so the selection made above has to be handled by hand.
  selectionChanged();
  connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
  connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnSettings(); });
}

// Refills the list from the manager and leaves nothing selected. Callers have to call
// selectionChanged afterwards, or the buttons would keep their old state.
void MainDialog::fillList() {
  const QSignalBlocker quiet(m_list);
  m_list->clear();
  CUser* user = nullptr;
  for (m_pUsers->FindFirst(user); user; m_pUsers->FindNext(user)) {
    // Sorted as the list box sorts: without case.
    int row = 0;
    // Goes past equal names too, so those keep the manager's order. With anna and Bob listed, alex
    // goes in at row 0 and Carl at row 2.
    while (row < m_list->count() &&
           m_list->item(row)->text().compare(user->GetName(), Qt::CaseInsensitive) <= 0)
      ++row;
    m_list->insertItem(row, user->GetName());
  }
}

void MainDialog::selectRow(int row) {
  m_list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
  if (row < 0) m_list->clearSelection();
}

QString MainDialog::SelectedName() const {
  const QList<QListWidgetItem*> selected = m_list->selectedItems();
  return selected.isEmpty() ? QString() : selected.first()->text();
}

// Searches from the row after start and wraps, so start itself is looked at last: with three rows
// and start 2 the order is 0, 1, 2. Case is ignored, and -1 means no match or an empty list.
int MainDialog::FindPrefix(const QString& text, int start) const {
  const int count = m_list->count();
  for (int step = 1; step <= count; ++step) {
    const int row = (start + step) % count;
    if (m_list->item(row)->text().startsWith(text, Qt::CaseInsensitive)) return row;
  }
  return -1;
}

void MainDialog::selectionChanged() {
  const QString name = SelectedName();
  const bool selected = !name.isEmpty();
  m_btnDelete->setEnabled(selected);
  m_btnRename->setEnabled(selected);
  m_btnSettings->setEnabled(selected);
  // With nothing selected the stored name stays as it was.
  if (!selected) return;
  CAddonRegKey key;
  if (key.Open(IDS_ADDON_KEY) == kRegOk) key.WriteString(QString::fromLatin1(kLastUserValue), name);
}

// A failed save is reported and no more: the change stays in the manager and the caller goes on.
void MainDialog::saveUsers() {
  if (m_pUsers->SaveUsers() != UserErrorNone)
    stopBox(this, format(IDS_SAVE_FAILED, {m_pUsers->errorString()}));
}

void MainDialog::OnButton(int id) {
  switch (id) {
    case kNewId:
      OnNew();
      break;
    case kDeleteId:
      OnDelete();
      break;
    case kRenameId:
      OnRename();
      break;
    case kSettingsId:
      OnSettings();
      break;
    case kHelpId:
      showHelp(0x20000 + kTemplateId);
      break;
    default:
      break;
  }
}

void MainDialog::OnNew() {
  NameDialog dialog(NameDialog::kNewUserTemplate, this);
  if (dialog.DoModal() != platform::IDOK || dialog.m_strName.isEmpty()) return;
  const QString name = dialog.m_strName;
  CUser* existing = nullptr;
  m_pUsers->FindName(name, existing);
  if (existing) {
    platform::MessageBox(this, format(IDS_NAME_TAKEN, {name}), text(IDS_APP_CAPTION).trimmed(),
                         platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return;
  }
  // Held here until AddUser accepts it, so the early return on failure frees it.
  auto user = std::make_unique<CUser>();
  user->SetName(name);
  if (m_pUsers->AddUser(user.get()) != UserErrorNone) {
    internalError(this, IDS_INTERNAL_ADD_FAILED);
    return;
  }
  user.release();  // the manager owns it now
  saveUsers();
  fillList();
  selectRow(FindPrefix(name));
  selectionChanged();
}

void MainDialog::OnDelete() {
  const QString name = SelectedName();
  if (name.isEmpty()) return;
  if (platform::MessageBox(this, format(IDS_DELETE_QUESTION, {name}), text(IDS_APP_CAPTION).trimmed(),
                           platform::MB_YESNO | platform::MB_ICONEXCLAMATION) != platform::IDYES)
    return;
  const int row = m_list->currentRow();
  CUser* user = nullptr;
  m_pUsers->FindName(name, user);
  if (!user) {
    internalError(this, IDS_INTERNAL_NOT_FOUND);
  } else {
    if (m_pUsers->DeleteUser(user->GetID()) != UserErrorNone) internalError(this, IDS_INTERNAL_DELETE_FAILED);
    DeleteUserSettings(name);
  }
  saveUsers();
  fillList();
  // The user below the deleted one moves up into its row and gets selected; if the last row went,
  // the new last one does. Of three users with row 2 deleted, min(2, 1) selects row 1.
  selectRow(m_list->count() == 0 ? -1 : std::min(row, m_list->count() - 1));
  selectionChanged();
}

void MainDialog::OnRename() {
  const QString old = SelectedName();
  if (old.isEmpty()) return;
  NameDialog dialog(NameDialog::kNewNameTemplate, this);
  if (dialog.DoModal() != platform::IDOK || dialog.m_strName.isEmpty() || dialog.m_strName == old) return;
  const QString name = dialog.m_strName;
  CUser* other = nullptr;
  m_pUsers->FindName(name, other);
  if (other) {
    platform::MessageBox(this, format(IDS_NAME_TAKEN, {name}), text(IDS_APP_CAPTION).trimmed(),
                         platform::MB_OK | platform::MB_ICONEXCLAMATION);
    return;
  }
  // The name to select at the end: the old one unless the rename succeeds.
  QString current = old;
  CUser* user = nullptr;
  m_pUsers->FindName(old, user);
  if (!user) {
    internalError(this, IDS_INTERNAL_NOT_FOUND);
  } else if (m_pUsers->RenameUser(user->GetID(), name) != UserErrorNone) {
    internalError(this, IDS_INTERNAL_RENAME_FAILED);
  } else {
    // The stored settings are renamed just when the manager has taken the new name; after a
    // failure they stay under the old one.
    RenameUserSettings(old, name);
    current = name;
  }
  saveUsers();
  fillList();
  selectRow(FindPrefix(current));
  selectionChanged();
}

void MainDialog::OnSettings() {
  const QString name = SelectedName();
  if (name.isEmpty()) return;
  CUser* user = nullptr;
  m_pUsers->FindName(name, user);
  if (!user) {
    // The list no longer matches the manager, so it is refilled; that drops the selection, and
    // selectionChanged turns the buttons off.
    internalError(this, IDS_INTERNAL_NOT_FOUND);
    saveUsers();
    fillList();
    selectionChanged();
    return;
  }
  // The dialog changes the user itself on OK, so what is left here is to write the users out if
  // something changed.
  CSyncActionsDlg dialog(user, m_pTable, this);
  if (dialog.DoModal() == platform::IDOK && dialog.m_bChanges) saveUsers();
}

void MainDialog::OnAbout() {
  AboutDialog about(this);
  about.DoModal();
}

// Brings the window forward when a second start posts SC_RESTORE. showNormal is kept for a
// minimized window, as it would also undo a maximized one.
platform::LRESULT MainDialog::OnMessage(uint32_t msg, platform::WPARAM wParam, platform::LPARAM lParam) {
  if (msg == platform::WM_SYSCOMMAND && wParam == platform::SC_RESTORE) {
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
    return 0;
  }
  return CBaseDialog::OnMessage(msg, wParam, lParam);
}

}  // namespace condsettings
